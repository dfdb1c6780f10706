// Settling an abnormal order from the transaction history on the real database: the paid
// button's label, the pay numbers, the refusals that leave the order as it was, the pending
// order and the snapshot paths with the appeal and its retry, a refund waiting for its result,
// the remote coupon check, the platform coupons redeemed once across a failed save, the
// services after the save and a stop that the settlement recovery finishes.
#include "HistoryFixture.h"
#include "RecordedAppeal.h"
#include "calc/coupons/PlatformRedemption.h"
#include "checkout/history/SettleAbnormal.h"
#include "checkout/settle/SettleRecovery.h"
#include "support/DeviceFakes.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "core/Gbk.h"
#include "model/StateOps.h"
#include "params/payment/OnlinePayQueries.h"

#include <gtest/gtest.h>

#include <map>

namespace checkouttest {
namespace {

using checkout::OnlinePayAppealAnswer;

// The fixture keeps the appeal, the coupon redemption and the lists filled by the refund hooks for
// a whole test, while the object that settles is built anew for each press. A test stores an order
// with Abnormal, scripts the appeal with Pays, queues the expected prompts and then presses. The
// checks read the order back from the database, so they see what was stored and not what an object
// in memory holds.
class SettleAbnormalTest : public HistoryTest
{
protected:
    //! A stored order of 10 without payments in the state given; `temps` temporary online
    //! payments of 10 stored beside it (without order text).
    std::string Abnormal(int stateCode, int temps = 1, const std::function<void(model::TPosOrder &)> &adjust = {},
                         double tempMoney = 10)
    {
        // stored as the till leaves it, without the settlement that marks it paid
        auto order = MakeOrder({{100, 10}});
        calc::RecalcPosOrder(*order, true, 0);
        // Only code 16 gives a voided order. Any other code, 4 included, gives a made one, so a
        // paid order cannot be built with this helper.
        order->SetOrderState(stateCode == 16 ? model::CopyState(model::PosOrderStateCancelled())
                                             : model::CopyState(model::PosOrderStateMade()));
        // The adjustment runs after the totals were computed, so a line it adds is not part of the
        // total above. A coupon line added here leaves the 10 to be paid as it is.
        if (adjust)
            adjust(*order);
        // The number comes from the saved order that is returned. The temporary payments refer to
        // the order by this number, so the save has to come before they are built.
        const std::string no = orders.SaveOrUpdate(order.get())->OrderNo;
        model::TPaymentArray list;
        // The index goes into the payment number (-T0, -T1), which keeps several temporary
        // payments of one order apart. Money, received and paid are all set to `tempMoney`: with
        // 9.99 the order of 10 stays 0.01 short.
        for (int i = 0; i < temps; ++i) {
            auto temp = std::make_unique<model::TPayment>();
            temp->PaymentNo = no + "-T" + std::to_string(i);
            temp->OrderNo = no;
            temp->PaymentPayBy = "微信支付";
            temp->PaymentMoney = tempMoney;
            temp->PaymentReceive = tempMoney;
            temp->PaymentPaid = tempMoney;
            temp->PaymentTime = now;
            temp->ShiftTableNum = shiftNum;
            temp->ShiftTableBizday = "20240301";
            temp->SystemBookCode = "1001";
            temp->BranchNum = 7;
            list.Add(std::move(temp));
        }
        // With zero temporary payments nothing is written beside the order. The made orders need
        // that, and so does VoidedWithPlatformCoupon, which stores a payment of its own.
        if (temps > 0)
            orders.SaveTempPayment(&list, no);
        return no;
    }

    void SetUp() override
    {
        // The base set-up goes first because the redemption context below dereferences `coupons`
        // and `clock`, which this class does not create.
        HistoryTest::SetUp();
        // The reason given for a number that no test marked as paid. The "not paid" refusal
        // expects this text behind its own prefix.
        appeal.Unknown = "单据未支付";
        redemptionContext.reset(
            new calc::coupons::PlatformRedemptionContext{*coupons, prompt, *clock, "1001", 7, true, {}});
        redemption = std::make_unique<checkout::OrderCouponRedemption>(*redemptionContext);
    }

