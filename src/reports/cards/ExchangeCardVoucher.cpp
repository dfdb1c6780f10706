/*
 * Builds and prints the voucher for one use of a times card. The constructor copies no values: it
 * registers getters on a one-row master set and on a detail set with one row per exchanged item,
 * and each getter reads the lent order and use when it is called. Printing creates the form for
 * the length of the call, fills it and then hands its report to the card printer.
 */
#include "reports/cards/ExchangeCardVoucher.h"

#include "config/ICCardConfig.h"
#include "core/TDateTime.h"
#include "reports/templates/ReportPrinting.h"

#include <cstdint>

namespace reports {

namespace {

using V = ReportValue;
using services::json::TExchangeCardItemNumExchangeSaveDTO;

} // namespace

// The getters and the detail row count keep references into both arguments, so the order and the
// use must outlive the form; a temporary passed here would leave them dangling.
TFrmRptExchangeCard::TFrmRptExchangeCard(const model::TPosOrder &order,
                                         const services::json::TExchangeCardConsumeSaveDTO &use)
    : PrintForm(kExchangeCardVoucherKind)
    , m_order(order)
    , m_use(use)
    , m_master("frxUserDataSet1", [] { return 1; })
    , m_detail("frxsrdtstPosItem", [&use] { return static_cast<int>(use.ItemNumExchange.size()); })
{
    const model::TPosOrder &o = m_order;
    const services::json::TExchangeCardConsumeSaveDTO &u = m_use;
    m_master.Field("单据号", [&o](int) { return V(o.OrderNo); });
    m_master.Field("收银员", [&o](int) { return V(o.OrderOperator); });
    m_master.Field("收银设备", [&o](int) { return V(o.OrderMachine); });
    m_master.Field("操作时间", [&o](int) { return V(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", o.OrderOperateTime)); });
    m_master.Field("次卡类型", [&u](int) { return V(u.CardTypeName); });
    m_master.Field("兑换次数", [&u](int) { return V(static_cast<std::int64_t>(u.Times)); });
    // The times left are derived from the balance before this use: 10 before and 3 used gives 7.
    m_master.Field("剩余次数", [&u](int) { return V(static_cast<std::int64_t>(u.PreviousBalanceTime - u.Times)); });
    const auto line = [&u](int row) -> const TExchangeCardItemNumExchangeSaveDTO & {
        // at() throws for a row outside the item list instead of reading past its end.
        return u.ItemNumExchange.at(static_cast<std::size_t>(row));
    };
    m_detail.Field("名称", [line](int row) { return V(line(row).ItemName); });
    m_detail.Field("单价", [line](int row) { return V(line(row).ItemPrice); });
    m_detail.Field("数量", [line](int row) { return V(line(row).ItemAmount); });
    m_detail.Field("次数", [line](int row) { return V(static_cast<std::int64_t>(line(row).DetailTimes)); });
    AddDataSet(m_master);
    AddDataSet(m_detail);
}

std::string TFrmRptExchangeCard::BuiltInTemplateText() const
{
    return ResourceText(":/reports/cards/ExchangeCard.xml");
}

bool PrintExchangeCardConsume(const model::TPosOrder &order, const services::json::TExchangeCardConsumeSaveDTO *use)
{
    if (use == nullptr)
        return false;
    TFrmRptExchangeCard form(order, *use);
    form.Fill();
    const auto card = config::GetICCardConfig();
    return PrintLoadedReport(form.GetReport(), card->Printer.WinName, card->Printer.Auto, std::string(), false, true);
}

} // namespace reports
