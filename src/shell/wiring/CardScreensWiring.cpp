/*
 * Builds the card, member, point, prize and deposit screens of the running till. WireCardScreens
 * makes the TTillCardScreens object, registers it with params and fills the checkout's card tender
 * ports and the feature tiles, which call back into it. A typical screen method checks the prompt,
 * gathers a parts structure of services and callbacks from the startup steps, the app context and
 * the session, and runs the screen before it returns. Journal, drawer, timers and online payments
 * are made at first use and shared between screens.
 */
#include "shell/wiring/CardScreensWiring.h"

#include "cards/iccard/IcCardRoutines.h"
#include "cards/iccard/MemberCardUpgrade.h"
#include "cards/deposit/CardDepositModel.h"
#include "cards/deposit/PlatformCouponEntry.h"
#include "calc/coupons/PlatformRedemption.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "services/rpc/RpcRows.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/coupons/UsableTickets.h"
#include "sale/views/ItemPickerViews.h"
#include "cards/deposit/TFrmSelectDepositGift.h"
#include "cards/deposit/TFrmTouchCardDeposit.h"
#include "cards/membership/PaidMembershipViews.h"
#include "cards/common/DepositPaymentTypes.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberReads.h"
#include "params/payment/AllpayParam.h"
#include "params/payment/PaymentTypes.h"
#include "params/payment/PseudoOrders.h"
#include "params/rights/RightsChecks.h"
#include "core/ErrorTexts.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "params/members/CardRemote.h"
#include "params/session/Guards.h"
#include "localdb/factory/ServiceFactories.h"
#include "platform/Sleeper.h"
#include "services/cardusers.h"
#include "services/posorder.h"
#include "cards/ports/ICardDrawer.h"
#include "config/ICCardConfig.h"
#include "calc/promotions/RemotePorts.h"
#include "services/rpc/CardJobs.h"
#include "services/rpc/MemberRpcService.h"
#include "cards/iccard/OriginalCardTakeover.h"
#include "cards/input/CardInputDevices.h"
#include "cards/repair/TFrmCardRepair.h"
#include "core/TDateTime.h"
#include "cards/input/CardStorage.h"
#include "config/TenantLists.h"
#include "devices/cards/ContactIcCard.h"
#include "devices/cards/Yle900PinPad.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "shell/DeviceModule.h"
#include "platform/MachineIdentity.h"
#include "platform/X11KeyboardSignal.h"
#include "params/payment/PayCodeLookups.h"
#include "shell/wiring/BankTerminalWiring.h"
#include "shell/wiring/CouponWiring.h"
#include "shell/wiring/CardDebitWiring.h"
#include "shell/wiring/CardWiring.h"
#include "shell/wiring/PayBoxWiring.h"
#include "cards/input/SmsCodeCheck.h"
#include "cards/input/TFrmCardUserInput.h"
#include "cards/binding/PhoneBindingModel.h"
#include "cards/binding/TFrmCustomerChangePhone.h"
#include "cards/hints/TFrmCustomerAnalysis.h"
#include "params/members/CardRemote.h"
#include "params/members/PayCodeMembers.h"
#include "services/rpc/VipCustomerRpcService.h"
#include "cards/member/MemberInputDevices.h"
#include "cards/member/MemberInputModel.h"
#include "cards/issue/CardDeliverModel.h"
#include "model/runtime/CloneOf.h"
#include "cards/issue/TFrmTouchCardDeliver.h"
#include "cards/services/CardPasswordServices.h"
#include "params/rights/CardUserLogs.h"
#include "params/members/MemberCentreRequests.h"
#include "params/members/MemberReads.h"
#include "params/members/CardLookups.h"
#include "services/rpc/RemoteRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "localdb/factory/ServiceFactories.h"
#include "cards/member/TFrmCustomerrBind.h"
#include "cards/member/TFrmVipCustomerInput.h"
#include "cards/online/OnlineCardViews.h"
#include "config/TillIdentity.h"
#include "platform/SettingsFile.h"
#include "cards/pinpad/PasswordPadViews.h"
#include "ui/QtScheduler.h"
#include <QCoreApplication>
#include "params/layout/TouchLayout.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/members/CardScreens.h"
#include "params/members/ChainPayCodes.h"
#include "platform/SettingsFile.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "services/context/HostContext.h"
#include "shell/AppContext.h"
#include "shell/FeatureEntry.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/SyncWiring.h"
#include "shell/wiring/TillCashDrawer.h"
#include "shell/wiring/TimesCardWiring.h"
#include "shell/ConstValue.h"
#include "shell/wiring/MessageLoopWait.h"
#include "shell/wiring/OnlinePayWiring.h"
#include "shell/wiring/MarketActionWiring.h"
#include "shell/wiring/CardLifeCycleWiring.h"
#include "shell/wiring/CardInitWiring.h"
#include "shell/wiring/PaymentWiring.h"
#include "shell/wiring/DepositChannelWiring.h"
#include "services/json/paybox/PayBoxJson.h"
#include "cards/query/TFrmPOSCardQuery.h"
#include "cards/holder/TFrmTouchModifyCustInfo.h"
#include "cards/query/TFrmCardQuery.h"
#include "cards/detail/TFrmCardUserDetail.h"
#include "cards/detail/CouponAppeal.h"
#include "cards/detail/DepositRefundRun.h"
#include "cards/detail/TFrmUnConsumePoint.h"
#include "cards/detail/UnConsumePointRun.h"
#include "shell/wiring/CardDetailWiring.h"
#include "reports/templates/ReportDesign.h"
#include "cards/query/TFrmCustomerQuery.h"
#include "core/FormatFloat.h"
#include "cards/dialogs/CardNoInputModel.h"
#include "cards/services/PhysicalCardReissue.h"
#include "calc/coupons/CardTickets.h"
#include "calc/coupons/CouponRules.h"
#include "params/retail/RemoteClients.h"
#include "params/session/Guards.h"
#include "services/rpc/CouponUploadRpc.h"
#include "localdb/factory/ServiceFactories.h"
#include "cards/services/CardPasswordServices.h"
#include "shell/wiring/PointScreensWiring.h"
#include "shell/wiring/PrizeScreensWiring.h"

#include <algorithm>
#include <cstdlib>

namespace shell {

namespace {

// These texts are the keys of IsFilled and the names passed to NotFilled. Some calls in this file
// ask IsFilled with the same text as a literal, such as "ShowCardUserDetailForm", so a changed
// constant needs those literals changed with it.
constexpr const char *kInputCardUser = "InputCardUser";
constexpr const char *kChooseCardStorage = "ChooseCardStorage";
constexpr const char *kShowCardRepairForm = "ShowCardRepairForm";
constexpr const char *kShowCardConsumeForm = "ShowCardConsumeForm";
constexpr const char *kShowCardUnpayForm = "ShowCardUnpayForm";
constexpr const char *kShowPosOrderViewByNo = "ShowPosOrderViewByNo";
constexpr const char *kInputVipCustomer = "InputVipCustomer";
constexpr const char *kVerifyCardPassword = "VerifyCardPassword";
constexpr const char *kInputNewCardPassword = "InputNewCardPassword";
constexpr const char *kShowCustomerChangePhoneForm = "ShowCustomerChangePhoneForm";
constexpr const char *kShowCustomerAnalysis = "ShowCustomerAnalysis";
constexpr const char *kInputOnlineCard = "InputOnlineCard";
constexpr const char *kInputCrmOnlineCard = "InputCrmOnlineCard";
constexpr const char *kShowCardDepositForm = "ShowCardDepositForm";
constexpr const char *kShowPaidMembershipForm = "ShowPaidMembershipForm";
constexpr const char *kShowExchangeConsumeForm = "ShowExchangeConsumeForm";
constexpr const char *kShowVipExchangeCardForm = "ShowVipExchangeCardForm";
constexpr const char *kShowCardDeliverForm = "ShowCardDeliverForm";
constexpr const char *kShowPosCardQueryForm = "ShowPosCardQueryForm";
constexpr const char *kShowModifyCustInfoForm = "ShowModifyCustInfoForm";
constexpr const char *kShowCardQueryForm = "ShowCardQueryForm";
constexpr const char *kShowCardUserDetailForm = "ShowCardUserDetailForm";
constexpr const char *kShowCustomerQueryForm = "ShowCustomerQueryForm";

//! The tenant's exemption from the balance rule of the electronic switch: entries
//! "<tenant>:<kind a-d>[:<yyyy-mm-dd cut-off of kind a>]".
void ReadBalanceExemption(cards::IcCardParts &parts)
{
    // The first entry of the tenant that passes the checks decides, because the loop returns after
    // it; further entries of the same tenant are not read. Without such an entry the parts keep
    // their defaults.
    const params::ISessionState &session = params::Session();
    for (const std::string &entry : session.TenantLists().Codes(config::tenantlist::SwitchBalanceExemptions)) {
        // With book code "1234" the entry "1234:b" gives first = 4 and the kind 'b'. An entry
        // without a colon, one of another tenant, and "1234:" with nothing behind the colon (4 + 1
        // reaches its length of 5) are passed over.
        const std::size_t first = entry.find(':');
        if (first == std::string::npos || entry.substr(0, first) != session.BookCode() || first + 1 >= entry.size())
            continue;
        parts.BalanceExemption = entry[first + 1];
        // In "1234:a:" followed by a date, the search from index 5 finds the second colon at 6 and
        // the text from index 7 on is read as the date. Once a second colon is there, an
        // unreadable date clears the kind again, whichever letter it was.
        const std::size_t second = entry.find(':', first + 1);
        if (second != std::string::npos) {
            if (const auto cutOff = core::TryStrToDateTimeFmt("yyyy-mm-dd", entry.substr(second + 1)))
                parts.ExemptionCutOff = *cutOff;
            else
                parts.BalanceExemption = 0; // a kind a without a readable date exempts nothing
        }
        return;
    }
}

//! The captions of the touch layout's input bar (the medium buttons of the member and card-user
//! input dialogs), in their order.
std::vector<std::string> CardInputSequence()
{
    // Position and caption are paired first, so that the sort by position carries the caption
    // along. A missing style, a missing list or a null action adds nothing, and the result may be
    // empty. Both callers catch a std::exception from here and go on without a sequence.
    std::vector<std::pair<int, std::string>> ordered;
    if (const auto style = params::GetTouchFormStyle())
        if (const model::TActionSequenceArray *list = style->PeekInputActionSequenceList())
            for (int i = 0; i < list->Count(); ++i)
                if (const model::TActionSequence *action = list->GetItems(i))
                    ordered.emplace_back(action->ActionOrder, action->ActionName);
    // The sort is stable, so captions with the same position keep the order in which the layout
    // lists them: (2, A), (1, B), (2, C) becomes B, A, C.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto &[order, name] : ordered)
        names.push_back(std::move(name));
    return names;
}

//! The devices both input dialogs take in the running till: the magnetic reader, the IC card
//! service, the payment box (with the card programme's page ids, unless the tenant is on
//! `programmeExemptList`) and the palm.
void FillDialogDevices(cards::DialogDeviceParts &parts, TShellStartupSteps &steps, const char *programmeExemptList)
{
    // The fields are filled in stages, from what any till has to what needs payment devices. A
    // stage that finds its source missing leaves its fields at their defaults, so the dialog has
    // to cope with a null reader, box or palm.
    parts.Prompt = steps.Prompt;
    parts.Dispatcher = steps.Dispatcher;
    parts.NewGuid = [] { return platform::NewGuidText(); };
    const params::ISessionState &session = params::Session();
    parts.IcCardByNumber = session.TenantLists().Contains(config::tenantlist::IcCardByNumber, session.BookCode());
    // The reader pointer and the card service callback both refer to the wiring, which therefore
    // has to outlive the dialog's devices.
    if (TCardWiring *wiring = steps.Cards()) {
        parts.Reader = &wiring->MagneticReader();
        parts.CardService = [wiring] { return wiring->CardServices().CreateCardService(); };
    }
    // The supplier may be unset, and it may also answer null. Both cases leave the box and the
    // palm unfilled, while the reader and the card service above are already in place.
    if (!steps.PaymentDevices)
        return;
    const std::shared_ptr<TPaymentDevices> devices = steps.PaymentDevices();
    if (!devices)
        return;
    // The box is offered when it exists, its link exists and is ready, and its mode is above 0.
    // The callbacks in OnlinePayments test the same four things, so a change to the rule belongs
    // in both places.
    if (devices->Box && devices->BoxLink && devices->BoxLink->Ready() && devices->BoxMode > 0) {
        parts.Box = devices->Box.get();
        parts.BoxMode = devices->BoxMode;
        parts.BoxContext = devices->BoxLink->Context();
        const auto &s = parts.BoxContext.Settings;
        // Mode 2 takes AppIdB, mode 3 AppIdC, and any other positive mode, 1 included, AppIdA.
        // CloseAllPages in OnlinePayments chooses in the same way, so that it addresses the pages
        // opened under the same id.
        parts.BoxAppId = parts.BoxMode == 2 ? s.AppIdB : parts.BoxMode == 3 ? s.AppIdC : s.AppIdA;
        // The caller names the exemption list because the dialogs differ in it: the member dialog
        // passes BoxCardConfigExempt, the card-user dialog AbcpConfigIgnored. A tenant on the list
        // gets the box without a CardProgramme.
        if (!session.TenantLists().Contains(programmeExemptList, session.BookCode()))
            parts.CardProgramme = [] { return params::GetAbcpCardConfig(); };
    }
    // The palm does not depend on the box: it is handed over even when the box is absent or not
    // ready, and the pointer may be null.
    parts.Palm = devices->Palm.get();
}

// The object keeps references to the startup steps and the app context, so both must outlive it.
// Many callbacks it hands out capture `this`, which means it must also stay alive, at the same
// address, while a screen built from it is open.
class TTillCardScreens final : public params::ICardScreens
{
public:
    // The bank terminal gets two suppliers instead of two objects. Terminal and checkout are asked
    // for when they are needed, so neither has to exist while this object is built, and a till
    // without a checkout yields a null entry.
    TTillCardScreens(TShellStartupSteps &steps, TAppContext &context)
        : m_steps(steps)
        , m_context(context)
        , m_bankTerminal([&steps] { return steps.BankTerminal(); },
                         [&steps]() -> checkout::ICheckoutEntry * {
                             TTillCheckout *till = steps.Checkout();
                             return till ? &till->Entry() : nullptr;
                         })
    {}