    // Each call builds new parts, but they refer to the fixture's own objects. `Coupons` points to
    // the same redemption at every press, so what that object keeps from a failed press is still
    // there for the next one.
    checkout::SettleAbnormalParts SettleParts()
    {
        checkout::SettleAbnormalParts parts{prompt,   orders,   snapshots, appeal, registry,
                                            devices,  receipts, services,  journal};
        parts.MachineId = [] { return std::string("MAC-1"); };
        // The type is read when the hook is called, so a test may set `alipayType` at any time
        // before it presses.
        parts.AlipayType = [this] { return alipayType; };
        parts.Observer = &observer;
        parts.Coupons = redemption.get();
        // Stands in for the refund query: it notes the layaway number it was asked about and
        // answers with the `refunded` flag as it is at that moment.
        parts.QueryOnlinePayOrder = [this](const model::TPosOrder &, const std::string &layawayNo) {
            refundQueries.push_back(layawayNo);
            return refunded;
        };
        // Notes both numbers in one string, the refund first: a refund P1 of ORIGINAL-1 is kept as
        // "P1<ORIGINAL-1".
        parts.InvalidateRefundedOrderTickets = [this](const model::TPosOrder &refund, const std::string &refundedNo) {
            invalidatedFor.push_back(refund.OrderNo + "<" + refundedNo);
        };
        return parts;
    }
    // Presses the paid button as a screen would: the stored order is read afresh and the button's
    // own state decides between settling and the write-off. As the settling object lives for one
    // press only, a second press can build on nothing but the database, the snapshots and the
    // fixture's members.
    bool Press(const std::string &no)
    {
        auto shown = orders.Read(no);
        checkout::SettleAbnormal settle(SettleParts());
        return settle.Paid(shown.get(), checkout::PaidButtonFor(shown.get()).WriteOff);
    }
    // The reference points into the order passed in, so the caller must hold that order in a
    // variable for as long as it uses the payment. The count is checked with EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    const model::TPayment &OnlyPayment(const model::TPosOrder &order)
    {
        EXPECT_EQ(order.PeekPaymentArray()->Count(), 1);
        return *(*order.PeekPaymentArray())[0];
    }
    // Tests whether the state is contained, not whether it is the only one. An order without a
    // state contains none, so the answer is false and nothing is dereferenced.
    static bool Has(const model::TPosOrder &order, const model::TState &state)
    {
        return order.PeekOrderState() && model::StateContains(*order.PeekOrderState(), state);
    }

    //! A voided order of 10 with a 美团 coupon not yet redeemed, and its temporary online payment
    //! of 10 holding the order as it went to payment.
    std::string VoidedWithPlatformCoupon()
    {
        // No temporary payment is requested here, because those made by Abnormal carry no order
        // text and this one needs it.
        const std::string no = Abnormal(16, 0, [](model::TPosOrder &o) {
            model::TPosOrderDetail *line = o.GetPosOrderDetailArray()->Add();
            line->OrderDetailType = "消费券";
            line->OrderDetailItem = "美团券";
            line->OrderDetailLotNumber = "现金券";
            line->OrderDetailMemo = "美团";
            line->OrderDetailTicketUuid = "MT-1";
            line->OrderDetailOnlineUnit = "MT-ORDER";
            // 1 is the open state that the button test offers for write-off; with 0 the coupon
            // would count as written off already.
            line->OrderDetailCouponState = 1;
            line->OrderDetailAmount = 1;
            line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
            o.OrderCouponDate = o.OrderDate;
        });
        // The order is read back so that the text made from it starts from the stored order with
        // its number, not from the object built before the save.
        auto sent = orders.Read(no);
        model::TPayment &online = Pay(*sent, "微信支付", 10);
        online.OrderNo = no;
        online.PaymentNo = no + "-T0";
        // The text is made last, once the payment is on the order and has its order and payment
        // numbers. Made earlier, it would describe an order without them.
        online.PaymentPosOrder = services::json::TPosOrderJson::ToJson(*sent, true).dump();
        model::TPaymentArray temps;
        // The array takes ownership of what it is given while `online` still belongs to `sent`, so
        // a copy is handed over.
        temps.Add(model::CloneOf(online));
        orders.SaveTempPayment(&temps, no);
        // The code listed at the fake server has to match the line's ticket uuid MT-1.
        server->Tenant("1001").SetDataSet("platformCoupons",
                                          nlohmann::json::array({{{"code", "MT-1"}, {"platform", "美团"}}}));
        return no;
    }
    // The count runs over the whole test and is not reset between presses. A value of 1 after the
    // second press therefore means that the second one sent nothing.
    std::size_t Redemptions() { return server->JournalOf("BizJsonRPC.consumeTicket").size(); }

