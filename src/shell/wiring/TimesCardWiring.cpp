/*
 * Connects the times-card screens to the till: using a card, buying one for a member, and paying
 * for that purchase online. The consume screen and the journal's recovery take their settlement
 * parts from one builder, so a use settles the same way in both. The consume form reads the card,
 * clears that card's open uses and only then builds its screen; the purchase form finds the member
 * first and then gathers tenders, level and payment callbacks. Screens and parts borrow clients,
 * services and journal by address, so the locals holding them must live until the dialog returns.
 */
#include "shell/wiring/TimesCardWiring.h"

#include "calc/TenantSwitch.h"
#include "cards/timescard/TimesCardViews.h"
#include "config/TenantLists.h"
#include "config/Config.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "params/payment/AllpayParam.h"
#include "params/session/Guards.h"
#include "params/payment/PaymentTypes.h"
#include "params/payment/PseudoOrders.h"
#include "params/retail/ParamGetters.h"
#include "params/layout/TouchLayout.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberReads.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "params/session/TillRuntime.h"
#include "platform/ProgramDir.h"
#include "platform/Sleeper.h"
#include "params/money/MoneyJournal.h"
#include "reports/cards/ExchangeCardVoucher.h"
#include "services/context/HostContext.h"
#include "services/rpc/MemberRpcService.h"
#include "shell/AppContext.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/PaymentWiring.h"
#include "ui/DialogContext.h"

