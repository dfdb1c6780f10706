/*
 * Does the till's coupon work on the local database: finding, issuing and voiding coupons, keeping
 * the upload queue, storing downloads and looking after the stock of coupon numbers. A method
 * takes the session from Pool() and creates its data access objects on it, so that several of them
 * can share one transaction. Issues and package sales both pass through SaveTicketSendWithDetails,
 * which leaves the transaction to its caller. Rows wait for upload while their sync flag is clear;
 * downloaded rows are stored with the flag set and so stay out of that queue.
 */
#include "localdb/coupons/LocalTicketSendService.h"

#include "core/Logging.h"
#include "localdb/BulkStore.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/basedata/DigestSynch.h"
#include "localdb/coupons/CustCouponActionFBDao.h"
#include "localdb/coupons/CustCouponDepositFBDao.h"
#include "localdb/coupons/MarketActionFBDao.h"
#include "localdb/coupons/TicketSendDetailFBDao.h"
#include "localdb/coupons/TicketSendFBDao.h"
#include "localdb/coupons/TicketStoreFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/cards.h"
#include "model/state.h"
#include "model/sync.h"
#include "platform/MachineIdentity.h"
#include "model/runtime/CloneOf.h"

#include <soci/soci.h>

#include <cmath>
#include <set>
#include <utility>

namespace localdb {

namespace {

//! One coupon of several rows: the first enabled one (state code 1), else the first; null
//! when there is none.
std::unique_ptr<model::TTicketSendDetail> Choose(model::TTicketSendDetailArray &rows)
{
    // Must come before the fallback to index 0 below, which needs at least one row.
    if (rows.Count() == 0)
        return nullptr;
    // With state codes 2, 1, 1 the second row is taken; with 2 and a missing state no row is
    // enabled and the first stays chosen.
    int chosen = 0;
    for (int i = 0; i < rows.Count(); ++i) {
        const model::TState *state = rows.GetItems(i)->PeekTicketSendDetailState();
        if (state && state->Code == 1) {
            chosen = i;
            break;
        }
    }
    // A copy is returned because the array owns its elements and may be gone as soon as the
    // caller's statement ends, as in ReadByBarCode.
    return std::unique_ptr<model::TTicketSendDetail>(
        static_cast<model::TTicketSendDetail *>(rows.GetItems(chosen)->Clone().release()));
}

//! Runs `each` on every element of the array in one transaction of the session; nothing for
//! a missing array.
template <class TArray, class Each>
void EachInOneTransaction(soci::session &session, const TArray *elements, Each &&each)
{
    if (!elements)
        return;
    // One transaction for the whole list: a failure on the third element also undoes the first
    // two.
    WithTransaction(session, [&] {
        for (int i = 0; i < elements->Count(); ++i)
            each(*elements->GetItems(i));
    });
}

using model::CloneOf;

} // namespace

// A null pool is accepted and resolved later, at each call of Pool(), not here. A missing clock
// becomes the system clock.
TLocalTicketSendService::TLocalTicketSendService(TShopDBPool *pool, std::shared_ptr<const core::IClock> clock)
    : m_pool(pool)
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

TShopDBPool &TLocalTicketSendService::Pool() const
{
    return PoolOrDefault(m_pool);
}

// --- finding coupons ---------------------------------------------------------------------------

std::unique_ptr<model::TTicketSendDetail>
TLocalTicketSendService::ReadTicket(const std::string &ASystemBookCode, const std::string &APrintedNum, double Value)
{
    TShopDBPool &pool = Pool();
    // A printed number may bring back several coupons, so the face value is compared next.
    auto rows = CoTicketSendDetailDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)
                    ->FindByPrintNum(ASystemBookCode, APrintedNum);
    // Filtering comes before Choose, so an enabled coupon of another value cannot win. The
    // tolerance absorbs rounding of the stored amount: for a Value of 10, a coupon of 10.005
    // matches and one of 10.02 does not.
    model::TTicketSendDetailArray matching;
    for (int i = 0; i < rows->Count(); ++i)
        if (std::fabs(rows->GetItems(i)->TicketSendDetailValue - Value) <= 0.01)
            matching.TROArray::Add(rows->GetItems(i)->Clone());
    return Choose(matching);
}

