/*
 * Feeds the two receipt forms: data sets over the order, variables for the built-in layout, the
 * built-in template text and the pictures. The full form registers its data sets in the
 * constructor over lists that are still empty; the Build calls fill the lists afterwards and Fill
 * sets the variables, all before printing. The short form has one data set whose fields read the
 * order at the moment they are asked. Both refer to the caller's order without copying it, so it
 * must live until the print ends, and both look for picture files just before the object prints.
 */
#include "reports/receipt/RetailPosOrderReceipt.h"

#include "reports/receipt/ReceiptLookups.h"

#include <QImage>

namespace reports {

namespace {

// One flagged payment is enough. Null rows are skipped, and an order without a payment array gives
// false.
bool HasWinningPayment(const model::TPosOrder &order)
{
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (const model::TPayment *p = payments->GetItems(i); p && p->ConsumeWinningFlag)
                return true;
    return false;
}

//! Shows the picture from the program folder when its file can be loaded, else hides it.
void LoadPictureOrHide(const std::filesystem::path &programDir,
                       const std::string &fileName,
                       PrintObject &object)
{
    const std::filesystem::path file = programDir / fileName;
    // With the error_code overload a folder that cannot be read counts as a missing file: the
    // picture is hidden and the print goes on without an exception.
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        object.file = file.string();
        object.visible = true;
    } else {
        object.visible = false;
    }
}

} // namespace

std::string ReceiptTitle(const std::string &orderNo)
{
    if (orderNo == "盘点模式")
        return "盘点单存根";
    // Must be tested before the shorter "ZXDD_", which it contains. "ZXDD_TRAN01" gives "配货单" and
    // "ZXDD_01" gives "核销单"; in the other order both would give "核销单".
    if (orderNo.find("ZXDD_TRAN") != std::string::npos)
        return "配货单";
    if (orderNo.find("ZXDD_") != std::string::npos)
        return "核销单";
    return "欢迎光临";
}

TFrmRptRetailPosOrder::TFrmRptRetailPosOrder(const model::TPosOrder &order,
                                             IReceiptLookups &lookups,
                                             std::string kind,
                                             std::filesystem::path programDir)
    : PrintForm(std::move(kind))
    , m_context(order, lookups)
    , m_programDir(std::move(programDir))
    , m_order(m_context)
    , m_detail(m_context, m_lines)
    , m_payment(m_context)
    , m_cardPayment(m_cardPayments)
    , m_presentTicket(m_context)
    , m_ticketSum(m_tickets)
    , m_omsDiscount(m_omsDiscounts)
{
    // The order of registration is the order in which the designer lists the sets, so
    // DataSetsInOrder is the one place to change it.
    for (IReportDataSet *set : DataSetsInOrder())
        AddDataSet(*set);
    // Uses the member, since the parameter of similar name was moved from in the initializer list.
    GetReport().SetPictureFolder(m_programDir);
}

std::vector<IReportDataSet *> TFrmRptRetailPosOrder::DataSetsInOrder()
{
    return {&m_order,         &m_detail,    &m_payment,    &m_cardPayment,
            &m_presentTicket, &m_ticketSum, &m_omsDiscount};
}

void TFrmRptRetailPosOrder::BuildReceiptLines()
{
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function and takes no arguments.
    m_lines = reports::BuildReceiptLines(
        m_context.Order(), ReceiptMergeEnabled(m_context.Order(), m_context.Param().PrintMergePosItem));
}

void TFrmRptRetailPosOrder::BuildPresentTicketSummary()
{
    m_tickets = reports::BuildPresentTicketSummary(m_context.Order());
}

void TFrmRptRetailPosOrder::BuildCardPayments()
{
    m_cardPayments = reports::BuildCardPayments(m_context.Order());
}

