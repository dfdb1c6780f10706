// The envelope of the binary remote-call protocol, shared by the till and the
// fake central server (docs/binary-protocol.md describes the bytes): an 8-byte
// header naming the message kind and whether the payload is compressed, then
// the payload. A request payload begins with the module, interface and method
// names; the values follow without names, in declaration order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace model {
class TROStreamSerializer;
}

namespace services {

enum class TROMessageKind : std::uint8_t { Request = 1, Reply = 2, Error = 3 };

struct TROEnvelope
{
    TROMessageKind Kind = TROMessageKind::Request;
    bool Compressed = false;
    //! Uncompressed.
    std::string Payload;
};

inline constexpr std::size_t kROHeaderSize = 8;
//! Payloads of this many bytes or more are compressed.
inline constexpr std::size_t kROCompressThreshold = 2048;
//! The largest payload a message may announce; anything larger is refused
//! before it is allocated.
inline constexpr std::size_t kROMaxPayload = 256u * 1024u * 1024u;

//! Header and payload, the payload zlib-compressed when `compress` is set.
std::string EncodeEnvelope(TROMessageKind kind, std::string_view payload, bool compress);
//! Raises EROException "Invalid binary message: ..." for anything that is not a
//! whole envelope of this protocol; inflates a compressed payload.
TROEnvelope DecodeEnvelope(std::string_view bytes);

struct TRORequestHead
{
    std::string Module;
    std::string Interface;
    std::string Method;
};

void WriteRequestHead(model::TROStreamSerializer &serializer, const TRORequestHead &head);
TRORequestHead ReadRequestHead(model::TROStreamSerializer &serializer);

} // namespace services
