#include "calc/coupons/CardDebits.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/money/HandFindingEffects.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/posorder.h"
#include "services/rpc/CardSystemRpc.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>

namespace calc::coupons {

namespace {

constexpr int kAttempts = 3;

enum class CardKind { None, MemberGift, GiftServer, Farm, Partner };

CardKind KindOf(const model::TPayment &payment)
{
    if (payment.PaymentPayBy == "礼品卡")
        return payment.PaymentCustNum != 0 ? CardKind::MemberGift : CardKind::GiftServer;
    if (payment.PaymentPayBy == "农贸支付")
        return CardKind::Farm;
    if (payment.PaymentPayBy == "Pomerin卡")
        return CardKind::Partner;
    return CardKind::None;
}

class CardPayment
{
public:
    CardPayment(model::TPosOrder &order, model::TPayment &payment, CardKind kind, bool reverse, CardDebitContext &ctx)
        : m_order(order)
        , m_payment(payment)
        , m_kind(kind)
        , m_reverse(reverse)
        , m_ctx(ctx)
    {}

    //! False when the payment was given up, or its outcome is unknown (then it stays in the
    //! journal under its number and is never sent again unread).
    bool Run()
    {
        if (m_ctx.Recovery && AlreadyDone()) {
            // what an earlier call left open is settled by it
            m_entry.Kind = kCardSystemPaymentJournalKind;
            m_entry.DocumentNum = Sent(m_payment.PaymentNo);
            if (m_kind == CardKind::MemberGift)
                Finish();
            CloseEntry();
            return true;
        }
        if (const std::optional<bool> settled = EarlierUnknown())
            return *settled;
        if (!OpenEntry())
            return false;
        std::string failure;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            services::TPeerOutcome outcome;
            try {
                Call();
                Finish();
                CloseEntry();
                return true;
            } catch (const std::exception &e) {
                failure = e.what();
                outcome = services::TPeerOutcome::OfFailure(e);
            }
            core::LogError(Text(true) + failure);
            // a card system that may have moved the money is asked under the till's number before
            // anything is sent again; one without a read-back is never sent again after it
            const services::EHeld held =
                m_kind == CardKind::MemberGift ? services::ReadBack([&] { return HeldAtCentre(); })
                                               : services::EHeld::CannotTell;
            if (held == services::EHeld::Held) {
                // the centre holds the debit: the till's record says so too
                Finish();
                CloseEntry();
                return true;
            }
            // A refusal is believed only once the read-back proves nothing held: a centre that
            // booked the debit and answered an error in place of its record has taken the money.
            // A card system without a read-back has only its refusal to go by.
            const bool readBackDoubts = m_kind == CardKind::MemberGift || outcome.IsUnknown();
            if (readBackDoubts && held == services::EHeld::CannotTell) {
                LeaveUnknown(failure);
                return false;
            }
            if (attempt < kAttempts)
                m_ctx.Prompt.systemBox("提示", Text(false) + "，点击确定后系统再次尝试扣款！\r\n" + failure,
                                       core::SystemIcon::Error);
        }
        CloseEntry();
        GiveUp(failure);
        return false;
    }

private:
    bool Debits() const { return !m_reverse || m_kind == CardKind::MemberGift; }
    const std::string &Card() const { return m_kind == CardKind::Partner ? m_payment.PaymentMemo : m_payment.PaymentBillNo; }
    const char *Label() const
    {
        switch (m_kind) {
        case CardKind::Farm: return "农贸卡";
        case CardKind::Partner: return "Pomerin卡";
        default: return "礼品卡";
        }
    }
    //! "<card kind>[<card>]金额[<amount>]<verb>"; the log gets the card masked.
    std::string Text(bool forLog) const
    {
        const std::string card = forLog ? core::MaskPaymentCode(Card()) : Card();
        return core::Format("%s[%s]金额[%.2f]%s", Label(), card, m_payment.PaymentMoney, Debits() ? "扣款失败" : "撤销扣款失败");
    }

    double MemberGiftAmount() const { return m_reverse ? -m_payment.PaymentMoney : m_payment.PaymentMoney; }
    std::string Sent(const std::string &number) const { return m_reverse ? number + "C" : number; }

    void FillConsumption(model::TCardConsume &c) const
    {
        c.ConsumeFid = m_payment.PaymentNo;
        c.ConsumePrintedNum = m_payment.PaymentBillNo;
        c.ConsumeMoney = m_payment.PaymentMoney;
        c.ConsumeOperator = m_order.OrderOperator;
        c.ConsumeMachine = m_payment.PaymentMachine;
        c.ConsumeDate = m_ctx.Clock.Now();
        c.ConsumeBalance = m_payment.PaymentBalance;
    }

