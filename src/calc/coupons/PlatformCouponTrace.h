// The trace of the platform coupons a redemption or its cancellation sends: every coupon of a
// request is kept in the pending documents under the till's number for it (the order's or the
// deposit's) and the coupon's code, "sending" before the first byte goes out, and removed once
// its fate is known (redeemed, refused, proven still usable); a coupon whose fate the call left
// unknown stays "unknown". The login's one resolve reads each one back by the coupon's check and
// completes it: a redemption the platform does not hold is dropped; one it holds under the
// till's number stands when the order is stored settled with the coupon on it, and is cancelled
// under that same number otherwise (an order never settled, or settled with the coupon taken
// off), so the coupon is the customer's again (a sale taken up later redeems it afresh); a deposit's
// stays named until the deposit's own road settles it. A cancellation the platform proves
// done is dropped, one it does not is sent again under the same number. Whatever cannot be
// settled stays and is named with the coupon's number and value.
#pragma once

#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class TPosOrder;
}
namespace params {
class PendingDocumentStore;
}
namespace services::rpc {
class IPlatformCoupons;
}

namespace calc::coupons {

//! The pending-document kinds of a redemption and of a cancellation.
inline constexpr const char *kPlatformRedemptionKind = "platformCoupon";
inline constexpr const char *kPlatformCancelKind = "platformCouponCancel";

//! One coupon of a request, as the trace keeps it.
struct TTracedCoupon
{
    std::string Code;
    std::string Platform;
    int GrouponType = 0;
    double Money = 0;
    //! A cancellation that gives the coupon back for an order the till keeps stored with it (a
    //! return, a manager's reversal of the redemption): the order holding the coupon never proves
    //! that its redemption stands, and one still held is cancelled again.
    bool GivesBack = false;
};

//! The trace of one request's coupons under the till's number (nothing kept without a store).
class TCouponTrace
{
public:
    TCouponTrace(params::PendingDocumentStore *store, std::string kind, std::string number, bool deposit = false);
    //! Coupons still unsettled are left "unknown".
    ~TCouponTrace();
    TCouponTrace(const TCouponTrace &) = delete;
    TCouponTrace &operator=(const TCouponTrace &) = delete;

    void Add(TTracedCoupon coupon);
    //! Writes every coupon "sending"; raises core::EInOutError when the disk refuses (then
    //! nothing may be sent).
    void Begin();
    //! The coupon's fate is known: its trace goes.
    void Settle(const std::string &code);
    //! The platform refused the coupon's request where the till's side had moved already (a
    //! give-back at a return): the trace stays, marked refused with the platform's words, named at
    //! every login and never sent again by itself, until the platform shows it done (a person
    //! settled it at the platform).
    void KeepRefused(const std::string &code, const std::string &reason);
    void SettleAll();

private:
    //! The coupon's fate is known: `write` records it in the store (when the trace was begun).
    void Close(const std::string &code, const std::function<void(const TTracedCoupon &)> &write);

    params::PendingDocumentStore *m_store;
    std::string m_kind;
    std::string m_number;
    bool m_deposit;
    std::vector<TTracedCoupon> m_coupons;
    std::vector<bool> m_settled;
    bool m_begun = false;
};

//! The key of a traced coupon: "<number>-<code>".
std::string CouponTraceKey(const std::string &number, const std::string &code);

//! What the road of the traced coupons runs on at the login.
struct TPlatformCouponRoadParts
{
    //! The store the trace is kept in.
    std::function<std::unique_ptr<params::PendingDocumentStore>()> Store;
    std::function<std::shared_ptr<services::rpc::IPlatformCoupons>()> Remote;
    std::function<std::string()> BookCode;
    std::function<int()> BranchNum;
    //! Whether the till's database holds the order sold with the coupon redeemed.
    std::function<bool(const std::string &orderNo, const std::string &code)> SoldWith;
    //! Whether the till's database holds the order stored as settled (with or without the
    //! coupon): only what the login tells of a cancelled redemption; empty: never settled.
    std::function<bool(const std::string &orderNo)> Settled;
    //! Whether the sale's own road still holds the order open (a settlement stopped inside its
    //! commit, recovered by the login after the coupons): whether it took the coupon is known only
    //! once that road settled it. Empty: never.
    std::function<bool(const std::string &orderNo)> SaleStillOpen;
};

//! Whether an earlier request left the coupon traced under the till's number (its reply lost, or
//! the till stopped inside it): the coupon's check reads that request back before anything else.
bool IsCouponTraced(const params::PendingDocumentStore *store, const std::string &number, const std::string &code);
//! The earlier request's fate is known: its trace goes (a failure to remove it is logged).
void DropCouponTrace(params::PendingDocumentStore *store, const std::string &number, const std::string &code);

//! Cancels the coupon's redemption under the till's number (services::rpc::CancelRedemption),
//! traced "sending" before the request goes out and left "unknown" when the outcome is; a refusal
//! is read back by the coupon's check first (the platform holding it no longer redeemed under the
//! number: done; the check unable to tell: unknown); a trace
//! the disk refuses is Refused with its words, and nothing is sent. `keepRefused`: the till's side
//! moved already (the goods returned), so a refusal stays traced for a person (KeepRefused).
services::TPeerOutcome CancelTracedRedemption(services::rpc::IPlatformCoupons &remote,
                                              params::PendingDocumentStore *trace,
                                              const std::string &bookCode,
                                              int branchNum,
                                              const TTracedCoupon &coupon,
                                              const std::string &number,
                                              bool keepRefused = false);

//! Whether the order holds the platform coupon redeemed (a coupon line of state 0 whose entered
//! or confirmed code is `code`).
bool OrderHoldsRedeemedCoupon(const model::TPosOrder &order, const std::string &code);

//! Whether the order is stored as settled (completed, whatever came after).
bool OrderStoredSettled(const model::TPosOrder &order);

//! Whether the order, stored as settled, holds the coupon as a live coupon line (entered or
//! confirmed code `code`), whatever the line's redemption mark: the sale took the coupon's value,
//! so its redemption stands.
bool OrderSettledWithCoupon(const model::TPosOrder &order, const std::string &code);

//! The resolver of one traced coupon's entry (kinds kPlatformRedemptionKind and
//! kPlatformCancelKind), as described above: Done once its fate is known (what it gave back, or
//! left to collect, named by the one resolve's message and kept as the entry's completed note),
//! Pending while it stays. A manager's finding answers for a check that cannot tell (the closing
//! by hand): found redeemed, the redemption stands for a sale stored with the coupon and is
//! cancelled under its number otherwise; found not redeemed, nothing is left to give back, and a
//! stored sale that took the coupon's value has that value named to be collected. A coupon the
//! platform itself holds unspent for such a sale waits for a person. A cancel found done is his
//! word only until the platform answers: it is sent again under its number as one still redeemed
//! (the platform takes it once, and answers a repeat that it was cancelled already), closed only
//! by that answer and kept open while the platform cannot give one.
params::TMoneyResolver PlatformCouponResolver(TPlatformCouponRoadParts parts);

//! Registers the resolver for both trace kinds and the road (params::moneyroad::kPlatformCoupons),
//! which lists nothing of its own: the pending documents' road, whose store keeps the traces,
//! names each with its number and value.
void RegisterPlatformCouponsRoad(const TPlatformCouponRoadParts &parts);
void UnregisterPlatformCouponsRoad();

} // namespace calc::coupons
