#include "model/runtime/TROStreamSerializer.h"

#include "core/Exception.h"
#include "core/Gbk.h"
#include "model/runtime/TROArray.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROComplexType.h"
#include "model/runtime/TRORegistry.h"

#include <cstring>
#include <limits>

namespace model {

namespace {

static_assert(std::numeric_limits<double>::is_iec559, "the wire carries IEEE doubles");

constexpr const char *kReadError = "Stream read error";

// A message that ends before a fixed-size value or a text it announced.
[[noreturn]] void RaiseCutShort()
{
    throw core::EReadError(kReadError);
}

[[noreturn]] void RaiseInvalidLength(const char *what, std::int32_t length)
{
    throw core::EROException(std::string(kReadError) + ": Invalid " + what + " length \""
                             + std::to_string(length) + "\"");
}

void ReadExact(TROBinaryMemoryStream &stream, void *data, std::size_t count)
{
    if (stream.Remaining() < count)
        RaiseCutShort();
    stream.Read(data, count);
}

std::uint8_t ReadByte(TROBinaryMemoryStream &stream)
{
    std::uint8_t value = 0;
    ReadExact(stream, &value, 1);
    return value;
}

std::uint32_t ReadUInt32(TROBinaryMemoryStream &stream)
{
    unsigned char b[4] = {};
    ReadExact(stream, b, sizeof b);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8
           | static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint64_t ReadUInt64(TROBinaryMemoryStream &stream)
{
    unsigned char b[8] = {};
    ReadExact(stream, b, sizeof b);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | b[i];
    return value;
}

std::int32_t ReadInt32(TROBinaryMemoryStream &stream)
{
    return static_cast<std::int32_t>(ReadUInt32(stream));
}

double ReadDouble(TROBinaryMemoryStream &stream)
{
    const std::uint64_t bits = ReadUInt64(stream);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteByte(TROBinaryMemoryStream &stream, std::uint8_t value)
{
    stream.Write(&value, 1);
}

void WriteUInt32(TROBinaryMemoryStream &stream, std::uint32_t value)
{
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16),
                                static_cast<unsigned char>(value >> 24)};
    stream.Write(b, sizeof b);
}

void WriteUInt64(TROBinaryMemoryStream &stream, std::uint64_t value)
{
    unsigned char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(value >> (8 * i));
    stream.Write(b, sizeof b);
}

void WriteDouble(TROBinaryMemoryStream &stream, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteUInt64(stream, bits);
}

// A length or count as the wire's signed 32-bit field.
void WriteLength(TROBinaryMemoryStream &stream, std::size_t length)
{
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw core::EWriteError("Stream write error: value of " + std::to_string(length)
                                + " bytes is too long");
    WriteUInt32(stream, static_cast<std::uint32_t>(length));
}

// The bytes of a length-prefixed value. A length beyond the whole message (or the
// caller's limit) is a corrupt field; one that fits the message but not what is
// left of it means the message was cut short. Either way nothing is allocated
// before the check.
std::string ReadCountedBytes(TROBinaryMemoryStream &stream, const char *what, int maxLength)
{
    const std::int32_t length = ReadInt32(stream);
    if (length < 0 || static_cast<std::size_t>(length) > stream.Size()
        || (maxLength >= 0 && length > maxLength))
        RaiseInvalidLength(what, length);
    if (static_cast<std::size_t>(length) > stream.Remaining())
        RaiseCutShort();
    std::string bytes(static_cast<std::size_t>(length), '\0');
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}

std::string ReadGbkString(TROBinaryMemoryStream &stream, int maxLength)
{
    return core::GbkToUtf8(ReadCountedBytes(stream, "string", maxLength), core::GbkMode::Lenient);
}

bool ReadPresence(TROBinaryMemoryStream &stream)
{
    return ReadByte(stream) != 0;
}

// Counts the nesting of records and arrays being read, so that a message that
// nests without end fails before the stack does.
class DepthGuard
{
public:
    explicit DepthGuard(int &depth)
        : m_depth(depth)
    {
        if (m_depth >= TROStreamSerializer::kMaxDepth)
            throw core::EROException(std::string(kReadError) + ": nesting too deep");
        ++m_depth;
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};

} // namespace

TROStreamSerializer::TROStreamSerializer(TROBinaryMemoryStream &stream, TROTextEncoding texts)
    : m_stream(stream)
    , m_texts(texts)
{}

std::string TROStreamSerializer::ReadText(int maxLength)
{
    if (m_texts == TROTextEncoding::Utf8)
        return ReadCountedBytes(m_stream, "string", maxLength);
    return ReadGbkString(m_stream, maxLength);
}

// --- Reading -------------------------------------------------------------------------------

std::string TROStreamSerializer::ReadStringValue(const char *, const std::string &, int, int maxLength)
{
    return ReadText(maxLength);
}

std::int32_t TROStreamSerializer::ReadIntegerValue(const char *, std::int32_t, int)
{
    return ReadInt32(m_stream);
}

std::int64_t TROStreamSerializer::ReadInt64Value(const char *, std::int64_t, int)
{
    return static_cast<std::int64_t>(ReadUInt64(m_stream));
}

// A Boolean travels as a 4-byte ordinal, as the servers write it; any value
// other than 0 reads as true.
bool TROStreamSerializer::ReadEnumeratedValue(const char *, bool, int)
{
    return ReadInt32(m_stream) != 0;
}

core::TDateTime TROStreamSerializer::ReadDateTimeValue(const char *, core::TDateTime, int)
{
    return core::TDateTime(ReadDouble(m_stream));
}

double TROStreamSerializer::ReadDoubleValue(const char *, double, int)
{
    return ReadDouble(m_stream);
}

std::unique_ptr<TROComplexType> TROStreamSerializer::ReadRecordValue(const char *,
                                                                     const TROClassInfo &declared,
                                                                     TROComplexType *, int)
{
    if (!ReadPresence(m_stream))
        return nullptr;
    DepthGuard depth(m_depth);
    const std::string className = ReadText(kMaxClassNameLength);
    const TROClassInfo *cls = FindROClass(className);
    if (!cls)
        throw core::EROException("Unknown class \"" + className + "\" found in stream.");
    if (!cls->InheritsFrom(declared))
        throw core::EROException("Unexpected class found in stream; class \"" + className
                                 + "\" does not descend from \"" + declared.Name + "\".");
    std::unique_ptr<TROComplexType> object = cls->Create();
    object->ReadComplex(*this);
    return object;
}

std::unique_ptr<TROComplexType> TROStreamSerializer::ReadArrayValue(const char *,
                                                                    const TROClassInfo &declared,
                                                                    TROComplexType *, int)
{
    if (!ReadPresence(m_stream))
        return nullptr;
    DepthGuard depth(m_depth);
    const std::int32_t count = ReadInt32(m_stream);
    // Every element takes at least its presence byte, so a count beyond what is
    // left cannot be true; refusing it here keeps Resize from allocating for it.
    if (count < 0 || static_cast<std::size_t>(count) > m_stream.Remaining())
        throw core::EROException(std::string(kReadError) + ": Invalid array count \""
                                 + std::to_string(count) + "\"");
    // Arrays carry no class name: the declared class is the one created.
    std::unique_ptr<TROComplexType> object = declared.Create();
    auto *array = dynamic_cast<TROArray *>(object.get());
    if (!array)
        throw core::EROException(std::string("Class \"") + declared.Name + "\" is not an array class");
    array->Resize(count);
    array->ReadComplex(*this);
    return object;
}

std::unique_ptr<TROBinaryMemoryStream> TROStreamSerializer::ReadBinaryValue(const char *,
                                                                           TROBinaryMemoryStream *,
                                                                           int)
{
    if (!ReadPresence(m_stream))
        return nullptr;
    return std::make_unique<TROBinaryMemoryStream>(ReadCountedBytes(m_stream, "binary", -1));
}

std::string TROStreamSerializer::ReadGbkAsUtf8()
{
    return ReadGbkString(m_stream, -1);
}

// --- Writing -------------------------------------------------------------------------------

void TROStreamSerializer::WriteUtf8AsGbk(const std::string &text)
{
    if (m_texts == TROTextEncoding::Utf8) {
        WriteLength(m_stream, text.size());
        m_stream.Write(text);
        return;
    }
    // Lenient: a character GBK cannot hold goes out as "?" (logged by the
    // converter) rather than failing the whole call.
    const std::string gbk = core::Utf8ToGbk(text, core::GbkMode::Lenient);
    WriteLength(m_stream, gbk.size());
    m_stream.Write(gbk);
}

void TROStreamSerializer::WriteStringValue(const char *, const std::string &value, int)
{
    WriteUtf8AsGbk(value);
}

void TROStreamSerializer::WriteIntegerValue(const char *, std::int32_t value, int)
{
    WriteUInt32(m_stream, static_cast<std::uint32_t>(value));
}

void TROStreamSerializer::WriteInt64Value(const char *, std::int64_t value, int)
{
    WriteUInt64(m_stream, static_cast<std::uint64_t>(value));
}

void TROStreamSerializer::WriteEnumeratedValue(const char *, bool value, int)
{
    WriteUInt32(m_stream, value ? 1u : 0u);
}

void TROStreamSerializer::WriteDateTimeValue(const char *, core::TDateTime value, int)
{
    WriteDouble(m_stream, value.Value());
}

void TROStreamSerializer::WriteDoubleValue(const char *, double value, int)
{
    WriteDouble(m_stream, value);
}

void TROStreamSerializer::WriteRecordValue(const char *, const TROComplexType *value,
                                           const TROClassInfo &, int)
{
    if (!value) {
        WriteByte(m_stream, 0);
        return;
    }
    WriteByte(m_stream, 1);
    // The object's own class: the reader creates what the message names.
    WriteUtf8AsGbk(value->ClassName());
    value->WriteComplex(*this);
}

void TROStreamSerializer::WriteArrayValue(const char *, const TROComplexType *value,
                                          const TROClassInfo &, int)
{
    if (!value) {
        WriteByte(m_stream, 0);
        return;
    }
    const auto *array = dynamic_cast<const TROArray *>(value);
    if (!array)
        throw core::EWriteError(std::string("Stream write error: \"") + value->ClassName()
                                + "\" is not an array");
    WriteByte(m_stream, 1);
    WriteUInt32(m_stream, static_cast<std::uint32_t>(array->Count()));
    array->WriteComplex(*this);
}

void TROStreamSerializer::WriteBinaryValue(const char *, const TROBinaryMemoryStream *value, int)
{
    if (!value) {
        WriteByte(m_stream, 0);
        return;
    }
    WriteByte(m_stream, 1);
    // The whole content, wherever the value's position stands.
    WriteLength(m_stream, value->Size());
    m_stream.Write(value->Bytes());
}

} // namespace model
