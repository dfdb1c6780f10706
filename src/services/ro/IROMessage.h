// The message of one remote call: the proxy initialises it as a request, writes
// the parameters, finalises it, has a channel dispatch it, and reads "Result"
// and the var and out values from the reply it then holds. Abstract, so that
// the call sequence can be checked without a network.
#pragma once

#include "services/ro/ROTypes.h"

#include <string>

namespace services {

class ITransportChannel;

class IROMessage
{
public:
    virtual ~IROMessage();

    virtual void InitializeRequest(ITransportChannel &channel,
                                   const std::string &module,
                                   const std::string &interfaceName,
                                   const std::string &method) = 0;
    //! `value` points to the C++ value of a scalar kind (std::string, std::int32_t,
    //! std::int64_t, double, core::TDateTime, bool); for a record, an array or a
    //! binary value it is the object itself, null for none.
    virtual void Write(const char *name,
                       const TROParamType &type,
                       const void *value,
                       TParamAttributes attributes) = 0;
    virtual void FinalizeMessage() = 0;
    //! Reads the next reply value into the box member of the type's kind (Object
    //! for records and arrays); a record is created as the class the reply names.
    virtual void Read(const char *name,
                      const TROParamType &type,
                      TROValueBox &into,
                      TParamAttributes attributes) = 0;
    //! Forgets what the call set on the channel.
    virtual void ClearAttributes(ITransportChannel &channel) = 0;
    //! Drops the request and reply data.
    virtual void ReleaseStream() = 0;

    //! For the channel: the finalised request as it goes on the wire.
    virtual const std::string &RequestData() const = 0;
    //! For the channel: takes the reply bytes; raises the server's error when the
    //! reply is one, and EROException when it is not a reply at all.
    virtual void ProcessReply(std::string reply) = 0;
};

} // namespace services
