// The undo of a point exchange before anything is undone: stepping through the card's exchange
// records, the refusals, the coupons that block a coupon exchange, and the reversing record.
#include "cards/detail/UnConsumePointModel.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

#include <memory>

namespace cards {
namespace {

// The tests share a fixture with a member card and three goods exchanges, CP1 to CP3, and call the
// undo code directly. Stepping and refusals go through UnConsumePointModel, built from a starting
// record, the card and the list. The reversal and the coupon checks are free functions, judged by
// what they return. gtest builds the fixture anew for each test, so a record changed in one test
// is back to its start in the next.
class UnConsumePointTest : public ::testing::Test
{
protected:
    UnConsumePointTest()
    {
        card.CardUserPrintedNum = "P9";
        for (const char *fid : {"CP1", "CP2", "CP3"}) {
            model::TConsumePoint *r = records.Add();
            r->ConsumePointFid = fid;
            r->ConsumePointType = kPointForGoods;
            // The balance is the one before the exchange: the model shows 1500 as the old points
            // and 1500 - 200 = 1300 as what is left.
            r->ConsumePointBalance = 1500;
            r->ConsumePointPoint = 200;
            r->ConsumePointDate = core::StrToDateTime("2024-05-06 09:00:00");
            r->BranchNum = 5;
        }
    }

    model::TCardUser card;
    model::TConsumePointArray records;
};

TEST_F(UnConsumePointTest, SteppingPastEitherEndClearsTheFieldsButKeepsTheLastRecord)
{
    UnConsumePointModel model(*records[1], card, records);
    EXPECT_EQ(model.Position(), 1);
    EXPECT_EQ(model.Fields().PrintedNum, "P9");
    EXPECT_EQ(model.Fields().OldPoint, "1,500.00");
    EXPECT_EQ(model.Fields().Balance, "1,300.00");
    EXPECT_EQ(model.Fields().OperatorTime, "2024-05-06 09:00:00");

    model.Previous();
    EXPECT_EQ(model.Current().ConsumePointFid, "CP1");
    // The first step back went from index 1 to 0; this one leaves the list at -1, where the notice
    // takes the place of the printed number and the other fields are emptied.
    model.Previous();
    EXPECT_EQ(model.Position(), -1);
    EXPECT_EQ(model.Fields().PrintedNum, "无上一张积分兑换");
    EXPECT_EQ(model.Fields().Point, "");
    EXPECT_EQ(model.Current().ConsumePointFid, "CP1") << "the undo still acts on the last record shown";

    // Position -1 counts as a step of its own, so three steps lead through 0 and 1 to 2, which is
    // CP3.
    for (int i = 0; i < 3; ++i)
        model.Next();
    EXPECT_EQ(model.Current().ConsumePointFid, "CP3");
    model.Next();
    EXPECT_EQ(model.Fields().PrintedNum, "无下一张积分兑换");
    model.Next();
    EXPECT_EQ(model.Position(), 3) << "nothing moves past the end";
    EXPECT_EQ(model.Current().ConsumePointFid, "CP3");

    // A record not in the list starts before the first.
    model::TConsumePoint other;
    other.ConsumePointFid = "CPX";
    EXPECT_EQ(UnConsumePointModel(other, card, records).Position(), -1);
}

TEST_F(UnConsumePointTest, RefusalsOfTheCurrentRecord)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(model::TConsumePoint &);
        bool member;
        // An empty text means the undo is allowed.
        const char *refusal;
    };
    const Case cases[] = {
        {"deposit of points", [](model::TConsumePoint &r) { r.ConsumePointType = "积分转储值"; }, true,
         "非积分兑换物品/积分兑券记录不能进行退货操作！"},
        {"negative", [](model::TConsumePoint &r) { r.ConsumePointPoint = -200; }, true, "负兑换记录不允许退货操作！"},
        {"reversed", [](model::TConsumePoint &r) { r.ConsumePointRepealed = true; }, true,
         "已退货兑换记录不允许退货操作！"},
        {"another branch", [](model::TConsumePoint &r) { r.BranchNum = 6; }, true, "只允许本门店兑换记录进行退货操作！"},
        {"no member", [](model::TConsumePoint &) {}, false, "兑换记录无会员，不允许退货操作！"},
        {"coupons", [](model::TConsumePoint &r) { r.ConsumePointType = kPointForCoupons; }, true, ""},
        {"goods", [](model::TConsumePoint &) {}, true, ""},
    };
    for (const Case &c : cases) {
        // Each row starts from a fresh record that would be accepted, so the refusal can only come
        // from the one thing the row changes.
        model::TConsumePoint record;
        record.ConsumePointType = kPointForGoods;
        record.ConsumePointPoint = 200;
        record.BranchNum = 5;
        c.change(record);
        // The till's own branch is 5, which is why the row with branch 6 is refused.
        EXPECT_EQ(UnConsumePointModel(record, card, records).Refusal(5, c.member), c.refusal) << c.name;
    }
}