std::unique_ptr<model::TTicketSendDetail> TLocalTicketSendService::ReadByBarCode(const std::string &ASystemBookCode,
                                                                                 const std::string &ABarCode)
{
    TShopDBPool &pool = Pool();
    return Choose(*CoTicketSendDetailDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)
                       ->FindByBarCode(ASystemBookCode, ABarCode));
}

// The code is looked up as a printed number, as in ReadTicket but without comparing the value;
// among several matches Choose prefers an enabled one.
std::unique_ptr<model::TTicketSendDetail> TLocalTicketSendService::ReadByCode(const std::string &ASystemBookCode,
                                                                              const std::string &ACode)
{
    TShopDBPool &pool = Pool();
    return Choose(*CoTicketSendDetailDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)
                       ->FindByPrintNum(ASystemBookCode, ACode));
}

std::unique_ptr<model::TTicketSendDetailArray>
TLocalTicketSendService::FindEffectTicketByCard(const std::string &ASystemBookCode, std::int32_t ACardUserNum)
{
    TShopDBPool &pool = Pool();
    return CoTicketSendDetailDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)
        ->FindValidByCard(ASystemBookCode, ACardUserNum);
}

std::unique_ptr<model::TTicketSendDetailArray> TLocalTicketSendService::FindEffectTicketByCode(
    const std::string &ASystemBookCode, const std::string &AStartCode, const std::string &AEndCode)
{
    TShopDBPool &pool = Pool();
    return CoTicketSendDetailDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)
        ->FindValidByPrintNumRange(ASystemBookCode, AStartCode, AEndCode);
}

// Only the prefix narrows the search; the three unnamed arguments are accepted for the interface
// and not used.
std::string TLocalTicketSendService::FindMaxPrintNum(const std::string &, std::int32_t, std::int32_t,
                                                     const std::string &APrix)
{
    TShopDBPool &pool = Pool();
    return CoTicketSendDetailDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)->FindMaxPrintNum(APrix);
}

// --- the upload queue --------------------------------------------------------------------------

std::unique_ptr<model::TTicketSendArray> TLocalTicketSendService::FindUploadTicketSend(const std::string &ASystemBookCode,
                                                                                       std::int32_t ABranchNum)
{
    TShopDBPool &pool = Pool();
    return CoTicketSendDao::Create(pool.GetConnection(), pool.GetDBType())->FindUnsyncedByBranch(ASystemBookCode, ABranchNum);
}

// Coupons are queued for the whole book, while their issues are queued per branch, so the two
// lists need not cover the same issues.
std::unique_ptr<model::TTicketSendDetailArray>
TLocalTicketSendService::FindUploadSendDetail(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = Pool();
    return CoTicketSendDetailDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)
        ->FindUnsyncedByBook(ASystemBookCode);
}

// To be called once the listed issues have been uploaded: a flagged issue is no longer returned by
// FindUploadTicketSend.
void TLocalTicketSendService::UpdateSendFlag(const model::TTicketSendArray *ATicketSendList)
{
    TShopDBPool &pool = Pool();
    soci::session &session = pool.GetConnection();
    auto sends = CoTicketSendDao::Create(session, pool.GetDBType());
    // The list is const but its elements are not, which is what lets the flag be set on the
    // caller's own objects.
    EachInOneTransaction(session, ATicketSendList, [&](model::TTicketSend &send) {
        send.TicketSendSyncFlag = true; // the caller's list shows what was flagged
        sends->UpdateSyncFlag(send);
    });
}

// The counterpart for single coupons; flagging an issue does not go through here, so its coupons
// have to be passed separately.
void TLocalTicketSendService::UpdateSendDetailFlag(const model::TTicketSendDetailArray *ATicketSendDetailList)
{
    TShopDBPool &pool = Pool();
    soci::session &session = pool.GetConnection();
    auto details = CoTicketSendDetailDao::Create(session, pool.GetDBType(), m_clock);
    EachInOneTransaction(session, ATicketSendDetailList, [&](model::TTicketSendDetail &detail) {
        detail.TicketSendDetailSyncFlag = true;
        details->UpdateSyncFlag(detail);
    });
}

