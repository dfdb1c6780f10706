/*
 * Joins receipts, reports and order labels to the running till. TTillReceiptLookups keeps no data
 * of its own and answers from the params layer and the session's cached lists. TReceiptPrinting
 * builds the print queue, the device paths and the dispatch once; its Install then publishes the
 * receipt and two-colour environments and sends named-printer prints through the same queue.
 * TTillReports fills the report environment, calls that Install and only then publishes the
 * result. What is published are plain pointers into these objects, so each destructor withdraws
 * its own, and the receipt output has to be created first and destroyed last.
 */
#include "shell/wiring/ReceiptWiring.h"

#include "calc/Predicates.h"
#include "checkout/settle/AfterCommitServices.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "reports/receipt/OrderLabels.h"
#include "config/ICCardConfig.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "devices/printing/vendor/OtherVendorPrintPaths.h"
#include "params/items/ItemLookup.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/LuckyDraw.h"
#include "params/members/MemberReads.h"
#include "params/retail/DefaultPrinter.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "platform/SettingsFile.h"
#include "shell/wiring/OnlinePayWiring.h"
#include "platform/ports/PortMap.h"
#include "localdb/factory/ServiceFactories.h"
#include "reports/templates/ChooseReportDialog.h"
#include "reports/templates/ReportPrinting.h"

