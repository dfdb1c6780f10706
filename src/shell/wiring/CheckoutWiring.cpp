/*
 * Joins the checkout to the till's drawer, pole display, customer screen and receipt reports, and
 * brings unfinished settlements, refunds and online payments to an end after a restart. A first
 * pass needs the program folder and the database pool alone and runs before the login. The later
 * work is only registered here, as money roads, a resolver and a post-login hook, and runs when
 * the resolve or the login calls it. Its lambdas keep the startup steps and the application
 * context by reference and fetch the pool, devices and checkout at call time, so both objects must
 * outlive the registrations.
 */
#include "shell/wiring/CheckoutWiring.h"

#include "checkout/partners/PartnerRefunds.h"
#include "checkout/refund/ChulianRefundInputModel.h"
#include "checkout/refund/RefundJournal.h"
#include "checkout/settle/SettlementCommit.h"
#include "checkout/settle/TerminalCharges.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "checkout/snapshot/PendingAppealRecovery.h"
#include "config/PosConfig.h"
#include "core/Logging.h"
#include "devices/drawer_display/CashDrawer.h"
#include "devices/drawer_display/PoleDisplay.h"
#include "localdb/ShopDBPool.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "model/StateOps.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "platform/ports/PortMap.h"
#include "reports/documents/DocumentReports.h"
#include "reports/receipt/ReceiptPrinting.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportPrinting.h"
#include "services/rpc/GiftRpcService.h"
#include "shell/AppContext.h"
#include "shell/DeviceModule.h"
#include "shell/PostLoginHooks.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/BankTerminalWiring.h"
#include "shell/wiring/PaymentWiring.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace shell {

// A null customer screen is replaced by the built-in m_noScreen, so the methods below call
// m_screen without a null test.
TCheckoutDevices::TCheckoutDevices(devices::TCashDrawerDispatch &drawer,
                                   devices::TPosDisplay &display,
                                   SettingsSource settings,
                                   platform::display::ICustomerScreenOperations *customerScreen)
    : m_drawer(drawer)
    , m_display(display)
    , m_settings(std::move(settings))
    , m_screen(customerScreen ? *customerScreen : m_noScreen)
{}

// Asked again at each device call, so a changed drawer or display setting takes effect at the next
// one. The till-wide configuration is used only when no source was given; a null result from a
// given source is passed on as it is.
std::shared_ptr<const config::TRetailPosConfig> TCheckoutDevices::Settings() const
{
    return m_settings ? m_settings() : config::GetRetailPosConfig();
}

void TCheckoutDevices::OpenCashDrawer()
{
    m_drawer.OpenCashDrawerByBrand(Settings()->CashDrawer);
}

void TCheckoutDevices::ShowTotal(double amountDue)
{
    m_display.ShowPosDisplayTotal(Settings()->PoleDisplay, amountDue);
}

void TCheckoutDevices::ShowChange(double change)
{
    m_display.ShowPosDisplayChange(Settings()->PoleDisplay, change);
}

// The two amounts arrive with the change first and go out through named fields, which keeps them
// from being swapped: for a sale of 87.50 paid with 100, change is 12.50 and paid is 100.
void TCheckoutDevices::ShowPaidChange(double change, double received)
{
    devices::TPaidChange amounts;
    amounts.paid = received;
    amounts.change = change;
    m_display.ShowPosDisplayPaidChange(Settings()->PoleDisplay, amounts);
}

// The type reported is the Port value of the pole display's settings; without settings it is an
// empty string.
std::string TCheckoutDevices::PoleDisplayType() const
{
    const auto settings = Settings();
    return settings ? settings->PoleDisplay.Port : std::string();
}

// The screen's interface takes a mutable order, so the const_cast lets it write into the caller's
// object. The order passed in must therefore not be an object that was itself defined const.
void TCheckoutDevices::CustomerScreenShowOrder(const model::TPosOrder &order)
{
    // the screen's own saving estimate marks the lines as the sale screen's does
    m_screen.CustomerScreenShowOrder(const_cast<model::TPosOrder *>(&order), true, 0);
}

