// The payment screen joined to the till: the cash drawer and pole display dispatch over the
// device module (with the checkout's devices over them), the receipt, the journal, the bank
// terminal, the partner refunds of a till without their libraries, the tender dialogs and the
// screen's window. Its Entry() is what the sale screen is handed for checkout.
#pragma once

#include "platform/display/CustomerScreen.h"

#include "checkout/api/CheckoutEntry.h"
#include "checkout/cards/CardTenderCommon.h"
#include "checkout/payment/TouchPaymentEntry.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "checkout/session/CheckoutEntries.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "checkout/snapshot/PendingAppealCheck.h"
#include "checkout/ports/IBankTerminalDispatch.h"
#include "checkout/ports/IOrderCouponChooser.h"
#include "checkout/ports/ICardTenderPorts.h"
#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/partners/ConfiguredPaymentKeys.h"
#include "checkout/partners/PartnerChargeJournal.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/ports/IPosClientReader.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/settle/SettleJournal.h"
#include "checkout/settle/TakenPaymentRetry.h"
#include "checkout/views/CardTenderDialogs.h"
#include "checkout/views/TenderInputDialogs.h"
#include "devices/drawer_display/CashDrawer.h"
#include "devices/drawer_display/PoleDisplay.h"
#include "localdb/factory/ServiceFactories.h"
#include "platform/sound/ISoundPlayer.h"
#include "platform/sound/ITextToSpeech.h"
#include "shell/wiring/BankTerminalWiring.h"
#include "shell/wiring/CheckoutWiring.h"
#include "shell/wiring/OnlinePayWiring.h"
#include "shell/wiring/OnlineSettlementWiring.h"
#include "shell/wiring/SpeechWiring.h"
#include "ui/DialogContext.h"
#include "ui/QtDispatcher.h"
#include "ui/QtScheduler.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/online/OnlinePaymentWorker.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "checkout/paycode/PayCodeModel.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>

class QWidget;

namespace config {
class TConfig;
}
namespace core {
class BackgroundJobs;
class IPrompt;
} // namespace core
namespace services {
class ILogContext;
class IJsonCallerProvider;
namespace rpc {
class ICardSystems;
class IMemberRpcService;
} // namespace rpc
}
namespace platform {
class ISpooler;
class IVoicePrompt;
} // namespace platform
namespace params {
class PendingDocumentStore;
}
namespace checkout {
struct RefundFlowParts;
struct RefundJournalEntry;
class RefundJournal;
} // namespace checkout