namespace shell {

namespace {

//! What a times card's use is settled with, on the screen and at the login: the centre, the
//! order store, the settlement core, the session and the till's operation log.
cards::TimesCardConsumptionParts ConsumeSettlePorts(TShellStartupSteps &steps, services::rpc::IMemberRpcService &member,
                                                    services::IPOSOrderService &orders)
{
    // Static because the returned parts keep its address after this function has ended.
    static const core::SystemClock clock;
    params::ISessionState &session = params::Session();
    cards::TimesCardConsumptionParts parts;
    parts.Prompt = steps.Prompt;
    parts.Clock = &clock;
    parts.Session = &session;
    // Member client and order service are only lent to the parts; the caller keeps both alive for
    // as long as the parts are used.
    parts.Member = &member;
    parts.Orders = &orders;
    parts.MachineId = session.TerminalId();
    // The checkout is looked up when a use is settled, not when the parts are made, so the parts
    // can be built before it exists; settling without one throws.
    parts.Settle = [&steps](model::TPosOrder &order) -> std::unique_ptr<model::TPosOrder> {
        TTillCheckout *checkout = steps.Checkout();
        if (!checkout)
            throw core::Exception("ShowExchangeConsumeForm接口尚未实现！");
        return checkout->SettlePreparedOrder(order);
    };
    // The settlement's own upload service sends the settled order (journaled with the sale, so a
    // restart sends it again); a second upload from the screen would race it.
    parts.StartUpload = nullptr;
    parts.WriteOperationLog = [](const std::string &kind, const std::string &memo, const std::string &orderNo,
                                 double money) { params::WriteRetailPosLog(kind, 0, "", money, memo, "", orderNo, 0, 0, 0); };
    return parts;
}

} // namespace

void RegisterTimesCardConsumeRecovery(TShellStartupSteps &steps)
{
    // The client and the order service are made anew for each journal entry and live through its
    // resolving, since the parts point to them. The resolver keeps a reference to the startup
    // steps, which must therefore outlive the registration.
    params::RegisterMoneyResolver(cards::kTimesCardConsumeJournalKind,
                                   [&steps](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       const auto member = services::rpc::CoMemberRpcService::Create();
                                       const auto orders = localdb::GetPOSOrderService(false);
                                       return cards::ResolveTimesCardConsume(
                                           entry, journal, ConsumeSettlePorts(steps, *member, *orders));
                                   });
}

// False when no card was chosen or when an earlier use of the card could not be cleared; otherwise
// the answer of the consume dialog.
bool ShowTillExchangeConsumeForm(TShellStartupSteps &steps, TAppContext &context, const std::string &barcode)
{
    if (!steps.Prompt)
        throw core::Exception("ShowExchangeConsumeForm接口尚未实现！");
    static const core::SystemClock clock;
    params::ISessionState &session = params::Session();
    const auto member = services::rpc::CoMemberRpcService::Create();
    ui::DialogContext dialog;

    cards::TimesCardInputParts input;
    input.Prompt = steps.Prompt;
    input.Clock = &clock;
    input.Member = member.get();
    input.BookCode = session.BookCode();
    input.SelectExchangeCard = [&dialog](cards::TimesCardChoiceModel &choice) {
        return cards::RunSelectExchangeDialog(choice, dialog, nullptr);
    };
    const auto card = cards::InputExchangeCard(input, barcode, [&dialog](cards::TimesCardInputModel &model) {
        return cards::RunExchangeCardDialog(model, dialog, nullptr);
    });
    if (!card)
        return false;
    // a use of this card whose outcome is not known yet is read back before the card is used again
    const params::TMoneyJournal journal(platform::ProgramDir());
    if (!cards::ReadBackOpenUsesOfCard(journal, card->CardId, *steps.Prompt))
        return false;

    const auto orders = localdb::GetPOSOrderService(false);
    cards::TimesCardConsumptionParts parts = ConsumeSettlePorts(steps, *member, *orders);
    // The same journal the open uses were just read from. It is declared before the screen, so it
    // is destroyed after it.
    parts.Journal = &journal;
    // Null when there is no local item service.
    parts.ReadPosItemGrade = [](std::int64_t gradeNum) -> std::unique_ptr<model::TPosItemGrade> {
        const auto service = localdb::GetAppPOSItemService(false);
        return service ? service->ReadPosItemGrade(static_cast<std::int32_t>(gradeNum)) : nullptr;
    };
    bool port8099 = false;
    // Without a host the storehouse number and the shortcut flag keep the defaults of the parts.
    if (services::HasHost()) {
        services::IHost &host = services::Host();
        parts.StorehouseNum = host.RoContext().GetStorehouseNum();
        parts.ShortcutsEnabled = host.RoContext().IsShortcutEnabled();
    }
    if (const auto config = context.Config())
        port8099 = config->ClientBizServer.TargetUrl.find(":8099") != std::string::npos;
    // Either condition is enough: a tenant on the card discount list, or a business server address
    // containing ":8099". Without a configuration the tenant list alone decides.
    parts.ExcludeTrafficItems = calc::IsTenantIn(config::tenantlist::CardPayDiscount) || port8099;
    const auto layout = params::GetTouchFormStyle();
    parts.JinPrice = layout && layout->UserJinPrice;
    parts.JinUnit = params::TillRuntime().WeightUnitText();
    parts.PrintVoucher = [](const model::TPosOrder &order, const services::json::TExchangeCardConsumeSaveDTO &use) {
        reports::PrintExchangeCardConsume(order, &use);
    };
    // The parts are moved into the screen, so everything in them has to be set before this line.
    cards::TimesCardConsumptionModel screen(std::move(parts), *card);
    return cards::RunExchangeConsumeDialog(screen, dialog, nullptr);
}

// The returned function asks for the pay code, builds the order, announces its number and then
// pays. It keeps references to the fee parts and the prompt, which must outlive it, while the two
// callbacks are moved into it.
TTimesCardPayOnline TimesCardOnlinePayment(const cards::TOnlineFeeParts &fee, core::IPrompt &prompt,
                                           TTimesCardPayOrder buildOrder,
                                           std::function<void(const std::string &payNo, double money)> confirmed)
{
    return [&fee, &prompt, buildOrder = std::move(buildOrder), confirmed = std::move(confirmed)](
               const model::TVipCardUserLog &log, const std::function<void(const std::string &payNo)> &calling) {
        cards::TimesCardPayResult result;
        cards::TOnlineFeeTexts texts;
        texts.Reverse = "线上支付交易不允许小于0！";
        texts.FailedLog = "在线续卡支付支付失败[%s]";
        texts.Failed = "次卡购买支付失败[%s]";
        // Told reports that the cashier has already seen a message, here and for a failed payment
        // below; the outcome is left as constructed.
        if (!fee.Payments || !fee.Scheduler) {
            prompt.message("线上结算接口尚未实现！");
            result.Told = true;
            return result;
        }
        cards::OnlineFeePayment payment(fee, texts);
        if (!payment.AskPayCode(log.VipCardUserMoney))
            return result; // cancelled: nothing was taken
        // The code names the tender: the pay order's payment is of that tender, the one the
        // payment worker pays with the code.
        result.PayTypeName = payment.PayTypeName();
        // The log is const, so the tender name goes into a copy from which the order is built; the
        // caller learns the name through PayTypeName.
        const auto paying = model::CloneOf(log);
        paying->VipCardUserPayment = result.PayTypeName;
        auto order = buildOrder(*paying, payment.Code(), payment.BankReference());
        // Copied out because the order is moved into the payment below, while the number is still
        // needed afterwards.
        const std::string payNo = order->OrderNo;
        // Called before any payment is attempted, so the caller knows the order number even if the
        // payment is then interrupted.
        calling(payNo);
        result.Outcome = payment.Pay(std::move(order), log.VipCardUserOperator);
        // the payment box tells the cashier of its own failures
        result.Told = !result.Outcome.IsDone();
        // A finished payment without a proof number takes the order's own number, so a done
        // outcome does not go back with an empty one unless the order number is empty too.
        if (result.Outcome.IsDone() && result.Outcome.Proof.Number.empty())
            result.Outcome.Proof.Number = payNo;
        // Success on the cashier's word is logged under the card log's number, while the callback
        // receives the pay order's number and the money.
        if (payment.Confirmed()) {
            core::LogInfo(core::Format("次卡购买单据号[%s]收银确认为支付成功。", log.VipCardUserLogFid));
            if (confirmed)
                confirmed(payNo, log.VipCardUserMoney);
        }
        return result;
    };
}

// The member comes from the first source that applies: the order's customer, the given card
// number, or the card reader followed by asking the cashier. A source that applies but finds
// nobody does not fall through to the next. False when no member is found or the cashier stops;
// otherwise the dialog's answer.
bool ShowTillVipExchangeCardForm(TShellStartupSteps &steps, const params::TCardScreenArgs &args,
                                 const cards::TOnlineFeeParts &fee, const cards::IcMemberReader &readIc,
                                 const params::TMoneyJournal *journal)
{
    if (!steps.Prompt)
        throw core::Exception("ShowVipExchangeCardForm接口尚未实现！");
    core::IPrompt &prompt = *steps.Prompt;
    static const core::SystemClock clock;
    params::ISessionState &session = params::Session();
    const auto member = services::rpc::CoMemberRpcService::Create();

    std::unique_ptr<model::TCustomerDTO> customer;
    // An order without a member holds "" or "0".
    if (args.Order && !args.Order->CustomerId.empty() && args.Order->CustomerId != "0") {
        customer = params::ReadMemberById(args.Order->CustomerId);
    } else if (args.CardUserNum != 0 && args.Medium != "IC卡") {
        // A card given by its number: read, checked by that number and by its state.
        std::unique_ptr<model::TCardUser> card;
        try {
            // A read that answers null without throwing skips the checks and ends at the message
            // for a missing member.
            card = params::RemoteReadCardUser(args.CardUserNum, "付费会员");
        } catch (const std::exception &e) {
            prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return false;
        }
        std::string message;
        // The state is checked only after the printed number has passed, so the message shown
        // belongs to the first check that failed.
        if (card && (!params::CheckCardPrintedNum(card.get(), args.PrintedNum, message, prompt)
                     || !params::CheckCardUserState(card.get(), "付费会员", message))) {
            prompt.message(message);
            return false;
        }
        if (card)
            customer = params::ReadMemberByCardUserNum(args.CardUserNum, "付费会员");
    } else {
        // the card on the reader first; only when none can be read is the member asked for
        std::string printedNum;
        bool stop = false;
        // The reader callback may be empty, which counts as no card read. When it sets stop, the
        // form ends without asking for a member.
        if (!readIc || !readIc(customer, printedNum, stop)) {
            if (stop)
                return false;
            // Drops whatever the failed reading may have left, so the input starts without a
            // member.
            customer.reset();
            std::unique_ptr<model::TCardUser> card;
            if (!params::CardScreens().InputVipCustomer(card, customer, "付费会员"))
                return false;
        }
    }
    // Reached from all three sources, for example when the order names a customer that cannot be
    // found.
    if (!customer) {
        prompt.message("未找到会员信息，不能使用！");
        return false;
    }

    cards::TimesCardPurchaseParts parts;
    parts.Prompt = &prompt;
    parts.Clock = &clock;
    parts.Session = &session;
    parts.Member = member.get();
    parts.Journal = journal;
    static platform::RealSleeper sleeper;
    parts.Sleeper = &sleeper;
    const auto tenders = params::GetPosPaymentTypeParams();
    // Stands in when there are no tender parameters, so the checks and the loop below need no null
    // test.
    const model::TPosPaymentTypeParamArray none;
    const model::TPosPaymentTypeParamArray &list = tenders ? *tenders : none;
    parts.CashUsable = params::IsPaymentTypeUsable(list, "现金", 2);
    parts.BankCardUsable = params::IsPaymentTypeUsable(list, "银联卡", 2);
    // A further tender is offered only if it passes every test: not a built-in name, both POS
    // flags set, supported by the till and valid for the branch. One with POSPaymentType set but
    // POSCardPaymentType clear is left out.
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPosPaymentTypeParam &tender = *list.GetItems(i);
        if (!params::IsBuiltinPaymentTypeName(tender.PaymentTypeName) && tender.POSPaymentType
            && tender.POSCardPaymentType && params::PaymentTypeSupportsPos(tender)
            && params::PaymentTypeAppliesToBranch(tender))
            parts.OtherTenders.push_back(tender.PaymentTypeName);
    }
    if (const auto allpay = params::GetAllpayParam())
        parts.SaleToCenterAccount = allpay->ExchangeCardSaleToCenterAccount;
    // Stays empty without a host, because the check needs the host's context.
    if (services::HasHost())
        parts.CheckOnline = [&prompt] { return params::CheckOnlineState(services::Host().RoContext(), prompt); };
    // The number is drawn for the business day of the shift active at the time of the call;
    // without an active shift the day is passed as an empty string.
    parts.NextLogNumber = [&session] {
        const auto orders = localdb::GetPOSOrderService(false);
        const auto shift = session.ActiveShift();
        return orders->GenerateBizdayKey("VIP_CARD_USER_LOG", "VIP_CARD_USER_LOG_FID", session.BookCode(),
                                         session.BranchNum(), shift ? shift->ShiftTableBizday : std::string());
    };
    parts.SaveLog = [](const model::TVipCardUserLog &log) {
        const auto service = localdb::CreateCardUserService(false);
        service->SaveVipCardUserLog(&log);
    };
    // The member's level as its offline level and customer level know it; unknown: none.
    try {
        // Two lookups in a chain: a customer of level 3 is looked up as "3", and if the offline
        // level found has the id 7, the customer level "7" gives rank and name. If either finds
        // nothing, both keep their defaults.
        if (const auto offline = params::FindVipLevelOffline(std::to_string(customer->Level)))
            if (const auto level = params::FindCustomerLevel(std::to_string(offline->VipLevelOfflineId))) {
                parts.LevelRank = level->CustomerLevelRank;
                parts.LevelName = level->CustomerLevelName;
            }
    } catch (const std::exception &e) {
        // A failed lookup is only logged, so the purchase can go on without the level.
        core::LogError(std::string("次卡购买读取会员等级失败：") + e.what());
    }
    parts.SelectComboItem = [&prompt](const std::vector<std::string> &items) { return prompt.selectCombo(items); };
    // The callback refers to this function's fee and prompt, which is sound because the screen
    // holding it ends with this function.
    parts.PayOnline = TimesCardOnlinePayment(
        fee, prompt,
        [](const model::TVipCardUserLog &log, const std::string &code, const std::string &bankReference) {
            return params::BuildVipMemberPayOrder(params::TillPseudoOrderContext(), log, code, "", bankReference, 2);
        },
        [](const std::string &payNo, double money) {
            // Runs only for a payment the cashier confirmed as successful, and leaves an entry
            // with the pay order's number in the till's operation log.
            params::WriteRetailPosLog("支付结果调整", 0, "", money, "次卡购买收银员确认调整为支付成功", "", payNo, 0, 0, 0);
        });
    // The customer is moved as well, so its level has to be read before this point.
    cards::TimesCardPurchaseModel screen(std::move(parts), std::move(customer));
    screen.Show();
    ui::DialogContext dialog;
    return cards::RunVipExchangeCardDialog(screen, dialog, nullptr);
}

} // namespace shell
