#include "reports/cards/CardReceipts.h"

#include "config/ICCardConfig.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberPoints.h"
#include "params/retail/ParamGetters.h"
#include "params/switches/SaleSwitches.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportPrinting.h"

#include <cstdint>

namespace reports {

std::string ReceiptCardNo(const std::string &number)
{
    const auto param = params::GetPosSaleParam();
    if (param && param->HideCenterThreeCardNum && number.size() > 4 && params::IsPromotionTipOnReceipt())
        return params::MaskMiddleThree(number);
    return number;
}

TFrmRptConsume::TFrmRptConsume(const model::TCardConsume &consume, PointReader readPoint)
    : PrintForm(kind::CardConsume)
    , m_consume(consume)
    , m_readPoint(readPoint ? std::move(readPoint) : PointReader(&params::ReadCardPoint))
    , m_user("frxUserDataSet1", [] { return 1; })
{
    using V = ReportValue;
    const model::TCardConsume &c = m_consume;
    auto field = [this](const char *name, std::function<V()> value, bool declared = true) {
        m_user.Field(name, [value = std::move(value)](int) { return value(); }, declared);
    };
    field("流水号", [&c] { return V(c.ConsumeFid); });
    field("表面卡号", [&c] { return V(ReceiptCardNo(c.ConsumePrintedNum)); });
    field("消费前余额(次,分钟)", [&c] { return V(c.ConsumeBalance); });
    field("总消费金额", [&c] { return V(c.ConsumeTotalMoney); });
    field("消费折扣", [] { return V(); });
    field("四舍五入金额", [&c] { return V(c.ConsumeRound); });
    field("消费金额(次,分钟)", [&c] { return V(c.ConsumeMoney); });
    field("消费发票", [&c] { return V(c.ConsumeInvoice); });
    field("消费日期", [&c] { return V(c.ConsumeDate); });
    field("操作员", [&c] { return V(c.ConsumeOperator); });
    field("消费后余额", [&c] { return V(c.ConsumeBalance - c.ConsumeMoney); });
    field("消费后本金余额", [&c] {
        return V((c.ConsumeBalance - c.ConsumePresentBalance) - (c.ConsumeMoney - c.ConsumePresentMoney));
    });
    field("消费后赠金余额", [&c] { return V(c.ConsumePresentBalance - c.ConsumePresentMoney); });
    field("消费积分", [&c] { return V(c.ConsumePoint); }, false);
    field("卡内积分", [this, &c] { return V(m_readPoint(c.ConsumeCustNum, c.ConsumeCardType)); }, false);
    AddDataSet(m_user);
}

std::string TFrmRptConsume::BuiltInTemplateText() const
{
    return ResourceText(":/reports/cards/CardConsume.xml");
}

bool PrintCardConsumeReceipt(const model::TCardConsume *consume)
{
    if (consume == nullptr || !IsReportPrintEnabledCached(kind::CardConsume))
        return false;
    TFrmRptConsume form(*consume);
    Report &report = form.GetReport();
    std::string printMode;
    if (!LoadKindTemplate(report, kCardConsumeOverrideFile, kind::CardConsume, TemplateSelection::ChooseOrDefault,
                          printMode))
        return false;
    if (report.Copies() == 0)
        return false;
    form.Fill();
    const auto config = config::GetICCardConfig();
    return PrintLoadedReport(report, config->Printer.WinName, config->Printer.Auto, printMode, true, false);
}

} // namespace reports