namespace shell {

class TDeviceModule;
class TVoiceDevices;
struct TPaymentDevices;

struct TillCheckoutParts
{
    TDeviceModule &Devices;
    platform::ISpooler &Spooler;
    std::filesystem::path ProgramDir;
    core::IPrompt &Prompt;
    checkout::CheckoutRegistry &Registry;
    const checkout::AfterCommitServices &Services;
    //! Where the voice threads log what they could not speak.
    services::ILogContext &Log;
    //! The running Config.xml (PayHide, PayBranchs); null reads none.
    std::function<std::shared_ptr<const config::TConfig>()> Config;
    //! Where the checkout's voice prompts play; null plays none.
    platform::IVoicePrompt *Voice = nullptr;
    //! The window the screen opens over.
    QWidget *Parent = nullptr;
    int ScreenWidth = 0;
    //! The till's shortcut captions ("确定(Enter)", "关闭[ESC]"); null shows none.
    std::function<bool()> ShortcutsEnabled = {};
    //! The branch switch ForceEvaluation of the evaluation prompt; null: not forced.
    std::function<bool()> ForceEvaluation = {};
    //! The application's refund numbers, which the online-pay queries issue from.
    services::allpay::TRefundNumbers *RefundNumbers = nullptr;
    //! The process's bank-card terminal; null: one of the checkout's own over the device module.
    devices::bankterm::TBankTerminalDispatch *BankTerminal = nullptr;
    //! The pay-code dialog's payment box and palm device; null: none.
    std::function<checkout::TPayCodeDevices()> PayCodeDevices = {};
    //! The till's payment box and palm device for the online settlement; null: none.
    std::function<std::shared_ptr<TPaymentDevices>()> PaymentDevices = {};
    //! Where the online settlement's background reports run; null: not sent.
    core::BackgroundJobs *Jobs = nullptr;
    //! The run's speech and prompt player for the voice threads, and whether the speech is
    //! loaded; null: the checkout's own, over the machine's audio output.
    platform::ITextToSpeech *Speech = nullptr;
    platform::ISoundPlayer *Player = nullptr;
    std::function<bool()> SpeechReady = {};
    //! The second-screen operations of the process; null: a till without one.
    platform::display::ICustomerScreenOperations *CustomerScreen = nullptr;
    //! The member-card screens' ports of the card settlement; null: none filled.
    const checkout::TCardTenderPorts *CardPorts = nullptr;
    //! The partner programmes: their client, and the waits between refund attempts with the
    //! loop that runs meanwhile; empty: over the host's callers, the user-interface timers and
    //! message loop.
    std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> PartnerGift = {};
    core::IScheduler *PartnerScheduler = nullptr;
    std::function<void(const std::function<bool()> &due)> PartnerRunUntil = {};
    //! The tenant lists that make the partner payment and the meal card keys of their own;
    //! null: not in them.
    std::function<bool()> ThirdPartyTenant = {};
    std::function<bool()> MealCardTenant = {};
};

//! The business server's client over the host's callers, made when first asked.
checkout::TBizPosClientReader::ServiceMaker BizJsonRpcServiceMaker();

//! A service the settlement runs after its commit, run for an order stored outside a
//! checkout (a refund, a repaired order); a failure raises its text when `raise`, else it is
//! logged. A service not registered or not needed by the order does nothing.
void RunSettledOrderSlot(const checkout::AfterCommitServices &services,
                         const char *name,
                         model::TPosOrder &saved,
                         core::IPrompt &prompt,
                         bool raise);

//! The original's gift-card consumptions are known at the card system (a card of the first
//! generation has none to look for).
bool TillHasGiftCardConsumeRecords(const model::TPosOrder &order);
//! The count-card use of `from` given back at the member service under the till's shift;
//! `returning` the refund order whose lines go back (null: those of `from`). The outcome as
//! ReturnExchangeCardConsume answers it (`sentBefore`: an earlier send of it may have reached the
//! centre).
services::TPeerOutcome TillReturnExchangeCardConsume(const model::TPosOrder &from,
                                                     const model::TPosOrder *returning,
                                                     double &returned,
                                                     bool sentBefore);

class TTillCheckout
{
public:
    explicit TTillCheckout(TillCheckoutParts parts);
    ~TTillCheckout();
    TTillCheckout(const TTillCheckout &) = delete;
    TTillCheckout &operator=(const TTillCheckout &) = delete;

    checkout::ICheckoutEntry &Entry() { return m_entry; }
    checkout::ICheckoutDevices &Devices() { return m_devices; }
    devices::TCashDrawerDispatch &Drawer() { return m_drawer; }
    devices::TPosDisplay &Display() { return m_display; }
    //! The till's one voice owner (the sale screen's spoken prompts go through it too).
    cards::TVoiceThreads &VoiceThreads() { return m_voice; }
    //! The touch dialogs' context the checkout's windows get (voice and tenant hooks filled).
    const ui::DialogContext &DialogContext() const noexcept { return m_dialogContext; }
    //! After the login: the sale of each pending appeal settled from its snapshot when its
    //! payment went through (no dialogs); what stays open is named to the cashier with its
    //! amount. True when none stays open.
    //! The login's recovery of one pending online payment (RecoverPendingPayment).
    services::TPeerOutcome RecoverPendingPayment(model::TPosOrder &order, const std::string &appealNo);
    //! The login's give-back of a payment the cashier gave up (GiveBackGivenUpPayment).
    services::TPeerOutcome GiveBackGivenUpPayment(const checkout::GivenUpOnlinePayment &payment);
    //! The online payments still waiting for their appeal, as the cashier is told of them;
    //! empty when none is open.
    std::string OpenOnlinePaymentsText() const;
    //! After the login: the steps after the save of a refund the refund journal holds "saved";
    //! true when they ran to the end.
    bool FinishSavedRefund(const checkout::RefundJournalEntry &entry);
    //! Settles an order a card screen completed (its payments in place, nothing taken in cash)
    //! through the settlement core, without drawer or receipt: the order as stored, or null
    //! after the core showed why (the failed journal is dropped, so the screen may try again).
    std::unique_ptr<model::TPosOrder> SettlePreparedOrder(model::TPosOrder &order);

