/*
 * Takes one order through payment with a stored-value card and answers with a result code. Each
 * PayByCard call builds a Run whose steps hand over to one another through shared members: the
 * card, the member, the balance and the amount due. The order matters: identification fills the
 * card, promotions and discounts change the order, Amount derives what is due from it, and only
 * then are balance, password and coupons checked. Settle adds the payment, commits and keeps the
 * saved order. When the card covers just a part, the run ends early with -1 and
 * PayByCardWithTouchPayment opens the payment screen for the rest.
 */
#include "checkout/cards/CardSettlementFlow.h"

#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/coupons/CouponRules.h"
#include "calc/members/CardPayDiscount.h"
#include "calc/members/MemberPrices.h"
#include "calc/members/MemberRepricing.h"
#include "calc/members/QuickCardPay.h"
#include "calc/promotions/OrderPromotions.h"
#include "calc/promotions/QuantityPrices.h"
#include "calc/promotions/Timeslots.h"
#include "checkout/payment/TouchPaymentEntry.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/tender/TenderGate.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "model/ERemoteException.h"
#include "model/cards.h"
#include "model/sales.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardChecks.h"
#include "params/members/CardItemScope.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberPoints.h"
#include "params/members/MemberReads.h"
#include "params/payment/PaymentRules.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "platform/MachineIdentity.h"
#include "services/json/JsonLogMask.h"
#include "services/json/order/PosOrderJson.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace checkout {

namespace {

// Also used as a search text in a level's payment types. The chain tender's name contains it, so a
// list that holds just the chain name passes that search too.
constexpr const char *kCardTender = "储值卡";
constexpr const char *kChainCardTender = "Zinnow储值卡";

std::string OrderJson(model::TPosOrder &order)
{
    // The masking runs on the JSON before it becomes text, because the callers write this text to
    // the log.
    return services::json::MaskedForLog(services::json::TPosOrderJson::ToJson(order, false)).dump();
}

bool PresentMoneyRule()
{
    const auto sale = params::GetPosSaleParam();
    // Without sale parameters the rule counts as off, and the card's balance is then treated as
    // one sum.
    return sale && sale->EnablePresentMoneyPayRate;
}

double PresentBalance(const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    // A card without a balance record counts as having no present money.
    return balance ? balance->CardBalancePresentMoney : 0;
}

//! The month and day of the birth date are today's (29 February only in leap years).
bool BirthdayToday(core::TDateTime birth, core::TDateTime now)
{
    if (birth.Value() <= 0)
        return false;
    // Adds two milliseconds, expressed in days, so that a date stored a hair below midnight
    // through floating-point error does not decode as the day before.
    const core::DateParts b = core::DecodeDate(core::TDateTime(birth.Value() + 2.0 / 86400000.0));
    const core::DateParts t = core::DecodeDate(now);
    return b.month == t.month && b.day == t.day;
}

//! The pay discount the card earns and its prices on the lines, the order recalculated: the
//! calculation's member-price generation (every tenant, whatever the new-rule switch says).
void ApplyCardPayAmount(model::TPosOrder &order, const model::TCardUser &card, double amount)
{
    // The line prices must be set before the recalculation. Callers read OrderBalance and the
    // present-money share straight afterwards and need them to reflect the new prices.
    calc::ApplyPayDiscountsByMemberPrice(order, card, amount);
    calc::RecalcPosOrder(order, true, 0);
}

//! Reports the settle's progress positions as the commit reaches its services.
class ProgressObserver final : public ISettleObserver
{
public:
    ProgressObserver(core::IProgress *progress, ISettleObserver *next)
        : m_progress(progress)
        , m_next(next)
    {}
    void Reached(SettlePoint point, const std::string &orderNo, const std::string &detail) override
    {
        // Only the start of a known service moves the bar. The positions 80, 83 and 85 lie between
        // the 30 set in Settle and the 90 set for printing.
        if (m_progress && point == SettlePoint::ServiceBegun) {
            if (detail == service::ShowCardConsumeForm || detail == service::SaveQzqzCardConsumes) {
                core::LogInfo("开始卡扣款");
                m_progress->set(80, "正在进行卡扣款");
            } else if (detail == service::SendConsumeMarketTickets) {
                m_progress->set(83, "正在应用营销活动");
            } else if (detail == service::ReadCustomerPointBalance) {
                m_progress->set(85, "正在读取卡积分");
            }
        }
        // the receipt comes after the upload; without an upload service, with the receipt
        if (m_progress && !m_printing
            && ((point == SettlePoint::ServiceDone && detail == service::StartPosOrderUpload)
                || point == SettlePoint::Printed)) {
            // Both triggers can occur in one commit. The flag lets the first one win, so the log
            // line and the step to 90 happen once.
            m_printing = true;
            core::LogInfo("完成卡结账");
            m_progress->set(90, "正在打印结账小票");
        }
        // The observer supplied by the caller still receives each point, whether or not the bar
        // moved.
        if (m_next)
            m_next->Reached(point, orderNo, detail);
    }

private:
    core::IProgress *m_progress;
    ISettleObserver *m_next;
    bool m_printing = false;
};

} // namespace

//! One run of PayByCard with its working values.
class CardSettlementFlow::Run
{
public:
    Run(CardSettlementFlow &flow)
        : m_flow(flow)
        , m_parts(flow.m_parts)
        , m_order(flow.m_order)
        , m_prompt(m_parts.Commit.Prompt)
    {}

