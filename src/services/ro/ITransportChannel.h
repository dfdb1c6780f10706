// A transport channel sends a finalised message and hands it the reply.
#pragma once

namespace services {

class IROMessage;

class ITransportChannel
{
public:
    virtual ~ITransportChannel();

    //! Sends message.RequestData() and gives the reply to message.ProcessReply.
    //! A transport failure raises EROTransportError after the failure hook ran.
    virtual void Dispatch(IROMessage &message) = 0;
};

} // namespace services