    // --- what a reverse settlement reaches of the checkout (ReverseWiring.cpp)
    checkout::IBankTerminalDispatch &BankTerminal() { return m_bank; }
    checkout::IPartnerRefunds &Partners() { return m_refunds; }
    //! The online-pay services of the running till.
    params::TOnlinePayServices OnlinePay() { return OnlinePayServices(); }
    //! A new refund number of the pay number; empty without the application's refund numbers.
    std::string IssueRefundNo(const std::string &payNo);
    //! Where the background jobs run; null: none.
    core::BackgroundJobs *Jobs() const { return m_parts.Jobs; }

private:
    checkout::PaymentScreenParts ScreenParts();
    checkout::PartnerRefundPorts PartnerRefundPortsOf();
    //! The configured keys F5 and F6 over the order service of the moment.
    checkout::ConfiguredPaymentKeys &ConfiguredKeys();
    //! The settlement parts of the moment (the retry of sales whose commit failed after the
    //! payment).
    checkout::SettlementParts CommitParts();
    checkout::SettlementParts CommitPartsOver(services::IPOSOrderService &orders);
    //! Before every checkout: a sale kept for the retry is stored first.
    void RetryTakenPayments();
    //! The recovery's parts over `orders`.
    checkout::RecoveryParts RecoveryPartsOver(services::IPOSOrderService &orders);
    bool RecoverAbnormalOrder(model::TPosOrder &order, bool showDialogs, const std::string &appealNo, bool paymentFlag);
    //! The buyer's code of an online settlement of `order` through the pay-code dialog.
    bool InputPayCodeForOrder(const model::TPosOrder &order, std::string &code, std::string &payType);
    bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &order);
    int PayOnline(std::unique_ptr<model::TPosOrder> &order,
                  int &step,
                  const std::string &payType,
                  const std::string &payCode,
                  bool fromSaleScreen);
    bool Shortcuts() const { return m_parts.ShortcutsEnabled && m_parts.ShortcutsEnabled(); }
    static std::string RuyiSerial();
    checkout::TPayCodeParts PayCodeParts();
    params::TOnlinePayServices OnlinePayServices();
    checkout::PseudoOrderPayment &PseudoPay();
    services::TPeerOutcome ShowChulianDepositPay(model::TCardDeposit &deposit,
                                                 const checkout::TTerminalCallStarting &starting);
    //! The sale screen's card settlement on the medium.
    bool PayByCard(std::unique_ptr<model::TPosOrder> &order, const std::string &medium);
    bool ShowCouponItemInput();
    //! The other cash income or expense dialog over the till's services.
    bool ShowOtherInOut();
    //! The transaction history and the repair of abnormal orders of earlier days.
    bool ShowFindPosHistory(std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &orderNo);
    void ShowShiftTableOrderRepair();
    //! The refund of a paid order, shown or silent.
    bool Refund(const model::TPosOrder &original,
                model::TPosOrder &refund,
                const model::TPosOrderDetailArray *couponLines,
                bool returnCoupons,
                bool interactive,
                int &cardRefundState);
    //! The refund's road over the order service and the refund journal given.
    checkout::RefundFlowParts RefundPartsOver(services::IPOSOrderService &orders, const checkout::RefundJournal &journal);
    const checkout::TCardTenderPorts &CardPorts() const;
    //! The card tender dialogs' parts, made at the first payment (the session's services are
    //! there by then).
    const checkout::CardTenderParts &CardParts();
    //! The gift-card tender of a payment code that named no card user, settling `order` itself.
    std::optional<int> PayByGiftCardCode(model::TPosOrder &order, const std::string &code, bool version2);