void TCheckoutDevices::CustomerScreenShowCard(const std::string &printedNum,
                                              const std::string &phone,
                                              int cardUserNum,
                                              double balance)
{
    // The checkout's call carries no points balance, so this constant goes in its place; a 0 would
    // look like a real balance of no points.
    constexpr double kPointsUnknown = -9999;
    m_screen.CustomerScreenShowCard(printedNum, phone, std::to_string(cardUserNum), balance, kPointsUnknown, 0);
}

void TCheckoutDevices::ReshowCustomerScreen()
{
    m_screen.CustomerScreenReshow();
}

void TCheckoutDevices::ShowCustomerEvaluation()
{
    m_screen.CustomerScreenShowEvaluation();
}

void TCheckoutDevices::HideCustomerPayPanel()
{
    m_screen.CustomerScreenHidePayPrompt();
}

// The text and the amount are dropped, because the screen's pay request takes neither.
void TCheckoutDevices::ShowCustomerScreenPayPrompt(const std::string &, double)
{
    m_screen.CustomerScreenShowPayRequest();
}

void TCheckoutDevices::ShowCustomerScreenPayQr(const std::string &pictureUrl, const std::string &payType, double amount)
{
    m_screen.CustomerScreenShowPayCode(pictureUrl, payType, amount);
}

// The result is chosen by how the text begins, since rfind with position 0 matches only there.
// "支付成功" followed by further detail gives 1, a text beginning with "支付失败" gives 2, and an empty
// text or one with those words further in gives 3. Callers that reword these openings change what
// the customer sees.
void TCheckoutDevices::ShowCustomerScreenPayState(const std::string &text)
{
    int result = 3; // hides the prompt
    if (text.rfind("支付成功", 0) == 0)
        result = 1;
    else if (text.rfind("支付失败", 0) == 0)
        result = 2;
    m_screen.CustomerScreenShowPayResult(nullptr, result);
}

void TCheckoutReceipts::PrintPosOrderReceipt(const model::TPosOrder &order)
{
    reports::PrintPosOrderReceipt(&order, true, false);
}

bool TCheckoutReceipts::IsOtherInoutPrintEnabled()
{
    return reports::IsReportPrintEnabledCached(reports::kind::OtherInOut);
}

void TCheckoutReceipts::PrintOtherInout(const model::TOtherInout &document)
{
    reports::PrintOtherInout(&document);
}

void TCheckoutReceipts::DesignOtherInoutReport()
{
    reports::DesignOtherInoutReport(nullptr);
}

std::string TCheckoutReceipts::MakeInvoiceQrPicture(const model::TPosOrder &order)
{
    return reports::MakeInvoiceQrPicture(order);
}

// Goes through the same report call as the sale's receipt; only the second argument differs, false
// here and true there.
void TCheckoutReceipts::PrintInvoiceReceipt(const model::TPosOrder &order)
{
    reports::PrintPosOrderReceipt(&order, false, false);
}

// No session, prompt or device is at hand this early, so only phase A runs, on the journal and the
// local orders. A standard exception is logged and swallowed, so a failed recovery does not stop
// the till from starting.
void RecoverSettlementsBeforeLogin(const std::filesystem::path &programDir, localdb::TShopDBPool &pool)
{
    try {
        checkout::SettleJournal journal(programDir);
        localdb::TLocalPosOrderService orders(&pool);
        checkout::SettleRecovery(journal, orders, &pool).RunPhaseA();
    } catch (const std::exception &e) {
        core::LogError(std::string("结账恢复失败：") + e.what());
    }
}

