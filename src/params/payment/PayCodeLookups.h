// Two look-ups the pay-code dialogs and the member inputs make before a payment: the buyer's
// OpenId behind a pay code, and the payment platform's card-programme settings of the tenant.
#pragma once

#include "services/rpc/GiftRpcService.h"

#include <functional>
#include <memory>
#include <string>

namespace config {
class TTenantLists;
}
namespace services::allpay {
class IAllpayRpcService;
}

namespace params {

//! Where RemoteReadOpenIdByPayCode asks.
struct TOpenIdLookup
{
    std::function<std::unique_ptr<services::allpay::IAllpayRpcService>()> Allpay;
    //! Null: the built-in lists.
    const config::TTenantLists *TenantLists = nullptr;
    //! The tenant resource "ENABLE_PAYCODE_QUERY_CUSTOMER" is "TRUE"; null: false.
    std::function<bool()> PayCodeQueriesCustomer;
    //! The member centre is the new one (RemoteCheckNewUser); null: false.
    std::function<bool()> NewUserCentre;
};

//! True when the merchant reads open ids through its official-account settings. Asked of the
//! payment service once per run: the first answer stays, and a failed ask counts as "no"
//! (never raised).
bool IsVxoaByAppId(services::allpay::IAllpayRpcService &allpay,
                   const std::string &appId,
                   const std::string &key,
                   const std::string &bookCode,
                   int branchNum);
//! The next IsVxoaByAppId asks the payment service again.
void ForgetVxoaAnswer();

//! The OpenId (or payer id) of the pay code in `openId`; emptied and nothing asked for an
//! empty code. Official-account tenants (a listed tenant, else one whose merchant says so by
//! IsVxoaByAppId) read it
//! through their official-account settings; a "14…" code, or a tenant that looks customers up
//! by pay code, or the new member centre, through the payment service's payer id; else through
//! the centre's. Errors are logged "远程读取会员OPENID错误[%s]", never raised.
void RemoteReadOpenIdByPayCode(const TOpenIdLookup &lookup,
                               const std::string &appId,
                               const std::string &key,
                               const std::string &bookCode,
                               int branchNum,
                               const std::string &payCode,
                               std::string &openId);

//! The payer id of the pay code from the payment service in `buyerId`: emptied, and nothing
//! asked for an empty code; "error" when the service fails (logged, never raised).
void RemoteBarcodeToBuyerUserId(services::allpay::IAllpayRpcService &allpay,
                                const std::string &appId,
                                const std::string &key,
                                const std::string &bookCode,
                                int branchNum,
                                const std::string &payCode,
                                std::string &buyerId);

//! The tenant resource that holds the card-programme settings (and the cache key).
inline constexpr const char *kAbcpCardResource = "ABCP_CARD";

//! The tenant's card-programme settings: the cached tenant resource "ABCP_CARD" (none when its
//! text is empty), else asked of the platform once and saved as that resource and cached (a
//! platform without settings gives none and saves nothing). For the tenants of
//! AbcpCardTenants the four values of AbcpCardValues replace the platform's. Service errors
//! reach the caller.
std::unique_ptr<services::rpc::TBpCardJson> GetAbcpCardConfig(services::rpc::IGiftRpcService &gift);
//! The same through the host's partner-platform client.
std::unique_ptr<services::rpc::TBpCardJson> GetAbcpCardConfig();

} // namespace params
