// The card debits of a whole order with scripted debits (the caller's flags, the anti-settling
// of a failed single line and the refused anti-settling, several lines, the list dialog and its
// close, the keep-order repetition, the reversal of an anti-settled order, the order's points)
// and with the real debit (a time-out never anti-settles).
#include "CardDebitFixture.h"
#include "OperationLogs.h"
#include "fakecenter/tenant/RouteTable.h"
#include "params/money/ReversalJournal.h"

#include <deque>
#include <filesystem>

namespace cardstest {
namespace {

using cards::DebitResult;

//! A consumption's money as the centre reads it: the till sends it as a decimal text.
double ConsumeMoney(const nlohmann::json &consume)
{
    return fakecenter::routes::Number(fakecenter::routes::At(consume, "consumeMoney"));
}

//! Debits as scripted: each call takes the next outcome (1 debited, 0 failed, -1 timed out, 2
//! raised a plain exception); none left: failed.
class ScriptedDebitor final : public cards::ICardDebitor
{
public:
    // Both a failure and a time-out come back as Cancel, so the result alone cannot separate them.
    // A caller has to ask LastDialogUnknown as well. Outcome 2 raises nothing here and is a plain
    // Cancel too.
    DebitResult ShowDialog(model::TPayment &payment, model::TPosOrder &, const std::string &medium, bool reversal) override
    {
        Calls.push_back("dialog:" + medium + (reversal ? ":reversal" : ""));
        const int outcome = Apply(payment);
        // Overwritten by each dialog, so the flag speaks for the latest one only and a later plain
        // failure clears an earlier unknown.
        lastUnknown = outcome == -1;
        return outcome == 1 ? DebitResult::OK : DebitResult::Cancel;
    }
    bool LastDialogUnknown() const override { return lastUnknown; }
    bool lastUnknown = false;
    services::TPeerOutcome DebitAutomatically(model::TPayment &payment, model::TPosOrder &, const std::string &medium,
                                              bool reversal) override
    {
        // The call is noted before the outcome is applied, so an attempt that then throws is still
        // counted.
        Calls.push_back("auto:" + medium + (reversal ? ":reversal" : ""));
        switch (Apply(payment)) {
        case 1:
            return services::TPeerOutcome::Done({payment.PaymentNo, payment.PaymentMoney, {}});
        case -1:
            return services::TPeerOutcome::Unknown("timed out");
        case 2:
            // Apply has already taken the outcome from the queue by now, so an attempt after this
            // exception would meet the next scripted one.
            throw std::runtime_error("the debit broke off");
        default:
            return services::TPeerOutcome::Refused("refused");
        }
    }
    // Only a time-out yields the failure text. A plain failure (0) returns the same empty text as
    // a success and leaves the line untouched, so the caller can tell the two apart only by the
    // payment's balance.
    std::string DebitWithReadCard(model::TPayment &payment, const platform::TCardData *, const model::TCardUser *,
                                  bool, const std::string &medium, model::TPosOrder &) override
    {
        Calls.push_back("read:" + medium);
        return Apply(payment) == -1 ? cards::kCardFail : "";
    }
    explicit ScriptedDebitor(services::IPOSOrderService &orders)
        : m_orders(orders)
    {}
    //! A debited line is stored, as the real debit does.
    int Apply(model::TPayment &payment)
    {
        // An empty queue means failure for as long as the test goes on, which is why tests of
        // repeated failures script nothing at all.
        const int outcome = Outcomes.empty() ? 0 : Outcomes.front();
        if (!Outcomes.empty())
            Outcomes.pop_front();
        // Any other outcome leaves the payment as it was, with its balance still open both in
        // memory and in the store.
        if (outcome == 1) {
            payment.PaymentPaid = payment.PaymentMoney;
            payment.PaymentBalance = 0;
            // Reckoned from a card holding 100: a sale of 30 leaves 70, and a refund line of -30
            // gives 100 - (-30) = 130, the figure the refund test expects on the order.
            payment.PaymentCardBalance = 100 - payment.PaymentMoney;
            payment.PaymentPoint = 3;
            // Without this write the tests that read the order back would see an open line after a
            // successful debit.
            m_orders.UpdatePayment(&payment);
        }
        return outcome;
    }
    std::deque<int> Outcomes;
    std::vector<std::string> Calls;

private:
    // Borrowed, not owned: the order service has to outlive the debitor.
    services::IPOSOrderService &m_orders;
};

// Runs the order-level debit functions against the stored orders of the base fixture. Everything
// with a side effect is replaced by a recorder: the debits, the coupon and gift card undo and the
// list dialog. A test can thus assert what was attempted and in which order.
class OrderCardDebitsTest : public CardDebitTest
{
protected:
    // The callbacks capture the fixture, so the parts must not outlive the test. The scripted
    // debitor is wired in by default; tests of the real debit take these parts and put their own
    // pointer in Debitor.
    cards::OrderDebitParts OrderParts()
    {
        cards::OrderDebitParts parts = OrderDebitPartsOf(debitor, prompt);
        // Both undo callbacks write to one vector, so it shows their order as well as whether they
        // ran.
        parts.UndoCouponWriteOff = [this](model::TPosOrder &) { undone.push_back("coupons"); };
        parts.RefundGiftCards = [this](model::TPosOrder &) { undone.push_back("gift cards"); };
        // Stands in for the modal list: onList plays the cashier, and when a test sets none the
        // list returns with nothing done.
        parts.RunList = [this](cards::CardDebitListModel &list) {
            ++listsShown;
            if (onList)
                onList(list);
        };
        return parts;
    }
    //! Card 101 with 100 served, a sale of 30 paid by it and debited through `parts`, as stored.
    std::unique_ptr<model::TPosOrder> SettledByTheRealDebit(const cards::OrderDebitParts &parts)
    {
        // The card has to be served before the debit, since the real debitor works against the
        // fake centre and not against a script.
        ServeCard(MakeCard(101, 100));
        auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
        cards::CardConsumeFormFlags flags;
        flags.AntiSettle = true;
        // A failed debit gives a null order, so callers assert on the result before they use it.
        if (!cards::ShowCardConsumeForm(parts, *order, flags))
            return nullptr;
        // Read afresh from the store, so the caller starts from what was saved and not from the
        // object the debit worked on.
        return orders.Read(order->OrderNo);
    }
    // Looks at the stored order, not at the one in memory. The number must belong to a stored
    // order because the result of the read is dereferenced unchecked.
    bool Reversed(const std::string &orderNo)
    {
        auto stored = orders.Read(orderNo);
        return model::StateContains(*stored->PeekOrderState(), model::PosOrderStateReversed());
    }
    // Counts by the log's type text, so other operations logged during the same test do not
    // disturb the figure.
    long long AntiSettleLogs()
    {
        long long count = 0;
        for (const auto &entry : operationLogs.Logs())
            count += entry->RetailPosLogType == "反结账" ? 1 : 0;
        return count;
    }
    checkouttest::ScopedOperationLogs operationLogs;

