/*
 * Runs the till's checkout: one object owns the drawer, dialogs, journal, snapshots and retry, and
 * builds from them the parts that each payment flow needs. The constructor fills a table of roads
 * with callbacks into this object; the touch, cash, card and online roads first retry payments
 * taken earlier and then start their own flow. Flows that may run while a payment screen is open
 * fetch their own order service, so the screen's is not replaced under it. The card parts, the
 * pseudo-order payer and the recovery's coupon redemption are made at first use and kept. What is
 * handed out refers back to members, so this object must outlive it.
 */
#include "shell/wiring/PaymentWiring.h"

#include "checkout/settle/SettlementCommit.h"
#include "checkout/box/PaymentBoxLink.h"
#include "checkout/cards/CardSettlementFlow.h"
#include "calc/coupons/PlatformRedemption.h"
#include "checkout/coupons/ApplyCouponsForPayType.h"
#include "checkout/history/SettleAbnormal.h"
#include "checkout/cards/GiftCardInputModel.h"
#include "checkout/online/CustomerScanCode.h"
#include "checkout/online/OnlinePaymentFlow.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"
#include "checkout/snapshot/PendingAppealRecovery.h"
#include "checkout/quickcash/QuickCashModel.h"
#include "checkout/views/PartnerPayDialog.h"
#include "checkout/views/OnlinePayProgressWindow.h"
#include "checkout/views/BankInputDialog.h"
#include "checkout/views/ChulianDepositDialog.h"
#include "checkout/views/PayCodeDialog.h"
#include "checkout/views/OtherInOutDialogs.h"
#include "config/AppPaths.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/payment/PseudoOrders.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberReads.h"
#include "params/payment/AllpayParam.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "services/allpay/AllpayRpcService.h"
#include "shell/ConstValue.h"
#include "shell/MainTimers.h"
#include "checkout/views/AfterPayWindows.h"
#include "checkout/views/TFrmCashPayment.h"
#include "checkout/views/TFrmTouchPayment.h"
#include "checkout/views/CouponItemDialogs.h"
#include "checkout/views/DiscountNumberDialog.h"
#include "params/coupons/CouponNumbers.h"
#include "params/layout/TouchLayout.h"
#include "params/session/Guards.h"
#include "params/session/TillRuntime.h"
#include "sale/views/CouponInputView.h"
#include "services/context/HostContext.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "config/PosConfig.h"
#include "model/sales.h"
#include "config/Config.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/SettingsFile.h"
#include "platform/ports/PortMap.h"
#include "platform/sound/IVoicePrompt.h"
#include "services/posorder.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CardSystemRpc.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/RpcRows.h"
#include "shell/wiring/CouponWiring.h"
#include "platform/cards/ISmartCardService.h"
#include "core/TDateTime.h"
#include "shell/DeviceModule.h"
#include "shell/wiring/OnlineSettlementWiring.h"
#include "shell/wiring/PayBoxWiring.h"
#include "shell/wiring/VoiceWiring.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <optional>
#include <utility>