// --- issuing and voiding -----------------------------------------------------------------------

void TLocalTicketSendService::SaveTicketSendWithDetails(soci::session &session, model::TTicketSend &send)
{
    // Runs on the session it is given and opens no transaction itself. The caller must have one
    // open, or a failure halfway would leave an issue with part of its coupons.
    const std::string &dbType = Pool().GetDBType();
    auto sends = CoTicketSendDao::Create(session, dbType);
    auto details = CoTicketSendDetailDao::Create(session, dbType, m_clock);
    auto store = CoTicketStoreDao::Create(session, dbType, m_clock);
    std::unique_ptr<model::TTicketSend> joined;
    // Without an action id there is nothing to join, and the issue is stored as a new one.
    if (!send.ActionId.empty())
        joined = sends->ReadByActionId(send.ActionId);
    if (joined) {
        // every coupon of one market action gathers under the first issue stored for it
        send.TicketSendFid = joined->TicketSendFid;
        // The stored issue's row is not written again here, so the object takes over the flag that
        // row really has.
        send.TicketSendSyncFlag = joined->TicketSendSyncFlag;
    } else {
        // The insert has to precede the loop below, which copies the fid from the issue to each
        // coupon once it is settled.
        sends->Insert(send);
    }
    model::TTicketSendDetailArray *coupons = send.PeekTicketSendDetailList();
    const int count = coupons ? coupons->Count() : 0;
    for (int i = 0; i < count; ++i) {
        // Whatever key and book the coupon came with are replaced by those of its issue. The
        // number is cleared because several calls can add to one joined issue: if it already holds
        // coupons 1 and 2, a newcomer that kept its own 1 would clash.
        model::TTicketSendDetail &coupon = *coupons->GetItems(i);
        coupon.TicketSendFid = send.TicketSendFid;
        coupon.TicketSendDetailNum = 0;
        coupon.SystemBookCode = send.SystemBookCode;
        // A printed number that is not in the local number store is accepted; there is just
        // nothing to mark as used.
        if (store->Exists(coupon.TicketSendDetailPrintNum))
            store->MarkUsed(coupon.TicketSendDetailPrintNum);
        details->Insert(coupon);
    }
}

std::unique_ptr<model::TTicketSend> TLocalTicketSendService::MarketPresentTicket(const model::TTicketSend *ATicketSend)
{
    if (!ATicketSend)
        return nullptr;
    // The work is done on a copy: a failure rolls back and leaves the caller's record with the
    // key and numbers it came with, so that a retry never names a key that was never stored.
    auto saved = CloneOf(*ATicketSend);
    soci::session &session = Pool().GetConnection();
    // Issue, coupons and used numbers are committed together; the copying back below is reached
    // only when this succeeded.
    WithTransaction(session, [&] { SaveTicketSendWithDetails(session, *saved); });
    // The interface passes the record as const, but its callers read the key and the numbers
    // from it after the call, as they did from the record itself.
    auto &caller = const_cast<model::TTicketSend &>(*ATicketSend);
    // Writing through the cast is defined only if the caller's object was not itself declared
    // const.
    caller.TicketSendFid = saved->TicketSendFid;
    caller.TicketSendSyncFlag = saved->TicketSendSyncFlag;
    model::TTicketSendDetailArray *given = caller.PeekTicketSendDetailList();
    const model::TTicketSendDetailArray *stored = saved->PeekTicketSendDetailList();
    // Coupons are paired by position, which holds because the copy keeps the order of the list and
    // saving neither adds nor removes any.
    if (given && stored)
        for (int i = 0; i < given->Count() && i < stored->Count(); ++i) {
            model::TTicketSendDetail &coupon = *given->GetItems(i);
            coupon.TicketSendFid = stored->GetItems(i)->TicketSendFid;
            coupon.TicketSendDetailNum = stored->GetItems(i)->TicketSendDetailNum;
            coupon.SystemBookCode = stored->GetItems(i)->SystemBookCode;
            coupon.TicketSendDetailOrderNo = stored->GetItems(i)->TicketSendDetailOrderNo;
        }
    return saved;
}