// A null terminal or an empty pay log reader is allowed and simply leaves that means of read-back
// out. As before the login, a standard exception ends in the log and not at the caller.
void RecoverSettlementsAfterLogin(checkout::SettlementParts parts,
                                  checkout::IBankTerminalDispatch *bankTerminal,
                                  checkout::PartnerPayLogRead partnerPayLog)
{
    try {
        // The journal and the orders are taken from the parts here, before the parts are moved
        // away by the last call; the options in between must be set before phase B starts.
        checkout::SettleRecovery recovery(parts.Journal, parts.Orders);
        if (bankTerminal)
            recovery.UseBankTerminal(*bankTerminal);
        // a partner charge whose answer never came is read back by its programme's pay log
        if (partnerPayLog)
            recovery.UsePartnerPayLog(std::move(partnerPayLog));
        // the refund journal is its own road of the one resolve
        recovery.LeaveRefundsToTheirRoad();
        recovery.RunPhaseB(std::move(parts));
    } catch (const std::exception &e) {
        core::LogError(std::string("结账恢复失败：") + e.what());
    }
}

// Both lambdas run at the time of a read, so the reader can be built before anyone has logged in.
// The book code is then that of the current session, or empty while there is none.
checkout::PartnerPayLogRead TillPartnerPayLog()
{
    return checkout::PartnerPayLogReadBack([] { return services::rpc::CoGiftRpcService::Create(); },
                                           [] { return params::HasSession() ? params::Session().BookCode() : std::string(); });
}

// The object is built from empty parts and lives for this one query, which needs just the
// programme and the order reference.
services::EHeld TillPartnerRefundHeld(checkout::PartnerProgramme programme, const std::string &orderRef)
{
    return checkout::PartnerRefunds({}).RefundHeldUnder(programme, orderRef);
}

namespace {

//! The till's settlement parts for one run of the recovery.
struct TTillSettlement
{
    // Everything one recovery run needs is owned here, and the settlement parts are built over
    // these members, so the object must live until that run has returned. The checkout devices get
    // the drawer and the pole display; their settings source and customer screen are left at the
    // defaults.
    TTillSettlement(localdb::TShopDBPool &pool,
                    TAppContext &context,
                    TDeviceModule &module,
                    platform::ISpooler &spooler)
        : programDir(context.Paths().ProgramDir())
        , ports(platform::SettingsFile::InProgramDir(programDir))
        , orders(&pool)
        , journal(programDir)
        , drawer(devices::TCashDrawerDevices{module.Connector(),
                                             module.Libraries(),
                                             spooler,
                                             module.Launcher(),
                                             module.Jobs(),
                                             ports,
                                             programDir})
        , devices(drawer, module.PoleDisplay())
    {}

    // Members are initialised in the order they are declared, whatever the constructor's list
    // says. The folder must stay first, as the ports, the journal and the drawer are built from
    // it; the ports must precede the drawer, and the drawer the devices.
    std::filesystem::path programDir;
    platform::PortMap ports;
    localdb::TLocalPosOrderService orders;
    checkout::SettleJournal journal;
    devices::TCashDrawerDispatch drawer;
    TCheckoutDevices devices;
    TCheckoutReceipts receipts;
};

} // namespace

