// The business server's online payments and its message queue: a payment QR code shown to the
// customer, a payment code scanned from the customer's phone, waiting for and checking the
// outcome, cancelling it; and the records the server passes on through its queue (card
// deposits and consumptions, pay reminders of settled orders, the activation of an electronic
// card and raw queue messages). Every method is one call; the payment calls and the queue run
// on the synchronisation caller, the card records on the main caller.
#pragma once

#include "config/TenantLists.h"
#include "services/allpay/PayAppeal.h"
#include "model/cards.h"
#include "model/sales.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <optional>
#include <string>

namespace services::rpc {

class ICouponUploads;

//! The payment outcome object of a payment call as the server wrote it (trade state, trade
//! number, result code and text, QR code and picture addresses, buyer and money fields), read
//! by the online payment result reader; none when the reply carried no result, which callers
//! count as a failed payment.
using TOnlinePayReply = std::optional<TJsonValue>;

class IRemoteRpcService
{
public:
    static constexpr const char *kGuid = "{85B870AF-877A-4F32-9C79-5720302DCA0D}";

    virtual ~IRemoteRpcService() = default;

    //! 1. A QR code for the customer to scan; raises the translated text on failure.
    virtual TOnlinePayReply QrPayByTypeV2(model::TPosOrder &order, const std::string &tenderName) = 0;
    //! 2. Waits for the customer's payment of a shown QR code; raises "RPC ERROR:" + text.
    virtual TOnlinePayReply WaitToPayByType(const std::string &bookCode,
                                            int branchNum,
                                            const std::string &orderNo,
                                            const std::string &tenderName) = 0;
    //! 3. Pays with a code scanned from the customer's phone; raises "RPC ERROR:" + text.
    virtual TOnlinePayReply BarCodePayByTypeV2(model::TPosOrder &order,
                                               const std::string &payCode,
                                               const std::string &tenderName) = 0;
    //! 4. Cancels the order's online payment.
    virtual TOnlinePayReply CancelPay(const std::string &bookCode,
                                      int branchNum,
                                      const std::string &orderNo,
                                      const std::string &payee,
                                      const std::string &tenderName) = 0;
    //! 5. and 6. The card records, with their class names, on the main caller.
    virtual void SaveCardDepositV3(const model::TCardDeposit &deposit) = 0;
    virtual void SaveCardConsumeV3(const model::TCardConsume &consume) = 0;
    //! 7. The pay reminder of a settled order.
    virtual void SavePayRemindV2(const std::string &bookName,
                                 const std::string &branchName,
                                 model::TPosOrder &order,
                                 bool remind,
                                 bool reversal,
                                 bool returnOrder) = 0;
    //! 8. Four texts as they are: two queue keys, the message body and its character set.
    virtual void PutMNSV2(const std::string &queueKey,
                          const std::string &secondKey,
                          const std::string &body,
                          const std::string &charset) = 0;
    //! 9. The activation of a card user's electronic card.
    virtual void ActiveCard(const std::string &bookCode, const std::string &openId, int cardUserNum) = 0;
    //! 10. Done when the reply's flag says the order's online payment went through, refused
    //! (not paid) when it says false; a reply without the flag proves nothing and is unknown.
    //! Raises "RPC ERROR:" + text.
    virtual TPeerOutcome CheckOnlinePay(const std::string &bookCode, int branchNum, const std::string &orderNo) = 0;
};

namespace CoRemoteRpcService {
//! A new client over the host's callers, without tenant lists.
std::unique_ptr<IRemoteRpcService> Create();
//! The tenant lists decide the pay reminder's "uploadIWM"; both must outlive the client.
std::unique_ptr<IRemoteRpcService> Create(IJsonCallerProvider &provider,
                                          const config::TTenantLists &tenantLists);
} // namespace CoRemoteRpcService

} // namespace services::rpc
