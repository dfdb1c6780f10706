/*
 * Builds the bytes of one remote call and reads the values of its reply. A call moves through
 * Writing, Finalised and Replied, and each step first checks that the one before it was done.
 * Requests collect in m_payload and go out wrapped as m_request; a good reply lands in m_reply.
 * Serializers are made anew for each step, so only the streams and m_state carry a call forward.
 */
#include "services/ro/TROBinMessage.h"

#include "core/Exception.h"
#include "model/runtime/ROExceptions.h"
#include "model/runtime/TROStreamSerializer.h"
#include "model/runtime/TText.h"
#include "services/ro/ITransportChannel.h"
#include "services/ro/ROErrors.h"

namespace services {

IROMessage::~IROMessage() = default;
ITransportChannel::~ITransportChannel() = default;

void WriteROValue(model::TROStreamSerializer &serializer,
                  const char *name,
                  const TROParamType &type,
                  const void *value)
{
    // The pointer's real type must match the kind, as nothing can check a void pointer. Records
    // and arrays must come in as a TROComplexType pointer, which is why the argument helpers
    // convert to that base before the type is lost.
    switch (type.Kind) {
    case TFieldKind::String:
        serializer.WriteStringValue(name, *static_cast<const std::string *>(value), -1);
        return;
    case TFieldKind::Text:
        serializer.WriteStringValue(name, static_cast<const model::TText *>(value)->str(), -1);
        return;
    case TFieldKind::Integer:
        serializer.WriteIntegerValue(name, *static_cast<const std::int32_t *>(value), -1);
        return;
    case TFieldKind::Int64:
        serializer.WriteInt64Value(name, *static_cast<const std::int64_t *>(value), -1);
        return;
    case TFieldKind::Double:
        serializer.WriteDoubleValue(name, *static_cast<const double *>(value), -1);
        return;
    case TFieldKind::DateTime:
        serializer.WriteDateTimeValue(name, *static_cast<const core::TDateTime *>(value), -1);
        return;
    case TFieldKind::Boolean:
        serializer.WriteEnumeratedValue(name, *static_cast<const bool *>(value), -1);
        return;
    case TFieldKind::Record:
        // Class is dereferenced here and for arrays, so both kinds need a type that carries its
        // class info. The scalar, text and binary kinds leave it unused.
        serializer.WriteRecordValue(
            name, static_cast<const model::TROComplexType *>(value), *type.Class, -1);
        return;
    case TFieldKind::Array:
        serializer.WriteArrayValue(
            name, static_cast<const model::TROComplexType *>(value), *type.Class, -1);
        return;
    case TFieldKind::Binary:
        serializer.WriteBinaryValue(
            name, static_cast<const model::TROBinaryMemoryStream *>(value), -1);
        return;
    }
    // Every listed kind has returned by now, so this is reached only by a value outside them.
    throw core::EROException("Unknown value kind");
}

void ReadROValue(model::TROStreamSerializer &serializer,
                 const char *name,
                 const TROParamType &type,
                 TROValueBox &into)
{
    // Fills just the box field that belongs to the kind and leaves the others alone. The
    // argument's Commit must take its value from that same field.
    switch (type.Kind) {
    case TFieldKind::String:
    case TFieldKind::Text: // a text comes in as a String
        into.String = serializer.ReadStringValue(name, into.String, -1);
        return;
    case TFieldKind::Integer:
        into.Integer = serializer.ReadIntegerValue(name, into.Integer, -1);
        return;
    case TFieldKind::Int64:
        into.Int64 = serializer.ReadInt64Value(name, into.Int64, -1);
        return;
    case TFieldKind::Double:
        into.Double = serializer.ReadDoubleValue(name, into.Double, -1);
        return;
    case TFieldKind::DateTime:
        into.DateTime = serializer.ReadDateTimeValue(name, into.DateTime, -1);
        return;
    case TFieldKind::Boolean:
        into.Boolean = serializer.ReadEnumeratedValue(name, into.Boolean, -1);
        return;
    case TFieldKind::Record:
        into.Object = serializer.ReadRecordValue(name, *type.Class, nullptr, -1);
        return;
    case TFieldKind::Array:
        into.Object = serializer.ReadArrayValue(name, *type.Class, nullptr, -1);
        return;
    case TFieldKind::Binary:
        into.Binary = serializer.ReadBinaryValue(name, nullptr, -1);
        return;
    }
    throw core::EROException("Unknown value kind");
}

TROBinMessage::TROBinMessage() = default;
TROBinMessage::~TROBinMessage() = default;

void TROBinMessage::Expect(State state, const char *operation) const
{
    // The state must match exactly; a later one does not do. A Write after FinalizeMessage, for
    // example, raises "Message not ready for writing".
    if (m_state != state)
        throw core::EROException(std::string("Message not ready for ") + operation);
}

void TROBinMessage::InitializeRequest(ITransportChannel &,
                                      const std::string &module,
                                      const std::string &interfaceName,
                                      const std::string &method)
{
    // A new request always starts from nothing, whatever the last call left.
    ReleaseStream();
    // The head goes into the payload before any parameter can, because Write is refused until the
    // state changes below.
    model::TROStreamSerializer serializer(m_payload);
    WriteRequestHead(serializer, {module, interfaceName, method});
    m_state = State::Writing;
}

void TROBinMessage::Write(const char *name,
                          const TROParamType &type,
                          const void *value,
                          TParamAttributes)
{
    Expect(State::Writing, "writing");
    model::TROStreamSerializer serializer(m_payload);
    WriteROValue(serializer, name, type, value);
}

void TROBinMessage::FinalizeMessage()
{
    Expect(State::Writing, "finalising");
    const std::string &payload = m_payload.Bytes();
    // The size compared is that of the bare payload, before the envelope. With a threshold of
    // 1000, a payload of 999 bytes goes out plain and one of 1000 compressed. The test for zero
    // comes first because every size would otherwise reach a threshold of 0.
    m_lastCompressed = m_compressThreshold > 0 && payload.size() >= m_compressThreshold;
    m_request = EncodeEnvelope(TROMessageKind::Request, payload, m_lastCompressed);
    m_state = State::Finalised;
}

void TROBinMessage::ProcessReply(std::string reply)
{
    // Only a proper reply moves the state on. After a server error the message stays Finalised
    // with m_request intact, and TROHTTPChannel::Dispatch relies on this to post the same bytes
    // again and hand over a second reply.
    Expect(State::Finalised, "a reply");
    TROEnvelope envelope = DecodeEnvelope(reply);
    reply.clear();
    switch (envelope.Kind) {
    case TROMessageKind::Reply:
        m_reply.SetBytes(std::move(envelope.Payload));
        m_state = State::Replied;
        return;
    case TROMessageKind::Error: {
        model::TROBinaryMemoryStream stream(std::move(envelope.Payload));
        std::unique_ptr<model::EROServerException> error = model::ReadServerException(stream);
        // The hook looks at the error before it is raised. Without a hook, or when it answers
        // false, the server's own exception goes on to the caller.
        if (m_onServerException && m_onServerException(*error))
            throw EClientTooOld(kClientTooOldText);
        error->Raise();
    }
    case TROMessageKind::Request:
        break;
    }
    throw core::EROException("Invalid binary message: a request where a reply was expected");
}

void TROBinMessage::Read(const char *name,
                         const TROParamType &type,
                         TROValueBox &into,
                         TParamAttributes)
{
    // Refused until ProcessReply has stored a reply. The serializer is new for each value, so
    // m_reply alone links one read to the next.
    Expect(State::Replied, "reading");
    model::TROStreamSerializer serializer(m_reply);
    ReadROValue(serializer, name, type, into);
}

// Nothing to clear: Write and Read ignore the attributes they are given.
void TROBinMessage::ClearAttributes(ITransportChannel &) {}

// Can be called in any state and more than once. The hook, the threshold and m_lastCompressed
// survive it, so whether the request was compressed can still be asked after the call is over.
void TROBinMessage::ReleaseStream()
{
    m_payload.Clear();
    m_request.clear();
    // clear() alone would normally keep the capacity of a large request for as long as the message
    // lives.
    m_request.shrink_to_fit();
    m_reply.Clear();
    m_state = State::Idle;
}

} // namespace services