    int PayByCard(const std::string &medium, const std::string &printedNum, int cardUserNum);

private:
    // Shows the text if there is one and returns m_result without changing it. Steps that return
    // bool call it for the message and must still return false themselves.
    int Stop(const std::string &text = {})
    {
        if (!text.empty())
            m_prompt.message(text);
        return m_result;
    }
    bool Identify(const std::string &medium, const std::string &printedNum, int cardUserNum);
    void BirthdayPoints();
    void CardOntoOrder();
    bool Member();
    void CardPromotions();
    void CardPayDiscount();
    bool Amount();
    //! The balance dialogue; nullopt continues, a value is the run's answer.
    std::optional<int> BalanceDialogue(bool secondPass);
    bool RereadCard(int &failure);
    bool FinalShortage();
    bool RemoteCheck();
    bool Password();
    bool Coupons(std::optional<int> &answer);
    int Settle();
    void SpeakCardPaid(const model::TPosOrder &saved);
    std::unique_ptr<model::TPayment> NewPayment(double amount, bool partial) const;
    void ComputeShort();
    // What the card may spend: the balance less the amount that has to stay on it. With a balance
    // of 5 and a limit of 10 this is -5, which the dialogue treats as a case of its own.
    double Available() const { return m_b - m_x; }
    // Short in either of two ways: the whole balance cannot cover the bill and the limit, or the
    // present-money rule failed in ComputeShort. With balance 100, limit 20 and bill 85 the first
    // gives -5, so the card is short. The 0.001 tolerance absorbs floating-point error below one
    // cent.
    bool ShortOfBalance() const { return m_b - m_w - m_x < -0.001 || m_short; }

    // The order of these members matters: m_prompt is initialised through m_parts, so m_parts has
    // to be declared before it.
    CardSettlementFlow &m_flow;
    CardSettlementParts &m_parts;
    model::TPosOrder &m_order;
    core::IPrompt &m_prompt;
    // The answer of the run: 0 while nothing is settled, 1 once the commit has succeeded, -1 when
    // the payment screen must take the rest. A handed-over identification puts its own result
    // here.
    int m_result = 0;
    CardIdentified m_card;
    std::unique_ptr<model::TCustomerDTO> m_member;
    // Set when this run put the card on the order. CardPayDiscount then applies the member prices,
    // which it leaves alone for an order that already carried a card.
    bool m_memberNew = false;
    // m_b is the card's balance and m_v the present money within it. m_x is the amount that must
    // stay on the card, m_w the amount due, and m_s the part of it that present money may pay.
    // m_payDiscount is taken off in Amount. A change to the order makes m_w and m_s stale, so they
    // must be derived again.
    double m_b = 0, m_v = 0, m_x = 0, m_w = 0, m_s = 0, m_payDiscount = 0;
    bool m_short = false;
};

// The order is held by reference and must outlive the flow. The parts are moved in and belong to
// the flow.
CardSettlementFlow::CardSettlementFlow(CardSettlementParts parts, model::TPosOrder &order)
    : m_parts(std::move(parts))
    , m_order(order)
{}

int CardSettlementFlow::PayByCard(const std::string &medium,
                                  const std::string &printedNum,
                                  int cardUserNum)
{
    // Working values live in the Run and not in the flow, so a call made from within another call
    // starts clean.
    Run run(*this);
    return run.PayByCard(medium, printedNum, cardUserNum);
}

bool CardSettlementFlow::Run::Identify(const std::string &medium,
                                       const std::string &printedNum,
                                       int cardUserNum)
{
    CardIdentifyParts parts{m_parts.Ports, m_prompt, m_parts.Reads};
    // A restart goes through the flow and so gets a new Run on the same order. Nothing this run
    // has worked out carries over.
    parts.Restart = [this](const std::string &again, const std::string &printed, int num) {
        return m_flow.PayByCard(again, printed, num);
    };
    parts.GiftCardCode = m_parts.GiftCardCode;
    parts.ReturnPaymentBox = m_parts.ReturnPaymentBox;
    m_card = IdentifyCard(CardIdentifyPolicyOf(CardIdentifyCaller::Settlement),
                          parts,
                          m_order,
                          medium,
                          printedNum,
                          cardUserNum);
    // When identification passed the work on, the result reached there becomes the answer of this
    // run. Otherwise a failed identification leaves 0.
    if (m_card.Outcome == IdentifyOutcome::HandedOver)
        m_result = m_card.HandedOverResult;
    return m_card.IsIdentified();
}

int CardSettlementFlow::Run::PayByCard(const std::string &medium,
                                       const std::string &printedNum,
                                       int cardUserNum)
{
    // 1. the order's coupons must allow the card
    if (!calc::CheckCouponPaymentType(m_order, kCardTender, m_prompt))
        return Stop();
    core::LogInfo("开始卡结账");
    // 2. the card
    if (!Identify(medium, printedNum, cardUserNum))
        return m_result;
    // The balance found at identification. RereadCard replaces it after a deposit.
    m_b = m_card.Balance;
    BirthdayPoints();
    CardOntoOrder();
    if (!Member())
        return m_result;
    // 6. the items the card may pay
    std::string names;
    if (!params::CheckCardTypeItemScope(m_order, m_card.CardUser->CardUserCardType, names))
        return Stop(
            core::Format("以下商品[%s]不支持使用此储值卡，请选择其他支付方式支付！", names));
    CardPromotions();
    CardPayDiscount();
    if (!Amount())
        return m_result;
    // 10. a return onto a card that was never used
    if (m_card.NeverUsed && m_w < -0.0001)
        return Stop("当前会员卡无余额，不能反消费！");
    // 11. the balance
    core::LogDebug("开始计算会员余额");
    // The limit must be known before ShortOfBalance is asked, since it counts as money the card
    // cannot spend.
    m_x = params::GetCardConsumeLimit(m_card.CardUser->CardUserCardType);
    if (ShortOfBalance())
        if (std::optional<int> answer = BalanceDialogue(false))
            return *answer;
    if (!RemoteCheck())
        return m_result;
    if (!Password())
        return m_result;
    std::optional<int> answer;
    // A false without an answer means a check refused, which returns m_result. An answer means the
    // second balance dialogue ended the run, perhaps with -1.
    if (!Coupons(answer))
        return answer ? *answer : m_result;
    return Settle();
}