    RecordedAppeal appeal;
    std::string alipayType;
    // Declared before the redemption built on it: members are destroyed in reverse order, so the
    // redemption goes first and the context outlives it.
    std::unique_ptr<calc::coupons::PlatformRedemptionContext> redemptionContext;
    std::unique_ptr<checkout::OrderCouponRedemption> redemption;
    bool refunded = false;
    std::vector<std::string> refundQueries;
    std::vector<std::string> invalidatedFor;
};

// A pay number is the order number plus a one-letter attempt, so P100 with B gives P100B. The
// nine-character value replaces the order number altogether, and without a pay number the order
// number itself is used.
TEST(SettleAbnormalPayNumbers, PayNumberAndThePreviousAttempt)
{
    struct Case
    {
        std::string payNo;
        std::string expected;
    };
    for (const Case &c : std::vector<Case>{{"", "P100"}, {"B", "P100B"}, {"ABCDEF123", "ABCDEF123"}}) {
        model::TPosOrder order;
        order.OrderNo = "P100";
        order.OrderPayNo = c.payNo;
        EXPECT_EQ(params::OrderPayNumber(order), c.expected) << c.payNo;
    }
    // P steps back to N because the letter O is left out of the sequence. A is the first attempt
    // and has nothing before it, and a value longer than one letter is no attempt letter, so both
    // give an empty result.
    EXPECT_EQ(checkout::PreviousSuffixLetter("P"), "N");
    EXPECT_EQ(checkout::PreviousSuffixLetter("A"), "");
    EXPECT_EQ(checkout::PreviousSuffixLetter("ABCDEF123"), "");
}

// The button depends on the order's state and its coupon lines: an order not yet paid can be
// settled, while a paid one shows the button only for a sale whose coupon is still open.
TEST_F(SettleAbnormalTest, ThePaidButtonOffersSettlingOrTheWriteOff)
{
    // Builds an adjustment that adds one coupon line. With `returnOnly` the lines already present
    // are turned into returns first; the coupon line comes afterwards and gets no state here.
    const auto coupon = [](int couponState, bool returnOnly) {
        return [=](model::TPosOrder &order) {
            if (returnOnly)
                for (int i = 0; i < order.GetPosOrderDetailArray()->Count(); ++i)
                    order.GetPosOrderDetailArray()->GetItems(i)->SetOrderDetailState(
                        model::CopyState(model::PosOrderDetailStateReturn()));
            model::TPosOrderDetail *line = order.GetPosOrderDetailArray()->Add();
            line->OrderDetailType = "消费券";
            line->OrderDetailCouponState = couponState;
        };
    };
    struct Case
    {
        const char *name;
        int state;
        std::function<void(model::TPosOrder &)> adjust;
        bool visible;
        std::string caption;
        bool writeOff;
    };
    const std::vector<Case> cases = {
        {"voided", 16, {}, true, "已收款", false},
        {"made", 1, {}, true, "已收款", false},
        {"paid", 4, {}, false, "", false},
        {"paid with an open coupon", 4, coupon(1, false), true, "核销券", true},
        {"paid with a written-off coupon", 4, coupon(0, false), false, "", false},
        {"a return with an open coupon", 4, coupon(1, true), false, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto order = orders.Read(SaveOrder(c.state, c.adjust));
        const checkout::PaidButtonState button = checkout::PaidButtonFor(order.get());
        EXPECT_EQ(button.Visible, c.visible);
        EXPECT_EQ(button.Caption, c.caption);
        EXPECT_EQ(button.WriteOff, c.writeOff);
    }
    // A null order, as when nothing is selected, hides the button instead of being dereferenced.
    EXPECT_FALSE(checkout::PaidButtonFor(nullptr).Visible);
}

// Every case ends in one message, with the state and memo compared before and after the press and
// no receipt printed. The cases are arranged so that the earlier checks pass and the one named is
// what refuses.
TEST_F(SettleAbnormalTest, RefusalsLeaveTheStoredOrderAsItWas)
{
    struct Case
    {
        const char *name;
        // Run inside the loop, so that a case's order is stored and its appeal scripted just
        // before its own press.
        std::function<std::string()> build;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"two temporary payments", [this] { return Abnormal(16, 2); }, "多支付方式，暂不支持！"},
        {"an earlier shift",
         [this] { return Abnormal(16, 1, [](model::TPosOrder &o) { o.ShiftTableBizDay = "20240229"; }); },
         "不是本班次的账单，不允许操作！"},
        {"not paid", [this] { return Abnormal(16); }, "[调整已收款失败]原因：单据未支付"},
        {"the paid amount differs",
         [this] {
             // The temporary payment and the order are both 10.00, but the appeal reports 10.01.
             // One cent is enough to refuse, even though the buyer paid more and not less.
             const std::string no = Abnormal(16);
             appeal.Pays(no, 10.01, 10.01);
             return no;
         },
         "申述账单金额10.00，实际账单金额10.01元。"},
        {"a balance of 0.01",
         [this] {
             // Temporary payment and appeal agree on 9.99, so the comparison of those two passes.
             // What refuses is the balance: 10.00 - 9.99 = 0.01.
             const std::string no = Abnormal(16, 1, {}, 9.99);
             appeal.Pays(no, 9.99, 9.99);
             return no;
         },
         "如果用现金支付，还需0.01元。"},
        {"the appeal's total differs without snapshot",
         [this] {
             // With no temporary payment and no snapshot there is only the order's own total to
             // compare with: 10 against the 9 reported.
             const std::string no = Abnormal(1, 0);
             appeal.Pays(no, 9, 9);
             return no;
         },
         "单据跟聚合支付金额不一致，无法操作！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string no = c.build();
        const auto before = orders.Read(no);
        prompt.ExpectMessage(c.message);
        EXPECT_FALSE(Press(no));
        EXPECT_TRUE(prompt.AllAnswered());
        const auto after = orders.Read(no);
        EXPECT_EQ(after->PeekOrderState()->Code, before->PeekOrderState()->Code);
        EXPECT_EQ(after->OrderMemo, before->OrderMemo);
        EXPECT_TRUE(receipts.Printed.empty());
        // The fixture is shared by the cases, so the scripted answers are dropped before the next
        // one starts.
        appeal.Paid.clear();
    }
}

// The appeal reports a total of 10 of which the buyer paid 9.50. The difference, 10 - 9.50 = 0.50,
// is stored as the online discount, and the completed state takes the place of the voided one
// instead of standing beside it.
TEST_F(SettleAbnormalTest, AVoidedOrderWithItsTemporaryPaymentIsStoredPaid)
{
    const std::string no = Abnormal(16, 1, [](model::TPosOrder &o) { o.OrderMemo = "顾客说已付"; });
    appeal.Pays(no, 10, 9.50);
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(Press(no));
    EXPECT_TRUE(prompt.AllAnswered());
    const auto stored = orders.Read(no);
    EXPECT_TRUE(Has(*stored, model::PosOrderStateCompleted()));
    EXPECT_FALSE(Has(*stored, model::PosOrderStateCancelled()));
    EXPECT_NEAR(stored->OrderOnlineDiscount, 0.50, 1e-6);
    // The note is joined to an existing memo with "; ". On an order without a memo it stands
    // alone, as the recovery test shows.
    EXPECT_EQ(stored->OrderMemo, "顾客说已付; 由收银员确认为支付成功");
    EXPECT_EQ(stored->TransactionNo, "T-" + no);
    const model::TPayment &payment = OnlyPayment(*stored);
    EXPECT_EQ(payment.PaymentBillNo, no);
    EXPECT_EQ(payment.PaymentAcctNO, "POS消费");
    EXPECT_EQ(payment.PaymentPayBy, "微信支付");
    EXPECT_EQ(receipts.Printed.size(), 1u);
}

// A buyer's amount of 0 means that none was reported. Taken literally it would give a discount of
// 10 - 0 = 10; the discount has to stay 0 and the payment has to keep its 10.
TEST_F(SettleAbnormalTest, ATemporaryPaymentWithoutTheBuyersAmountStillTakesItsPayNumber)
{
    const std::string no = Abnormal(16);
    appeal.Pays(no, 10, 0);
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(Press(no));
    const auto stored = orders.Read(no);
    const model::TPayment &payment = OnlyPayment(*stored);
    EXPECT_EQ(payment.PaymentBillNo, no);
    EXPECT_EQ(payment.PaymentAcctNO, "POS消费");
    EXPECT_NEAR(payment.PaymentMoney, 10, 1e-6);
    EXPECT_NEAR(stored->OrderOnlineDiscount, 0, 1e-6);
}

// The snapshot's pay number B makes the first question number+B. That is unknown, so the letter
// before it is tried and number+A is found paid. The stored payment takes that number and the
// channel the appeal names, 支付宝, in place of the 微信支付 it was sent with.
TEST_F(SettleAbnormalTest, ThePendingOrderIsSettledUnderTheEarlierAttemptAndTheChannelName)
{
    const std::string no = Abnormal(16);
    // the order as it went to payment under its second attempt
    auto sent = orders.Read(no);
    sent->OrderPayNo = "B";
    model::TPayment &online = Pay(*sent, "微信支付", 10);
    online.PaymentMoney = 10;
    std::string error;
    // The snapshot is filed under the plain order number; the attempt letter is only inside it.
    ASSERT_TRUE(snapshots.Write(no, *sent, error)) << error;
    appeal.Pays(no + "A", 10, 10).Channel = "支付宝";
    alipayType = "如意支付";
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(Press(no));
    EXPECT_EQ(appeal.Asked, (std::vector<std::string>{no + "B", no + "A"}));
    const auto stored = orders.Read(no);
    const model::TPayment &payment = OnlyPayment(*stored);
    EXPECT_EQ(payment.PaymentBillNo, no + "A");
    EXPECT_EQ(payment.PaymentPayBy, "支付宝");
    // The settled order must not leave its snapshot behind as a pending one.
    EXPECT_FALSE(snapshots.Exists(no));
}

// In GBK the letter takes 1 byte and each character 2, so 1 + 124 * 2 = 249. The limit of 200
// would split the hundredth character, which ends at byte 201; the cut falls after 99 of them, at
// 1 + 99 * 2 = 199, and nothing of the note remains.
TEST_F(SettleAbnormalTest, TheMemoIsCutTo200GbkBytesOnAWholeCharacter)
{
    // 1 + 124 Chinese characters: 249 bytes, then the note
    const std::string memo = "a" + [] {
        std::string s;
        for (int i = 0; i < 124; ++i)
            s += "付";
        return s;
    }();
    const std::string no = Abnormal(16, 1, [&](model::TPosOrder &o) { o.OrderMemo = memo; });
    appeal.Pays(no, 10, 10);
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(Press(no));
    const std::string stored = orders.Read(no)->OrderMemo;
    EXPECT_EQ(core::GbkWidth(stored), 199u);
    // The string in memory is UTF-8, where the same 99 characters take 3 bytes each: the expected
    // prefix is 298 bytes long for a GBK width of 199.
    EXPECT_EQ(stored, memo.substr(0, 1 + 99 * 3));
}

// A made order has no temporary payment, so the payment is built from the appeal. Its amount is
// the total of 10 in both cases; only the discount differs, 0.50 for a buyer's amount of 9.50 and
// 0 when none is reported.
TEST_F(SettleAbnormalTest, AMadeOrderGetsTheAppealsPaymentAtTheTotalWhenNoBuyerAmountIsReported)
{
    struct Case
    {
        const char *name;
        double buyer;
        double money;
        double discount;
    };
    for (const Case &c : std::vector<Case>{{"buyer amount 9.50", 9.50, 10, 0.50}, {"no buyer amount", 0, 10, 0}}) {
        SCOPED_TRACE(c.name);
        const std::string no = Abnormal(1, 0);
        appeal.Pays(no, 10, c.buyer);
        prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
        EXPECT_TRUE(Press(no));
        const auto stored = orders.Read(no);
        const model::TPayment &payment = OnlyPayment(*stored);
        EXPECT_NEAR(payment.PaymentMoney, c.money, 1e-6);
        EXPECT_NEAR(payment.PaymentReceive, 10, 1e-6);
        EXPECT_NEAR(stored->OrderOnlineDiscount, c.discount, 1e-6);
        EXPECT_EQ(payment.PaymentMachine, "MAC-1");
        EXPECT_EQ(payment.ShiftTableNum, shiftNum);
    }
}

TEST_F(SettleAbnormalTest, TheHistoryScreenOffersThePaidButtonAndClosesOnceTheOrderIsSettled)
{
    const std::string no = Abnormal(16);
    appeal.Pays(no, 10, 10);
    checkout::HistoryParts parts = Parts();
    // The same settling as in Press, except that the order and the write-off flag now come from
    // the screen, which proves the way from its button to the settlement.
    parts.SettlePaid = [this](const model::TPosOrder *shown, bool writeOff) {
        checkout::SettleAbnormal settle(SettleParts());
        return settle.Paid(shown, writeOff);
    };
    checkout::HistoryModel model(std::move(parts));
    model.Create();
    model.Show();
    ASSERT_EQ(model.CurrentOrder()->OrderNo, no);
    EXPECT_TRUE(model.PaidButton().Visible);
    EXPECT_EQ(model.PaidButton().Caption, "已收款");
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(model.Paid());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{no + "(reprint)"});
    // An order without a pay number is asked for under its plain number, and only once.
    EXPECT_EQ(appeal.Asked, std::vector<std::string>{no});
}

// A refund is settled by the refund query and not by the appeal. The layaway number exists only in
// the snapshot, so asking for L-77 at both presses also shows that the refusal kept the snapshot.
TEST_F(SettleAbnormalTest, ARefundWaitingForItsResultSettlesOnlyOnceRefunded)
{
    const std::string no = Abnormal(16);
    // the refund as it went to the channel: its line returned, paid back online
    auto sent = orders.Read(no);
    model::TPosOrderDetail &line = *sent->GetPosOrderDetailArray()->GetItems(0);
    line.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
    // The line is turned negative before the recalculation, and the payment below is taken from
    // the recalculated totals. In another order the refund would be paid with the amount of the
    // sale.
    line.OrderDetailAmount = -1;
    line.OrderDetailMoney = line.OrderDetailPaymentMoney = -10;
    sent->OrderRefBillNo = "ORIGINAL-1";
    sent->LayawayOrderNo = "L-77";
    calc::RecalcPosOrder(*sent, true, 0);
    Pay(*sent, "微信支付", sent->OrderPaymentMoney - sent->OrderMgrDiscountMoney);
    std::string error;
    ASSERT_TRUE(snapshots.Write(no, *sent, error)) << error;

    prompt.ExpectMessage("单据正在退款中！");
    EXPECT_FALSE(Press(no));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(Has(*orders.Read(no), model::PosOrderStateCancelled()));
    // As long as the refund is open, the original order's tickets must stay valid.
    EXPECT_TRUE(invalidatedFor.empty());

    refunded = true;
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(Press(no));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(refundQueries, (std::vector<std::string>{"L-77", "L-77"}));
    EXPECT_TRUE(appeal.Asked.empty()) << "a refund is not appealed";
    EXPECT_TRUE(Has(*orders.Read(no), model::PosOrderStateCompleted()));
    EXPECT_EQ(invalidatedFor, std::vector<std::string>{no + "<ORIGINAL-1"});
}

TEST_F(SettleAbnormalTest, TheCouponsAreCheckedAtTheirIssuerBeforeTheSave)
{
    testsupport::LogCapture captured;
    bool usable = false;
    // The check reads `usable` by reference, so the same registration refuses the first press and
    // passes the second.
    services.RegisterCheck(checkout::precheck::CheckOrderCouponsRemote, [&](model::TPosOrder &, core::IPrompt &shown) {
        if (!usable)
            shown.message("消费券[Q1]已使用");
        return usable;
    });
    int writeOffs = 0;
    // The write-off has to be registered, since an order with a coupon line is refused when that
    // service is absent. The counter shows that it runs for the stored order only: once after two
    // presses.
    services.Register(checkout::service::WriteOffOrderCoupons, [&](checkout::AfterCommitCall &) {
        ++writeOffs;
        return checkout::SlotResult{};
    }, false);
    const std::string no = Abnormal(16, 1, [](model::TPosOrder &o) {
        model::TPosOrderDetail *coupon = o.GetPosOrderDetailArray()->Add();
        coupon->OrderDetailType = "消费券";
        coupon->OrderDetailItem = "现金券";
        coupon->OrderDetailCouponState = 0;
        coupon->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    });
    appeal.Pays(no, 10, 10);
    prompt.ExpectMessage("消费券[Q1]已使用");
    EXPECT_FALSE(Press(no));
    EXPECT_TRUE(Has(*orders.Read(no), model::PosOrderStateCancelled()));
    // The start line without the finish line shows that the press ended inside the check.
    EXPECT_TRUE(captured.Contains("开始远程校验消费券状态"));
    EXPECT_FALSE(captured.Contains("完成远程校验消费券状态"));

    usable = true;
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(Press(no));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(captured.Contains("完成远程校验消费券状态"));
    EXPECT_EQ(writeOffs, 1);
}

// The first press redeems at the platform and then fails to store, so the order is still voided
// while the coupon is used up. A second press must go on from there, or the platform would be
// asked twice for MT-1.
TEST_F(SettleAbnormalTest, APlatformCouponRedeemedBeforeAFailedSaveIsNotRedeemedAgain)
{
    services.RegisterCheck(checkout::precheck::CheckOrderCouponsRemote,
                           [](model::TPosOrder &, core::IPrompt &) { return true; });
    services.Register(checkout::service::WriteOffOrderCoupons, [](checkout::AfterCommitCall &) {
        return checkout::SlotResult{};
    }, false);
    const std::string no = VoidedWithPlatformCoupon();
    appeal.Pays(no, 10, 10);
    // the save fails after the coupon was redeemed at its platform
    observer.OnPoint = [](checkout::SettlePoint point, const std::string &) {
        if (point == checkout::SettlePoint::NumbersReserved)
            throw std::runtime_error("磁盘已满");
    };
    prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("错误");
    EXPECT_FALSE(Press(no));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Redemptions(), 1u);
    EXPECT_TRUE(Has(*orders.Read(no), model::PosOrderStateCancelled()));