    // The order service belongs to the base fixture and is therefore constructed before this
    // member and destroyed after it.
    ScriptedDebitor debitor{orders};
    std::vector<std::string> undone;
    int listsShown = 0;
    std::function<void(cards::CardDebitListModel &)> onList;
};

TEST_F(OrderCardDebitsTest, TheSettlementsFailedSingleLineAntiSettlesTheOrderOnce)
{
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    prompt.ExpectMessage("消费卡扣款失败，请重新结账！");
    cards::CardConsumeFormFlags flags;
    flags.AntiSettle = true;
    flags.Tip = true;
    EXPECT_FALSE(cards::ShowCardConsumeForm(OrderParts(), *order, flags));
    // Nothing is scripted, so the first attempt fails, and without the Retry flag there is no
    // second one.
    EXPECT_EQ(debitor.Calls, std::vector<std::string>{"auto:磁条卡"});
    EXPECT_EQ(order->OrderMemo, "会员卡扣款失败，程序自动反结账");
    // The reversed state has to replace the completed one, in memory and in the store alike; an
    // order carrying both would count as settled and undone at once.
    EXPECT_TRUE(model::StateContains(*order->PeekOrderState(), model::PosOrderStateReversed()));
    EXPECT_FALSE(model::StateContains(*order->PeekOrderState(), model::PosOrderStateCompleted()));
    EXPECT_TRUE(Reversed(order->OrderNo));
    // Exactly one row: a second anti-settling of the same order would add another.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM invoice_change WHERE order_no = '" + order->OrderNo + "'"), 1)
        << Scalar("SELECT COUNT(*) FROM invoice_change");
    EXPECT_EQ(AntiSettleLogs(), 1);
    // The coupons are taken back before the gift cards, each once.
    EXPECT_EQ(undone, (std::vector<std::string>{"coupons", "gift cards"}));
}

TEST_F(OrderCardDebitsTest, ARetriedSingleLineIsTriedFourTimesBeforeTheAntiSettling)
{
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // Four attempts have three gaps between them. The tip appears in each gap, and the fourth
    // failure brings the anti-settling message instead, so three tips and one message are
    // expected.
    for (int i = 0; i < 3; ++i)
        prompt.Expect(PromptKind::OrderTip, "消费卡扣款失败，请到未扣款明细进行补扣操作！");
    prompt.ExpectMessage("消费卡扣款失败，请重新结账！");
    cards::CardConsumeFormFlags flags;
    flags.AntiSettle = true;
    flags.Retry = true;
    flags.Tip = true;
    EXPECT_FALSE(cards::ShowCardConsumeForm(OrderParts(), *order, flags));
    // One first attempt and three repeats.
    EXPECT_EQ(debitor.Calls.size(), 4u);
    EXPECT_TRUE(Reversed(order->OrderNo));
}

TEST_F(OrderCardDebitsTest, ARefusedAntiSettlingReversesNothingElseAndLeavesTheLineOpen)
{
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    const std::string memo = order->OrderMemo;
    // the database refuses: the order it names is not stored
    order->OrderNo = "NOT-STORED";
    // Expected without a text, because the message goes on after the bracket with a detail the
    // test does not fix. Its beginning is checked below.
    prompt.Expect(PromptKind::Message);
    cards::CardConsumeFormFlags flags;
    flags.AntiSettle = true;
    EXPECT_FALSE(cards::ShowCardConsumeForm(OrderParts(), *order, flags));
    ASSERT_EQ(prompt.Texts(PromptKind::Message).size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(prompt.Texts(PromptKind::Message)[0].rfind("反结账数据库保存失败[", 0), 0u);
    // The coupons and gift cards may be undone only once the database has accepted the reversal.
    // Otherwise a settled order would lose them while it stays settled.
    EXPECT_TRUE(undone.empty());
    // The memo and the completed state must be as before the attempt, so the order in memory still
    // agrees with the stored one.
    EXPECT_EQ(order->OrderMemo, memo);
    EXPECT_TRUE(model::StateContains(*order->PeekOrderState(), model::PosOrderStateCompleted()));
    EXPECT_GT(Line(*order).PaymentBalance, 0);
}

//! A single line whose debit timed out, or broke off with an exception after it may have reached
//! the centre: the order stays settled for the supplementary debit, never anti-settled.
TEST_F(OrderCardDebitsTest, ATimedOutSingleLineIsNeverAntiSettled)
{
    // The debitor answers -1 with an unknown outcome and 2 with a thrown exception; the form has
    // to treat both as a debit that may have been booked.
    for (const int outcome : {-1, 2}) {
        SCOPED_TRACE(outcome);
        auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
        debitor.Outcomes = {outcome};
        // The tip is expected although this test does not set the Tip flag: an order left with an
        // open line is pointed out to the cashier anyway.
        prompt.Expect(PromptKind::OrderTip, "消费卡扣款失败，请到未扣款明细进行补扣操作！");
        cards::CardConsumeFormFlags flags;
        flags.AntiSettle = true;
        EXPECT_FALSE(cards::ShowCardConsumeForm(OrderParts(), *order, flags));
        EXPECT_FALSE(Reversed(order->OrderNo));
        EXPECT_TRUE(undone.empty());
        // Checked in every round, so that a prompt left over from the first outcome cannot satisfy
        // the second.
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(OrderCardDebitsTest, TwoMagneticLinesAreDebitedWithoutADialogAndAFailureIsNotAntiSettled)
{
    // One magnetic and one electronic line: neither needs the card on a reader, so both are
    // debited automatically, in the order of the payments.
    auto order = Settled({30, 20}, {{101, 30, cards::kMediumMagnetic}, {102, 20, cards::kMediumElectronic}});
    // The first line succeeds and the second fails. AntiSettle is set, yet the order must stay
    // settled, as 30 has already been taken from the first card.
    debitor.Outcomes = {1, 0};
    prompt.ExpectMessage("消费卡扣款失败!");
    cards::CardConsumeFormFlags flags;
    flags.AntiSettle = true;
    EXPECT_FALSE(cards::ShowCardConsumeForm(OrderParts(), *order, flags));
    EXPECT_EQ(debitor.Calls, (std::vector<std::string>{"auto:磁条卡", "auto:电子卡"}));
    EXPECT_EQ(listsShown, 0);
    EXPECT_FALSE(Reversed(order->OrderNo));
    EXPECT_DOUBLE_EQ(Line(*order, 0).PaymentBalance, 0);
    EXPECT_GT(Line(*order, 1).PaymentBalance, 0);
    // the points of the debited line are the order's
    EXPECT_DOUBLE_EQ(order->OrderPoint, 3);
}

TEST_F(OrderCardDebitsTest, AnIcLineAmongSeveralOpensTheListWhoseCloseWaitsOnlyAfterADebit)
{
    // The refusal names each open line by its card's surface number, so the text changes with what
    // has been debited: both cards at first, only the second once card 101 is done.
    const std::string both = "还有消费卡没有扣款！\r\n[表面卡号]为[6200000101]的消费卡尚未扣款\r\n"
                             "[表面卡号]为[6200000102]的消费卡尚未扣款\r\n";
    const std::string second = "还有消费卡没有扣款！\r\n[表面卡号]为[6200000102]的消费卡尚未扣款\r\n";
    // One round of the list: whether the order must be kept, whether a line is debited before
    // closing, and the text that refuses the close.
    struct Case
    {
        const char *name;
        bool keep;
        bool debitFirst;
        const std::string *refusal; //!< null: the list closes
    };
    const Case cases[] = {
        {"nothing debited, no keep flag", false, false, nullptr},
        {"keep flag set", true, false, &both},
        {"one line debited", false, true, &second},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto order = Settled({30, 20}, {{101, 30, cards::kMediumIc}, {102, 20, cards::kMediumMagnetic}});
        // Set anew in each round, so an outcome that a round without a debit leaves unused cannot
        // reach the next.
        debitor.Outcomes = {1};
        bool closed = false;
        // Captures the round's locals by reference and runs inside ShowCardConsumeForm. An ASSERT
        // in here leaves only this lambda, not the test.
        onList = [&](cards::CardDebitListModel &list) {
            ASSERT_EQ(list.Rows().size(), 2u);
            EXPECT_EQ(list.Rows()[0].State, "未扣款");
            if (c.debitFirst) {
                // An IC line needs its card on the reader, hence this message before the debit
                // dialog.
                prompt.ExpectMessage("请放置会员卡[6200000101]到读卡器。");
                // False does not mean that the debit failed: the row reads as debited right after,
                // while the second line is still open.
                EXPECT_FALSE(list.Debit());
                EXPECT_EQ(list.Rows()[0].State, "已扣款");
            }
            if (c.refusal)
                prompt.ExpectMessage(*c.refusal);
            closed = list.TryClose();
        };
        cards::CardConsumeFormFlags flags;
        flags.KeepOrder = c.keep;
        // False in all three rounds, also where the list was allowed to close, because at least
        // one line remains undebited.
        EXPECT_FALSE(cards::ShowCardConsumeForm(OrderParts(), *order, flags));
        EXPECT_EQ(closed, c.refusal == nullptr);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(debitor.Calls, c.debitFirst ? std::vector<std::string>{"dialog:IC卡"} : std::vector<std::string>{});
        debitor.Calls.clear();
    }
    // The counter is not reset between rounds: three rounds, one list each.
    EXPECT_EQ(listsShown, 3);
}

//! The list of several lines: a line whose debit ended unknown keeps the order settled for the
//! supplementary debit; a plain failure of every line anti-settles it.
TEST_F(OrderCardDebitsTest, AListLineWhoseDebitEndedUnknownIsNeverAntiSettled)
{
    for (const int outcome : {-1, 0}) {
        SCOPED_TRACE(outcome);
        auto order = Settled({30, 20}, {{101, 30, cards::kMediumIc}, {102, 20, cards::kMediumMagnetic}});
        debitor.Outcomes = {outcome};
        onList = [&](cards::CardDebitListModel &list) {
            prompt.ExpectMessage("请放置会员卡[6200000101]到读卡器。");
            EXPECT_FALSE(list.Debit());
            // Nothing is known to be debited in either round, so the list closes without a refusal
            // and the decision about the order falls to the form.
            EXPECT_TRUE(list.TryClose());
        };
        cards::CardConsumeFormFlags flags;
        flags.AntiSettle = true;
        EXPECT_FALSE(cards::ShowCardConsumeForm(OrderParts(), *order, flags));
        // The dialog answers Cancel for both outcomes; only LastDialogUnknown differs. With 0 the
        // order is anti-settled, with -1 it stays.
        EXPECT_EQ(Reversed(order->OrderNo), outcome == 0);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(OrderCardDebitsTest, KeepOrderRepeatsUntilTheCashierGivesUpAndTheOrderStaysSettled)
{
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // The first answer allows a second attempt and the second answer ends the loop, which gives
    // the two calls counted below.
    prompt.ExpectConfirm("消费卡扣款失败，是否重新扣款？").Answer(true);
    prompt.ExpectConfirm("消费卡扣款失败，是否重新扣款？").Answer(false);
    prompt.Expect(PromptKind::OrderTip, "消费卡扣款失败，请到未扣款明细进行补扣操作！");
    cards::CardConsumeFormFlags flags;
    flags.KeepOrder = true;
    // Set together with KeepOrder to show which one wins: the cashier is asked and the order is
    // kept, not reversed.
    flags.AntiSettle = true;
    flags.Tip = true;
    EXPECT_FALSE(cards::ShowCardConsumeForm(OrderParts(), *order, flags));
    EXPECT_EQ(debitor.Calls.size(), 2u);
    EXPECT_FALSE(Reversed(order->OrderNo));
    EXPECT_GT(Line(*order).PaymentBalance, 0);
}

TEST_F(OrderCardDebitsTest, AReversalTheCentreAlreadyHoldsDebitsNothing)
{
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // Makes the line look debited, as a reversal presupposes: nothing is left open and 30 has been
    // paid.
    Line(*order).PaymentBalance = 0;
    Line(*order).PaymentPaid = 30;
    // A consumption of -30 against this line's payment number is how the centre records that the
    // card already has its money back.
    fakecenter::PeerLedgerEntry held;
    held.Kind = "consume";
    held.Key = "R1";
    held.Request = {{"consumeFid", "R1"},
                    {"consumeBillNum", Line(*order).PaymentNo},
                    {"consumeCustNum", 101},
                    {"consumeMoney", -30}};
    Ledger().Add(held);
    EXPECT_TRUE(cards::ShowAnitPaymenyCardConsumeForm(OrderParts(), *order));
    EXPECT_TRUE(debitor.Calls.empty());
    // The form finds the held reversal with a single read of the order's reversals and so never
    // reaches the debitor.
    EXPECT_EQ(Calls("CardJsonRPC.readUnCardConsumeByOrderNo"), 1u);
}

TEST_F(OrderCardDebitsTest, AReversalIsDebitedAsANegativeLine)
{
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    Line(*order).PaymentBalance = 0;
    order->OrderPoint = 3;
    // Unlike the test above, the ledger holds no reversal for this line, so the debit goes ahead.
    debitor.Outcomes = {1};
    EXPECT_TRUE(cards::ShowAnitPaymenyCardConsumeForm(OrderParts(), *order));
    EXPECT_EQ(debitor.Calls, std::vector<std::string>{"auto:磁条卡:reversal"});
    // The form turns the line's own amount from 30 to -30 on the order passed in, so that object
    // no longer describes the sale afterwards.
    EXPECT_DOUBLE_EQ(Line(*order).PaymentMoney, -30);
    EXPECT_TRUE(Line(*order).CardAntiPaymentFlag);
}

TEST_F(OrderCardDebitsTest, TheOrdersPointsLeaveOutThePointPayments)
{
    auto order = MakeOrder({{100, 30}});
    // Stored-value lines count 5 + 2 = 7. The two payments made with points carry negative points
    // of their own; adding them would give 7 - 150 = -143.
    for (const auto &[type, points] : std::vector<std::pair<const char *, double>>{
             {cards::kStoredValueCard, 5}, {"积分消费", -100}, {"积分抵扣", -50}, {cards::kStoredValueCard, 2}})
        Pay(*order, type, 10).PaymentPoint = points;
    cards::SumOrderPaymentPoints(*order);
    EXPECT_DOUBLE_EQ(order->OrderPoint, 7);
}

TEST_F(OrderCardDebitsTest, TheCardReadAtCheckoutIsDebitedOrLeftForTheSupplementaryDebit)
{
    struct Case
    {
        const char *name;
        int outcome;
        bool debited;
        bool reversed;
    };
    // No flags are passed to this function: a plain failure always anti-settles here, and only an
    // outcome in doubt keeps the order.
    const Case cases[] = {
        {"debited", 1, true, false},
        {"timed out", -1, false, false},
        {"failed", 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
        debitor.Outcomes = {c.outcome};
        if (c.outcome == -1)
            prompt.Expect(PromptKind::OrderTip, "消费卡扣款失败，请到未扣款明细进行补扣操作！");
        // The wording differs from the form's message for the same failure, so the two texts are
        // not interchangeable.
        if (c.outcome == 0)
            prompt.ExpectMessage("卡结算消费卡扣款失败，请重新结账！");
        const auto card = MakeCard(101, 100);
        EXPECT_EQ(cards::DebitReadCardPayment(OrderParts(), *order, Line(*order), nullptr, cards::kMediumMagnetic, card.get()),
                  c.debited);
        EXPECT_EQ(Reversed(order->OrderNo), c.reversed);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(OrderCardDebitsTest, TheRealDebitsTimeOutLeavesTheSettledOrderForTheSupplementaryDebit)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // Three faults match the three posts counted at the end. They come from the real debit's own
    // repeats, since Retry is not set here.
    Plan("CardRPC.consume", fakecenter::TenantFault::Kind::Http502, false, 3);
    prompt.Expect(PromptKind::SystemBox);
    prompt.Expect(PromptKind::OrderTip, "消费卡扣款失败，请到未扣款明细进行补扣操作！");
    cards::TCardDebitModelDebitor real(Parts());
    cards::OrderDebitParts parts = OrderParts();
    // The parts hold a plain pointer, so the debitor is declared first and has to live as long as
    // the parts are used.
    parts.Debitor = &real;
    cards::CardConsumeFormFlags flags;
    flags.AntiSettle = true;
    flags.Tip = true;
    EXPECT_FALSE(cards::ShowCardConsumeForm(parts, *order, flags));
    EXPECT_FALSE(Reversed(order->OrderNo));
    EXPECT_EQ(Calls("CardRPC.consume"), 3u);
}

//! A settled order's card debit booked at the centre, its reply lost in one of the fault table's
//! forms and every read-back lost too: the order stays settled, the cashier is told the
//! unconfirmed amount, the journal keeps the debit, and the supplementary debit completes the
//! line from the centre's record without debiting the card again.
class LostDebitReplyTest : public OrderCardDebitsTest, public ::testing::WithParamInterface<FaultRow>
{};

TEST_P(LostDebitReplyTest, NeverAntiSettlesAndTheSupplementaryDebitCompletesTheLineOnce)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // The true lets the centre book the debit before its answer is lost; the false on the next
    // plan loses a read and books nothing.
    Plan("CardRPC.consume", GetParam().Kind, true);
    Plan("CardJsonRPC.readCardConsume", fakecenter::TenantFault::Kind::DropBeforeReply, false, 2);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    prompt.Expect(PromptKind::OrderTip, "消费卡扣款失败，请到未扣款明细进行补扣操作！");
    cards::CardDebitParts debitParts = Parts();
    cards::TCardDebitModelDebitor real(debitParts);
    cards::OrderDebitParts parts = OrderParts();
    parts.Debitor = &real;
    cards::CardConsumeFormFlags flags;
    flags.AntiSettle = true;
    // Retry is set on purpose: a debit that may be booked must not be posted again even when
    // repeats are allowed.
    flags.Retry = true;
    flags.Tip = true;
    EXPECT_FALSE(cards::ShowCardConsumeForm(parts, *order, flags));
    EXPECT_FALSE(Reversed(order->OrderNo));
    EXPECT_TRUE(undone.empty());
    const std::vector<std::string> told = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("金额[30.00]会员中心未确认是否扣款"), std::string::npos) << told[0];
    EXPECT_EQ(Calls("CardRPC.consume"), 1u) << "never posted while the centre could not be read";
    EXPECT_EQ(Ledger().Count("consume"), 1u);
    // The centre has the money while the till's line is still open. The one journal entry is what
    // links the two until they are reconciled.
    EXPECT_GT(StoredLine(order->OrderNo)->PaymentBalance, 0);
    ASSERT_EQ(debitJournal.Entries().size(), 1u);

    // the supplementary debit at the next start asks the centre first
    EXPECT_EQ(cards::ResolvePendingCardDebits(debitParts), 1);
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
    EXPECT_TRUE(debitJournal.Entries().empty());
    EXPECT_EQ(Calls("CardRPC.consume"), 1u);
    EXPECT_EQ(Ledger().Count("consume"), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! The same reply lost with the read-backs answering: the debit is found and the line stored.
TEST_P(LostDebitReplyTest, IsReadBackAndTheLineStoredWithoutASecondPost)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // Only the reply to the post is lost here; no fault is planned for the reads, so the debit is
    // confirmed within the same call and no prompt is expected.
    Plan("CardRPC.consume", GetParam().Kind, true);
    cards::TCardDebitModelDebitor real(Parts());
    cards::OrderDebitParts parts = OrderParts();
    parts.Debitor = &real;
    cards::CardConsumeFormFlags flags;
    flags.AntiSettle = true;
    flags.Tip = true;
    EXPECT_TRUE(cards::ShowCardConsumeForm(parts, *order, flags));
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
    EXPECT_EQ(Calls("CardRPC.consume"), 1u);
    EXPECT_EQ(Ledger().Count("consume"), 1u);
    EXPECT_TRUE(debitJournal.Entries().empty());
    EXPECT_FALSE(Reversed(order->OrderNo));
}

// Runs both tests of the suite for each lost-reply row. GoogleTest needs a distinct prefix for
// each instantiation, hence the separate name for the next one.
INSTANTIATE_TEST_SUITE_P(FaultTable, LostDebitReplyTest, ::testing::ValuesIn(LostReplies()), FaultRowName);
// the centre books the debit and answers an error object with a code in place of its record: a
// refusal the till doubts, read back before it is believed
INSTANTIATE_TEST_SUITE_P(ErrorObject, LostDebitReplyTest,
                         ::testing::Values(FaultRow{"BookedBehindAnErrorObject", fakecenter::TenantFault::Kind::ErrorWithCode}),
                         FaultRowName);

TEST_F(OrderCardDebitsTest, TheRealDebitOfASettledOrderTakesTheCardOnce)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    cards::TCardDebitModelDebitor real(Parts());
    cards::OrderDebitParts parts = OrderParts();
    parts.Debitor = &real;
    cards::CardConsumeFormFlags flags;
    flags.AntiSettle = true;
    flags.Tip = true;
    EXPECT_TRUE(cards::ShowCardConsumeForm(parts, *order, flags));
    // 100 on the card less the 30 paid.
    EXPECT_DOUBLE_EQ(order->CardBanlance, 70);
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
    // run again (the settlement's recovery may repeat it): nothing left, nothing posted
    EXPECT_TRUE(cards::ShowCardConsumeForm(parts, *order, flags));
    EXPECT_EQ(Calls("CardRPC.consume"), 1u);
}

TEST_F(OrderCardDebitsTest, ARefundOrdersCardLineIsTriedFourTimesThenKeptOrAntiSettled)
{
    // Outcomes scripts the attempts, and an empty script fails all of them. Status is what the
    // form reports back: 1 when nothing is left to do later, 2 when the line waits for the
    // supplementary debit.
    struct Case
    {
        const char *Name;
        std::deque<int> Outcomes;
        bool Keep;
        bool Online; // the refund also gives money back online
        bool Result;
        int Status;
        bool Reversed;
    };
    const Case cases[] = {
        {"debited at once", {1}, false, false, true, 1, false},
        {"debited at the second attempt", {0, 1}, false, false, true, 1, false},
        {"kept for the supplementary debit", {}, true, false, true, 2, false},
        {"kept as the money went back online", {}, false, true, true, 2, false},
        {"anti-settled", {}, false, false, false, 1, true},
        // a debit that may be booked is never tried again unread nor anti-settled
        {"timed out: kept for its read-back", {-1}, false, false, true, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // All rounds share one fixture, so the recorders are emptied before each.
        debitor.Calls.clear();
        undone.clear();
        auto order = Settled({-30}, {{101, -30, cards::kMediumMagnetic}});
        // The amount is 0: the mere presence of the online payment makes the form keep the order.
        if (c.Online)
            Pay(*order, "微信支付", 0);
        debitor.Outcomes = c.Outcomes;
        // An empty script means four failures. Otherwise every outcome but the last is a failure:
        // {0, 1} gives 1, while {1} and {-1} give 0, as a time-out ends the attempts without the
        // message to check the card.
        const int failures = c.Outcomes.empty() ? 4 : static_cast<int>(c.Outcomes.size()) - 1;
        // The message stands between attempts, so four failures show it three times; the last
        // failure brings one of the two closing messages below.
        for (int i = 0; i < std::min(failures, 3); ++i)
            prompt.ExpectMessage("消费卡扣款失败，请检查卡片是否放置正确！");
        if (c.Status == 2)
            prompt.ExpectMessage("消费卡扣款失败，请到补扣记录进行补扣操作！");
        if (c.Reversed)
            prompt.ExpectMessage("退卡消费卡扣款失败，请重新结账！");
        // Starts at 1, so the rounds that expect 2 prove that the form changed it.
        int status = 1;
        EXPECT_EQ(cards::ShowCardConsumeRefundForm(OrderParts(), *order, c.Keep, status), c.Result);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(status, c.Status);
        EXPECT_EQ(debitor.Calls.size(), static_cast<std::size_t>(c.Outcomes.empty() ? 4 : c.Outcomes.size()));
        EXPECT_EQ(Reversed(order->OrderNo), c.Reversed);
        EXPECT_EQ(undone.empty(), !c.Reversed);
        if (c.Result && c.Status == 1) {
            EXPECT_DOUBLE_EQ(order->CardBanlance, 130) << "the card's balance after the money came back";
        }
    }
}

TEST_F(OrderCardDebitsTest, ARefundOrdersMagneticLinesAreEachTriedFourTimesAndNeverAntiSettled)
{
    auto order = Settled({-30, -20}, {{101, -30, cards::kMediumMagnetic}, {102, -20, cards::kMediumMagnetic}});
    // Four failures use up the first line's attempts, and the fifth outcome goes to the second
    // line, which is still tried although the first was given up.
    debitor.Outcomes = {0, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i)
        prompt.ExpectMessage("消费卡扣款失败，请重新扣款！");
    int status = 1;
    // True although a line is still open: with several lines the refund order is kept even without
    // the keep flag.
    EXPECT_TRUE(cards::ShowCardConsumeRefundForm(OrderParts(), *order, false, status));
    EXPECT_EQ(debitor.Calls.size(), 5u);
    EXPECT_EQ(listsShown, 0);
    EXPECT_FALSE(Reversed(order->OrderNo));
    // A refund line is open while its balance is below zero, so a check for a balance above zero
    // would miss it.
    EXPECT_LT(Line(*order, 0).PaymentBalance, 0) << "left for the supplementary debit";
    EXPECT_DOUBLE_EQ(Line(*order, 1).PaymentBalance, 0);
}

//! The reverse settlement's card reversal booked at the centre with its reply and read-backs
//! lost: the form's next attempt asks the reversal's own key first and credits the card once.
TEST_F(OrderCardDebitsTest, ALostReversalIsAskedUnderItsOwnKeyBeforeTheNextAttempt)
{
    cards::TCardDebitModelDebitor real(Parts());
    cards::OrderDebitParts parts = OrderParts();
    parts.Debitor = &real;
    auto settled = SettledByTheRealDebit(parts);
    ASSERT_TRUE(settled);

    // Planned only after the sale has been debited, so the fault strikes the reversal and not the
    // sale.
    Plan("CardRPC.consume", fakecenter::TenantFault::Kind::DropBeforeReply, true);
    Plan("CardJsonRPC.readCardConsume", fakecenter::TenantFault::Kind::DropBeforeReply, false, 2);
    prompt.Expect(PromptKind::SystemBox);
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_TRUE(cards::ShowAnitPaymenyCardConsumeForm(parts, *settled));
    std::size_t reversals = 0;
    // The sale's own debit is in the same ledger with a positive amount, so only negative entries
    // count as reversals.
    for (const fakecenter::PeerLedgerEntry &entry : Ledger().EntriesOf("consume"))
        reversals += ConsumeMoney(entry.Request) < 0 ? 1 : 0;
    EXPECT_EQ(reversals, 1u) << "the card credited once";
    EXPECT_EQ(Calls("CardRPC.consume"), 2u) << "the sale's debit and one reversal";
    EXPECT_DOUBLE_EQ(Line(*settled).PaymentBalance, 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! A reversal stopped inside its card refund (the refund booked at the centre, its reply and
//! read-backs lost, the till off): its entry carries the sale's payment number, which names the
//! sale's debit too, so the login reads it back by the order's reversal read only. Booked: the
//! card has its money back and the cashier is told so; the read failing: the entry stays, named.
//! The login names the unfinished reversal as one to finish from the transaction query with the
//! cash still to hand back, and the cashier's reversal then gives the card nothing twice.
TEST_F(OrderCardDebitsTest, AReversalStoppedInItsCardRefundIsReadBackByItsOwnReadAndNamedAsAReversalToFinish)
{
    using R = params::TMoneyResolution;
    for (const bool readFails : {false, true}) {
        SCOPED_TRACE(readFails ? "the reversal read fails" : "the reversal read answers");
        // In the round where the read fails, a leftover fault would otherwise strike a later call.
        server.ClearFaults();
        cards::TCardDebitModelDebitor real(Parts());
        cards::OrderDebitParts parts = OrderParts();
        parts.Debitor = &real;
        auto settled = SettledByTheRealDebit(parts);
        ASSERT_TRUE(settled);
        // Needed to the end of the round: it finds the journal entry, appears in the login's text
        // and picks the refund out of the ledger.
        const std::string paymentNo = Line(*settled).PaymentNo;

        // the reversal's card step, opened as the reverse settlement does, stops inside the refund
        const params::TReversalJournal reversals(dir.Path());
        // The 20 is the cash still owed to the customer, which the login's text must name below.
        reversals.Open(settled->OrderNo, "2024-03-01 10:00:00", 20);
        reversals.Mark(settled->OrderNo, {"储值卡", "储值卡", {}, {}, 30, params::TMoneyStage::InFlight});
        std::vector<model::TPayment *> lines = cards::ReversalCardPaymentsOf(parts, *settled);
        ASSERT_EQ(lines.size(), 1u);
        Plan("CardRPC.consume", fakecenter::TenantFault::Kind::DropBeforeReply, true);
        Plan("CardJsonRPC.readCardConsume", fakecenter::TenantFault::Kind::DropBeforeReply, false, 2);
        prompt.Expect(PromptKind::SystemBox);
        // The debitor is called directly and not through the form, which would try again. This
        // leaves things as they are when the till goes off right after the unknown outcome.
        EXPECT_TRUE(real.DebitAutomatically(*lines.front(), *settled, cards::kMediumMagnetic, true).IsUnknown());
        ASSERT_EQ(debitJournal.Entries().size(), 1u);
        EXPECT_TRUE(debitJournal.Entries().front().Reversal);

        // the login
        if (readFails)
            Plan("CardJsonRPC.readUnCardConsumeByOrderNo", fakecenter::TenantFault::Kind::Http502, false);
        // Taken before the entry is resolved, so the text describes the state the cashier meets at
        // login.
        const std::string told = params::OpenMoneyOpsText(params::OpenMoneyOps(debitJournal.Journal()));
        params::TMoneyEntry entry = params::TMoneyJournal::Read(
            debitJournal.Journal().FileOf(cards::kCardDebitJournalKind, paymentNo));
        ASSERT_EQ(entry.Kind, cards::kCardDebitJournalKind);
        EXPECT_EQ(cards::ResolveCardDebitEntry(Parts(), entry, debitJournal.Journal()),
                  readFails ? R::Pending : R::Completed);
        // The warning not to repeat the operation must be absent, because the cashier does have to
        // run this reversal again to finish it.
        EXPECT_EQ(told.find("请勿重复操作"), std::string::npos) << told;
        EXPECT_NE(told.find(params::kUnfinishedReversalHeading), std::string::npos) << told;
        EXPECT_NE(told.find("[反结账未完成]单号[" + settled->OrderNo + "]金额[30.00]"), std::string::npos) << told;
        EXPECT_NE(told.find("现金[20.00]尚未退还顾客"), std::string::npos) << told;
        EXPECT_NE(told.find("[反结账储值卡退回]单号[" + paymentNo + "]金额[30.00]"), std::string::npos) << told;
        // Resolving reports the outcome and the test removes the entry itself. A pending entry
        // stays for the cashier's reversal to deal with.
        if (!readFails)
            debitJournal.Remove(paymentNo);

        // the cashier finishes the reversal: the card is credited once
        server.ClearFaults();
        // Read again from the store, since the interrupted reversal worked on the object in
        // memory.
        auto again = orders.Read(settled->OrderNo);
        EXPECT_TRUE(cards::ShowAnitPaymenyCardConsumeForm(parts, *again));
        std::size_t credited = 0;
        // The ledger keeps the first round's entries, so the payment number limits the count to
        // this round's order and the sign leaves out its sale.
        for (const fakecenter::PeerLedgerEntry &booked : Ledger().EntriesOf("consume"))
            credited += booked.Request.value("consumeBillNum", "") == paymentNo
                                && ConsumeMoney(booked.Request) < 0
                            ? 1
                            : 0;
        EXPECT_EQ(credited, 1u) << "the card credited once";
        EXPECT_TRUE(prompt.AllAnswered());
        // Clears the journal folder, so the second round's login text and entry count are not
        // mixed with this round's files.
        for (const std::filesystem::path &file : debitJournal.Journal().Files())
            std::filesystem::remove(file);
    }
}

TEST_F(OrderCardDebitsTest, TheRealRefundOfAReturnOrderGivesTheMoneyBackToTheCardOnce)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({-30}, {{101, -30, cards::kMediumMagnetic}});
    cards::TCardDebitModelDebitor real(Parts());
    cards::OrderDebitParts parts = OrderParts();
    parts.Debitor = &real;
    // The line is -30, but the question shows the refund as a positive 30.00. Without the
    // cashier's consent the refund would not go on.
    prompt.ExpectConfirm("退款金额[30.00]\r\n如果[消费金额]或[发票金额]小于0，系统将对消费卡做反消费操作！是否继续？")
        .Answer(true);
    int status = 1;
    EXPECT_TRUE(cards::ShowCardConsumeRefundForm(parts, *order, false, status));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(status, 1);
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
    // The served 100 plus the 30 given back.
    EXPECT_DOUBLE_EQ(order->CardBanlance, 130);
    // opened again (the refund's recovery may repeat it): nothing left, nothing posted
    EXPECT_TRUE(cards::ShowCardConsumeRefundForm(parts, *order, false, status));
    EXPECT_EQ(Calls("CardRPC.consume"), 1u);
}

} // namespace
} // namespace cardstest