void CardSettlementFlow::Run::BirthdayPoints()
{
    const model::TCardUser &card = *m_card.CardUser;
    if (!params::IsPointBirthdayActive(card.CardUserCardType) || card.CardUserBirth.Value() <= 0)
        return;
    // The session's clock is preferred to the machine's, so that the birthday is judged by the
    // same time as the payment stamp.
    const core::TDateTime now = params::HasSession() ? params::Session().Now() : core::Now();
    if (!BirthdayToday(card.CardUserBirth, now))
        return;
    m_order.DefaultPointMultiple = params::GetPointBirthdayProp(card.CardUserCardType);
    // The multiple is set first, so that the recalculation already works with it.
    calc::RecalcPosOrder(m_order, true, 0);
}

void CardSettlementFlow::Run::CardOntoOrder()
{
    // An order that already carries a card number keeps its card, and m_memberNew stays false.
    if (!m_order.OrderPrintedNum.empty())
        return;
    const model::TCardUser &card = *m_card.CardUser;
    calc::AttachCardToOrder(m_order, card);
    m_order.BirthDate = card.CardUserBirth;
    const auto parameter = params::GetCardParameter();
    // Members' prices are dropped for an order with coupons only if the card type is set so, it
    // earns no pay discount, and the tenant discounts by card type. Otherwise the flag stays as it
    // was.
    if (calc::IsCardTypeUsedTicketNoDiscount(card.CardUserCardType)
        && m_order.OrderCouponTotalMoney > 0.01
        && !calc::IsEnableCardPayDiscount(card.CardUserCardType) && parameter
        && parameter->CardConsumeDiscountType == "储值卡类型") {
        m_prompt.message("已使用消费券，本次将无法享受会员优惠。");
        m_order.UsedTicketNoDiscount = true;
    }
    core::LogInfo(core::Format(
        "卡结算录入会员卡[%s][%d]", m_order.OrderCardTypeDesc, m_order.OrderCardUserNum));
    m_memberNew = true;
}

bool CardSettlementFlow::Run::Member()
{
    const model::TCardUser &card = *m_card.CardUser;
    // Shows the card at once with the card's own phone number. It is shown again below with the
    // member's number if a member is attached.
    if (ICheckoutDevices *devices = &m_parts.Commit.Devices)
        devices->CustomerScreenShowCard(
            m_card.PrintedNum, card.CardUserPhone, card.CardUserNum, m_b);
    try {
        if (m_parts.ReadMember)
            m_member = m_parts.ReadMember(card);
        else if (card.CardUserNum == -2 && !card.CardUserPhone.empty())
            m_member = params::ReadMemberByPhone(card.CardUserPhone);
        else
            m_member = params::ReadMemberByCardUserNum(card.CardUserNum, "卡结账");
    } catch (const std::exception &e) {
        // A failed read does not stop the payment. The run goes on without a member, so the level
        // and blocking checks below do not apply.
        core::LogError(std::string("卡结账读取会员失败：") + e.what());
    }
    if (!m_member)
        return true;
    const auto level = params::FindVipLevelOffline(std::to_string(m_member->Level));
    // An empty list means no restriction. A list that lacks the card tender refuses the payment
    // before the member is put on the order.
    if (level && !level->PaymentTypes.empty()
        && level->PaymentTypes.find(kCardTender) == std::string::npos) {
        Stop("该身份权益不支持此支付方式！");
        return false;
    }
    if (m_member->BlackFlag == 1) {
        Stop("该会员账号已被限制使用，不能使用！");
        return false;
    }
    // Attaches the member only if the order has no customer yet, which may be written as an empty
    // text or "0". Members of level 0 are not attached.
    if ((m_order.CustomerId.empty() || m_order.CustomerId == "0") && m_member->Level != 0) {
        core::LogInfo(core::Format("card会员%d 储值卡%d 微信OpenId为[%s], 积分值为[%d] 倍数[%.2f]",
                                   m_member->CustomerId,
                                   card.CardUserNum,
                                   card.CardUserOpenId,
                                   m_member->Point,
                                   m_member->PointMultiple));
        m_parts.Commit.Devices.CustomerScreenShowCard(
            m_card.PrintedNum, m_member->Phone, card.CardUserNum, m_b);
        calc::AttachMemberToOrder(m_order, *m_member, &m_prompt);
        m_order.FirstConsumeTime = m_member->NeverConsumed;
        m_order.BirthDate = m_member->Birth;
        if (calc::IsUsedTicketNoDiscount(card.CardUserCardType, m_member->Level)
            && m_order.OrderCouponTotalMoney > 0.01)
            m_order.UsedTicketNoDiscount = true;
        if (level) {
            m_order.SupportPaymentTypes = level->PaymentTypes;
            if (const auto customerLevel = params::FindCustomerLevel(std::to_string(level->RuleId)))
                m_order.CustomerLevelName = customerLevel->CustomerLevelName;
        }
        // Runs after the member and the no-discount flag are on the order, because pricing works
        // from the order. The coupon step follows and so sees the member prices.
        calc::ApplyMemberPricesAtIdentification(m_order, m_member.get(), &card);
        if (m_parts.CouponStep && !m_parts.CouponStep(m_order))
            return false;
    }
    return true;
}