    // Without the hook the second press runs to its end with the same redemption object.
    observer.OnPoint = nullptr;
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(Press(no));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Redemptions(), 1u) << "redeemed once";
    const auto stored = orders.Read(no);
    EXPECT_TRUE(Has(*stored, model::PosOrderStateCompleted()));
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{no + "(reprint)"});
}

// Once the order is stored, a failed debit is only reported: first its own message, then the one
// for the settled order. The press still succeeds and the receipt is printed.
TEST_F(SettleAbnormalTest, AFailedCardDebitAfterTheSaveLeavesTheOrderSettledAndPrinted)
{
    int debits = 0;
    services.Register(
        checkout::service::ShowCardConsumeForm,
        [&](checkout::AfterCommitCall &) {
            ++debits;
            // The text given here has to reach the cashier behind the service's own prefix.
            return checkout::SlotResult{checkout::SlotOutcome::Failed, "卡内余额不足"};
        },
        false, [](const model::TPosOrder &) { return true; });
    const std::string no = Abnormal(16);
    appeal.Pays(no, 10, 10);
    prompt.ExpectMessage("消费卡扣款错误：消费卡扣款失败：卡内余额不足");
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    EXPECT_TRUE(Press(no));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(debits, 1);
    EXPECT_TRUE(Has(*orders.Read(no), model::PosOrderStateCompleted()));
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{no + "(reprint)"});
}

