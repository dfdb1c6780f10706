// The undo of a point exchange carried out on the settling till's template database (book 1001,
// branch 7, the open shift of 2024-03-01) against the tenant server's member centre and
// business server on loopback: a goods exchange paid partly in cash whose reversing other
// income is stored at the server and at the till, one of an earlier shift refused, an online
// refund followed by a point save that keeps failing and the journal that completes it, and a
// coupon exchange blocked by a used coupon or given back with its coupons invalidated.
#include "ChannelRefundPayments.h"
#include "UnConsumePointFixture.h"
#include "UiTestApp.h"
#include "cards/detail/TFrmUnConsumePoint.h"
#include "cards/detail/UnConsumePointRun.h"
#include "localdb/inout/LocalOtherInoutService.h"
#include "model/StateOps.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/TerminalAnswer.h"
#include "services/json/cards/CardRecordsJson.h"

#include <gmock/gmock.h>

#include <QLineEdit>
#include <QTest>

namespace cardstest {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

TEST_F(UnConsumePointRunTest, AGoodsUndoReversesTheIncomeAtTheServerAndTheTillAndGivesThePointsBack)
{
    auto exchange = Exchange(cards::kPointForGoods);
    const std::string income = Income(*exchange, 15, "现金", shiftNum);

    EXPECT_TRUE(Undo(*exchange, Parts()));

    const auto docs = Documents();
    ASSERT_EQ(docs.size(), 2u);
    const json &reversal = docs[1].Request;
    EXPECT_NE(docs[1].Key, income);
    EXPECT_DOUBLE_EQ(reversal["otherInoutMoney"].get<double>(), -15);
    EXPECT_EQ(reversal["otherInoutMemo"], "退货积分换购换购");
    EXPECT_EQ(reversal["otherInoutOperator"], "收银员");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM other_inout WHERE other_inout_sync_flag <> 0 AND other_inout_money < 0"), 1)
        << "kept at the till as sent";

    const json points = CentrePoints();
    ASSERT_EQ(points.size(), 1u);
    const json &point = points[0];
    EXPECT_DOUBLE_EQ(point["consumePointPoint"].get<double>(), -200);
    EXPECT_DOUBLE_EQ(point["consumePointMoney"].get<double>(), -15);
    EXPECT_EQ(point["consumePointRefBillNo"], "CP0301001");
    EXPECT_EQ(point["consumePointMemo"], "退货兑换");
    EXPECT_EQ(receipts.size(), 1u);
    EXPECT_TRUE(refunds.empty()) << "cash goes back at the till";
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(UnConsumePointRunTest, TheIncomeOfAnotherShiftOrNoneAtAllRefusesBeforeAnythingMoves)
{
    struct Case
    {
        const char *name;
        int shift;
        bool unknownBill;
        const char *refusal;
    };
    const Case cases[] = {
        {"earlier shift", -1, false, "非本班次的积分兑换记录不允许退货操作！"},
        {"unknown income", 0, true, "查询不到对应费用记录，无法退货操作！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto exchange = Exchange(cards::kPointForGoods);
        Income(*exchange, 15, "支付宝", shiftNum + c.shift);
        if (c.unknownBill)
            exchange->ConsumePointRefBillNo = "B9999";
        prompt.ExpectMessage(c.refusal);
        EXPECT_FALSE(Undo(*exchange, Parts()));
    }
    EXPECT_TRUE(refunds.empty());
    EXPECT_EQ(Documents().size(), 2u) << "only the two incomes";
    EXPECT_FALSE(CentrePoints().is_array() && !CentrePoints().empty());
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(UnConsumePointRunTest, APointSaveFailingAfterTheRefundStaysPendingAndTheJournalSavesItOnce)
{
    auto exchange = Exchange(cards::kPointForGoods);
    Income(*exchange, 15, "支付宝", shiftNum);
    Plan("CustomerRPC.saveConsumePoints", fakecenter::TenantFault::Kind::Http502, false, 3);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");

    EXPECT_FALSE(Undo(*exchange, Parts())) << "the screen stays open";
    EXPECT_EQ(refunds.size(), 1u);
    EXPECT_EQ(Documents().size(), 2u);
    ASSERT_EQ(journal.Files().size(), 1u);

    // The next login completes it from the till's own records.
    const params::TMoneySummary summary = ResolveJournal();
    EXPECT_EQ(summary.Done, 1);
    EXPECT_TRUE(journal.Files().empty());
    ASSERT_EQ(CentrePoints().size(), 1u);
    EXPECT_DOUBLE_EQ(CentrePoints()[0]["consumePointPoint"].get<double>(), -200);
    EXPECT_EQ(refunds.size(), 1u) << "never refunded twice";
    EXPECT_EQ(Documents().size(), 2u) << "the reversing income is not stored again";
    EXPECT_EQ(params::ResolvePendingMoneyOps(journal).Done, 0);
}

TEST_F(UnConsumePointRunTest, F2AgainCompletesAFailedUndoUnderItsNumbersWithoutRefundingAgain)
{
    auto exchange = Exchange(cards::kPointForGoods);
    Income(*exchange, 15, "支付宝", shiftNum);
    Plan("CustomerRPC.saveConsumePoints", fakecenter::TenantFault::Kind::Http502, false, 3);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(Undo(*exchange, Parts()));
    const std::string number = params::TMoneyJournal::Read(journal.Files().at(0)).DocumentNum;

    EXPECT_TRUE(Undo(*exchange, Parts())) << "the screen closes once the undo is whole";
    EXPECT_EQ(refunds.size(), 1u);
    EXPECT_EQ(Documents().size(), 2u);
    const json points = CentrePoints();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]["consumePointFid"], number);
    EXPECT_EQ(receipts, std::vector<std::string>{number});
    EXPECT_TRUE(journal.Files().empty());
}

// The online refund is numbered and in flight in the journal before the channel is called: a
// till stopped inside that call leaves the refund number, under which the login asks the payment
// service and completes the undo once.
TEST_F(UnConsumePointRunTest, AnOnlineRefundIsInFlightUnderItsOwnNumberBeforeTheChannelIsCalled)
{
    struct TKilled
    {
    };
    auto exchange = Exchange(cards::kPointForGoods);
    const std::string income = Income(*exchange, 15, "支付宝", shiftNum);
    std::optional<params::TMoneyEntry> left;
    std::vector<std::string> asked;
    cards::UnConsumePointParts parts = Parts();
    parts.RefundOnline = [&](model::TPosOrder &order, const std::string &, const std::string &refundNo)
        -> params::TTerminalAnswer {
        left = params::TMoneyJournal::Read(journal.Files().at(0));
        refunds.push_back(order.OrderNo);
        refundNumbers.push_back(refundNo);
        throw TKilled{}; // the till stops inside the call, the refund gone back
    };
    try {
        (void)Undo(*exchange, parts);
        ADD_FAILURE() << "the till was to stop inside the call";
    } catch (const TKilled &) {
    }
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Stage, params::TMoneyStage::InFlight);
    EXPECT_EQ(left->RefundPayNo, income + "H");
    EXPECT_EQ(left->RefundNo, income + "HA");
    ASSERT_TRUE(left->Amount);
    EXPECT_DOUBLE_EQ(*left->Amount, 15);
    EXPECT_EQ(refundNumbers, std::vector<std::string>{income + "HA"}) << "sent under the number journaled";

    // the login: the service holds the refund under that number
    cards::UnConsumePointCentre centre = Centre();
    centre.ReadBackRefund = [&asked](const std::string &payNo, const std::string &refundNo) {
        asked.push_back(payNo + "/" + refundNo);
        return services::TPeerOutcome::Done({});
    };
    params::TMoneyEntry kept = params::TMoneyJournal::Read(journal.Files().at(0));
    EXPECT_EQ(cards::ResolveUnConsumePointEntry(kept, journal, centre), params::TMoneyResolution::Completed);
    EXPECT_EQ(asked, std::vector<std::string>{income + "H/" + income + "HA"});
    EXPECT_EQ(refunds.size(), 1u) << "never sent again";
    EXPECT_EQ(Documents().size(), 2u) << "the reversing income stored once";
    ASSERT_EQ(CentrePoints().size(), 1u);
}

// A refund the channel refused is read back under its number before it is believed: no such
// refund, and the undo ends with nothing to complete; one the read-back cannot tell of may have
// gone back, and waits under its number as any refund of unknown outcome.
TEST_F(UnConsumePointRunTest, AFailedRefundEndsTheUndoWithNothingToComplete)
{
    for (const bool canTell : {true, false}) {
        SCOPED_TRACE(canTell ? "no such refund" : "the read-back cannot tell");
        for (const auto &file : journal.Files())
            std::filesystem::remove(file);
        auto exchange = Exchange(cards::kPointForGoods);
        const std::string income = Income(*exchange, 15, "支付宝", shiftNum);
        refundOutcome = services::TPeerOutcome::Refused("");
        cards::UnConsumePointParts parts = Parts();
        int asked = 0;
        parts.Centre.ReadBackRefund = [&](const std::string &, const std::string &) {
            ++asked;
            return canTell ? services::TPeerOutcome::Refused("单据未退款")
                           : services::TPeerOutcome::Unknown("退款结果无法查询");
        };
        if (canTell)
            prompt.ExpectMessage("积分退货失败[余额不足]！");
        else
            prompt.ExpectMessage("积分退货退款[" + income + "HA]金额[15.00]结果获取异常，请到交易查询中确认结果！");
        const std::size_t documents = Documents().size();
        EXPECT_FALSE(Undo(*exchange, parts));
        EXPECT_EQ(asked, 1) << "read back before it is believed";
        EXPECT_EQ(Documents().size(), documents);
        ASSERT_EQ(journal.Files().size(), canTell ? 0u : 1u);
        if (!canTell)
            EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().at(0)).Stage, params::TMoneyStage::Unknown);
    }
}