void CardSettlementFlow::Run::CardPromotions()
{
    bool changed = false;
    if (model::TPosOrderDetailArray *lines = m_order.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i) {
            model::TPosOrderDetail &line = *lines->GetItems(i);
            // Lines whose price was changed by hand keep it, as do lines that are closed to
            // policies.
            if (line.OrderDetailManualChanged || !params::CanApplyPolicyToDetail(line))
                continue;
            // The second rule is tried only if the first did not apply, so one line never gets
            // both a timeslot price and a quantity price here.
            if (calc::ApplyTimeslotPolicy(m_order, line)
                || calc::ApplyRangeQuantityPrice(m_order, m_order.OrderCardType, line))
                changed = true;
        }
    // One recalculation after the loop covers all changed lines, and the order promotions below
    // start from current totals.
    if (changed)
        calc::RecalcPosOrder(m_order, true, 0);
    calc::TOrderPromotions own;
    calc::IOrderPromotions &promotions = m_parts.Promotions ? *m_parts.Promotions : own;
    promotions.ApplyPolicyQuantity(m_order);
    promotions.ApplyPackagePromotions(m_order);
    promotions.ApplyPolicyDiscount(m_order);
    // Orders with a pay discount get the money reward here. For the others it waits until
    // CardPayDiscount has applied the member prices.
    if (calc::IsOrderCardPayDiscount(m_order))
        promotions.ApplyMoneyReward(m_order, m_order.OrderCardType);
}

void CardSettlementFlow::Run::CardPayDiscount()
{
    m_payDiscount = 0;
    core::LogDebug("开始计算会员折扣");
    const model::TCardUser &card = *m_card.CardUser;
    if (calc::IsOrderCardPayDiscount(m_order)) {
        // The flag lives on the order, so a second card attempt on the same order does not work
        // out the discount again. The sum below is still taken afresh.
        if (!m_order.HasCalcPayDiscount) {
            if (m_order.OrderPrintedNum.empty())
                calc::AttachCardToOrder(m_order, card);
            AttachCardClient(m_order, card, m_parts.FindClient);
            calc::CalcOrderPayDiscountByMemberPrice(m_order, card);
            m_order.HasCalcPayDiscount = true;
        }
        m_payDiscount = calc::SumApplicablePayDiscount(m_order, m_order.OrderBalance);
        core::LogDebug("完成计算会员折扣");
        return;
    }
    if (m_memberNew) {
        AttachCardClient(m_order, card, m_parts.FindClient);
        // Needed only when this run attached the card. The money reward below runs in either case.
        calc::ApplyMemberPrices(m_order, &card, m_member.get());
        core::LogDebug("完成计算消费折扣");
    }
    calc::TOrderPromotions own;
    calc::IOrderPromotions &promotions = m_parts.Promotions ? *m_parts.Promotions : own;
    promotions.ApplyMoneyReward(m_order, m_order.OrderCardType);
    core::LogDebug("完成会员促销计算");
}

void CardSettlementFlow::Run::ComputeShort()
{
    // The principal must cover what present money may not pay. With balance 100, of which 40 is
    // present money, bill 90 and 20 payable from present money, the principal is 60 against 70.
    // The card is short although 100 exceeds 90.
    m_short = PresentMoneyRule() && m_b - m_v - (m_w - m_s) < -0.001;
}

bool CardSettlementFlow::Run::Amount()
{
    const model::TCardUser &card = *m_card.CardUser;
    m_s = 0;
    // Read before the branches, because ComputeShort in either of them subtracts it from the
    // balance.
    m_v = PresentBalance(card);
    const auto sale = params::GetPosSaleParam();
    const std::string roundType = sale ? sale->RoundType : std::string();
    const std::string roundTo = sale ? sale->RoundTo : std::string();
    if (calc::IsOrderCardPayDiscount(m_order)) {
        const double b = m_order.OrderBalance;
        const double r = m_order.OrderRound;
        // Puts the earlier rounding back, takes off the discount and rounds afresh: 100.00 + 0.40
        // - 5.00 gives 95.40 to round. For a balance at or below zero the absolute value is
        // rounded and the sign put back, so a return rounds by size just like a sale.
        m_w = b > 0.0001 ? core::RoundMoney(roundType, roundTo, b + r - m_payDiscount)
                         : -core::RoundMoney(roundType, roundTo, std::fabs(b + r - m_payDiscount));
        // The trial runs on a copy. The real order gets these prices in Coupons, or in the
        // part-payment branch with a smaller amount. If the cashier gives up at the balance step,
        // the order is still without them.
        std::unique_ptr<model::TPosOrder> copy = model::CloneOf(m_order);
        ApplyCardPayAmount(*copy, card, params::IsWeighItemRound() ? m_w + 0.5 : m_w);
        // The balance after the trial is the amount due, not the figure passed in, since pricing
        // the lines can shift the total.
        m_w = copy->OrderBalance;
        if (PresentMoneyRule()) {
            m_s = calc::CalcPresentMoneyPayable(*copy, card);
            ComputeShort();
        }
        core::LogDebug("同步会员支付折扣");
    } else {
        m_w = m_order.OrderBalance;
        if (!calc::CheckOrderCoupons(m_order, true, m_prompt)) {
            Stop();
            return false;
        }
        if (params::HasSession()
            && params::Session().TenantLists().Contains(config::tenantlist::CardInitDeposit,
                                                        m_order.SystemBookCode)) {
            if (!calc::IsOrderTotalConsistent(m_order))
                core::LogError("check_porder:" + OrderJson(m_order));
            // For these tenants the order is recalculated and the amount read again, so that m_w
            // matches the totals that Settle will check against.
            calc::RecalcPosOrder(m_order, true, 0);
            m_w = m_order.OrderBalance;
        }
        if (PresentMoneyRule()) {
            m_s = calc::CalcPresentMoneyPayable(m_order, card);
            ComputeShort();
        }
        core::LogDebug("同步会员消费折扣");
    }
    try {
        m_parts.Commit.Devices.ShowTotal(m_w);
    } catch (const std::exception &e) {
        // A customer display that fails is logged and does not hold up the payment.
        core::LogError(std::string("客显显示失败：") + e.what());
    }
    return true;
}

