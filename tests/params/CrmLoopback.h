// A member centre on loopback for the tests of the member rules: every caller kind is one CRM
// caller pointed at the tenant server's JSON-RPC path.
#pragma once

#include "services/jsonrpc/RpcOperation.h"

namespace params::testing {

class OneCaller final : public services::IJsonCallerProvider
{
public:
    explicit OneCaller(int port)
    {
        crm.Update([port](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = port;
            s.Path = "/corvid-pos/JSON-RPC";
            s.BookCode = "4020";
        });
    }
    services::TJsonCaller &GetJsonCaller(services::TJsonCallerKind, int) override { return crm; }

    services::TJsonCaller crm{std::make_shared<services::TJsonRpcIdentity>()};
};

} // namespace params::testing
