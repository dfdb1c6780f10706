#include "localdb/shift/LocalRetailShiftTableService.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "localdb/LocalService.h"
#include "localdb/retail/RetailCommon.h"

namespace localdb {

TLocalRetailShiftTableService::TLocalRetailShiftTableService(
    TShopDBPool *pool,
    std::shared_ptr<TShiftDaoProvider> daos,
    std::shared_ptr<const core::IClock> clock)
    : m_pool(pool)
    , m_daos(ProviderOrDefault(std::move(daos)))
    , m_clock(std::move(clock))
{}

std::unique_ptr<model::TShiftTable>
TLocalRetailShiftTableService::CloseShiftTable(
    const model::TShiftTable *AShiftTable,
    const model::TShiftTableSummaryArray *AShiftTableSummaryList)
{
    if (!AShiftTable)
        throw core::Exception("CloseShiftTable: no shift");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    const std::string &type = pool.GetDBType();
    auto shifts = m_daos->ShiftTables(connection, type);
    auto summaries = m_daos->Summaries(connection, type);
    auto accounts = m_daos->Accounts(connection, type);

    auto shift = std::make_unique<model::TShiftTable>();
    shift->Assign(AShiftTable);
    WithTransaction(connection, [&] {
        // A second close would insert the summary lines again and book their money to the
        // accounts a second time: a shift is closed once.
        std::unique_ptr<model::TShiftTable> stored = shifts->Read(
            shift->BookCode, shift->BranchNum, shift->ShiftTableNum, shift->ShiftTableBizday);
        if (!stored)
            throw core::EClientHint(
                core::Format("班次[%s-%d]不存在！", shift->ShiftTableBizday, shift->ShiftTableNum));
        if (stored->ShiftTableClosed)
            throw core::EClientHint(core::Format("班次[%s-%d]已交班，不允许重复交班！",
                                                 shift->ShiftTableBizday,
                                                 shift->ShiftTableNum));

        shift->ShiftTableEnd = m_clock ? m_clock->Now() : retail::RetailNow();
        shift->ShiftTableClosed = true;
        shift->ShiftTableCarried = true;
        shift->ShiftTableNeedCarry = true;
        shifts->Update(*shift);

        for (int i = 0; AShiftTableSummaryList && i < AShiftTableSummaryList->Count(); ++i) {
            const model::TShiftTableSummary *line = AShiftTableSummaryList->GetItems(i);
            if (!line)
                continue;
            model::TShiftTableSummary summary;
            summary.Assign(line);
            summaries->Insert(summary);
            accounts->AddBalance(summary.AccountBankNum, summary.ShiftTableSummaryMoney);
        }
    });
    return shift;
}

std::unique_ptr<model::TShiftTableSummaryArray>
TLocalRetailShiftTableService::FindByShiftTable(const std::string &ASystemBookCode,
                                                std::int32_t ABranchNum,
                                                const std::string &AShiftTableBizday,
                                                std::int32_t AShiftTableNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return m_daos->Summaries(pool.GetConnection(), pool.GetDBType())
        ->FindByShiftTableKey(ASystemBookCode, ABranchNum, AShiftTableBizday, AShiftTableNum);
}

std::unique_ptr<model::TShiftTable>
TLocalRetailShiftTableService::ReadShiftTable(const std::string &ASystemBookCode,
                                              std::int32_t ABranchNum,
                                              const std::string &AShiftTableBizDay,
                                              std::int32_t AShiftTableNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return m_daos->ShiftTables(pool.GetConnection(), pool.GetDBType())
        ->Read(ASystemBookCode, ABranchNum, AShiftTableNum, AShiftTableBizDay);
}

std::unique_ptr<model::TShiftTableArray>
TLocalRetailShiftTableService::FindUnAuditShiftTable(const std::string &ASystemBookCode,
                                                     std::int32_t ABranchNum,
                                                     const std::string &AStartBizday)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return m_daos->ShiftTables(pool.GetConnection(), pool.GetDBType())
        ->FindStatusZeroSince(ASystemBookCode, ABranchNum, AStartBizday);
}

std::unique_ptr<model::TShiftTablePaymentArray>
TLocalRetailShiftTableService::FindShiftTablePayments(const std::string &ASystemBookCode,
                                                      std::int32_t ABranchNum,
                                                      const std::string &AShiftTableBizday,
                                                      std::int32_t AShiftTableNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return m_daos->Payments(pool.GetConnection(), pool.GetDBType())
        ->FindByShiftTable(ASystemBookCode, ABranchNum, AShiftTableBizday, AShiftTableNum);
}

void TLocalRetailShiftTableService::SaveShiftTablePayments(
    const model::TShiftTable *AShiftTable, const model::TShiftTablePaymentArray *AShiftTablePayments)
{
    if (!AShiftTable)
        throw core::Exception("SaveShiftTablePayments: no shift");
    WritePayments(*AShiftTable, AShiftTablePayments, false);
}

void TLocalRetailShiftTableService::AuditShiftTablePayments(
    const model::TShiftTable *AShiftTable, const model::TShiftTablePaymentArray *AShiftTablePayments)
{
    if (!AShiftTable)
        throw core::Exception("AuditShiftTablePayments: no shift");
    WritePayments(*AShiftTable, AShiftTablePayments, true);
}

void TLocalRetailShiftTableService::WritePayments(const model::TShiftTable &shift,
                                                  const model::TShiftTablePaymentArray *payments,
                                                  bool markShiftFirst)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    const std::string &type = pool.GetDBType();
    auto shifts = m_daos->ShiftTables(connection, type);
    auto rows = m_daos->Payments(connection, type);

    model::TShiftTable unsent;
    unsent.Assign(&shift);
    unsent.ShiftTableSynchronized = false; // the next upload sends the shift again
    WithTransaction(connection, [&] {
        if (markShiftFirst)
            shifts->Update(unsent);
        rows->DeleteByShiftTable(
            shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum);
        for (int i = 0; payments && i < payments->Count(); ++i) {
            const model::TShiftTablePayment *given = payments->GetItems(i);
            if (!given)
                continue;
            model::TShiftTablePayment row;
            row.Assign(given);
            row.SystemBookCode = shift.BookCode;
            row.BranchNum = shift.BranchNum;
            row.ShiftTableBizday = shift.ShiftTableBizday;
            row.ShiftTableNum = shift.ShiftTableNum;
            row.ShiftTablePaymentNum = i + 1;
            rows->Insert(row);
        }
        if (!markShiftFirst)
            shifts->Update(unsent);
    });
}

} // namespace localdb