// A refund whose result the channel could not learn may have gone back: its entry stays with
// the refund sent, and neither a second F2 nor the resolver sends it again or goes on.
TEST_F(UnConsumePointRunTest, ARefundOfUnknownOutcomeIsSentOnceAndWaitsForTheTransactionQuery)
{
    auto exchange = Exchange(cards::kPointForGoods);
    const std::string income = Income(*exchange, 15, "支付宝", shiftNum);
    refundOutcome = services::TPeerOutcome::Unknown("");
    prompt.ExpectMessage("积分退货退款[" + income + "HA]金额[15.00]结果获取异常，请到交易查询中确认结果！");
    EXPECT_FALSE(Undo(*exchange, Parts()));
    ASSERT_EQ(journal.Files().size(), 1u) << "kept pending";
    const params::TMoneyEntry kept = params::TMoneyJournal::Read(journal.Files().at(0));
    EXPECT_EQ(kept.Stage, params::TMoneyStage::Unknown);
    EXPECT_EQ(refundNumbers, std::vector<std::string>{income + "HA"}) << "sent under the number journaled";
    EXPECT_THAT(kept.LastError, HasSubstr("交易查询"));

    refundOutcome = services::TPeerOutcome::Done({});
    prompt.ExpectMessage("该积分兑换的退货尚未完成[积分退货退款结果未确认，请到交易查询中确认结果]，请稍后再试！");
    EXPECT_FALSE(Undo(*exchange, Parts())) << "F2 again";

    const params::TMoneySummary summary = ResolveJournal();
    EXPECT_EQ(summary.Done, 0);
    EXPECT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(refunds.size(), 1u) << "exactly one refund reached the channel";
    EXPECT_EQ(Documents().size(), 1u) << "nothing booked on an unconfirmed refund";
    EXPECT_FALSE(CentrePoints().is_array() && !CentrePoints().empty());
}