    TillCheckoutParts m_parts;
    devices::TCashDrawerDispatch m_drawer;
    //! The device module's, shared with the sale screen that opens it.
    devices::TPosDisplay &m_display;
    TCheckoutDevices m_devices;
    TCheckoutReceipts m_receipts;
    std::unique_ptr<devices::bankterm::TBankTerminalDispatch> m_ownBank;
    TCheckoutBankTerminal m_bank;
    checkout::PartnerRefunds m_refunds;
    checkout::SettleJournal m_journal;
    // the partner charges of orders not settled yet, in the journal above
    checkout::PartnerChargeJournal m_partnerCharges{m_journal};
    ui::DialogContext m_dialogContext;
    checkout::QtTenderDialogs m_dialogs;
    checkout::QtCardTenderDialogs m_cardDialogs;
    std::unique_ptr<services::IJsonCallerProvider> m_cardCallers;
    std::unique_ptr<services::rpc::ICardSystems> m_giftServer;
    std::unique_ptr<services::rpc::IMemberRpcService> m_members;
    std::unique_ptr<checkout::CardTenderParts> m_cardParts;
    //! The member coupons offered before a card settlement, picked on the touch dialog.
    TTouchOrderCouponChooser m_cardCouponChooser;
    std::shared_ptr<services::IPOSOrderService> m_orders;
    //! The order service of the retry of sales whose commit failed after the payment.
    std::shared_ptr<services::IPOSOrderService> m_retryOrders;
    checkout::TouchPaymentEntry m_payment;
    checkout::OrderSnapshotStore m_snapshots;
    TTillOnlinePayAppeal m_appeal;
    //! The platform-coupon redemption of the abnormal-order recovery, made at its first use.
    std::shared_ptr<checkout::IPlatformCouponRedemption> m_recoveryCoupons;
    // every settle of an order whose online payment may have gone through appeals it first,
    // over the order service of the screen that settles
    checkout::RecoveryPendingAppeal m_pendingAppeal{[this] {
        if (!m_orders)
            m_orders = localdb::GetPOSOrderService(false);
        return RecoveryPartsOver(*m_orders);
    }};
    checkout::TBizPosClientReader m_clients{BizJsonRpcServiceMaker()};
    // The speech and player of the parts, else the checkout's own (before the voice threads
    // that use them).
    std::unique_ptr<TVoiceDevices> m_ownVoice;
    cards::TVoiceThreads m_voice;
    TVoiceSpeechPrompt m_speech;
    ui::QtScheduler m_scheduler{nullptr};
    // The online payments of other operations: results come back on this thread through the
    // receiver; one progress window for every online payment.
    QObject m_onlineReceiver;
    ui::QtDispatcher m_onlineDispatcher{&m_onlineReceiver};
    checkout::OnlinePayProgressModel m_progress;
    std::unique_ptr<QWidget> m_progressWindow;
    // Made at the first payment, when the session and its services are there.
    std::unique_ptr<checkout::OnlinePaymentWorker> m_onlineWorker;
    std::unique_ptr<checkout::PseudoOrderPayment> m_pseudoPay;
    // Sales whose commit failed after the customer paid online: stored at the next idle
    // moment and before the next checkout.
    checkout::TakenPaymentRetry m_retry;
    checkout::CheckoutEntries m_entry;
    std::unique_ptr<checkout::ConfiguredPaymentKeys> m_configuredKeys;
    // The other in/out documents on their way to the business server, made at the first one.
    std::unique_ptr<params::PendingDocumentStore> m_pendingInouts;
};

//! The touch dialogs' hooks of the checkout's questions: the tenant lists and the voice player.
void FillCheckoutDialogHooks(ui::DialogContext &context, platform::IVoicePrompt *voice);

} // namespace shell
