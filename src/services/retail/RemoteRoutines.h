// The routines through which the sale road uses the retail POS server's cache and the
// business server's promotion counters: each wraps one service call with the till's tenant
// code and branch, its log lines and, for the writes, a bounded retry. One object lives for the
// whole run (it keeps the new-user-centre answer); user-interface thread only.
#pragma once

#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"

#include "core/TDateTime.h"
#include "model/promotions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {

class ITicketSendService;
class IPosSynchService;
namespace rpc {
class IMemberRpcService;
class ICouponUploads;
} // namespace rpc

class TRemoteRoutines
{
public:
    using TServiceMaker = std::function<std::unique_ptr<IRetailPosRpcService>()>;
    using TBizMaker = std::function<std::unique_ptr<IBizJsonRpcService>()>;
    using TSleep = std::function<void(int milliseconds)>;

    //! The tenant code and branch of every call; a service is made for each use. The sleep
    //! waits between the attempts of a write (the real one by default).
    TRemoteRoutines(std::string bookCode,
                    int branchNum,
                    TServiceMaker retailPos,
                    TBizMaker biz,
                    TSleep sleep = {});

    //! Every error swallowed; `value` left as passed then.
    void RemoteGetPosCache(const std::string &key, std::string &value);
    //! Up to three attempts 1000 ms apart; only a failure outside the service call is retried
    //! (the service itself logs and swallows the server's).
    void RemoteSetPosCache(const std::string &key, const std::string &value, int expireTime);
    void RemoteDeletePosCache(const std::string &key);
    //! Nothing after a failure (logged "读取促销限量活动错误[%s]").
    std::optional<TPolicyActionList> RemoteFindPolicySaleAmounts(const TPolicyActionList &actions);
    //! Asked at most once per run: a failure or false answers false thereafter.
    bool RemoteCheckNewUser();
    //! The next RemoteCheckNewUser asks the server again.
    void ForgetNewUserAnswer() { m_newUser = -1; }
    //! The server's kit lines of the item, for the tenant; an empty list when it has none.
    //! Errors reach the caller.
    std::unique_ptr<model::TPosItemKitArray> RemoteFindPosItemKits(int itemNum);

private:
    std::string m_bookCode;
    int m_branchNum;
    TServiceMaker m_retailPos;
    TBizMaker m_biz;
    TSleep m_sleep;
    //! 1 yes, 0 no (or the ask failed), -1 not asked yet.
    int m_newUser = -1;
};

//! The coupon numbers the member centre reserves for this till, kept in the local coupon
//! service's store, and the upload of a coupon send made at the till. User-interface thread.
class TCouponStoreRoutines
{
public:
    using TMembers = std::function<std::unique_ptr<rpc::IMemberRpcService>()>;
    using TLocalCoupons = std::function<std::unique_ptr<ITicketSendService>()>;
    using TUploads = std::function<std::unique_ptr<rpc::ICouponUploads>()>;
    using TSynchMarks = std::function<std::unique_ptr<IPosSynchService>()>;

    struct TParts
    {
        TMembers Members;
        TLocalCoupons Local;
        TUploads Uploads;
        TSynchMarks Marks;
        //! "today" of the stored numbers.
        std::shared_ptr<const core::IClock> Clock;
        //! One pass of the message loop after a remote fetch (none when empty).
        std::function<void()> PumpMessages;
    };

    explicit TCouponStoreRoutines(TParts parts);

    //! New numbers from the member centre; null when it gave none (its failure is logged).
    std::unique_ptr<model::TTicketStoreArray> RemoteCreateCouponBarcodes(const std::string &bookCode, int count);
    //! The numbers given become used in the store.
    void SaveTicketStores(const model::TTicketStoreArray &stores);
    //! Tops the store up with 1000 numbers when it runs low.
    void PrefetchTicketStores(const std::string &bookCode);
    //! Up to `count` unused numbers, oldest first: the store topped up first when it runs low,
    //! the shortfall fetched from the member centre and stored. Local errors reach the caller.
    std::unique_ptr<model::TTicketStoreArray> FetchTicketStores(const std::string &bookCode, int count);

    //! The numbers a coupon send takes (see FetchTicketStores).
    std::unique_ptr<model::TTicketStoreArray> TakeTicketStoreNumbers(const std::string &bookCode, int count)
    {
        return FetchTicketStores(bookCode, count);
    }
    //! After an issue took numbers (see PrefetchTicketStores).
    void RefillTicketStore(const std::string &bookCode) { PrefetchTicketStores(bookCode); }

    //! The send and its coupons to the business server, then marked uploaded locally; any
    //! failure is logged and leaves them for the shift upload.
    void UploadTicketSend(const model::TTicketSend &send);

private:
    std::string Today() const;

    TParts m_parts;
};

} // namespace services
