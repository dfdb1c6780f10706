// The tenant's palm-pay certificate: read once per run from the aggregated-payment service (its
// certificate text fetched from the address the service gives), kept in the host cache and in
// the local tenant resource "C_BOOK_ITEM_ALIPAY_WEIXIN" so that a till that cannot reach the
// address still starts the device. The certificate text and the secret key are kept protected
// at rest in the local resource.
#pragma once

#include "services/json/online/OnlinePayJson.h"

#include <functional>
#include <memory>
#include <string>

namespace config {
class LocalSecret;
}
namespace model {
class TBookResource;
}
namespace services {
class ICacheContext;
}

namespace checkout::box {

inline constexpr const char *kWeixinPayResource = "C_BOOK_ITEM_ALIPAY_WEIXIN";
//! The certificate download's connect and read time-outs.
inline constexpr int kCertificateTimeoutMs = 20000;

struct TWeixinPaySource
{
    //! The host cache; null: none.
    services::ICacheContext *Cache = nullptr;
    std::string BookCode;
    //! The service's settings (appId, secret, branch and tenant are the caller's); null: none.
    std::function<std::unique_ptr<services::json::TWeixinLicResponse>()> ReadRemote;
    //! The text behind an address; raises on failure. By default a verified GET with the
    //! time-outs above.
    std::function<std::string(const std::string &url)> Fetch;
    //! The local tenant resource; null when there is none.
    std::function<std::unique_ptr<model::TBookResource>()> ReadLocal;
    std::function<void(const model::TBookResource &resource)> SaveLocal;
    //! Protects the certificate and key at rest; null: stored as they are.
    const config::LocalSecret *Secret = nullptr;
};

//! The certificate record, or null. Service errors pass through; a failed download falls back
//! to the local resource.
std::unique_ptr<services::json::TWeixinLicResponse> GetWeixinPaySettings(const TWeixinPaySource &source);

} // namespace checkout::box