TEST_F(UnConsumePointTest, TheReversalGivesThePointsAndTheMoneyBack)
{
    model::TConsumePoint &record = *records[0];
    record.ConsumePointAmount = 2;
    record.ConsumePointMoney = 9.9;
    record.ConsumePointMemo = "换购保温杯";
    // Set on the original so that the check below proves the reversal does not inherit the flag.
    record.ConsumePointRepealed = true;
    record.PointOrderFid = "PO1";
    PointReversalContext context;
    context.Fid = "CP9";
    context.Now = core::StrToDateTime("2024-05-06 10:00:00");
    context.Operator = "收银员";
    // The reversal takes its balance from here and not from the record's 1500: the member stands
    // at 1300 before the 200 points return.
    context.MemberPoint = 1300;
    context.CustomerId = "41";
    context.ShiftTableNum = 3;
    context.ShiftTableBizday = "20240506";
    const auto reversal = PointReversal(record, context);
    EXPECT_EQ(reversal->ConsumePointFid, "CP9");
    EXPECT_FALSE(reversal->ConsumePointRepealed);
    EXPECT_DOUBLE_EQ(reversal->ConsumePointPoint, -200);
    EXPECT_DOUBLE_EQ(reversal->ConsumePointAmount, -2);
    EXPECT_DOUBLE_EQ(reversal->ConsumePointMoney, -9.9);
    EXPECT_EQ(reversal->ConsumePointMemo, "退货换购保温杯");
    EXPECT_EQ(reversal->ConsumePointRefBillNo, "CP1");
    EXPECT_DOUBLE_EQ(reversal->ConsumePointBalance, 1300);
    EXPECT_EQ(reversal->PointOrderFid, "PO1");
    EXPECT_EQ(reversal->ShiftTableNum, 3);
    EXPECT_EQ(reversal->CustomerId, "41");

    // With the type changed, the same record keeps its money at +9.9 where goods gave -9.9.
    record.ConsumePointType = kPointForCoupons;
    EXPECT_DOUBLE_EQ(PointReversal(record, context)->ConsumePointMoney, 9.9) << "only goods give money back";
}

TEST_F(UnConsumePointTest, EveryBlockingCouponIsListed)
{
    // The time of day matters: QT is valid to this same date and must still count as usable at
    // 10:00.
    const core::TDateTime today = core::StrToDateTime("2024-05-06 10:00:00");
    model::TTicketSendDetailArray coupons;
    struct Row
    {
        const char *number;
        int state;
        const char *valid;
    };
    // Q3 and Q5 are blocked by their state, QX by its date alone, one day before today; Q1 and QT
    // block nothing.
    for (const Row &row : {Row{"Q1", 1, "2024-06-01"}, Row{"Q3", 3, "2024-06-01"}, Row{"Q5", 5, "2024-06-01"},
                           Row{"QX", 1, "2024-05-05"}, Row{"QT", 1, "2024-05-06"}}) {
        model::TTicketSendDetail *coupon = coupons.Add();
        coupon->TicketSendDetailPrintNum = row.number;
        coupon->TicketSendDetailType = "满减券";
        coupon->TicketSendDetailValidDate = core::StrToDateTime(row.valid);
        (void)coupon->SetTicketSendDetailState(model::MakeState(row.state, ""));
    }
    // Blocking coupons are joined by line breaks in list order, and the closing words come once,
    // after the last.
    EXPECT_EQ(BlockingCouponsText(coupons, today),
              "[满减券][Q3][已消费]！\r\n[满减券][Q5][已作废]！\r\n[满减券][QX][已过期]！ 不支持退回！");
    model::TTicketSendDetailArray usable;
    (void)usable.Add();
    usable[0]->TicketSendDetailValidDate = today;
    EXPECT_EQ(BlockingCouponsText(usable, today), "");

    // Only the usable coupons go to the invalidation, as marked copies.
    const auto invalid = CouponsToInvalidate(coupons, "积分退券", "CP1A");
    // The count matches the three coupons in state 1, Q1, QX and QT. The call takes no date, so
    // the expired QX is among them, while the states 3 and 5 drop out. The assertion stops the
    // test before index 2 is read from a shorter list.
    ASSERT_EQ(invalid->Count(), 3);
    EXPECT_EQ((*invalid)[0]->TicketSendDetailPrintNum, "Q1");
    EXPECT_EQ((*invalid)[0]->InvalidScore, "积分退券");
    EXPECT_EQ((*invalid)[2]->InvalidOrderNo, "CP1A");
    EXPECT_EQ(coupons[0]->InvalidScore, "") << "the coupons read stay as they were";
}

} // namespace
} // namespace cards