    // Besides answering callers, this decides inside the class which links a screen gets: the
    // detail screen and the paid reissue are offered from other screens when their names are
    // listed here. A new screen needs its name here as well as its override, or those links stay
    // unset.
    bool IsFilled(const std::string &entry) const override
    {
        return entry == kInputCardUser || entry == kChooseCardStorage || entry == kShowCardRepairForm ||
               entry == kShowCardConsumeForm || entry == kShowCardUnpayForm || entry == kShowPosOrderViewByNo ||
               entry == kInputVipCustomer || entry == kVerifyCardPassword || entry == kInputNewCardPassword ||
               entry == kShowCustomerChangePhoneForm || entry == kShowCustomerAnalysis || entry == kInputOnlineCard ||
               entry == kInputCrmOnlineCard || entry == kShowCardDepositForm || entry == kShowPaidMembershipForm
               || entry == kShowExchangeConsumeForm || entry == kShowVipExchangeCardForm || entry == kShowCardDeliverForm
               || entry == kShowPosCardQueryForm || entry == kShowModifyCustInfoForm || entry == kShowCardQueryForm
               || entry == kShowCardUserDetailForm || IsLifeCycleEntry(entry) || entry == kShowCustomerQueryForm
               || entry == "ShowConsumePointForm"
               || entry == "ShowPosExchangeActivityForm" || entry == "ShowPointToDepositForm"
               || entry == "ShowPreConsumePointForm";
    }

    // --- the point screens ---------------------------------------------------------------------
    bool ShowConsumePointForm(const params::TCardScreenArgs &args) override
    {
        // Many screen methods open with this guard. The prompt is handed on as a bare pointer and
        // several callbacks dereference it, so the code after the guard takes it as present;
        // NotFilled gets the name of the entry that could not be served.
        if (!m_steps.Prompt)
            NotFilled("ShowConsumePointForm");
        return ShowTillConsumePointForm(PointScreensTill(), args);
    }
    bool ShowPointToDepositForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled("ShowPointToDepositForm");
        return ShowTillPointToDepositForm(PointScreensTill(), args);
    }
    bool ShowPreConsumePointForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled("ShowPreConsumePointForm");
        return ShowTillPreConsumePointForm(PointScreensTill(), args);
    }

    // --- the prize screens ---------------------------------------------------------------------
    bool ShowPosExchangeActivityForm(const params::TCardScreenArgs &) override
    {
        if (!m_steps.Prompt)
            NotFilled("ShowPosExchangeActivityForm");
        TPrizeScreensTill till;
        till.Prompt = m_steps.Prompt;
        till.Journal = IcParts().Journal;
        // Fills the drawer, the online payments, the timers, the dispatcher and the wait in one
        // go, as for the point, paid-membership and deposit screens.
        FillDrawerAndOnlineWait(till);
        // A null order is what empties the customer's screen here. The screen object is fetched
        // through m_steps at each call, not once at opening.
        till.ClearCustomerScreen = [this] { m_steps.CustomerScreen().CustomerScreenShowOrder(nullptr, false, 0); };
        // the refund goes out under a number drawn and journaled before the call
        till.NewRefundNo = TillRefundNumbers(m_context.RefundNumbers());
        // This callback and the one above share the context's refund numbers by reference. The
        // number drawn by the first comes back as the refundNo of the second, so the journal can
        // hold it before the channel sees it.
        till.RefundOnline = TillRefundUnderNumber(m_context.RefundNumbers());
        till.MachineId = platform::MachineId();
        return ShowTillPosExchangeActivityForm(till);
    }

    //! The till's reader, journal and member screens as the point screens take them.
    TPointScreensTill PointScreensTill()
    {
        TPointScreensTill till;
        till.Prompt = m_steps.Prompt;
        till.Ic = IcParts();
        // Without an IC card configuration the reader type falls back to "Mifare1".
        // GetCardMediumType works out the default medium from that type and from whether the till
        // reads IC cards.
        const auto icConfig = config::GetICCardConfig();
        till.DefaultMedium = cards::GetCardMediumType(TillReadsIcCards(m_context.Paths().ProgramDir()),
                                                      icConfig ? icConfig->Reader.CardType : "Mifare1");
        till.MachineId = m_context.TerminalMachineId;
        // The point screens come back to this object for the member, password and card dialogs, so
        // a dialog opened from within them gets the same guard and the same devices as one opened
        // on its own.
        till.InputVipCustomer = [this](std::unique_ptr<model::TCardUser> &card,
                                       std::unique_ptr<model::TCustomerDTO> &member, const std::string &operation) {
            return InputVipCustomer(card, member, operation);
        };
        till.VerifyCardPassword = [this](const std::string &password) { return VerifyCardPassword(password); };
        // The detail screen is opened on top of the point screen with both keys filled, the card
        // user's number and the customer id.
        if (IsFilled("ShowCardUserDetailForm"))
            till.ShowPointHistory = [this](int cardUserNum, const std::string &customerId) {
                params::TCardScreenArgs args;
                args.CardUserNum = cardUserNum;
                args.CustomerId = customerId;
                args.PageIndex = 2; // the point exchanges
                ShowCardUserDetailForm(args);
            };
        // The second argument is checkFlag. It is true for the point screens, whereas the
        // life-cycle, query, holder and deposit screens pass false in the same place.
        till.InputCardUser = [this](std::unique_ptr<model::TCardUser> &card, const std::string &operation) {
            return InputCardUser(card, true, operation);
        };
        core::BackgroundJobs *jobs = &m_context.BackgroundJobs();
        // The callback holds a pointer to the background jobs and no `this`. The upload clients
        // are fetched when a deposit is uploaded, and what Start returns is dropped, so the screen
        // learns nothing from here about how the upload went.
        till.StartIcUpload = [jobs](const model::TCardDeposit &deposit) {
            (void)services::rpc::TRemoteCardDepositService::Start(*jobs, CardConsumeUploadClients(), deposit);
        };
        FillDrawerAndOnlineWait(till);
        // The screen object is looked up now and its address kept, so the callback depends on
        // neither `this` nor a later lookup.
        till.RefreshCustomerScreen = [screen = &m_steps.CustomerScreen()] {
            screen->CustomerScreenShowOrder(nullptr, false, 0);
        };
        return till;
    }

