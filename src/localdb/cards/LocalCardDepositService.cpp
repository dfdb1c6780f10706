/*
 * Stores deposits and wallet changes in the local database and supplies the lists and sums about
 * them. DepositCenter and SaveTmpDeposit share Post, which copies the record, dates it, writes it
 * as posted or pending and checks the shift in one transaction. Posting a deposit and removing its
 * pending entry are separate calls, each with its own transaction; CheckTmpDepositFid tells a
 * caller in between whether the posting has happened. Each method creates its DAOs for the one
 * call.
 */
#include "localdb/cards/LocalCardDepositService.h"

#include "core/Exception.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/CardServiceKit.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/ERemoteException.h"

#include <utility>

namespace localdb {

namespace {

using cards::CopyOf;
using cards::Required;

//! The tenant resource holding the amount of deposits the member server has not yet settled.
constexpr const char *kUnsettledDeposit = "UN_SETTLEMENT_DEPOSIT";

} // namespace

// The pool is borrowed, not owned. The clock also goes to each deposit DAO created below, so the
// service and that DAO share one idea of now.
TLocalCardDepositService::TLocalCardDepositService(TShopDBPool *pool,
                                                   std::shared_ptr<const core::IClock> clock)
    : m_pool(pool)
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

std::unique_ptr<model::TCardDeposit>
TLocalCardDepositService::Post(const model::TCardDeposit *ACardDeposit, bool pending,
                               const char *operation)
{
    // Date and number are filled in on this copy, so callers have to go on with the returned
    // record, not with the one they passed.
    auto deposit = CopyOf(ACardDeposit, operation);
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    const std::string dbType = TShopDBPool::GetDBType();
    // Both DAOs are created on the session that the transaction below uses; on another one, a
    // failed shift check could not undo the insert.
    auto deposits = Required(CoCardDepositDao::Create(session, dbType, m_clock), "card_deposit");
    auto shifts = Required(CoShiftTableFBDao::Create(session, dbType), "shift_table");
    // The write comes first and the check last, so an exception from CheckShiftOpen takes the new
    // row back. On a till of branch 3, a deposit with BranchNum 3 is checked, while one with
    // BranchNum 5 is stored without a check.
    WithTransaction(session, [&] {
        // Has to come before the write, or the date would be missing from the row. A date brought
        // by the caller is kept, however old it is.
        if (deposit->DepositDate == core::TDateTime(0))
            deposit->DepositDate = m_clock->Now();
        // Only the target differs; a pending deposit goes through the same shift check as a posted
        // one.
        if (pending)
            deposits->InsertTmp(*deposit);
        else
            deposits->Insert(*deposit);
        // A deposit taken for another branch is that branch's business, not this till's shift.
        if (deposit->BranchNum == pool.Settings().BranchNum)
            shifts->CheckShiftOpen(deposit->SystemBookCode, deposit->BranchNum,
                                   deposit->ShiftTableNum, deposit->ShiftTableBizday);
    });
    return deposit;
}

std::unique_ptr<model::TCardDeposit>
TLocalCardDepositService::DepositCenter(const model::TCardDeposit *ACardDeposit)
{
    return Post(ACardDeposit, false, "DepositCenter");
}

// The returned copy holds the number under which the pending deposit was stored, which
// DeleteTmpDeposit and CheckTmpDepositFid ask for later.
std::unique_ptr<model::TCardDeposit>
TLocalCardDepositService::SaveTmpDeposit(const model::TCardDeposit *ACardDeposit)
{
    return Post(ACardDeposit, true, "SaveTmpDeposit");
}

std::unique_ptr<model::TCardDepositArray>
TLocalCardDepositService::FindByShiftTable(const std::string &SystemBookCode, std::int32_t BranchNum,
                                           const std::string &BizDay, std::int32_t ShiftTableNum)
{
    // The false at the end leaves out the restriction to undelivered deposits. The DAO is a
    // temporary that lives until the call is finished, and the array returned is owned by the
    // caller.
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return Required(CoCardDepositDao::Create(session, TShopDBPool::GetDBType(), m_clock),
                    "card_deposit")
        ->FindByShiftTable(SystemBookCode, BranchNum, BizDay, ShiftTableNum, false);
}

std::unique_ptr<model::TCardDepositArray>
TLocalCardDepositService::FindTmpByShiftTable(const std::string &SystemBookCode,
                                              std::int32_t BranchNum, const std::string &BizDay,
                                              std::int32_t ShiftTableNum)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return Required(CoCardDepositDao::Create(session, TShopDBPool::GetDBType(), m_clock),
                    "card_deposit")
        ->FindTmpByShiftTable(SystemBookCode, BranchNum, BizDay, ShiftTableNum, false);
}