namespace shell {

namespace {

bool TenantListed(const char *list)
{
    // The dialog hooks may ask before a session exists; the answer is then no.
    if (!params::HasSession())
        return false;
    params::ISessionState &session = params::Session();
    return session.TenantLists().Contains(list, session.BookCode());
}

} // namespace

// The tenant hooks ask the lists at every call, so a context made before the session opens answers
// correctly afterwards. The voice is captured as a raw pointer and must outlive the context;
// without a voice playVoice is left as it was.
void FillCheckoutDialogHooks(ui::DialogContext &context, platform::IVoicePrompt *voice)
{
    context.twoAnswerTenant = [] { return TenantListed(config::tenantlist::ConfirmThreeTwoAnswerTenants); };
    context.vendorVoiceTenant = [] { return TenantListed(config::tenantlist::VendorVoiceTenants); };
    if (voice)
        context.playVoice = [voice](const std::string &file) { voice->PlayVoicePrompt(file); };
}

// Called from the constructor's initialiser list to build m_refunds. It may therefore read m_parts
// but must not use any member that is initialised later, beyond taking its address.
checkout::PartnerRefundPorts TTillCheckout::PartnerRefundPortsOf()
{
    checkout::PartnerRefundPorts ports;
    ports.Gift = m_parts.PartnerGift;
    // the checkout's own timers and charge journal (members made after this one: only their
    // addresses are taken here)
    ports.Scheduler = m_parts.PartnerScheduler ? m_parts.PartnerScheduler : &m_scheduler;
    ports.RunUntil = m_parts.PartnerRunUntil;
    // The default wait for a till that supplies none. The condition is tested first, so one that
    // already holds returns at once. After that Qt sleeps until an event comes, which means due()
    // has to turn true through an event such as a timer or a reply; the cashier's windows stay
    // responsive meanwhile.
    if (!ports.RunUntil)
        ports.RunUntil = [](const std::function<bool()> &due) {
            while (!due())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
    ports.Charges = &m_partnerCharges;
    return ports;
}

checkout::ConfiguredPaymentKeys &TTillCheckout::ConfiguredKeys()
{
    // Fetched only when none is held. ScreenParts replaces m_orders before it comes here, so the
    // keys and the screen's settlement share one service.
    if (!m_orders)
        m_orders = localdb::GetPOSOrderService(false);
    // made again for every screen: the order service may have changed
    checkout::ConfiguredKeyParts parts{m_parts.Prompt, m_parts.Registry, *m_orders, m_dialogs, m_refunds};
    // An unset tenant question counts as no, here and for the meal cards.
    parts.ThirdPartyTenant = m_parts.ThirdPartyTenant && m_parts.ThirdPartyTenant();
    parts.MealCardTenant = m_parts.MealCardTenant && m_parts.MealCardTenant();
    parts.Gift = m_parts.PartnerGift;
    // Decided by a plain text search in the configured target: one containing ":8099/api" turns
    // the mode on, one containing ":80/api" leaves it off. Without a configuration the default
    // stays.
    if (m_parts.Config)
        if (auto config = m_parts.Config())
            parts.Port8099Mode = config->ClientBizServer.TargetUrl.find(":8099") != std::string::npos;
    parts.Charges = &m_partnerCharges;
    parts.ShowPartnerInput = [this](checkout::PartnerPayInputModel &dialog) {
        return checkout::RunPartnerPayDialog(dialog, m_dialogContext, m_parts.Parent);
    };
    // The assignment destroys the previous keys, so a reference returned by an earlier call is no
    // longer valid after this one.
    m_configuredKeys = std::make_unique<checkout::ConfiguredPaymentKeys>(std::move(parts));
    return *m_configuredKeys;
}

// Members are initialised in the order the class declares them, not in the order written here.
// m_bank reads m_ownBank and m_voice reads m_ownVoice, so each owner must be declared before its
// reader. The till's own bank terminal is built only when none is supplied, and its own voice
// devices when the speech or the player is missing. Lambdas that are merely stored may name later
// members, because they run after construction.
TTillCheckout::TTillCheckout(TillCheckoutParts parts)
    : m_parts(std::move(parts))
    , m_drawer(devices::TCashDrawerDevices{m_parts.Devices.Connector(), m_parts.Devices.Libraries(), m_parts.Spooler,
                                           m_parts.Devices.Launcher(), m_parts.Devices.Jobs(),
                                           platform::PortMap(platform::SettingsFile::InProgramDir(m_parts.ProgramDir)),
                                           m_parts.ProgramDir})
    , m_display(m_parts.Devices.PoleDisplay())
    , m_devices(m_drawer, m_display, nullptr, m_parts.CustomerScreen)
    , m_ownBank(m_parts.BankTerminal ? nullptr
                                     : MakeTillBankTerminal(m_parts.Devices, m_parts.ProgramDir, &m_parts.Prompt,
                                                            nullptr, *m_parts.RefundNumbers))
    , m_bank(m_parts.BankTerminal ? *m_parts.BankTerminal : *m_ownBank)
    , m_refunds(PartnerRefundPortsOf())
    , m_journal(m_parts.ProgramDir)
    , m_dialogContext([this] {
        // This lambda is called on the spot, while members are still being initialised, so it may
        // use only what is ready by then; m_parts is enough for it.
        ui::DialogContext context;
        context.screenWidth = m_parts.ScreenWidth;
        FillCheckoutDialogHooks(context, m_parts.Voice);
        return context;
    }())
    , m_dialogs(m_dialogContext, m_parts.Parent)
    , m_cardDialogs(m_dialogContext, m_parts.Parent)
    , m_payment([this] { return ScreenParts(); },
                [this](checkout::PaymentScreenModel &screen) {
                    checkout::RunTouchPayment(screen, m_dialogContext, m_parts.Parent);
                })
    , m_snapshots(m_parts.ProgramDir)
    , m_appeal(TillOnlinePayServicesMaker(*m_parts.RefundNumbers))
    , m_ownVoice(m_parts.Speech && m_parts.Player ? nullptr
                                                  : std::make_unique<TVoiceDevices>(m_parts.ProgramDir, &m_parts.Prompt))
    , m_voice(m_parts.Speech ? *m_parts.Speech : m_ownVoice->Speech(),
              m_parts.Player ? *m_parts.Player : m_ownVoice->Player(), m_parts.Log)
    , m_speech(m_voice, m_parts.SpeechReady ? m_parts.SpeechReady
                                            : std::function<bool()>([this] { return m_ownVoice && m_ownVoice->SpeechReady(); }))
    , m_progress([](const std::string &orderNo) { return localdb::GetPOSOrderService(false)->Read(orderNo); })
    , m_progressWindow(std::make_unique<checkout::TAlipayProgressForm>(m_progress))
    , m_retry({m_scheduler, [this] { return CommitParts(); },
               [this](const std::string &orderNo) {
                   // OpenOnlinePaymentsText draws on both the snapshots and the registry. The
                   // order has to leave both, or it would still be listed as open.
                   m_snapshots.Delete(orderNo);
                   m_parts.Registry.ClearPendingAppealOrderNo(orderNo);
               }})
    , m_entry(checkout::CheckoutEntryRoads{
          [this](std::unique_ptr<model::TPosOrder> &order, const std::string &startTender) {
              // Earlier payments get their settlement before a new screen opens.
              // RetryTakenPayments logs a failure instead of passing it on, so a failing retry
              // does not keep the cashier from this payment.
              RetryTakenPayments();
              return m_payment.ShowTouchPayment(order, startTender);
          },
          [this](std::unique_ptr<model::TPosOrder> &order) {
              RetryTakenPayments();
              return ShowCashPayment(order);
          },
          [this](const model::TPosOrder &order) {
              checkout::RunChangeWindow(order, m_scheduler, Shortcuts(), m_dialogContext, m_parts.Parent);
          },
          [this](const std::string &text) {
              // An unset question counts as not forced.
              const bool force = m_parts.ForceEvaluation && m_parts.ForceEvaluation();
              return checkout::RunEvaluationPrompt(text, m_devices, force, m_dialogContext, m_parts.Parent);
          },
          [this](model::TPosOrder &order, bool showDialogs, const std::string &appealNo, bool paymentFlag) {
              return RecoverAbnormalOrder(order, showDialogs, appealNo, paymentFlag);
          },
          [this](std::string &code, std::string &payTypeName, bool checkMemberPay, bool acceptDeviceCodes,
                 double amount) {
              return checkout::InputOnlinePayCode(
                  [this](checkout::PayCodeModel &model) {
                      checkout::RunPayCodeDialog(model, m_dialogContext, m_parts.Parent);
                  },
                  PayCodeParts(), code, payTypeName, checkMemberPay, acceptDeviceCodes, amount);
          },
          [this](model::TCardDeposit &deposit) {
              // Read for every deposit, so a changed configuration applies at once. Without a
              // configuration both the customer-scan mode and the shortcuts are off.
              const auto pos = config::GetRetailPosConfig();
              return checkout::ShowBankInputForDeposit(
                  [this](checkout::BankInputModel &model) {
                      checkout::RunBankInputDialog(model, m_dialogContext, m_parts.Parent);
                  },
                  m_parts.Prompt, deposit, pos && pos->MisAllinPay.AlipayType == checkout::kCustomerScanMode,
                  pos && pos->PosOption.EnableShortcut);
          },
          [this](model::TPosOrder &order, const std::string &payTypeName) {
              return checkout::CreateCustomerScanCode(OnlinePayServices(), m_parts.Prompt, m_devices, order,
                                                      payTypeName);
          },
          [this](std::unique_ptr<model::TPosOrder> order, const std::string &payTypeName,
                 std::function<void(checkout::TPseudoPayResult)> done) {
              // Fetching the payer can throw, for instance when online payment is not connected.
              // The pointer keeps that step inside the try and the payment itself outside it.
              checkout::PseudoOrderPayment *payment = nullptr;
              try {
                  payment = &PseudoPay();
              } catch (const std::exception &e) {
                  // The caller learns the outcome through done, so a payer that cannot be made is
                  // reported there too, with the exception's text as both code and message. done
                  // runs before this road returns false.
                  checkout::TPseudoPayResult refused;
                  refused.Code = refused.Message = e.what();
                  done(std::move(refused));
                  return false;
              }
              return payment->PayPseudoOrderOnline(std::move(order), payTypeName, std::move(done));
          },
          [this](model::TCardDeposit &deposit, const checkout::TTerminalCallStarting &starting) {
              return ShowChulianDepositPay(deposit, starting);
          },
          [this](std::unique_ptr<model::TPosOrder> &order, int &step, const std::string &payType,
                 const std::string &payCode, bool fromSaleScreen) {
              RetryTakenPayments();
              return PayOnline(order, step, payType, payCode, fromSaleScreen);
          }})
{
    // Filled here for the coupon step of PayByCard: a chooser without a prompt would decline every
    // choice.
    m_cardCouponChooser.Prompt = &m_parts.Prompt;
    m_cardCouponChooser.Parent = m_parts.Parent;
    // the partner card programmes' refunds
    m_entry.Roads().PartnerRefunds = &m_refunds;
    // the stored-value card settlement of the sale screen and its medium choice
    m_entry.Roads().CardSettlement = [this](std::unique_ptr<model::TPosOrder> &order, const std::string &medium) {
        RetryTakenPayments();
        return PayByCard(order, medium);
    };
    // Asks for the medium alone; the settlement is the CardSettlement road, which receives the
    // chosen medium as an argument.
    m_entry.Roads().CardStorage = [this] { return checkout::ChooseCardStorage(CardPorts(), m_parts.Prompt); };
    // the item-coupon redemption: each code settled as an order of its own
    m_entry.Roads().CouponItemInput = [this] { return ShowCouponItemInput(); };
    // the other cash income or expense of the shift
    m_entry.Roads().OtherInOut = [this] { return ShowOtherInOut(); };
    m_entry.Roads().FindPosHistory = [this](std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &no) {
        return ShowFindPosHistory(order, kind, no);
    };
    // the refund of a paid order along its original route
    m_entry.Roads().Refund = [this](const model::TPosOrder &original, model::TPosOrder &refund,
                                    const model::TPosOrderDetailArray *couponLines, bool returnCoupons,
                                    bool interactive, int &cardRefundState) {
        return Refund(original, refund, couponLines, returnCoupons, interactive, cardRefundState);
    };
}

// Settles an order that is ready as it stands, without opening the drawer or printing. The caller
// gets the saved order, or null when it was not settled.
std::unique_ptr<model::TPosOrder> TTillCheckout::SettlePreparedOrder(model::TPosOrder &order)
{
    RetryTakenPayments();
    // Held in a local because the settlement parts refer to the service and both runs of
    // SettlementCommit below use them.
    auto orders = localdb::GetPOSOrderService(false);
    const checkout::SettlementParts parts = CommitPartsOver(*orders);
    checkout::SettleRequest request;
    request.OpenDrawer = false;
    request.Print = false;
    checkout::CommitResult result = checkout::SettlementCommit(parts).Run(order, request);
    // A settlement with a warning is still a settlement, so the saved order is returned for both.
    if (result.Status == checkout::CommitStatus::Settled || result.Status == checkout::CommitStatus::SettledWithWarning)
        return std::move(result.Saved);
    // Three outcomes part here. A refused order is left alone, an order kept for retry must stay
    // because the retry still needs it, and any other failure is discarded under its order number.
    if (result.Status != checkout::CommitStatus::Refused && !result.KeptForRetry)
        checkout::SettlementCommit(parts).DiscardFailed(order.OrderNo);
    return nullptr;
}

// Gathers the parts of the item-coupon dialog as locals and lends them to the model by raw
// pointer. They are declared before the model and the dialog runs inside this call, so they last
// until it closes.
bool TTillCheckout::ShowCouponItemInput()
{
    RetryTakenPayments();
    static const core::SystemClock clock;
    params::ISessionState &session = params::Session();
    auto orders = localdb::GetPOSOrderService(false);
    const checkout::SettlementParts commitParts = CommitPartsOver(*orders);
    auto provider = services::rpc::HostCallerProvider();
    auto platforms = services::rpc::CoPlatformCoupons::Create(*provider);
    calc::coupons::PlatformRedemptionContext redemption{
        *platforms, m_parts.Prompt, clock, session.BookCode(), session.BranchNum(),
        calc::coupons::ShowsOrderRedemptionProgress(ItemBroadcastApplying()), {}};
    const std::unique_ptr<params::PendingDocumentStore> couponTrace = TillCouponTrace();
    // The context borrows the trace store; couponTrace owns it until the dialog has closed.
    redemption.Trace = couponTrace.get();
    sale::TTouchThirdCouponChooser chooser(m_parts.Parent);

    checkout::TCouponItemRedeemEnv env;
    env.Prompt = &m_parts.Prompt;
    env.Clock = &clock;
    env.Session = &session;
    env.Remote = platforms.get();
    env.Chooser = &chooser;
    // The parameters from here on are optional: a missing resource, configuration or sale
    // parameter leaves the default of the field.
    if (const auto resource = params::GetThirdPartyCouponResource())
        env.ThirdPartyPlatforms = resource->BranchResourceParam;
    if (const auto pos = session.PosConfig())
        env.DefaultCouponType = pos->PosOption.DefaultCouponType;
    if (const auto sale = params::GetPosSaleParam())
        env.AskBeforePrinting = sale->ShowPrintTips;
    env.ShortcutsEnabled = Shortcuts();
    // The storehouse number and the online check both come from the host. Without one they stay
    // unset.
    if (services::HasHost()) {
        env.StorehouseNum = services::Host().RoContext().GetStorehouseNum();
        env.CheckOnline = [this] { return params::CheckOnlineState(services::Host().RoContext(), m_parts.Prompt); };
    }
    env.Orders = orders.get();
    env.CommitParts = &commitParts;
    env.Redemption = &redemption;
    // Captures nothing, so it can be copied into both the redemption and the item choice below. A
    // missing item service gives null, the same answer as a null from the service itself.
    const auto readGrade = [](std::int64_t gradeNum) -> std::unique_ptr<model::TPosItemGrade> {
        const auto service = localdb::GetAppPOSItemService(false);
        return service ? service->ReadPosItemGrade(static_cast<std::int32_t>(gradeNum)) : nullptr;
    };
    env.ReadPosItemGrade = readGrade;
    const auto layout = params::GetTouchFormStyle();
    // OrderJin and the UserJinPrice used below are separate switches of the same layout; without a
    // layout both are off.
    env.OrderJin = layout && layout->OrderJin;
    // Runs while the coupon dialog is open and builds a model for each coupon. The layout is the
    // one read when the dialog opened, while the weight unit and the shortcut switch are asked
    // again.
    env.ChooseItems = [this, layout, readGrade](const model::TTicketParam &coupon, const std::string &code) {
        checkout::TTouchSelectItemEnv choiceEnv;
        choiceEnv.Prompt = &m_parts.Prompt;
        choiceEnv.ReadPosItemGrade = readGrade;
        choiceEnv.JinPrice = layout && layout->UserJinPrice;
        choiceEnv.JinUnit = params::TillRuntime().WeightUnitText();
        choiceEnv.ShortcutsEnabled = Shortcuts();
        checkout::TTouchSelectItemModel choice(choiceEnv, coupon, code);
        return checkout::RunTouchSelectItemDialog(choice, m_dialogContext, m_parts.Parent);
    };
    checkout::TCouponItemRedeemModel model(env);
    return checkout::RunCouponItemInputDialog(model, m_dialogContext, m_parts.Parent);
}

bool TTillCheckout::ShowOtherInOut()
{
    static const core::SystemClock clock;
    // Made at the first use and kept for later dialogs. The store outlives this call, which is why
    // the clock given to it is static and not an ordinary local.
    if (!m_pendingInouts)
        m_pendingInouts = std::make_unique<params::PendingDocumentStore>(config::AppPaths(m_parts.ProgramDir), clock);
    checkout::TOtherInOutEnv env;
    env.Prompt = &m_parts.Prompt;
    env.Entry = &m_entry;
    env.Devices = &m_devices;
    env.Receipts = &m_receipts;
    env.Pending = m_pendingInouts.get();
    env.Biz = [] { return std::shared_ptr<services::IBizJsonRpcService>(services::CoBizJsonRpcService::Create()); };
    env.LocalInouts = [] { return localdb::GetOtherInoutService(false); };
    // Bill numbers run under a key of their own, apart from the order numbers, and are counted per
    // book, branch and business day.
    env.DrawBillNo = [](const std::string &book, int branch, const std::string &bizday) {
        return localdb::GetPOSOrderService(false)->GenerateBizdayKey("OTHER_INOUT", "OTHER_INOUT_BILL_NO", book,
                                                                     branch, bizday);
    };
    // a payment taken up after a restart may have been a code the customer can still pay, and the
    // document keeps no mode: its "not paid" is believed only once that code is closed
    env.CheckOnlinePayResult = [this](const std::string &payNo) {
        return params::OnlinePayQueries(OnlinePayServices()).ReadBackPaymentMadeIn(payNo, std::nullopt, std::string());
    };
    env.PseudoTill = [] { return params::TillPseudoOrderContext(); };
    env.InputSpecialNumber = [this](double &amount) {
        return checkout::InputSpecialNumber(amount, m_scheduler, Shortcuts(), m_dialogContext, m_parts.Parent);
    };
    env.MachineId = [] { return platform::MachineId(); };
    env.ShortcutsEnabled = Shortcuts();
    checkout::OtherInOutModel model(std::move(env));
    return checkout::RunOtherInOutDialog(model, m_dialogContext, m_parts.Parent);
}

const checkout::TCardTenderPorts &TTillCheckout::CardPorts() const
{
    // Without ports an empty set is returned. It is static because the caller receives a reference
    // that must stay valid after the return.
    static const checkout::TCardTenderPorts none;
    return m_parts.CardPorts ? *m_parts.CardPorts : none;
}

bool TTillCheckout::PayByCard(std::unique_ptr<model::TPosOrder> &order, const std::string &medium)
{
    // A null order is answered before any service is fetched.
    if (!order)
        return false;
    // its own order service: the payment screen it may open for the rest keeps the one it
    // settles with
    const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
    checkout::CardSettlementParts parts{CommitPartsOver(*orders), CardPorts()};
    // The card flow comes back to this object for a gift-card code. PayByGiftCardCode then fetches
    // an order service of its own instead of using the one above.
    parts.GiftCardCode = [this](model::TPosOrder &sale, const std::string &code, bool version2) {
        return PayByGiftCardCode(sale, code, version2);
    };
    // the member's coupons the card may take are offered before the card pays
    parts.CouponStep = [this](model::TPosOrder &sale) {
        return checkout::ApplyCouponsForPayType(sale, "储值卡", "",
                                                MemberCouponStepPorts(m_parts.Prompt, m_cardCouponChooser));
    };
    // a cancelled card input puts the order back on the payment box
    parts.ReturnPaymentBox = [devices = m_parts.PaymentDevices ? m_parts.PaymentDevices() : nullptr](
                                 const model::TPosOrder &sale) {
        // The devices were captured when the card payment began, so the link found here belongs to
        // the same till devices throughout. No devices and no link both end in null.
        checkout::box::TPaymentBoxLink *link = devices ? devices->BoxLink.get() : nullptr;
        // The page is sent only for a mode above 0 and a ready box. With mode 0, or a box that is
        // not ready, the cancelled input leaves the box as it is.
        if (link && link->Mode() > 0 && link->Ready())
            link->Send(services::json::paybox::TBpaasShowJson::OrderSkuShowJson(&sale, link->Mode(), link->Context()));
    };
    const auto pos = config::GetRetailPosConfig();
    parts.VoiceSpeak = pos && pos->PosOption.VoiceSpeak;
    parts.Speech = &m_speech;
    return checkout::PayByCardWithTouchPayment(std::move(parts), m_payment, order, medium);
}

// Built at the first call and kept, so later screens get the same reference. The callers, the gift
// server and the member client are members too, because the parts point at the servers and the
// servers were made from *m_cardCallers.
const checkout::CardTenderParts &TTillCheckout::CardParts()
{
    if (!m_cardParts) {
        static const core::SystemClock clock;
        // Comes first: the gift server and the member client below are both made from it.
        m_cardCallers = services::rpc::HostCallerProvider();
        m_giftServer = services::rpc::CoCardSystems::Create(*m_cardCallers, GiftCardSignKey(), clock);
        m_members = services::rpc::CoMemberRpcService::Create(*m_cardCallers);
        m_cardParts = std::make_unique<checkout::CardTenderParts>(checkout::CardTenderParts{m_parts.Prompt, CardPorts()});
        m_cardParts->Identify = checkout::CardIdentifyOver(CardPorts(), m_parts.Prompt);
        // A card service is created for each reading and released right after it.
        m_cardParts->ReadCardData = [](bool beep) {
            return platform::CardServiceFactory().CreateCardService()->ReadCardData(beep);
        };
        // Raw pointers: ownership stays with m_giftServer and m_members, which must not be
        // replaced while the card parts are in use.
        m_cardParts->GiftServer = m_giftServer.get();
        m_cardParts->Members = m_members.get();
    }
    return *m_cardParts;
}

// Chooses between the two versions of the gift-card settlement. An empty optional says that the
// order was not stored; a stored one gives 1.
std::optional<int> TTillCheckout::PayByGiftCardCode(model::TPosOrder &order, const std::string &code, bool version2)
{
    const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
    const checkout::GiftCardSettleParts parts{CardParts(), CommitPartsOver(*orders)};
    const bool stored = version2 ? checkout::PayOrderByGiftCardCodeV2(parts, order, code)
                                 : checkout::PayOrderByGiftCardCode(parts, order, code);
    if (!stored)
        return std::nullopt;
    return 1;
}

// The parts refer to the order service and to members of this object. The caller has to keep the
// service alive as long as the parts, which is why the callers fetch it into a local or a member
// first.
checkout::SettlementParts TTillCheckout::CommitPartsOver(services::IPOSOrderService &orders)
{
    checkout::SettlementParts parts{orders, m_journal, m_devices, m_receipts, m_parts.Services, m_parts.Prompt};
    parts.Registry = &m_parts.Registry;
    return parts;
}

// Each call replaces m_retryOrders, so parts from an earlier call must not be used after a new
// one.
checkout::SettlementParts TTillCheckout::CommitParts()
{
    // The retry runs at an idle moment, possibly while a payment screen is open: it keeps its
    // own order service, so the screen's is never replaced under it.
    m_retryOrders = localdb::GetPOSOrderService(false);
    return CommitPartsOver(*m_retryOrders);
}

// The reversal is lent to the recovery for this one call, together with an order service that
// lives equally long.
services::TPeerOutcome TTillCheckout::RecoverPendingPayment(model::TPosOrder &order, const std::string &appealNo)
{
    const auto orders = localdb::GetPOSOrderService(false);
    checkout::AllpayOnlinePayReversal reversal(OnlinePayServices(), m_appeal);
    return checkout::RecoverPendingPayment(RecoveryPartsOver(*orders), &reversal, order, appealNo);
}

// Needs no order and no order service, unlike RecoverPendingPayment: it works from what the
// given-up payment carries itself.
services::TPeerOutcome TTillCheckout::GiveBackGivenUpPayment(const checkout::GivenUpOnlinePayment &payment)
{
    checkout::AllpayOnlinePayReversal reversal(OnlinePayServices(), m_appeal);
    return checkout::GiveBackGivenUpPayment(m_appeal, &reversal, payment);
}

std::string TTillCheckout::OpenOnlinePaymentsText() const
{
    // Joins what the registry and the snapshots know, so a payment recorded in one of them can
    // still appear in the text.
    return checkout::OpenOnlinePaymentsText(checkout::OpenOnlinePayments(m_parts.Registry, m_snapshots));
}

void TTillCheckout::RetryTakenPayments()
{
    try {
        // Runs before the caller's own payment, which must go on whatever happens here. An
        // exception is therefore written to the log and not passed on.
        m_retry.RunNow();
    } catch (const std::exception &e) {
        core::LogError(std::string("支付后补结账失败：") + e.what());
    }
}

services::TPeerOutcome TTillCheckout::ShowChulianDepositPay(model::TCardDeposit &deposit,
                                                            const checkout::TTerminalCallStarting &starting)
{
    const auto pos = config::GetRetailPosConfig();
    // One of the two is there: the constructor makes the till's own terminal exactly when none was
    // supplied.
    devices::bankterm::TBankTerminalDispatch &terminal = m_parts.BankTerminal ? *m_parts.BankTerminal : *m_ownBank;
    // The charge callback captures the terminal and the caller's starting hook by reference. That
    // holds because the deposit dialog is shown and closed within this call.
    checkout::TChulianDepositParts parts{m_parts.Prompt, params::Session().Memos().PayCode,
                                         [&terminal, &starting](const std::string &payTypeName,
                                                                const std::string &payCode,
                                                                const std::string &depositFid, double amount) {
                                             checkout::TChulianCharge charge;
                                             // The terminal writes its trace number here. The
                                             // charge passed back to the dialog carries the
                                             // outcome and the message.
                                             std::string trace;
                                             charge.Outcome =
                                                 terminal.ChulianPayDepositCode(payTypeName, payCode, depositFid,
                                                                                amount, trace, charge.Message, starting);
                                             return charge;
                                         }};
    parts.CustomerScans = pos && pos->MisAllinPay.AlipayType == checkout::kCustomerScanMode;
    parts.EnableShortcut = pos && pos->PosOption.EnableShortcut;
    return checkout::ShowChulianDepositPay(
        [this](checkout::ChulianDepositPayModel &model) {
            checkout::RunChulianDepositDialog(model, m_dialogContext, m_parts.Parent);
        },
        std::move(parts), deposit);
}

params::TOnlinePayServices TTillCheckout::OnlinePayServices()
{
    // Throws instead of returning empty services. PayOnline shows the text and answers cancelled,
    // and the pseudo-order road turns it into a refused result.
    if (m_parts.RefundNumbers == nullptr)
        throw core::Exception("在线支付尚未接入");
    return TillOnlinePayServicesMaker(*m_parts.RefundNumbers)();
}

// Creates the worker and the payer at the first use and keeps them, so the services and the serial
// read then stay in force. If OnlinePayServices throws, m_pseudoPay is still empty and the next
// call tries again.
checkout::PseudoOrderPayment &TTillCheckout::PseudoPay()
{
    if (!m_pseudoPay) {
        // Made before the payer, which holds a reference to it.
        m_onlineWorker = std::make_unique<checkout::OnlinePaymentWorker>(OnlinePayServices(), m_onlineDispatcher,
                                                                         &ConstValues().AggregatedPayInitialised);
        m_pseudoPay = std::make_unique<checkout::PseudoOrderPayment>(checkout::TPseudoPayParts{
            m_scheduler, *m_onlineWorker, m_progress, m_parts.Prompt, m_devices, OnlinePayServices(), RuyiSerial()});
    }
    return *m_pseudoPay;
}

// Collects the settings and look-ups for one pay-code dialog. It is called anew for each dialog,
// so configuration changes reach the next one; a session must exist.
checkout::TPayCodeParts TTillCheckout::PayCodeParts()
{
    params::ISessionState &session = params::Session();
    checkout::TPayCodeParts parts{m_parts.Prompt, session.Memos().PayCode};
    // Without a configuration the mode, the serial and the switches keep the defaults of the
    // struct, and the rest below is filled all the same.
    if (const auto pos = session.PosConfig()) {
        parts.Mode = pos->MisAllinPay.AlipayType;
        parts.RuyiSerial = pos->MisAllinPay.AlipaySn;
        parts.EnableShortcut = pos->PosOption.EnableShortcut;
        parts.OnlineOpenEnable = pos->PosOption.OnlineOpenEnable;
        parts.VoiceSpeak = pos->PosOption.VoiceSpeak;
    }
    parts.BookCode = session.BookCode();
    parts.TenantLists = &session.TenantLists();
    // While the payment types are not loaded no type counts as usable.
    parts.PaymentTypeUsable = [](const std::string &name, int purpose) {
        const auto types = params::GetPosPaymentTypeParams();
        return types && params::IsPaymentTypeUsable(*types, name, purpose);
    };
    parts.ReadMemberByPayCode = [](const std::string &payCode) { return params::ReadMemberByPayCode(payCode); };
    parts.GetSigns = [this](const std::string &userName, const std::string &cardId) {
        const params::TOnlinePayServices services = OnlinePayServices();
        const auto param = params::GetAllpayParam();
        return services.Allpay()->GetSignsV2(param->AppID, param->Secret, services.BookCode, services.BranchNum,
                                             userName, cardId);
    };
    parts.AllpayInitialised = &ConstValues().AggregatedPayInitialised;
    parts.LoadAllpayParams = [] {
        params::GetAllpayParam();
        params::GetCardParameter();
    };
    parts.Speech = &m_speech;
    parts.Voice = m_parts.Voice;
    // Without a supplier the dialog has no box or palm and keeps its default devices.
    if (m_parts.PayCodeDevices)
        parts.Devices = m_parts.PayCodeDevices();
    return parts;
}

std::string TTillCheckout::RuyiSerial()
{
    const auto pos = config::GetRetailPosConfig();
    return pos ? pos->MisAllinPay.AlipaySn : std::string();
}

bool TTillCheckout::RecoverAbnormalOrder(model::TPosOrder &order,
                                         bool showDialogs,
                                         const std::string &appealNo,
                                         bool paymentFlag)
{
    // its own order service: a screen that runs it keeps the one it settles with
    const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
    checkout::AbnormalOrderRecovery recovery(RecoveryPartsOver(*orders));
    return recovery.RecoverAbnormalOrder(order, showDialogs, appealNo, paymentFlag);
}

// Assembles what a recovery needs over the given order service, which the caller must keep alive.
// The coupon redemption is not made per call: the first recovery that runs with a session creates
// it, and later ones share it.
checkout::RecoveryParts TTillCheckout::RecoveryPartsOver(services::IPOSOrderService &orders)
{
    checkout::RecoveryParts parts{m_parts.Prompt, m_parts.Registry, m_devices,   m_receipts, m_parts.Services,
                                  m_journal,      orders,           m_snapshots, m_appeal};
    parts.AlipayType = [] {
        const auto pos = config::GetRetailPosConfig();
        return pos ? pos->MisAllinPay.AlipayType : std::string();
    };
    // An order whose online payment the recovery confirms has its platform coupons redeemed
    // and is settled, as the transaction history settles it: never voided with its money taken.
    if (!m_recoveryCoupons && params::HasSession()) {
        // Keeps the whole chain behind one redemption together. Members are destroyed from the
        // last to the first, so Redeem goes before Context, Context before Trace and Remote, and
        // Remote before Callers: each one before what it refers to. Changing the order of these
        // fields would break that.
        struct TRecoveryCoupons
        {
            std::unique_ptr<services::IJsonCallerProvider> Callers;
            std::unique_ptr<services::rpc::IPlatformCoupons> Remote;
            std::unique_ptr<params::PendingDocumentStore> Trace;
            std::unique_ptr<calc::coupons::PlatformRedemptionContext> Context;
            std::unique_ptr<checkout::OrderCouponRedemption> Redeem;
        };
        // Static because the context built with it is kept in m_recoveryCoupons long after this
        // call has returned.
        static const core::SystemClock clock;
        auto held = std::make_shared<TRecoveryCoupons>();
        held->Callers = services::rpc::HostCallerProvider();
        held->Remote = services::rpc::CoPlatformCoupons::Create(*held->Callers);
        held->Context = std::make_unique<calc::coupons::PlatformRedemptionContext>(calc::coupons::PlatformRedemptionContext{
            *held->Remote, m_parts.Prompt, clock, params::Session().BookCode(), params::Session().BranchNum(),
            calc::coupons::ShowsOrderRedemptionProgress(ItemBroadcastApplying()), {}});
        held->Trace = TillCouponTrace();
        // Set after the context exists, as its trace field starts empty. The store itself stays
        // owned by held.
        held->Context->Trace = held->Trace.get();
        held->Redeem = std::make_unique<checkout::OrderCouponRedemption>(*held->Context);
        checkout::IPlatformCouponRedemption *redeem = held->Redeem.get();
        // This shared_ptr points at the redemption but shares ownership of the whole struct. The
        // member can thus have the plain interface type, and the callers, remote, trace and
        // context live exactly as long as it does.
        m_recoveryCoupons = std::shared_ptr<checkout::IPlatformCouponRedemption>(held, redeem);
    }
    // Null when no session has been there yet; a redemption made earlier is used again.
    parts.Coupons = m_recoveryCoupons.get();
    return parts;
}

bool TTillCheckout::InputPayCodeForOrder(const model::TPosOrder &order, std::string &code, std::string &payType)
{
    // The input reports these two flags as well, but this caller hands back just the code and the
    // payment type, so they end here.
    bool deviceMember = false;
    bool fromDevice = false;
    // Asks for order.OrderBalance. The member flag is true for an order that has a CustomerId and
    // false for one without.
    return checkout::InputOnlinePayCodeForOrder(
        [this](checkout::PayCodeModel &model) { checkout::RunPayCodeDialog(model, m_dialogContext, m_parts.Parent); },
        PayCodeParts(), order, code, payType, !order.CustomerId.empty(), deviceMember, fromDevice, order.OrderBalance);
}

// Turns the flow, which answers through a callback, into a call that waits for the result. The
// flow works on a copy; the caller's order is replaced only after a successful payment, and step
// is written once the flow has answered. It may run from the sale screen or from inside an open
// payment screen.
int TTillCheckout::PayOnline(std::unique_ptr<model::TPosOrder> &order,
                             int &step,
                             const std::string &payType,
                             const std::string &payCode,
                             bool fromSaleScreen)
{
    // Without an order the answer is cancelled and step keeps the caller's value.
    if (!order)
        return checkout::kOnlinePayCancelled;
    checkout::PseudoOrderPayment *payer = nullptr;
    params::TOnlinePayServices services;
    // Nothing has been charged at this point, so a failure here can be shown to the cashier and
    // answered as cancelled. The payer is fetched through a pointer so that it can be used after
    // the try.
    try {
        payer = &PseudoPay();
        services = OnlinePayServices();
    } catch (const std::exception &e) {
        m_parts.Prompt.message(core::Format("线上支付失败：%s", e.what()));
        return checkout::kOnlinePayCancelled;
    }
    // its own order service: the payment screen whose online key runs it keeps the one it
    // settles with
    const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
    // Recovery and reversal are lent to the flow by address. They are declared before it, and so
    // are destroyed after it.
    checkout::AbnormalOrderRecovery recovery(RecoveryPartsOver(*orders));
    checkout::AllpayOnlinePayReversal reversal(services, m_appeal);
    // the member and device steps live for this settlement (their questions open over the
    // checkout's window)
    const TOnlineSettlementEnv stepsEnv{m_parts.Prompt,
                                        m_devices,
                                        services,
                                        m_dialogContext,
                                        m_parts.Parent,
                                        m_parts.PaymentDevices ? m_parts.PaymentDevices() : nullptr,
                                        platform::MachineId(),
                                        [this] { return PayCodeParts(); },
                                        [this](checkout::PayCodeModel &model) {
                                            checkout::RunPayCodeDialog(model, m_dialogContext, m_parts.Parent);
                                        },
                                        m_parts.Voice,
                                        m_parts.Jobs};
    // Declared after stepsEnv on purpose: the callbacks in the steps keep references to that
    // environment, so the steps have to be destroyed first.
    std::unique_ptr<TOnlineSettlementSteps> steps;
    try {
        steps = MakeOnlineSettlementSteps(stepsEnv);
    } catch (const std::exception &e) {
        // without its member step the settlement still pays the order as it is
        core::LogError(std::string("线上结算会员步骤不可用：") + e.what());
    }
    // The settlement parts and the flow share the one order service fetched above. The steps may
    // be null after a failure, hence the test before each of their pointers is taken.
    checkout::OnlinePaymentFlowParts flowParts{m_parts.Prompt, m_parts.Registry, m_devices, *orders, m_snapshots,
                                               *payer, m_appeal, CommitPartsOver(*orders),
                                               [] {
                                                   // Asked when the flow wants to know, not now. Both
                                                   // the AppID and the Secret have to be filled, the
                                                   // same rule the settlement steps apply to these
                                                   // parameters.
                                                   const auto param = params::GetAllpayParam();
                                                   return param && !param->AppID.empty() && !param->Secret.empty();
                                               },
                                               steps ? steps->Member.get() : nullptr, &recovery, &reversal,
                                               [] { return platform::MachineId(); }};
    if (const auto pos = config::GetRetailPosConfig()) {
        flowParts.SettleOptions.OnlineEnable = pos->PosOption.OnlineEnable;
        flowParts.SettleOptions.VoiceSpeak = pos->PosOption.VoiceSpeak;
    }
    const auto sale = params::GetPosSaleParam();
    flowParts.SettleOptions.ShowPrintTips = sale && sale->ShowPrintTips;
    flowParts.Speech = &m_speech;
    flowParts.Voice = m_parts.Voice;
    // The order number is not needed: arming applies to the retry as a whole, which finds its
    // orders itself.
    flowParts.KeptForRetry = [this](const std::string &) { m_retry.Arm(); };
    flowParts.Refunds = &m_refunds;
    // The flow received the service by reference as well; this share keeps it alive for whoever
    // holds the owner.
    flowParts.OrdersOwner = orders;
    flowParts.Gift = [] { return services::rpc::CoGiftRpcService::Create(); };
    flowParts.DeviceStep = steps ? steps->DeviceStep.get() : nullptr;
    flowParts.CustomerScans = params::OnlinePayQueries(services).CustomerScans();
    checkout::OnlinePaymentFlow flow(std::move(flowParts));
    // the sale screen waits for the answer; the flow's timers and the worker's result run
    // in this loop
    std::optional<checkout::OnlinePayOutcomeOfFlow> got;
    // A nested loop: timers and results are delivered while this function waits, so other handlers
    // of the till can run before it returns.
    QEventLoop loop;
    // Clone returns a base type, so the pointer is released, cast to TPosOrder and wrapped again.
    // The copy leaves the caller's order as it was when the payment is cancelled or fails.
    flow.PayOnline(std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(order->Clone().release())),
                   payType, payCode, fromSaleScreen, [&got, &loop](checkout::OnlinePayOutcomeOfFlow outcome) {
                       // The outcome is stored before the loop is told to stop, so it is there
                       // when exec returns. Both captures are by reference to locals of this
                       // function, which waits for the answer.
                       got = std::move(outcome);
                       loop.quit();
                   });
    // The flow may answer before PayOnline returns, for instance when it refuses at once. quit()
    // then had no running loop to stop, and exec() would wait for a second answer that does not
    // come.
    if (!got)
        loop.exec();
    step = got->Step;
    // Two conditions guard the caller's order: the payment succeeded and the flow gave an order
    // back. In the other cases the caller keeps its own, and the result code says what happened.
    if (got->Result == checkout::kOnlinePayPaid && got->Order)
        order = std::move(got->Order);
    return got->Result;
}

bool TTillCheckout::ShowCashPayment(std::unique_ptr<model::TPosOrder> &order)
{
    // The order is still the caller's here; a null one or one that may not be paid in cash is
    // answered with false and left unchanged.
    if (!order || !checkout::QuickCashModel::MayPayInCash(*order, m_parts.Prompt))
        return false;
    m_orders = localdb::GetPOSOrderService(false);
    checkout::QuickCashParts parts{m_parts.Prompt, m_parts.Registry, m_devices, m_receipts, m_parts.Services,
                                   m_journal,      *m_orders,        m_speech,  m_parts.ProgramDir};
    const auto pos = config::GetRetailPosConfig();
    parts.VoiceSpeak = pos && pos->PosOption.VoiceSpeak;
    parts.ShortcutsEnabled = Shortcuts();
    // The same m_pendingAppeal is given to the touch payment screen, so both screens work with one
    // pending state.
    parts.PendingAppeal = &m_pendingAppeal;
    // the screen works on the caller's order itself (the checkout routine keeps the copy a
    // cancelled payment restores), and hands it back as it left it when it did not settle it
    checkout::QuickCashModel screen(std::move(parts), std::move(order));
    checkout::RunCashPayment(screen, Shortcuts(), m_dialogContext, m_parts.Parent);
    // The caller's pointer has been empty since the order moved into the screen, so both ways out
    // must fill it again. A settled order comes from TakeOrder and gives true. After a cancel
    // TakeOrder gives null, ReleaseOrder returns the unsettled order, and the answer is false.
    if (std::unique_ptr<model::TPosOrder> settled = screen.TakeOrder()) {
        order = std::move(settled);
        return true;
    }
    order = screen.ReleaseOrder();
    return false;
}

// Defined in the source file, where the included types are complete, as a unique_ptr member needs
// in order to delete what it owns.
TTillCheckout::~TTillCheckout() = default;

// Hands over a way to make the service and not a service, so a client is created each time the
// reader calls it.
checkout::TBizPosClientReader::ServiceMaker BizJsonRpcServiceMaker()
{
    return [] { return services::CoBizJsonRpcService::Create(); };
}

// Builds the parts of one touch payment screen. m_orders is replaced first, because the settlement
// parts and the configured keys below both refer to the service it holds.
checkout::PaymentScreenParts TTillCheckout::ScreenParts()
{
    // the order service of the moment: the till may have switched between local and remote
    m_orders = localdb::GetPOSOrderService(false);
    checkout::PaymentScreenOptions options;
    // Without a configuration the options keep their defaults.
    if (m_parts.Config)
        if (auto config = m_parts.Config()) {
            options.PayHide = config->ClientBizServer.PayHide;
            options.PayBranchs = config->ClientBizServer.PayBranchs;
        }
    checkout::PaymentSettleParts settle{m_parts.Prompt, m_parts.Registry, m_devices, m_receipts,
                                        m_bank,         m_parts.Services, m_journal, *m_orders};
    checkout::PaymentScreenParts screen{std::move(settle), m_dialogs, m_refunds, std::move(options)};
    // Set after the settlement parts were moved into the screen: from here on screen.Settle is the
    // copy in use, and settle must not be read again.
    screen.Settle.PendingAppeal = &m_pendingAppeal;
    // the member-card tenders: their keys show once the member-card screens fill the ports
    screen.Cards.Parts = &CardParts();
    screen.Cards.Dialogs = &m_cardDialogs;
    screen.Clients = &m_clients;
    screen.Scheduler = &m_scheduler;
    // Must follow the new m_orders above, since ConfiguredKeys uses the service already held and
    // fetches one only when there is none.
    screen.ConfiguredKeys = &ConfiguredKeys();
    screen.InputDiscountNumber = [this](double &value, bool &isRate) {
        // Stays empty without a session or a configuration, and the dialog is then opened with an
        // empty default type. It is read for each input, so a session opened later is taken into
        // account.
        std::string defaultType;
        if (params::HasSession())
            if (const auto pos = params::Session().PosConfig())
                defaultType = pos->PosOption.DefaultDiscountType;
        return checkout::InputDiscountNumber(value, isRate, defaultType, Shortcuts(), m_parts.Prompt, m_dialogContext,
                                             m_parts.Parent);
    };
    screen.Online.InputPayCode = [this](const model::TPosOrder &order, std::string &code, std::string &payType) {
        return InputPayCodeForOrder(order, code, payType);
    };
    // the same online settlement the sale screen's scanned code reaches
    screen.Online.PayOnline = [this](std::unique_ptr<model::TPosOrder> &order, int &step, const std::string &payType,
                                     const std::string &code) { return PayOnline(order, step, payType, code, false); };
    return screen;
}

} // namespace shell