// Voids the coupons issued under an order and returns them.
std::unique_ptr<model::TTicketSendDetailArray>
TLocalTicketSendService::AntiMarketPresentTicket(const std::string &ASystemBookCode, const std::string &AOrderNo)
{
    TShopDBPool &pool = Pool();
    soci::session &session = pool.GetConnection();
    auto details = CoTicketSendDetailDao::Create(session, pool.GetDBType(), m_clock);
    return WithTransaction(session, [&] {
        // The update comes before the read, in the same transaction, so the returned coupons show
        // their state after the voiding.
        details->UpdateVoidedByPreOrderNo(AOrderNo);
        return details->FindByPreOrderNo(ASystemBookCode, AOrderNo);
    });
}

// --- downloads ---------------------------------------------------------------------------------

namespace {

//! The keys of the stored rows of a query that selects them (trimmed text, then a number).
std::set<std::pair<std::string, int>> StoredKeys(soci::session &session, const std::string &sql, bool withNumber)
{
    // The number is 0 throughout when withNumber is false, so callers that look up a text alone
    // must pair it with 0 as well.
    std::set<std::pair<std::string, int>> keys;
    ForEachRow(session, sql, {}, [&](const soci::row &row) {
        keys.emplace(TrimBlanks(row.get<std::string>(0)), withNumber ? row.get<int>(1) : 0);
    });
    return keys;
}

} // namespace

// Stores the downloaded issues that are not yet known locally. Only the list of issues is handled;
// the coupons come in a list of their own through SynchronizeSendDetail.
void TLocalTicketSendService::SynchronizeTicketSend(const model::TSynchBasic *SynchBasic)
{
    const model::TTicketSendArray *elements = SynchBasic ? SynchBasic->PeekTicketSendList() : nullptr;
    if (!elements || elements->Count() == 0)
        return;
    soci::session &session = Pool().GetConnection();
    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{{}, {}, {}, {}, "TicketSend_Exception.SQL"});
        // Read once, then extended by each element below, so a repeat within the same download is
        // caught as well as a row stored earlier.
        auto known = StoredKeys(session, "SELECT ticket_send_fid FROM ticket_send", false);
        TDaoTable::TWriter &inserts = store.Writer(TTicketSendFBDao::Table());
        for (int i = 0; i < elements->Count(); ++i) {
            // The download's own element stays unchanged; the flag and a new key go to the copy,
            // which is then handed over to the store.
            auto send = CloneOf(*elements->GetItems(i));
            // An issue that came from the server must not be queued for upload again.
            send->TicketSendSyncFlag = true;
            // Has to happen before the look-up: two issues without a key would otherwise both
            // count as the empty key and the second would be dropped.
            if (TrimBlanks(send->TicketSendFid).empty())
                send->TicketSendFid = platform::NewGuidText();
            // The emplace tests and records in one step. With B stored and a download of A, A, B,
            // only the first A is inserted.
            if (!known.emplace(TrimBlanks(send->TicketSendFid), 0).second)
                continue; // stored already: the stored row stays as it is
            store.Insert(inserts, std::move(send));
            store.EndElement();
        }
        store.EndScript();
    });
}