double TLocalCardDepositService::SumUnSynchDeposit(const std::string &ASystemBookCode,
                                                   std::int32_t ABranchNum)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return Required(CoCardDepositDao::Create(session, TShopDBPool::GetDBType(), m_clock),
                    "card_deposit")
        ->SumUnSynchDeposit(ASystemBookCode, ABranchNum);
}

// SumUnSynchDeposit asks the deposit DAO for its sum; this reads one stored text per tenant, so
// every branch gets the same amount.
double TLocalCardDepositService::SumUnSettlementDeposit(const std::string &ASystemBookCode,
                                                        std::int32_t /*ABranchNum*/)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    auto resource = Required(CoBookResourceFBDao::Create(session, TShopDBPool::GetDBType()),
                             "book_resource")
                        ->Read(ASystemBookCode, kUnsettledDeposit);
    // A missing resource and an unreadable one are kept apart: no entry gives 0, "1250.5" gives
    // 1250.5, and "abc" ends in the exception below.
    if (!resource)
        return 0;
    double amount = 0;
    if (!core::TryStrToFloat(resource->BookResourceParam, amount)) {
        // Every deposit check compares with this amount: read as 0 it would lift the limit, so
        // an unreadable one refuses the deposit instead.
        core::LogError(std::string(kUnsettledDeposit) + "不是数字[" + resource->BookResourceParam + "]");
        // The exception carries only the general message, so the log entry written just before is
        // where the offending text can be seen.
        throw model::ERemoteException("未结算存款额度读取失败", "未结算存款额度读取失败");
    }
    return amount;
}

// The DAO method called is the unsynchronised one, so a movement drops out of this list once it is
// marked as uploaded; it is no full record of the shift.
std::unique_ptr<model::TCardChangeArray>
TLocalCardDepositService::FindChangeByShiftTable(const std::string &SystemBookCode,
                                                 std::int32_t BranchNum, const std::string &BizDay,
                                                 std::int32_t ShiftTableNum)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return Required(CoCardChangeDao::Create(session, TShopDBPool::GetDBType()), "card_change")
        ->FindUnsynchByShiftTable(SystemBookCode, BranchNum, BizDay, ShiftTableNum);
}

void TLocalCardDepositService::SaveCardChange(const model::TCardChange *ACardChange)
{
    auto change = CopyOf(ACardChange, "SaveCardChange");
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    auto changes =
        Required(CoCardChangeDao::Create(session, TShopDBPool::GetDBType()), "card_change");
    WithTransaction(session, [&] {
        // Unlike Post, this replaces any date the caller supplied. The method returns nothing, so
        // the caller does not see the date that was stored.
        change->CardChangeDate = m_clock->Now();
        changes->Insert(*change);
    });
}

void TLocalCardDepositService::DeleteTmpDeposit(const std::string &DepositFid)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    auto deposits = Required(CoCardDepositDao::Create(session, TShopDBPool::GetDBType(), m_clock),
                             "card_deposit");
    // Whether the deposit has been posted is not asked here; a caller for whom that matters has to
    // call CheckTmpDepositFid first.
    WithTransaction(session, [&] { deposits->DeleteTmp(DepositFid); });
}

bool TLocalCardDepositService::CheckTmpDepositFid(const std::string &DepositFid)
{
    // whether the pending deposit of that number has been posted already
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    // False covers two cases that this answer cannot tell apart: the deposit is still pending, or
    // the number is unknown.
    return Required(CoCardDepositDao::Create(session, TShopDBPool::GetDBType(), m_clock),
                    "card_deposit")
        ->Exists(DepositFid);
}

} // namespace localdb