// The print entries call this after the template is loaded and before the report prints.
void TFrmRptRetailPosOrder::Fill()
{
    const model::TPosOrder &order = m_context.Order();
    const std::string title = ReceiptTitle(order.OrderNo);
    const bool zxdd = order.OrderNo.find("ZXDD_") != std::string::npos;
    // Any one of the three marks a member receipt, so an order that carries just a card type
    // counts too.
    const bool member = !order.OrderPrintedNum.empty() || order.OrderCardUserNum != 0
                        || order.OrderCardType != 0;
    // A CardPoint of -9999 is the mark for points that could not be had online. The sum is
    // compared with a small tolerance and not for equality: -9999 gives 0 and counts as offline,
    // 120 gives 10119 and does not.
    const bool offline = std::abs(order.CardPoint + 9999) < 1e-6;
    ReportVariables &vars = Variables();
    vars.Set("Var_Title", title);
    vars.Set("Var_NormalTitle", title == "欢迎光临");
    vars.Set("Var_IsZxdd", zxdd);
    // The rounding and the manager's discount appear as one amount: 0.03 and 0.50 give 0.53.
    vars.Set("Var_Moling", order.OrderRound + order.OrderMgrDiscountMoney);
    vars.Set("Var_Lucky", HasWinningPayment(order));
    vars.Set("Var_HasMember", member);
    // At most one of this and the next variable is true, and without a member both are false, so a
    // template can show one points line or none.
    vars.Set("Var_CardOffline", member && offline);
    vars.Set("Var_PointsOnline", member && !offline);
}

std::string TFrmRptRetailPosOrder::BuiltInTemplateText() const
{
    return ResourceText(":/reports/receipt/PosOrder.xml");
}

void TFrmRptRetailPosOrder::BeforeObjectPrint(const std::string &name, PrintObject &object)
{
    if (object.kind != CellKind::Picture)
        return;
    // Other picture names pass through unchanged, so a new picture that should disappear with its
    // file needs its own branch here.
    if (name == "ZCode")
        LoadPictureOrHide(m_programDir, "ZCode.bmp", object);
    else if (name == "ZItemCode")
        LoadPictureOrHide(m_programDir, "ZItemCode.bmp", object);
}

// --- the electronic receipt -------------------------------------------------------------------

TFrmRptPosOrder::TFrmRptPosOrder(const model::TPosOrder &order,
                                 IReceiptLookups &lookups,
                                 std::string tillBranchName,
                                 std::filesystem::path programDir)
    : PrintForm("电子小票")
    , m_orderRecord(order)
    , m_programDir(std::move(programDir))
    , m_set("frxUserDataSet1", [] { return 1; })
{
    // Read once at construction, so a later change of the parameter does not affect this form.
    // Without sale parameters the till's own order number is shown.
    const bool extraNo = lookups.SaleParam() && lookups.SaleParam()->POSPrintExtraOrderNo;
    // The field functions capture this reference and run long after the constructor has returned.
    // They reach the caller's order itself and not a local copy, so they are valid for as long as
    // that order is.
    const model::TPosOrder &o = m_orderRecord;
    m_set.Field("单据号", [&o, extraNo](int) -> ReportValue {
        return extraNo ? o.OrderExternalNo : o.OrderNo;
    });
    m_set.Field("收银员", [&o](int) -> ReportValue { return o.OrderPayee; });
    // The manager's discount is taken off the payment amount: 100.00 with a discount of 5.00 shows
    // 95.00.
    m_set.Field("实付金额", [&o](int) -> ReportValue {
        return o.OrderPaymentMoney - o.OrderMgrDiscountMoney;
    });
    m_set.Field("订单时间", [&o](int) -> ReportValue { return o.OrderTime; });
    // The name is moved into the function, which then owns it. A reference to the parameter would
    // dangle once the constructor ends.
    m_set.Field("分店名称", [name = std::move(tillBranchName)](int) -> ReportValue { return name; });
    m_set.Field("销售日期", [&o](int) -> ReportValue { return o.OrderDate; }, false);
    m_set.Field("销售员", [&o](int) -> ReportValue { return o.OrderSoldBy; }, false);
    AddDataSet(m_set);
    GetReport().SetPictureFolder(m_programDir);
}

std::string TFrmRptPosOrder::BuiltInTemplateText() const
{
    return ResourceText(":/reports/receipt/ElectronicReceipt.xml");
}

void TFrmRptPosOrder::BeforeObjectPrint(const std::string &name, PrintObject &object)
{
    if (name != "ZTicket" && name != "ZTicketTip")
        return;
    // Loads the image instead of testing for the file, so a damaged picture counts as missing as
    // well.
    const QImage picture(QString::fromStdString((m_programDir / "ZTicket.bmp").string()));
    if (picture.isNull()) {
        // Runs for the picture and for its "ZTicketTip" line, so no hint to scan is left standing
        // without a code.
        object.visible = false;
    } else if (name == "ZTicket") {
        object.file = (m_programDir / "ZTicket.bmp").string();
    }
}

} // namespace reports