    services::rpc::TVrnCardCall PartnerCall() const
    {
        return {m_ctx.BookCode, m_ctx.VrnShopNo, m_ctx.BranchName, m_ctx.VrnPosNo,
                m_order.OrderOperator, m_payment.PaymentMemo, m_order.OrderNo};
    }

    void Call()
    {
        services::rpc::ICardSystems &cards = m_ctx.Cards;
        switch (m_kind) {
        case CardKind::MemberGift: {
            services::rpc::TGiftCardConsumeSave save;
            save.ShiftTableBizday = m_payment.ShiftTableBizday;
            save.ShiftTableNum = std::to_string(m_payment.ShiftTableNum);
            save.CardId = std::to_string(m_payment.PaymentCustNum);
            save.RelationOrderNo = Sent(m_order.OrderNo);
            save.RelationPaymentNo = Sent(m_payment.PaymentNo);
            save.TotalConsumeMoney = MemberGiftAmount();
            save.Operator = m_order.OrderOperator;
            save.Memo = save.TotalConsumeMoney < 0 ? "退货单[" + m_order.OrderNo + "]对应退款"
                                                   : "销售单支付明细[" + m_order.OrderNo + "]对应付款";
            cards.SaveGiftCardConsume(m_order.SystemBookCode, save);
            break;
        }
        case CardKind::GiftServer: {
            model::TCardConsume c;
            FillConsumption(c);
            c.SystemBookCode = m_payment.SystemBookCode;
            c.BranchNum = m_payment.BranchNum;
            if (m_reverse)
                cards.Cancel(c);
            else
                cards.Withdrawal(c);
            break;
        }
        case CardKind::Farm: {
            model::TCardConsume c;
            FillConsumption(c);
            c.SystemBookCode = m_ctx.FrmBookCode;
            c.BranchNum = m_ctx.FrmBranchNum;
            c.ConsumeBillNum = m_reverse ? m_payment.PaymentNo + "A" : m_payment.PaymentNo;
            c.ConsumeCustNum = std::atoi(m_payment.PaymentAcctNO.c_str());
            if (m_reverse)
                c.ConsumeMoney = -m_payment.PaymentMoney;
            cards.CrmCardConsume(m_ctx.BookCode, m_ctx.FrmBookCode, c);
            break;
        }
        case CardKind::Partner:
            if (m_reverse)
                cards.VrnCancelCardConsume(PartnerCall());
            else
                m_partnerBalance = cards.VrnCardConsume(PartnerCall(), m_payment.PaymentAcctNO, m_payment.PaymentMoney);
            break;
        case CardKind::None:
            break;
        }
    }

    //! The success: logged, and where the card system answers for the money, the payment stored.
    void Finish()
    {
        const std::string card = core::MaskPaymentCode(Card());
        const std::string amount = core::Format("%.2f", m_kind == CardKind::MemberGift ? MemberGiftAmount()
                                                                                        : m_payment.PaymentMoney);
        switch (m_kind) {
        case CardKind::MemberGift:
            core::LogInfo("完成礼品卡消费:" + std::to_string(m_payment.PaymentCustNum) + " 卡号:" + card + " 消费金额:" + amount);
            Store(0);
            break;
        case CardKind::GiftServer:
            core::LogInfo("完成礼品卡消费:" + m_payment.PaymentNo + " 卡号:" + card + " 消费前余额:"
                          + core::Format("%.2f", m_payment.PaymentBalance) + " 消费金额:" + amount);
            break;
        case CardKind::Farm:
            core::LogInfo("完成农贸卡消费:" + m_payment.PaymentNo + " 卡号:" + card + " 消费前余额:"
                          + core::Format("%.2f", m_payment.PaymentBalance) + " 消费金额:" + amount);
            m_order.CardBanlance = 0;
            Store(0);
            break;
        case CardKind::Partner:
            core::LogInfo("完成Pomerin卡消费:" + m_order.OrderNo + " 卡号:" + card + " 消费金额:" + amount);
            if (!m_reverse) {
                m_order.CardBanlance = m_partnerBalance;
                Store(m_partnerBalance);
            }
            break;
        case CardKind::None:
            break;
        }
    }

    void Store(double cardBalance)
    {
        m_payment.PaymentPaid = m_payment.PaymentMoney;
        m_payment.PaymentBalance = 0;
        m_payment.PaymentCardBalance = cardBalance;
        // The card holds the money now: a failed store must never lead to a second debit.
        try {
            m_ctx.Orders.UpdatePayment(&m_payment);
        } catch (const std::exception &e) {
            core::LogError(core::Format("付款[%s]保存失败%s", m_payment.PaymentNo, e.what()));
        }
    }

