// The binary message of the till's remote calls. One call at a time: the
// request is built in InitializeRequest..FinalizeMessage, the reply read after
// the channel handed it over; ReleaseStream drops both.
#pragma once

#include "services/ro/IROMessage.h"
#include "services/ro/ROBinCodec.h"

#include <functional>

namespace model {
class EROServerException;
}

namespace services {

class TROBinMessage final : public IROMessage
{
public:
    //! Sees every server error before it is raised; answering true takes the
    //! error over (the call then raises EClientTooOld instead).
    using ServerExceptionHook = std::function<bool(const model::EROServerException &)>;

    TROBinMessage();
    ~TROBinMessage() override;

    void InitializeRequest(ITransportChannel &channel,
                           const std::string &module,
                           const std::string &interfaceName,
                           const std::string &method) override;
    void Write(const char *name,
               const TROParamType &type,
               const void *value,
               TParamAttributes attributes) override;
    void FinalizeMessage() override;
    void Read(const char *name,
              const TROParamType &type,
              TROValueBox &into,
              TParamAttributes attributes) override;
    void ClearAttributes(ITransportChannel &channel) override;
    void ReleaseStream() override;

    const std::string &RequestData() const override { return m_request; }
    void ProcessReply(std::string reply) override;

    void SetOnServerException(ServerExceptionHook hook) { m_onServerException = std::move(hook); }
    //! Request payloads of at least this many bytes are compressed; 0 never.
    void SetCompressThreshold(std::size_t bytes) { m_compressThreshold = bytes; }
    //! Whether the last finalised request went out compressed.
    bool LastRequestCompressed() const { return m_lastCompressed; }

private:
    enum class State { Idle, Writing, Finalised, Replied };

    void Expect(State state, const char *operation) const;

    State m_state = State::Idle;
    model::TROBinaryMemoryStream m_payload;
    std::string m_request;
    model::TROBinaryMemoryStream m_reply;
    ServerExceptionHook m_onServerException;
    std::size_t m_compressThreshold = kROCompressThreshold;
    bool m_lastCompressed = false;
};

//! Writes one value of the type's kind (the forms IROMessage::Write takes).
void WriteROValue(model::TROStreamSerializer &serializer,
                  const char *name,
                  const TROParamType &type,
                  const void *value);
//! Reads one value of the type's kind into the box.
void ReadROValue(model::TROStreamSerializer &serializer,
                 const char *name,
                 const TROParamType &type,
                 TROValueBox &into);

} // namespace services