// An undo whose refund went out unanswered is settled by the payment service's read-back under
// the refund's own number, which the journal keeps: refunded, the undo is completed once; no
// such refund, the entry goes and F2 starts anew; while the service cannot tell, it waits.
TEST_F(UnConsumePointRunTest, AnUnansweredRefundIsSettledByTheReadBackOfItsNumber)
{
    struct Seen
    {
        std::string PayNo, RefundNo;
    };
    std::vector<Seen> asked;
    services::TPeerOutcome answer = services::TPeerOutcome::Unknown("回查失败");
    const auto parts = [&] {
        cards::UnConsumePointParts made = Parts();
        made.Centre.ReadBackRefund = [&](const std::string &payNo, const std::string &refundNo) {
            asked.push_back({payNo, refundNo});
            return answer;
        };
        made.RefundOnline = [this](model::TPosOrder &order, const std::string &, const std::string &) {
            refunds.push_back(order.OrderNo);
            params::TTerminalAnswer sent;
            sent.Outcome = refundOutcome;
            return sent;
        };
        return made;
    };

    auto exchange = Exchange(cards::kPointForGoods);
    const std::string income = Income(*exchange, 15, "支付宝", shiftNum);
    refundOutcome = services::TPeerOutcome::Unknown("");
    prompt.ExpectMessage("积分退货退款[" + income + "HA]金额[15.00]结果获取异常，请到交易查询中确认结果！");
    EXPECT_FALSE(Undo(*exchange, parts()));
    ASSERT_EQ(journal.Files().size(), 1u);
    params::TMoneyEntry kept = params::TMoneyJournal::Read(journal.Files().at(0));
    EXPECT_EQ(kept.RefundNo, income + "HA") << "the journal keeps the refund's number";
    EXPECT_EQ(kept.RefundPayNo, income + "H");

    // the service cannot tell yet: F2 and the resolver both ask, neither sends nor books
    prompt.ExpectMessage("该积分兑换的退货尚未完成[积分退货退款结果未确认，请到交易查询中确认结果]，请稍后再试！");
    EXPECT_FALSE(Undo(*exchange, parts()));
    EXPECT_EQ(cards::ResolveUnConsumePointEntry(kept, journal, parts().Centre), params::TMoneyResolution::Pending);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].RefundNo, income + "HA");
    EXPECT_EQ(refunds.size(), 1u);
    EXPECT_EQ(Documents().size(), 1u);

    // refunded: the login's resolver completes the undo under its numbers, once
    answer = services::TPeerOutcome::Done({});
    EXPECT_EQ(cards::ResolveUnConsumePointEntry(kept, journal, parts().Centre), params::TMoneyResolution::Completed);
    journal.Remove(kept);
    EXPECT_EQ(refunds.size(), 1u) << "never refunded twice";
    EXPECT_EQ(Documents().size(), 2u) << "the reversing income stored";
    ASSERT_EQ(CentrePoints().size(), 1u);
    EXPECT_EQ(CentrePoints()[0]["consumePointFid"], kept.DocumentNum);

    // a second exchange whose refund the service never got: the entry goes, F2 starts anew
    auto second = Exchange(cards::kPointForGoods);
    second->ConsumePointFid = "CP0301002";
    const std::string secondIncome = Income(*second, 8, "支付宝", shiftNum);
    answer = services::TPeerOutcome::Unknown("回查失败");
    prompt.ExpectMessage("积分退货退款[" + secondIncome + "HA]金额[8.00]结果获取异常，请到交易查询中确认结果！");
    EXPECT_FALSE(Undo(*second, parts()));
    answer = services::TPeerOutcome::Refused("单据未退款");
    prompt.ExpectMessage("该积分兑换的退货退款未成功，请重新退货！");
    EXPECT_FALSE(Undo(*second, parts()));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(Documents().size(), 3u) << "nothing booked for the refund that never happened";
    refundOutcome = services::TPeerOutcome::Done({});
    EXPECT_TRUE(Undo(*second, parts())) << "started anew";
    EXPECT_EQ(refunds.size(), 3u);
}