// Reads the card again after a deposit and updates m_b. On false, failure is 4 for a failed read
// and 5 for a different chip card, and the old card and balance stay in place. On true, failure is
// not written.
bool CardSettlementFlow::Run::RereadCard(int &failure)
{
    const model::TCardUser &card = *m_card.CardUser;
    CardIdentifyReads reads = m_parts.Reads.Filled();
    if (m_card.WorkMedium != kMediumChip) {
        std::unique_ptr<model::TCardUser> again;
        try {
            again = reads.ReadCardUser(card.CardUserNum);
        } catch (const std::exception &e) {
            core::LogError(std::string("读取会员卡失败：") + e.what());
        }
        if (!again) {
            failure = 4;
            return false;
        }
        m_b = again->PeekCardBalance() ? again->PeekCardBalance()->CardBalanceMoney : 0;
        // Replaces the card object, so references taken from m_card.CardUser before this point no
        // longer refer to the card in use.
        m_card.CardUser = std::move(again);
        return true;
    }
    try {
        const platform::TCardData data = reads.CardService()->ReadCardData(false);
        // The chip is read from whatever card now lies on the reader, so its number must match
        // before its balance is accepted.
        if (data.CenterData.CardUserNum != card.CardUserNum) {
            failure = 5;
            return false;
        }
        // Keeps the fresh data too, because the payment record and the debit in Settle are built
        // from it.
        m_card.CardData = data;
        m_b = data.PurseData.Balance;
    } catch (const std::exception &e) {
        core::LogError(std::string("读卡失败：") + e.what());
        failure = 4;
        return false;
    }
    return true;
}

// Returns true when the card can pay and false after telling the cashier why it cannot, contrary
// to what the name suggests. With balance 50, bill 50 and limit 0 the difference is 0 and the card
// passes.
bool CardSettlementFlow::Run::FinalShortage()
{
    if (m_b - m_w - m_x >= -0.001)
        return true;
    if (Available() < -0.001)
        m_prompt.message("当前卡内余额小于最低控制金额！");
    else if (PresentMoneyRule())
        m_prompt.message(core::Format(
            "该卡可支付金额本金[%.2f]赠金[%.2f]不足以支付账单[%.2f]", m_b - m_x - m_v, m_s, m_w));
    else
        m_prompt.message(core::Format("卡内可用余额[%.2f]不足以支付账单[%.2f]", Available(), m_w));
    return false;
}

std::optional<int> CardSettlementFlow::Run::BalanceDialogue(bool secondPass)
{
    const bool present = PresentMoneyRule();
    // Without a session the right counts as given. Without the right the cashier only gets the
    // message, with no offer of a deposit or a part payment.
    const bool right =
        !params::HasSession() || params::Session().HasPrivilege("消费卡存款", "查询");
    const model::TCardUser &card = *m_card.CardUser;
    if (!right) {
        if (Available() < -0.001)
            m_prompt.message("当前卡内余额小于最低控制金额！");
        else if (present)
            m_prompt.message(core::Format(
                secondPass ? "该卡可支付金额本金[%.2f]赠金[%.2f]不足以支付账单[%.2f]"
                           : "该卡可支付金额本金[%.2f]赠金[%.2f]不足以支付本次消费金额[%.2f]！",
                m_b - m_x - m_v,
                m_s,
                m_w));
        else
            m_prompt.message(
                core::Format(secondPass ? "卡内可用余额[%.2f]不足以支付账单[%.2f]"
                                        : "当前卡内可用余额[%.2f]不足以支付本次消费金额[%.2f]！",
                             Available(),
                             m_w));
        return m_result;
    }
    auto deposit = [&]() {
        // A missing deposit form answers 2, which the callers below treat like a deposit that was
        // not made, since they give up above 1.
        if (!m_parts.Ports.ShowCardDepositForm)
            return 2;
        return m_parts.Ports.ShowCardDepositForm(
            m_card.PrintedNum, m_card.PhysicalNum, card.CardUserNum, m_card.WorkMedium);
    };
    // The card is already below its limit, so it cannot pay even a part. The only ways on are a
    // deposit or giving up.
    if (Available() < -0.001) {
        if (!m_prompt.confirm(
                "当前卡内余额小于最低控制金额！\r\n卡存款请点击“确定” ，退出请“取消“。"))
            return m_result;
        if (deposit() > 1)
            return m_result;
        if (!m_prompt.confirm("是否继续结算？\r\n点击【确定】继续结算，点击【取消】取消本次结算。"))
            return m_result;
        int failure = 0;
        if (!RereadCard(failure)) {
            if (failure == 5)
                m_prompt.message("卡跟消费卡不一致，请重新放置原卡！");
            else if (m_card.WorkMedium == kMediumChip)
                m_prompt.message("读卡失败，请检查卡片是否放置正确！");
            return m_result;
        }
        if (!FinalShortage())
            return m_result;
        return std::nullopt;
    }
    // Ending codes: 1 enough money, 2 given up, 3 pay a part, 4 read failed, 5 another card. The
    // value 0 asks again, for instance when the deposit was still too small.
    int ending = 0;
    while (ending == 0) {
        std::string text;
        if (present)
            text = core::Format(
                secondPass ? "该卡可支付金额本金[%.2f]赠金[%.2f]不足以支付账单[%.2f]"
                             "\r\n卡存款请点击“确定” ，退出请“取消“。"
                           : "该卡可支付金额本金[%.2f]赠金[%.2f]不足以支付账单本金[%.2f]。",
                m_b - m_x - m_v,
                m_s,
                m_w);
        else
            text = core::Format(secondPass ? "卡内可用余额[%.2f]不足以支付账单[%.2f]"
                                             "\r\n卡存款请点击“确定” ，退出请“取消“。"
                                           : "卡内可用余额[%.2f]不足以支付账单[%.2f]。",
                                Available(),
                                m_w);
        const int answer = m_prompt.confirmThree(text, m_order.SupportPaymentTypes);
        if (answer == 1) {
            if (card.CardUserStorage == kMediumChip)
                params::StoreCheckedCardUser(card);
            if (deposit() > 1) {
                ending = 2;
                break;
            }
            int failure = 0;
            if (!RereadCard(failure)) {
                ending = failure;
                break;
            }
            // Leaves the loop once the fresh balance covers the bill. If 30 is paid onto a balance
            // of 50 for a bill of 100, the difference is -20 and the question returns with the new
            // figures.
            if (m_b - m_w - m_x > -0.0001)
                ending = 1;
        } else if (answer == 2 || answer == 3) {
            ending = answer;
        }
    }
    switch (ending) {
    case 2:
        return m_result;
    case 5:
        m_prompt.message("卡跟消费卡不一致，请重新放置原卡！");
        return m_result;
    case 4:
        m_prompt.message("读卡失败，请重试！");
        return m_result;
    case 1: {
        // The card is read once more before going on, so that the balance used for settling is the
        // latest one.
        int failure = 0;
        if (!RereadCard(failure)) {
            m_prompt.message(failure == 5 ? "卡跟消费卡不一致，请重新放置原卡！"
                                          : "读卡失败，请重试！");
            return m_result;
        }
        if (!FinalShortage())
            return m_result;
        return std::nullopt;
    }
    default:
        break;
    }
    // 3: the card pays what it can, the payment screen takes the rest
    if (!Password())
        return m_result;
    // Taken from m_card again, because a re-read in the loop may have replaced the card object.
    const model::TCardUser &paying = *m_card.CardUser;
    double amount = Available();
    // Present money counts only as far as the bill allows. With balance 100, limit 10, present
    // money 30 and 20 of it payable, the card gives min(90, 80) = 80.
    if (present)
        amount = std::min(amount, m_b - m_x - m_v + m_s);
    if (amount > 0.0001) {
        if (calc::IsOrderCardPayDiscount(m_order)) {
            const auto sale = params::GetPosSaleParam();
            // Uses its own rounding type in place of the configured one, while the rounding unit
            // still comes from the sale parameters.
            if (!(sale && sale->EnableCashRound))
                amount = core::RoundMoney("舍零", sale ? sale->RoundTo : std::string(), amount);
            ApplyCardPayAmount(m_order, paying, amount);
            if (present) {
                // The discount earned by the smaller amount has just changed the order, so the
                // present-money share is worked out again and the amount capped once more.
                m_s = calc::CalcPresentMoneyPayable(m_order, paying);
                amount = std::min(amount, m_b - m_x - m_v + m_s);
            }
        }
        m_order.GetPaymentArray()->Add(NewPayment(amount, true));
        calc::RecalcPosOrder(m_order, true, 0);
        core::LogInfo(core::Format("会员卡部分支付[%.2f]", amount));
    }
    // Also reached when nothing could be taken from the card. The payment screen then gets the
    // order without a card payment.
    m_result = -1;
    return m_result;
}