TEST_F(SettleAbnormalTest, AStopAfterTheJournalIsFinishedOnceByTheRecovery)
{
    // The type is not derived from std::exception, so handlers for that class do not catch it. It
    // leaves Press as a sudden stop would, without the usual error handling for a failed save.
    struct Killed
    {
    };
    int uploads = 0;
    services.Register(checkout::service::StartPosOrderUpload, [&](checkout::AfterCommitCall &) {
        ++uploads;
        return checkout::SlotResult{};
    }, true);
    const std::string no = Abnormal(16);
    appeal.Pays(no, 10, 10);
    // The stop comes after the journal is written, so the file is the only trace of the settlement
    // that the recovery can start from.
    observer.OnPoint = [](checkout::SettlePoint point, const std::string &) {
        if (point == checkout::SettlePoint::JournalWritten)
            throw Killed{};
    };
    EXPECT_THROW(Press(no), Killed);
    observer.OnPoint = nullptr;
    EXPECT_EQ(journal.Files().size(), 1u);

    // The recovery gets only the journal, the order service and the connection pool, nothing from
    // the press that was stopped. The success message is queued after phase A, so it has to come
    // from phase B.
    checkout::SettleRecovery recovery(journal, orders, pool.get());
    recovery.RunPhaseA();
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", no));
    recovery.RunPhaseB(CommitParts());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(journal.Files().empty());
    const auto stored = orders.Read(no);
    EXPECT_TRUE(Has(*stored, model::PosOrderStateCompleted()));
    EXPECT_EQ(stored->OrderMemo, "由收银员确认为支付成功");
    EXPECT_EQ(uploads, 1);
    // The order went through a stopped press and a recovery, but its payment may be stored only
    // once.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = '" + no + "'"), 1);

    // both phases again: nothing more
    checkout::SettleRecovery(journal, orders, pool.get()).RunPhaseA();
    // New recovery objects are used, so that nothing is repeated cannot come from memory: the
    // journal is already gone.
    checkout::SettleRecovery(journal, orders, pool.get()).RunPhaseB(CommitParts());
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = '" + no + "'"), 1);
}

} // namespace
} // namespace checkouttest
