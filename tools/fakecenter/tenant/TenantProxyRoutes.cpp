/*
 * Serves a tenant's scripted proxy answers, kept as one data set in the tenant's state. Each route
 * names one member of that set; a shared helper checks the call's signature, picks the member and
 * fills in the address the call came to. The script is read anew on each call, so a replaced one
 * counts from the next call on.
 */
#include "fakecenter/tenant/TenantProxyRoutes.h"

#include "core/Codec.h"
#include "fakecenter/tenant/RouteTable.h"

namespace fakecenter {

namespace {

// Also the stem of the data folder's script file, because the folder loader names the set after
// it; the two must stay equal.
constexpr const char *kScriptSet = "tenantProxy";

using nlohmann::json;

//! The scripted value with the centre's own address filled in: in a text, "{centre}" becomes
//! the address the call came to (its Host header, "host:port"), "{centreHost}" its host; a text
//! that is "{centrePort}" alone becomes its port as a number.
json WithCentreAddress(const json &value, const std::string &address)
{
    if (value.is_object() || value.is_array()) {
        json out = value;
        for (auto &member : out)
            member = WithCentreAddress(member, address);
        return out;
    }
    if (!value.is_string())
        return value;
    // "localhost:8123" splits into "localhost" and "8123"; without a colon the whole address is
    // the host and the port stays empty, which gives 80 below.
    const std::size_t colon = address.rfind(':');
    const std::string host = address.substr(0, colon);
    const std::string port = colon == std::string::npos ? "" : address.substr(colon + 1);
    std::string text = value.get<std::string>();
    if (text == "{centrePort}")
        return port.empty() || port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5
                   ? json(80)
                   : json(std::stoi(port));
    auto replace = [&text](const std::string &from, const std::string &to) {
        // The search resumes behind the inserted text, so a placeholder inside the address itself
        // cannot make the loop endless.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replace("{centreHost}", host);
    replace("{centre}", address);
    return text;
}

//! The whole reply of a scripted member: {"result": value}, without "result" for a null one.
json Answer(routes::Context &c, const char *member)
{
    const json script = c.Tenant.DataSet(kScriptSet);
    const std::string key =
        script.is_object() ? routes::Text(routes::At(script, "signingKey")) : "";
    const std::string tenant = c.Request.Header("x-book-code");
    const std::string expected = core::StrToMd5(tenant + c.Request.Header("x-timestamp")
                                                + c.Request.Header("x-nonce") + key);
    // An empty key refuses every call, so a tenant without a script answers this error too; the
    // dispatcher turns the throw into the reply.
    if (key.empty() || c.Request.Header("x-signature") != expected)
        throw routes::RouteError{-32001, "签名错误"};
    const json &value = routes::At(script, member);
    if (value.is_null())
        return {{"id", 1}};
    return {{"result", WithCentreAddress(value, c.Request.Header("host"))}, {"id", 1}};
}

} // namespace

void SetTenantProxy(TenantState &tenant, const TenantProxyScript &script)
{
    // These keys must match the names Answer looks up: a member under another name would read as
    // null and be answered without "result".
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