bool CardSettlementFlow::Run::RemoteCheck()
{
    // Only chip cards need this check. For other media the step passes at once.
    if (m_card.WorkMedium != kMediumChip)
        return true;
    const ChipCardCheckParts check{m_prompt, m_parts.RemoteCheck, m_parts.SetOnline};
    return CheckChipCardRemotely(check,
                                 *m_card.CardUser,
                                 m_card.CardData ? &*m_card.CardData : nullptr,
                                 m_card.PrintedNum,
                                 m_card.PhysicalNum,
                                 m_w);
}

bool CardSettlementFlow::Run::Password()
{
    const auto parameter = params::GetCardParameter();
    const std::string &password = m_card.Password;
    // No question is asked if the card has no password ("0" counts as none), if it was identified
    // by pay code, or if the card parameters are absent or do not require one.
    if (password.empty() || password == "0" || m_card.InputKind == CardInputKind::PayCode
        || !parameter || !parameter->ConsumeNeedPassword)
        return true;
    if (!m_parts.Ports.VerifyCardPassword) {
        Stop("当前版本暂不支持会员卡密码验证！");
        return false;
    }
    if (!m_parts.Ports.VerifyCardPassword(password)) {
        Stop();
        return false;
    }
    return true;
}

bool CardSettlementFlow::Run::Coupons(std::optional<int> &answer)
{
    // The remote check is optional: where none is registered, the step goes on to the local
    // checks.
    if (const PreCommitCheck *remote =
            m_parts.Commit.Services.FindCheck(precheck::CheckOrderCouponsRemote))
        if (!(*remote)(m_order, m_prompt))
            return false;
    if (!calc::IsOrderCardPayDiscount(m_order))
        return true;
    const model::TCardUser &card = *m_card.CardUser;
    // Now the real order gets the prices that Amount tried on a copy, so the coupon check and the
    // payment see the discounted lines.
    ApplyCardPayAmount(m_order, card, params::IsWeighItemRound() ? m_w + 0.5 : m_w);
    const int coupons = m_parts.CheckCardPayCoupons
                            ? m_parts.CheckCardPayCoupons(m_order, m_prompt)
                            : calc::CheckOrderCouponsForPayment(m_order, m_prompt);
    // 0 refuses the payment, 2 means the coupons have to come off the order, and other values let
    // it pass.
    if (coupons == 0)
        return false;
    if (coupons == 2) {
        if (params::OrderHasPlatformCoupon(&m_order)) {
            Stop("当前单据消费券存在第三方券，券抵扣金额为0，请删除券处理！");
            return false;
        }
        if (model::TPosOrderDetailArray *lines = m_order.PeekPosOrderDetailArray())
            for (int i = lines->Count() - 1; i >= 0; --i)
                if (lines->GetItems(i)->OrderDetailType == "消费券")
                    lines->Delete(i);
        calc::RecalcPosOrder(m_order, true, 0);
        m_order.UsedTicketNoDiscount = calc::IsMemberPriceExcluded(m_order);
        // Without the coupons the amount due can rise, so it is taken from the recalculated order.
        m_w = m_order.OrderBalance;
    }
    m_s = 0;
    if (PresentMoneyRule()) {
        m_s = calc::CalcPresentMoneyPayable(m_order, card);
        ComputeShort();
    }
    core::LogDebug("校验会员支付折扣");
    m_x = params::GetCardConsumeLimit(card.CardUserCardType);
    // The balance is checked a second time, as the amount may have changed since the first. A bill
    // of 80 that loses a coupon worth 20 becomes 100, which a card with 90 can no longer pay.
    if (ShortOfBalance())
        if (std::optional<int> dialogue = BalanceDialogue(true)) {
            answer = dialogue;
            return false;
        }
    return true;
}