    // --- the card life-cycle screens ----------------------------------------------------------
    static bool IsLifeCycleEntry(const std::string &entry)
    {
        // IsFilled asks here for the life-cycle and initialisation entries, which are compared as
        // literals and have no constants above. A renamed entry has to be changed here and in the
        // guard of its override.
        return entry == "ShowCardRevokeForm" || entry == "ShowRelatCardForm" || entry == "ShowReplaceCardForm" ||
               entry == "ShowReissueCardForm" || entry == "ShowCardInitForm" || entry == "ShowTouchCardInitForm";
    }
    bool ShowCardRevokeForm(const params::TCardScreenArgs &) override
    {
        if (!m_steps.Prompt)
            NotFilled("ShowCardRevokeForm");
        return ShowTillCardRevokeForm(LifeCycleTill());
    }
    bool ShowRelatCardForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled("ShowRelatCardForm");
        return ShowTillRelatCardForm(LifeCycleTill(), args);
    }
    bool ShowReplaceCardForm(const params::TCardScreenArgs &) override
    {
        if (!m_steps.Prompt)
            NotFilled("ShowReplaceCardForm");
        return ShowTillReplaceCardForm(LifeCycleTill());
    }
    bool ShowReissueCardForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled("ShowReissueCardForm");
        return ShowTillReissueCardForm(LifeCycleTill(), args);
    }
    bool ShowCardInitForm(const params::TCardScreenArgs &) override
    {
        if (!m_steps.Prompt)
            NotFilled("ShowCardInitForm");
        // The two flags are `touch` and the preset medium: the dialog opens without the IC card
        // preset, even on a till that reads IC cards, while the touch screen below starts with
        // whatever the till reads.
        return ShowTillCardInitForm(CardInitTill(), false, false);
    }
    bool ShowTouchCardInitForm(const params::TCardScreenArgs &) override
    {
        if (!m_steps.Prompt)
            NotFilled("ShowTouchCardInitForm");
        // Kept in a variable because its IcCards is needed a second time, as the preset of the
        // medium.
        TCardInitTill till = CardInitTill();
        return ShowTillCardInitForm(till, true, till.IcCards);
    }
    //! The till's reader, journal, drawer and coupon senders as the initialisation screens take them.
    TCardInitTill CardInitTill()
    {
        TCardInitTill till;
        till.Prompt = m_steps.Prompt;
        till.Ic = IcParts();
        till.IcCards = TillReadsIcCards(m_context.Paths().ProgramDir());
        till.CustomerCardData = TillHasCustomerCardData(m_context.Paths().ProgramDir());
        // The drawer is made by whichever screen needs it first and then stays in m_drawer, since
        // the structure carries a bare pointer that must remain valid while the screen runs.
        // LifeCycleTill and FillDrawerAndOnlineWait follow the same steps and so end up with the
        // same object.
        if (!m_drawer)
            m_drawer = std::make_unique<TTillCardDrawer>(m_steps, m_context.Paths().ProgramDir());
        till.Drawer = m_drawer.get();
        // Without card wiring the reader stays null and the screen is opened all the same.
        if (TCardWiring *wiring = m_steps.Cards())
            till.Reader = &wiring->MagneticReader();
        till.Scheduler = Scheduler();
        till.MachineId = m_context.TerminalMachineId;
        // Copied into locals so that the callbacks below hold the prompt, the jobs and the machine
        // id by value and do not need `this`. They dereference the prompt, which both callers of
        // CardInitTill have checked before.
        core::IPrompt *prompt = m_steps.Prompt;
        core::BackgroundJobs *jobs = &m_context.BackgroundJobs();
        const std::string machineId = m_context.TerminalMachineId;
        till.SendOpenCardMarketTickets = [prompt, jobs, machineId](model::TCardUser &card) {
            SendTillOpenCardMarketTickets(card, *prompt, *jobs, machineId);
        };
        till.SendDepositMarketTickets = [prompt, jobs, machineId](model::TCardDeposit &deposit) {
            SendTillDepositMarketTickets(deposit, *prompt, *jobs, machineId);
        };
        till.StartIcUpload = [jobs](const model::TCardDeposit &deposit) {
            (void)services::rpc::TRemoteCardDepositService::Start(*jobs, CardConsumeUploadClients(), deposit);
        };
        return till;
    }
    //! The till's reader, journal, drawer and online payments as the life-cycle screens take them.
    TCardLifeCycleTill LifeCycleTill()
    {
        TCardLifeCycleTill till;
        till.Prompt = m_steps.Prompt;
        till.Ic = IcParts();
        till.IcCards = TillReadsIcCards(m_context.Paths().ProgramDir());
        const auto icConfig = config::GetICCardConfig();
        // IcCards must be filled before this line, because the default medium is worked out from
        // it.
        till.DefaultMedium = cards::GetCardMediumType(till.IcCards, icConfig ? icConfig->Reader.CardType : "Mifare1");
        // While no configuration is loaded CardMode keeps its default of false.
        if (const auto cfg = m_context.Config())
            till.CardMode = cfg->ViewStyle.CenterCardMode;
        if (!m_drawer)
            m_drawer = std::make_unique<TTillCardDrawer>(m_steps, m_context.Paths().ProgramDir());
        till.Drawer = m_drawer.get();
        // OnlinePayments() dereferences the dispatcher when it builds its object, so it must not
        // be called without one. The screens then get a null pointer and have no online payment to
        // offer.
        till.OnlinePayments = m_steps.Dispatcher ? &OnlinePayments() : nullptr;
        till.Scheduler = Scheduler();
        till.Dispatcher = m_steps.Dispatcher;
        till.InputCardUser = [this](std::unique_ptr<model::TCardUser> &card, const std::string &operation) {
            return InputCardUser(card, false, operation);
        };
        // The detail screen is opened by CardUserNum; PageIndex and CustomerId stay at their
        // defaults, unlike in the point screens' history link.
        if (IsFilled("ShowCardUserDetailForm"))
            till.ShowCardUserDetail = [this](const model::TCardUser &card) {
                params::TCardScreenArgs args;
                args.CardUserNum = card.CardUserNum;
                args.PrintedNum = card.CardUserPrintedNum;
                ShowCardUserDetailForm(args);
            };
        return till;
    }

    bool ShowCustomerAnalysis(std::string &voiceFile, int levelRank, const model::TCustomerDTO &member) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowCustomerAnalysis);
        const params::ISessionState &session = params::Session();
        cards::CustomerAnalysisParts parts;
        parts.PaidMemberTenant = session.TenantLists().Contains(config::tenantlist::PaidMemberLevel, session.BookCode());
        parts.AltVoiceTenant = session.TenantLists().Contains(config::tenantlist::AltVoicePrompt, session.BookCode());
        // The service is created inside the callback and held in a local, because
        // RemoteCheckWecomCustomer works on a reference to it for the length of the call.
        parts.CheckWecom = [](const std::string &customerId) {
            const auto service = services::rpc::CoVipCustomerRpcService::Create();
            return params::RemoteCheckWecomCustomer(*service, customerId);
        };
        // The cards routine receives the window as a callback and hands it the finished view. The
        // dialog context lives inside the lambda and ends with the window.
        return cards::ShowCustomerAnalysis(voiceFile, levelRank, member, parts,
                                           [](const cards::CustomerAnalysisView &view) {
                                               ui::DialogContext dialog;
                                               return cards::RunCustomerAnalysisWindow(view, dialog);
                                           });
    }

    //! The member comes from the IC card on the reader when the medium is the IC card, else from
    //! the member input dialog ("换邦"); the screen is the till's own touch view.
    bool ShowCustomerChangePhoneForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowCustomerChangePhoneForm);
        cards::PhoneBindingParts parts;
        parts.Prompt = m_steps.Prompt;
        parts.Keyboard = &m_keyboard;
        // an electronic card has no card on the reader: it is entered as a magnetic card is
        std::string medium = args.Medium;
        if (medium.empty())
            medium = TillReadsIcCards(m_context.Paths().ProgramDir()) ? "IC卡" : "磁条卡";
        // For the IC card the wired reader is preferred, and a till without card wiring gets its
        // service from a default-built factory. Any other medium leaves CardService unset.
        if (medium == "IC卡") {
            if (TCardWiring *wiring = m_steps.Cards())
                parts.CardService = [wiring] { return wiring->CardServices().CreateCardService(); };
            else
                parts.CardService = [] { return platform::CardServiceFactory().CreateCardService(); };
        }
        parts.InputMember = [this](std::unique_ptr<model::TCardUser> &card, std::unique_ptr<model::TCustomerDTO> &member) {
            return InputVipCustomer(card, member, cards::memberops::kRebind);
        };
        parts.VerifyPassword = [this](const std::string &password) { return VerifyCardPassword(password); };
        ui::DialogContext dialog;
        // The lambda holds the local dialog context by reference, so it must have run before this
        // method returns. Other screen methods in this class use the same pattern.
        return cards::ShowCustomerChangePhoneForm(
            parts, [&dialog](cards::PhoneBindingModel &screen) { cards::RunCustomerChangePhoneDialog(screen, dialog); });
    }

    //! The member input dialog; the point exchange applies its password and SMS checks.
    bool InputVipCustomer(std::unique_ptr<model::TCardUser> &card,
                          std::unique_ptr<model::TCustomerDTO> &member,
                          const std::string &operation) override
    {
        if (!m_steps.Prompt)
            NotFilled(kInputVipCustomer);
        cards::MemberInputEnv env = TillMemberInputEnv();
        ui::DialogContext dialog;
        // The third argument is true for the point exchange alone and turns its checks on; the
        // operation is passed on as well, so the dialog still knows what it was opened for.
        return cards::InputVipCustomer(card, member, operation == cards::memberops::kPointExchange, operation, env,
                                       [&dialog](cards::MemberInputModel &model) {
                                           cards::RunVipCustomerInputDialog(model, dialog);
                                       });
    }

    bool VerifyCardPassword(const std::string &password) override
    {
        if (!m_steps.Prompt)
            NotFilled(kVerifyCardPassword);
        return cards::VerifyCardPassword(password, PasswordParts());
    }

    bool InputNewCardPassword(std::string &password, const std::string &medium) override
    {
        if (!m_steps.Prompt)
            NotFilled(kInputNewCardPassword);
        return cards::InputNewCardPassword(password, medium, PasswordParts());
    }

    //! The dialogs' timers, made once.
    ui::QtScheduler *Scheduler()
    {
        // Made at the first call and not in the constructor, so QCoreApplication::instance() is
        // read when a screen first needs timers, which may be later than the wiring.
        if (!m_scheduler)
            m_scheduler = std::make_unique<ui::QtScheduler>(QCoreApplication::instance());
        return m_scheduler.get();
    }

    //! The cash drawer and the wait for an online payment on this thread, as every screen that takes money has them.
    template <typename Parts> void FillDrawerAndOnlineWait(Parts &parts)
    {
        // `Parts` can be any structure with the fields Drawer, OnlinePayments, Scheduler,
        // Dispatcher and RunUntil; others do not compile. TOnlineFeeParts calls its field Payments
        // and is therefore filled by hand in ShowVipExchangeCardForm.
        if (!m_drawer)
            m_drawer = std::make_unique<TTillCardDrawer>(m_steps, m_context.Paths().ProgramDir());
        parts.Drawer = m_drawer.get();
        // without the hand-over to this thread no online payment can be awaited
        parts.OnlinePayments = m_steps.Dispatcher ? &OnlinePayments() : nullptr;
        parts.Scheduler = Scheduler();
        parts.Dispatcher = m_steps.Dispatcher;
        parts.RunUntil = [](const std::function<bool()> &done) { WaitUntilWithMessageLoop(done); };
    }

    //! The till's password pads: the one PosConfig.xml names, on the dialogs' own timers.
    cards::PasswordPadParts PasswordParts()
    {
        cards::PasswordPadParts parts;
        parts.Prompt = m_steps.Prompt;
        parts.Scheduler = Scheduler();
        // Kept in a member because the parts carry a bare pointer to it; later calls reuse the
        // object. It is separate from m_keyboard, the no-keyboard signal that other dialogs here
        // are given.
        if (!m_padKeyboard)
            m_padKeyboard = platform::MakeKeyboardSignal();
        parts.Keyboard = m_padKeyboard.get();
        // Without a loaded PosConfig the kind of key pad keeps its default.
        if (const auto pos = params::Session().PosConfig())
            parts.PasswdKeyType = pos->Reader.PasswdKeyType;
        // Pad is set when the till has a device module. The vendor library is looked up once,
        // here, and held by reference, while each call of Pad makes a new pin pad object over it.
        if (TDeviceModule *devices = m_steps.Devices()) {
            devices::TVendorLibrary &lib = devices->Libraries().Library(devices::cards::kYle900File);
            parts.Pad = [&lib] { return std::make_unique<devices::cards::TYle900PinPad>(lib); };
        }
        // Each run makes a dialog context of its own, so the parts can be returned and copied
        // without referring to a local of this method.
        parts.RunPinPad = [](cards::PinPadDialogModel &model) {
            ui::DialogContext dialog;
            cards::RunPinPadDialog(model, dialog);
        };
        parts.RunKeypad = [](cards::KeypadPasswordModel &model) {
            ui::DialogContext dialog;
            cards::RunKeypadDialog(model, dialog);
        };
        return parts;
    }

    cards::MemberInputEnv TillMemberInputEnv()
    {
        // The environment of the card-user dialog is built first and the settings both dialogs
        // share are copied from it. Its SmsCheck cannot be taken over, because that callback also
        // expects a card user while the member dialog's takes the phone alone.
        const cards::CardUserInputEnv base = TillCardUserInputEnv(m_steps, m_context);
        cards::MemberInputEnv env;
        env.Prompt = base.Prompt;
        env.Keyboard = &m_keyboard;
        env.IcMode = base.IcMode;
        env.Shortcuts = base.Shortcuts;
        env.ReadOpenIdByPayCode = base.ReadOpenIdByPayCode;
        core::IPrompt *prompt = m_steps.Prompt;
        env.SmsCheck = [prompt](const std::string &phone) {
            cards::SmsCodeCheckParts parts;
            parts.Prompt = prompt;
            return cards::CheckFreshSmsCode(phone, parts);
        };
        env.VerifyPassword = [this](const std::string &password) { return VerifyCardPassword(password); };
        // The lambda copies env.SmsCheck at this point, so the check has to be assigned above. If
        // it were set afterwards, the binding dialog would hold an empty one.
        env.BindCustomerCard = [this, smsCheck = env.SmsCheck](std::unique_ptr<model::TCustomerDTO> &bound,
                                                               const model::TCardUser &card) {
            cards::BindCustomerParts parts;
            parts.Prompt = m_steps.Prompt;
            parts.Keyboard = &m_keyboard;
            parts.SmsCheck = smsCheck;
            ui::DialogContext dialog;
            return cards::BindCustomerCard(bound, card, parts, [&dialog](cards::BindCustomerCardModel &model) {
                cards::RunCustomerBindDialog(model, dialog);
            });
        };
        env.IdCardEnabled = TillReadsIdCards(m_context.Paths().ProgramDir());
        // a phone without a member: an electronic card issued for it, the member only registered
        env.IssueElectronicCard = [this](const std::string &memberText) {
            return DeliverForm(cards::kMediumElectronic, memberText, true, false);
        };
        // The devices are tied to the dialog passed in and returned as a shared_ptr<void>. The
        // receiver keeps them alive without knowing their type, and releasing the last copy still
        // destroys them as MemberInputDevices.
        env.AttachDevices = [this](cards::MemberInputModel &dialog) -> std::shared_ptr<void> {
            return std::make_shared<cards::MemberInputDevices>(dialog, MemberDeviceParts());
        };
        // the card issue is not on this till yet: a phone nobody has is not offered one
        return env;
    }

    //! The member dialog's devices in the running till.
    cards::MemberInputDeviceParts MemberDeviceParts()
    {
        cards::MemberInputDeviceParts parts;
        FillDialogDevices(parts, m_steps, config::tenantlist::BoxCardConfigExempt);
        // Lets Qt work off its pending events; the check skips the call while no application
        // object exists.
        parts.ProcessMessages = [] {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        };
        return parts;
    }

    //! The card debit of the order the caller works on, with the later-debit tip.
    bool ShowCardConsumeForm(const params::TCardScreenArgs &args) override
    {
        // The debit needs an order as well as a prompt, since args.Order is dereferenced below. A
        // caller without an order is answered in the same way as a till without a prompt.
        if (!m_steps.Prompt || !args.Order)
            NotFilled(kShowCardConsumeForm);
        TTillCardRededuct rededuct(m_steps, m_context);
        return rededuct.ShowCardConsumeForm(*args.Order);
    }

    //! The times card's exchange for goods; the caller's code (a barcode of 15 characters
    //! beginning with "55" in its input box) comes as the printed number.
    bool ShowExchangeConsumeForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowExchangeConsumeForm);
        return ShowTillExchangeConsumeForm(m_steps, m_context, args.PrintedNum);
    }

    //! The sale of a times card; errors of the opening are the caller's to ignore.
    bool ShowVipExchangeCardForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowVipExchangeCardForm);
        cards::TOnlineFeeParts fee;
        // As in FillDrawerAndOnlineWait, the payments are asked for only when there is a
        // dispatcher, because building them dereferences it.
        fee.Payments = m_steps.Dispatcher ? &OnlinePayments() : nullptr;
        fee.Prompt = m_steps.Prompt;
        fee.Scheduler = Scheduler();
        fee.Dispatcher = m_steps.Dispatcher;
        fee.RunUntil = [](const std::function<bool()> &done) { WaitUntilWithMessageLoop(done); };
        // an electronic card has no card on the reader: it is given by its numbers
        std::string medium = args.Medium;
        // An empty medium follows the till's reader; a medium the caller names is kept as it is.
        if (medium.empty())
            medium = TillReadsIcCards(m_context.Paths().ProgramDir()) ? "IC卡" : "磁条卡";
        cards::IcMemberReader readIc;
        // The reader callback stays empty for any other medium. The `false` lets a member without
        // phone or level through, where the paid membership passes `true` and refuses one.
        if (medium == "IC卡")
            readIc = IcMemberReader(IcParts(), false);
        return ShowTillVipExchangeCardForm(m_steps, args, fee, readIc, IcParts().Journal);
    }

    bool ShowCardUnpayForm(const params::TCardScreenArgs &) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowCardUnpayForm);
        ShowTillCardUnpayForm(m_steps, m_context);
        // True tells that the screen was run, not that a debit was taken back.
        return true;
    }

    bool ShowPosOrderViewByNo(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowPosOrderViewByNo);
        return ShowTillPosOrderViewByNo(m_steps, args.OrderNo);
    }

    bool ShowCardRepairForm(const model::TCardUser &card) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowCardRepairForm);
        // IcParts hands this method out as its RepairCard callback, so the repair can open on top
        // of another card screen.
        cards::CardRepairParts parts;
        parts.Prompt = m_steps.Prompt;
        parts.Keyboard = &m_keyboard;
        // A repair does not depend on the card wiring: without it the service comes from a
        // default-built factory, as in IcParts.
        if (TCardWiring *wiring = m_steps.Cards())
            parts.CardService = [wiring] { return wiring->CardServices().CreateCardService(); };
        else
            parts.CardService = [] { return platform::CardServiceFactory().CreateCardService(); };
        ui::DialogContext dialog;
        return cards::ShowCardRepairForm(card, parts,
                                         [&dialog](cards::CardRepairModel &model) { cards::RunCardRepairDialog(model, dialog); });
    }

    //! The card-user search; a row opens the member detail screen while the till has one.
    bool ShowPosCardQueryForm(const params::TCardScreenArgs &) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowPosCardQueryForm);
        cards::CardUserSearchParts parts;
        parts.Prompt = m_steps.Prompt;
        parts.BookCode = params::Session().BookCode();
        if (IsFilled("ShowCardUserDetailForm"))
            parts.ShowDetail = [this](int cardUserNum) {
                params::TCardScreenArgs detail;
                detail.CardUserNum = cardUserNum;
                ShowCardUserDetailForm(detail);
            };
        // The model takes over the parts together with their callbacks, so `parts` must not be
        // used after this line.
        cards::CardUserSearchModel search(std::move(parts));
        ui::DialogContext dialog;
        cards::RunPosCardQueryWindow(search, dialog);
        // Returned whether or not a row was opened; the search itself has no result to report.
        return true;
    }

    //! The steps every IC screen applies to a card just read: the till's former-system takeover
    //! and the branch parameter of IC online use.
    cards::IcReadSteps TillIcReadSteps()
    {
        cards::IcReadSteps steps;
        steps.IsOriginalSystemCard = [](const platform::TCardData &card) {
            return cards::IsOriginalSystemCard(card.CenterData.BookCode);
        };
        // IcParts is called when a card is taken over and not when the steps are built, so the
        // takeover sees the session of that moment, for example whether a shift is active.
        steps.SwitchOriginalMemberCard = [this](const platform::TCardData &card, std::string &printed, int &num,
                                                const std::string &kind) {
            cards::TakeoverParts takeover;
            takeover.Card = IcParts();
            return cards::SwitchOriginalMemberCard(card, printed, num, kind, takeover);
        };
        // The cached lists may be missing, in which case EnableIcOnline keeps its default.
        if (params::TCachedLists *lists = params::Session().CachedLists())
            steps.EnableIcOnline = lists->GetEnableIcOnline();
        return steps;
    }

    //! The reads, checks and card services of both query screens over the till's reader,
    //! member centre and card services.
    cards::CardQueryParts TillCardQueryParts()
    {
        params::ISessionState &session = params::Session();
        core::IPrompt *prompt = m_steps.Prompt;
        // Read once and captured by value in the callbacks below, so reissue and upgrade work with
        // the same IC mode that the screen was opened with.
        const bool ic = TillReadsIcCards(m_context.Paths().ProgramDir());
        cards::CardQueryParts parts;
        parts.Prompt = prompt;
        parts.Ic = IcParts();
        parts.IcCardEnabled = ic;
        if (params::TCachedLists *lists = session.CachedLists())
            parts.EnableIcOnline = lists->GetEnableIcOnline();
        parts.LocalDataMode = session.IsLocalDataMode();
        parts.Online = session.IsOnline();
        // The list holds texts. A code that does not parse as a number is skipped and the rest are
        // still read.
        for (const std::string &book : session.TenantLists().Codes(config::tenantlist::CardRepairBooks))
            if (std::int32_t number = 0; core::TryStrToInt(book, number))
                parts.RepairBooks.push_back(number);
        parts.InputCardUser = [this](std::unique_ptr<model::TCardUser> &card, const std::string &operation) {
            return InputCardUser(card, false, operation);
        };
        // The last medium lives in the session's memos, not in the screen. The tender ports read
        // and reset the same memo as LastCardInputKind and ResetLastCardInputKind.
        parts.LastMemberInputMedium = [] { return params::Session().Memos().Cards.LastMemberInputMedium(); };
        parts.SetLastMemberInputMedium = [](int medium) {
            params::Session().Memos().Cards.SetLastMemberInputMedium(medium);
        };
        // Answers the client's code and name as a pair and gives the id back through `fid`. For an
        // unknown number the answer is nullopt and `fid` is left untouched.
        parts.FindClient = [](const std::string &clientNum,
                              std::string &fid) -> std::optional<std::pair<std::string, std::string>> {
            const auto client = params::FindPosClientByNum(params::Session().BookCode(), clientNum);
            if (!client)
                return std::nullopt;
            fid = client->ClientFid;
            return std::make_pair(client->ClientCode, client->ClientName);
        };
        // the client's totals are kept by the server only
        parts.FindClientOrderSum = [](const std::string &clientFid) {
            // The argument is true here, where the log key of the paid membership asks for the
            // same service with false. A client without totals counts as 0 orders and 0.0 money,
            // so the caller has no missing value to handle.
            const auto sum = localdb::GetPOSOrderService(true)->FindClientOrderSum(params::Session().BookCode(), clientFid);
            return sum ? std::make_pair(static_cast<int>(sum->POSCount), sum->PosMoney) : std::make_pair(0, 0.0);
        };
        parts.FindCoupons = [prompt](int cardUserNum) {
            // The context is built from references to both services and the prompt. The services
            // are therefore kept in locals until the search has returned.
            const auto uploads = services::rpc::CoCouponUploads::Create();
            const auto local = localdb::GetTicketSendService(false);
            calc::coupons::CardTicketsContext context{*uploads, *local, *prompt, {}};
            return calc::coupons::FindCardTicketsWithLocal(params::Session().BookCode(), params::Session().BranchNum(),
                                                           cardUserNum, context);
        };
        parts.IsForThisBranch = [](const model::TTicketSendDetail &coupon) {
            return calc::IsTicketForThisBranch(coupon);
        };
        parts.CustomerScreen = &m_steps.CustomerScreen();
        // Makes a new set of password parts each time one of the three callbacks below runs, so
        // the card service is that of the moment. The callbacks hold copies of this lambda,
        // because the local itself is gone once the method returns.
        const auto passwords = [this, prompt] {
            cards::CardPasswordParts password;
            password.Prompt = prompt;
            password.Sms.Prompt = prompt;
            password.InputNewPassword = [this](std::string &text, const std::string &medium) {
                return InputNewCardPassword(text, medium);
            };
            password.CardService = IcParts().CardService;
            return password;
        };
        parts.SetCardUserPassword = [passwords](model::TCardUser &card) {
            return cards::SetCardUserPassword(card, false, passwords());
        };
        parts.SetIcCardPassword = [passwords] { return cards::SetIcCardPassword(false, passwords()); };
        parts.VerifySmsCode = [passwords](int cardUserNum, const std::string &phone) {
            return cards::VerifyCardSmsCode(cardUserNum, phone, passwords());
        };
        // Prompt and IC mode are those of the opening, while card service, machine id and journal
        // are fetched when a reissue starts.
        parts.ReissuePhysicalCard = [this, prompt, ic](const model::TCardUser &card) {
            cards::ReissueParts reissue;
            reissue.Prompt = prompt;
            reissue.IcMode = ic;
            reissue.CardService = IcParts().CardService;
            reissue.InputCardNumber = [](std::string &number, std::string &second) {
                return cards::ShowCardNoInput("卡号", "请输入卡号：", number, second);
            };
            reissue.MachineId = m_context.TerminalMachineId;
            reissue.Journal = IcParts().Journal;
            return cards::ReissuePhysicalCard(card, reissue);
        };
        // the paid reissue screen is reached through the card screens while the till has one
        if (IsFilled("ShowReissueCardForm"))
            parts.ShowReissueCardForm = [this](const model::TCardUser &card) {
                // ShowTillReissueCardForm reads the card user again from the centre by
                // CardUserNum, so it works on the record of that moment and not on the `card` the
                // query screen holds.
                params::TCardScreenArgs reissue;
                reissue.PrintedNum = card.CardUserPrintedNum;
                reissue.PhysicalNum = card.CardUserPhysicalNum;
                reissue.CardUserNum = card.CardUserNum;
                reissue.Medium = card.CardUserStorage;
                return ShowReissueCardForm(reissue);
            };
        parts.CheckCardTypeUpgrade = [this, prompt, ic](const std::string &cardUserNum) {
            cards::CardUpgradeParts upgrade;
            upgrade.Prompt = prompt;
            upgrade.IcMode = ic;
            upgrade.CardService = IcParts().CardService;
            return cards::CheckCardTypeUpgrade(cardUserNum, upgrade);
        };
        if (IsFilled("ShowCardUserDetailForm"))
            parts.ShowCardUserDetailForm = [this](int cardUserNum) {
                params::TCardScreenArgs detail;
                detail.CardUserNum = cardUserNum;
                ShowCardUserDetailForm(detail);
            };
        return parts;
    }

    //! The stored-value card query over the till's reader, member centre and card services.
    bool ShowCardQueryForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowCardQueryForm);
        const cards::CardQueryParts parts = TillCardQueryParts();
        // The medium is settled before the call, so the query form is given the till's default
        // wherever its caller left it empty.
        const std::string medium = args.Medium.empty() ? DefaultCardMedium() : args.Medium;
        ui::DialogContext dialog;
        // CardQueryResult::Ok alone counts as success; any other result becomes false.
        return cards::ShowCardQueryForm(args.PrintedNum, args.PhysicalNum, args.CardUserNum, medium, parts,
                                        [&dialog](cards::CardQueryModel &screen) {
                                            cards::RunCardQueryWindow(screen, dialog);
                                        }) == cards::CardQueryResult::Ok;
    }

    //! The member detail screen of a card user, over the member centre and the card services;
    //! the undo of a point exchange, the refund and the appeal are handed in by their executions.
    bool ShowCardUserDetailForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowCardUserDetailForm);
        cards::CardUserDetailParts parts;
        parts.Prompt = m_steps.Prompt;
        parts.IcCardEnabled = TillReadsIcCards(m_context.Paths().ProgramDir());
        // The second argument is true for this reprint, while a deposit just made or just reversed
        // is printed with false.
        parts.ReprintDeposit = [](const model::TCardDeposit &deposit) {
            TillCardReceipts().PrintCardDepositReceipt(&deposit, true);
        };
        parts.PrintConsume = [](const model::TCardConsume &consume) {
            TillCardReceipts().PrintCardConsumeReceipt(&consume);
        };
        parts.ShowPosOrderViewByNo = [this](const std::string &orderNo) {
            params::TCardScreenArgs order;
            order.OrderNo = orderNo;
            ShowPosOrderViewByNo(order);
        };
        parts.DesignReport = [prompt = m_steps.Prompt] { reports::RefuseReportDesign(*prompt); };
        // This context and the refund below are captured by reference in the callbacks. They are
        // locals of this method and live until the screen has been closed.
        ui::DialogContext dialog;
        // One refund run for the screen's life: a second press while a refund waits on its
        // channel is refused by the run itself.
        TDetailRefund refund;
        parts.ShowUnConsumePointForm = [this, &dialog](const model::TConsumePoint &record, const model::TCardUser &card,
                                                       const model::TConsumePointArray &records,
                                                       const std::string &customerId) {
            // The undo's parts are built anew for each undo, so its refund callbacks are new each
            // time, while the dialog context is the one of the detail screen.
            const cards::UnConsumePointParts undo = UndoParts(dialog).Filled();
            return cards::ShowUnConsumePointForm(record, card, records, customerId, undo);
        };
        parts.RefundDeposit = [this, &refund](const cards::DetailDepositSelection &selection) {
            // Cleared first, so that the flag speaks for this press and not for an earlier one. If
            // Refund returns false but the run asked for a reload on the way, the answer is still
            // true.
            refund.Reloaded = false;
            const bool refunded = DetailRefund(refund).Refund(cards::DepositRefundInputOfTill(selection));
            // a refund a failure left and the journal has just completed is stored as well
            return refunded || refund.Reloaded;
        };
        parts.AppealCoupon = [this, &refund](const cards::DetailDepositSelection &selection) {
            // Called for its side effect: refund.Parts is null until the first use, and the next
            // line reads the coupons from it.
            DetailRefund(refund);
            return cards::AppealDepositCoupon(selection.Deposit, refund.Parts->Coupons);
        };
        cards::ShowCardUserDetailForm(args.CardUserNum, args.PageIndex, args.CustomerId, parts,
                                      [&dialog](cards::CardUserDetailModel &screen) {
                                          cards::RunCardUserDetailWindow(screen, dialog);
                                      });
        // True however the screen was closed; refunds and undos made in it are not reported to the
        // caller.
        return true;
    }

    //! The member query over the card query's reads and services; the IC card's common read
    //! steps are the deposit screen's, without completing half-finished switches.
    bool ShowCustomerQueryForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowCustomerQueryForm);
        const params::ISessionState &session = params::Session();
        cards::CustomerQueryParts parts;
        // Both queries are built from the same parts, so a callback changed in TillCardQueryParts
        // changes in the card query and here alike.
        parts.Card = TillCardQueryParts();
        parts.DefaultMedium = DefaultCardMedium();
        parts.AutoMarkElectronic =
            session.TenantLists().Contains(config::tenantlist::CardAutoMarkElectronic, session.BookCode());
        parts.IcSteps = TillIcReadSteps();
        ui::DialogContext dialog;
        // The caller's medium goes in as it is, even when empty, and the till's default travels
        // beside it in DefaultMedium. ShowCardQueryForm, by contrast, settles on one medium before
        // its call.
        return cards::ShowCustomerQueryForm(args.PrintedNum, args.CardUserNum, args.Medium, parts,
                                            [&dialog](cards::CustomerQueryModel &screen) {
                                                cards::RunCustomerQueryWindow(screen, dialog);
                                            }) == cards::CustomerQueryResult::Ok;
    }

    //! The refund of the member detail screen, made at its first use.
    struct TDetailRefund
    {
        // The run is built over *Parts, so Parts is declared first: members are destroyed in
        // reverse order and the run goes before the data it works on. The pointer also keeps the
        // address of the parts fixed.
        std::unique_ptr<cards::DepositRefundParts> Parts;
        std::unique_ptr<cards::DepositRefundRun> Run;
        //! The run read the deposits again (a refund stored, or one the journal completed).
        bool Reloaded = false;
    };

    cards::DepositRefundRun &DetailRefund(TDetailRefund &refund)
    {
        // Later calls get the run that was made first, which is what allows it to notice a refund
        // still waiting. The caller's TDetailRefund must not move, since ReloadDeposits below
        // keeps a reference to it.
        if (refund.Run)
            return *refund.Run;
        cards::DepositRefundParts parts;
        parts.Prompt = m_steps.Prompt;
        parts.Journal = IcParts().Journal;
        parts.CardService = IcParts().CardService;
        // The same bank terminal object serves the deposit screen, so a deposit and its refund go
        // through the same channels.
        parts.Channels = &m_bankTerminal;
        // the refund goes out under a number drawn and journaled before the call
        parts.NewRefundNo = TillRefundNumbers(m_context.RefundNumbers());
        parts.RefundOnline = TillRefundUnderNumber(m_context.RefundNumbers());
        parts.PrintReceipt = [](const model::TCardDeposit &reversal) {
            TillCardReceipts().PrintCardDepositReceipt(&reversal, false);
        };
        core::BackgroundJobs *jobs = &m_context.BackgroundJobs();
        parts.StartIcUpload = [jobs](const model::TCardDeposit &reversal) {
            (void)services::rpc::TRemoteCardDepositService::Start(*jobs, CardConsumeUploadClients(), reversal);
        };
        // the screen reads the card user and, when told, the deposits again once the run ended
        parts.ReloadDeposits = [&refund] { refund.Reloaded = true; };
        // The run has to be built over the stored copy, because the local `parts` ends with this
        // method.
        refund.Parts = std::make_unique<cards::DepositRefundParts>(parts.Filled());
        refund.Run = std::make_unique<cards::DepositRefundRun>(*refund.Parts);
        return *refund.Run;
    }

    //! The undo of a point exchange over the till's journal, channel, receipts and its own view.
    cards::UnConsumePointParts UndoParts(const ui::DialogContext &dialog)
    {
        cards::UnConsumePointParts parts;
        parts.Prompt = m_steps.Prompt;
        parts.Journal = IcParts().Journal;
        // the refund goes out under a number drawn and journaled before the call
        parts.NewRefundNo = TillRefundNumbers(m_context.RefundNumbers());
        parts.RefundOnline = TillRefundUnderNumber(m_context.RefundNumbers());
        parts.PrintReceipt = [](const model::TConsumePoint &reversal) {
            TillCardReceipts().PrintConsumePointReceipt(&reversal);
        };
        // Refers to the caller's dialog context, so the parts returned here must not be used once
        // the detail screen has ended.
        parts.RunScreen = [&dialog](cards::UnConsumePointModel &model, cards::UnConsumePointRun &run) {
            return cards::RunUnConsumePointScreen(model, run, dialog);
        };
        return parts;
    }

    bool ShowModifyCustInfoForm(const params::TCardScreenArgs &args) override
    {
        // No card user is given, so the form has to find the card by medium and numbers. The
        // prompt is checked inside HolderForm.
        return HolderForm(args.Medium, args.PrintedNum, args.PhysicalNum, nullptr);
    }

    //! The holder data screen for the card (the given card user, else found by its medium).
    bool HolderForm(const std::string &medium, const std::string &printedNum, const std::string &physicalNum,
                    const model::TCardUser *card)
    {
        // The guard sits here because there are two ways in, the interface method and
        // ShowTillModifyCustInfoForm. Both are reported under the interface entry's name.
        if (!m_steps.Prompt)
            NotFilled(kShowModifyCustInfoForm);
        const params::ISessionState &session = params::Session();
        cards::HolderDataParts parts;
        parts.Prompt = m_steps.Prompt;
        parts.CardService = IcParts().CardService;
        parts.InputCardUser = [this](std::unique_ptr<model::TCardUser> &user, const std::string &operation) {
            return InputCardUser(user, false, operation);
        };
        parts.CardSaleCouponTenant =
            session.TenantLists().Contains(config::tenantlist::CardSaleCoupon, session.BookCode());
        core::IPrompt *prompt = m_steps.Prompt;
        // An SMS check is given the prompt twice, once for the password parts and once for the SMS
        // parts nested in them. The card service and the input of a new password stay unset.
        parts.VerifySmsCode = [prompt](int cardUserNum, const std::string &phone) {
            cards::CardPasswordParts sms;
            sms.Prompt = prompt;
            sms.Sms.Prompt = prompt;
            return cards::VerifyCardSmsCode(cardUserNum, phone, sms);
        };
        const std::string screenMedium = medium.empty() ? DefaultCardMedium() : medium;
        ui::DialogContext dialog;
        return cards::ShowModifyCustInfoForm(screenMedium, printedNum, physicalNum, card, parts,
                                             [&dialog](cards::HolderDataModel &screen) {
                                                 cards::RunModifyCustInfoWindow(screen, dialog);
                                             }) == cards::HolderResult::Ok;
    }

    bool ShowCardDepositForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowCardDepositForm);
        // DepositForm answers with the screen's number, of which 1 counts as done. Callers that
        // need the number itself call DepositForm.
        return DepositForm(args.PrintedNum, args.PhysicalNum, args.CardUserNum, args.Medium) == 1;
    }

    bool ShowPaidMembershipForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowPaidMembershipForm);
        ui::DialogContext dialog;
        // Built before the refund list, which copies its clock, journal, till data and log
        // callbacks from it.
        cards::PaidMembershipParts parts = PaidMembershipParts();
        parts.RunScreen = [&dialog](cards::PaidMembershipModel &model) {
            return cards::RunPaidMembershipScreen(model, dialog);
        };
        // RunList is added to `refunds` before ShowRefunds below copies the whole structure. Set
        // after that copy, it would be missing from the list that the screen opens.
        cards::PurchaseRefundParts refunds = PurchaseRefundParts(parts);
        refunds.RunList = [&dialog](cards::PurchaseRefundModel &model) {
            return cards::RunPurchaseRecordsList(model, dialog);
        };
        parts.ShowRefunds = [refunds](const model::TCustomerDTO &member) {
            return cards::ShowPurchaseRecordsForm(member, refunds);
        };
        return cards::ShowPaidMembershipForm(args.Medium, parts) == 1;
    }

    //! The paid membership over the till's reader, drawer, journal, tenders and member centre.
    cards::PaidMembershipParts PaidMembershipParts()
    {
        // Static because the parts carry mere pointers to the clock and the sleeper, and are
        // copied on into the refund list and its callbacks.
        static const core::SystemClock clock;
        static platform::RealSleeper sleeper;
        params::ISessionState &session = params::Session();
        cards::PaidMembershipParts parts;
        parts.Prompt = m_steps.Prompt;
        parts.Clock = &clock;
        parts.Sleeper = &sleeper;
        const cards::IcCardParts ic = IcParts();
        parts.Journal = ic.Journal;
        FillDrawerAndOnlineWait(parts);
        parts.CustomerScreen = &m_steps.CustomerScreen();
        // Makes a new client at each call, so no connection object is shared between the sale and
        // the refund list.
        parts.MemberCentre = [] { return services::rpc::CoMemberRpcService::Create(); };
        // A snapshot of the session at opening: branch, shift and user are not followed while the
        // screen is open. Without an active shift the business day and the shift number keep their
        // defaults.
        cards::PaidMemberTill &till = parts.Till;
        till.BookCode = session.BookCode();
        till.BranchNum = session.BranchNum();
        till.BranchName = session.BranchName();
        if (const auto shift = session.ActiveShift()) {
            till.Bizday = shift->ShiftTableBizday;
            till.ShiftNum = shift->ShiftTableNum;
        }
        if (const auto user = session.ActiveUser())
            till.UserName = user->AppUserName;
        till.MachineId = platform::MachineId();
        if (const auto allpay = params::GetAllpayParam())
            till.CentreAccountForOnline = allpay->PosVipCardUserCenterAccount;
        till.Rank11Rule = session.TenantLists().Contains(config::tenantlist::PaidMemberLevel, session.BookCode());
        // Each level is turned into a PaidLevel value, so the returned list does not refer to the
        // cached records. Without any levels it is empty.
        parts.Levels = [] {
            std::vector<cards::PaidLevel> levels;
            if (const auto all = params::GetCustomerLevels())
                for (int i = 0; i < all->Count(); ++i)
                    levels.push_back(cards::PaidLevelOf(*all->GetItems(i)));
            return levels;
        };
        parts.CurrentLevel = [](std::int64_t levelId) -> std::optional<cards::PaidLevel> {
            // An id found among the offline levels is replaced by that record's VipLevelOfflineId
            // before the lookup; any other id is looked up as it is. The refund list's FindLevel
            // does without this translation and expects the final id.
            const auto offline = params::FindVipLevelOffline(std::to_string(levelId));
            const auto level = params::FindCustomerLevel(std::to_string(offline ? offline->VipLevelOfflineId : levelId));
            if (!level)
                return std::nullopt;
            return cards::PaidLevelOf(*level);
        };
        // Selected is an index into Names. It is compared with the size first, so an empty list
        // leaves DefaultTender at its default and is not read out of range.
        const cards::DepositPaymentTypeList tenders = cards::BuildPaidMemberPaymentTypes();
        parts.Tenders = tenders.Names;
        if (tenders.Selected < tenders.Names.size())
            parts.DefaultTender = tenders.Names[tenders.Selected];
        // The general entry deposittype::Online counts as online here beside the concrete payment
        // types. The refund list tests for the concrete types alone.
        parts.IsOnlineTender = [](const std::string &tender) {
            return tender == cards::deposittype::Online || core::IsOnlinePaymentType(tender);
        };
        parts.AccountBankNum = [](const std::string &tender) { return params::GetPaymentAccountBankNum(tender); };
        // Book and branch are copied out of the snapshot, so the key belongs to the branch the
        // screen was opened for. `till` is a reference into a local and must not be captured in
        // its place.
        parts.NextLogKey = [book = till.BookCode, branch = till.BranchNum](const std::string &bizday) {
            return localdb::GetPOSOrderService(false)->GenerateBizdayKey("VIP_CARD_USER_LOG", "VIP_CARD_USER_LOG_FID",
                                                                         book, branch, bizday);
        };
        parts.SaveLog = [](const model::TVipCardUserLog &log) {
            (void)localdb::CreateCardUserService(false)->SaveVipCardUserLog(&log);
        };
        parts.PrintReceipt = [](const model::TVipCardUserLog &log) {
            TillCardReceipts().PrintPaidMemberRenewalReceipt(&log);
        };
        parts.BuildPayOrder = [](const model::TVipCardUserLog &log, const std::string &payCode,
                                 const std::string &bankReference) {
            return params::BuildVipMemberPayOrder(params::TillPseudoOrderContext(), log, payCode, "", bankReference, 1);
        };
        parts.WritePayAdjustLog = [](const std::string &memo, const std::string &orderNo, double money) {
            params::WriteRetailPosLog("支付结果调整", 0, "", money, memo, "", orderNo, 0, 0, 0);
        };
        core::IPrompt *prompt = m_steps.Prompt;
        parts.SelectSeller = [prompt]() -> std::optional<std::string> {
            // Without cached lists the dialog is given an empty view. A null choice becomes
            // nullopt, and the name is copied out while `salesmen` is still alive.
            params::TCachedLists *lists = params::Session().CachedLists();
            const auto salesmen = lists ? lists->GetBranchSalesmen() : params::TRecordView<model::TEmployee>{};
            const model::TEmployee *chosen = sale::TTouchSaleDialogs(*prompt).SelectWaiter(salesmen.Items);
            if (!chosen)
                return std::nullopt;
            return chosen->EmployeeName;
        };
        parts.CheckOnline = [prompt] { return params::CheckOnlineState(services::Host().RoContext(), *prompt); };
        // On a till that reads no IC cards ReadIcMember stays unset, and the member can come from
        // InputMember. The `true` refuses a member without phone or level.
        if (TillReadsIcCards(m_context.Paths().ProgramDir()))
            parts.ReadIcMember = IcMemberReader(ic, true);
        parts.InputMember = [this](std::unique_ptr<model::TCustomerDTO> &member, std::string &printedNum) {
            // printedNum is filled when the dialog brought a card, but the answer is true only
            // when it brought a member. A card without a member therefore gives false with
            // printedNum already set.
            std::unique_ptr<model::TCardUser> card;
            if (!InputVipCustomer(card, member, cards::kPaidMemberOperation))
                return false;
            if (card)
                printedNum = card->CardUserPrintedNum;
            return member != nullptr;
        };
        return parts;
    }

    //! The member of the IC card on the reader for the member-centre sales ("付费会员"):
    //! `requirePhoneAndLevel` refuses a member without either.
    cards::IcMemberReader IcMemberReader(const cards::IcCardParts &ic, bool requirePhoneAndLevel)
    {
        core::IPrompt *prompt = m_steps.Prompt;
        cards::PaidMemberIcParts icMember;
        icMember.Prompt = prompt;
        icMember.CardService = ic.CardService;
        icMember.ReadMemcacheCardUser = [](int num) { return params::RemoteReadMemcacheCardUser(num); };
        icMember.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, cards::kPaidMemberOperation); };
        // The callback takes the card over and moves it into the check, so its caller must go on
        // with what comes back and not with the pointer it passed in.
        icMember.CloudCheckCardUserState = [prompt](std::unique_ptr<model::TCardUser> card) {
            return params::CloudCheckCardUserState(std::move(card), *prompt);
        };
        icMember.ReadMember = [](int num) { return params::ReadMemberByCardUserNum(num, cards::kPaidMemberOperation); };
        icMember.RequirePhoneAndLevel = requirePhoneAndLevel;
        // The parts are captured by value, so the reader can be stored in a screen's parts and
        // called after this method has returned.
        return [icMember](std::unique_ptr<model::TCustomerDTO> &member, std::string &printedNum, bool &stop) {
            return cards::ReadPaidMemberFromIcCard(icMember, member, printedNum, stop);
        };
    }

    //! The refund list of the paid membership over the same till.
    cards::PurchaseRefundParts PurchaseRefundParts(const cards::PaidMembershipParts &screen)
    {
        // Clock, journal, till data, log key and log storing are taken from the sale's parts, so
        // sale and refund book under the same branch, shift and user and write to the same
        // journal.
        cards::PurchaseRefundParts parts;
        parts.Prompt = screen.Prompt;
        parts.Clock = screen.Clock;
        parts.Sleeper = screen.Sleeper;
        parts.Journal = screen.Journal;
        parts.MemberCentre = screen.MemberCentre;
        parts.Till = screen.Till;
        parts.FindLevel = [](std::int64_t levelId) -> std::optional<cards::PaidLevel> {
            const auto level = params::FindCustomerLevel(std::to_string(levelId));
            if (!level)
                return std::nullopt;
            return cards::PaidLevelOf(*level);
        };
        parts.IsOnlineTender = [](const std::string &tender) { return core::IsOnlinePaymentType(tender); };
        parts.AccountBankNum = screen.AccountBankNum;
        parts.NextLogKey = screen.NextLogKey;
        parts.SaveLog = screen.SaveLog;
        parts.PrintReceipt = [](const model::TVipCardUserLog &log) {
            TillCardReceipts().PrintPaidMemberRefundReceipt(&log);
        };
        // The refund's pseudo order is given the order number and no pay code or bank reference.
        // The sale's BuildPayOrder does the reverse: pay code and bank reference, with an empty
        // order number.
        parts.BuildRefundOrder = [](const model::TVipCardUserLog &log, const std::string &orderNo) {
            return params::BuildVipMemberPayOrder(params::TillPseudoOrderContext(), log, "", orderNo, "", 1);
        };
        // the payout goes out under a number drawn and journaled before the call
        parts.NewRefundNo = TillRefundNumbers(m_context.RefundNumbers());
        parts.RefundOnline = TillRefundUnderNumber(m_context.RefundNumbers());
        parts.ReadBackRefund = params::ReadBackTillRefund;
        return parts;
    }


    //! The medium a card screen reads when its caller names none: the till's reader kind.
    std::string DefaultCardMedium() const
    {
        const auto icConfig = config::GetICCardConfig();
        return cards::GetCardMediumType(TillReadsIcCards(m_context.Paths().ProgramDir()),
                                        icConfig ? icConfig->Reader.CardType : "Mifare1");
    }

    //! The card deposit screen over the till's reader, drawer, journal and member centre.
    int DepositForm(const std::string &printedNum, const std::string &physicalNum, int cardUserNum,
                    const std::string &medium)
    {
        // Checked here as well as in ShowCardDepositForm, because DeliverForm and the tender port
        // call this method directly.
        if (!m_steps.Prompt)
            NotFilled(kShowCardDepositForm);
        params::ISessionState &session = params::Session();
        cards::CardDepositParts parts;
        parts.Prompt = m_steps.Prompt;
        // The IC routines are built once and their card service and journal repeated in fields of
        // their own, so the screen and the routines work with the same journal and reader.
        parts.IcParts = IcParts();
        parts.CardService = parts.IcParts.CardService;
        parts.Journal = parts.IcParts.Journal;
        FillDrawerAndOnlineWait(parts);
        parts.Channels = &m_bankTerminal;
        parts.CustomerScreen = &m_steps.CustomerScreen();
        parts.CouponEntry = cards::PlatformCouponEntry();
        parts.RedeemPlatformCoupons = [prompt = m_steps.Prompt](model::TTicketParamArray &coupons,
                                                                model::TCardDeposit &deposit, std::string &message) {
            static const core::SystemClock clock;
            // Provider, platforms and trace are locals that live until the redemption has
            // returned. The context refers to them by reference and, for the trace, by a bare
            // pointer, so none of them may be shortened to a temporary.
            auto provider = services::rpc::HostCallerProvider();
            auto platforms = services::rpc::CoPlatformCoupons::Create(*provider);
            calc::coupons::PlatformRedemptionContext context{*platforms, *prompt, clock, params::Session().BookCode(),
                                                             params::Session().BranchNum(), true, {}};
            const std::unique_ptr<params::PendingDocumentStore> trace = TillCouponTrace();
            context.Trace = trace.get();
            return calc::coupons::RedeemDepositCoupons(coupons, deposit, message, context);
        };
        parts.FindUsableTickets = [](int ownerNum, const std::string &customerId) {
            static const core::SystemClock clock;
            auto provider = services::rpc::HostCallerProvider();
            auto centre = services::rpc::CoCouponIssuers::Create(*provider);
            return params::RemoteFindUsableTickets(*centre, params::Session().BookCode(), params::Session().BranchNum(),
                                                   ownerNum, customerId, 0, 0, clock.Now());
        };
        parts.SelectSendTickets = [prompt = m_steps.Prompt](model::TTicketSendDetailArray &coupons) {
            return sale::TTouchSaleDialogs(*prompt).SelectMemberTickets(coupons, 0, std::string(), false);
        };
        parts.DefaultMedium = DefaultCardMedium();
        // Without a loaded PosConfig the preset amounts and the two payment settings below keep
        // their defaults.
        if (const auto pos = session.PosConfig()) {
            parts.DepositValues = {pos->DepostParam.DepositValue1, pos->DepostParam.DepositValue2,
                                   pos->DepostParam.DepositValue3, pos->DepostParam.DepositValue4};
            parts.MisAllinPayEnabled = pos->MisAllinPay.Enabled;
            parts.MisAllinPayType = pos->MisAllinPay.PayType;
        }
        // The assignment replaces the whole structure, so the two fields for completing a
        // half-finished switch have to be set after it.
        parts.IcSteps = TillIcReadSteps();
        parts.IcSteps.UseCompleteSwitch = true;
        parts.IcSteps.CompleteSwitchTenant =
            session.TenantLists().Contains(config::tenantlist::ElectronicSwitchRepair, session.BookCode());
        parts.InputCardUser = [this](std::unique_ptr<model::TCardUser> &card, const std::string &operation) {
            return InputCardUser(card, false, operation);
        };
        // The query is opened on top of the deposit and its outcome is dropped here.
        parts.ShowCustomerQueryForm = [this](const std::string &queryMedium) {
            params::TCardScreenArgs query;
            query.Medium = queryMedium;
            ShowCustomerQueryForm(query);
        };
        // The cache handle is captured by value in both callbacks, which stay unset on a till
        // without a remote cache. A key the cache does not fill comes back as an empty string.
        if (const auto cache = m_context.CalcSession().RemotePosCache) {
            parts.GetPosCache = [cache](const std::string &key) {
                std::string value;
                cache->Get(key, value);
                return value;
            };
            parts.SetPosCache = [cache](const std::string &key, const std::string &value, int seconds) {
                cache->Set(key, value, seconds);
            };
        }
        core::BackgroundJobs *jobs = &m_context.BackgroundJobs();
        parts.StartIcUpload = [jobs](const model::TCardDeposit &deposit) {
            (void)services::rpc::TRemoteCardDepositService::Start(*jobs, CardConsumeUploadClients(), deposit);
        };
        parts.PrintReceipt = [](const model::TCardDeposit &deposit) {
            TillCardReceipts().PrintCardDepositReceipt(&deposit, false);
        };
        core::IPrompt *prompt = m_steps.Prompt;
        // A coupon paid from the balance passes through three callbacks: it is built here, with
        // its number returned through couponNumber, stored by SaveCouponSend and sent by
        // UploadCouponSend.
        parts.BuildBalanceCouponSend = [prompt](const model::TCardDeposit &deposit, const model::TTicketParam &type,
                                                const std::string &customerId, const std::string &phone,
                                                double salePrice, std::string &couponNumber) {
            return BuildDepositExchangeCoupon(*prompt, deposit, type, customerId, phone, salePrice, couponNumber);
        };
        parts.SaveCouponSend = [](const model::TTicketSend &send) { SaveDepositExchangeCoupon(send); };
        parts.SendDepositMarketTickets = [prompt, jobs, this](model::TCardDeposit &deposit) {
            SendTillDepositMarketTickets(deposit, *prompt, *jobs, m_context.TerminalMachineId);
        };
        parts.UploadCouponSend = [prompt](const model::TTicketSend &send) { UploadDepositExchangeCoupon(*prompt, send); };
        parts.ClientPicker = cards::PosClientPicker();
        // The whole structure is taken over first and the password check put in afterwards; in the
        // other order this assignment would wipe the check out.
        parts.StoredValueCoupons = TillStoredValueCoupons();
        parts.StoredValueCoupons.VerifyPassword = [this](const std::string &password) {
            return VerifyCardPassword(password);
        };
        // The screen and the gift choice share this context by reference. The parts are therefore
        // good until this method returns, which also covers the hook below, as it runs within this
        // call.
        ui::DialogContext dialog;
        parts.RunScreen = [&dialog](cards::CardDepositModel &model) { return cards::RunCardDepositScreen(model, dialog); };
        parts.RunGiftChoice = [&dialog](cards::DepositGiftModel &choice) {
            return cards::RunDepositGiftChoice(choice, dialog);
        };
        // With a hook set, the finished parts go to the card issue and the deposit screen is not
        // shown. The card numbers passed to this method are then not used.
        if (m_withDepositParts) {
            // taken out first: the hook runs once, and must outlive its own call
            const std::function<int(cards::CardDepositParts &)> hook = std::move(m_withDepositParts);
            // A moved-from std::function has an unspecified state, so the member is emptied by
            // hand. A deposit opened from within the issue screen then finds no hook and shows the
            // deposit screen as usual.
            m_withDepositParts = nullptr;
            return hook(parts);
        }
        return cards::ShowCardDepositForm(printedNum, physicalNum, cardUserNum, medium, parts);
    }

    bool ShowCardDeliverForm(const params::TCardScreenArgs &args) override
    {
        if (!m_steps.Prompt)
            NotFilled(kShowCardDeliverForm);
        return DeliverForm(args.Medium, args.CardText, args.RegisterOnly, args.MemberLookUp) == 1;
    }

    //! The card issue screen over the deposit screen's parts (the same channels, journal and
    //! receipt for the first deposit) and the member centre.
    int DeliverForm(const std::string &medium, const std::string &cardText, bool registerOnly, bool lookUp)
    {
        // Empties the hook on the way out, also when DepositForm throws before it has taken it. A
        // hook left behind would turn the next deposit into a card issue, with references to a
        // call that is over.
        struct Restore
        {
            std::function<int(cards::CardDepositParts &)> &hook;
            ~Restore() { hook = nullptr; }
        } restore{m_withDepositParts};
        // Captures the arguments of this call by reference, which holds because DepositForm runs
        // the hook before it returns.
        m_withDepositParts = [&](cards::CardDepositParts &deposit) {
            return cards::ShowCardDeliverForm(medium, cardText, registerOnly, lookUp, DeliverParts(deposit));
        };
        // The numbers are blank because the hook replaces the screen that would use them.
        // DepositForm returns the hook's answer, so the number given back here is the issue
        // screen's.
        return DepositForm("", "", 0, medium);
    }

    cards::CardDeliverParts DeliverParts(const cards::CardDepositParts &deposit)
    {
        // Static, so the pointer in the parts stays valid and RegisterMember below can use the
        // clock without capturing it.
        static const core::SystemClock clock;
        params::ISessionState &session = params::Session();
        core::IPrompt *prompt = m_steps.Prompt;
        cards::CardDeliverParts parts;
        parts.Prompt = prompt;
        parts.Clock = &clock;
        // Timers, journal and card service are those of the deposit, so the issue and its first
        // deposit are journaled in the same place.
        parts.Scheduler = deposit.Scheduler;
        parts.Journal = deposit.Journal;
        parts.CardService = deposit.CardService;
        const auto icConfig = config::GetICCardConfig();
        // Without an IC card configuration the argument is false; otherwise it is the reader's
        // CardDeliver setting.
        parts.DefaultMedium = cards::GetIssueCardMediumType(icConfig && icConfig->Reader.CardDeliver);
        parts.InputOnlineCard = [this](std::string &text, int &kind) { return InputOnlineCard(text, kind); };
        parts.InputCrmOnlineCard = [this](std::string &text, int &kind) { return InputCrmOnlineCard(text, kind); };
        // Without a physical number the card is searched by the printed one alone. FindCardUser
        // below differs: it passes both numbers on, even when the physical one is empty.
        parts.ReadCardUserByPrintedNum = [](const std::string &printed, const std::string &physical) {
            return physical.empty() ? params::FindCardUserByPrintedNum(printed, "")
                                    : params::FindCardUserByPrintedNumPhysical(printed, physical);
        };
        // A cancelled prompt leaves both numbers as they were. An accepted one sets the printed
        // number and clears the physical one, which would otherwise still belong to a card entered
        // before.
        parts.InputCardNo = [prompt](std::string &printed, std::string &physical) {
            const std::optional<std::string> typed = prompt->inputCode("请输入卡号：", "", false);
            if (!typed)
                return false;
            printed = *typed;
            physical.clear();
            return true;
        };
        parts.SumUnSynchDeposit = [] {
            // The session is asked inside the callback, so the sum is that of the book and branch
            // at the time of the call.
            const params::ISessionState &s = params::Session();
            return localdb::CreateCardDepositService(false)->SumUnSynchDeposit(s.BookCode(), s.BranchNum());
        };
        parts.ReadMemberByPhone = [](const std::string &phone) { return params::ReadMemberByPhone(phone); };
        parts.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, "发卡"); };
        const std::string machineId = m_context.TerminalMachineId;
        parts.DeliverCard = [](const model::TCardUser &card, const model::TCardUserRegister &issue) {
            return services::rpc::CoMemberRpcService::Create()->DeliverToCustomer(params::Session().BookCode(), card,
                                                                                  issue, false);
        };
        parts.RegisterMember = [machineId](const model::TCardUser &card) {
            // Both clients are kept in locals because the ports structure is built from references
            // to them. The machine id comes from a copy held by the callback.
            auto members = services::rpc::CoMemberRpcService::Create();
            auto retail = services::CoRetailPosRpcService::Create();
            return params::RemoteRegisterCustomer(card, params::MemberCentreRequestPorts{*members, *retail, machineId, clock});
        };
        parts.FindCardUser = [](const std::string &printed, const std::string &physical) {
            return params::FindCardUserByPrintedNumPhysical(printed, physical);
        };
        parts.IssueReads = TillIssueReadBack();
        parts.ReadMemberByCardUserNum = [](int num) { return params::ReadMemberByCardUserNum(num, "发卡"); };
        parts.ChangeCardStorage = [](int num, const std::string &storage, const std::string &operatorName) {
            return params::RemoteChangeCardStorage(num, storage, operatorName);
        };
        parts.SetCoinWallet = [](const std::string &customerId, bool enable) {
            params::RemoteSetCustomerEnableCoinWallet(customerId, enable);
        };
        parts.ActivateCard = [](const model::TCardUser &card) {
            // A card without a book code of its own is activated under the till's. The client made
            // by Create lives until the end of the statement and thus through the call.
            services::rpc::CoRemoteRpcService::Create()->ActiveCard(card.SystemBookCode.empty() ? params::Session().BookCode()
                                                                                                : card.SystemBookCode,
                                                                    card.CardUserOpenId, card.CardUserNum);
        };
        core::BackgroundJobs *jobs = &m_context.BackgroundJobs();
        // The sender takes a card it may change while the callback is given a const one, so it
        // works on a copy and the issue screen's card stays as it is.
        parts.SendOpenCardMarketTickets = [prompt, jobs, machineId](const model::TCardUser &card) {
            auto copy = model::CloneOf(card);
            SendTillOpenCardMarketTickets(*copy, *prompt, *jobs, machineId);
        };
        parts.WriteCardUserLog = [](const model::TCardUser &card) { params::WriteCardUserLog(card, "发卡"); };
        parts.SmsCheck = [prompt](const std::string &phone) {
            cards::SmsCodeCheckParts sms;
            sms.Prompt = prompt;
            return cards::CheckFreshSmsCode(phone, sms);
        };
        // One set of password parts is copied into both callbacks below. Its card service is the
        // deposit's, so the password is written through the same reader as the card.
        cards::CardPasswordParts passwords;
        passwords.Prompt = prompt;
        passwords.Sms.Prompt = prompt;
        passwords.InputNewPassword = [this](std::string &password, const std::string &forMedium) {
            return InputNewCardPassword(password, forMedium);
        };
        passwords.CardService = deposit.CardService;
        // Works on a copy, since the routine wants a card it can change; nothing is handed back to
        // the issue screen.
        parts.SetCardUserPassword = [passwords](const model::TCardUser &card) {
            auto copy = model::CloneOf(card);
            cards::SetCardUserPassword(*copy, false, passwords);
        };
        parts.SetIcCardPassword = [passwords] { cards::SetIcCardPassword(false, passwords); };
        parts.BindCustomerCard = [this](const model::TCustomerDTO &member, const model::TCardUser &card) {
            // Reuses the binding of the member dialog, with an environment built for this one
            // call. The member is cloned because BindCustomerCard takes a pointer it may replace,
            // and the screen's own member is const.
            cards::MemberInputEnv env = TillMemberInputEnv();
            auto bound = model::CloneOf(member);
            if (env.BindCustomerCard)
                env.BindCustomerCard(bound, card);
        };
        parts.ReadOriCardUser = [](const std::string &number) {
            return params::RemoteReadOriCardUser(params::Session().BookCode(), number);
        };
        // the member being entered and the card issued, echoed on the customer's screen
        platform::display::ICustomerScreenOperations *screen = &m_steps.CustomerScreen();
        // The callback holds the address of the customer screen and not `this`. The screen
        // therefore has to outlive the issue.
        parts.ShowMemberOnCustomerScreen = [screen](const std::string &name, const std::string &phone,
                                                    const std::string &sex, core::TDateTime birth) {
            screen->CustomerScreenShowMemberCheck(name, phone, sex, birth);
        };
        parts.ClearMemberOnCustomerScreen = [screen] { screen->CustomerScreenReset(); };
        // The amounts change places on the way: the callback receives present before balance,
        // while CustomerScreenShowCard is given balance, 0 and then present. The card user's
        // number goes over as text.
        parts.ShowCardOnCustomerScreen = [screen](const std::string &printed, const std::string &phone, int num,
                                                  double present, double balance) {
            screen->CustomerScreenShowCard(printed, phone, std::to_string(num), balance, 0, present);
        };
        // The whole structure is copied for the first deposit. Its RunScreen and RunGiftChoice
        // still refer to DepositForm's dialog context, which is alive because the issue runs
        // inside that call.
        parts.Deposit = deposit;
        (void)session;
        parts.RunScreen = [](cards::CardDeliverModel &model) {
            ui::DialogContext dialog;
            return cards::RunCardDeliverScreen(model, dialog);
        };
        return parts;
    }

    //! The online payments of the card screens: the checkout's pay-code dialog and worker, and
    //! the payment box of the moment.
    TTillCardOnlinePayments &OnlinePayments()
    {
        // Built once and then shared by all the screens that ask for it. Callers test
        // m_steps.Dispatcher beforehand, because the construction below dereferences it.
        if (m_onlinePayments)
            return *m_onlinePayments;
        TShellStartupSteps &steps = m_steps;
        TTillCardOnlinePayments::Box box;
        // The payment devices are fetched again at each call, so a box that became ready or was
        // lost after this object was built is noticed. The shared pointer keeps the set alive
        // during the test.
        box.Configured = [&steps] {
            const std::shared_ptr<TPaymentDevices> devices = steps.PaymentDevices ? steps.PaymentDevices() : nullptr;
            return devices && devices->Box && devices->BoxLink && devices->BoxLink->Ready() && devices->BoxMode > 0;
        };
        box.CloseAllPages = [&steps] {
            const std::shared_ptr<TPaymentDevices> devices = steps.PaymentDevices ? steps.PaymentDevices() : nullptr;
            // The conditions of Configured turned round, tested again because the box may have
            // gone since that was asked. Without a usable box there are no pages to close and the
            // call ends quietly.
            if (!devices || !devices->Box || !devices->BoxLink || !devices->BoxLink->Ready() || devices->BoxMode <= 0)
                return;
            namespace pj = services::json::paybox;
            const pj::TBoxContext context = devices->BoxLink->Context();
            const auto &s = context.Settings;
            const int mode = devices->BoxMode;
            const std::string appId = mode == 2 ? s.AppIdB : mode == 3 ? s.AppIdC : s.AppIdA;
            // The caller of CloseAllPages gets no result: an unsuccessful answer is written to the
            // log, and the last callback ignores what it is given.
            devices->Box->abcp_start_service(
                platform::NewGuidText(), appId, "BPaaSTemplatePosV1",
                pj::RequestText(pj::TBpaasShowJson::PopAllPagesJson(mode, context)),
                [](const platform::paybox::TBoxAnswer &answer) {
                    if (!platform::paybox::BoxAnswerSucceeded(answer.Code))
                        core::LogError("pay_result:fail:" + std::to_string(answer.Code) + " sub_code:"
                                       + answer.SubCode + " msg:" + answer.SubMessage);
                },
                [](const platform::paybox::TBoxAnswer &, const std::string &) {});
        };
        // The checkout is passed as a supplier and the flag AggregatedPayInitialised by its
        // address, so both are seen in their state at the time of a payment and not at the time of
        // this construction.
        m_onlinePayments = std::make_unique<TTillCardOnlinePayments>(
            [&steps]() -> checkout::ICheckoutEntry * {
                TTillCheckout *till = steps.Checkout();
                return till ? &till->Entry() : nullptr;
            },
            TillOnlinePayServicesMaker(m_context.RefundNumbers()), *m_steps.Dispatcher,
            &ConstValues().AggregatedPayInitialised, std::move(box));
        return *m_onlinePayments;
    }

    //! The IC card routines over the till's reader, journal and prompt.
    cards::IcCardParts IcParts()
    {
        // The structure is made anew at each call because local data mode, active shift and the
        // pending switch number are copies of the session's state. A screen that keeps it sees
        // those values as they were at opening.
        cards::IcCardParts parts;
        parts.Prompt = m_steps.Prompt;
        if (TCardWiring *wiring = m_steps.Cards())
            parts.CardService = [wiring] { return wiring->CardServices().CreateCardService(); };
        else
            parts.CardService = [] { return platform::CardServiceFactory().CreateCardService(); };
        // One journal serves all the screens of this class. It stays in m_journal so that the bare
        // pointers in parts handed out earlier remain valid.
        if (!m_journal)
            m_journal = std::make_unique<params::TMoneyJournal>(m_context.Paths().ProgramDir());
        parts.Journal = m_journal.get();
        // Lets the IC routines open the repair screen through this object, with its guard and its
        // reader.
        parts.RepairCard = [this](const model::TCardUser &card) { return ShowCardRepairForm(card); };
        params::ISessionState &session = params::Session();
        parts.LocalDataMode = session.IsLocalDataMode();
        parts.ShiftActive = session.ActiveShift() != nullptr;
        parts.PendingSwitchCardUserNum = session.Memos().Cards.PendingSwitchCardUserNum();
        ReadBalanceExemption(parts);
        return parts;
    }
    platform::IKeyboardSignal &Keyboard() { return m_keyboard; }

    bool InputCardUser(std::unique_ptr<model::TCardUser> &card, bool checkFlag, const std::string &operation) override
    {
        // The environment is made for each opening, so IC mode, shortcuts and layout follow the
        // current settings. It also carries the prompt, which is why the guard looks at `env`.
        const cards::CardUserInputEnv env = TillCardUserInputEnv(m_steps, m_context);
        if (!env.Prompt)
            NotFilled(kInputCardUser);
        ui::DialogContext dialog;
        return cards::InputCardUser(card, checkFlag, operation, env,
                                    [&dialog](cards::CardUserInputModel &model) {
                                        cards::RunCardUserInputDialog(model, dialog);
                                    });
    }

    bool InputOnlineCard(std::string &memberText, int &kind) override
    {
        if (!m_steps.Prompt)
            NotFilled(kInputOnlineCard);
        ui::DialogContext dialog;
        return cards::InputOnlineCard(memberText, kind, OnlineCardEnv(), [&dialog](cards::OnlineCardModel &model) {
            cards::RunOnlineCardDialog(model, dialog);
        });
    }

    bool InputCrmOnlineCard(std::string &memberText, int &kind) override
    {
        if (!m_steps.Prompt)
            NotFilled(kInputCrmOnlineCard);
        ui::DialogContext dialog;
        return cards::InputCrmOnlineCard(memberText, kind, OnlineCardEnv(),
                                         [&dialog](cards::CrmOnlineCardModel &model) {
                                             cards::RunCrmOnlineCardDialog(model, dialog);
                                         });
    }

    //! The electronic-card dialogs over the till's settings, reader and touch layout.
    cards::OnlineCardEnv OnlineCardEnv()
    {
        cards::OnlineCardEnv env;
        env.Prompt = m_steps.Prompt;
        // The host is asked for only when there is one; without it the shortcuts are off.
        env.Shortcuts = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
        const std::filesystem::path dir = m_context.Paths().ProgramDir();
        // A missing setting gives an empty scope id and no error.
        env.ScopeId = platform::SettingsFile::InProgramDir(dir).Read(config::kTillScopeId).value_or(std::string());
        env.IcMode = TillReadsIcCards(dir);
        env.IdCardEnabled = TillReadsIdCards(dir);
        try {
            env.LayoutSequence = CardInputSequence();
        } catch (const std::exception &) {
            // an unreadable layout keeps the designed order
        }
        // Without card wiring neither the reader nor the card service is set; unlike in IcParts,
        // no default-built factory steps in.
        if (TCardWiring *wiring = m_steps.Cards()) {
            env.Reader = &wiring->MagneticReader();
            env.CardService = [wiring] { return wiring->CardServices().CreateCardService(); };
        }
        env.ProcessMessages = [] {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        };
        return env;
    }

    bool ChooseCardStorage(std::string &medium) override
    {
        // This entry needs no prompt and therefore has no guard; the parts carry nothing but the
        // till's IC mode.
        cards::CardStorageParts parts;
        parts.IcMode = TillReadsIcCards(m_context.Paths().ProgramDir());
        return cards::ChooseCardStorage(medium, parts);
    }

