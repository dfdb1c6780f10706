/*
 * Prints the till's receipts: it writes or deletes the QR pictures, decides whether paper comes
 * out, then fills a report form and hands it to a brand dispatch or a named printer.
 * PrintPosOrderReceipt guards the checkout path and runs PrintReceiptSteps, which ends in the
 * electronic receipt, the two-colour print, the full receipt or no paper. The entries share one
 * process-wide ReceiptEnvironment, which must be set with its lookups before a print. Pictures
 * travel from the steps to the forms as files in the program folder, mostly under fixed names, so
 * they must be written before the report prints and a leftover from an earlier order must be dealt
 * with first.
 */
#include "reports/receipt/ReceiptPrinting.h"

#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/orders/ReceiptFigures.h"
#include "model/runtime/CloneOf.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "platform/printing/IBrandPrintDispatch.h"
#include "platform/symbols/ZintSymbol.h"
#include "reports/receipt/ReceiptLookups.h"
#include "reports/receipt/RetailPosOrderReceipt.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportPrinting.h"
#include "reports/twocolour/TwoColourPrint.h"

#include <exception>
#include <memory>
#include <optional>

namespace reports {

namespace {

ReceiptEnvironment *g_receiptEnvironment = nullptr;

// One override file serves the checkout, online and client receipts alike: all three pass this
// path to LoadKindTemplate.
constexpr const char *kOverrideFile = "report/PosOrder.fr3";

params::ISessionState &Session() { return params::Session(); }

// The order's own book code wins over the session's. The result goes into the links and selects
// the tenant switches, so an order without one is treated as the till's own.
std::string BookCode(const model::TPosOrder &order)
{
    return order.SystemBookCode.empty() ? Session().BookCode() : order.SystemBookCode;
}

bool TenantIn(const char *list, const std::string &book)
{
    return Session().TenantLists().Contains(list, book);
}

void DeletePicture(const std::filesystem::path &file)
{
    // The error_code overload does not throw, and a file that is already absent is the normal
    // case, so the result is not looked at.
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

//! The QR picture of `link` in the program folder; false (and nothing made) when the base
//! address is not configured or zint fails.
bool MakeQrPicture(const ReceiptEnvironment &env,
                   const std::string &base,
                   const std::string &link,
                   const std::string &fileName,
                   int side)
{
    if (base.empty()) {
        // Without this a picture made for an earlier order would stay in the folder and could
        // print on this receipt with the wrong link.
        DeletePicture(env.programDir / fileName);
        core::LogWarn("小票二维码[" + fileName + "]的网址未设置");
        return false;
    }
    return platform::symbols::MakeQrBitmapFileIn(env.programDir, base + link, fileName, side);
}

//! A query value as the address carries it: letters, digits and "-._~" as they are, every
//! other byte as "%XX" (an external number comes from an outside platform).
std::string QueryValue(const std::string &text)
{
    static const char *const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A plain char may be signed. As unsigned, a UTF-8 byte such as 0xE5 stays 229, so the
        // shift below gives the table index 14 and not a negative one.
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += ch;
        } else {
            // The high half of the byte comes first. For "A/1" the slash is 0x2F, so 2 and 15 pick
            // "2" and "F" and the result is "A%2F1".
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

//! The order's e-invoice address written as "ZInvoice.bmp": 400 pixels on an "iSmart" printer,
//! 280 on a "WINTEC_SCALC" of the large-code tenants, else 200. Empty (and the warning logged)
//! when no base address is configured or the picture could not be made.
std::string InvoiceQrPicture(const ReceiptEnvironment &env,
                             const model::TPosOrder &order,
                             const model::TBranch &branch,
                             const std::string &printerName)
{
    const std::string book = BookCode(order);
    // Either the whole till runs against the test environment, or this tenant alone is listed for
    // the test host.
    const bool test = env.testEnvironment || TenantIn(config::tenantlist::TenantsInvoiceTestHost, book);
    std::string base, link;
    // The two services identify an order differently: this one takes the external order number,
    // the other one the till's order number. The base address and the link must therefore be
    // switched together.
    if (branch.BasicSetSource == "费用中心") {
        base = test ? env.addresses.InvoicePortalBaseUrlTest : env.addresses.InvoicePortalBaseUrl;
        link = core::Format("/invoice/index?systemBookCode=%s&branchNum=%d&orderNo=%s", QueryValue(book),
                            order.BranchNum, QueryValue(order.OrderExternalNo));
    } else {
        base = test ? env.addresses.EInvoiceBaseUrlTest : env.addresses.EInvoiceBaseUrl;
        link = core::Format("/einvoice/pos/v1/redirect?systemBookCode=%s&branchNum=%d&posOrderNo=%s",
                            QueryValue(book), order.BranchNum, QueryValue(order.OrderNo));
    }
    int side = printerName == "iSmart" ? 400 : 200;
    if (printerName == "WINTEC_SCALC" && TenantIn(config::tenantlist::TenantsLargeScaleInvoiceQr, book))
        side = 280;
    if (!MakeQrPicture(env, base, link, "ZInvoice.bmp", side)) {
        core::LogWarn("开票二维码生成失败");
        return {};
    }
    // This is the exact text the picture encodes. An empty base has already failed above, so a
    // non-empty result means that the picture was made.
    return base + link;
}

// The names come from the session, that is from the till, while the two switches are looked up for
// the order's book code, which may differ from the session's. With no active user the context
// keeps the user name and code it already had.
ReceiptContext &FillFromSession(ReceiptContext &context, const std::string &book)
{
    params::ISessionState &session = Session();
    context.TillBranchName = session.BranchName();
    if (const auto user = session.ActiveUser()) {
        context.UserName = user->AppUserName;
        context.UserCode = user->AppUserCode;
    }
    context.RoundDownToFen = TenantIn(config::tenantlist::RoundDownToFen, book);
    context.KeepPromotionMark = TenantIn(config::tenantlist::TenantsKeepPromotionMark, book);
    return context;
}

// Compares the payment type exactly and stops at the first match. An order without a payment array
// and null rows count as no match.
bool HasPayment(const model::TPosOrder &order, const std::string &type)
{
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (const model::TPayment *p = payments->GetItems(i); p && p->PaymentPayBy == type)
                return true;
    return false;
}

// Logs before showing, so the reason is on record even when no message callback is set. Calling an
// empty std::function would throw, hence the test.
void ShowFailure(const ReceiptEnvironment &env, const std::string &reason)
{
    const std::string text = core::Format("小票打印失败[%s]", reason);
    core::LogError(text);
    if (env.showFailure)
        env.showFailure(text);
}

//! Steps 10 to 13: the form, the template, the brand dispatch and then the named printer.
void PrintFullReceipt(ReceiptEnvironment &env, const model::TPosOrder &order, const std::string &book)
{
    core::LogInfo(core::Format("开始打印结账小票%s, 金额%f", order.OrderNo, order.OrderPaymentMoney));
    TFrmRptRetailPosOrder form(order, *env.lookups, kind::PosOrder, env.programDir);
    FillFromSession(form.Context(), book);
    // Text mode is the starting value. The variable goes through LoadKindTemplate before the brand
    // dispatch gets it, so the template must be loaded first.
    std::string printMode = platform::printing::kTextPrintMode;
    // The form's data sets were constructed over these three lists while they were empty, so the
    // lists have to be built before the report prints.
    form.BuildReceiptLines();
    form.BuildPresentTicketSummary();
    form.BuildCardPayments();
    bool defaultTemplate = false;

    Report &report = form.GetReport();
    if (LoadKindTemplate(report, kOverrideFile, kind::PosOrder,
                         TemplateSelection::ChooseOrDefault, printMode)) {
        // Known only after the template has been loaded. It is passed to the brand dispatch and
        // chooses the wording of the closing log line.
        defaultTemplate = report.UsesBuiltIn();
        form.Fill();
        const config::TPrinter printer = env.receiptPrinter ? env.receiptPrinter()
                                                            : config::TPrinter();
        ReportEnvironment &reportEnv = Environment();
        // The brand dispatch gets the first chance, and true means it took the receipt. With no
        // dispatch set, or when it answers false, the system printer is used. An exception from
        // the dispatch is not caught here but in PrintPosOrderReceipt.
        const bool handled = reportEnv.dispatch != nullptr
                             && reportEnv.dispatch->PrintReportByBrand(
                                 printer.WinName, report, printMode, true, defaultTemplate);
        if (!handled) {
            // A failure of the system printer is reported here, so control still reaches the
            // closing log line and nothing passes to the caller's own handler, which would show a
            // second message.
            try {
                report.SetPrinterName(printer.WinName);
                // This block just writes log lines for the listed tenants. The print call below
                // uses the same printer name whether or not it runs.
                if (TenantIn(config::tenantlist::AnyCardType, book)
                    || TenantIn(config::tenantlist::CardPayDiscount, book)
                    || TenantIn(config::tenantlist::TenantsLogPrinterDriver, book)) {
                    const std::string systemDefault =
                        env.defaultPrinterName ? env.defaultPrinterName() : std::string();
                    core::LogInfo(core::Format("打印结账小票%s, 驱动：%s, 默认：%s", order.OrderNo,
                                               printer.WinName, systemDefault));
                    // The system's default printer is never changed: the receipt prints on
                    // the named queue.
                    if (printer.WinName != systemDefault)
                        core::LogInfo("修改默认驱动");
                }
                PrintOnSystemPrinter(report, printer.WinName, printer.Auto);
            } catch (const std::exception &e) {
                ShowFailure(env, e.what());
            }
        }
    }
    // Also reached when no template was loaded and after a reported print failure, so the line
    // marks the end of the attempt and is no proof of a printed receipt.
    core::LogInfo(core::Format(defaultTemplate ? "完成打印默认小票%s, 金额%f"
                                               : "完成打印结账小票%s, 金额%f",
                               order.OrderNo, order.OrderPaymentMoney));
}

// Decides whose figures are kept for reprints. It is not the test the built-in receipt uses:
// TFrmRptRetailPosOrder::Fill looks at the printed card number, the card user number and the card
// type, and ignores CustomerId.
bool HasMember(const model::TPosOrder &order)
{
    return !order.CustomerId.empty() || order.OrderCardUserNum != 0;
}

//! A member's first print keeps the figures it shows; a reprint answers a copy of the order with
//! them (none when nothing was kept: an order printed before they were kept shows the balance its
//! stored-value payment left, which the payment row holds). A store that fails costs the figures,
//! never the receipt.
std::unique_ptr<model::TPosOrder> WithKeptMemberFigures(ReceiptEnvironment &env, const model::TPosOrder &order)
{
    // The order number is the key the figures are kept under, so without one there is nothing to
    // store or find. Null tells the caller to print the order as it was given.
    if (!env.memberFigures || order.OrderNo.empty() || !HasMember(order))
        return nullptr;
    try {
        if (!order.OrderRePrintFlag) {
            // The balance is taken through ReceiptCardBalance and not from a field of the order,
            // so that the function which works out the balance also supplies the kept figure.
            env.memberFigures->Keep(order.OrderNo, {order.CardPoint, ReceiptCardBalance(order)}, Session().Now());
            return nullptr;
        }
        // The caller's order is const and must not change, so the figures go into a clone. The
        // forms hold a reference to it, which is why the caller keeps the returned pointer until
        // printing is over.
        std::unique_ptr<model::TPosOrder> copy = model::CloneOf(order);
        if (const std::optional<localdb::TReceiptFigures> kept = env.memberFigures->Find(order.OrderNo)) {
            copy->CardPoint = kept->CardPoint;
            copy->CardBanlance = kept->CardBalance;
        } else if (const model::TPaymentArray *payments = order.PeekPaymentArray()) {
            // There is no break, so the last matching row wins: two stored-value payments that
            // left 80 and then 50 give a balance of 50. The points are not touched on this path.
            for (int i = 0; i < payments->Count(); ++i)
                if (const model::TPayment *p = payments->GetItems(i); p && p->PaymentPayBy == "储值卡")
                    copy->CardBanlance = p->PaymentCardBalance;
        }
        return copy;
    } catch (const std::exception &e) {
        // Null makes the caller go on with the original order, so a failing store changes the
        // figures shown and does not cancel the print.
        core::LogError(core::Format("单据[%s]小票会员积分余额读写失败：%s", order.OrderNo, std::string(e.what())));
        return nullptr;
    }
}

// The order of the steps matters. Trace and invoice pictures are settled before any early return,
// then the electronic ticket or the electronic receipt may end the run without the full receipt,
// and only after those does the branch's print switch count.
void PrintReceiptSteps(ReceiptEnvironment &env,
                       const model::TPosOrder &order,
                       bool suppressInvoiceLink,
                       bool skipElectronicReceipt)
{
    IReceiptLookups &lookups = *env.lookups;
    const std::string book = BookCode(order);
    // The lookup may give null. The trace page then counts as switched off.
    const std::shared_ptr<const model::TPosSaleParam> param = lookups.SaleParam();
    const config::TPrinter printer = env.receiptPrinter ? env.receiptPrinter() : config::TPrinter();
    const bool iSmart = printer.WinName == "iSmart";
    // Applies to the electronic receipt's code and the branch code. The trace page and the
    // tenant's own invoice page stay at 200, and the e-invoice picture works out its own size.
    const int bigSide = iSmart ? 400 : 200;

    // Trace page.
    if (param && param->TicketPrintTraceBarcode) {
        const bool alt = TenantIn(config::tenantlist::TenantsTraceAltHost, book);
        const std::string &base = alt ? env.addresses.TraceBaseUrlAlt : env.addresses.TraceBaseUrl;
        if (!MakeQrPicture(env, base, core::Format("/tracewx/posorder/%s/%s/", book, order.OrderNo),
                           "ZCode.bmp", 200))
            core::LogError("溯源码生成失败");
    } else {
        // TFrmRptRetailPosOrder shows the "ZCode" picture whenever the file exists, so removing
        // the file is what hides an earlier order's trace code.
        DeletePicture(env.programDir / "ZCode.bmp");
    }

    // E-invoice.
    const std::shared_ptr<const model::TBranch> branch = lookups.FindBranch(book, order.BranchNum);
    if (branch && branch->PrintInvoiceQrcode) {
        // Deleted before the new one is made, so that a failure in between cannot leave an earlier
        // order's invoice code for this receipt.
        DeletePicture(env.programDir / "ZInvoice.bmp");
        core::LogInfo("单据开票1：" + order.OrderNo);
        InvoiceQrPicture(env, order, *branch, printer.WinName);
    } else if (suppressInvoiceLink) {
        // When the branch prints no code and the caller does not ask for suppression, the file is
        // left as it is, including one that MakeInvoiceQrPicture wrote earlier.
        DeletePicture(env.programDir / "ZInvoice.bmp");
    }

    // Electronic ticket: no paper where the customer has the electronic one.
    if (branch && branch->EnableElectronicTicket && HasPayment(order, "微信支付")) {
        // Called before the paper decision, because the returns below would otherwise skip it for
        // the very customers who get no paper. A reprint calls it too.
        if (env.receiptPrinted != nullptr)
            env.receiptPrinted->WechatReceiptPrinted(order);
        // A reprint goes past this block, since someone asked for the paper. On a first print
        // without the card-only setting nobody gets paper. With it, a customer id at level 0 gets
        // none, while level -1 or an empty id goes on to the steps below.
        if (branch->NoPrintPaperTicket && !order.OrderRePrintFlag) {
            if (!branch->NoPrintPaperTicketCardOnly)
                return;
            if (!order.CustomerId.empty() && order.CustomerLevel >= 0) {
                core::LogInfo("会员单据不打印小票");
                return;
            }
        }
    }

    // Electronic receipt.
    if (branch && branch->PrintElectronicTicketQrcode && !skipElectronicReceipt) {
        core::LogInfo(core::Format("开始结账电子小票%s, 金额%f", order.OrderNo, order.OrderPaymentMoney));
        // On a first print the short receipt replaces the full one. A reprint falls through to the
        // full receipt, still subject to the branch's switch below.
        if (!order.OrderRePrintFlag) {
            const std::string &base = env.testEnvironment ? env.addresses.InvoicePortalBaseUrlTest
                                                          : env.addresses.InvoicePortalBaseUrl;
            // Must come before PrintElectronicReceipt, whose form reads ZTicket.bmp from the
            // folder when it prints. A failure is logged and the receipt is printed all the same.
            if (!MakeQrPicture(env, base,
                               core::Format("/invoice/receipt?systemBookCode=%s&branchNum=%d&orderNo=%s",
                                            book, order.BranchNum, order.OrderExternalNo),
                               "ZTicket.bmp", bigSide))
                core::LogError("电子小票二维码生成失败");
            PrintElectronicReceipt(&order);
            core::LogInfo(core::Format("完成结账电子小票%s, 金额%f", order.OrderNo,
                                       order.OrderPaymentMoney));
            return;
        }
    }

    // The branch's switch.
    if (!IsReportPrintEnabledCached(kind::PosOrder)) {
        // The electronic receipt above has returned by now, so this switch does not hold it back.
        // The pictures made below are not needed once nothing prints.
        core::LogInfo("小票不打印处理！");
        return;
    }

    // The tenant's own invoice page.
    if (TenantIn(config::tenantlist::TenantsOwnInvoiceQr, book)
        && !MakeQrPicture(env, env.addresses.OwnInvoiceBaseUrl,
                          core::Format("/?no=%s", order.OrderNo), book + ".bmp", 200))
        core::LogError("自有开票二维码生成失败");

    if (TenantIn(config::tenantlist::AnyCardType, book)) {
        // The branch's two-colour printer takes the receipt when a template is stored for it.
        if (twocolour::PrintTwoColourIfChosen(order, suppressInvoiceLink))
            return;
        // The address is stored in the book's branch 99, not in the selling branch. The order
        // number is appended with nothing in between, so a stored value ending in "?no=" gives
        // "?no=123" for order 123.
        if (const auto head = lookups.FindBranch(book, 99); head && !head->BranchExtend8.empty())
            if (!platform::symbols::MakeQrBitmapFileIn(env.programDir,
                                                       head->BranchExtend8 + order.OrderNo,
                                                       "BranchQrCode.bmp", bigSide))
                core::LogWarn("门店二维码生成失败");
    }

    PrintFullReceipt(env, order, book);
}

} // namespace

ReceiptAddresses ReceiptAddresses::FromSettings(const platform::SettingsFile &settings)
{
    ReceiptAddresses a;
    // A missing key becomes an empty string, which MakeQrPicture treats as an address that is not
    // configured. Incomplete settings therefore cost single pictures and do not stop the start-up.
    const auto read = [&settings](const char *key) { return settings.Read(key).value_or(""); };
    a.TraceBaseUrl = read("TraceBaseUrl");
    a.TraceBaseUrlAlt = read("TraceBaseUrlAlt");
    a.EInvoiceBaseUrl = read("EInvoiceBaseUrl");
    a.EInvoiceBaseUrlTest = read("EInvoiceBaseUrlTest");
    a.InvoicePortalBaseUrl = read("InvoicePortalBaseUrl");
    a.InvoicePortalBaseUrlTest = read("InvoicePortalBaseUrlTest");
    a.OwnInvoiceBaseUrl = read("OwnInvoiceBaseUrl");
    return a;
}

void SetReceiptEnvironment(ReceiptEnvironment *environment)
{
    g_receiptEnvironment = environment;
}

ReceiptEnvironment *CurrentReceiptEnvironment()
{
    return g_receiptEnvironment;
}

// The lookups are checked along with the pointer, which lets the print functions dereference
// env.lookups without a test of their own. The callbacks and the other pointers are optional and
// are tested where they are used.
ReceiptEnvironment &GetReceiptEnvironment()
{
    if (!g_receiptEnvironment || !g_receiptEnvironment->lookups)
        throw core::Exception("小票打印环境尚未设置");
    return *g_receiptEnvironment;
}

void PrintPosOrderReceipt(const model::TPosOrder *order,
                          bool suppressInvoiceLink,
                          bool skipElectronicReceipt)
{
    // Tested before the environment is fetched, so practice mode works on a till where none was
    // set.
    if (!order || Session().PracticeMode())
        return;
    // A receipt never stops the checkout it follows: whatever fails is logged and shown, so
    // that the cashier can print it again.
    try {
        ReceiptEnvironment &env = GetReceiptEnvironment();
        // Lives until the end of the try block, that is longer than the forms that refer to the
        // copy. Null means that the order itself is printed.
        const std::unique_ptr<model::TPosOrder> reprint = WithKeptMemberFigures(env, *order);
        PrintReceiptSteps(env, reprint ? *reprint : *order, suppressInvoiceLink, skipElectronicReceipt);
    } catch (const std::exception &e) {
        const std::string text = core::Format("小票打印失败[%s]", std::string(e.what()));
        core::LogError(text);
        // Reads the global pointer directly, because GetReceiptEnvironment may be what threw.
        // ShowFailure cannot be used here for the same reason: it needs an environment.
        if (g_receiptEnvironment && g_receiptEnvironment->showFailure)
            g_receiptEnvironment->showFailure(text);
    }
}

// Does not look at the branch's PrintInvoiceQrcode switch, so asking for the picture is the
// caller's decision. Failures, an environment that is not set among them, come back as an empty
// string and not as an exception.
std::string MakeInvoiceQrPicture(const model::TPosOrder &order)
{
    try {
        ReceiptEnvironment &env = GetReceiptEnvironment();
        const std::shared_ptr<const model::TBranch> branch = env.lookups->FindBranch(BookCode(order), order.BranchNum);
        const config::TPrinter printer = env.receiptPrinter ? env.receiptPrinter() : config::TPrinter();
        // Stands in for a branch that the lookup does not find, so the order still gets a code
        // instead of being refused.
        const model::TBranch none;
        return InvoiceQrPicture(env, order, branch ? *branch : none, printer.WinName);
    } catch (const std::exception &e) {
        core::LogWarn(std::string("开票二维码生成失败") + e.what());
        return {};
    }
}

void PrintOmsOrderReceipt(const model::TPosOrder *order, const std::vector<OmsDiscount> &discounts)
{
    if (!order || Session().PracticeMode())
        return;
    if (!IsReportPrintEnabledCached(kind::OmsOrder)) {
        core::LogInfo("OMs小票不打印处理！");
        return;
    }
    ReceiptEnvironment &env = GetReceiptEnvironment();
    core::LogInfo(core::Format("开始打印OMS小票%s, 金额%f", order->OrderNo, order->OrderPaymentMoney));
    // Writes the closing log line from its destructor, so it appears on the early return for a
    // missing template and when an exception leaves the function. It holds a reference to the
    // caller's order, which outlives it.
    struct Done
    {
        const model::TPosOrder &order;
        ~Done()
        {
            core::LogInfo(
                core::Format("完成打印OMS小票%s, 金额%f", order.OrderNo, order.OrderPaymentMoney));
        }
    } done{*order};
    TFrmRptRetailPosOrder form(*order, *env.lookups, kind::OmsOrder, env.programDir);
    FillFromSession(form.Context(), BookCode(*order));
    // The form keeps the pointer and makes no copy. That works because the form is local and the
    // caller's vector outlives this call.
    form.SetOmsDiscounts(&discounts);
    // The present-ticket summary is not built for online orders, so that data set works on an
    // empty list.
    form.BuildReceiptLines();
    form.BuildCardPayments();
    Report &report = form.GetReport();
    std::string printMode = platform::printing::kTextPrintMode;
    // The override file first; else the online-order kind's last record; else, when that kind
    // has none, the checkout receipt's records.
    bool hasOms = true;
    // With an override file the stored records do not matter and hasOms stays true. Without one, a
    // null or empty list for the online kind switches both arguments below: the checkout kind with
    // ChooseOrDefault replaces the online kind with LastRecord.
    if (FindOverrideFile(Environment().programDir, kOverrideFile).empty()) {
        const auto oms = GetCacheReportList(kind::OmsOrder);
        hasOms = oms && oms->Count() > 0;
    }
    if (!LoadKindTemplate(report, kOverrideFile, hasOms ? kind::OmsOrder : kind::PosOrder,
                          hasOms ? TemplateSelection::LastRecord
                                 : TemplateSelection::ChooseOrDefault,
                          printMode))
        return;
    form.Fill();
    const config::TPrinter printer = env.receiptPrinter ? env.receiptPrinter() : config::TPrinter();
    PrintLoadedReport(report, printer.WinName, printer.Auto, printMode, true, false);
}

// Unlike the checkout and online receipts, this one does not ask IsReportPrintEnabledCached, so
// the branch's switch for those kinds has no effect here.
void PrintClientOrderReceipt(const model::TPosOrder *order)
{
    if (!order || Session().PracticeMode())
        return;
    ReceiptEnvironment &env = GetReceiptEnvironment();
    TFrmRptRetailPosOrder form(*order, *env.lookups, kind::ClientOrder, env.programDir);
    FillFromSession(form.Context(), BookCode(*order));
    form.BuildPresentTicketSummary();
    form.BuildCardPayments();
    form.BuildReceiptLines();
    Report &report = form.GetReport();
    std::string printMode = platform::printing::kTextPrintMode;
    // Without a template the function returns quietly: nothing prints and no exception tells the
    // caller.
    if (!LoadKindTemplate(report, kOverrideFile, kind::ClientOrder,
                          TemplateSelection::ChooseOrDefault, printMode))
        return;
    form.Fill();
    const config::TPrinter printer = env.receiptPrinter ? env.receiptPrinter() : config::TPrinter();
    PrintLoadedReport(report, printer.WinName, printer.Auto, printMode, true, false);
}

// Checks neither practice mode nor the branch's print switch. On the checkout path practice mode
// has been ruled out before this call.
void PrintElectronicReceipt(const model::TPosOrder *order)
{
    if (!order)
        return;
    ReceiptEnvironment &env = GetReceiptEnvironment();
    TFrmRptPosOrder form(*order, *env.lookups, Session().BranchName(), env.programDir);
    Report &report = form.GetReport();
    // LoadKindTemplate is not used here, so neither the override file nor stored templates change
    // this receipt.
    report.UseBuiltIn();
    form.Fill();
    const config::TPrinter printer = env.cardPrinter ? env.cardPrinter() : config::TPrinter();
    PrintLoadedReport(report, printer.WinName, printer.Auto, platform::printing::kPicturePrintMode,
                      true, false);
}

} // namespace reports
