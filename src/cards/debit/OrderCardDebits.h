// The card debits of a whole settled order: every stored-value payment line ("储值卡" with a
// balance still to debit) is taken from its card, one card directly, several one after the other
// or through the debit list ("消费卡扣款列表"), where the cashier debits each line. A failed debit
// anti-settles the order, keeps it for the supplementary debit, or is tried again, as the caller
// asks. The same place reverses the debits of an order being anti-settled and debits the lines of
// a return order.
//
// The debits themselves go through ICardDebitor, so the order's rules can run against scripted
// outcomes as well as the real debit.
#pragma once

#include "cards/debit/CardDebitModel.h"

#include <functional>
#include <string>
#include <vector>

namespace cards {

//! The debit of one payment line.
class ICardDebitor
{
public:
    virtual ~ICardDebitor() = default;
    //! The shown dialog.
    virtual DebitResult ShowDialog(model::TPayment &payment,
                                   model::TPosOrder &order,
                                   const std::string &medium,
                                   bool reversal) = 0;
    //! One debit without the dialog; the debit's outcome (unknown: it may be booked).
    virtual services::TPeerOutcome DebitAutomatically(model::TPayment &payment,
                                   model::TPosOrder &order,
                                   const std::string &medium,
                                   bool reversal) = 0;
    //! Whether the last shown dialog's debit ended unknown (it may be booked).
    virtual bool LastDialogUnknown() const { return false; }
    //! One debit with the card the caller read; kCardFail after a remote time-out.
    virtual std::string DebitWithReadCard(model::TPayment &payment,
                                          const platform::TCardData *cardData,
                                          const model::TCardUser *cardUser,
                                          bool reversal,
                                          const std::string &medium,
                                          model::TPosOrder &order) = 0;
};

//! The real debit over the debit model.
class TCardDebitModelDebitor final : public ICardDebitor
{
public:
    explicit TCardDebitModelDebitor(CardDebitParts parts)
        : m_parts(std::move(parts))
    {}
    DebitResult ShowDialog(model::TPayment &payment, model::TPosOrder &order, const std::string &medium,
                           bool reversal) override;
    services::TPeerOutcome DebitAutomatically(model::TPayment &payment, model::TPosOrder &order,
                                              const std::string &medium, bool reversal) override;
    std::string DebitWithReadCard(model::TPayment &payment, const platform::TCardData *cardData,
                                  const model::TCardUser *cardUser, bool reversal, const std::string &medium,
                                  model::TPosOrder &order) override;
    bool LastDialogUnknown() const override { return m_lastDialogUnknown; }
    CardDebitParts &Parts() { return m_parts; }

private:
    CardDebitParts m_parts;
    bool m_lastDialogUnknown = false;
};

class CardDebitListModel;

struct OrderDebitParts
{
    core::IPrompt *Prompt = nullptr;
    ICardDebitor *Debitor = nullptr;
    services::IPOSOrderService *Orders = nullptr;
    //! The member centre's reversal of a payment ("readUnCardConsumeByOrderNo").
    services::rpc::ICardRemoteRpcService *CardRemote = nullptr;
    const core::IClock *Clock = nullptr;
    //! Undoes the write-off of the order's coupons and refunds its gift-card payments after an
    //! anti-settlement; empty: nothing to undo on this till.
    std::function<void(model::TPosOrder &order)> UndoCouponWriteOff;
    std::function<void(model::TPosOrder &order)> RefundGiftCards;
    //! Shows the list dialog modally; empty: it closes at once.
    std::function<void(CardDebitListModel &list)> RunList;
    //! The till reads IC cards.
    bool IcCardEnabled = false;
};

struct CardConsumeFormFlags
{
    bool ReadAgain = false;
    bool AntiSettle = false;
    bool KeepOrder = false;
    bool Retry = false;
    bool Tip = false;
};

//! The card lines of an order still to debit (PaymentBalance beyond 0.001).
std::vector<model::TPayment *> UnDebitedCardLines(model::TPosOrder &order);
//! No card line is an IC line and every one has a medium.
bool AllCardPaymentsReaderFree(model::TPosOrder &order);
//! "[表面卡号]为[<printed>]的消费卡尚未扣款" and a line break, for each line still to debit.
std::string UnDebitedCardLinesText(model::TPosOrder &order);
//! The order's points from its lines, leaving out the point payments; set only when not 0.
void SumOrderPaymentPoints(model::TPosOrder &order);
//! Anti-settles the order after a failed card debit; false (and the order as it was) when the
//! database refused it.
bool AutoAntiSettleOrder(const OrderDebitParts &parts, model::TPosOrder &order);
//! The order's debited card lines turned into reversals, leaving out those whose reversal the
//! member centre already holds.
std::vector<model::TPayment *> ReversalCardPaymentsOf(const OrderDebitParts &parts, model::TPosOrder &order);

bool ShowCardConsumeForm(const OrderDebitParts &parts, model::TPosOrder &order, const CardConsumeFormFlags &flags);
//! `outcome`, when given, takes how the reversal ended: done, refused (nothing went back) or
//! unknown (a card's refund may be booked, its debit journalled for the order's reversal read).
bool ShowAnitPaymenyCardConsumeForm(const OrderDebitParts &parts, model::TPosOrder &order,
                                    services::TPeerOutcome *outcome = nullptr);
bool DebitReadCardPayment(const OrderDebitParts &parts,
                          model::TPosOrder &order,
                          model::TPayment &payment,
                          const platform::TCardData *cardData,
                          const std::string &medium,
                          const model::TCardUser *cardUser);
//! `status` becomes 2 when a failed debit was left for the supplementary debit.
bool ShowCardConsumeRefundForm(const OrderDebitParts &parts, model::TPosOrder &order, bool keep, int &status);

//! The debit list dialog ("消费卡扣款列表").
class CardDebitListModel
{
public:
    CardDebitListModel(const OrderDebitParts &parts, model::TPosOrder &order, bool reversal, bool keep);

    struct Row
    {
        model::TPayment *Payment;
        std::string PrintedNum;
        double Money;
        std::string State; //!< "未扣款" or "已扣款"
    };
    //! The card lines shown (F3 "只显示未扣款" hides the debited ones).
    std::vector<Row> Rows() const;
    bool NotPaidOnly() const { return m_notPaidOnly; }
    void SetNotPaidOnly(bool on) { m_notPaidOnly = on; }
    int Selected() const { return m_selected; }
    void Select(int row);
    void Up();
    void Down();
    //! F5 (and on show).
    void Refresh();
    //! F2 on the selected row; true when the dialog closes with OK (no line left).
    bool Debit();
    bool Debiting() const { return m_debiting; }
    //! F12 or the window: false (and the refusal shown) while lines must be debited first.
    bool TryClose();
    bool Keep() const { return m_keep; }
    bool DebitedAny() const { return m_debitedAny; }
    //! A line's debit ended unknown: the order is kept for the supplementary debit.
    bool UnknownAny() const { return m_unknownAny; }
    model::TPosOrder &Order() { return m_order; }

private:
    const OrderDebitParts &m_parts;
    model::TPosOrder &m_order;
    bool m_reversal;
    bool m_keep;
    bool m_notPaidOnly = false;
    bool m_debiting = false;
    bool m_debitedAny = false;
    bool m_unknownAny = false;
    int m_selected = 0;
    std::string m_lastPrinted;
};

} // namespace cards