private:
    // Kept as a reference and read at each use, so a prompt or dispatcher that the steps receive
    // after the wiring is still seen.
    TShellStartupSteps &m_steps;
    //! Set while the card issue borrows the deposit screen's parts.
    std::function<int(cards::CardDepositParts &)> m_withDepositParts;
    TAppContext &m_context;
    platform::TNoKeyboardSignal m_keyboard;
    std::unique_ptr<params::TMoneyJournal> m_journal;
    std::unique_ptr<TTillCardDrawer> m_drawer;
    // Used as the Channels of both the deposit screen and the detail screen's refund.
    TCardScreensBankTerminal m_bankTerminal;
    std::unique_ptr<ui::QtScheduler> m_scheduler;
    std::unique_ptr<TTillCardOnlinePayments> m_onlinePayments;
    std::unique_ptr<platform::IKeyboardSignal> m_padKeyboard;
};

// Null until WireCardScreens has run. The callbacks set there use it without a test, so it must
// not be emptied while the tender ports are in use.
std::unique_ptr<TTillCardScreens> g_screens;

} // namespace

bool ShowTillModifyCustInfoForm(const model::TCardUser &card)
{
    if (!g_screens)
        params::CardScreens().ShowModifyCustInfoForm({});
    // The card user is passed along, so both numbers can stay empty. A storage other than the IC
    // card, an electronic card included, is opened as a magnetic card.
    return g_screens->HolderForm(card.CardUserStorage == "IC卡" ? "IC卡" : "磁条卡", "", "", &card);
}