namespace shell {

namespace {

// Gives the caller a record of its own, because the cached list keeps ownership of the one it
// finds. Clone's result is released from its owner and cast back to the record's type, so Clone
// must return an object of that same type. Null stays null.
template <typename Record>
std::shared_ptr<const Record> CopyOf(const Record *record)
{
    if (!record)
        return nullptr;
    return std::shared_ptr<const Record>(static_cast<Record *>(record->Clone().release()));
}

} // namespace

// --- look-ups ----------------------------------------------------------------------------------

std::shared_ptr<const model::TPosItem> TTillReceiptLookups::FindPosItemByNum(int itemNum)
{
    return params::FindPosItemByNum(itemNum);
}

std::shared_ptr<const model::TItemMatrix> TTillReceiptLookups::FindItemMatrix(int itemNum,
                                                                             int variantNum)
{
    return params::FindItemMatrix(itemNum, variantNum);
}

std::shared_ptr<const model::TPosItemMatrix> TTillReceiptLookups::FindPosItemMatrix(int itemNum)
{
    return params::FindPosItemMatrix(itemNum);
}

std::string TTillReceiptLookups::OrderDetailDisplayName(const model::TPosOrderDetail &line)
{
    return params::GetOrderDetailDisplayName(line);
}

bool TTillReceiptLookups::IsWeightOrderDetail(const model::TPosOrderDetail &line)
{
    return calc::IsWeightOrderDetail(line);
}

std::shared_ptr<const model::TCardType> TTillReceiptLookups::FindCardType(int cardTypeCode)
{
    return params::FindCardType(cardTypeCode);
}

std::string TTillReceiptLookups::MemberAddress(int cardUserNum)
{
    // Reads the member through the member centre on each call. The selected card user is a bare
    // pointer used while the member read is still held; the address is copied out before that
    // goes. No member or no usable card user gives an empty address.
    const std::unique_ptr<params::TCustomerDTO> member =
        params::ReadMemberByCardUserNum(cardUserNum, "会员地址");
    if (!member)
        return {};
    const model::TCardUser *user = params::SelectUsableCardUser(*member);
    return user ? user->CardUserAddress : std::string();
}

std::string TTillReceiptLookups::MarketingText(const model::TPosOrder &)
{
    // The order plays no part in the choice of text.
    return params::GetReceiptMarketingText();
}

std::shared_ptr<const model::TPosMachine>
TTillReceiptLookups::FindPosMachineByTerminalId(const std::string &terminalId)
{
    return params::FindPosMachineByTerminalId(terminalId);
}

std::shared_ptr<const model::TBranch> TTillReceiptLookups::FindBranch(const std::string &bookCode,
                                                                      int branchNum)
{
    params::TCachedLists *lists = params::Session().CachedLists();
    return lists ? CopyOf(lists->FindCacheBranch(bookCode, branchNum)) : nullptr;
}

std::string TTillReceiptLookups::BranchTitle(const std::string &bookCode, int branchNum)
{
    params::TCachedLists *lists = params::Session().CachedLists();
    if (!lists)
        return "未知分店";
    // For 99 the title is the name of the current branch's book, provided both are at hand;
    // otherwise it falls through to the branch list. Branch 3, for instance, goes straight to
    // GetBranchName.
    if (branchNum == 99) {
        const std::shared_ptr<model::TBranch> current = lists->GetCurrentBranch();
        if (current && current->PeekSystemBook())
            return current->PeekSystemBook()->BookName;
    }
    return lists->GetBranchName(bookCode, branchNum);
}

std::string TTillReceiptLookups::CashierCode(const std::string &payee,
                                             const std::string &bookCode,
                                             int branchNum)
{
    // The cashier is found by name within the book and branch. Missing lists and an unknown name
    // both end as an empty code, so the receipt cannot tell them apart.
    params::TCachedLists *lists = params::Session().CachedLists();
    const model::TAppUser *user =
        lists ? lists->FindCacheAppUserByName(bookCode, branchNum, payee) : nullptr;
    return user ? user->AppUserCode : std::string();
}

std::shared_ptr<const model::TPosSaleParam> TTillReceiptLookups::SaleParam()
{
    // Never answers null: when the session has no sale parameters, the caller gets a fresh object
    // with the default values.
    std::shared_ptr<const model::TPosSaleParam> param = params::GetPosSaleParam();
    return param ? param : std::make_shared<model::TPosSaleParam>();
}

bool TTillReceiptLookups::PromotionTipOnReceipt()
{
    return params::IsPromotionTipOnReceipt();
}

// --- receipt output --------------------------------------------------------------------------

TReceiptPrinting::TReceiptPrinting(Parts parts, const platform::SettingsFile &settings)
    : m_parts(std::move(parts))
{
    // Reads from m_parts, since the constructor's argument has already been moved from. The port
    // map is fixed here, whereas the trace switch asks the session again at each call and so
    // follows its current book code and tenant lists.
    m_devices.reset(new devices::PortPrintDevices{
        m_parts.Serial, platform::PortMap(settings), &m_parts.Spooler, m_parts.Sleeper, m_queue,
        m_parts.ProgramDir, m_parts.ShowFailure, [] {
            params::ISessionState &session = params::Session();
            return session.TenantLists().Contains(config::tenantlist::LptPrintTrace,
                                                  session.BookCode());
        }});
    // Without the libraries m_vendor stays null, and the dispatch below is handed that null
    // pointer.
    if (m_parts.Libraries) {
        // These two settings are read once and captured by value, so an edit to the settings file
        // takes effect only with a new TReceiptPrinting. The printer name, scale type and book
        // code in the same callback are taken from the session each time.
        const std::string bizerbaTextFrom =
            settings.Read(kBizerbaTextFromBookKey).value_or("4843");
        const std::string iSmartFolder = settings.Read(kISmartSystemFolderKey).value_or("");
        m_vendor.reset(new devices::VendorPrintDevices{
            *m_parts.Libraries, m_parts.ProgramDir, m_queue,
            [bizerbaTextFrom, iSmartFolder] {
                params::ISessionState &session = params::Session();
                devices::VendorPrintSettings vendor;
                // With no configuration loaded, the printer name and system type keep the defaults
                // of VendorPrintSettings.
                if (const auto config = session.PosConfig()) {
                    vendor.WinName = config->Printer.WinName;
                    vendor.SystemType = config->SCalc.SystemType;
                }
                vendor.BookCode = session.BookCode();
                vendor.WintecFewerFeed = session.TenantLists().Contains(
                    config::tenantlist::WintecFewerFeedTenants, vendor.BookCode);
                vendor.BizerbaTextFromBook = bizerbaTextFrom;
                vendor.ISmartSystemFolder = iSmartFolder;
                return vendor;
            },
            m_parts.Connector ? devices::ConnectorCommandSender(*m_parts.Connector)
                              : std::function<bool(const std::string &)>()});
    }
    // Created after both device sets because it refers to them. The printer configuration comes
    // through a callback, so a changed printer is picked up without rebuilding the dispatch.
    m_dispatch = std::make_unique<devices::TBrandPrintDispatch>(
        *m_devices, [] { return params::Session().PosConfig()->Printer; }, m_vendor.get());
    m_environment.lookups = &m_lookups;
    m_environment.addresses = reports::ReceiptAddresses::FromSettings(settings);
    // Only the exact text "1" turns the test environment on; a missing key counts as "0", and a
    // value such as "true" leaves it off. The two-colour printer and the invoice links below use
    // this result, so it must be set before them.
    m_environment.testEnvironment = settings.Read("TestEnvironment").value_or("0") == "1";
    m_environment.programDir = m_parts.ProgramDir;
    m_environment.receiptPrinter = [] { return params::Session().PosConfig()->Printer; };
    m_environment.cardPrinter = [] { return config::GetICCardConfig()->Printer; };
    m_environment.defaultPrinterName = [this] {
        return params::GetDefaultWindowsPrinterName(m_parts.Spooler);
    };
    m_environment.showFailure = m_parts.ShowFailure;
    m_environment.memberFigures = &m_memberFigures;
    // The two-colour receipt printer: its SDK on the vendor seam, its jobs on this queue.
    if (m_parts.Libraries) {
        m_masfSdk = std::make_unique<devices::TMasfPosSdk>(*m_parts.Libraries);
        if (m_parts.Backends)
            if (auto simulator = m_parts.Backends->Simulator(devices::TMasfPosSdk::kFile))
                m_masfSimulator = std::make_unique<devices::TMasfSimulator>(simulator);
    }
    // Null when there are no vendor libraries; the remaining two-colour fields are filled either
    // way.
    m_twoColour.Sdk = m_masfSdk.get();
    m_twoColour.Submit = [this](std::string name, std::function<void()> job) {
        m_queue.Submit(std::move(name), std::move(job));
    };
    m_twoColour.PostTip = m_parts.PostTip;
    m_twoColour.PrinterName = [] { return params::Session().PosConfig()->Printer.WinName; };
    m_twoColour.AppId = settings.Read(reports::twocolour::kMasfAppIdKey).value_or("");
    m_twoColour.AppSecret = settings.Read(reports::twocolour::kMasfAppSecretKey).value_or("");
    m_twoColour.TestEnvironment = m_environment.testEnvironment;
    {
        // Both links follow the same switch: with TestEnvironment at "1" the two test addresses
        // are registered, otherwise the two live ones. They are never mixed.
        const reports::ReceiptAddresses &a = m_environment.addresses;
        params::TOuterOrderLinks links;
        links.EInvoiceBaseUrl = m_environment.testEnvironment ? a.EInvoiceBaseUrlTest : a.EInvoiceBaseUrl;
        links.InvoiceBaseUrl =
            m_environment.testEnvironment ? a.InvoicePortalBaseUrlTest : a.InvoicePortalBaseUrl;
        params::RegisterOuterOrderLinks(std::move(links));
    }
    if (m_parts.Jobs != nullptr && m_parts.RefundNumbers != nullptr) {
        m_wechatReceipt = std::make_unique<TWechatReceiptPost>(
            *m_parts.Jobs, TillOnlinePayServicesMaker(*m_parts.RefundNumbers));
        m_environment.receiptPrinted = m_wechatReceipt.get();
    }
}

TReceiptPrinting::~TReceiptPrinting()
{
    // Withdrawn before the wait below, so that no new two-colour print finds this environment
    // while the queue drains. The comparison leaves an environment that another object has
    // installed since untouched.
    if (reports::twocolour::CurrentTwoColourEnvironment() == &m_twoColour)
        reports::twocolour::SetTwoColourEnvironment(nullptr);
    // The queued two-colour jobs use the SDK: they run before it goes.
    m_queue.WaitIdle();
    // Cleared after the queue is idle, so jobs still running until then can find the receipt
    // environment.
    if (reports::CurrentReceiptEnvironment() == &m_environment)
        reports::SetReceiptEnvironment(nullptr);
}

// Call it once for a given environment: a second call would take the wrapper made by the first as
// the previous print function and queue a job from inside a queued job.
void TReceiptPrinting::Install(reports::ReportEnvironment &reportEnvironment)
{
    reportEnvironment.dispatch = m_dispatch.get();
    // Prints on a named printer wait their turn behind the receipts already handed to a port.
    auto previous = reportEnvironment.systemPrint;
    reportEnvironment.systemPrint = [this, previous](reports::Report &report,
                                                     const std::string &printer,
                                                     int copies) {
        // Capturing by reference is sound because RunAndWait returns only after the job has run,
        // so the report and printer name outlive it. With two receipts queued, this print comes
        // third and the caller waits for all of them.
        return m_queue.RunAndWait("系统打印机", [&] {
            return previous ? previous(report, printer, copies) : report.PrintOn(printer, copies);
        });
    };
    reports::SetReceiptEnvironment(&m_environment);
    reports::twocolour::SetTwoColourEnvironment(&m_twoColour);
}

// --- report environment -------------------------------------------------------------------

TTillReports::TTillReports(Parts parts, TReceiptPrinting &receipts)
    : m_environment(std::make_unique<reports::ReportEnvironment>())
{
    // The environment lives on the heap, so its address stays the same for as long as this object
    // exists.
    reports::ReportEnvironment &env = *m_environment;
    env.cache = &parts.Cache;
    env.reportService = [] { return localdb::GetReportService(); };
    env.prompt = parts.Prompt;
    env.bookCode = std::move(parts.BookCode);
    env.branchNum = parts.BranchNum;
    env.programDir = std::move(parts.ProgramDir);
    // Without a prompt the chooser pointer in the environment is left unset.
    if (parts.Prompt != nullptr) {
        m_chooser = std::make_unique<reports::QtReportChooser>(ui::DialogContext{}, *parts.Prompt);
        env.chooser = m_chooser.get();
    }
    // Comes before the environment is published, so the first report printed through it already
    // has the dispatch and the queued system print.
    receipts.Install(env);
    reports::SetReportEnvironment(&env);
}

TTillReports::~TTillReports()
{
    // Only when it is still this one (a compare-and-clear would need the layer's own atomic).
    try {
        if (&reports::Environment() == m_environment.get())
            reports::SetReportEnvironment(nullptr);
    } catch (const std::exception &) {
        // No environment is set: nothing to clear.
    }
}

// --- order-line labels after payment ---------------------------------------------------------

void RegisterOrderLabelServices(checkout::AfterCommitServices &services)
{
    services.Register(
        checkout::service::PrintOrderItemLabels,
        [](checkout::AfterCommitCall &call) {
            // The exception ends here and becomes a failed slot result instead of reaching the
            // settlement. The log gets the prefixed message, the result just the exception's own
            // text.
            try {
                reports::PrintOrderLabels(call.Saved);
            } catch (const std::exception &e) {
                core::LogError(core::Format("商品标签打印失败[%s]", std::string(e.what())));
                return checkout::SlotResult{checkout::SlotOutcome::Failed, e.what()};
            }
            return checkout::SlotResult{};
        },
        false);
}

} // namespace shell