void TLocalTicketSendService::SynchronizeSendDetail(const model::TSynchBasic *SynchBasic)
{
    const model::TTicketSendDetailArray *elements = SynchBasic ? SynchBasic->PeekTicketSendDetailList() : nullptr;
    if (!elements || elements->Count() == 0)
        return;
    soci::session &session = Pool().GetConnection();
    int skipped = 0;
    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{{}, {}, {}, {}, "TicketSendDetail_Exception.SQL"});
        // one read of the stored keys in place of a look-up per downloaded coupon
        auto known = StoredKeys(session, "SELECT ticket_send_fid, ticket_send_detail_num FROM ticket_send_detail", true);
        TDaoTable::TWriter &inserts = store.Writer(TTicketSendDetailFBDao::Table());
        for (int i = 0; i < elements->Count(); ++i) {
            // Kept const and copied only after the look-up, so skipped coupons cost no clone.
            const model::TTicketSendDetail &element = *elements->GetItems(i);
            const std::string fid = TrimBlanks(element.TicketSendFid);
            // Coupons are known by fid and number together: with (F, 2) stored, (F, 2) is skipped
            // while (F, 3) goes in. A coupon numbered 0 has no complete key yet and is not looked
            // up.
            if (element.TicketSendDetailNum != 0 && known.count({fid, element.TicketSendDetailNum})) {
                ++skipped;
                continue;
            }
            auto coupon = CloneOf(element);
            // Set for the same reason as on downloaded issues: FindUploadSendDetail must not offer
            // the coupon again.
            coupon->TicketSendDetailSyncFlag = true;
            coupon->TicketSendDetailOrderNo = CouponOrderNo(coupon->TicketSendDetailOrderNo);
            // An unnumbered coupon gets the next number within its issue, so it is always stored
            // as a new row.
            if (coupon->TicketSendDetailNum == 0)
                coupon->TicketSendDetailNum = TPKFBGenerator::NextNumBy(
                    session, "TICKET_SEND_DETAIL", "TICKET_SEND_FID", fid, "TICKET_SEND_DETAIL_NUM");
            // Recorded with the final number, not the one downloaded, so a later element with that
            // key is skipped.
            known.emplace(fid, coupon->TicketSendDetailNum);
            store.Insert(inserts, std::move(coupon));
            store.EndElement();
        }
        store.EndScript();
    });
    // Stored coupons are not refreshed from the download (their state at the head office is
    // checked there before they are taken in payment); the count explains a stale local coupon.
    if (skipped > 0)
        core::LogInfo("下载的券已存在而未更新：" + std::to_string(skipped) + " 张");
}

// --- market actions, customer coupon actions and coupon-package sales -------------------------

void TLocalTicketSendService::SynchronizeMarketAction(const model::TSynchBasic *ASynchBasic)
{
    // Checked first because the download is dereferenced below; without one, the stored actions
    // are left alone.
    if (!ASynchBasic)
        return;
    TShopDBPool &pool = Pool();
    auto actions = CoMarketActionDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock);
    SynchronizeBook(pool.GetConnection(),
                    *ASynchBasic,
                    ASynchBasic->PeekMarketActionList(),
                    *actions,
                    TSynchTexts{"", "开始保存营销活动："});
}

std::unique_ptr<model::TMarketActionArray>
TLocalTicketSendService::FindEffectMarketAction(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    TShopDBPool &pool = Pool();
    return CoMarketActionDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)
        ->FindValidByBranch(ASystemBookCode, ABranchNum);
}

// The same path as for market actions, with the customer coupon actions as the list and no texts
// of its own.
void TLocalTicketSendService::SynchronizeCouponAction(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    TShopDBPool &pool = Pool();
    auto actions = CoCustCouponActionDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock);
    SynchronizeBook(
        pool.GetConnection(), *ASynchBasic, ASynchBasic->PeekCustCouponActionList(), *actions, TSynchTexts{});
}

// The query selects by book, state and end date only; the branch is checked here, on the list of
// branches parsed during the read.
std::unique_ptr<model::TCustCouponActionArray>
TLocalTicketSendService::FindValidCouponAction(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    TShopDBPool &pool = Pool();
    auto actions = CoCustCouponActionDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)
                       ->FindValidByBook(ASystemBookCode);
    // Goes from the end because a deletion moves the later elements down: after deleting index 1
    // of 3, the old index 2 stands at 1 and has already been checked.
    for (int i = actions->Count() - 1; i >= 0; --i)
        if (!CountsAtBranch(actions->GetItems(i)->PeekAppliedBranchArray(), ABranchNum))
            actions->Delete(i);
    return actions;
}