cards::CardUserInputEnv TillCardUserInputEnv(TShellStartupSteps &steps, TAppContext &context)
{
    // Nothing here needs g_screens except the IC upgrade, which is left out without it. The dialog
    // can thus be prepared from the steps and the context alone.
    cards::CardUserInputEnv env;
    env.Prompt = steps.Prompt;
    // Static, because the returned environment carries a pointer to it.
    static platform::TNoKeyboardSignal keyboard;
    env.Keyboard = &keyboard;
    env.IcMode = TillReadsIcCards(context.Paths().ProgramDir());
    env.Shortcuts = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    try {
        env.LayoutSequence = CardInputSequence();
    } catch (const std::exception &) {
        // an unreadable layout keeps the designed order
    }
    // The context is held by reference and must outlive the environment. Its refund numbers are
    // reached when a pay code is read.
    env.ReadOpenIdByPayCode = [&context](const std::string &payCode) {
        return ReadOpenIdOfPayCode(context.RefundNumbers(), payCode);
    };
    core::IPrompt *prompt = steps.Prompt;
    // The card user is not looked at; the check goes by the phone number alone.
    env.SmsCheck = [prompt](const std::string &phone, const model::TCardUser &) {
        cards::SmsCodeCheckParts parts;
        parts.Prompt = prompt;
        return cards::CheckFreshSmsCode(phone, parts);
    };
    // Runs when the dialog opens, so reader, box and card wiring are looked up then and not when
    // the environment is built.
    env.AttachDevices = [&steps](cards::CardUserInputModel &dialog) -> std::shared_ptr<void> {
        cards::CardInputDeviceParts parts;
        // Fills the fields that the member dialog has as well. What follows belongs to the
        // card-user dialog alone.
        FillDialogDevices(parts, steps, config::tenantlist::AbcpConfigIgnored);
        const params::ISessionState &session = params::Session();
        parts.PlainIcCardNumber =
            session.TenantLists().Contains(config::tenantlist::PlainIcCardNumber, session.BookCode());
        // The old card service and the plain number of a contact card both need the card wiring;
        // without it the two callbacks stay unset.
        if (TCardWiring *cards = steps.Cards()) {
            parts.OldCardService = [cards] { return cards->CardServices().CreateKphCardService(); };
            parts.ReadPlainCardNumber = [cards] { return devices::cards::ReadIcCardText(cards->ContactReader()); };
        }
        if (g_screens)
            parts.UpgradeIcCard = [](const std::string &printedNum, const std::string &physicalNum) {
                // The IC routines are fetched when a card is upgraded, so the upgrade works with
                // the journal of the screens and the session of that moment.
                cards::UpgradeParts upgrade;
                upgrade.Card = g_screens->IcParts();
                cards::UpgradeMemberCard(printedNum, physicalNum, upgrade);
            };
        return std::make_shared<cards::CardInputDevices>(dialog, std::move(parts));
    };
    return env;
}