// Nothing is recovered during this call: it only registers the settlement, bank terminal and
// refund roads and the refund resolver. The settlement road is a pair, one function that resolves
// and one that lists what is still open.
void RegisterSettlementRecovery(TShellStartupSteps &steps, TAppContext &context)
{
    // the sales the settle journal holds: completed, voided or asked about by the one resolve
    // of the login (and the shift close), then named with their amounts while still open
    const auto resolveSettlements = [&steps, &context] {
        // The startup's own pool is preferred; the shared local pool serves when the startup has
        // none.
        localdb::TShopDBPool *pool =
            steps.DatabasePool() ? steps.DatabasePool() : localdb::ShopDBPool();
        TDeviceModule *module = steps.Devices();
        platform::ISpooler *spooler = steps.Spooler();
        // The check comes before the journal is opened, so a run that lacks one of these leaves
        // the entries untouched for a later resolve.
        if (!pool || !module || !spooler || !steps.Prompt) {
            core::LogError("结账恢复未执行：数据库、设备或提示窗尚未就绪");
            return;
        }
        // Declared ahead of the parts and the terminal adapter, so it is destroyed after them.
        TTillSettlement till(*pool, context, *module, *spooler);
        checkout::SettlementParts parts{till.orders,
                                        till.journal,
                                        till.devices,
                                        till.receipts,
                                        context.AfterCommitServices(),
                                        *steps.Prompt};
        parts.Registry = &context.CheckoutRegistry();
        // a sale stopped between its card charge and its commit is settled or voided on the
        // till's own terminal
        devices::bankterm::TBankTerminalDispatch *dispatch = steps.BankTerminal();
        // The adapter is made only when the till has a terminal dispatch, and it stays on this
        // frame for the whole recovery call, which receives a plain pointer to it, or null without
        // a dispatch.
        std::optional<TCheckoutBankTerminal> terminal;
        if (dispatch)
            terminal.emplace(*dispatch);
        RecoverSettlementsAfterLogin(std::move(parts), terminal ? &*terminal : nullptr, TillPartnerPayLog());
    };
    params::RegisterMoneyRoad(params::moneyroad::kSettlement,
                              {resolveSettlements, [&context] {
                                   // The journal is opened afresh from the program folder, so the
                                   // list shows what the resolve just left there, and it still
                                   // names the sales when the resolve returned early.
                                   return checkout::OpenSettlements(checkout::SettleJournal(context.Paths().ProgramDir()));
                               }});
    // the refunds' entries of the money journal: read back under their numbers (a 触联 refund's
    // call still unanswered asked of the cashier by its slip), the steps after a stored refund's
    // save finished by the refund's own road (the checkout and its windows are made only when one
    // is left), the rest named by the journal
    params::RegisterMoneyResolver(params::moneykind::kRefund,
                                  checkout::RefundResolver([&steps] { return steps.Prompt; },
                                                           [&steps](const checkout::RefundJournalEntry &entry) {
                                                               TTillCheckout *checkout = steps.Checkout();
                                                               // Without a checkout the answer is false, so the
                                                               // stored refund counts as not finished.
                                                               return checkout && checkout->FinishSavedRefund(entry);
                                                           },
                                                           params::ReadBackTillRefund,
                                                           [&steps](const std::string &refundOrderNo) {
                                                               return checkout::TerminalRefundHeldBySlip(
                                                                   steps.DatabasePool(), refundOrderNo,
                                                                   checkout::ChulianRefundInputModel::kRefundKind,
                                                                   steps.Prompt);
                                                           },
                                                           TillPartnerRefundHeld));
    // the bank terminal's calls whose answer never came (a card deposit's, a refund's, a sale's):
    // turned unknown, read from the slip by the cashier and, until then, named with their
    // amounts, for the days the slip and the bank's statement still tell
    params::RegisterMoneyRoad(params::moneyroad::kAllinpay,
                              checkout::AllinpayLogRoad(
                                  [&steps] { return steps.DatabasePool() ? steps.DatabasePool() : localdb::ShopDBPool(); },
                                  [] { return params::HasSession() ? params::Session().Now() : core::Now(); },
                                  context.Paths().ProgramDir(), [&steps] { return steps.Prompt; }));
    // the files of an older till's refund journal, adopted into the money journal
    params::RegisterMoneyRoad(params::moneyroad::kRefunds, checkout::RefundsRoad(context.Paths().ProgramDir()));
}