// Builds the record without adding it to the order. The present-money share is worked out from the
// order as it stands, so discounts must be applied before the call.
std::unique_ptr<model::TPayment> CardSettlementFlow::Run::NewPayment(double amount,
                                                                     bool partial) const
{
    const model::TCardUser &card = *m_card.CardUser;
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    payment->PaymentTime = params::HasSession() ? params::Session().Now() : core::Now();
    // The chain tender is used only for full payments with a card numbered -2. A part payment is
    // booked under the plain card tender.
    payment->PaymentPayBy = !partial && card.CardUserNum == -2 ? kChainCardTender : kCardTender;
    payment->AccountBankNum = 0;
    payment->PaymentReceive = payment->PaymentMoney = payment->PaymentBalance = amount;
    payment->PaymentChange = 0;
    payment->PaymentPaid = 0;
    payment->PaymentMachine =
        m_parts.Commit.MachineId ? m_parts.Commit.MachineId() : platform::MachineId();
    payment->PaymentCustNum = card.CardUserNum;
    payment->PaymentBillNo = card.CardUserPrintedNum;
    payment->PaymentMemo = card.CardUserPhysicalNum;
    payment->PaymentAcctNO = m_card.RecordedMedium;
    payment->PaymentPaycode = card.CardUserPaycode;
    payment->PaymentAuditor = partial ? "会员卡结账" : "卡结账";
    payment->PaymentUuid = platform::NewGuidText();
    if (PresentMoneyRule())
        payment->PaymentPresentMoney = calc::CalcPresentMoneyPayable(m_order, card);
    if (m_member)
        payment->CustomerId = std::to_string(m_member->CustomerId);
    payment->CardReadFrom = static_cast<int>(m_card.InputKind);
    if (m_card.WorkMedium == kMediumChip && m_card.CardData) {
        // The balance before the debit: from the chip's purse if it was read, otherwise from the
        // card record, where a missing balance counts as 0.
        payment->PaymentCardBalance = m_card.CardData->PurseData.Balance;
    } else {
        const model::TCardBalance *balance = card.PeekCardBalance();
        payment->PaymentCardBalance = balance ? balance->CardBalanceMoney : 0;
        payment->PaymentCardPresentBalance = balance ? balance->CardBalancePresentMoney : 0;
    }
    return payment;
}

