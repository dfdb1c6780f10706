// The tenant proxy: the service that tells a till which servers its tenant uses (the server set),
// the tenant's service hotline and QR-code picture, and two web addresses (a payment picture and
// the user-centre client page). Every call makes its own JSON-RPC caller from an immutable
// settings object and signs it with the tenant's key: the signature is the upper-case MD5 of
// tenant code, timestamp, nonce and key. Neither key nor signature goes into a log line.
//
// The server set redirects every service of the till and its updates, so the proxy is called
// over verified https only; plain http is allowed only where the till's centre callers are
// configured so (TillCentreHttps=0: loopback tests and the demo).
#pragma once

#include "core/TDateTime.h"
#include "services/json/proxy/SystemBookProxy.h"
#include "services/jsonrpc/TJsonCaller.h"

#include <functional>
#include <memory>
#include <string>

namespace services::proxy {

inline constexpr const char *kTenantProxyPath = "/harbor-desk/JSON-RPC";
//! The one ERROR line of a proxy configured as plain http while only https is allowed.
inline constexpr const char *kProxyNeedsHttps = "派单配置地址必须为https";

struct TTenantProxySettings
{
    //! The proxy and the test proxy (also the alternative host of the look-ups): a host with an
    //! optional ":port", or an "http://" / "https://" address of one.
    std::string Host;
    std::string TestHost;
    //! Verified https (the default); false only where every centre caller uses plain http.
    bool UseHttps = true;
    //! A further trusted authority for https (tests).
    std::string CaFile;
    //! The till's tenant and its signing key.
    std::string BookCode;
    std::string SigningKey;
    //! The clock of the timestamp and the source of the nonce; the system's when empty.
    std::shared_ptr<const core::IClock> Clock;
    std::function<std::string()> Nonce;
    //! Read time-outs in milliseconds.
    int SystemBookTimeoutMs = 3000;
    int LookupTimeoutMs = 9000;
};

//! StrToMd5 (upper-case hex) of tenant + timestamp + nonce + key.
std::string TenantProxySignature(const std::string &tenant,
                                 const std::string &timestamp,
                                 const std::string &nonce,
                                 const std::string &key);

class TTenantProxy
{
public:
    explicit TTenantProxy(TTenantProxySettings settings);

    const TTenantProxySettings &Settings() const { return m_settings; }

    //! The caller's settings for one call to the proxy (or the test/alternative proxy), signed
    //! for `tenant`. core::Exception kProxyNeedsHttps for a plain-http host where only https is
    //! allowed, and for a proxy that is not configured.
    TJsonCallerSettings
    CallerSettings(const std::string &tenant, bool alternative, int timeoutMs) const;

    //! "BookProxyJsonRPC.getSystemBookProxy" [tenant]; nothing for an error reply or any failure
    //! (a plain-http proxy logs kProxyNeedsHttps at ERROR and sends nothing). Empty synchronisation
    //! and card servers are filled with "bookProxyRemoteServer".
    std::unique_ptr<services::json::TSystemBookProxy> GetSystemBookProxy(const std::string &tenant,
                                                               bool test) const;
    //! "BookProxyJsonRPC.getSaleInfo" [tenant]; an error reply raises "[%d: %s]", every failure
    //! comes as core::Exception "获取4000电话异常[%s]".
    std::unique_ptr<services::json::TAgentProxy> GetAgentProxy(const std::string &tenant, bool test) const;
    //! "BookProxyJsonRPC.getPayImageUrl" / "...getUserCenterClientUrl" [text] on the proxy or the
    //! alternative host: `address` is emptied first and then holds the reply's "result" ("" when
    //! it has none). Failures raise "图片生成失败[%s]" / "独享生成失败[%s]" (an error reply
    //! inside as "[%d: %s]").
    void GetPayImageUrl(const std::string &text, bool alternative, std::string &address) const;
    void
    GetUserCenterClientUrl(const std::string &text, bool alternative, std::string &address) const;

private:
    //! One call; the result (null when the reply was no JSON object: raised).
    std::shared_ptr<IJsonRpcResult> Call(const std::string &method,
                                         const std::string &param,
                                         const TJsonCallerSettings &settings) const;
    void LookUp(const char *method,
                const char *failure,
                const std::string &text,
                bool alternative,
                std::string &address) const;

    const TTenantProxySettings m_settings;
};

} // namespace services::proxy