    //! Whether the member centre holds the payment under its numbers: nullopt when its answer
    //! says nothing; raises when the read fails.
    std::optional<bool> HeldAtCentre()
    {
        const std::optional<int> held =
            m_ctx.Cards.FindGiftCardConsumes(m_order.SystemBookCode, Sent(m_payment.PaymentNo), Sent(m_order.OrderNo));
        if (!held)
            return std::nullopt;
        if (*held > 0)
            core::LogInfo(core::Format("礼品卡[%s]付款[%s]已在会员中心记录，不再扣款", core::MaskPaymentCode(Card()),
                                       m_payment.PaymentNo));
        return *held > 0;
    }

    //! An earlier call of this payment whose outcome was never learnt: read back where the
    //! card system can be asked (held: done; proven not held: nullopt, it may go out again);
    //! otherwise false, the cashier told again, and nothing sent.
    std::optional<bool> EarlierUnknown()
    {
        if (!m_ctx.Journal)
            return std::nullopt;
        params::TMoneyEntry earlier;
        try {
            earlier = params::TMoneyJournal::Read(m_ctx.Journal->FileOf(kCardSystemPaymentJournalKind,
                                                                        Sent(m_payment.PaymentNo)));
        } catch (const std::exception &) {
            return std::nullopt; // none (an unreadable one is moved and named by the login)
        }
        if (!params::MayHaveMoved(earlier.Stage))
            return std::nullopt;
        m_entry = std::move(earlier);
        const services::EHeld held = m_kind == CardKind::MemberGift ? services::ReadBack([&] { return HeldAtCentre(); })
                                                                    : services::EHeld::CannotTell;
        if (held == services::EHeld::Held) {
            Finish();
            CloseEntry();
            return true;
        }
        if (held == services::EHeld::NotHeld)
            return std::nullopt;
        LeaveUnknown(m_entry.LastError);
        return false;
    }

public:
    //! The login's read-back of an entry left open: held, the payment is stored as debited; proven
    //! not held, it is debited under the same numbers (a refusal then keeps it open, refused, for
    //! head office); a card system that cannot be asked, or a read that cannot tell, leaves it.
    params::TMoneyResolution Resolve(params::TMoneyEntry &entry, const params::TMoneyJournal &journal)
    {
        if (entry.Stage == params::TMoneyStage::Refused)
            return params::TMoneyResolution::Pending;
        if (m_kind != CardKind::MemberGift) {
            // no read-back at that card system: named until head office has checked it
            if (!params::CheckedByHand(entry))
                params::NoteCheckedByHand(entry, journal, "该卡系统无法查询付款结果");
            return params::TMoneyResolution::Pending;
        }
        const services::EHeld held = services::ReadBack([&] { return HeldAtCentre(); });
        if (held == services::EHeld::CannotTell) {
            journal.Note(entry, "卡付款结果暂无法查询");
            return params::TMoneyResolution::Pending;
        }
        if (held == services::EHeld::NotHeld) {
            try {
                Call();
            } catch (const std::exception &e) {
                if (services::TPeerOutcome::OfFailure(e).IsRefused())
                    entry.Stage = params::TMoneyStage::Refused;
                journal.Note(entry, e.what());
                core::LogError(Text(true) + e.what() + "，请联系总部进行扣款处理！");
                return params::TMoneyResolution::Pending;
            }
        }
        Finish();
        return params::TMoneyResolution::Completed;
    }

private:

    //! The payment's entry, in flight under its number before the first call; false (and the
    //! cashier told) when the journal cannot keep it: nothing goes out then.
    bool OpenEntry()
    {
        if (!m_ctx.Journal)
            return true;
        m_entry.Kind = kCardSystemPaymentJournalKind;
        m_entry.DocumentNum = Sent(m_payment.PaymentNo);
        m_entry.Peer = Label();
        m_entry.Amount = m_payment.PaymentMoney;
        m_entry.Stage = params::TMoneyStage::InFlight;
        m_entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_ctx.Clock.Now());
        m_entry.Records.clear();
        m_entry.Records.push_back(model::CloneOf(m_payment));
        // what the login's read-back needs of the order: its numbers and who took the payment
        auto order = std::make_unique<model::TPosOrder>();
        order->OrderNo = m_order.OrderNo;
        order->SystemBookCode = m_order.SystemBookCode;
        order->OrderOperator = m_order.OrderOperator;
        m_entry.Records.push_back(std::move(order));
        try {
            m_ctx.Journal->Write(m_entry);
            return true;
        } catch (const std::exception &e) {
            core::LogError(std::string("卡付款日志写入失败：") + e.what());
            GiveUp(e.what());
            return false;
        }
    }
    void CloseEntry()
    {
        if (m_ctx.Journal)
            m_ctx.Journal->Remove(m_entry);
    }
    //! The outcome was never learnt: the entry stays, and the cashier is told not to debit again.
    void LeaveUnknown(const std::string &failure)
    {
        if (m_ctx.Journal) {
            m_entry.Stage = params::TMoneyStage::Unknown;
            m_entry.LastError = failure;
            try {
                m_ctx.Journal->Write(m_entry);
            } catch (const std::exception &e) {
                core::LogError(std::string("卡付款日志写入失败：") + e.what());
            }
        }
        m_ctx.Prompt.message(core::Format("%s[%s]付款[%s]金额[%.2f]%s结果未知，系统将按此单号核实，请勿重复扣款！", Label(),
                                          Card(), m_entry.DocumentNum.empty() ? Sent(m_payment.PaymentNo) : m_entry.DocumentNum,
                                          m_payment.PaymentMoney, Debits() ? "扣款" : "撤销扣款"),
                             false);
    }

