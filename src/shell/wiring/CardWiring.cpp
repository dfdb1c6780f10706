#include "shell/wiring/CardWiring.h"
#include "shell/AppContext.h"
#include "shell/wiring/MarketActionWiring.h"
#include "shell/wiring/DepositChannelWiring.h"
#include "shell/wiring/CouponWiring.h"
#include "shell/wiring/CardDetailWiring.h"
#include "shell/wiring/CardDebitWiring.h"
#include "shell/wiring/PrizeScreensWiring.h"
#include "shell/wiring/PointScreensWiring.h"
#include "shell/wiring/TimesCardWiring.h"

#include "cards/detail/DepositCouponCancel.h"
#include "cards/dialogs/TFrmCardNoInput.h"
#include "checkout/otherinout/OtherInOutModel.h"
#include "checkout/settle/TerminalCharges.h"
#include "cards/issue/CardDeliverModel.h"
#include "cards/membership/PurchaseRefundModel.h"
#include "cards/timescard/TimesCardPurchaseModel.h"
#include "config/PosConfig.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "devices/cards/readers/CardKeys.h"
#include "devices/cards/readers/CardLibraries.h"
#include "devices/cards/service/CardKeyMaterial.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournal.h"
#include "params/members/CardOpResolvers.h"
#include "params/members/CardRemote.h"
#include "params/members/CardUserChoice.h"
#include "params/payment/PseudoOrders.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/CardUserLogs.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "model/runtime/CloneOf.h"
#include "reports/cards/CardReceipts.h"
#include "sale/views/ItemPickerViews.h"
#include "services/cardusers.h"
#include "services/rpc/MemberRpcService.h"
#include "services/retail/BizJsonRpcService.h"

#include "platform/ProgramDir.h"
#include "shell/PostLoginHooks.h"
#include "shell/ShellStartupSteps.h"

#include <QCoreApplication>

