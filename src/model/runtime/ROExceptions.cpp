#include "model/runtime/ROExceptions.h"

#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"

#include <cstdint>

namespace model {

void EROServerException::CopyMessage(const core::Exception &source)
{
    if (&source == this)
        return;
    // The message lives in the base, which only copies whole: keep our own log
    // context and server text across the copy.
    const std::string context = Context();
    static_cast<core::Exception &>(*this) = core::Exception(source.Text());
    AddContext(context);
}

void EROServerException::Assign(const core::Exception *source)
{
    if (source)
        CopyMessage(*source);
}

void EROServerException::ReadException(TROSerializer &)
{
}

void EROServerException::WriteException(TROSerializer &) const
{
}

void EROServerException::Raise() const
{
    throw *this;
}

void EROUnregisteredServerException::Raise() const
{
    throw *this;
}

void EROSessionNotFound::Raise() const
{
    throw *this;
}

namespace {

std::unique_ptr<EROServerException> CreateSessionNotFound(const std::string &message)
{
    return std::make_unique<EROSessionNotFound>(message);
}

} // namespace

constinit const TROExceptionClass kEROSessionNotFoundClass{"EROSessionNotFound", &CreateSessionNotFound};

void WriteServerException(TROBinaryMemoryStream &stream, const EROServerException &error)
{
    TROStreamSerializer serializer(stream);
    serializer.WriteUtf8AsGbk(error.ClassName());
    serializer.WriteUtf8AsGbk(error.Text());
    error.WriteException(serializer);
}

namespace {

// The server text after the body: a 32-bit length and UTF-8 bytes. It is an
// extra, so a length that does not fit what is left is ignored, not an error.
void ReadServerText(TROBinaryMemoryStream &stream, EROServerException &error)
{
    const std::size_t start = stream.Position();
    unsigned char b[4];
    if (stream.Read(b, sizeof b) != sizeof b) {
        stream.Seek(start);
        return;
    }
    const std::int32_t length = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8
        | static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    if (length < 0 || static_cast<std::size_t>(length) > stream.Remaining()) {
        stream.Seek(start);
        return;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    stream.Read(text.data(), text.size());
    error.SetServerText(std::move(text));
}

} // namespace

std::unique_ptr<EROServerException> ReadServerException(TROBinaryMemoryStream &stream)
{
    TROStreamSerializer serializer(stream);
    const std::string className = serializer.ReadStringValue(
        "ClassName", std::string(), -1, TROStreamSerializer::kMaxClassNameLength);
    const std::string message = serializer.ReadGbkAsUtf8();
    // Concatenated: the server's message is never a format.
    const std::string text = kServerExceptionPrefix + message;

    std::unique_ptr<EROServerException> error;
    if (const TROExceptionClass *cls = FindExceptionClass(className))
        error = cls->Create(text);
    if (!error)
        error = std::make_unique<EROUnregisteredServerException>(text);
    error->ReadException(serializer);
    if (stream.Remaining() > 0)
        ReadServerText(stream, *error);
    return error;
}

} // namespace model