// Registers the snapshot clean-up as a login hook and the pending online payments as a money road.
// The clean-up asks two questions of each order number the store puts to it: whether the local
// order is completed, and whether its payment is still pending.
void RegisterOrderSnapshots(TShellStartupSteps &steps, TAppContext &context)
{
    RegisterPostLoginHook(kOrderSnapshotsHook, [&steps, &context] {
        const std::filesystem::path programDir = context.Paths().ProgramDir();
        // Placed ahead of the early returns below, so the pending payments are tied to the folder
        // even when the clean-up cannot run for want of a folder or a database.
        context.KeepPendingAppealsIn(programDir);
        checkout::OrderSnapshotStore store(programDir);
        if (!store.EnsureFolder()) {
            core::LogError("订单快照目录无法创建：" + store.Folder().string());
            return;
        }
        localdb::TShopDBPool *pool = steps.DatabasePool() ? steps.DatabasePool() : localdb::ShopDBPool();
        if (!pool) {
            core::LogError("订单快照清理未执行：数据库尚未就绪");
            return;
        }
        localdb::TLocalPosOrderService orders(pool);
        // a snapshot whose online payment still waits for its read-back is that payment's record
        const auto counts = store.PurgeOld(
            core::Now(),
            [&orders](const std::string &orderNo) {
                // An order that is not in the local database counts as not completed, the same as
                // one stored in another state; the null test also keeps the state from being read
                // off a missing order.
                std::unique_ptr<model::TPosOrder> stored = orders.Read(orderNo);
                return stored && model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted());
            },
            [&context](const std::string &orderNo) { return context.CheckoutRegistry().IsPendingAppeal(orderNo); });
        // The log gets a line only when something was deleted or archived, so an ordinary login
        // with nothing to clear stays quiet.
        if (counts.Deleted || counts.Archived)
            core::LogInfo("订单快照清理：删除" + std::to_string(counts.Deleted) + "个，归档"
                          + std::to_string(counts.Archived) + "个");
    });
    // The pending online payments are a road of the one resolve (the card operations' login
    // hook, after the snapshots' own, which loads them): settled, given back or named there.
    params::RegisterMoneyRoad(
        params::moneyroad::kOnlinePayments,
        checkout::OnlinePaymentsRoad([&context] { return &context.CheckoutRegistry(); },
                                     std::make_shared<const checkout::OrderSnapshotStore>(context.Paths().ProgramDir()),
                                     [&steps](model::TPosOrder &order, const std::string &appealNo) {
                                         // the checkout and its windows are made only when a
                                         // payment is pending
                                         TTillCheckout *checkout = steps.Checkout();
                                         // A checkout that cannot be had yet says nothing about
                                         // the payment, so the outcome is unknown and not a
                                         // failure; a failure would claim that the money was not
                                         // taken.
                                         if (!checkout)
                                             return services::TPeerOutcome::Unknown("收银尚未就绪");
                                         return checkout->RecoverPendingPayment(order, appealNo);
                                     },
                                     steps.Prompt,
                                     [&steps](const checkout::GivenUpOnlinePayment &payment) {
                                         TTillCheckout *checkout = steps.Checkout();
                                         // The same rule holds for giving money back: without a
                                         // checkout no attempt was made, and the outcome stays
                                         // unknown.
                                         if (!checkout)
                                             return services::TPeerOutcome::Unknown("收银尚未就绪");
                                         return checkout->GiveBackGivenUpPayment(payment);
                                     },
                                     [&steps](const std::string &orderNo) -> std::optional<bool> {
                                         // The answer has three values. No database gives nullopt,
                                         // meaning the question could not be asked, which must not
                                         // be confused with false. False covers an order that is
                                         // not stored, one not settled, and a settled one without
                                         // a confirmed online payment, for example a sale paid
                                         // wholly in cash. True needs both the settled order and
                                         // the confirmed payment.
                                         localdb::TShopDBPool *pool =
                                             steps.DatabasePool() ? steps.DatabasePool() : localdb::ShopDBPool();
                                         if (!pool)
                                             return std::nullopt;
                                         localdb::TLocalPosOrderService orders(pool);
                                         const std::unique_ptr<model::TPosOrder> stored = orders.Read(orderNo);
                                         return stored && checkout::IsSettledOrder(*stored)
                                                && checkout::HoldsConfirmedOnlinePayment(*stored);
                                     }));
}

} // namespace shell
