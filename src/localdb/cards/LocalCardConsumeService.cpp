/*
 * Posts card debits together with the check of their shift, and passes the shift lists and counts
 * on to the card_consume DAO. Each call resolves the pool and creates its DAO afresh, so the
 * service keeps only a pool pointer and a clock between calls. ConsumeCenter alone opens a
 * transaction here; the other methods just read.
 */
#include "localdb/cards/LocalCardConsumeService.h"

#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/retail/ShiftTableFBDao.h"

namespace localdb {

namespace {

// The DAO works on a connection of the pool, so the pool has to outlive it. A missing DAO becomes
// an exception here, which lets the callers use the result without a test.
std::shared_ptr<ICardConsumeDao> ConsumeDao(TShopDBPool &pool)
{
    auto dao = CoCardConsumeDao::Create(pool.GetConnection(), TShopDBPool::GetDBType());
    if (!dao)
        throw core::Exception("card_consume: no data-access object for this database");
    return dao;
}

} // namespace

// The pool is not owned. A null pointer is stored as it is and resolved by PoolOrDefault in each
// call.
TLocalCardConsumeService::TLocalCardConsumeService(TShopDBPool *pool,
                                                   std::shared_ptr<const core::IClock> clock)
    : m_pool(pool)
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

std::unique_ptr<model::TCardConsume>
TLocalCardConsumeService::ConsumeCenter(const model::TCardConsume *ACardConsume)
{
    // Tested before the pool is touched, so a call without a record costs no connection.
    if (!ACardConsume)
        throw core::Exception("ConsumeCenter: no consumption given");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    auto consumes = ConsumeDao(pool);
    auto shifts = CoShiftTableFBDao::Create(session, TShopDBPool::GetDBType());
    // All changes go into this clone; the caller's record is const and keeps its old date and
    // number.
    auto consume = ACardConsume->Clone();
    auto &record = static_cast<model::TCardConsume &>(*consume);
    // Both DAOs were created on this same session, otherwise the transaction would not cover them.
    // The row goes in before the shift is checked, so a refusal by CheckShiftOpen relies on the
    // rollback to remove it.
    WithTransaction(session, [&] {
        // Set before Insert so that the stored row and the returned record carry the same moment.
        if (record.ConsumeDate == core::TDateTime(0))
            record.ConsumeDate = m_clock->Now();
        consumes->Insert(record);
        shifts->CheckShiftOpen(record.SystemBookCode, record.BranchNum, record.ShiftTableNum,
                               record.ShiftTableBizday);
    });
    // Ownership moves from the pointer that Clone returned to one of the record's own type. It is
    // the object that record refers to, so values filled in during the transaction are included.
    return std::unique_ptr<model::TCardConsume>(
        static_cast<model::TCardConsume *>(consume.release()));
}

std::unique_ptr<model::TCardConsumeArray>
TLocalCardConsumeService::FindByShiftTable(const std::string &SystemBookCode,
                                           std::int32_t BranchNum,
                                           const std::string &ShiftTableBizDay,
                                           std::int32_t ShiftTableNum)
{
    return ConsumeDao(PoolOrDefault(m_pool))
        ->FindByShiftTable(SystemBookCode, BranchNum, ShiftTableBizDay, ShiftTableNum, false);
}

// This and FindTotalCount take the same three values; a caller that compares the two results
// should pass the same start date to both.
std::int32_t TLocalCardConsumeService::FindLastWinningNo(const std::string &ASystemBookCode,
                                                         std::int32_t ABranchNum,
                                                         core::TDateTime AStartDate)
{
    return ConsumeDao(PoolOrDefault(m_pool))
        ->CountToLastWinning(ASystemBookCode, ABranchNum, AStartDate);
}

std::int32_t TLocalCardConsumeService::FindTotalCount(const std::string &ASystemBookCode,
                                                      std::int32_t ABranchNum,
                                                      core::TDateTime AStartDate)
{
    return ConsumeDao(PoolOrDefault(m_pool))->CountSince(ASystemBookCode, ABranchNum, AStartDate);
}

std::unique_ptr<model::TCardConsumeArray>
TLocalCardConsumeService::FindReCardByShift(const std::string &ASystemBookCode,
                                            std::int32_t ABranchNum,
                                            const std::string &AShiftTableBizDay,
                                            std::int32_t AShiftTableNum)
{
    // The shift is identified by the same four values as in FindByShiftTable, but there is no
    // final flag: which rows qualify is decided in the DAO.
    return ConsumeDao(PoolOrDefault(m_pool))
        ->FindReCardByShift(ASystemBookCode, ABranchNum, AShiftTableBizDay, AShiftTableNum);
}

} // namespace localdb
