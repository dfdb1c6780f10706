// The uploads of the coupons the till hands out (the member centre's coupon sends and their
// coupons are rows of the member service): the business server's import of a send or of all unsent
// sends with their coupons, the upload and the invalidation of coupons, and the message
// queue that forwards an electronic coupon's write-off; and the card service's list of the
// coupons a member card can use. Every call raises on failure in the words the cashier sees,
// so the caller keeps its rows unsent.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace services::rpc {

class ICouponUploads
{
public:
    virtual ~ICouponUploads() = default;
    //! One send with its coupons.
    virtual void ImportTicket(const std::string &bookCode, const model::TTicketSend &send) = 0;
    virtual void ImportAllTicketsV2(const std::string &bookCode,
                                    const model::TTicketSendArray &sends,
                                    const model::TTicketSendDetailArray &coupons) = 0;
    virtual void UploadTicketSendDetails(const std::string &bookCode,
                                         const model::TTicketSendDetailArray &coupons) = 0;
    virtual void InvalidTicketSendDetails(const std::string &bookCode,
                                          const model::TTicketSendDetailArray &coupons) = 0;
    //! The coupons of a refunded order's lines invalidated for its refund order (sync caller,
    //! 30 s): the tenant, the branch, the refunded order's number and the lines in their refund
    //! form (carrying the refund order's number and branch).
    virtual void InvalidPosCoupons(const std::string &bookCode,
                                   int branchNum,
                                   const std::string &refundedOrderNo,
                                   const std::string &refundOrderNo,
                                   const model::TPosOrderDetailArray &lines) = 0;
    //! The coupons the card can use at the branch, each with its applied branches (card
    //! service, 10 s); never null.
    virtual std::unique_ptr<model::TTicketSendDetailArray> FindCardBindValidTickets(const std::string &bookCode,
                                                                                    int branchNum,
                                                                                    int cardUserNum) = 0;
    //! Four texts as they are: two queue keys, the message body and its character set.
    virtual void PutMNSV2(const std::string &queueKey,
                          const std::string &secondKey,
                          const std::string &body,
                          const std::string &charset) = 0;
};

namespace CoCouponUploads {
//! A new client over the host's callers.
std::unique_ptr<ICouponUploads> Create();
std::unique_ptr<ICouponUploads> Create(IJsonCallerProvider &provider);
} // namespace CoCouponUploads

} // namespace services::rpc
