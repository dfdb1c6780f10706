// One plain HTTP GET as the recognition needs it: http and https only, https verified and never
// rewritten to http, no redirects followed, a connect and a total time-out and a bound on the
// body. A transport failure, a time-out, a longer body or a status outside 2xx is a failure.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace devices::recognition {

struct TRecognitionGet
{
    std::string Url;
    std::vector<std::string> Headers; //!< "Name: value"
    long ConnectTimeoutMs = 3000;
    long TotalTimeoutMs = 8000;
    std::size_t MaxBodyBytes = 4u * 1024u * 1024u;
};

struct TRecognitionGetReply
{
    bool Ok = false;
    long Status = 0;
    std::string Body;
    //! Why it failed (the transport's text or the status), empty when Ok.
    std::string Error;
};

TRecognitionGetReply RecognitionHttpGet(const TRecognitionGet &request);

} // namespace devices::recognition