// An online refund of the undo lost before the payment service booked it, every read-back
// failing, found "资金已发生" by a manager: the reversing income and the points are booked on his
// word. Once the service answers that it holds no such refund, the login sends it again under its
// own refund number and books nothing a second time.
TEST_F(UnConsumePointRunTest, ARefundFoundGivenThatTheServiceNeverMadeIsSentAgainUnderItsNumber)
{
    ChannelRefundPayments payments;
    payments.Serve(Tenant(), center.Port());
    auto exchange = Exchange(cards::kPointForGoods);
    const std::string income = Income(*exchange, 15, "支付宝", shiftNum);
    payments.CustomerPaid(income + "H", 15);
    RefundFoundGiven found(server, journal);
    cards::UnConsumePointParts parts = Parts();
    parts.Prompt = &found.cashier;
    payments.Route(parts);
    params::RegisterMoneyResolver(cards::kUnConsumePointJournalKind,
                                  [centre = parts.Centre](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                      return cards::ResolveUnConsumePointEntry(entry, j, centre);
                                  });
    struct TUnregister
    {
        ~TUnregister() { params::UnregisterMoneyResolver(cards::kUnConsumePointJournalKind); }
    } unregister;

    ASSERT_TRUE(found.LostAndFoundGiven([&] { EXPECT_FALSE(Undo(*exchange, parts)); }));
    EXPECT_EQ(Documents().size(), 2u) << "the reversing income booked on his word";
    EXPECT_EQ(CentrePoints().size(), 1u);
    found.ExpectSentAgainOnceTheServiceAnswers(Tenant(), 1500);
    EXPECT_EQ(Documents().size(), 2u) << "the reversing income booked once";
    EXPECT_EQ(CentrePoints().size(), 1u) << "the points given back once";
}

