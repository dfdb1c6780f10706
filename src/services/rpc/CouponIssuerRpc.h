// The business server's calls for the tenant's own coupons (the coupon centre): the read of a
// coupon by its printed barcode, its write-off with the order line that used it and the
// reversal of that write-off, on the main caller, 30 s each (30 s put back); the member
// centre's read of a coupon by its id before payment; the upload and write-off of anonymous
// coupons; and the partner platform's write-off of a mobile operator's coupon. All raise
// on failure in the words the cashier sees; the write-off routines count their own attempts.
#pragma once

#include "core/TDateTime.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/jsonrpc/RpcOperation.h"

#include <optional>
#include <string>

namespace services::rpc {

//! What the write-off needs to know of a coupon the centre holds.
struct TCentreTicket
{
    int StateCode = 0;
    std::string StateName;
    std::string OrderNo;
    std::string PrintNum;
    core::TDateTime ValidDate;
};

//! The write-off's view of a coupon read whole.
TCentreTicket CentreTicketOf(const model::TTicketSendDetail &coupon);

class ICouponIssuers
{
public:
    virtual ~ICouponIssuers() = default;
    //! The sent coupon of the printed barcode, read whole (source, type, value, state, valid
    //! date, uuid, action and branches); null when the centre does not know it.
    virtual std::unique_ptr<model::TTicketSendDetail> ReadTicketSendDetailByBarcode(const std::string &bookCode,
                                                                                    const std::string &barcode) = 0;
    //! The sent coupon of the number (main caller, 30 s, 30 s put back); null when the centre has
    //! none. Raises on failure.
    virtual std::unique_ptr<model::TTicketSendDetail> ReadTicketSendByCode(const std::string &bookCode,
                                                                           const std::string &number) = 0;
    //! The sent coupons of a number range that are still in effect (main caller, 30 s, 30 s put
    //! back). Never null: empty when the reply has no list. Raises on failure.
    virtual std::unique_ptr<model::TTicketSendDetailArray> FindEffectTicketByCode(const std::string &bookCode,
                                                                                  const std::string &firstNumber,
                                                                                  const std::string &lastNumber) = 0;
    //! The coupon of that id as the member centre holds it (10 s); nothing when unknown.
    virtual std::optional<TCentreTicket> ReadDetailByUUid(const std::string &bookCode, const std::string &uuid) = 0;
    //! Writes the coupon of the line off; the answer is the name of the channel that issued it.
    virtual std::string UsedTicket(const std::string &bookCode,
                                   const model::TPosOrderDetail &line,
                                   const std::string &payee,
                                   double orderMoney) = 0;
    //! Reverses the write-off for the refund order (empty: the line's own order).
    virtual void AntiUsedTicket(const std::string &bookCode,
                                const std::string &refundOrderNo,
                                const model::TPosOrderDetail &line,
                                int branchNum) = 0;
    //! Uploads anonymous coupons and marks them used in one call (synchronisation caller, 30 s,
    //! 10 s put back). Raises on failure and on an answer that is not empty, which proves nothing.
    virtual void UploadAndUseTicketSendDetails(const std::string &bookCode,
                                               const model::TTicketSendDetailArray &coupons) = 0;
    //! The same upload of the coupons as written once (`ToJsonList` with its "javaClass"), so that
    //! every attempt sends them as the first did.
    virtual void UploadAndUseTicketSendDetailList(const std::string &bookCode, const TJsonValue &coupons) = 0;
    //! The coupons the centre holds under the number of the document they came with or were
    //! used by ("BizJsonRPC.findTicketSendDetailsByPreOrderNo", main caller, 30 s, 30 s put
    //! back): the read-back of an upload of anonymous coupons, each read without its branches.
    //! Empty when it holds none; raises on failure and on an answer that is no list, which proves
    //! nothing.
    virtual std::unique_ptr<model::TTicketSendDetailArray> FindTicketSendDetailsByPreOrderNo(
        const std::string &bookCode, const std::string &preOrderNo) = 0;
    //! Writes a mobile operator's coupon off at the partner platform (its own channel, 40 s,
    //! 10 s put back); the code and order number are sent trimmed.
    virtual void UseCmccCoupon(const std::string &bookCode,
                               int branchNum,
                               const std::string &couponCode,
                               const std::string &orderNo) = 0;
    //! Adds the member's used coupons of a type to the member centre's daily count (CRM caller,
    //! 30 s, 10 s put back); its answer is the count now held. Never raises: a failure is
    //! logged and gives empty text.
    virtual std::string CouponConsumeIncrement(const std::string &bookCode,
                                               const std::string &customerId,
                                               const std::string &typeId,
                                               int consumeNum) = 0;
    //! The member's coupons in a state ("CustomerRPC.findCustomerCouponsWithoutApplyBranch", CRM
    //! caller, 10 s): one page of `limit` from `offset`, sorted by the field in the direction
    //! ("DESC"), valid from the date on, with the count of all the member's coupons in that
    //! state. Never null: empty when the reply has no list. Raises on failure.
    virtual TTicketSendDetailList FindCustomerCouponsWithoutApplyBranch(const std::string &bookCode,
                                                                        const std::string &customerId,
                                                                        int cardUserNum,
                                                                        int state,
                                                                        int offset,
                                                                        int limit,
                                                                        const std::string &sortField,
                                                                        const std::string &sortType,
                                                                        core::TDateTime validFrom) = 0;
};

//! The channel of the partner platform.
inline constexpr int kPartnerPlatformChannel = 102;

namespace CoCouponIssuers {
std::unique_ptr<ICouponIssuers> Create(IJsonCallerProvider &provider);
} // namespace CoCouponIssuers

} // namespace services::rpc
