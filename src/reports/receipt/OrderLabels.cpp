/*
 * Prints the labels of order lines, one for a given line or a numbered run for a paid order.
 * PrintOrderLabels picks and counts the lines, writes the tag and the external number into a line
 * and hands it to PrintLineLabel, which settles the template and passes on to PrintLabel. There a
 * form takes its own copy of the line, so whatever the label must show has to be in the line
 * before that call. The form answers the template's fields from that copy, the item, the sale
 * parameters and the till, and its barcode objects are switched as they print.
 */
#include "reports/receipt/OrderLabels.h"

#include "calc/promotions/SpecialPrices.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/session/SessionState.h"
#include "platform/printing/IBrandPrintDispatch.h"
#include "reports/receipt/LineBarcode.h"
#include "reports/receipt/ReceiptLookups.h"
#include "reports/receipt/ReceiptPrinting.h"
#include "reports/templates/ReportDesign.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportPrinting.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace reports {

namespace {

constexpr const char *kEan13Barcode = "LabelEan13";
constexpr const char *kCode128Barcode = "LabelCode128";

// A test of form alone: the check digit is not verified. An empty text fails on its length.
bool IsThirteenDigits(const std::string &text)
{
    if (text.size() != 13)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

//! The whole units of a line, the way the labels count them.
int WholeUnits(const model::TPosOrderDetail &line)
{
    // The cut is towards zero: 2.7 counts as 2, 0.9 as 0 and -1.5 as -1, so a test for less than 1
    // drops part units and negative amounts alike.
    return static_cast<int>(std::trunc(line.OrderDetailAmount));
}

std::string LabelPrinterName(const ReceiptEnvironment &env)
{
    // The printer source may be unset; the empty name then stops both print functions, just as an
    // empty setting does.
    return env.receiptPrinter ? env.receiptPrinter().LabelWinName : std::string();
}

OrderLabelContext TillLabelContext()
{
    // Read anew for each label, so the print dates within a long run can differ.
    const params::ISessionState &session = params::Session();
    return OrderLabelContext{session.BookCode(), session.BranchNum(), session.Now()};
}

//! One label of the line, `copies` times, on a settled template.
void PrintLabel(ReceiptEnvironment &env,
                const model::TPosOrderDetail &line,
                const KindTemplate &chosen,
                const std::string &printer,
                int copies)
{
    // The line is cloned here; a later change to the caller's line does not reach this label.
    TFrmRptPosOrderDetail form(line, *env.lookups, TillLabelContext());
    Report &report = form.GetReport();
    std::string printMode;
    LoadChosenTemplate(report, chosen, kind::OrderLabel, printMode);
    form.Fill();
    ReportEnvironment &reportEnv = Environment();
    // A true answer means the brand printer has taken the whole job, copies included. On false the
    // loop below prints them one by one, and a count of 0 or less prints nothing there.
    if (reportEnv.dispatch != nullptr
        && reportEnv.dispatch->PrintLabelByBrand(printer, report, copies))
        return;
    // Never a preview: a label prints on the label printer at once.
    for (int i = 0; i < copies; ++i)
        PrintOnSystemPrinter(report, printer, true);
}

} // namespace

// The field functions refer to the cloned line and to m_context inside this form, so the form must
// stay where it was built while its data set is in use. The item and the sale parameters are held
// by shared pointers, but the look-ups are kept as a plain pointer and must outlive the form.
TFrmRptPosOrderDetail::TFrmRptPosOrderDetail(const model::TPosOrderDetail &line,
                                             IReceiptLookups &lookups,
                                             OrderLabelContext context)
    : PrintForm(kind::OrderLabel)
    , m_line(model::CloneOf(line))
    , m_context(std::move(context))
    , m_set("frxsrdtstOrderDetail", [] { return 1; })
{
    const model::TPosOrderDetail &l = *m_line;
    const std::shared_ptr<const model::TPosItem> item = lookups.FindPosItemByNum(l.ItemNum);
    const std::shared_ptr<const model::TPosSaleParam> param = lookups.SaleParam();
    IReceiptLookups *look = &lookups;
    const OrderLabelContext &till = m_context;
    // An item field prints empty without the item.
    const auto itemText = [item](auto model::TPosItem::*field) {
        return [item, field](int) -> ReportValue {
            return item ? ReportValue(std::string(item.get()->*field)) : ReportValue();
        };
    };
    // Without the item a price level prints as 0, not empty as the item's text fields do.
    const auto levelPrice = [item, &l](int level) {
        return [item, &l, level](int) -> ReportValue {
            return item ? params::GetItemLevelPrice(*item, level, l.ItemGradeNum) : 0.0;
        };
    };

    // With POSPrintExtraOrderNo on, the number comes from the lot number field, where
    // PrintOrderLabels has put the order's external number. A line printed directly shows what
    // that field already holds.
    m_set.Field("流水号", [&l, param](int) -> ReportValue {
        return param && param->POSPrintExtraOrderNo ? l.OrderDetailLotNumber : l.OrderNo;
    });
    m_set.Field("项目名称", [&l](int) -> ReportValue { return l.OrderDetailItem; });
    m_set.Field("重量", [&l](int) -> ReportValue { return l.OrderDetailAmount; });
    m_set.Field("单价", [&l](int) -> ReportValue { return l.OrderDetailPrice; });
    m_set.Field("金额", [&l](int) -> ReportValue { return l.OrderDetailMoney; });
    m_set.Field("项目货号", itemText(&model::TPosItem::ItemCode));
    // A package barcode on the line wins over the composed text. Without sale parameters there is
    // nothing to compose by, and the field is empty.
    m_set.Field("称重条码", [&l, look, param](int) -> ReportValue {
        if (!l.OrderDetailPackageBar.empty())
            return l.OrderDetailPackageBar;
        return param ? MakeLineBarcodeText(l, *look, *param) : std::string();
    });
    m_set.Field("项目条码", [&l, item](int) -> ReportValue {
        if (!l.OrderDetailPackageBar.empty())
            return l.OrderDetailPackageBar;
        return item ? params::GetItemFirstBarcode(*item) : std::string();
    });
    m_set.Field("标准售价", [&l](int) -> ReportValue { return l.OrderDetailStdPrice; });
    m_set.Field("优惠折扣", [&l](int) -> ReportValue { return l.OrderDetailDiscount; });
    m_set.Field("实际应收", [&l](int) -> ReportValue { return l.OrderDetailPaymentMoney; });
    m_set.Field("商品规格", itemText(&model::TPosItem::ItemSpec));
    m_set.Field("计量单位", itemText(&model::TPosItem::ItemUnit));
    m_set.Field("商品品牌", itemText(&model::TPosItem::ItemBrand));
    // A line without a state gives code 0 here and an empty name in the next field.
    m_set.Field("状态编号", [&l](int) -> ReportValue {
        const model::TState *state = l.PeekOrderDetailState();
        return static_cast<std::int64_t>(state ? state->Code : 0);
    });
    m_set.Field("状态名称", [&l](int) -> ReportValue {
        const model::TState *state = l.PeekOrderDetailState();
        return state ? state->Name : std::string();
    });
    m_set.Field("线上数量", [&l](int) -> ReportValue { return l.OrderDetailOnlineQty; });
    m_set.Field("线上单位", [&l](int) -> ReportValue { return l.OrderDetailOnlineUnit; });
    m_set.Field("线上单价", [&l](int) -> ReportValue { return l.OrderDetailOnlinePrice; });
    m_set.Field("备注", itemText(&model::TPosItem::ItemNoteInfo));
    m_set.Field("杯贴流水号", [&l](int) -> ReportValue { return l.OrderDetailLabelTag; });
    // Empty without the item, so that an unknown period differs from a period of 0.
    m_set.Field("有效天数", [item](int) -> ReportValue {
        return item ? ReportValue(static_cast<std::int64_t>(item->ItemValidPeriod)) : ReportValue();
    });
    // The special price for no member in force now; 0 when no promotion gives one (the price
    // look-up answers the regular price then).
    m_set.Field("促销特价", [item, &l](int) -> ReportValue {
        if (!item)
            return ReportValue();
        std::string policyNo;
        const double price =
            calc::GetItemSpecialPrice(*item, 0, l.ItemGradeNum, {}, {}, 0, policyNo);
        return policyNo.empty() ? 0.0 : price;
    });
    // The branch is the till's, taken from the label context, because the line is printed without
    // its order.
    m_set.Field("门店名称", [look, &till](int) -> ReportValue {
        return look->BranchTitle(till.BookCode, till.BranchNum);
    });
    m_set.Field("门店电话", [look, &till](int) -> ReportValue {
        const std::shared_ptr<const model::TBranch> branch =
            look->FindBranch(till.BookCode, till.BranchNum);
        return branch ? branch->BranchPhone : std::string();
    });
    m_set.Field("售价2", levelPrice(2));
    m_set.Field("售价3", levelPrice(3));
    m_set.Field("售价4", levelPrice(4));
    m_set.Field("产地", itemText(&model::TPosItem::ItemPlace));
    AddDataSet(m_set);
}

void TFrmRptPosOrderDetail::Fill()
{
    Variables().Set("Var_PrintDate", m_context.PrintDate);
}

std::string TFrmRptPosOrderDetail::BuiltInTemplateText() const
{
    return ResourceText(":/reports/receipt/PosOrderDetail.xml");
}

// The two barcode objects exclude each other: 13 digits show the first, another non-empty text the
// second, an empty text neither. Visibility is set both ways on each call, so nothing is left over
// from an earlier print; other objects are untouched.
void TFrmRptPosOrderDetail::BeforeObjectPrint(const std::string &name, PrintObject &object)
{
    // The composed text of a weighed line is longer than an EAN-13 takes: that one prints as
    // Code 128.
    if (name == kEan13Barcode)
        object.visible = IsThirteenDigits(object.text);
    else if (name == kCode128Barcode)
        object.visible = !object.text.empty() && !IsThirteenDigits(object.text);
}

void PrintOrderLabels(model::TPosOrder &order)
{
    ReceiptEnvironment &env = GetReceiptEnvironment();
    const std::string printer = LabelPrinterName(env);
    const std::shared_ptr<const model::TPosSaleParam> param = env.lookups->SaleParam();
    if (printer.empty() || !param || !param->PaymentPrintLabel)
        return;

    // The lines are counted in full before the first label prints, because the total is part of
    // each tag. The pointers stay the order's own, so its lines must not be removed during the
    // run.
    std::vector<model::TPosOrderDetail *> counted;
    int total = 0;
    if (model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i) {
            model::TPosOrderDetail *line = lines->GetItems(i);
            if (line == nullptr || WholeUnits(*line) < 1)
                continue;
            const std::shared_ptr<const model::TPosItem> item =
                env.lookups->FindPosItemByNum(line->ItemNum);
            if (!item || !item->ItemPrintLabelFlag)
                continue;
            counted.push_back(line);
            total += WholeUnits(*line);
        }
    if (total == 0)
        return;
    core::LogInfo(core::Format("开始打印商品标签%s, 共%d张", order.OrderNo, total));
    // The number runs on across lines. Amounts 2, 1.8 and 0.5 give units 2, 1 and 0: the total is
    // 3 and the tags are "3-1", "3-2" and "3-3", the last on the second line.
    int running = 1;
    for (model::TPosOrderDetail *line : counted) {
        const int units = WholeUnits(*line);
        for (int unit = 0; unit < units; ++unit, ++running) {
            // Both values must be set before the call below, which clones the line. Each unit is a
            // print of its own, not a copy, since its tag differs.
            line->OrderDetailLabelTag = core::Format("%d-%d", total, running);
            line->OrderDetailLotNumber = order.OrderExternalNo;
            PrintLineLabel(line, 1);
        }
    }
}

void PrintLineLabel(const model::TPosOrderDetail *line, int copies)
{
    if (line == nullptr)
        return;
    ReceiptEnvironment &env = GetReceiptEnvironment();
    const std::string printer = LabelPrinterName(env);
    if (printer.empty() || !IsReportPrintEnabledCached(kind::OrderLabel))
        return;
    // The template is chosen after the cheaper tests; a failed choice ends the call without a
    // print.
    KindTemplate chosen;
    if (!ChooseKindTemplate(
            kOrderLabelFile, kind::OrderLabel, TemplateSelection::ChooseBarOrDefault, chosen))
        return;
    PrintLabel(env, *line, chosen, printer, copies);
}

int DesignLabelTemplate(const model::TReport *)
{
    // The record is not looked at, and without a prompt the refusal is silent.
    if (core::IPrompt *prompt = Environment().prompt)
        return RefuseReportDesign(*prompt);
    return 0;
}

} // namespace reports
