// One JSON-RPC caller of tenant 4020 pointed at a tenant server on loopback, answering for
// every caller kind: the tests that call the member centre through the real client.
#pragma once

#include "services/jsonrpc/RpcOperation.h"

#include <memory>

namespace params::testing {

class LoopbackCaller final : public services::IJsonCallerProvider
{
public:
    explicit LoopbackCaller(int port)
    {
        caller.Update([port](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = port;
            s.Path = "/corvid-pos/JSON-RPC";
            s.BookCode = "4020";
        });
    }
    services::TJsonCaller &GetJsonCaller(services::TJsonCallerKind, int) override { return caller; }

    services::TJsonCaller caller{std::make_shared<services::TJsonRpcIdentity>()};
};

} // namespace params::testing
