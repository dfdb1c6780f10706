/*
 * Runs the shift steps of a cashier's login against the shift table, through a DAO created for
 * each call on the pool's connection. The lookups go straight to that DAO and return what it
 * finds. Opening a shift and marking a hand-over write, so they run inside WithTransaction on the
 * same connection the DAO was created with. No state is kept between calls except the pool
 * pointer, which may be null and is resolved anew each time.
 */
#include "localdb/retail/LocalShiftOperations.h"

#include "core/Format.h"
#include "localdb/LocalService.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/ERemoteException.h"

namespace localdb {

TLocalShiftOperations::TLocalShiftOperations(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TShiftTable>
TLocalShiftOperations::GetActiveShiftTable(const std::string &ABookCode, int ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoShiftTableFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindLatest(ABookCode, ABranchNum);
}

std::unique_ptr<model::TShiftTable> TLocalShiftOperations::GetShiftTable(int AppUserNum,
                                                                         core::TDateTime ABizDate)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoShiftTableFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindOpenByUserAndDay(AppUserNum, ABizDate);
}

std::unique_ptr<model::TShiftTable>
TLocalShiftOperations::NewShiftTable(model::TShiftTable &AShiftTable)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoShiftTableFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] {
        auto open = dao->FindOpenByUser(
            AShiftTable.BookCode, AShiftTable.BranchNum, AShiftTable.ShiftTableUserNum);
        // This check comes before the first write, so a refused login changes no shift. Only the
        // hand-over mark blocks: with two open shifts marked false and true, the second one
        // raises, while a single one marked false passes and is closed below.
        for (int i = 0; i < open->Count(); ++i) {
            const model::TShiftTable *shift = open->GetItems(i);
            if (!shift || !shift->ShiftTableNeedCarry)
                continue;
            const std::string text =
                core::Format("[营业日=%s][收银员=%s][接班时间=%s]"
                             "还没有交班，登录此班次交班后才能登录到新的交班班次！",
                             shift->ShiftTableBizday,
                             shift->ShiftTableUserCode,
                             core::FormatDateTime("yyyy-mm-dd hh:nn", shift->ShiftTableStart));
            TShopDBPool::LogError(text);
            throw model::ERemoteException(text, text);
        }
        dao->CloseOpenByUser(
            AShiftTable.BookCode, AShiftTable.BranchNum, AShiftTable.ShiftTableUserNum);
        // No cashier is passed here, so open shifts that other cashiers left from earlier business
        // days are closed too.
        dao->CloseOpenBefore(
            AShiftTable.BookCode, AShiftTable.BranchNum, AShiftTable.ShiftTableBizday);
        // Has to precede Save, which stores the start time together with the rest of the record.
        AShiftTable.ShiftTableStart = retail::RetailNow();
        dao->Save(AShiftTable);
    });
    // Copied only after the transaction, so that the result carries the start time and the number
    // given while saving.
    return std::unique_ptr<model::TShiftTable>(
        static_cast<model::TShiftTable *>(AShiftTable.Clone().release()));
}

std::unique_ptr<model::TShiftTableArray> TLocalShiftOperations::FindShiftTableByBranchAndDate(
    const std::string &ASystemBookCode, int ABranchNum, core::TDateTime AStartDate, core::TDateTime)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoShiftTableFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByBizday(ASystemBookCode, ABranchNum, retail::BizdayText(AStartDate));
}

void TLocalShiftOperations::UpdateNeedCarry(const model::TShiftTable &AShiftTable)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoShiftTableFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] {
        // Only these four key values are taken from the record; changes to its other fields are
        // not stored here.
        dao->UpdateNeedCarry(AShiftTable.BookCode,
                             AShiftTable.BranchNum,
                             AShiftTable.ShiftTableNum,
                             AShiftTable.ShiftTableBizday);
    });
}

} // namespace localdb
