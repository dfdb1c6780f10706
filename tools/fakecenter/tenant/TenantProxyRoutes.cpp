#include "fakecenter/tenant/TenantProxyRoutes.h"

#include "core/Codec.h"
#include "fakecenter/tenant/RouteTable.h"

namespace fakecenter {

namespace {

constexpr const char *kScriptSet = "tenantProxy";

using nlohmann::json;

//! The whole reply of a scripted member: {"result": value}, without "result" for a null one.
json Answer(routes::Context &c, const char *member)
{
    const json script = c.Tenant.DataSet(kScriptSet);
    const std::string key =
        script.is_object() ? routes::Text(routes::At(script, "signingKey")) : "";
    const std::string tenant = c.Request.Header("x-book-code");
    const std::string expected = core::StrToMd5(tenant + c.Request.Header("x-timestamp")
                                                + c.Request.Header("x-nonce") + key);
    if (key.empty() || c.Request.Header("x-signature") != expected)
        throw routes::RouteError{-32001, "签名错误"};
    const json &value = routes::At(script, member);
    if (value.is_null())
        return {{"id", 1}};
    return {{"result", value}, {"id", 1}};
}

} // namespace

void SetTenantProxy(TenantState &tenant, const TenantProxyScript &script)
{
    tenant.SetDataSet(kScriptSet,
                      {{"signingKey", script.SigningKey},
                       {"systemBookProxy", script.SystemBookProxy},
                       {"saleInfo", script.SaleInfo},
                       {"payImageUrl", script.PayImageUrl},
                       {"userCenterClientUrl", script.UserCenterClientUrl}});
}

namespace routes {

void AddTenantProxyRoutes(std::map<std::string, Route> &r)
{
    r["BookProxyJsonRPC.getSystemBookProxy"] = [](Context &c) {
        return Answer(c, "systemBookProxy");
    };
    r["BookProxyJsonRPC.getSaleInfo"] = [](Context &c) { return Answer(c, "saleInfo"); };
    r["BookProxyJsonRPC.getPayImageUrl"] = [](Context &c) { return Answer(c, "payImageUrl"); };
    r["BookProxyJsonRPC.getUserCenterClientUrl"] = [](Context &c) {
        return Answer(c, "userCenterClientUrl");
    };
}

} // namespace routes
} // namespace fakecenter
