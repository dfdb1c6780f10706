/*
 * Pays with a gift card of either generation, in two ways that share one reading path. ReadCard
 * fetches the card from the service of its generation, runs the order checks for the second, and
 * returns a GiftCardRead, or null once the cashier has been told why. The dialog path keeps that
 * read in GiftCardInputModel, offers an amount and writes the caller's tender when Ok accepts one,
 * so Read has to succeed before Ok can. The direct path builds its own tender over the whole
 * balance, commits a clone of the order and copies the stored tenders back. Both fill the
 * card-specific tender fields through FillCardFields.
 */
#include "checkout/cards/GiftCardInputModel.h"

#include "calc/OrderTotals.h"
#include "calc/Predicates.h"
#include "checkout/tender/TenderGate.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/sales.h"
#include "params/members/CardItemScope.h"
#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "services/rpc/CardSystemRpc.h"
#include "services/rpc/MemberRpcService.h"

#include <algorithm>
#include <cmath>

namespace checkout {

namespace {

constexpr const char *kGiftCard = "礼品卡";

//! The order in which the two entries check a second-generation card.
enum class GiftCheck { State, EntryCard, Coupons, Locked, Items };
// ReadCard walks these lists through a bare pointer with a fixed count of five, so both need
// exactly five entries. The order decides which message is shown when a card fails several checks:
// a locked card that also conflicts with coupons is refused here for the coupons.
constexpr GiftCheck kDialogChecks[] = {GiftCheck::State,
                                       GiftCheck::EntryCard,
                                       GiftCheck::Coupons,
                                       GiftCheck::Locked,
                                       GiftCheck::Items};
// Items come third here, so the afterThird callback fires once state, entry card and items have
// passed, before the lock and coupon checks. The locked card that conflicts with coupons is
// refused for the lock in this order.
constexpr GiftCheck kSettleChecks[] = {GiftCheck::State,
                                       GiftCheck::EntryCard,
                                       GiftCheck::Items,
                                       GiftCheck::Locked,
                                       GiftCheck::Coupons};

std::string BookCode()
{
    // Without a session the book code is empty and the read still goes ahead with it.
    return params::HasSession() ? params::Session().BookCode() : std::string();
}

//! The refusal text of one check, empty when the card passes it.
std::string
Refusal(GiftCheck check, const services::rpc::TGiftCardDTO &card, const model::TPosOrder &order)
{
    switch (check) {
    case GiftCheck::State:
        return card.StateCode != 1 ? "礼品卡不在有效状态，请重试！" : "";
    // Applies only when the parameter demands the same card and the order already carries a
    // customer; an order without one passes. The cards are compared by customer id, while the
    // message shows their printed numbers.
    case GiftCheck::EntryCard: {
        auto parameter = params::GetCardParameter();
        if (parameter && parameter->EntryCardIsTheSettlementCard && !order.CustomerId.empty()
            && order.CustomerId != card.CustomerId)
            return core::Format(
                "当前账单录入卡[%s],消费卡[%s], 录入卡跟消费卡必须一致，才能消费使用！",
                order.OrderPrintedNum,
                card.CardPrintedNum);
        return "";
    }
    case GiftCheck::Coupons:
        // The 0.001 margin keeps a floating-point remnant from counting as a coupon payment; a
        // real 0.01 does count.
        return card.DiscountWithoutCoupon && order.OrderCouponPaymentMoney > 0.001
                   ? "当前礼品卡不可与优惠券一同使用，请取消优惠券后重试！"
                   : "";
    case GiftCheck::Locked:
        return card.CardLocked ? "礼品卡已被锁定，不允许使用！" : "";
    case GiftCheck::Items: {
        std::string names;
        if (!params::CheckGiftCardItemScope(order, card.CardTypeId, names))
            return core::Format("以下商品[%s]不支持使用此储值卡，请选择其他支付方式支付！", names);
        return "";
    }
    }
    return "";
}

//! Reads the card of the code; null after the refusal was shown. For the second generation the
//! checks run in the caller's order; `afterThird` runs after the third check.
std::unique_ptr<GiftCardRead>
ReadCard(const CardTenderParts &parts,
         const model::TPosOrder &order,
         const std::string &code,
         int version,
         const GiftCheck *checks,
         const std::function<void(const GiftCardRead &)> &afterThird = {})
{
    core::IPrompt &prompt = parts.Prompt;
    auto read = std::make_unique<GiftCardRead>();
    read->Version = version;
    // The try covers the service calls, the order checks and the callback alike, so a standard
    // exception from any of them becomes a message and a null result instead of reaching the
    // caller.
    try {
        // The first generation returns straight after its read: neither the order checks nor
        // afterThird run for it, which is why PayOrderByGiftCard logs that card separately.
        if (version == 1) {
            if (!parts.GiftServer) {
                prompt.message("礼品卡服务未配置，不能使用礼品卡！");
                return nullptr;
            }
            const int branch = params::HasSession() ? params::Session().BranchNum() : 0;
            auto card = parts.GiftServer->GetCardInfo(BookCode(), branch, code);
            if (!card) {
                prompt.message("付款码已过期，请刷新后重试！");
                return nullptr;
            }
            read->PrintedNum = card->Number;
            read->AcctNo = card->Id;
            read->CardTypeName = card->Title;
            read->Balance = card->Balance;
            return read;
        }
        if (!parts.Members) {
            prompt.message("礼品卡服务未配置，不能使用礼品卡！");
            return nullptr;
        }
        // The marker anywhere in the code selects the read by printed number; other codes, such as
        // those beginning with 33, are looked up as payment codes.
        auto card = code.find("GiftCard") != std::string::npos
                        ? parts.Members->ReadGiftCardByPrintedNum(BookCode(), code)
                        : parts.Members->ReadGiftCard(BookCode(), code);
        if (!card) {
            prompt.message("付款码已过期，请刷新后重试！");
            return nullptr;
        }
        read->CardId = static_cast<int>(card->CardId);
        read->PrintedNum = card->CardPrintedNum;
        read->AcctNo = card->CardTypeId;
        read->CardTypeName = card->CardTypeName;
        read->Balance = card->Balance;
        read->DiscountNoPoint = card->DiscountNoPoint;
        read->CustomerId = card->CustomerId;
        // Stops at the first refusal, so one message is shown and later checks do not run. The
        // fields of the read are filled before the loop because afterThird, called at index 2,
        // already uses them.
        for (int i = 0; i < 5; ++i) {
            const std::string refused = Refusal(checks[i], *card, order);
            if (!refused.empty()) {
                prompt.message(refused);
                return nullptr;
            }
            if (i == 2 && afterThird)
                afterThird(*read);
        }
        return read;
    } catch (const std::exception &e) {
        core::LogError(std::string("礼品卡读取失败：") + e.what());
        prompt.message(e.what());
        return nullptr;
    }
}

//! The card fields of the tender, by generation.
void FillCardFields(model::TPayment &payment, const GiftCardRead &card)
{
    // A first-generation tender gets customer number 0 and a cleared flag, and its CustomerId
    // stays as the caller had it. For the second generation ConsumeRevokeFlag carries the card's
    // DiscountNoPoint, whereas the stored-value card dialog uses the same field for returning the
    // card.
    payment.PaymentPayBy = kGiftCard;
    payment.PaymentCustNum = card.Version == 2 ? card.CardId : 0;
    payment.PaymentBillNo = card.PrintedNum;
    payment.PaymentAcctNO = card.AcctNo;
    payment.PaymentCardBalance = card.Balance;
    payment.ConsumeRevokeFlag = card.Version == 2 && card.DiscountNoPoint;
    if (card.Version == 2)
        payment.CustomerId = card.CustomerId;
}

bool InputGiftCard(const CardTenderParts &parts,
                   ICardTenderDialogs &dialogs,
                   model::TPosOrder &order,
                   model::TPayment &payment,
                   const std::string &code,
                   int version)
{
    // The model refers to the caller's order and tender and lives only for this call, so
    // ShowGiftCardInput must be finished with it when it returns.
    GiftCardInputModel dialog(parts, order, payment);
    if (!dialog.Read(code, version))
        return false;
    dialog.Show();
    return dialogs.ShowGiftCardInput(dialog);
}

//! Moves the progress window along the services after the commit, and tells the settlement's
//! own observer every point.
class GiftCardProgress final : public ISettleObserver
{
public:
    // Both pointers are borrowed and either may be null; whatever they point to has to outlive the
    // commit.
    GiftCardProgress(ISettleObserver *inner, core::IProgress *progress)
        : m_inner(inner)
        , m_progress(progress)
    {}
    void Reached(SettlePoint point, const std::string &orderNo, const std::string &detail) override
    {
        if (point == SettlePoint::Committed)
            Step(80, "正在应用营销活动");
        else if (point == SettlePoint::ServiceDone && detail == service::SendConsumeMarketTickets)
            Step(85, "正在读取卡积分");
        else if (point == SettlePoint::ServiceDone
                 && (detail == service::StartPosOrderUpload
                     || detail == service::PrintOrderItemLabels))
            Step(90, "正在打印结账小票");
        // Forwarded for every point, including those that move no bar, so the inner observer sees
        // the full sequence.
        if (m_inner)
            m_inner->Reached(point, orderNo, detail);
    }

private:
    //! Each position once, never backwards.
    void Step(int position, const char *text)
    {
        // If the upload has already set 90, the finished label printing asks for 90 again and is
        // ignored, and so would be a late 85.
        if (!m_progress || position <= m_position)
            return;
        m_position = position;
        m_progress->set(position, text);
    }