TEST_F(UnConsumePointRunTest, ACouponUndoIsBlockedByEveryUsedCouponOrGivesTheUnusedOnesBack)
{
    auto exchange = Exchange(cards::kPointForCoupons);
    Tenant().SetDataSet("preOrderCoupons",
                        {{"CP0301001B", json::array({Coupon("T1", 1), Coupon("T2", 3), Coupon("T3", 5)})}});
    prompt.ExpectMessage("[满10减2][T2][已消费]！\r\n[满10减2][T3][已作废]！ 不支持退回！");
    EXPECT_FALSE(Undo(*exchange, Parts()));
    EXPECT_FALSE(CentrePoints().is_array() && !CentrePoints().empty());

    Tenant().SetDataSet("preOrderCoupons", {{"CP0301001B", json::array({Coupon("T1", 1), Coupon("T4", 1)})}});
    EXPECT_TRUE(Undo(*exchange, Parts()));
    ASSERT_EQ(CentrePoints().size(), 1u);
    EXPECT_THAT(invalidated, ::testing::ElementsAre("T1/积分退券/CP0301001A", "T4/积分退券/CP0301001A"));
    EXPECT_TRUE(journal.Files().empty());
}

// A member without a card keeps its point records under the member: the read-back of a lost
// reply finds the reversal there and it is not posted a second time.
TEST_F(UnConsumePointRunTest, ALostReplyForAMemberWithoutCardIsReadBackByTheMember)
{
    card = MakeCard(0, 100);
    auto exchange = Exchange(cards::kPointForCoupons);
    exchange->ConsumePointCustNum = 0;
    Tenant().SetDataSet("preOrderCoupons", {{"CP0301001B", json::array({Coupon("T1", 1)})}});
    server.PlanFault("CustomerRPC.saveConsumePoints", {fakecenter::TenantFault::Kind::DropBeforeReply});

    EXPECT_TRUE(Undo(*exchange, Parts()));
    ASSERT_EQ(CentrePoints().size(), 1u) << "posted once";
    EXPECT_EQ(CentrePoints()[0]["customerId"], "6000000101");
    EXPECT_EQ(server.JournalOf("CustomerRPC.saveConsumePoints").size(), 1u);
    EXPECT_FALSE(server.JournalOf("CardJsonRPC.findNoCardConsumePoints").empty());
    EXPECT_THAT(invalidated, ::testing::ElementsAre("T1/积分退券/CP0301001A"));
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(UnConsumePointRunTest, ARefusedRecordLeavesTheActionUsable)
{
    struct Case
    {
        const char *name;
        void (*change)(model::TConsumePoint &);
        bool member;
        const char *refusal;
    };
    const Case cases[] = {
        {"another branch", [](model::TConsumePoint &r) { r.BranchNum = 8; }, true, "只允许本门店兑换记录进行退货操作！"},
        {"reversed", [](model::TConsumePoint &r) { r.ConsumePointRepealed = true; }, true,
         "已退货兑换记录不允许退货操作！"},
        {"no member", [](model::TConsumePoint &) {}, false, "兑换记录无会员，不允许退货操作！"},
    };
    const cards::UnConsumePointParts parts = Parts();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto exchange = Exchange(cards::kPointForGoods);
        c.change(*exchange);
        model::TConsumePointArray records;
        cards::UnConsumePointModel model(*exchange, *card, records);
        cards::UnConsumePointRun run(parts, *card, c.member ? &holder : nullptr);
        prompt.ExpectMessage(c.refusal);
        EXPECT_FALSE(run.Undo(model));
        EXPECT_FALSE(run.Busy()) << "F2 stays usable";
    }
    EXPECT_TRUE(Undo(*Exchange(cards::kPointForGoods), parts));
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(UnConsumePointRunTest, TheScreenStepsToAnotherRecordAndClosesWithOkOnceItsUndoSucceeded)
{
    auto first = Exchange(cards::kPointForGoods);
    auto second = Exchange(cards::kPointForGoods);
    second->ConsumePointFid = "CP0301002";
    second->ConsumePointPoint = 300;
    model::TConsumePointArray records;
    records.Add(model::CloneOf(*first));
    records.Add(model::CloneOf(*second));
    cards::UnConsumePointParts parts = Parts();
    parts.ReadMemberById = [this](const std::string &id) {
        EXPECT_EQ(id, "6000000101");
        return model::CloneOf(holder);
    };
    uitest::EnsureApp();
    ui::DialogContext context;
    parts.RunScreen = [&context](cards::UnConsumePointModel &model, cards::UnConsumePointRun &run) {
        cards::TFrmUnConsumePoint screen(model, run, context);
        screen.show();
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("积分退货"));
        EXPECT_EQ(screen.Field("edtPoint")->text(), QStringLiteral("200.00"));
        QTest::keyClick(&screen, Qt::Key_F5);
        EXPECT_EQ(screen.Field("edtPoint")->text(), QStringLiteral("300.00"));
        QTest::keyClick(&screen, Qt::Key_F5);
        EXPECT_EQ(screen.Field("edtPrintedNum")->text(), QStringLiteral("无下一张积分兑换"));
        EXPECT_EQ(screen.Field("edtPoint")->text(), QString());
        QTest::keyClick(&screen, Qt::Key_F2);
        EXPECT_EQ(screen.result(), QDialog::Accepted);
        return screen.result() == QDialog::Accepted ? 1 : 2;
    };
    EXPECT_TRUE(cards::ShowUnConsumePointForm(*first, *card, records, "6000000101", parts));
    const json points = CentrePoints();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]["consumePointRefBillNo"], "CP0301002") << "the last record shown";
    EXPECT_DOUBLE_EQ(points[0]["consumePointPoint"].get<double>(), -300);
}

TEST_F(UnConsumePointRunTest, AClosedShiftKeepsNoLocalCopyButTheServersUndoStands)
{
    auto exchange = Exchange(cards::kPointForGoods);
    Income(*exchange, 15, "现金", shiftNum);
    Exec("UPDATE shift_table SET shift_table_closed = -1");
    EXPECT_TRUE(Undo(*exchange, Parts()));
    EXPECT_EQ(Documents().size(), 2u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM other_inout"), 0) << "refused by the closed shift";
    EXPECT_EQ(CentrePoints().size(), 1u);
}

} // namespace
} // namespace cardstest
