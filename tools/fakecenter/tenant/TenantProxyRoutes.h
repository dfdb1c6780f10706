// The tenant proxy of a stand-in tenant: the server set, the sale information (hotline and QR
// picture) and the two web-address look-ups, each answered from what a test scripted for the
// tenant. Every call must be signed with the tenant's key (upper-case MD5 of tenant code,
// x-timestamp, x-nonce and the key); a call signed otherwise answers the error -32001
// "签名错误". A data folder gives the script as "tenantProxy.json": an object with "signingKey",
// "systemBookProxy", "saleInfo", "payImageUrl" and "userCenterClientUrl". A centre that is
// every server of its tenant names itself in them: "{centre}" in a text stands for the address
// the call came to ("host:port"), "{centreHost}" for its host, and a text that is
// "{centrePort}" alone for its port as a number.
#pragma once

#include "fakecenter/tenant/TenantServer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace fakecenter {

//! The path of the tenant proxy (add it to the paths the tenant server serves).
inline constexpr const char *kTenantProxyPath = "/harbor-desk/JSON-RPC";

//! The scripted answers of a tenant's proxy. A member left null answers a reply without
//! "result".
struct TenantProxyScript
{
    std::string SigningKey;
    //! "BookProxyJsonRPC.getSystemBookProxy": the server-set object.
    nlohmann::json SystemBookProxy;
    //! "BookProxyJsonRPC.getSaleInfo": {"phone": ..., "qrcodeUrl": ...}.
    nlohmann::json SaleInfo;
    //! "BookProxyJsonRPC.getPayImageUrl" / "...getUserCenterClientUrl": the address texts.
    nlohmann::json PayImageUrl;
    nlohmann::json UserCenterClientUrl;
};

//! Replaces the tenant's script.
void SetTenantProxy(TenantState &tenant, const TenantProxyScript &script);

} // namespace fakecenter