    ISettleObserver *m_inner;
    core::IProgress *m_progress;
    int m_position = 0;
};

bool PayOrderByGiftCard(const GiftCardSettleParts &parts,
                        model::TPosOrder &order,
                        const std::string &code,
                        int version,
                        std::unique_ptr<model::TPosOrder> *settled)
{
    core::IPrompt &prompt = parts.Card.Prompt;
    // Passed to ReadCard as afterThird, so a second-generation card refused for its lock or for
    // coupons is still logged with its balance, while one refused for state, entry card or items
    // is not.
    const auto logged = [&](const GiftCardRead &card) {
        core::LogInfo(core::Format("礼品卡付款码[%s]返回会员卡[%s]余额[%.2f]账单金额[%.2f]",
                                   CardNumberForLog(code),
                                   CardNumberForLog(card.PrintedNum),
                                   card.Balance,
                                   order.OrderBalance));
    };
    auto card = ReadCard(parts.Card, order, code, version, kSettleChecks, logged);
    if (!card)
        return false;
    if (version == 1)
        core::LogInfo(core::Format("礼品卡付款码[%s]返回会员卡[%s]",
                                   CardNumberForLog(code),
                                   CardNumberForLog(card->PrintedNum)));
    // The card has to cover the whole balance, because this path adds a single tender and asks for
    // no amount. An order of 50.00 against 49.99 on the card is short by 0.01 and refused; a
    // difference within 0.001 is taken as rounding noise.
    if (order.OrderBalance - card->Balance > 0.001) {
        const std::string text = core::Format(
            "礼品卡内余额[%.2f]不足以支付账单[%.2f]", card->Balance, order.OrderBalance);
        if (version == 2)
            core::LogInfo(text);
        prompt.message(text);
        return false;
    }

    // the settlement works on a copy: a refusal or a failed commit leaves the order as it was
    std::unique_ptr<model::TPosOrder> copy(
        static_cast<model::TPosOrder *>(order.Clone().release()));
    std::unique_ptr<model::TPayment> tender = PreparePayment();
    tender->AccountBankNum = 0;
    tender->PaymentTime = CardTenderNow();
    // The three amounts are taken before the tender joins the copy. The recalculation below counts
    // this tender too, so OrderBalance read after it could no longer be relied on as the sum to
    // pay.
    tender->PaymentReceive = copy->OrderBalance;
    tender->PaymentMoney = copy->OrderBalance;
    tender->PaymentPaid = copy->OrderBalance;
    tender->PaymentChange = 0;
    tender->PaymentBalance = 0;
    tender->PaymentMachine = CardTenderMachine(parts.Card.MachineId);
    tender->PaymentMemo.clear();
    FillCardFields(*tender, *card);
    // Ownership passes to the copy's payment array here, so the tender has to be complete before
    // this line.
    copy->GetPaymentArray()->Add(std::move(tender));
    calc::RecalcPosOrder(*copy, true, 0);
    if (!calc::ArePaymentSignsConsistent(*copy)) {
        core::LogWarn("单据明细有变动，请重新结账！");
        prompt.message("单据明细有变动，请重新结账！");
        return false;
    }

    std::unique_ptr<core::IProgress> progress =
        prompt.progress(version == 2 ? "开始礼品卡2.0扣款" : "开始礼品卡扣款", 100);
    SettleRequest request;
    request.ShownChange = 0;
    // Summed after the recalculation, so it covers the gift card together with tenders the order
    // already had.
    request.Received = calc::SumPaymentMoney(*copy);
    request.CheckoutOrder = copy.get();
    auto sale = params::GetPosSaleParam();
    request.AskBeforePrinting = sale && sale->ShowPrintTips;
    GiftCardProgress observer(parts.Commit.Observer, progress.get());
    // Only this copy of the parts gets the wrapping observer; the caller's parts keep their own.
    // The observer and the progress window are locals that Run uses, so they must be declared
    // before it and live past it.
    SettlementParts commitParts = parts.Commit;
    commitParts.Observer = &observer;
    SettlementCommit commit(commitParts);
    CommitResult result = commit.Run(*copy, request);
    // Closed before the result is examined, so the window also goes away when the commit did not
    // settle.
    if (progress)
        progress->close();
    // A warning still means settled; returning false for it would make the caller treat a settled
    // order as unpaid.
    if (result.Status != CommitStatus::Settled && result.Status != CommitStatus::SettledWithWarning)
        return false;
    // the order's tenders become those of the stored order
    if (result.Saved) {
        const model::TPaymentArray *payments = result.Saved->PeekPaymentArray();
        // Cloned because the saved order keeps its own array and may be moved to the caller next;
        // sharing one array would give it two owners. A saved order without payments clears the
        // order's array.
        order.SetPaymentArray(payments ? std::unique_ptr<model::TPaymentArray>(
                                  static_cast<model::TPaymentArray *>(payments->Clone().release()))
                                       : nullptr);
        if (settled)
            *settled = std::move(result.Saved);
    }
    return true;
}

} // namespace

bool IsGiftCardCodeV2(const std::string &code)
{
    // The rfind from position 0 is a prefix test. "GiftCard" plus seven characters makes 15 and
    // matches, plus six makes 14 and does not; a code beginning with 33 has to be exactly 15 long.
    if (code.size() == 15 && code.rfind("33", 0) == 0)
        return true;
    return code.size() >= 15 && code.rfind("GiftCard", 0) == 0;
}

GiftCardInputModel::GiftCardInputModel(const CardTenderParts &parts,
                                       model::TPosOrder &order,
                                       model::TPayment &payment)
    : m_parts(parts)
    , m_order(order)
    , m_payment(payment)
{}

bool GiftCardInputModel::Read(const std::string &code, int version)
{
    // Replaces an earlier read even when the new one is refused, so after a failure the model has
    // no card and Ok asks for a scan.
    m_card = ReadCard(m_parts, m_order, code, version, kDialogChecks);
    if (!m_card)
        return false;
    core::LogInfo(core::Format("礼品卡付款码[%s]返回会员卡[%s]",
                               CardNumberForLog(code),
                               CardNumberForLog(m_card->PrintedNum)));
    return true;
}

void GiftCardInputModel::Show()
{
    // An order of 30.00 with 20.00 on the card offers 20.00. Without a card the balance counts as
    // 0.
    const double balance = m_card ? m_card->Balance : 0;
    m_editText = core::FormatFloat("0.00", std::min(m_order.OrderBalance, balance));
}

// Runs the checks in turn and writes to the tender only after the last one, so each FocusBack
// leaves the payment untouched and the cashier can type again. The order is only read here.
AmountOk GiftCardInputModel::Ok(const std::string &text)
{
    core::IPrompt &prompt = m_parts.Prompt;
    m_editText = text;
    if (!m_card) {
        prompt.message("请先扫描礼品卡付款码");
        return AmountOk::FocusBack;
    }
    const std::optional<double> amount = ParseAmount(text);
    if (!amount)
        return AmountOk::FocusBack;
    if (!HasAtMostTwoDecimals(*amount)) {
        prompt.message("扣款金额只允许输入两位小数！");
        return AmountOk::FocusBack;
    }
    if (*amount < 0.001) {
        prompt.message("扣款金额输入不合法！");
        return AmountOk::FocusBack;
    }
    // With 20.00 on the card, 20.00 passes and 20.01 is refused; the margin absorbs floating-point
    // noise.
    if (*amount > m_card->Balance + 0.001) {
        prompt.message(core::Format("本次消费最大允许扣款金额为%.2f！", m_card->Balance));
        return AmountOk::FocusBack;
    }
    // The card is recognised by its printed number, so a second tender of the same card on this
    // order is refused while another gift card is allowed.
    if (calc::HasGiftCardPaymentOfBill(m_order, m_card->PrintedNum)) {
        prompt.message(core::Format("礼品卡[%s]支付只能输入一次！", m_card->PrintedNum));
        return AmountOk::FocusBack;
    }
    m_payment.PaymentTime = CardTenderNow();
    FillPaidTender(m_payment, *amount, m_order.OrderBalance);
    m_payment.PaymentMachine = CardTenderMachine(m_parts.MachineId);
    m_payment.PaymentMemo.clear();
    FillCardFields(m_payment, *m_card);
    return AmountOk::Closed;
}

std::string GiftCardInputModel::BalanceText() const
{
    return core::FormatFloat("0.00", m_card ? m_card->Balance : 0);
}

std::string GiftCardInputModel::CardTypeText() const
{
    return m_card ? m_card->CardTypeName : std::string();
}

std::string GiftCardInputModel::PrintedNumText() const
{
    return m_card ? m_card->PrintedNum : std::string();
}

bool InputGiftCardPayment(const CardTenderParts &parts,
                          ICardTenderDialogs &dialogs,
                          model::TPosOrder &order,
                          model::TPayment &payment,
                          const std::string &code)
{
    return InputGiftCard(parts, dialogs, order, payment, code, 1);
}

bool InputGiftCardPaymentV2(const CardTenderParts &parts,
                            ICardTenderDialogs &dialogs,
                            model::TPosOrder &order,
                            model::TPayment &payment,
                            const std::string &code)
{
    return InputGiftCard(parts, dialogs, order, payment, code, 2);
}

bool InputGiftCardPaymentOfCode(const CardTenderParts &parts,
                                ICardTenderDialogs &dialogs,
                                model::TPosOrder &order,
                                model::TPayment &payment,
                                const std::string &code)
{
    // Codes not recognised as second generation fall to the first, so a 16-character code
    // beginning with 33 goes to the gift-card server.
    return IsGiftCardCodeV2(code) ? InputGiftCardPaymentV2(parts, dialogs, order, payment, code)
                                  : InputGiftCardPayment(parts, dialogs, order, payment, code);
}

bool PayOrderByGiftCardCode(const GiftCardSettleParts &parts,
                            model::TPosOrder &order,
                            const std::string &code,
                            std::unique_ptr<model::TPosOrder> *settled)
{
    // The caller chooses the generation: a second-generation code passed here would go to the
    // gift-card server without the order checks.
    return PayOrderByGiftCard(parts, order, code, 1, settled);
}

bool PayOrderByGiftCardCodeV2(const GiftCardSettleParts &parts,
                              model::TPosOrder &order,
                              const std::string &code,
                              std::unique_ptr<model::TPosOrder> *settled)
{
    return PayOrderByGiftCard(parts, order, code, 2, settled);
}

} // namespace checkout
