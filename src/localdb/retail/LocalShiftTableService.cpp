#include "localdb/retail/LocalShiftTableService.h"

#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"

namespace localdb {

TLocalShiftTableService::TLocalShiftTableService(TShopDBPool *pool,
                                                 std::shared_ptr<TShiftDaoProvider> daos)
    : m_pool(pool)
    , m_daos(ProviderOrDefault(std::move(daos)))
{}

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

void TLocalShiftTableService::AppendShiftTableKey(const std::string &ASystemBookCode,
                                                  std::int32_t ABranchNum,
                                                  const std::string &AShiftTableBizday,
                                                  std::int32_t /*AShiftTableNum*/)
{
    AdvanceDayCounters(
        ASystemBookCode, ABranchNum, AShiftTableBizday, "CARD_DEPOSIT", "CARD_CONSUME", 100);
}

void TLocalShiftTableService::AppendPosOrderShiftTableKey(const std::string &ASystemBookCode,
                                                          std::int32_t ABranchNum,
                                                          const std::string &AShiftTableBizday,
                                                          std::int32_t /*AShiftTableNum*/)
{
    AdvanceDayCounters(
        ASystemBookCode, ABranchNum, AShiftTableBizday, "POS_ORDER", "PAYMENT", 1000);
}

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

} // namespace localdb
