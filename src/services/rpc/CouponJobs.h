// The background jobs of the coupons the till hands out or takes back: a coupon send with its
// coupons to the member centre, coupons to the business server, coupons invalidated after a
// reversal, and an electronic coupon's write-off forwarded through the message queue. Each
// job owns deep copies of what it sends, made on the thread that starts it, runs on the till's
// job pool and marks its local rows uploaded only after the server took them; a job refused,
// dropped or failed leaves them for the shift upload.
#pragma once

#include "core/BackgroundJobs.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <functional>
#include <memory>
#include <string>

namespace services {
class IPosSynchService;
}

namespace services::rpc {

class ICouponUploads;
class IMemberRpcService;

//! How a job gets its clients and its local marks; called on the job's thread, once per job.
struct CouponJobClients
{
    //! The member centre's uploads of a send and its coupons.
    std::function<std::unique_ptr<IMemberRpcService>()> Members;
    std::function<std::unique_ptr<ICouponUploads>()> Uploads;
    std::function<std::unique_ptr<IPosSynchService>()> Marks;
};

//! A coupon send and then its coupons to the member centre, each phase with two more
//! attempts 2000 ms apart; the send (when it was not uploaded yet) and its coupons are marked
//! only after both phases succeeded.
class TRemoteTicketSendService
{
public:
    //! False when the pool refused the job (its own WARN line says so).
    static bool Start(core::BackgroundJobs &jobs,
                      const CouponJobClients &clients,
                      const model::TTicketSend &send,
                      std::string terminalId,
                      std::string userCode);
};

//! Coupons to the business server; marked uploaded after it took them.
class TRemoteTicketSendDetailService
{
public:
    static bool Start(core::BackgroundJobs &jobs,
                      const CouponJobClients &clients,
                      std::string bookCode,
                      const model::TTicketSendDetailArray &coupons);
};

//! Coupons invalidated at the business server (no local mark).
class TRemotenIvalidTicketSendService
{
public:
    static bool Start(core::BackgroundJobs &jobs,
                      const CouponJobClients &clients,
                      std::string bookCode,
                      const model::TTicketSendDetailArray &coupons);
};

//! The coupons of a refunded order invalidated at the business server for its refund order
//! (no local mark).
class TRemoteAntiPosCouponService
{
public:
    static bool Start(core::BackgroundJobs &jobs,
                      const CouponJobClients &clients,
                      std::string bookCode,
                      const model::TPosOrderDetailArray &lines,
                      std::string refundOrderNo,
                      std::string refundedOrderNo,
                      int branchNum);
};

//! The queue keys of the electronic coupons' write-off messages (configured per tenant).
struct TMCouponQueue
{
    std::string QueueKey;
    std::string SecondKey;
};

//! An electronic coupon's write-off, forwarded as the text "<code>,<branch>,<tenant name>,<item
//! name>" with the character set "GBK". Without its queue keys the message would be lost at
//! the server: the job then logs its error line and sends nothing.
class TRemoteMCouponService
{
public:
    static bool Start(core::BackgroundJobs &jobs,
                      const CouponJobClients &clients,
                      TMCouponQueue queue,
                      std::string couponCode,
                      int branchNum,
                      std::string tenantName,
                      std::string itemName);
};

} // namespace services::rpc
