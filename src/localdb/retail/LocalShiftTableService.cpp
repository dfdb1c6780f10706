/*
 * Serves the stored shifts of a branch: searches and yes/no checks, the mark that tells uploaded
 * shifts from waiting ones, the totals of one shift and the day counters behind generated numbers.
 * Simple reads go through Shifts(), which fetches a DAO from the provider for each call. Methods
 * that write take the connection first and use that same one for the transaction and the DAO. The
 * search for unclosed shifts is also a write, since it closes some of what it finds. The two
 * functions at the end bind the class to its service interface and release it.
 */
#include "localdb/retail/LocalShiftTableService.h"

#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/AppUserFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/RetailCommon.h"

#include <algorithm>
#include <cmath>

namespace localdb {

// A null provider is replaced here, once, so the methods use m_daos without a check. A null pool
// is kept as it is and resolved on each call.
TLocalShiftTableService::TLocalShiftTableService(TShopDBPool *pool,
                                                 std::shared_ptr<TShiftDaoProvider> daos)
    : m_pool(pool)
    , m_daos(ProviderOrDefault(std::move(daos)))
{}

std::shared_ptr<IShiftTableFBDao> TLocalShiftTableService::Shifts()
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return m_daos->ShiftTables(pool.GetConnection(), pool.GetDBType());
}

std::unique_ptr<model::TShiftTableArray>
TLocalShiftTableService::FindByBizdayScope(const std::string &SystemBookCode,
                                           std::int32_t BranchNum,
                                           core::TDateTime BizdayFrom,
                                           core::TDateTime BizDayTo)
{
    return Shifts()->FindByBizdayScope(SystemBookCode, BranchNum, BizdayFrom, BizDayTo);
}

std::unique_ptr<model::TShiftTableArray>
TLocalShiftTableService::FindNotSynchronized(const std::string &SystemBookCode,
                                             std::int32_t BranchNum)
{
    return Shifts()->FindNotSynchronized(SystemBookCode, BranchNum);
}

void TLocalShiftTableService::UpdateSynchronizedTag(const model::TShiftTable *ShiftTable)
{
    if (!ShiftTable)
        throw core::Exception("UpdateSynchronizedTag: no shift");
    // An open shift is left unmarked without an error, so a caller can't tell from the return that
    // nothing was stored.
    if (!ShiftTable->ShiftTableClosed)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    // The caller's record is const and stays unchanged; only this copy carries the mark, so the
    // caller's own object still shows the old value afterwards.
    auto shift = CastRecord<model::TShiftTable>(ShiftTable->Clone());
    shift->ShiftTableSynchronized = true;
    WithTransaction(connection,
                    [&] { m_daos->ShiftTables(connection, pool.GetDBType())->Update(*shift); });
}

void TLocalShiftTableService::UpdateUnSynchronizedTag(const std::string &ASystemBookCode,
                                                      std::int32_t ABranchNum,
                                                      const std::string &AShiftTableBizday,
                                                      std::int32_t AShiftTableNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    // Works from the key alone and, unlike setting the mark, doesn't look at whether the shift is
    // closed. Mind the order: the DAO takes the shift number before the business day, this method
    // the other way round.
    WithTransaction(connection, [&] {
        m_daos->ShiftTables(connection, pool.GetDBType())
            ->ClearSynchronized(ASystemBookCode, ABranchNum, AShiftTableNum, AShiftTableBizday);
    });
}

std::int32_t TLocalShiftTableService::FindShiftTableCount(const std::string &ASystemBookCode,
                                                          std::int32_t ABranchNum)
{
    return Shifts()->CountByBranch(ASystemBookCode, ABranchNum);
}

std::int32_t TLocalShiftTableService::FindUnUploadDay(const std::string &ASystemBookCode,
                                                      std::int32_t ABranchNum)
{
    const core::TDateTime first = Shifts()->FindFirstUnsyncStart(ASystemBookCode, ABranchNum);
    // A default date means that no shift is waiting for upload.
    if (first == core::TDateTime())
        return 0;
    // Counts full days since the start of the first waiting shift, rounded down: 2.9 days give 2,
    // and 20 hours give 0. A result of 0 therefore doesn't prove that everything is uploaded.
    return static_cast<std::int32_t>(std::floor(retail::RetailNow() - first));
}

// Splits the branch's open shifts by cashier: those whose cashier is still active are returned,
// the others are closed on the spot and left out of the result. With active users 7 and 12 and
// open shifts of users 7 and 9, the shift of 7 comes back and that of 9 is closed. Reading and
// closing share one transaction. When nothing is open the result is an empty array, not null.
std::unique_ptr<model::TShiftTableArray>
TLocalShiftTableService::FindUnCloseShift(const std::string &ASystemBookCode,
                                          std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto kept = std::make_unique<model::TShiftTableArray>();
    WithTransaction(connection, [&] {
        const std::shared_ptr<IShiftTableFBDao> shifts =
            m_daos->ShiftTables(connection, pool.GetDBType());
        std::unique_ptr<model::TShiftTableArray> open = shifts->FindOpen(ASystemBookCode, ABranchNum);
        // With an empty list here, every open shift of the branch counts as abandoned and is
        // closed below.
        const std::vector<std::string> active =
            CoAppUserFBDao::Create(connection, pool.GetDBType())->FindActiveNums();
        for (int i = 0; open && i < open->Count(); ++i) {
            const model::TShiftTable &shift = *open->GetItems(i);
            // The active numbers are held as text, so the shift's number is converted and has to
            // match exactly.
            if (std::find(active.begin(), active.end(), std::to_string(shift.ShiftTableUserNum))
                != active.end()) {
                // A copy is needed because the array read above owns its shifts and ends with this
                // block, while the result outlives it.
                kept->Add(CastRecord<model::TShiftTable>(shift.Clone()));
                continue;
            }
            auto closed = CastRecord<model::TShiftTable>(shift.Clone());
            closed->ShiftTableEnd = retail::RetailNow();
            closed->ShiftTableClosed = true;
            closed->ShiftTableCarried = true;
            // closed as a shift close closes it: the upload of closed shifts takes it
            closed->ShiftTableNeedCarry = true;
            shifts->Update(*closed);
        }
    });
    return kept;
}