    bool AlreadyDone()
    {
        if (m_kind == CardKind::MemberGift)
            return services::ReadBack([&] { return HeldAtCentre(); }) == services::EHeld::Held;
        // Stored as paid by the attempt before the restart.
        return !m_reverse && (m_kind == CardKind::Farm || m_kind == CardKind::Partner)
               && m_payment.PaymentMoney > 0.001 && std::abs(m_payment.PaymentPaid - m_payment.PaymentMoney) < 0.001;
    }

    void GiveUp(const std::string &failure)
    {
        const char *debitEnd = m_kind == CardKind::Partner ? "，请确认密码是否正确或会员卡是否被锁定！"
                                                           : "，请联系总部进行扣款处理！";
        const std::string text = Text(false) + debitEnd;
        if (Debits())
            m_ctx.Prompt.message(text, false);
        else
            m_ctx.Prompt.systemBox("提示", text + "\r\n" + failure, core::SystemIcon::Error);
    }

    model::TPosOrder &m_order;
    model::TPayment &m_payment;
    CardKind m_kind;
    bool m_reverse;
    CardDebitContext &m_ctx;
    double m_partnerBalance = 0;
    params::TMoneyEntry m_entry;
};

} // namespace

bool HasCardSystemPayment(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (!payments)
        return false;
    for (int i = 0; i < payments->Count(); ++i)
        if (const model::TPayment *p = payments->GetItems(i); p && KindOf(*p) != CardKind::None)
            return true;
    return false;
}

params::TMoneyResolution ResolveCardSystemPayment(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                  CardDebitContext &context)
{
    const auto *payment = entry.RecordAs<model::TPayment>(0);
    const auto *order = entry.RecordAs<model::TPosOrder>(1);
    if (!payment || !order || KindOf(*payment) == CardKind::None) {
        params::NoteCheckedByHand(entry, journal, "卡付款记录不完整");
        return params::TMoneyResolution::Pending;
    }
    auto paid = model::CloneOf(*payment);
    auto brief = model::CloneOf(*order);
    const bool reverse = entry.DocumentNum != payment->PaymentNo;
    CardDebitContext resolving = context;
    resolving.Journal = &journal;
    return CardPayment(*brief, *paid, KindOf(*payment), reverse, resolving).Resolve(entry, journal);
}

bool DeductGiftCardPayments(model::TPosOrder &order,
                            bool reverse,
                            CardDebitContext &context,
                            std::vector<std::string> *givenUp)
{
    model::TPaymentArray *payments = order.GetPaymentArray();
    bool ok = true;
    for (int i = 0; i < payments->Count(); ++i) {
        model::TPayment *payment = payments->GetItems(i);
        if (!payment)
            continue;
        const CardKind kind = KindOf(*payment);
        if (kind == CardKind::None)
            continue;
        // Each payment keeps its own status: a later success never hides an earlier failure.
        if (!CardPayment(order, *payment, kind, reverse, context).Run()) {
            ok = false;
            if (givenUp)
                givenUp->push_back(payment->PaymentNo);
        }
    }
    return ok;
}

} // namespace calc::coupons

namespace calc::coupons {
namespace {

//! A card system's debit after the sale's commit is not taken back by the till: a finding that
//! the card was not debited waits for the card system's own read-back of the payment.
const bool kCardSystemPaymentWaitsRegistered = [] {
    params::RegisterNotMovedWaitsForItsReadBack(kCardSystemPaymentJournalKind);
    return true;
}();

} // namespace
} // namespace calc::coupons