int CardSettlementFlow::Run::Settle()
{
    const bool zeroBill =
        std::fabs(m_order.OrderTotalMoney - m_order.OrderCouponPaymentMoney) < 0.001 && m_w < 0.001;
    std::unique_ptr<core::IProgress> progress;
    if (zeroBill) {
        if (!m_prompt.confirm(
                "0元账单确定现金结算吗？\r\n点击【确定】继续结算，点击【取消】取消本次结算。"))
            return m_result;
        core::LogError("card_porder：" + OrderJson(m_order));
        core::LogInfo("开始现金结算");
        progress = m_prompt.progress(kCashSettleProgress, 100);
    } else {
        core::LogInfo("开始卡结算1");
        progress = m_prompt.progress(kCardSettleProgress, 100);
    }
    // Closes the progress window on each way out of Settle. It is declared after progress and so
    // destroyed before it, while the window still exists.
    struct Closer
    {
        std::unique_ptr<core::IProgress> &Progress;
        ~Closer()
        {
            if (Progress)
                Progress->close();
        }
    } closer{progress};
    auto at = [&](int position, const std::string &text = {}) {
        if (progress)
            progress->set(position, text);
    };

    at(10);
    std::unique_ptr<model::TPayment> payment;
    if (zeroBill) {
        payment = NewPayment(0, false);
        // NewPayment filled in the card's details. They are cleared so that the cash record does
        // not point to the card, while the member's id stays.
        payment->PaymentPayBy = "现金";
        payment->PaymentRound = 0;
        payment->PaymentCustNum = 0;
        payment->PaymentBillNo.clear();
        payment->PaymentMemo.clear();
        payment->PaymentAcctNO.clear();
        payment->PaymentPaycode.clear();
        payment->PaymentPresentMoney = 0;
        payment->PaymentCardBalance = payment->PaymentCardPresentBalance = 0;
        payment->CardReadFrom = 0;
        payment->PaymentAuditor = "现金0元账单";
    } else {
        payment = NewPayment(m_w, false);
    }
    at(30);
    // Copied now, because the payment is moved into the order on the next step and the route
    // lookup still needs the name.
    const std::string payBy = payment->PaymentPayBy;
    m_order.GetPaymentArray()->Add(std::move(payment));
    // Brings OrderBalance down by the payment just added. The two checks that follow rely on it.
    calc::RecalcPosOrder(m_order, true, 0);
    std::string route;
    params::GetSameRoutePaymentName(payBy, route);
    if (!route.empty())
        m_order.OrderSource = route;

    if (!calc::ArePaymentSignsConsistent(m_order)) {
        core::LogError("单据明细有变动，请重新结账！");
        core::LogError("check_porder：" + OrderJson(m_order));
        return Stop("单据明细有变动，请重新结账！");
    }
    // The rest must be nearly zero in both directions: 0.009 still passes, one cent does not. The
    // extra 1e-9 keeps floating-point error from refusing a value right on the edge.
    if (m_order.OrderBalance < -0.009 - 1e-9 || m_order.OrderBalance > 0.009 + 1e-9)
        return Stop(core::Format("支付金额不正确，还需%.2f元。", m_order.OrderBalance));
    if (params::HasSession()
        && params::Session().TenantLists().Contains(config::tenantlist::SettleTraceTenants,
                                                    m_order.SystemBookCode)
        && !calc::IsOrderTotalConsistent(m_order))
        core::LogError("check_porder：" + OrderJson(m_order));
    // a debit this till cannot make refuses before anything is stored
    std::string missing = m_parts.Commit.Services.MissingServiceFor(m_order);
    // The commit's services do not cover the card debit port, so it is checked separately, and
    // only if no other service is already missing.
    if (missing.empty() && calc::HasStoredValueCardPayment(m_order)
        && !m_parts.Ports.DebitReadCardPayment)
        missing = "储值卡扣款";
    if (!missing.empty())
        return Stop(core::Format("单据包含[%s]，当前版本暂不支持结算！", missing));

    SettleRequest request;
    request.OpenDrawer = OpensDrawerBeforeCommit(m_order);
    request.ShownChange = 0;
    request.Received = calc::SumPaymentReceive(m_order);
    request.CheckoutOrder = &m_order;
    const auto sale = params::GetPosSaleParam();
    request.AskBeforePrinting = sale && sale->ShowPrintTips;
    // No debit is attached for a zero bill or for a card numbered -2.
    if (!zeroBill && m_card.CardUser->CardUserNum != -2) {
        auto debit = std::make_shared<SettleCardDebit>();
        // The debit owns copies of the card and its chip data, so it does not depend on the
        // working values of this run.
        debit->CardUser = model::CloneOf(*m_card.CardUser);
        if (m_card.WorkMedium == kMediumChip && m_card.CardData)
            debit->CardData = std::make_shared<platform::TCardData>(*m_card.CardData);
        debit->Medium = m_card.WorkMedium;
        request.CardDebit = std::move(debit);
    }
    request.FailureText = "卡支付失败：";
    // the customer hears what the card paid before the receipt comes out
    request.BeforeReceipt = [this](const model::TPosOrder &saved) { SpeakCardPaid(saved); };
    // Works on a copy of the commit parts, so the pointer to the local observer does not stay
    // behind in the flow. The previous observer is passed on before being replaced, since
    // otherwise the new one would forward to itself.
    SettlementParts parts = m_parts.Commit;
    ProgressObserver observer(progress.get(), parts.Observer);
    parts.Observer = &observer;
    CommitResult committed = SettlementCommit(parts).Run(m_order, request);
    switch (committed.Status) {
    case CommitStatus::Settled:
    case CommitStatus::SettledWithWarning:
        break;
    // A reversed commit answers 0, the same as the other failures, so the caller sees an order
    // that is not settled.
    case CommitStatus::Reversed:
        return 0;
    default:
        return m_result;
    }
    m_result = 1;
    // The saved order moves into the flow and so outlives the run.
    m_flow.m_saved = std::move(committed.Saved);
    const model::TPosOrder &saved = *m_flow.m_saved;
    // The checkout order gets a copy of the payments as they were saved. Clone returns a base
    // pointer, so ownership is released and wrapped again under the array's own type.
    if (const model::TPaymentArray *payments = saved.PeekPaymentArray())
        m_order.SetPaymentArray(std::unique_ptr<model::TPaymentArray>(
            static_cast<model::TPaymentArray *>(payments->Clone().release())));
    return m_result;
}

void CardSettlementFlow::Run::SpeakCardPaid(const model::TPosOrder &saved)
{
    // Silent for returns and zero bills, where m_w is not above 0.001, as well as when speech is
    // switched off or not available.
    if (!m_parts.VoiceSpeak || !m_parts.Speech || !m_parts.Speech->IsSpeechAvailable() || m_w <= 0.001)
        return;
    if (std::fabs(saved.OrderPoint) < 0.001)
        m_parts.Speech->Speak(core::Format("储值卡消费%.2f元", m_w));
    else
        m_parts.Speech->Speak(core::Format("储值卡消费%.2f元,积分%.f", m_w, saved.OrderPoint));
}

bool PayByCardWithTouchPayment(CardSettlementParts parts,
                               TouchPaymentEntry &screen,
                               std::unique_ptr<model::TPosOrder> &order,
                               const std::string &medium)
{
    if (!order)
        return false;
    // The flow refers to the order inside the pointer, so the pointer must keep that object while
    // PayByCard runs.
    CardSettlementFlow flow(std::move(parts), *order);
    const int result = flow.PayByCard(medium);
    // -1 leaves the decision to the payment screen, which receives the order with any part payment
    // already on it. Otherwise only a positive result counts as paid.
    if (result == -1)
        return screen.ShowTouchPayment(order, "");
    return result > 0;
}

std::optional<std::string> ChooseCardStorage(const TCardTenderPorts &ports, core::IPrompt &prompt)
{
    // Without a chooser the cashier is told and the result is empty, just as it can be when there
    // is no choice to pass on.
    if (!ports.ChooseCardStorage) {
        prompt.message("当前版本暂不支持选择会员卡介质！");
        return std::nullopt;
    }
    return ports.ChooseCardStorage();
}

} // namespace checkout