void WireCardScreens(TShellStartupSteps &steps, TAppContext &context)
{
    // Made before anything is registered, because the ports and tiles below reach it through
    // g_screens or params::CardScreens(). Ownership stays with g_screens, while params is given a
    // bare pointer.
    g_screens = std::make_unique<TTillCardScreens>(steps, context);
    params::RegisterCardScreens(g_screens.get());
    // The picker gets a supplier, so it asks for the prompt when it is used and follows a change
    // in the steps.
    WirePosClientPicker([&steps] { return steps.Prompt; });
    // the partner chain's code prefixes are settings of the till
    const platform::SettingsFile settings = platform::SettingsFile::InProgramDir(context.Paths().ProgramDir());
    // A missing setting becomes an empty prefix, and both are handed over together. They are read
    // once, during the wiring, so a changed setting is not picked up here before the next wiring.
    params::TChainPayCodePrefixes prefixes;
    prefixes.Phone = settings.Read("ChainCardPhonePrefix").value_or("");
    prefixes.Printed = settings.Read("ChainCardPrintedPrefix").value_or("");
    params::SetChainPayCodePrefixes(prefixes);
    // The context's own ports are filled in place. Callbacks that open a plain dialog go through
    // the registered interface; those that need IcParts or DepositForm call g_screens directly.
    checkout::TCardTenderPorts &ports = context.CardTenderPorts();
    ports.InputCardUser = [](std::unique_ptr<model::TCardUser> &card, const std::string &operation) {
        // The flag is true for a debit and for a point exchange and false for any other operation.
        const bool checkFlag = operation == cards::cardops::kConsume || operation == cards::cardops::kPointExchange;
        return params::CardScreens().InputCardUser(card, checkFlag, operation);
    };
    ports.InputVipCustomer = [](std::unique_ptr<model::TCardUser> &card, std::unique_ptr<model::TCustomerDTO> &member,
                                const std::string &operation) {
        return params::CardScreens().InputVipCustomer(card, member, operation);
    };
    ports.VerifyCardPassword = [](const std::string &password) {
        return params::CardScreens().VerifyCardPassword(password);
    };
    ports.IsPayCodeWithoutCardUser = [](const model::TCardUser &card) { return cards::IsPayCodeWithoutCardUser(&card); };
    // A cancelled choice becomes nullopt, so the caller need not tell an empty medium from a
    // cancelled dialog.
    ports.ChooseCardStorage = []() -> std::optional<std::string> {
        std::string medium;
        if (!params::CardScreens().ChooseCardStorage(medium))
            return std::nullopt;
        return medium;
    };
    ports.LastCardInputKind = [] {
        // The memo is a plain number and the cast passes on whatever it holds, including the -1
        // that ResetLastCardInputKind stores.
        return static_cast<checkout::CardInputKind>(params::Session().Memos().Cards.LastMemberInputMedium());
    };
    ports.ResetLastCardInputKind = [] { params::Session().Memos().Cards.SetLastMemberInputMedium(-1); };
    // This port and the IC ports below call IcParts each time, so each works with the current
    // shift, data mode and pending switch.
    ports.GetCardPrintedNum = [](const platform::TCenterData &centre, std::string &printedNum) {
        return cards::GetCardPrintedNum(centre, printedNum, g_screens->IcParts());
    };
    ports.SwitchIcCardToElectronicCard = [](bool automatic) {
        return cards::SwitchIcCardToElectronicCard(automatic, "", "", g_screens->IcParts());
    };
    ports.CompleteElectronicCardSwitch = [](const platform::TCardData &card, std::string &printedNum) {
        const params::ISessionState &session = params::Session();
        // The same tenant list sets CompleteSwitchTenant in DepositForm, so the checkout and the
        // deposit screen follow one rule for a half-finished switch.
        const bool tenant =
            session.TenantLists().Contains(config::tenantlist::ElectronicSwitchRepair, session.BookCode());
        return cards::CompleteElectronicCardSwitch(card, printedNum, tenant, g_screens->IcParts());
    };
    ports.WritePendingCardData = [](const platform::TCardData &card, std::string &printedNum, int &cardUserNum) {
        // The answer is a number: 0 when nothing was pending, 1 to reopen the card as an
        // electronic one, 2 to go on, and -1 to stop. With 0 both numbers are left as they came;
        // in the other cases, -1 included, they are overwritten.
        const std::optional<cards::IcReadResolution> pending = cards::WritePendingCardWrites(card, g_screens->IcParts());
        if (!pending)
            return 0;
        printedNum = pending->PrintedNum;
        cardUserNum = pending->CardUserNum;
        switch (pending->What) {
        case cards::IcReadResolution::Next::ReopenElectronic: return 1;
        case cards::IcReadResolution::Next::Proceed: return 2;
        case cards::IcReadResolution::Next::Stop: break;
        }
        return -1;
    };
    ports.IsOriginalSystemCard = [](const std::string &bookNum) {
        // The whole text has to be a number: "123" is read to its end and asked as 123, "12a"
        // stops at the 'a' and gives false, and an empty text is caught by the first test, since
        // strtol would leave `end` on the terminating zero.
        char *end = nullptr;
        const long book = std::strtol(bookNum.c_str(), &end, 10);
        return !bookNum.empty() && end && *end == '\0' && cards::IsOriginalSystemCard(static_cast<int>(book));
    };
    ports.SwitchOriginalMemberCard = [](const platform::TCardData &card, std::string &printedNum, int &cardUserNum,
                                        const std::string &medium) {
        // Does for the checkout what the callback in TillIcReadSteps does for the query and
        // deposit screens; a change to the takeover's parts belongs in both.
        cards::TakeoverParts takeover;
        takeover.Card = g_screens->IcParts();
        return cards::SwitchOriginalMemberCard(card, printedNum, cardUserNum, medium, takeover);
    };
    // the main window's card query tile opens the member query
    RegisterFeatureEntry(feature::kCardQuery, [](const FeatureCall &) {
        // The tile answers 1 whatever the query returned, unlike the three tiles below.
        params::CardScreens().ShowCustomerQueryForm({});
        return 1;
    });
    ports.ShowCustomerQueryForm = [](const std::string &medium) {
        params::TCardScreenArgs query;
        query.Medium = medium;
        params::CardScreens().ShowCustomerQueryForm(query);
    };
    // Calls DepositForm and not the interface method, which would reduce the screen's number to
    // true or false.
    ports.ShowCardDepositForm = [](const std::string &printedNum, const std::string &physicalNum, int cardUserNum,
                                   const std::string &medium) {
        return g_screens->DepositForm(printedNum, physicalNum, cardUserNum, medium);
    };
    // the main window's card tiles: replacement through the lost-card screen, and recycling
    RegisterFeatureEntry(feature::kCardReplace, [](const FeatureCall &) {
        // A screen that ended with success answers 1, anything else 2; the recycle and
        // initialisation tiles use the same two numbers.
        return params::CardScreens().ShowReplaceCardForm({}) ? 1 : 2;
    });
    RegisterFeatureEntry(feature::kCardRecycle, [](const FeatureCall &) {
        return params::CardScreens().ShowCardRevokeForm({}) ? 1 : 2;
    });
    // card initialisation: the touch screen for the customer-keyed card data, else the dialog
    RegisterFeatureEntry(feature::kCardInit, [dir = context.Paths().ProgramDir()](const FeatureCall &) {
        // The program folder was copied into the entry, which outlives this function. The card
        // data version is looked up again at each press, so the choice between touch screen and
        // dialog follows the setting.
        params::ICardScreens &screens = params::CardScreens();
        return (TillHasCustomerCardData(dir) ? screens.ShowTouchCardInitForm({}) : screens.ShowCardInitForm({})) ? 1 : 2;
    });
}

} // namespace shell