// A branch without shifts accepts any terminal. Once shifts exist, only a terminal that already
// has some passes: with shifts stored for T1 alone, T1 gives true and T2 false.
bool TLocalShiftTableService::CheckTerminalId(const std::string &ASystemBookCode,
                                              std::int32_t ABranchNum,
                                              const std::string &ATerminalId)
{
    const std::shared_ptr<IShiftTableFBDao> shifts = Shifts();
    if (!shifts->HasShifts(ASystemBookCode, ABranchNum))
        return true;
    return shifts->HasTerminalShifts(ASystemBookCode, ABranchNum, ATerminalId);
}

bool TLocalShiftTableService::CheckOtherBranchShiftTable(const std::string &ASystemBookCode,
                                                         std::int32_t ABranchNum)
{
    return Shifts()->HasOtherBranchShifts(ASystemBookCode, ABranchNum);
}

bool TLocalShiftTableService::CheckNowBranchShiftTable(const std::string &ASystemBookCode,
                                                       std::int32_t ABranchNum)
{
    return Shifts()->HasBranchShifts(ASystemBookCode, ABranchNum);
}

// The seven days of the name aren't counted here; the caller passes the business day that bounds
// the search.
bool TLocalShiftTableService::CheckOtherBranchSevenDay(const std::string &ASystemBookCode,
                                                       std::int32_t ABranchNum,
                                                       const std::string &AShiftTableBizday)
{
    return Shifts()->HasOtherBranchShiftsSince(ASystemBookCode, ABranchNum, AShiftTableBizday);
}

// The provider's DAO works out the totals; the key of the shift is then copied in, so the summary
// can be matched to its shift. The tenant code changes its field name on the way, from BookCode to
// SystemBookCode. A null shift raises before the database is touched.
std::unique_ptr<model::TShiftTableSummary>
TLocalShiftTableService::CalcShiftTableSummary(const model::TShiftTable *AShiftTable)
{
    if (!AShiftTable)
        throw core::Exception("CalcShiftTableSummary: no shift");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    std::unique_ptr<model::TShiftTableSummary> summary =
        m_daos->Summaries(pool.GetConnection(), pool.GetDBType())->CalcShiftTotals(*AShiftTable);
    summary->SystemBookCode = AShiftTable->BookCode;
    summary->BranchNum = AShiftTable->BranchNum;
    summary->ShiftTableBizday = AShiftTable->ShiftTableBizday;
    summary->ShiftTableNum = AShiftTable->ShiftTableNum;
    return summary;
}

std::string TLocalShiftTableService::FindPrix(const std::string &ASystemBookCode,
                                              std::int32_t ABranchNum)
{
    return TPKFBGenerator::BizdayNoPrefix(ASystemBookCode, ABranchNum);
}

// Moves the two card counters by a step of 100. The shift number is ignored, because the counters
// are addressed by tenant, branch and business day, so shifts of the same day share them.
void TLocalShiftTableService::AppendShiftTableKey(const std::string &ASystemBookCode,
                                                  std::int32_t ABranchNum,
                                                  const std::string &AShiftTableBizday,
                                                  std::int32_t /*AShiftTableNum*/)
{
    AdvanceDayCounters(
        ASystemBookCode, ABranchNum, AShiftTableBizday, "CARD_DEPOSIT", "CARD_CONSUME", 100);
}

// The same for the order and payment counters, with a step of 1000; the shift number plays no part
// here either.
void TLocalShiftTableService::AppendPosOrderShiftTableKey(const std::string &ASystemBookCode,
                                                          std::int32_t ABranchNum,
                                                          const std::string &AShiftTableBizday,
                                                          std::int32_t /*AShiftTableNum*/)
{
    AdvanceDayCounters(
        ASystemBookCode, ABranchNum, AShiftTableBizday, "POS_ORDER", "PAYMENT", 1000);
}

// Both counters move in one transaction, with the same step and for the same day, so that the pair
// stays in line.
void TLocalShiftTableService::AdvanceDayCounters(const std::string &bookCode,
                                                 int branchNum,
                                                 const std::string &bizday,
                                                 const char *firstItem,
                                                 const char *secondItem,
                                                 int step)
{
    soci::session &connection = PoolOrDefault(m_pool).GetConnection();
    WithTransaction(connection, [&] {
        TPKFBGenerator::AdvanceBizdayKey(connection, firstItem, step, bizday, branchNum, bookCode);
        TPKFBGenerator::AdvanceBizdayKey(connection, secondItem, step, bizday, branchNum, bookCode);
    });
}

// The interface is the key of the binding, which is why the counterpart below names only the
// interface and not this class.
void RegisterLocalShiftTableService()
{
    RegisterLocalClass<services::IShiftTableService, TLocalShiftTableService>();
}

void UnregisterLocalShiftTableService()
{
    UnregisterLocalService<services::IShiftTableService>();
}

} // namespace localdb
