#include "localdb/shift/LocalPosDeleteDataService.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/orders/ReceiptFigures.h"
#include "localdb/retail/RetailCommon.h"

#include <exception>

namespace localdb {

namespace {

//! The kept business day of a branch that has no shift up to today.
constexpr const char *kNoKeptBizday = "18991230";
//! Days one pass moves the cut on, and the most passes of one call: a till with a longer
//! backlog catches up over several closes.
constexpr int kPassDays = 10;
constexpr int kMaxPasses = 6;

std::string DayText(core::TDateTime value)
{
    return core::FormatDateTime("yyyy-mm-dd", value);
}

} // namespace

TLocalPosDeleteDataService::TLocalPosDeleteDataService(TShopDBPool *pool,
                                                       std::shared_ptr<TShiftDaoProvider> daos)
    : m_pool(pool)
    , m_daos(ProviderOrDefault(std::move(daos)))
{}

void TLocalPosDeleteDataService::DeletePosOrder(const std::string &SystemBookCode,
                                                std::int32_t BranchNum,
                                                core::TDateTime Deadline)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    const std::string &type = pool.GetDBType();
    auto shifts = m_daos->ShiftTables(connection, type);
    auto orders = m_daos->Orders(connection, type);
    auto payments = m_daos->OrderPayments(connection, type);
    auto summaries = m_daos->Summaries(connection, type);

    core::TDateTime cut;
    TLocalTransaction transaction(connection);
    try {
        std::unique_ptr<model::TShiftTable> latest = shifts->FindLatest(SystemBookCode, BranchNum);
        const std::string keptBizday = latest ? latest->ShiftTableBizday : kNoKeptBizday;
        cut = orders->FindFirstSettledOperateTime(SystemBookCode, BranchNum);
        for (int pass = 0; cut.Value() != 0 && cut < Deadline && pass < kMaxPasses; ++pass) {
            cut = cut + kPassDays;
            if (cut > Deadline)
                cut = Deadline;
            const std::string day = DayText(cut);
            core::LogInfo(core::Format(
                "分店[%s][%d]开始删除POS单据, 截至日期[%s]", SystemBookCode, BranchNum, day));
            orders->DeleteSynchronized(SystemBookCode, BranchNum, cut, keptBizday);
            core::LogInfo(core::Format(
                "分店[%s][%d]开始删除PAYMENT单据, 截至日期[%s]", SystemBookCode, BranchNum, day));
            // The cut's own business day counts as the current one: its temporary payments may
            // still belong to a sale in progress.
            payments->DeleteSynchronizedTemp(
                SystemBookCode, BranchNum, cut, retail::BizdayText(cut), keptBizday);
            core::LogInfo(core::Format("分店[%s][%d]完成删除TEMP_PAYMENT单据, 截至日期[%s]",
                                       SystemBookCode,
                                       BranchNum,
                                       day));
            summaries->DeleteSynchronizedBefore(SystemBookCode, BranchNum, cut);
            DeleteReceiptFiguresBefore(connection, cut);
            core::LogInfo(core::Format("删除截至日期[%s]POS单据完成", day));
        }
        transaction.Commit();
    } catch (const std::exception &error) {
        core::LogError(core::Format("删除截至日期[%s]POS单据错误: %s", DayText(cut), error.what()));
        transaction.Rollback();
        throw;
    }
}

} // namespace localdb