namespace shell {

namespace {

//! The Qt messages that are waiting, once; nothing without an application.
void ProcessWaitingMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

//! The card key material of the installation, for the run; none when the settings lack it.
void LoadCardKeyMaterial()
{
    const std::shared_ptr<const config::TDeviceSettingsContext> ctx = config::DeviceSettingsContext();
    if (!ctx || !ctx->Secret) {
        devices::cards::SetCardKeyMaterial(std::nullopt);
        return;
    }
    devices::cards::SetCardKeyMaterial(devices::cards::ReadCardKeyMaterial(
        platform::SettingsFile::InProgramDir(ctx->ProgramDir), *ctx->Secret));
}

//! The contact IC reader the settings beside the program ask for; Absent without them.
std::unique_ptr<devices::cards::IContactIcReader> ContactReaderOfInstallation()
{
    const std::shared_ptr<const config::TDeviceSettingsContext> ctx = config::DeviceSettingsContext();
    if (!ctx)
        return std::make_unique<devices::cards::TAbsentContactIcReader>();
    return devices::cards::ContactIcReaderFor(platform::SettingsFile::InProgramDir(ctx->ProgramDir));
}

} // namespace

cards::IssueReadBack TillIssueReadBack()
{
    cards::IssueReadBack reads;
    reads.FindCardsByPhone = [](const std::string &phone) { return params::RemoteFindCardUsersByPhone(phone); };
    reads.FindCardUserRegisters = [](int num) { return params::RemoteFindCardUserRegisters(num); };
    return reads;
}

void RegisterCardOperationsRecovery(TShellStartupSteps &steps, TAppContext &context)
{
    params::TCardOpServices cardOps = params::TillCardOpServices();
    // a payment at the bank terminal is read from the terminal's log by its calls, the slip asked
    // of the cashier at the login where a call's answer never came
    cardOps.ReadBackPayment = [&steps](params::TMoneyEntry &entry, std::string &why) {
        if (entry.Peer == params::cardpeer::kTerminal)
            return checkout::CardOpTerminalPaymentHeldBySlip(nullptr, entry, steps.Prompt, why);
        // a deposit paid by a stored-value coupon: the coupon's state at the coupon centre
        if (entry.Peer == params::cardpeer::kStoredValueCoupon)
            return cards::ReadBackDepositCoupon(entry, TillStoredValueCoupons(), why);
        // a deposit's refund whose platform coupon was being cancelled: the coupon's check there
        if (entry.Peer == params::cardpeer::kPlatformCoupon)
            return cards::ReadBackDepositCouponCancel(entry, *TillPlatformCoupons(), params::Session().BookCode(),
                                                      params::Session().BranchNum(), why);
        return params::TillReadBackCardOpPayment(entry, why);
    };
    // a refund found given back that its peer never made goes again: a platform coupon's cancel
    // under the coupon's code, a channel refund under its own refund number
    cardOps.RefundAgain = [](const params::TMoneyEntry &entry) {
        if (entry.Peer == params::cardpeer::kPlatformCoupon)
            return cards::CancelDepositCouponAgain(entry, *TillPlatformCoupons(), params::Session().BookCode(),
                                                   params::Session().BranchNum());
        return params::TillDepositRefundAgain(entry);
    };
    // a deposit completed at the login sends the coupons its screen had still to send
    cardOps.SendDepositMarketTickets = [&steps, &context](model::TCardDeposit &deposit) {
        core::IPrompt *prompt = steps.Prompt;
        if (!prompt)
            throw std::runtime_error("收银台尚未就绪");
        SendTillDepositMarketTickets(deposit, *prompt, context.BackgroundJobs(), context.TerminalMachineId);
    };
    // a renewal or replacement completed by its read-back gets its voucher or receipt as its screen
    // would give it (the voucher asked first, under the renewal's number)
    cardOps.PrintRenewal = [&steps](const model::TRelatCard &renewal) {
        core::IPrompt *prompt = steps.Prompt;
        if (prompt
            && prompt->confirm(core::Format("续卡单[%s]已核实登记完成，是否需要打印续卡凭证！", renewal.RelatCardFid)))
            reports::PrintRelatCardVoucher(&renewal);
    };
    cardOps.PrintReplacement = [](const model::TReplaceCard &replacement) {
        TillCardReceipts().PrintReplaceCardReceipt(&replacement);
    };
    // a deposit (or its refund) completed at the login or a closing gets the voucher its screen
    // prints, asked first where the screen asks, under the deposit's number
    cardOps.PrintDeposit = [&steps](const model::TCardDeposit &deposit) {
        const auto sale = params::GetPosSaleParam();
        core::IPrompt *prompt = steps.Prompt;
        if (sale && sale->ShowPrintTips
            && !(prompt
                 && prompt->confirm(core::Format("存款单[%s]已核实完成，是否需要打印存款凭证！", deposit.DepositFid))))
            return;
        TillCardReceipts().PrintCardDepositReceipt(&deposit, false);
    };
    params::RegisterCardOpResolvers(cardOps);
    // an issue a stopped till left: an IC card's waits for the card's next read; one the centre
    // holds sends what the screen had still to send after it
    params::RegisterMoneyResolver(
        cards::kIssueJournalKind, [&steps, &context](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
            cards::IssueFollowUps followUps;
            if (core::IPrompt *prompt = steps.Prompt)
                followUps.SendOpenCardMarketTickets = [prompt, &context](const model::TCardUser &card) {
                    auto copy = model::CloneOf(card);
                    SendTillOpenCardMarketTickets(*copy, *prompt, context.BackgroundJobs(), context.TerminalMachineId);
                };
            followUps.WriteCardUserLog = [](const model::TCardUser &card) { params::WriteCardUserLog(card, "发卡"); };
            followUps.IssueAgain = [](const model::TCardUser &card, const model::TCardUserRegister &issue) {
                return services::rpc::CoMemberRpcService::Create()->DeliverToCustomer(params::Session().BookCode(),
                                                                                      card, issue, false);
            };
            return cards::ResolveIssueEntry(
                entry, journal, [](int num) { return params::RemoteReadCardUser(num, "发卡"); }, followUps,
                TillIssueReadBack());
        });
    // the paid memberships a closed screen left paid and unbooked, and their refunds
    const auto saveLog = [](const model::TVipCardUserLog &log) {
        (void)localdb::CreateCardUserService(false)->SaveVipCardUserLog(&log);
    };
    params::RegisterMoneyResolver(cards::kPaidMemberJournalKind,
                                   [saveLog](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       auto centre = services::rpc::CoMemberRpcService::Create();
                                       return cards::ResolvePaidMemberEntry(entry, journal, *centre, saveLog,
                                                                            params::TillReadBackCardOpPayment);
                                   });
    params::RegisterMoneyResolver(cards::kPaidMemberRefundJournalKind,
                                   [saveLog](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       auto centre = services::rpc::CoMemberRpcService::Create();
                                       return cards::ResolvePaidMemberRefundEntry(
                                           entry, journal, *centre, saveLog, params::ReadBackTillRefund,
                                           cards::PaidMemberRefundAgain(
                                               [](const model::TVipCardUserLog &log, const std::string &orderNo) {
                                                   return params::BuildVipMemberPayOrder(
                                                       params::TillPseudoOrderContext(), log, "", orderNo, "", 1);
                                               },
                                               TillRefundUnderItsOwnNumber()));
                                   });
    // the times cards a closed screen left paid and unbooked
    params::RegisterMoneyResolver(cards::kTimesCardJournalKind,
                                   [saveLog](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       auto centre = services::rpc::CoMemberRpcService::Create();
                                       return cards::ResolveTimesCardEntry(entry, journal, *centre, saveLog,
                                                                           params::TillReadBackCardOpPayment);
                                   });
    // the times cards' uses a closed screen or a stopped till left open
    RegisterTimesCardConsumeRecovery(steps);
    // a mobile coupon written off at the partner whose report to the centre failed
    params::RegisterMoneyResolver(cards::kMobileCouponJournalKind,
                                   [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       return cards::ResolveMobileCouponReport(entry, journal, TillStoredValueCoupons());
                                   });
    RegisterUnConsumePointRecovery();
    RegisterPrizeExchangeRecovery(steps);
    RegisterPointToDepositRecovery();
    RegisterPointScreensRecovery([&steps] { return steps.Prompt; });
    // the documents sent to the business server whose outcome is not known yet (other income and
    // its payment, the online orders' take-overs, the prize income): entries of the journal, named
    // at the login with the rest; the road takes in the files an older till left
    params::RegisterMoneyRoad(params::moneyroad::kPendingDocuments,
                              params::PendingDocumentsRoad(config::AppPaths(platform::ProgramDir())));
    // the other income whose send's outcome is not known is read back by its bill number at the
    // login, as its dialog reads it back, and completed or sent once more
    checkout::TOtherInoutRecovery otherInouts;
    otherInouts.Biz = [] { return std::shared_ptr<services::IBizJsonRpcService>(services::CoBizJsonRpcService::Create()); };
    otherInouts.LocalInouts = [] { return localdb::GetOtherInoutService(false); };
    checkout::RegisterOtherInoutRecovery(std::move(otherInouts));
    // the platform coupons a redemption or its cancellation left without a known fate
    RegisterPlatformCouponsRoad();
    RegisterPostLoginHook(kCardOperationsHook, [&steps] {
        const params::TMoneyJournal journal(platform::ProgramDir());
        params::ResolveAllMoneyRoads(journal, steps.Prompt);
        // what the login just named and no read-back can settle, a manager may close by hand
        if (steps.Prompt)
            params::OfferClosingByHand(journal, *steps.Prompt, params::GetAuthorizer().get());
    });
}

namespace {

//! The electronic coupon dialog in card-deposit mode.
class TDepositCouponEntry final : public cards::IPlatformCouponEntry
{
public:
    explicit TDepositCouponEntry(core::IPrompt &prompt) : m_dialogs(prompt) {}
    bool InputPlatformCoupons(std::unique_ptr<model::TTicketParamArray> &coupons, std::string &platform) override
    {
        return m_dialogs.ShowCardDepositCouponInput(coupons, platform);
    }

private:
    sale::TTouchSaleDialogs m_dialogs;
};

} // namespace

TCardWiring::TCardWiring(core::IPrompt &prompt)
    : m_chooser(prompt)
    , m_contactReader(ContactReaderOfInstallation())
{
    m_numberDialog.Prompt = &prompt;
    m_numberDialog.MagneticReader = &m_magneticReader;
    m_numberDialog.IcReader = &m_icReader;
    m_numberDialog.Run = cards::RunCardNoInputDialog;
    params::RegisterCardUserChooser(&m_chooser);
    params::RegisterCustomerChooser(&m_customerChooser);
    cards::RegisterCardNoInputPorts(&m_numberDialog);
    params::RegisterCardRemoteMessagePump(ProcessWaitingMessages);
    LoadCardKeyMaterial();
    platform::RegisterCardServiceFactory(&m_cardServices);
    m_couponEntry = std::make_unique<TDepositCouponEntry>(prompt);
    cards::RegisterPlatformCouponEntry(m_couponEntry.get());
}

TCardWiring::~TCardWiring()
{
    if (cards::PlatformCouponEntry() == m_couponEntry.get())
        cards::RegisterPlatformCouponEntry(nullptr);
    if (platform::HasCardServiceFactory() && &platform::CardServiceFactory() == &m_cardServices)
        platform::RegisterCardServiceFactory(nullptr);
    devices::cards::SetCardKeyMaterial(std::nullopt);
    params::RegisterCardRemoteMessagePump(nullptr);
    cards::RegisterCardNoInputPorts(nullptr);
    params::RegisterCustomerChooser(nullptr);
    params::RegisterCardUserChooser(nullptr);
}

} // namespace shell