// Stores a package sale and the coupons handed out with it. The keys given while saving appear in
// the returned copy only; unlike MarketPresentTicket, nothing is written back to the caller's
// record.
std::unique_ptr<model::TCustCouponDeposit>
TLocalTicketSendService::SaveCustCouponDeposit(const model::TCustCouponDeposit *ACustCouponDeposit)
{
    if (!ACustCouponDeposit)
        return nullptr;
    auto deposit = CloneOf(*ACustCouponDeposit);
    TShopDBPool &pool = Pool();
    soci::session &session = pool.GetConnection();
    auto deposits = CoCustCouponDepositDao::Create(session, pool.GetDBType());
    // The sale and its coupon issue share a transaction, so neither a payment without its coupons
    // nor coupons without their sale can remain.
    WithTransaction(session, [&] {
        deposits->Insert(*deposit);
        // a sale without coupons still stores its (empty) issue under a new key
        SaveTicketSendWithDetails(session, *deposit->GetTicketSend());
    });
    return deposit;
}

std::unique_ptr<model::TCustCouponDepositArray>
TLocalTicketSendService::FindCouponDeposit(const std::string &ASystemBookCode,
                                           std::int32_t ABranchNum,
                                           const std::string &AShiftTableBizday,
                                           std::int32_t AShiftTableNum)
{
    TShopDBPool &pool = Pool();
    return CoCustCouponDepositDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByShift(ASystemBookCode, ABranchNum, AShiftTableBizday, AShiftTableNum);
}

// --- the coupon number store -------------------------------------------------------------------

void TLocalTicketSendService::SaveOrUpdateTicketStore(const std::string &,
                                                      const std::string &AShiftTableBizday,
                                                      const model::TTicketStoreArray *ATicketStores)
{
    TShopDBPool &pool = Pool();
    soci::session &session = pool.GetConnection();
    auto store = CoTicketStoreDao::Create(session, pool.GetDBType(), m_clock);
    // Adds numbers that are new to the store and never overwrites, so sending a list again cannot
    // turn a used number back into an unused one.
    EachInOneTransaction(session, ATicketStores, [&](const model::TTicketStore &given) {
        if (store->Exists(given.TicketPrintNum))
            return; // a stored number, used or not, stays as it is
        // The business day is stamped on a local copy, which leaves the caller's list as it was.
        model::TTicketStore number;
        number.Assign(&given);
        number.ShiftTableBizday = AShiftTableBizday;
        store->Insert(number);
    });
}

// Returns unused numbers without reserving them; a number counts as used only after MarkUsed,
// reached through UpdateTicketStores or an issue.
std::unique_ptr<model::TTicketStoreArray> TLocalTicketSendService::FindTicketStoreBySize(const std::string &,
                                                                                         std::int32_t APageSize)
{
    TShopDBPool &pool = Pool();
    return CoTicketStoreDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)->FindUnusedPage(APageSize);
}

bool TLocalTicketSendService::CheckTicketStore()
{
    TShopDBPool &pool = Pool();
    return CoTicketStoreDao::Create(pool.GetConnection(), pool.GetDBType(), m_clock)->IsRunningLow();
}

// Marks the listed numbers as used. Numbers that are not in the store are passed over and do not
// fail the transaction.
void TLocalTicketSendService::UpdateTicketStores(const model::TTicketStoreArray *ATicketStores)
{
    TShopDBPool &pool = Pool();
    soci::session &session = pool.GetConnection();
    auto store = CoTicketStoreDao::Create(session, pool.GetDBType(), m_clock);
    EachInOneTransaction(session, ATicketStores, [&](const model::TTicketStore &given) {
        if (store->Exists(given.TicketPrintNum))
            store->MarkUsed(given.TicketPrintNum);
    });
}

// Binds the service interface to the class above; UnregisterLocalCouponServices is its counterpart
// and needs only the interface.
void RegisterLocalCouponServices()
{
    RegisterLocalClass<services::ITicketSendService, TLocalTicketSendService>();
}

void UnregisterLocalCouponServices()
{
    UnregisterLocalService<services::ITicketSendService>();
}

} // namespace localdb
