// A message and a channel that record what a proxy asks of them, in order, and
// answer reads from a script, so the call sequence can be checked without HTTP.
#pragma once

#include "services/ro/IROMessage.h"
#include "services/ro/ITransportChannel.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class RecordingMessage final : public services::IROMessage
{
public:
    void InitializeRequest(services::ITransportChannel &channel,
                           const std::string &module,
                           const std::string &interfaceName,
                           const std::string &method) override;
    void Write(const char *name,
               const services::TROParamType &type,
               const void *value,
               services::TParamAttributes attributes) override;
    void FinalizeMessage() override;
    void Read(const char *name,
              const services::TROParamType &type,
              services::TROValueBox &into,
              services::TParamAttributes attributes) override;
    void ClearAttributes(services::ITransportChannel &channel) override;
    void ReleaseStream() override;
    const std::string &RequestData() const override { return m_data; }
    void ProcessReply(std::string) override {}

    //! One line per operation: "Write ACount Integer attrs=0 value=5".
    std::vector<std::string> Log;
    //! Fill the box of the next read; a read with no answer left fails.
    std::deque<std::function<void(services::TROValueBox &)>> Answers;

private:
    std::string m_data;
};

class RecordingChannel final : public services::ITransportChannel
{
public:
    explicit RecordingChannel(RecordingMessage &log)
        : m_log(log)
    {}
    void Dispatch(services::IROMessage &message) override;
    //! When set, Dispatch raises this text as a transport error.
    std::string FailWith;

private:
    RecordingMessage &m_log;
};

} // namespace testsupport
