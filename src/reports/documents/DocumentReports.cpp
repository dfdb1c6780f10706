/*
 * Defines the report forms for other income and expense slips, stock-check orders, stock
 * adjustments and paid-membership receipts, with the entries that print or design them. Each
 * constructor registers getters on the form's data sets, and these read the document only when a
 * field is asked for. A print entry checks its document, builds the matching form for the length
 * of the call, picks the receipt or the card printer and passes both to one shared print step. The
 * membership receipts share a single field set and differ in kind and template. The design entries
 * open no designer.
 */
#include "reports/documents/DocumentReports.h"

#include "config/ICCardConfig.h"
#include "config/PosConfig.h"
#include "core/FormatFloat.h"
#include "params/session/SessionState.h"
#include "reports/cards/CardReceipts.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportPrinting.h"

#include <cstdint>

namespace reports {

namespace {

using V = ReportValue;

//! The receipt printer of PosConfig.xml: its name and whether it prints without a preview.
struct PrinterChoice
{
    std::string name;
    // Stays true when no settings were found, so a missing configuration means printing without a
    // preview.
    bool autoPrint = true;
};

PrinterChoice ReceiptPrinter()
{
    const auto settings = params::Session().PosConfig();
    // Without settings the default choice is returned: no printer name and autoPrint on. The
    // settings are read again at each print, so a changed printer takes effect at the next slip.
    if (!settings)
        return {};
    return {settings->Printer.WinName, settings->Printer.Auto};
}

PrinterChoice CardPrinterChoice()
{
    const auto card = config::GetICCardConfig();
    // Follows the same fallback as the receipt printer: without card settings the name is empty
    // and autoPrint stays true.
    if (!card)
        return {};
    return {card->Printer.WinName, card->Printer.Auto};
}

// The shared last step of the print entries. The kind is taken from the form itself, so the
// request cannot name another report than the form that is printed. The result is that of the
// kind's print call.
bool PrintOnPrinter(PrintForm &form, const PrinterChoice &printer)
{
    KindPrintRequest request;
    request.kind = form.Kind();
    request.overrideFile = std::string();
    request.printerName = printer.name;
    request.autoPrint = printer.autoPrint;
    return PrintKindReport(form, request);
}

} // namespace

// --- other income and expense ----------------------------------------------------------------

OtherInoutReportForm::OtherInoutReportForm(const model::TOtherInout &document)
    : PrintForm(kind::OtherInOut)
    , m_source(document)
    , m_document("frxsrdtstOtherInout", [] { return 1; })
{
    // The getters reach the document through m_source and read it when they are called, so the
    // constructor computes no field value. Each field answers to its English name and its Chinese
    // alias, of which only the alias is listed for the designer.
    const model::TOtherInout &d = m_source;
    m_document.Aliased("SystemBook", "账套", [](int) { return V(std::string()); })
        .Aliased("Branch", "门店", [&d](int) { return V(DocumentBranchName(d.SystemBookCode, d.BranchNum)); })
        .Aliased("OtherInoutBillNo", "其它收支编号", [&d](int) { return V(d.OtherInoutBillNo); })
        .Aliased("OtherInoutDate", "日期", [&d](int) { return V(d.OtherInoutDate); })
        .Aliased("OtherInoutRefBill", "原始单号", [&d](int) { return V(d.OtherInoutRefBill); })
        // the till books an expense as a negative amount under the income flag: an income is a
        // slip of the flag whose money comes in
        .Aliased("OtherInoutFlag", "收支标记",
                 [&d](int) {
                     // Both conditions must hold for an income. With the flag set, 50 or 0 gives
                     // "收入" and -50 gives "支出"; without the flag the answer is "支出" whatever the
                     // amount. The margin keeps a tiny negative remainder such as -0.0005 on the
                     // income side, while -0.001 itself already counts as an expense.
                     const bool income = d.OtherInoutFlag && d.OtherInoutMoney > -0.001;
                     return V(std::string(income ? "收入" : "支出"));
                 })
        .Aliased("OtherInoutDepartment", "部门", [&d](int) { return V(d.OtherInoutDepartment); })
        .Aliased("OtherInoutPaymentType", "收支方式", [&d](int) { return V(d.OtherInoutPaymentType); })
        .Aliased("OtherInoutKind", "收支类别", [&d](int) { return V(d.OtherInoutKind); })
        .Aliased("OtherInoutOperator", "经办人", [&d](int) { return V(d.OtherInoutOperator); })
        .Aliased("OtherInoutMoney", "收支金额", [&d](int) { return V(d.OtherInoutMoney); })
        .Aliased("OtherInoutCreator", "制单人", [&d](int) { return V(d.OtherInoutCreator); })
        .Aliased("OtherInoutCreateTime", "制单时间", [&d](int) { return V(d.OtherInoutCreateTime); })
        .Aliased("OtherInoutAuditman", "审核人", [&d](int) { return V(d.OtherInoutAuditMan); })
        .Aliased("OtherInoutAuditTime", "审核时间", [&d](int) { return V(d.OtherInoutAuditTime); })
        .Aliased("OtherInoutState", "状态", [&d](int) { return StateName(d.PeekOtherInoutState()); })
        .Aliased("OtherInoutMemo", "备注", [&d](int) { return V(d.OtherInoutMemo); })
        .Aliased("OtherInoutObject", "收支人", [&d](int) {
            // An inner branch number of 0 means that no branch is the other party, and the field
            // then gives nothing. Any other number is looked up under the document's own book, or
            // the session's when the document names none.
            if (d.InnerBranchNum == 0)
                return V();
            return V(BranchNumberAndName(d.SystemBookCode, d.InnerBranchNum));
        });
    AddDataSet(m_document);
}

void OtherInoutReportForm::Fill()
{
    // The total in words keeps the sign of the booked amount, so an expense stored as -50 reads
    // "负" followed by the figures for 50. Both variables are set when Fill runs, not in the
    // constructor, so the printing user is whoever is logged in at that moment.
    Variables().Set("Var_Total_Money", V(MoneyInCapitals(m_source.OtherInoutMoney)));
    Variables().Set("Var_Print_Man", V(PrintingUserName()));
}

std::string OtherInoutReportForm::BuiltInTemplateText() const
{
    return ResourceText(":/reports/documents/OtherInout.xml");
}

// --- stock-check order -----------------------------------------------------------------------

CheckOrderReportForm::CheckOrderReportForm(const model::TCheckOrder &order)
    : PrintForm(kind::CheckOrder)
    , m_order(order)
    , m_header("frxsrdtstCheckOrder", [] { return 1; })
    , m_lines("frxsrdtstCheckOrderDetail", [&order] { return LineCount(order.PeekCheckOrderDetailList()); })
{
    // The line set's row count reads the caller's order directly, so the order must outlive the
    // form. The count comes from the detail list each time it is asked for and is 0 when the order
    // has no list.
    const model::TCheckOrder &o = m_order;
    m_header.Aliased("Title", "标题", [](int) { return V(std::string("库存盘点单")); })
        .Aliased("CheckOrderFid", "单据编号", [&o](int) { return V(o.CheckOrderFid); })
        .Aliased("CheckOrderDate", "日期", [&o](int) { return V(DocumentDateText(o.CheckOrderDate)); })
        .Aliased("CheckOrderScope", "盘点范围", [&o](int) { return V(o.CheckOrderScope); })
        .Aliased("CheckOrderStorehouse", "盘点仓库", [&o](int) { return V(StorehouseNameOrEmpty(o.StorehouseNum)); })
        .Aliased("CheckOrderItemCategory", "盘点类别", [&o](int) { return V(o.CheckOrderItemCategory); })
        .Aliased("CheckOrderMemo", "备注", [&o](int) { return V(o.CheckOrderMemo); })
        .Aliased("Printer", "打印人", [](int) { return V(PrintingUserName()); });

    // The line getters keep this form's address through Line, so the form must stay in place for
    // as long as its data sets are used; a moved or copied form would still read through the old
    // one.
    auto line = [this](int row) -> const model::TCheckOrderDetail & { return Line(row); };
    // Finds the cached item and variant by the numbers stored on the line. It runs again for each
    // field that needs it, and either result may be null when the item is not cached or the line
    // names no variant.
    auto item = [line](int row) {
        const model::TCheckOrderDetail &l = line(row);
        return FindLineItem(l.ItemNum, l.CheckOrderDetailItemMatrixNum);
    };
    // The code, name, unit and specification are the texts stored on the line, so they print even
    // when the item is no longer cached. Only the variant text added to the name depends on the
    // cache.
    m_lines.Aliased("ItemCode", "商品代码", [line](int row) { return V(line(row).CheckOrderDetailItemCode); })
        .Aliased("ItemName", "商品名称", [line, item](int row) {
            // The looked-up pair is a temporary that lives until the end of this statement, which
            // keeps the raw variant pointer valid while the name is built. Storing that pointer
            // for later use would not be covered.
            return V(NameWithVariant(line(row).CheckOrderDetailItemName, item(row).variant.get()));
        })
        .Aliased("ItemUnit", "计量单位", [line](int row) { return V(line(row).CheckOrderDetailItemUnit); })
        .Aliased("ItemSpec", "规格", [line](int row) { return V(line(row).CheckOrderDetailSpec); })
        .Aliased("Qty", "数量", [line](int row) { return V(line(row).CheckOrderDetailQty); })
        .Aliased("LotNum", "批号", [line](int row) { return V(line(row).CheckOrderDetailLotNumber); })
        .Aliased("ProDate", "生产日期", [line](int row) { return V(line(row).CheckOrderDetailProducingDate); })
        .Aliased("ItemAssistUnit", "辅助单位", [line](int row) { return V(line(row).CheckOrderDetailItemAssistUnit); })
        .Aliased("CheckOrderDetailUseUnit", "常用单位", [line](int row) { return V(line(row).CheckOrderDetailUseUnit); })
        .Aliased("CheckOrderDetailUseQty", "常用数量", [line](int row) { return V(line(row).CheckOrderDetailUseQty); })
        .Aliased("CheckOrderDetailUseRate", "常用单位换算率",
                 [line](int row) { return V(line(row).CheckOrderDetailUseRate); })
        .Aliased("CheckOrderDetailUsePrice", "常用单价", [line](int row) { return V(line(row).CheckOrderDetailUsePrice); });
    // the variant rule answers here too; the designer lists only the table's Chinese names
    AddVariantFields(m_lines, item, false);
    AddDataSet(m_header);
    AddDataSet(m_lines);
}

const model::TCheckOrderDetail &CheckOrderReportForm::Line(int row) const
{
    // Needs an existing list and a row from 0 to its count less one; neither is tested here. The
    // line set's row count keeps to this, since it is 0 without a list and otherwise the count of
    // the same list.
    return *(*m_order.PeekCheckOrderDetailList())[row];
}

std::string CheckOrderReportForm::BuiltInTemplateText() const
{
    return ResourceText(":/reports/documents/CheckOrder.xml");
}

// --- stock adjustment (loss) order -----------------------------------------------------------

AdjustmentOrderReportForm::AdjustmentOrderReportForm(const model::TAdjustmentOrder &order)
    : PrintForm(kind::AdjustmentOrder)
    , m_order(order)
    , m_header("frxsrdtstAdjustmentOrder", [] { return 1; })
    , m_lines("frxsrdtstAdjustmentOrderDetail", [&order] { return LineCount(order.PeekAdjustmentOrderDetailList()); })
{
    // As with the stock-check form, the row count and the getters read the lent order when called,
    // so the order must outlive the form and its lines must not be removed while the report is
    // being built.
    const model::TAdjustmentOrder &o = m_order;
    m_header.Aliased("Title", "标题", [](int) { return V(std::string("库存调整单")); })
        .Aliased("AdjustmentOrderFid", "单据号", [&o](int) { return V(o.AdjustmentOrderFid); })
        .Aliased("AdjustmentOrderDate", "调整时间", [&o](int) { return V(DocumentDateText(o.AdjustmentOrderDate)); })
        .Aliased("AdjustmentOrderCause", "调整原因", [&o](int) { return V(o.AdjustmentOrderCause); })
        .Aliased("AdjustmentOrderDirection", "调整方向", [&o](int) { return V(o.AdjustmentOrderDirection); })
        .Aliased("AdjustmentOrderStorehouse", "调整仓库",
                 [&o](int) { return V(StorehouseNameOrEmpty(o.StorehouseNum)); })
        .Aliased("AdjustmentOrderOperator", "调整员", [&o](int) { return V(o.AdjustmentOrderOperator); })
        .Aliased("AdjustmentOrderMemo", "备注", [&o](int) { return V(o.AdjustmentOrderMemo); })
        .Aliased("AdjustmentOrderCreator", "制单员", [&o](int) { return V(o.AdjustmentOrderCreator); })
        .Aliased("AdjustmentOrderAuditor", "审核员", [&o](int) { return V(o.AdjustmentOrderAuditor); })
        .Aliased("Printer", "打印人", [](int) { return V(PrintingUserName()); });

    // Reaches the lines through this form, which ties the getters to its address; the form must
    // not be moved or copied while its data sets are in use.
    auto line = [this](int row) -> const model::TAdjustmentOrderDetail & { return Line(row); };
    auto item = [line](int row) {
        const model::TAdjustmentOrderDetail &l = line(row);
        return FindLineItem(l.ItemNum, l.AdjustmentOrderDetailItemMatrixNum);
    };
    // The basic price, the subtotal and the price per common unit pass through CostPrice, so they
    // print as 0 for a user without the cost-price right, while quantities, rates and the tax rate
    // stay visible. A new field that shows a cost, or lets one be worked out, needs the same
    // treatment. The detail number is not stored but derived from the row: row 0 prints as 1.
    m_lines
        .Aliased("ItemName", "商品名称",
                 [line, item](int row) {
                     // The variant pointer is borrowed from a temporary that lasts to the end of
                     // this statement, long enough for the name to be put together.
                     return V(NameWithVariant(line(row).AdjustmentOrderDetailItemName, item(row).variant.get()));
                 })
        .Aliased("ItemCode", "商品代码", [line](int row) { return V(line(row).AdjustmentOrderDetailItemCode); })
        .Aliased("ItemSpec", "商品规格", [line](int row) { return V(line(row).AdjustmentOrderDetailItemSpec); })
        .Aliased("ItemUnit", "商品单位", [line](int row) { return V(line(row).AdjustmentOrderDetailItemUnit); })
        .Aliased("DetailQty", "基本数量", [line](int row) { return V(line(row).AdjustmentOrderDetailQty); })
        .Aliased("DetailPrice", "基本价格", [line](int row) { return CostPrice(line(row).AdjustmentOrderDetailPrice); })
        .Aliased("DetailSubTotal", "金额", [line](int row) { return CostPrice(line(row).AdjustmentOrderDetailSubTotal); })
        .Aliased("TaxRate", "税率", [line](int row) { return V(line(row).AdjustmentOrderDetailTaxRate); })
        .Aliased("DetailNo", "明细编号", [](int row) { return V(static_cast<std::int64_t>(row + 1)); })
        .Aliased("AdjustmentOrderDetailItemAssistQty", "辅助数量",
                 [line](int row) { return V(line(row).AdjustmentOrderDetailItemAssistQty); })
        .Aliased("AdjustmentOrderDetailItemAssistUnit", "辅助单位",
                 [line](int row) { return V(line(row).AdjustmentOrderDetailItemAssistUnit); })
        .Aliased("AdjustmentOrderDetailUseUnit", "常用单位",
                 [line](int row) { return V(line(row).AdjustmentOrderDetailUseUnit); })
        .Aliased("AdjustmentOrderDetailUsePrice", "常用单价",
                 [line](int row) { return CostPrice(line(row).AdjustmentOrderDetailUsePrice); })
        .Aliased("AdjustmentOrderDetailUseQty", "常用数量",
                 [line](int row) { return V(line(row).AdjustmentOrderDetailUseQty); })
        .Aliased("AdjustmentOrderDetailUseRate", "常用单位转换率",
                 [line](int row) { return V(line(row).AdjustmentOrderDetailUseRate); })
        .Aliased("AdjustmentOrderDetailMemo", "备注", [line](int row) { return V(line(row).AdjustmentOrderDetailMemo); });
    // Here the variant names are also listed for the designer, unlike on the stock-check form,
    // where they are only answered.
    AddVariantFields(m_lines, item, true);
    AddDataSet(m_header);
    AddDataSet(m_lines);
}

const model::TAdjustmentOrderDetail &AdjustmentOrderReportForm::Line(int row) const
{
    // The same precondition as for the stock-check lines: the list must exist and the row must lie
    // below its count, which the line set's own row count ensures.
    return *(*m_order.PeekAdjustmentOrderDetailList())[row];
}

std::string AdjustmentOrderReportForm::BuiltInTemplateText() const
{
    return ResourceText(":/reports/documents/AdjustmentOrder.xml");
}

// --- paid-membership receipts ----------------------------------------------------------------

VipCardReportForm::VipCardReportForm(std::string kind, const model::TVipCardUserLog &log)
    : PrintForm(std::move(kind))
    , m_log(log)
    , m_user("frxUserDataSet1", [] { return 1; })
{
    const model::TVipCardUserLog &l = m_log;
    // Wraps a getter without arguments into one that takes a row. The set has a single row, so the
    // row number carries nothing and is dropped. The wrapped getter is moved into the stored one,
    // so it does not depend on this helper after the constructor ends.
    auto field = [this](const char *name, std::function<V()> value) {
        m_user.Field(name, [value = std::move(value)](int) { return value(); });
    };
    field("流水号", [&l] { return V(l.VipCardUserLogFid); });
    // The card number, phone and name take their text from the shared receipt functions, not
    // straight from the log, so a change to those functions shows on these receipts too.
    field("表面卡号", [&l] { return V(ReceiptCardNo(l.VipCardUserPrintNum)); });
    field("会员手机号码", [&l] { return V(ReceiptPhone(l.VipCardUserPhone)); });
    field("会员姓名", [&l] { return V(ReceiptName(l.VipCardUserName)); });
    field("操作员", [&l] { return V(l.VipCardUserOperator); });
    field("操作日期", [&l] { return V(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", l.VipCardUserDate)); });
    // The amount goes to the template as finished text, not as a number: 1234.5 becomes
    // "1,234.50".
    field("付款金额", [&l] { return V(core::FormatFloat("#,##0.00", l.VipCardUserMoney)); });
    field("有效期至", [&l] { return V(core::FormatDateTime("yyyy-mm-dd", l.VipCardUserValidDate)); });
    field("原有效期", [&l] { return V(core::FormatDateTime("yyyy-mm-dd", l.VipCardUserOldDate)); });
    field("会员等级", [&l] { return V(l.VipCardUserLevelName); });
    field("支付方式", [&l] { return V(l.VipCardUserPayment); });
    field("操作类型", [&l] { return V(l.VipCardUserType); });
    field("操作分店", [&l] {
        // Branch number 99 prints the session's branch name alone. Any other number, such as 3,
        // prints as the number, "|" and the cached name, or as "未知分店" when the session has no
        // cached lists.
        if (l.BranchNum == 99)
            return V(params::Session().BranchName());
        return V(BranchNumberAndName(l.SystemBookCode, l.BranchNum));
    });
    field("分店地址", [&l] {
        // The address and the phone each look the branch up by the log's own book and number when
        // they are called, and give an empty text when it is not cached.
        const model::TBranch *branch = FindDocumentBranch(l.SystemBookCode, l.BranchNum);
        return V(branch ? branch->BranchAddr : std::string());
    });
    field("分店电话", [&l] {
        const model::TBranch *branch = FindDocumentBranch(l.SystemBookCode, l.BranchNum);
        return V(branch ? branch->BranchPhone : std::string());
    });
    AddDataSet(m_user);
}

// The issue, renewal and refund receipts pass only their kind to the shared base, which registers
// all the fields. A field added there appears on all three, and each class still has to name its
// own template.
VipCardIssueReportForm::VipCardIssueReportForm(const model::TVipCardUserLog &log)
    : VipCardReportForm(kind::VipCardIssue, log)
{}

std::string VipCardIssueReportForm::BuiltInTemplateText() const
{
    return ResourceText(":/reports/documents/VipCardIssue.xml");
}

VipCardRenewReportForm::VipCardRenewReportForm(const model::TVipCardUserLog &log)
    : VipCardReportForm(kind::VipCardRenew, log)
{}

std::string VipCardRenewReportForm::BuiltInTemplateText() const
{
    return ResourceText(":/reports/documents/VipCardRenew.xml");
}

VipCardRefundReportForm::VipCardRefundReportForm(const model::TVipCardUserLog &log)
    : VipCardReportForm(kind::VipCardRefund, log)
{}

std::string VipCardRefundReportForm::BuiltInTemplateText() const
{
    return ResourceText(":/reports/documents/VipCardRefund.xml");
}

// --- the print entries -----------------------------------------------------------------------

bool PrintOtherInout(const model::TOtherInout *document)
{
    // The null test comes first, so the print switch is asked only when there is a document. A
    // kind that is switched off gives false, the same answer as a missing document.
    if (document == nullptr || !IsReportPrintEnabledCached(kind::OtherInOut))
        return false;
    OtherInoutReportForm form(*document);
    return PrintOnPrinter(form, ReceiptPrinter());
}

bool PrintCheckOrder(const model::TCheckOrder *order)
{
    // Unlike the other print entries, this one asks no print switch: a given order goes on to the
    // print step.
    if (order == nullptr)
        return false;
    CheckOrderReportForm form(*order);
    PrinterChoice printer = ReceiptPrinter();
    // Overrides the preview choice of the receipt printer's settings, so that only the printer
    // name is taken from them and the check order prints directly.
    printer.autoPrint = true;
    return PrintOnPrinter(form, printer);
}

bool PrintVipCardRenew(const model::TVipCardUserLog *log)
{
    if (log == nullptr || !IsReportPrintEnabled(kind::VipCardRenew))
        return false;
    VipCardRenewReportForm form(*log);
    // Membership receipts go to the card printer, whose name and preview choice come from the card
    // settings and not from the till's receipt settings.
    return PrintOnPrinter(form, CardPrinterChoice());
}

bool PrintVipCardRefund(const model::TVipCardUserLog *log)
{
    // False covers both a missing log and a switched-off refund receipt, so a caller cannot tell
    // the two apart by the result.
    if (log == nullptr || !IsReportPrintEnabled(kind::VipCardRefund))
        return false;
    VipCardRefundReportForm form(*log);
    return PrintOnPrinter(form, CardPrinterChoice());
}

// --- the design entries ----------------------------------------------------------------------

int DesignOtherInoutReport(const model::TReport *)
{
    // The record is not looked at, so the refusal is the same with or without one; this also holds
    // for the stock-check and adjustment entries.
    return RefuseDocumentDesign();
}

int DesignCheckOrderReport(const model::TReport *)
{
    return RefuseDocumentDesign();
}

int DesignAdjustmentOrderReport(const model::TReport *)
{
    return RefuseDocumentDesign();
}

int DesignVipCardIssueReport(const model::TReport *record)
{
    // For the three membership receipts a null record ends with 0 and no message; only a given
    // record leads to the refusal message.
    return record != nullptr ? RefuseDocumentDesign() : 0;
}

int DesignVipCardRenewReport(const model::TReport *record)
{
    return record != nullptr ? RefuseDocumentDesign() : 0;
}

int DesignVipCardRefundReport(const model::TReport *record)
{
    return record != nullptr ? RefuseDocumentDesign() : 0;
}

} // namespace reports
