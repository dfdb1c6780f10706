#include "services/ro/ROBinCodec.h"

#include "core/Exception.h"
#include "model/runtime/TROStreamSerializer.h"

#include <cstring>
#include <zlib.h>

namespace services {

namespace {

constexpr char kMagic[3] = {'R', 'O', 'B'};
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kFlagCompressed = 0x01;
// Names of modules, interfaces and methods are short; a longer one is garbage.
constexpr int kMaxNameLength = 255;

[[noreturn]] void RaiseInvalid(const std::string &why)
{
    throw core::EROException("Invalid binary message: " + why);
}

void PutUInt32(std::string &out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetUInt32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

} // namespace

std::string EncodeEnvelope(TROMessageKind kind, std::string_view payload, bool compress)
{
    if (payload.size() > kROMaxPayload)
        throw core::EROException("Binary message too large");
    std::string out(kMagic, sizeof kMagic);
    out.push_back(static_cast<char>(kVersion));
    out.push_back(static_cast<char>(kind));
    out.push_back(static_cast<char>(compress ? kFlagCompressed : 0));
    out.append(2, '\0');
    if (!compress) {
        out.append(payload);
        return out;
    }
    PutUInt32(out, static_cast<std::uint32_t>(payload.size()));
    uLongf packedSize = compressBound(static_cast<uLong>(payload.size()));
    const std::size_t at = out.size();
    out.resize(at + packedSize);
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data() + at),
                             &packedSize,
                             reinterpret_cast<const Bytef *>(payload.data()),
                             static_cast<uLong>(payload.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw core::EROException("Binary message compression failed");
    out.resize(at + packedSize);
    return out;
}

TROEnvelope DecodeEnvelope(std::string_view bytes)
{
    if (bytes.size() < kROHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        RaiseInvalid("no header");
    if (static_cast<std::uint8_t>(bytes[3]) != kVersion)
        RaiseInvalid("version " + std::to_string(static_cast<unsigned char>(bytes[3])));
    const auto kind = static_cast<std::uint8_t>(bytes[4]);
    if (kind < 1 || kind > 3)
        RaiseInvalid("kind " + std::to_string(kind));
    const auto flags = static_cast<std::uint8_t>(bytes[5]);
    if ((flags & ~kFlagCompressed) != 0)
        RaiseInvalid("flags " + std::to_string(flags));

    TROEnvelope envelope;
    envelope.Kind = static_cast<TROMessageKind>(kind);
    envelope.Compressed = (flags & kFlagCompressed) != 0;
    const std::string_view body = bytes.substr(kROHeaderSize);
    if (!envelope.Compressed) {
        if (body.size() > kROMaxPayload)
            RaiseInvalid("payload too large");
        envelope.Payload.assign(body);
        return envelope;
    }
    if (body.size() < 4)
        RaiseInvalid("compressed payload cut short");
    const std::uint32_t size = GetUInt32(body, 0);
    if (size > kROMaxPayload)
        RaiseInvalid("payload too large");
    envelope.Payload.resize(size);
    uLongf unpacked = size;
    const int rc = uncompress(reinterpret_cast<Bytef *>(envelope.Payload.data()),
                              &unpacked,
                              reinterpret_cast<const Bytef *>(body.data() + 4),
                              static_cast<uLong>(body.size() - 4));
    if (rc != Z_OK || unpacked != size)
        RaiseInvalid("compressed payload damaged");
    return envelope;
}

void WriteRequestHead(model::TROStreamSerializer &serializer, const TRORequestHead &head)
{
    serializer.WriteUtf8AsGbk(head.Module);
    serializer.WriteUtf8AsGbk(head.Interface);
    serializer.WriteUtf8AsGbk(head.Method);
}

TRORequestHead ReadRequestHead(model::TROStreamSerializer &serializer)
{
    TRORequestHead head;
    head.Module = serializer.ReadStringValue("Module", std::string(), -1, kMaxNameLength);
    head.Interface = serializer.ReadStringValue("Interface", std::string(), -1, kMaxNameLength);
    head.Method = serializer.ReadStringValue("Method", std::string(), -1, kMaxNameLength);
    return head;
}

} // namespace services
