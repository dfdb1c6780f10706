// The refund of a paid order along its original route, against the tenant server's payment
// service and its ledger, over the template database: the checks that refuse before any money
// moves, the online refunds with their lost replies and repeats, the refund journal that lets a
// refund opened again go on under its own numbers, and the silent run of a reversal.
#include "OkPrompt.h"
#include "RefundFlowFixture.h"
#include "calc/OrderTotals.h"
#include "calc/Predicates.h"
#include "core/ErrorTexts.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/refund/RefundFlow.h"
#include "checkout/refund/RefundJournal.h"
#include "checkout/refund/ChulianRefundInputModel.h"
#include "checkout/refund/UnreadRefunds.h"
#include "checkout/settle/TerminalCharges.h"
#include "localdb/payments/LocalPaymentService.h"
#include "checkout/session/CheckoutEntries.h"
#include "checkout/settle/SettleRecovery.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyClosing.h"
#include "params/payment/OnlineChannel.h"
#include "services/rpc/CardSystemRpc.h"
#include "services/rpc/GiftRpcService.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>

namespace checkouttest {
namespace refund_flow {

using fakecenter::TenantFault;
using testsupport::PromptKind;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

TEST_F(RefundFlowTest, TheBalanceAndLargeRefundChecksComeFirst)
{
    struct Case
    {
        const char *Name;
        double Cash;         // the refund's cash tender
        const char *Phone;   // the refund's member phone
        bool Saved;
    };
    const Case cases[] = {
        {"0.02 short", -9.98, "", false},
        {"0.01 short", -9.99, "", true},
        {"0.01 over", -10.01, "", true},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto original = Original({{100, 10}}, {{"现金", 10}});
        auto refund = Refund(*original, {0}, {{"现金", c.Cash}});
        refund->OrderNo = "R100" + std::to_string(++number);
        const long long before = Orders();
        if (!c.Saved)
            prompt.ExpectMessage(core::Format("退款金额和实际不符，相差%.2f元。", refund->OrderBalance));
        EXPECT_EQ(Confirm(*original, *refund), c.Saved);
        EXPECT_EQ(Orders() - before, c.Saved ? 1 : 0);
        EXPECT_TRUE(prompt.AllAnswered());
    }

    // 300.00 asks nothing; above it the member's phone is confirmed or asked for
    const long long before = Orders();
    auto big = Original({{100, 300}, {200, 0.01}}, {{"现金", 300.01}});
    auto exact = Refund(*big, {0}, {{"现金", -300}});
    exact->OrderNo = "R3000";
    EXPECT_TRUE(Confirm(*big, *exact));

    auto above = Refund(*big, {0, 1}, {{"现金", -300.01}});
    above->OrderNo = "R3001";
    above->OrderCardPhone = "13800000001";
    prompt.ExpectConfirm("退款金额>300元，本单关联手机号码[13800000001],建议核实;\r\n确定退货？").Answer(false);
    EXPECT_FALSE(Confirm(*big, *above));
    EXPECT_EQ(Orders() - before, 1);

    above->OrderCardPhone.clear();
    above->OrderMemo = "顾客退货";
    prompt.Expect(PromptKind::InputCode, "退款金额>300元，建议留存顾客手机号：").Answer("13900000002");
    EXPECT_TRUE(Confirm(*big, *above));
    const std::unique_ptr<model::TPosOrder> stored = orders.Read("R3001");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->OrderMemo, "顾客退货;13900000002");
    EXPECT_EQ(stored->OrderTransactionType, 3) << "a whole refund";
    EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted()));
}

TEST_F(RefundFlowTest, RefusedTendersAndMissingGiftCardRecordsStopBeforeAnyMoneyMoves)
{
    auto original = Original({{100, 10}, {200, 8.80}}, {{"支付宝", 10}, {"农信支付宝", 8.80}});
    auto refund = Refund(*original, {0, 1}, {{"支付宝", -10}, {"农信支付宝", -8.80}});
    prompt.Expect(PromptKind::SystemBox, "农信支付方式不允许退款").WithCaption("提示");
    EXPECT_FALSE(Confirm(*original, *refund));
    EXPECT_EQ(Ledger().Count("refund"), 0u) << "nothing refunded before the refusal";
    EXPECT_EQ(Calls("payRpc.refund"), 0u);
    EXPECT_EQ(Orders(), 0);

    auto gift = Original({{100, 10}}, {{"礼品卡", 10}}, "S2002");
    auto giftRefund = Refund(*gift, {0}, {{"礼品卡", -10}});
    prompt.ExpectMessage("单据对应的礼品卡，未找到消费记录，无法退款！");
    EXPECT_FALSE(Confirm(*gift, *giftRefund));
    EXPECT_EQ(Orders(), 0);
}

TEST_F(RefundFlowTest, AStoredValueCardWithoutItsRefundIsStoredForTheSupplementaryDebit)
{
    auto card = Original({{100, 10}}, {{"储值卡", 10}}, "S2005");
    auto cardRefund = Refund(*card, {0}, {{"储值卡", -10}});
    cardRefund->GetPaymentArray()->GetItems(0)->PaymentBalance = -10;
    checkout::RefundFlow flow(Parts(), *card, *cardRefund, nullptr, false, false);
    EXPECT_TRUE(flow.Confirm());
    EXPECT_EQ(flow.CardRefundState(), 2) << "the card refund is told as failed";
    const std::unique_ptr<model::TPosOrder> stored = orders.Read("R2001");
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentBalance, -10) << "still to give back";
}

TEST_F(RefundFlowTest, ACountCardOrderWithoutItsCardIsRefusedBeforeItsReturnIsSent)
{
    auto original = Original({{100, 10}}, {{"次卡兑换", 10}});
    original->OrderSaleType = 10;
    auto refund = Refund(*original, {0}, {{"次卡兑换", -10}});
    int returns = 0;
    checkout::RefundFlowParts parts = Parts();
    parts.ReturnExchangeCardConsume = [&returns](const model::TPosOrder &, const model::TPosOrder &,
                                                 double &returned, bool) {
        ++returns;
        returned = 4.5;
        return services::TPeerOutcome::Done({});
    };
    prompt.ExpectMessage("单据无次卡信息，无法退款");
    {
        checkout::RefundFlow flow(parts, *original, *refund, nullptr, false, true);
        EXPECT_FALSE(flow.Confirm());
    }
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(Orders(), 0);

    original->GetPaymentArray()->GetItems(0)->PaymentBillNo = "EC-9";
    checkout::RefundFlow flow(parts, *original, *refund, nullptr, false, true);
    EXPECT_TRUE(flow.Confirm());
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(Orders(), 1);
}

TEST_F(RefundFlowTest, ALostRefundReplyIsConfirmedUnderItsNumberAndStoredOnce)
{
    auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}});
    auto refund = Refund(*original, {0}, {{"微信支付", -18.80}});
    refund->OrderRefBillNo = original->OrderNo;
    server.PlanFault("payRpc.refund", {TenantFault::Kind::DropBeforeReply});
    prompt.ExpectConfirm(kWechatQuestion).Answer(true);

    EXPECT_TRUE(Confirm(*original, *refund));
    // after the question, the refund's call and its read-back went on under a wait that says
    // what the till waits for; it was closed again
    const auto &shown = prompt.Shown();
    const auto question = std::find_if(shown.begin(), shown.end(), [](const testsupport::PromptRecord &r) {
        return r.kind == PromptKind::Confirm;
    });
    const auto wait = std::find_if(question, shown.end(), [](const testsupport::PromptRecord &r) {
        return r.kind == PromptKind::Progress && r.caption == "正在向支付平台提交[微信支付]退款，请稍候…";
    });
    EXPECT_NE(wait, shown.end());
    EXPECT_GE(prompt.ProgressCloses(), 1);
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    ASSERT_TRUE(Ledger().Find("refund", "S2001A"));
    EXPECT_EQ(Ledger().Find("refund", "S2001A")->Fen, 1880);
    EXPECT_EQ(Orders(), 1);
    const std::unique_ptr<model::TPosOrder> stored = orders.Read("R2001");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentAcctNO, "POS消费");
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{"R2001"});
    EXPECT_FALSE(refunds.Read("S2001")) << "the journal goes once the refund is done";

    // asked again for the same original: its stored refund refuses it, and nothing is stored
    // or sent again
    auto again = Refund(*original, {0}, {{"微信支付", -18.80}});
    again->OrderNo = "R2002";
    prompt.ExpectMessage("单据已成功退款， 无法发起第二次退款！");
    EXPECT_FALSE(Confirm(*original, *again));
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_EQ(Calls("payRpc.refund"), 1u);
    EXPECT_EQ(Orders(), 1) << "no second refund order";
    EXPECT_TRUE(prompt.AllAnswered());
}

// A refund whose reply and immediate appeal were lost is unknown, never a failure: the cashier
// is told its number and amount, the journal keeps it, and a later opening or the login asks
// the payment service under that number before anything else touches it.
TEST_F(RefundFlowTest, ARefundOfUnknownOutcomeIsNamedAndReadBackBeforeAnythingElse)
{
    const std::string unknown = "微信支付退款[S2001A]金额[18.80]元结果未知，请勿重复退款，系统将再次核实。";
    auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}});
    auto refund = Refund(*original, {0}, {{"微信支付", -18.80}});
    server.PlanFault("payRpc.refund", {TenantFault::Kind::DropBeforeReply});
    server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
    prompt.ExpectConfirm(kWechatQuestion).Answer(true);
    prompt.ExpectMessage(unknown);
    EXPECT_FALSE(Confirm(*original, *refund));
    EXPECT_EQ(Ledger().Count("refund"), 1u) << "the service booked it";
    EXPECT_EQ(Orders(), 0) << "nothing stored while its outcome is unknown";
    std::optional<checkout::RefundJournalEntry> kept = refunds.Read("S2001");
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Channels.size(), 1u);
    EXPECT_EQ(kept->Channels[0].Stage, params::TMoneyStage::Unknown);
    EXPECT_EQ(kept->Channels[0].RefundNo, "S2001A");
    // what the login names of it carries the time the refund was begun, as every open line does
    const std::vector<params::TOpenMoneyOp> open = params::OpenMoneyOps(refunds.Journal());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].Time, "2024-03-01 09:30:15");
    EXPECT_NE(params::OpenMoneyOpsText(open).find("单号[S2001A]金额[18.80]时间[2024-03-01 09:30:15]"), std::string::npos)
        << params::OpenMoneyOpsText(open);

    // the login: the read-back still fails, the cashier is told again and nothing moves
    server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::DropBeforeReply});
    prompt.ExpectMessage(unknown);
    checkout::SettleRecovery recovery(journal, orders, pool.get());
    recovery.UseRefundReadBack([this](const std::string &payNo, const std::string &refundNo) {
        return till.Queries().ReadBackRefund(payNo, refundNo);
    });
    recovery.RunPhaseB(CommitParts());
    EXPECT_EQ(refunds.Read("S2001")->Channels[0].Stage, params::TMoneyStage::Unknown);

    // the next login reads it back refunded; the opening after it stores the refund once
    prompt.ExpectMessage("原单[S2001]的微信支付退款[S2001A]金额[18.80]元已退回顾客，退款单未保存，请在【交易查询】中打开原单再次【退货】完成（不会重复退款）。");
    recovery.RunPhaseB(CommitParts());
    EXPECT_EQ(refunds.Read("S2001")->Channels[0].Stage, params::TMoneyStage::Done);
    auto last = Refund(*original, {0}, {{"微信支付", -18.80}});
    EXPECT_TRUE(Confirm(*original, *last)) << "refunded already: nothing asked, nothing sent";
    EXPECT_EQ(Calls("payRpc.refund"), 1u);
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_EQ(Orders(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

// A channel's refund that went back, or may have, is never paid again in cash: the turn to cash
// is refused with the reason while it stays open, in the dialog it was sent from and in the
// dialog opened again, and its step stays in the journal until the read-back settles it.
TEST_F(RefundFlowTest, TheTurnToCashIsRefusedWhileAChannelsRefundWentBackOrMayHave)
{
    const std::string unknown = "微信支付退款[S2001A]金额[18.80]元结果未知，\r\n"
                                "不能转现金退款，请待系统核实（或由主管手工处理）后再退款。";
    auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}});
    auto refund = Refund(*original, {0}, {});
    server.PlanFault("payRpc.refund", {TenantFault::Kind::DropBeforeReply});
    server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
    checkout::RefundFlow flow(Parts(), *original, *refund, nullptr, false, true);
    flow.ShowTenders({});
    prompt.ExpectConfirm(kWechatQuestion).Answer(true);
    prompt.ExpectMessage(UnknownText("S2001A"));
    EXPECT_FALSE(flow.Confirm());
    ASSERT_EQ(Ledger().Count("refund"), 1u) << "the service booked it";

    // the dialog stays open: its turn to cash is refused, the tenders stay as they were
    prompt.Expect(PromptKind::SystemBox, unknown);
    EXPECT_FALSE(flow.TurnToCash(true));
    ASSERT_EQ(refund->PeekPaymentArray()->Count(), 1);
    EXPECT_EQ(refund->PeekPaymentArray()->GetItems(0)->PaymentPayBy, "微信支付");
    EXPECT_EQ(Orders(), 0);
    ASSERT_TRUE(refunds.Read("S2001"));
    EXPECT_EQ(refunds.Read("S2001")->Channels.at(0).Stage, params::TMoneyStage::Unknown);

    // the dialog opened again for the same original refuses it too
    {
        auto again = Refund(*original, {0}, {});
        checkout::RefundFlow reopened(Parts(), *original, *again, nullptr, false, true);
        reopened.ShowTenders({});
        prompt.Expect(PromptKind::SystemBox, unknown);
        EXPECT_FALSE(reopened.TurnToCash(true));
        EXPECT_EQ(again->PeekPaymentArray()->GetItems(0)->PaymentPayBy, "微信支付");
    }

    // read back as given back: the refund is stored on its channel, never in cash; a turn to
    // cash before that store is refused as given back already
    auto last = Refund(*original, {0}, {});
    checkout::RefundFlow reopened(Parts(), *original, *last, nullptr, false, true);
    reopened.ShowTenders({});
    {
        checkout::RefundJournalEntry entry = *refunds.Read("S2001");
        entry.Channels.at(0).Stage = params::TMoneyStage::Done;
        refunds.Write(entry);
    }
    prompt.Expect(PromptKind::SystemBox, "微信支付退款[S2001A]金额[18.80]元已原路退回，不能转现金退款。");
    EXPECT_FALSE(reopened.TurnToCash(true));
    EXPECT_TRUE(reopened.Confirm());
    EXPECT_EQ(Calls("payRpc.refund"), 1u) << "nothing sent again";
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    const std::unique_ptr<model::TPosOrder> stored = orders.Read("R2001");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->PeekPaymentArray()->Count(), 1);
    EXPECT_EQ(stored->PeekPaymentArray()->GetItems(0)->PaymentPayBy, "微信支付") << "the customer's money, once";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(RefundFlowTest, ARefundOfUnknownOutcomeTheServiceNeverGotIsSentAgainUnderItsNumber)
{
    auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}});
    auto refund = Refund(*original, {0}, {{"微信支付", -18.80}});
    server.PlanFault("payRpc.refund", {TenantFault::Kind::Http502});
    server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
    prompt.ExpectConfirm(kWechatQuestion).Answer(true);
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(Confirm(*original, *refund));
    EXPECT_EQ(Ledger().Count("refund"), 0u);

    auto again = Refund(*original, {0}, {{"微信支付", -18.80}});
    prompt.ExpectConfirm(kWechatQuestion).Answer(true);
    EXPECT_TRUE(Confirm(*original, *again)) << "the service lacks it: sent again";
    EXPECT_EQ(Calls("payRpc.refund"), 2u);
    ASSERT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_TRUE(Ledger().Find("refund", "S2001A")) << "under the same number";
    EXPECT_EQ(Orders(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! The refund's own guard against a second refund of the same original is the original's
//! stored refund, which outlives the refund journal: a cash tender is not given back twice.
TEST_F(RefundFlowTest, ASecondRefundOfTheSameOriginalIsRefusedByItsStoredRefund)
{
    auto original = Original({{100, 12}}, {{"现金", 12}});
    auto refund = Refund(*original, {0}, {{"现金", -12}});
    refund->OrderRefBillNo = original->OrderNo;
    EXPECT_TRUE(Confirm(*original, *refund));
    EXPECT_EQ(Orders(), 1);
    EXPECT_FALSE(refunds.Read("S2001")) << "the journal is gone with the first refund";

    auto again = Refund(*original, {0}, {{"现金", -12}});
    again->OrderNo = "R2002";
    again->OrderRefBillNo = original->OrderNo;
    const int drawers = devices.Drawers();
    prompt.ExpectMessage("单据已成功退款， 无法发起第二次退款！");
    EXPECT_FALSE(Confirm(*original, *again));
    EXPECT_EQ(Orders(), 1) << "no second refund order";
    EXPECT_EQ(devices.Drawers(), drawers) << "nothing given back";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(RefundFlowTest, ARepeatedRefundIsTriedAgainUnderTheSameNumberAtMostFourMoreTimes)
{
    TenantFault repeated{TenantFault::Kind::ResultCode};
    repeated.Code = 12006;
    repeated.Message = "退款交易重复";
    {
        auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}});
        auto refund = Refund(*original, {0}, {{"微信支付", -18.80}});
        server.PlanFault("payRpc.refund", repeated);
        prompt.ExpectConfirm(kWechatQuestion).Answer(true);
        EXPECT_TRUE(Confirm(*original, *refund));
        EXPECT_THAT(LogText(), HasSubstr("开始第[2]次微信支付 退款"));
        EXPECT_EQ(waited, 2000ms);
        EXPECT_EQ(Ledger().Count("refund"), 1u);
        EXPECT_TRUE(Ledger().Find("refund", "S2001A")) << "the same number again";
        EXPECT_EQ(Orders(), 1);
    }
    waited = 0ms;
    {
        auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}}, "S2003");
        auto refund = Refund(*original, {0}, {{"微信支付", -18.80}});
        refund->OrderNo = "R2003";
        for (int i = 0; i < 5; ++i)
            server.PlanFault("payRpc.refund", repeated);
        const std::size_t before = Calls("payRpc.refund");
        prompt.ExpectConfirm(kWechatQuestion).Answer(true);
        // a number the service says it holds may be booked: never a plain failure
        prompt.Expect(PromptKind::Message);
        EXPECT_FALSE(Confirm(*original, *refund));
        EXPECT_EQ(Calls("payRpc.refund") - before, 5u);
        EXPECT_EQ(waited, 8000ms);
        EXPECT_EQ(Orders(), 1) << "only the first refund";
        ASSERT_TRUE(refunds.Read("S2003")) << "the journal keeps the number for the next attempt";
        EXPECT_EQ(refunds.Read("S2003")->Channels.at(0).Stage, params::TMoneyStage::Unknown);
        const std::string number = refunds.Read("S2003")->Channels.at(0).RefundNo;
        EXPECT_EQ(prompt.Shown().back().text, UnknownText(number));
        // the login reads it back: the service never booked it, so the next opening sends it
        prompt.ExpectMessage(core::Format("微信支付退款[%s]金额[18.80]元未退款，再次打开原单退款时将重新退款。", number));
        checkout::SettleRecovery recovery(journal, orders, pool.get());
        recovery.UseRefundReadBack([this](const std::string &payNo, const std::string &refundNo) {
            return till.Queries().ReadBackRefund(payNo, refundNo);
        });
        recovery.RunPhaseB(CommitParts());
        EXPECT_EQ(refunds.Read("S2003")->Channels.at(0).Stage, params::TMoneyStage::Refused);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    {
        // any other failure stops at once
        auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}}, "S2004");
        auto refund = Refund(*original, {0}, {{"微信支付", -18.80}});
        refund->OrderNo = "R2004";
        TenantFault refused{TenantFault::Kind::ResultCode};
        refused.Code = 12007;
        refused.Message = "退款金额超过可退金额";
        server.PlanFault("payRpc.refund", refused);
        const std::size_t before = Calls("payRpc.refund");
        prompt.ExpectConfirm(kWechatQuestion).Answer(true);
        prompt.Expect(PromptKind::SystemBox, "微信支付退款失败[退款金额超过可退金额]");
        EXPECT_FALSE(Confirm(*original, *refund));
        EXPECT_EQ(Calls("payRpc.refund") - before, 1u);
    }
}

// A refund the service refused is read back under its number before it is believed: booked
// behind the refusal, it is completed; a read-back that cannot answer leaves it unknown, kept
// under its number and named, never a plain failure; one the read-back finds nothing of stands.
TEST_F(RefundFlowTest, ARefusedRefundIsReadBackBeforeItIsBelieved)
{
    struct Case
    {
        const char *Name;
        bool Booked;
        bool ReadBackFails;
    };
    const Case cases[] = {
        {"booked behind the refusal", true, false},
        {"booked, the read-back cannot answer", true, true},
        {"nothing behind it", false, false},
    };
    int order = 2100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ++order;
        auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}}, "S" + std::to_string(order));
        auto refund = Refund(*original, {0}, {{"微信支付", -18.80}});
        refund->OrderNo = "R" + std::to_string(order);
        TenantFault refused{TenantFault::Kind::ResultCode};
        refused.Code = 12007;
        refused.Message = "退款金额超过可退金额";
        refused.AfterEffect = c.Booked;
        server.PlanFault("payRpc.refund", refused);
        if (c.ReadBackFails)
            for (int i = 0; i < 4; ++i)
                server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
        const std::size_t sent = Calls("payRpc.refund");
        const std::size_t refundsBefore = Ledger().Count("refund");
        prompt.ExpectConfirm(kWechatQuestion).Answer(true);
        if (c.ReadBackFails)
            prompt.Expect(PromptKind::Message);
        else if (!c.Booked)
            prompt.Expect(PromptKind::SystemBox, "微信支付退款失败[退款金额超过可退金额]");
        EXPECT_EQ(Confirm(*original, *refund), c.Booked && !c.ReadBackFails);
        EXPECT_EQ(Calls("payRpc.refund") - sent, 1u) << "never sent again by itself";
        EXPECT_EQ(Ledger().Count("refund") - refundsBefore, c.Booked ? 1u : 0u);
        if (c.ReadBackFails) {
            ASSERT_TRUE(refunds.Read(original->OrderNo)) << "kept under its number";
            const auto &step = refunds.Read(original->OrderNo)->Channels.at(0);
            EXPECT_EQ(step.Stage, params::TMoneyStage::Unknown);
            EXPECT_EQ(prompt.Shown().back().text, UnknownText(step.RefundNo));
        }
        server.ClearFaults();
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

// A refund whose request never left the till (the payment service's address with nothing
// listening) gave nothing back: it fails plainly, without a read-back that could not connect
// either, and nothing is left open under its number for the login to name.
TEST_F(RefundFlowTest, ARefundThatNeverLeftTheTillFailsPlainlyAndLeavesNothingOpen)
{
    auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}}, "S2201");
    auto refund = Refund(*original, {0}, {{"微信支付", -18.80}});
    refund->OrderNo = "R2201";
    const std::size_t readBacks = Calls("payRpc.refundAppeal");
    // the service goes out of reach once the cashier confirmed the refund, before it is sent
    prompt.ExpectConfirm(kWechatQuestion).AnswerBy([this]() -> testsupport::PromptAnswer {
        params::testing::OnlinePayTill::Point(till.allpay, params::testing::kAllpayPath,
                                              services::testing::ClosedLoopbackPort());
        return true;
    });
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(Confirm(*original, *refund));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_THAT(prompt.Shown().back().text, ::testing::HasSubstr("微信支付退款失败"));
    EXPECT_EQ(Calls("payRpc.refundAppeal"), readBacks) << "nothing to read back";
    EXPECT_EQ(Ledger().Count("refund"), 0u);
    if (const auto kept = refunds.Read(original->OrderNo))
        for (const checkout::RefundChannelStep &step : kept->Channels)
            EXPECT_FALSE(params::MayHaveMoved(step.Stage)) << step.Tender << " left open";
}

// A duplicate number answered for a refund the service booked (its reply lost behind the
// answer) is proof the refund reached it: read back and completed, never sent as a second
// refund; while the read-back cannot answer it stays unknown and named, and is completed once
// the service answers.
TEST_F(RefundFlowTest, ADuplicateNumberIsReadBackAndCompletedNeverTakenAsAFailure)
{
    TenantFault booked{TenantFault::Kind::ResultCode};
    booked.Code = 12006;
    booked.Message = "退款交易重复";
    booked.AfterEffect = true;
    struct Case
    {
        const char *Name;
        const char *OrderNo;
        int LostReadBacks; //!< read-backs answered 502 from the first answer on
        bool Stored;       //!< stored by the first confirm
    };
    const Case cases[] = {{"read back at once", "S2011", 0, true}, {"read back at the login", "S2012", 9, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}}, c.OrderNo);
        auto refund = Refund(*original, {0}, {{"微信支付", -18.80}});
        refund->OrderNo = std::string("R") + c.OrderNo;
        server.PlanFault("payRpc.refund", booked);
        for (int i = 0; i < c.LostReadBacks; ++i)
            server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
        const std::size_t before = Ledger().Count("refund");
        prompt.ExpectConfirm(kWechatQuestion).Answer(true);
        if (!c.Stored)
            prompt.Expect(PromptKind::Message);
        EXPECT_EQ(Confirm(*original, *refund), c.Stored);
        EXPECT_EQ(Ledger().Count("refund") - before, 1u) << "booked once";
        if (!c.Stored) {
            EXPECT_EQ(refunds.Read(c.OrderNo)->Channels.at(0).Stage, params::TMoneyStage::Unknown);
            const std::string number = refunds.Read(c.OrderNo)->Channels.at(0).RefundNo;
            EXPECT_EQ(RefundsUnder(number), 1u);
            EXPECT_EQ(prompt.Shown().back().text, UnknownText(number));
            prompt.ExpectMessage(core::Format("原单[%s]的微信支付退款[%s]金额[18.80]元已退回顾客，退款单未保存，请在【交易查询】中打开原单再次【退货】完成（不会重复退款）。",
                                              c.OrderNo, number));
            checkout::SettleRecovery recovery(journal, orders, pool.get());
            recovery.UseRefundReadBack([this](const std::string &payNo, const std::string &refundNo) {
                return till.Queries().ReadBackRefund(payNo, refundNo);
            });
            recovery.RunPhaseB(CommitParts());
            EXPECT_TRUE(Confirm(*original, *refund)) << "refunded already: stored without a second refund";
        }
        EXPECT_EQ(Ledger().Count("refund") - before, 1u) << "nothing refunded twice";
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_no = '" + refund->OrderNo + "'"), 1);
        EXPECT_FALSE(refunds.Read(c.OrderNo));
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

// A refund the till stopped inside (its step journaled in flight) is read back at the login under
// its number and named with its amount, like one whose answer never came; a channel without
// refund numbers (the 触联 terminal) is named for its slip to be read.
TEST_F(RefundFlowTest, ARefundCutShortInsideItsCallIsReadBackAndNamedAtTheLogin)
{
    struct Case
    {
        const char *Name;
        const char *OrderNo;
        const char *Tender;
        bool Booked;      //!< the service booked the refund before the till stopped
        bool ReadBackLost;
        //! What the cashier is told, "%s" the refund's number (the original's for the terminal).
        const char *Told;
        params::TMoneyStage Stage; //!< the step after the login
    };
    const Case cases[] = {
        {"booked", "S2021", "微信支付", true, false,
         "原单[S2021]的微信支付退款[%s]金额[18.80]元已退回顾客，退款单未保存，请在【交易查询】中打开原单再次【退货】完成（不会重复退款）。",
         params::TMoneyStage::Done},
        {"never booked", "S2022", "微信支付", false, false,
         "微信支付退款[%s]金额[18.80]元未退款，再次打开原单退款时将重新退款。", params::TMoneyStage::Refused},
        {"read-back lost", "S2023", "微信支付", true, true,
         "微信支付退款[%s]金额[18.80]元结果未知，请勿重复退款，系统将再次核实。", params::TMoneyStage::InFlight},
        {"触联 terminal", "S2024", "触联预付卡支付", false, false,
         "触联预付卡支付退款[%s]金额[18.80]元结果未知，请勿重复退款，系统将再次核实。", params::TMoneyStage::InFlight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const bool chulian = std::string(c.Tender) != "微信支付";
        auto original = Original({{100, 18.80}}, {{c.Tender, 18.80}}, c.OrderNo);
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = c.OrderNo;
        entry.RefundOrderNo = std::string("R") + c.OrderNo;
        const std::string number = chulian ? std::string() : till.till.refunds.IssueRefundNo(c.OrderNo);
        entry.Channels.push_back({chulian ? "触联" : c.Tender, c.Tender, chulian ? "" : c.OrderNo, number, -18.80,
                                  params::TMoneyStage::InFlight});
        refunds.Write(entry);
        if (c.Booked) {
            auto sent = Refund(*original, {0}, {{c.Tender, -18.80}});
            sent->OrderNo = c.OrderNo;
            params::OnlinePayQueries queries = till.Queries();
            ASSERT_TRUE(params::RefundOrderByOnlineChannel(queries, *sent, c.Tender, number).IsDone());
        }
        if (c.ReadBackLost)
            server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
        prompt.ExpectMessage(core::Format(c.Told, chulian ? std::string(c.OrderNo) : number));
        checkout::SettleRecovery recovery(journal, orders, pool.get());
        recovery.UseRefundReadBack([this](const std::string &payNo, const std::string &refundNo) {
            return till.Queries().ReadBackRefund(payNo, refundNo);
        });
        recovery.RunPhaseB(CommitParts());
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(refunds.Read(c.OrderNo)->Channels.at(0).Stage, c.Stage);
        EXPECT_EQ(RefundsUnder(number), c.Booked ? 1u : 0u);
        refunds.Remove(c.OrderNo);
    }
}

// A refund the service made before the till stopped (a power cut inside the call) is not an
// operation of unknown outcome: the login names it under a heading of its own, by the original's
// number (the one the transaction query opens) with its amount and its refund number, and the
// return of the original then stores it without a second refund, its tender keeping the number
// the service refunded under.
TEST_F(RefundFlowTest, ARefundGivenBackBeforeAStopIsNamedByItsOriginalAndStoredUnderItsOwnNumber)
{
    auto original = Original({{100, 18.80}}, {{"微信支付", 18.80}}, "S2031");
    const std::string number = till.till.refunds.IssueRefundNo("S2031");
    checkout::RefundJournalEntry entry;
    entry.OriginalOrderNo = "S2031";
    entry.RefundOrderNo = "R2001";
    entry.Time = "2024-03-01 09:30:15";
    entry.Channels.push_back({"微信支付", "微信支付", "S2031", number, -18.80, params::TMoneyStage::InFlight});
    refunds.Write(entry);
    {
        auto sent = Refund(*original, {0}, {{"微信支付", -18.80}});
        sent->OrderNo = "S2031";
        params::OnlinePayQueries queries = till.Queries();
        ASSERT_TRUE(params::RefundOrderByOnlineChannel(queries, *sent, "微信支付", number).IsDone());
    }

    params::RegisterMoneyResolver(params::moneykind::kRefund,
                                  checkout::RefundResolver([this] { return &prompt; }, {},
                                                           [this](const std::string &payNo, const std::string &refundNo) {
                                                               return till.Queries().ReadBackRefund(payNo, refundNo);
                                                           }));
    prompt.Expect(PromptKind::LongMessage,
                  std::string(checkout::kRefundedUnsavedHeading) + "\n[微信支付已退款]单号[S2031]金额[18.80]时间[2024-03-01 "
                                                                    "09:30:15]（退款号["
                      + number + "]）");
    const params::TMoneySummary summary = params::ResolveAllMoneyRoads(refunds.Journal(), &prompt);
    params::UnregisterMoneyResolver(params::moneykind::kRefund);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(summary.OpenText.find("请勿重复操作"), std::string::npos) << summary.OpenText;
    ASSERT_EQ(refunds.Read("S2031")->Channels.at(0).Stage, params::TMoneyStage::Done);

    auto again = Refund(*original, {0}, {{"微信支付", -18.80}});
    EXPECT_TRUE(Confirm(*original, *again)) << "refunded already: nothing asked, nothing sent";
    EXPECT_EQ(RefundsUnder(number), 1u);
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    const std::unique_ptr<model::TPosOrder> stored = orders.Read("R2001");
    ASSERT_TRUE(stored);
    const model::TPayment *tender = stored->PeekPaymentArray()->GetItems(0);
    EXPECT_EQ(tender->PaymentPayBy, "微信支付");
    EXPECT_EQ(tender->PaymentBillNo, number) << "the refund the service holds";
    EXPECT_EQ(tender->PaymentPaycode, "S2031");
    EXPECT_FALSE(refunds.Read("S2031"));
    EXPECT_TRUE(prompt.AllAnswered());
}

// The payment service holds the payment refunded for what the return gives back, and the till
// holds no record of it (its journal lost): nothing proves the refund this till's, so the return
// is refused as one refunded already, and nothing is sent again.
TEST_F(RefundFlowTest, ARefundTheServiceHoldsWithNoRecordHereIsRefusedWhenTheReturnIsDoneAgain)
{
    auto original = Original({{100, 5.20}}, {{"微信支付", 5.20}});
    auto refund = Refund(*original, {0}, {{"微信支付", -5.20}});
    server.PlanFault("payRpc.refund", {TenantFault::Kind::DropBeforeReply});
    server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
    prompt.ExpectConfirm("退款金额[-5.20]\r\n原账单使用[微信支付]完成付款，系统将原路退回，是否继续？").Answer(true);
    prompt.ExpectMessage("微信支付退款[S2001A]金额[5.20]元结果未知，请勿重复退款，系统将再次核实。");
    EXPECT_FALSE(Confirm(*original, *refund));
    ASSERT_EQ(Ledger().Count("refund"), 1u);
    refunds.Remove("S2001");

    auto again = Refund(*original, {0}, {{"微信支付", -5.20}});
    prompt.ExpectMessage("单据已成功退款， 无法发起第二次退款！");
    EXPECT_FALSE(Confirm(*original, *again));
    EXPECT_EQ(Calls("payRpc.refund"), 1u) << "nothing sent again";
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_EQ(Orders(), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

// A return of a sale paid by two tenders, one of them a payment code, whose code refund went
// back behind a lost reply and was read back as given back at the login: the return done again
// skips only that refund, gives the other tender back and stores the refund order with both.
// Compared with the whole return, the service's 5.40 never matched the 10.40 due, and the return
// could never be finished while the code's money was already with the customer.
TEST_F(RefundFlowTest, AReturnOfTwoTendersWhoseCodeRefundWentBackIsFinishedWithTheOtherTender)
{
    for (const char *other : {"现金", "储值卡"}) {
        SCOPED_TRACE(other);
        const std::string originalNo = std::string("S2") + (other == std::string("现金") ? "101" : "102");
        auto original = Original({{100, 5.20}, {101, 5.20}}, {{other, 5.00}, {"微信支付", 5.40}}, originalNo);
        OkPrompt cashier;
        server.PlanFault("payRpc.refund", {TenantFault::Kind::DropBeforeReply});
        server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
        {
            auto refund = Refund(*original, {0, 1}, {{other, -5.00}, {"微信支付", -5.40}});
            EXPECT_FALSE(checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm());
        }
        const std::size_t refundsBefore = Ledger().Count("refund");
        ASSERT_EQ(refunds.Read(originalNo)->Channels.at(0).Stage, params::TMoneyStage::Unknown);

        // the login reads the code's refund back: given back
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver({}, {}, [this](const std::string &payNo,
                                                                              const std::string &refundNo) {
                                          return till.Queries().ReadBackRefund(payNo, refundNo);
                                      }));
        (void)params::ResolveAllMoneyRoads(refunds.Journal(), &cashier);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);
        ASSERT_EQ(refunds.Read(originalNo)->Channels.at(0).Stage, params::TMoneyStage::Done);

        auto again = Refund(*original, {0, 1}, {{other, -5.00}, {"微信支付", -5.40}});
        again->OrderNo = "R" + originalNo.substr(1);
        OkPrompt returnAgain;
        EXPECT_TRUE(checkout::RefundFlow(Parts(&returnAgain), *original, *again, nullptr, false, true).Confirm())
            << ::testing::PrintToString(returnAgain.Shown());
        EXPECT_EQ(Ledger().Count("refund"), refundsBefore) << "the code's refund never sent again";
        const std::unique_ptr<model::TPosOrder> stored = orders.Read(again->OrderNo);
        ASSERT_TRUE(stored) << "the return is stored";
        ASSERT_EQ(stored->PeekPaymentArray()->Count(), 2);
        EXPECT_NEAR(calc::SumPaymentMoneyOfType(*stored, other), -5.00, 1e-9) << "the other tender given back";
        EXPECT_NEAR(calc::SumPaymentMoneyOfType(*stored, "微信支付"), -5.40, 1e-9);
        EXPECT_FALSE(refunds.Read(originalNo));
    }
}

// A refund from the sale screen comes without a number of its own: it takes the day's next at its
// OK, so that the log names it and the order is stored under it.
TEST_F(RefundFlowTest, ARefundWithoutItsNumberTakesItsOwnBeforeItIsLoggedAndStored)
{
    testsupport::LogCapture log;
    auto original = Original({{100, 10}}, {{"现金", 10}});
    auto refund = Refund(*original, {0}, {{"现金", -10}});
    refund->OrderNo.clear();
    EXPECT_TRUE(Confirm(*original, *refund));
    ASSERT_FALSE(refund->OrderNo.empty());
    EXPECT_TRUE(log.Contains("操作退款单据[" + refund->OrderNo + "]")) << log.Text();
    EXPECT_FALSE(log.Contains("操作退款单据[]"));
    EXPECT_TRUE(orders.Read(refund->OrderNo)) << "stored under that number";
}

// A payment the service holds refunded in full with no refund of this till's behind it (no
// journal here: another till's return, not yet uploaded) is not this return: it is refused, and
// nothing is stored that would record the refund a second time.
TEST_F(RefundFlowTest, ARefundAtTheServiceThisTillDidNotMakeIsNotTakenAsThisReturn)
{
    auto original = Original({{100, 5.20}}, {{"微信支付", 5.20}});
    {
        auto elsewhere = Refund(*original, {0}, {{"微信支付", -5.20}});
        elsewhere->OrderNo = "S2001";
        params::OnlinePayQueries queries = till.Queries();
        ASSERT_TRUE(params::RefundOrderByOnlineChannel(queries, *elsewhere, "微信支付", "S2001Z").IsDone());
    }
    auto refund = Refund(*original, {0}, {{"微信支付", -5.20}});
    prompt.ExpectMessage("单据已成功退款， 无法发起第二次退款！");
    EXPECT_FALSE(Confirm(*original, *refund));
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_EQ(Orders(), 0) << "never recorded twice";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(RefundFlowTest, EarlierRefundsOfAnotherAmountOrStillRunningAreRefused)
{
    auto original = Original({{100, 10}, {200, 8.80}}, {{"微信支付", 18.80}});
    // the whole payment was refunded earlier
    auto whole = Refund(*original, {0, 1}, {{"微信支付", -18.80}});
    params::OnlinePayQueries queries = till.Queries();
    std::string error, info;
    whole->OrderNo = "S2001";
    ASSERT_EQ(params::PayOrderByOnlineChannel(queries, *whole, params::kOnlineChannelRefund, "微信支付", error,
                                              info),
              services::EPeerOutcome::Done)
        << error;

    auto part = Refund(*original, {0}, {{"微信支付", -10}});
    prompt.ExpectMessage("当前应退金额[10.00]与已退款金额[18.80]不一致，无法完成退款交易！");
    EXPECT_FALSE(Confirm(*original, *part));
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_EQ(Orders(), 0);
}

//! A refund of two channels stopped at the first, whose refund the service booked behind a lost
//! reply, and that step then settled as given back (its read-back, or a manager's finding of it):
//! opened again while the service's check of refunds cannot answer, that step is taken as given
//! back and never sent again under its number; the other channel is refunded once, and the refund
//! order stored with both.
TEST_F(RefundFlowTest, AStepGivenBackIsNotSentAgainWhileTheServiceCannotBeAskedOfIt)
{
    CustomerPays("S2001", 18.80);
    auto original = Original({{100, 10}, {200, 8.80}}, {});
    Pay(*original, "支付宝", 8.80);
    Pay(*original, "微信支付", 10);
    calc::RecalcPosOrder(*original, true, 0);
    OkPrompt cashier;
    server.PlanFault("payRpc.refund", {TenantFault::Kind::DropBeforeReply});
    for (int i = 0; i < 20; ++i)
        server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
    {
        auto refund = Refund(*original, {0, 1}, {{"支付宝", -8.80}, {"微信支付", -10}});
        EXPECT_FALSE(checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm());
    }
    std::optional<checkout::RefundJournalEntry> kept = refunds.Read("S2001");
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Channels.size(), 1u) << "stopped at the first channel";
    EXPECT_EQ(kept->Channels[0].RefundNo, "S2001A");
    ASSERT_EQ(RefundsUnder("S2001A"), 1u);
    // settled as given back
    kept->Channels[0].Stage = params::TMoneyStage::Done;
    refunds.Write(*kept);

    auto refund = Refund(*original, {0, 1}, {{"支付宝", -8.80}, {"微信支付", -10}});
    EXPECT_TRUE(checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm());
    EXPECT_EQ(RefundsUnder("S2001A"), 1u);
    std::size_t sentUnderIt = 0;
    for (const auto &call : server.JournalOf("payRpc.refund"))
        sentUnderIt += call.ParamsText.find("\"refundNo\":\"S2001A\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(sentUnderIt, 1u) << "a step given back sent again";
    EXPECT_EQ(Ledger().Count("refund"), 2u) << "the other channel refunded once";
    EXPECT_EQ(Orders(), 1) << "the refund order stored";
    EXPECT_FALSE(refunds.Read("S2001"));
}

class RefundFlowFindingTest : public RefundFlowTest
{
protected:
    //! The refund's reply lost after the service gave it back (`reachedTheService`) or on its way
    //! there, the manager's finding that it was given back, and the refund opened again.
    void GivenBackOnAManagersWord(bool reachedTheService)
    {
        CustomerPays("S2001", 10);
        auto original = Original({{100, 10}}, {});
        Pay(*original, "微信支付", 10);
        calc::RecalcPosOrder(*original, true, 0);
        OkPrompt cashier;
        server.PlanFault("payRpc.refund",
                         {reachedTheService ? TenantFault::Kind::DropBeforeReply : TenantFault::Kind::Http502});
        for (int i = 0; i < 40; ++i)
            server.PlanFault("payRpc.refundAppeal", {TenantFault::Kind::Http502});
        {
            auto refund = Refund(*original, {0}, {{"微信支付", -10}});
            EXPECT_FALSE(checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm());
        }
        ASSERT_EQ(RefundsUnder("S2001A"), reachedTheService ? 1u : 0u);
        // the manager finds it given back, the service's check failing
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver({}, {}, [](const std::string &, const std::string &) {
                                          return services::TPeerOutcome::Unknown("回查失败");
                                      }));
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(refunds.Journal());
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(params::CloseMoneyOpByHand(refunds.Journal(), open.front(), params::EHandFinding::Moved, "店长王"),
                  params::EHandClosed::FindingKept);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);

        auto refund = Refund(*original, {0}, {{"微信支付", -10}});
        EXPECT_TRUE(checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm());
        EXPECT_EQ(RefundsUnder("S2001A"), 1u) << "the service holds one refund under its number";
        EXPECT_EQ(Orders(), 1) << "the refund order stored";
        EXPECT_FALSE(refunds.Read("S2001"));
    }
};

// A step held given back on a manager's finding alone, no answer of the service proving it: he
// may be wrong, so the refund opened again while the service's check cannot answer sends it again
// under its own number, which the service takes once. Found given back rightly, the service's
// answer to the second send proves the first and nothing goes back twice; wrongly (the first
// never reached it), the customer has his money now. The refund is stored either way, the service
// holding one refund under that number.
TEST_F(RefundFlowFindingTest, AStepFoundGivenBackRightlyIsProvedByItsSendUnderItsNumber)
{
    GivenBackOnAManagersWord(true);
}

TEST_F(RefundFlowFindingTest, AStepFoundGivenBackWronglyGivesTheCustomerHisMoneyByItsSendUnderItsNumber)
{
    GivenBackOnAManagersWord(false);
}

// Before his finding the manager is told what each one makes the till do with a refund: given
// back, stored at the return done again and checked under its number; not given back, kept open
// until the service's own read-back answers.
TEST_F(RefundFlowTest, TheChooserSaysWhatEachFindingDoesToARefund)
{
    params::TMoneyEntry entry;
    entry.Kind = params::moneykind::kRefund;
    entry.DocumentNum = "S2001";
    EXPECT_THAT(params::HandFindingEffectText(entry, params::EHandFinding::Moved),
                ::testing::AllOf(HasSubstr("按已退回处理"), HasSubstr("按原退款单号"), HasSubstr("不会重复退款")));
    EXPECT_EQ(params::HandFindingEffectText(entry, params::EHandFinding::NotMoved),
              params::kNotMovedWaitsForItsReadBackText);
}

TEST_F(RefundFlowTest, ARefundOpenedAgainAfterARestartGoesOnUnderItsJournaledNumber)
{
    auto original = Original({{100, 10}, {200, 8.80}}, {{"微信支付", 18.80}});
    auto part = Refund(*original, {0}, {{"微信支付", -10}});
    part->OrderRefBillNo = original->OrderNo;

    // the till that stopped had journaled and sent the part refund under S2001A
    {
        auto sent = Refund(*original, {0}, {{"微信支付", -10}});
        sent->OrderNo = "S2001";
        params::OnlinePayQueries queries = till.Queries();
        std::string error, info;
        ASSERT_EQ(params::PayOrderByOnlineChannel(queries, *sent, params::kOnlineChannelRefund, "微信支付", error,
                                                  info, till.till.refunds.IssueRefundNo("S2001")),
                  services::EPeerOutcome::Done)
            << error;
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = "S2001";
        entry.RefundOrderNo = "R2001";
        entry.Channels.push_back({"微信支付", "微信支付", "S2001", "S2001A", -10, params::TMoneyStage::InFlight});
        refunds.Write(entry);
    }
    ASSERT_EQ(Ledger().Count("refund"), 1u);

    prompt.ExpectConfirm("退款金额[-10.00]\r\n原账单使用[微信支付]完成付款，系统将原路退回，是否继续？").Answer(true);
    EXPECT_TRUE(Confirm(*original, *part));
    EXPECT_EQ(Ledger().Count("refund"), 1u) << "confirmed, not sent again";
    EXPECT_EQ(Orders(), 1);
    EXPECT_FALSE(refunds.Read("S2001"));

    // without the journal the same refund is refused by the refund order stored
    auto other = Refund(*original, {0}, {{"微信支付", -10}});
    other->OrderNo = "R2002";
    prompt.ExpectMessage("单据已成功退款， 无法发起第二次退款！");
    EXPECT_FALSE(Confirm(*original, *other));
    EXPECT_EQ(Ledger().Count("refund"), 1u);
}

TEST_F(RefundFlowTest, TheSilentRunPrintsNothingAndHandsTheCardStateBack)
{
    auto original = Original({{100, 10}}, {{"储值卡", 10}});
    auto refund = Refund(*original, {0}, {{"储值卡", -10}});
    refund->GetPaymentArray()->GetItems(0)->PaymentBalance = -10;
    int asked = 0;
    checkout::RefundFlowParts parts = Parts();
    parts.ShowCardConsumeRefundForm = [&asked](model::TPosOrder &, bool keep, int &cardState) {
        ++asked;
        EXPECT_TRUE(keep) << "a reversal's refund order is never anti-settled by its cards";
        EXPECT_EQ(cardState, 1);
        cardState = 2; // a card refund failed
        return true;
    };
    checkout::RefundFlow flow(std::move(parts), *original, *refund, nullptr, false, false);
    EXPECT_TRUE(flow.Confirm());
    EXPECT_TRUE(flow.Saved());
    EXPECT_EQ(flow.CardRefundState(), 2);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(receipts.Printed.empty());
    const std::unique_ptr<model::TPosOrder> stored = orders.Read("R2001");
    ASSERT_TRUE(stored);
    EXPECT_EQ(refund->OrderTransactionType, 6);
    EXPECT_EQ(stored->OrderTransactionType, 5) << "the order service stores a reversal's refund as 5";
}

TEST_F(RefundFlowTest, TheCardRefundsKeepTheRefundOrderOnceAnotherChannelGaveMoneyBack)
{
    struct Case
    {
        const char *Tender; // beside the stored-value card
        bool Interactive;
        bool Keep;
    };
    const Case cases[] = {
        {"现金", true, false},
        {"Ostrand商城积分", true, true},
        {"现金", false, true},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Tender) + (c.Interactive ? " in the dialog" : " silent"));
        ++number;
        auto original = Original({{100, 10}}, {{c.Tender, 6}, {"储值卡", 4}}, "S210" + std::to_string(number));
        auto refund = Refund(*original, {0}, {{c.Tender, -6}, {"储值卡", -4}});
        refund->OrderNo = "R210" + std::to_string(number);
        refund->GetPaymentArray()->GetItems(1)->PaymentBalance = -4;
        checkout::RefundFlowParts parts = Parts();
        parts.MallRefund = [](const std::string &, const std::string &no) {
            return services::TPeerOutcome::Done({no, std::nullopt, {}});
        };
        std::optional<bool> kept;
        parts.ShowCardConsumeRefundForm = [&kept](model::TPosOrder &, bool keep, int &) {
            kept = keep;
            return true;
        };
        checkout::RefundFlow flow(std::move(parts), *original, *refund, nullptr, false, c.Interactive);
        EXPECT_TRUE(flow.Confirm());
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(*kept, c.Keep);
    }
}

TEST_F(RefundFlowTest, AMealCardTenderIsGivenBackOnceAtItsProgrammeAndASecondOpeningSkipsIt)
{
    constexpr const char *kMealCode = "288800001111222233";
    server.Tenant("4021").SetDataSet("partnerCards",
                                     {{{"programme", "qxn"}, {"code", kMealCode}, {"balance", 100}}});
    auto gift = services::rpc::CoGiftRpcService::Create(till.callers);
    services::rpc::TQelConsumeRequst payment;
    payment.SystemBookCode = "4021";
    payment.PosOrderNo = "S2001";
    payment.UseMoney = 12;
    payment.PayTime = "2024-03-01 09:30:15";
    payment.Credentials = kMealCode;
    const auto paid = gift->QxnCommonPay("4021", payment);
    ASSERT_TRUE(paid && paid->PayState == 1);

    auto original = Original({{100, 12}}, {{"餐卡", 12}});
    auto refund = Refund(*original, {0}, {{"餐卡", -12}});
    model::TPayment &tender = *refund->GetPaymentArray()->GetItems(0);
    tender.SystemBookCode = "4021";
    tender.PaymentAcctNO = "S2001";
    tender.PaymentBillNo = kMealCode;
    tender.PaymentTransactionNo = paid->PaymentLogId;
    checkout::PartnerRefundPorts ports;
    ports.Gift = [this] { return services::rpc::CoGiftRpcService::Create(till.callers); };
    ports.Scheduler = &scheduler;
    checkout::PartnerRefunds partners(std::move(ports));
    checkout::RefundFlowParts parts = Parts();
    parts.Partners = &partners;

    // the database refuses the refund order (a number too long for it): the meal card was
    // given back and is journaled done
    refund->OrderNo = std::string(80, 'R');
    {
        checkout::RefundFlow flow(parts, *original, *refund, nullptr, false, true);
        prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
        EXPECT_FALSE(flow.Confirm());
        EXPECT_FALSE(flow.Saved());
        EXPECT_TRUE(flow.CloseEnabled());
    }
    EXPECT_EQ(server.Tenant("4021").Ledger("partner").Count("refund"), 1u);
    ASSERT_TRUE(refunds.Read("S2001"));
    EXPECT_EQ(refunds.Read("S2001")->Channels.at(0).Stage, params::TMoneyStage::Done);
    EXPECT_THAT(LogText(), HasSubstr("单据退款，完成退款餐卡支付"));
    EXPECT_EQ(Orders(), 0);

    // opened again: the programme is not asked a second time, the refund order is stored
    refund->OrderNo = "R2001";
    checkout::RefundFlow again(parts, *original, *refund, nullptr, false, true);
    EXPECT_TRUE(again.Confirm());
    EXPECT_EQ(server.Tenant("4021").Ledger("partner").Count("refund"), 1u);
    EXPECT_EQ(Calls("commonQxnRefund"), 1u);
    EXPECT_EQ(Orders(), 1);
    EXPECT_FALSE(refunds.Read("S2001"));
}

// A partner refund the till stopped inside (journaled in flight) is asked of the programme's pay
// log before the reopened refund sends anything: booked, it is not sent again; not booked, it
// is sent once; while the pay log cannot answer, nothing is sent and the cashier is told.
TEST_F(RefundFlowTest, APartnerRefundSentBeforeIsReadBackBeforeItIsSentAgain)
{
    constexpr const char *kMealCode = "288800001111222244";
    server.Tenant("4021").SetDataSet("partnerCards",
                                     {{{"programme", "qxn"}, {"code", kMealCode}, {"balance", 100}}});
    auto gift = services::rpc::CoGiftRpcService::Create(till.callers);
    struct Case
    {
        const char *Name;
        const char *OrderNo;
        bool Booked;       //!< the programme booked the refund before the till stopped
        bool PayLogDown;   //!< the pay log answers 502
        bool Stored;
        std::size_t Sends; //!< refunds the reopened refund sent
    };
    const Case cases[] = {{"booked", "S2031", true, false, true, 0},
                          {"never booked", "S2032", false, false, true, 1},
                          {"pay log down", "S2033", true, true, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        services::rpc::TQelConsumeRequst payment;
        payment.SystemBookCode = "4021";
        payment.PosOrderNo = c.OrderNo;
        payment.UseMoney = 12;
        payment.PayTime = "2024-03-01 09:30:15";
        payment.Credentials = kMealCode;
        const auto paid = gift->QxnCommonPay("4021", payment);
        ASSERT_TRUE(paid && paid->PayState == 1);
        auto original = Original({{100, 12}}, {{"餐卡", 12}}, c.OrderNo);
        auto refund = Refund(*original, {0}, {{"餐卡", -12}});
        refund->OrderNo = std::string("R") + c.OrderNo;
        model::TPayment &tender = *refund->GetPaymentArray()->GetItems(0);
        tender.SystemBookCode = "4021";
        tender.PaymentAcctNO = c.OrderNo;
        tender.PaymentBillNo = kMealCode;
        tender.PaymentTransactionNo = paid->PaymentLogId;
        checkout::RefundJournalEntry cut;
        cut.OriginalOrderNo = c.OrderNo;
        cut.Channels.push_back({"餐卡", "餐卡", c.OrderNo, "", -12, params::TMoneyStage::InFlight});
        refunds.Write(cut);
        if (c.Booked) {
            const auto refunded = gift->QxnCommonRefund(
                "4021", checkout::PartnerRefunds::RefundRequest(checkout::PartnerProgramme::TenwickMealCard, tender, {}));
            ASSERT_TRUE(refunded && refunded->PayState == 1);
        }
        if (c.PayLogDown)
            server.PlanFault("readQxnPayLog", {TenantFault::Kind::Http502});
        checkout::PartnerRefundPorts ports;
        ports.Gift = [this] { return services::rpc::CoGiftRpcService::Create(till.callers); };
        ports.Scheduler = &scheduler;
        checkout::PartnerRefunds partners(std::move(ports));
        checkout::RefundFlowParts parts = Parts();
        parts.Partners = &partners;
        const std::size_t sends = Calls("commonQxnRefund");
        if (!c.Stored)
            prompt.ExpectMessage(core::Format("餐卡退款[%s]金额[12.00]元结果未知，请勿重复退款，系统将再次核实。", c.OrderNo));
        EXPECT_EQ(checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm(), c.Stored);
        EXPECT_EQ(Calls("commonQxnRefund") - sends, c.Sends);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_no = '" + refund->OrderNo + "'"), c.Stored ? 1 : 0);
        if (!c.Stored)
            EXPECT_EQ(refunds.Read(c.OrderNo)->Channels.at(0).Stage, params::TMoneyStage::Unknown);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    EXPECT_EQ(server.Tenant("4021").Ledger("partner").Count("refund"), 3u) << "each refund booked once";
}

//! A 触联 refund whose answer proved nothing is journaled: the refund opened again asks the
//! cashier by the slip before the terminal is sent anything, and goes on once without a second
//! refund (refunded) or sends it again (the slip shows none).
TEST_F(RefundFlowTest, AChulianRefundOfUnknownOutcomeIsDecidedByTheSlipBeforeItIsSentAgain)
{
    const std::string question = "原单[S2001]的触联预付卡支付退款[12.00]元结果未知。\r\n请核对终端签购单：已退款按【确定】"
                                 "继续完成退款，未退款按【-】重新退款，按【取消】稍后处理。";
    struct Case
    {
        const char *name;
        int slip;  //!< the cashier's answer at the second opening
        int sends; //!< the terminal's refunds in all
    };
    const Case cases[] = {{"refunded by the slip", 1, 1}, {"none on the slip", 3, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        refunds.Remove("S2001");
        auto original = Original({{100, 12}}, {{"触联预付卡支付", 12}});
        auto refund = Refund(*original, {0}, {{"触联预付卡支付", -12}});
        refund->OrderNo = std::string("R") + std::to_string(c.slip);
        std::vector<services::TPeerOutcome> answers = {services::TPeerOutcome::Unknown(""),
                                                        services::TPeerOutcome::Done({})};
        int sends = 0;
        checkout::RefundFlowParts parts = Parts();
        parts.ChulianRefundInput = [&](model::TPosOrder &, std::string &) { return answers.at(sends++); };

        checkout::RefundFlow first(parts, *original, *refund, nullptr, false, true);
        EXPECT_FALSE(first.Confirm());
        EXPECT_EQ(sends, 1);
        ASSERT_TRUE(refunds.Read("S2001"));
        EXPECT_EQ(refunds.Read("S2001")->Channels.at(0).Stage, params::TMoneyStage::Unknown);
        EXPECT_EQ(refunds.Read("S2001")->Channels.at(0).RefundNo, refund->OrderNo)
            << "journaled under the refund order's number, which the terminal's call carries";

        // opened again and left for later: nothing is sent
        prompt.Expect(PromptKind::ConfirmThreeAnswers, question).Answer(2);
        checkout::RefundFlow later(parts, *original, *refund, nullptr, false, true);
        EXPECT_FALSE(later.Confirm());
        EXPECT_EQ(sends, 1) << "never sent again before the slip is read";

        prompt.Expect(PromptKind::ConfirmThreeAnswers, question).Answer(c.slip);
        checkout::RefundFlow again(parts, *original, *refund, nullptr, false, true);
        EXPECT_TRUE(again.Confirm());
        EXPECT_EQ(sends, c.sends);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_no = '" + refund->OrderNo + "'"), 1);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // refused by the terminal: nothing went back, so the next opening sends it again unasked;
    // a step left in flight (a stop inside the call) is asked about like an unknown one
    refunds.Remove("S2001");
    auto original = Original({{100, 12}}, {{"触联预付卡支付", 12}});
    auto refund = Refund(*original, {0}, {{"触联预付卡支付", -12}});
    refund->OrderNo = "R9";
    int sends = 0;
    checkout::RefundFlowParts parts = Parts();
    parts.ChulianRefundInput = [&](model::TPosOrder &, std::string &error) {
        ++sends;
        error = "余额不足";
        return services::TPeerOutcome::Refused("");
    };
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm());
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm());
    EXPECT_EQ(sends, 2) << "a refusal is sent again without a question";
    checkout::RefundJournalEntry cut = *refunds.Read("S2001");
    cut.Channels.push_back({"触联", "触联预付卡支付", "", "", -12, params::TMoneyStage::InFlight});
    refunds.Write(cut);
    prompt.Expect(PromptKind::ConfirmThreeAnswers, question).Answer(2);
    EXPECT_FALSE(checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm());
    EXPECT_EQ(sends, 2) << "cut short inside the call: never sent again before the slip is read";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(RefundFlowTest, TheMallPointsAreRefundedOnceAndASecondRefundIsRefusedBeforeItIsStored)
{
    auto original = Original({{100, 6}}, {{"Ostrand商城积分", 6}});
    core::FixedClock cardClock(now);
    const auto cards = services::rpc::CoCardSystems::Create(till.callers, "sign", cardClock);
    checkout::RefundFlowParts parts = Parts();
    parts.MallRefund = [&cards](const std::string &bookCode, const std::string &originalNo) {
        return checkout::RefundMallPoints(*cards, bookCode, originalNo);
    };
    auto refund = Refund(*original, {0}, {{"Ostrand商城积分", -6}});
    {
        checkout::RefundFlow flow(parts, *original, *refund, nullptr, false, true);
        EXPECT_TRUE(flow.Confirm());
    }
    EXPECT_EQ(server.Tenant("4021").Ledger("mall").Count("refund"), 1u);
    ASSERT_TRUE(server.Tenant("4021").Ledger("mall").Find("refund", "S2001"));

    auto again = Refund(*original, {0}, {{"Ostrand商城积分", -6}});
    again->OrderNo = "R2002";
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    checkout::RefundFlow flow(parts, *original, *again, nullptr, false, true);
    EXPECT_FALSE(flow.Confirm());
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("[Ostrand商城积分]退款失败["));
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("订单已退款"));
    EXPECT_EQ(Orders(), 1);
}

TEST_F(RefundFlowTest, AnAlipayRefundIsReportedToTaoXianDaWhenTheShopIsConnected)
{
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        const std::string no = connected ? "S2011" : "S2010";
        auto original = Original({{100, 5}}, {{"支付宝", 5}}, no);
        auto refund = Refund(*original, {0}, {{"支付宝", -5}});
        refund->OrderNo = "R" + no;
        std::vector<std::string> reported;
        checkout::RefundFlowParts parts = Parts();
        parts.Settings.TaoXianDa = connected;
        parts.ReportTaoXianDaRefund = [&reported](const model::TPosOrder &order) { reported.push_back(order.OrderNo); };
        prompt.ExpectConfirm("退款金额[-5.00]\r\n原账单使用[支付宝]完成付款，系统将原路退回，是否继续？").Answer(true);
        checkout::RefundFlow flow(std::move(parts), *original, *refund, nullptr, false, true);
        EXPECT_TRUE(flow.Confirm());
        EXPECT_EQ(reported, connected ? std::vector<std::string>{no} : std::vector<std::string>{})
            << "reported under the payment reference, as a refund";
    }
}

TEST_F(RefundFlowTest, TheCheckoutEntryShowsTheRefundOrRunsItSilentlyThroughItsRoad)
{
    int cardState = 7;
    auto original = Original({{100, 10}, {200, 10}}, {{"现金", 20}});
    auto refund = Refund(*original, {0}, {{"现金", -10}});
    checkout::CheckoutEntries none({});
    EXPECT_FALSE(none.ShowRefund(*original, *refund, nullptr, false));
    EXPECT_FALSE(none.RunRefund(*original, *refund, nullptr, cardState, false));
    EXPECT_EQ(cardState, 0);
    EXPECT_EQ(Orders(), 0) << "a till without the refund refuses it";

    checkout::CheckoutEntryRoads roads;
    std::vector<std::string> dialogs;
    roads.Refund = [&](const model::TPosOrder &from, model::TPosOrder &to, const model::TPosOrderDetailArray *lines,
                       bool returnCoupons, bool interactive, int &refundState) {
        if (!interactive)
            return checkout::RunRefund(Parts(), from, to, lines, refundState, returnCoupons);
        return checkout::ShowRefund(Parts(), from, to, lines, returnCoupons, {}, [&dialogs](checkout::RefundFlow &flow) {
            dialogs.push_back(flow.Rows().at(0).PayBy);
            return flow.Confirm();
        });
    };
    checkout::CheckoutEntries entry(std::move(roads));
    // the dialog makes the tenders from the original's: one cash tender of the part returned
    auto shown = Refund(*original, {0}, {});
    EXPECT_TRUE(entry.ShowRefund(*original, *shown, nullptr, false));
    EXPECT_EQ(dialogs, std::vector<std::string>{"现金"});
    ASSERT_EQ(shown->GetPaymentArray()->Count(), 1);
    EXPECT_NEAR(shown->GetPaymentArray()->GetItems(0)->PaymentMoney, -10, 1e-9);
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{"R2001"});

    // the silent run takes the tenders as given and prints nothing
    refund->OrderNo = "R2002";
    EXPECT_TRUE(entry.RunRefund(*original, *refund, nullptr, cardState, false));
    EXPECT_EQ(cardState, 0);
    EXPECT_EQ(Orders(), 2);
    EXPECT_EQ(receipts.Printed.size(), 1u);
}

// The refund's expired coupons go back to the coupon centre each once: a coupon the refund gave back
// with its coupon lines is not given back a second time as expired.
TEST_F(RefundFlowTest, AnExpiredCouponTheRefundGaveBackWithItsCouponLinesIsNotGivenBackAgain)
{
    auto original = Original({{100, 10}}, {{"现金", 10}});
    auto refund = Refund(*original, {0}, {{"现金", -10}});
    for (const std::string uuid : {"u1", "u2"}) {
        model::TPosOrderDetail *coupon = original->GetPosOrderDetailArray()->Add();
        coupon->OrderDetailType = "消费券";
        coupon->OrderDetailTicketUuid = uuid;
        coupon->OrderDetailMemo = "T-" + uuid;
    }
    model::TPosOrderDetailArray couponLines;
    couponLines.Add(model::CloneOf(*original->GetPosOrderDetailArray()->GetItems(1)));
    std::vector<std::string> withTheLines;
    std::vector<std::string> asExpired;
    checkout::RefundFlowParts parts = Parts();
    parts.CancelCoupons = [&](model::TPosOrder &, const model::TPosOrderDetailArray &lines, const std::string &) {
        for (int i = 0; i < lines.Count(); ++i)
            withTheLines.push_back(lines.GetItems(i)->OrderDetailTicketUuid);
    };
    parts.CouponValidDate = [](const std::string &, const std::string &) { return core::TDateTime(1.0); };
    parts.GiveBackCoupon = [&](const model::TPosOrder &, const std::string &savedNo, const model::TPosOrderDetail &line) {
        EXPECT_EQ(savedNo, "R2001");
        asExpired.push_back(line.OrderDetailTicketUuid);
        return true;
    };
    checkout::RefundFlow flow(std::move(parts), *original, *refund, &couponLines, false, true);
    EXPECT_TRUE(flow.Confirm());
    EXPECT_EQ(withTheLines, std::vector<std::string>{"u1"});
    EXPECT_EQ(asExpired, std::vector<std::string>{"u2"});
}

//! A till that stops where the refund tells it has reached the point.
struct RefundStop
{};

//! The steps after the save, counted.
struct AfterSaveCounts
{
    int Bookings = 0;
    int Coupons = 0;
    int Points = 0;
    int Upload = 0;
    int CouponReversal = 0;

    void CountIn(checkout::RefundFlowParts &parts, const std::string &refundNo)
    {
        parts.Bookings = [this](model::TPosOrder &) { ++Bookings; };
        parts.CancelCoupons = [this, refundNo](model::TPosOrder &original, const model::TPosOrderDetailArray &lines,
                                     const std::string &savedNo) {
            ++Coupons;
            EXPECT_EQ(original.OrderNo, "S2001");
            EXPECT_EQ(lines.Count(), 1);
            EXPECT_EQ(savedNo, refundNo);
        };
        parts.PostPoints = [this](model::TPosOrder &, bool) { ++Points; };
        parts.StartUpload = [this](const model::TPosOrder &) { ++Upload; };
        parts.StartCouponReversal = [this, refundNo](const model::TPosOrder &original, const model::TPosOrder &saved) {
            ++CouponReversal;
            EXPECT_EQ(original.OrderNo, "S2001");
            EXPECT_EQ(saved.OrderNo, refundNo);
        };
    }
};

// Finished by the settlement's older phase B, the cashier is told so in its own message; finished
// by the login's one resolve (the refund's resolver), the one message names it, once.
TEST_F(RefundFlowTest, ARefundStoppedAfterItsSaveHasEachStepAfterItFinishedOnceByTheRecovery)
{
    struct Case
    {
        const char *StopAt;
        //! A step begun and not repeatable is not run again: the cashier is asked to check it.
        const char *Checked;
        int Points;  // in all, before the stop and in the recovery
        int Upload;
        std::size_t Printed;
    };
    const Case cases[] = {
        {"refund-saved", nullptr, 1, 1, 1},
        {"refund-step points", "的[退款积分处理]在退款中断时已开始，请核对是否已完成！", 0, 1, 1},
        {"refund-step upload", nullptr, 1, 1, 1},
        {"refund-step receipt", nullptr, 1, 1, 1},
    };
    int number = 0;
    for (const bool oneResolve : {false, true})
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.StopAt << (oneResolve ? " / the one resolve" : " / phase B"));
        receipts.Printed.clear();
        const std::string originalNo = "S2001";
        const std::string refundNo = "R300" + std::to_string(++number);
        auto original = Original({{100, 10}}, {{"现金", 10}}, originalNo);
        auto refund = Refund(*original, {0}, {{"现金", -10}});
        refund->OrderNo = refundNo;
        model::TPosOrderDetailArray couponLines;
        couponLines.Add(model::CloneOf(*original->PeekPosOrderDetailArray()->GetItems(0)));
        AfterSaveCounts counts;
        {
            checkout::RefundFlowParts parts = Parts();
            counts.CountIn(parts, refundNo);
            parts.Reached = [&c](const std::string &point) {
                if (point.rfind(c.StopAt, 0) == 0)
                    throw RefundStop{};
            };
            checkout::RefundFlow flow(std::move(parts), *original, *refund, &couponLines, false, true);
            EXPECT_THROW(flow.Confirm(), RefundStop);
        }
        const std::optional<checkout::RefundJournalEntry> left = refunds.Read(originalNo);
        ASSERT_TRUE(left && left->Saved);

        // after the restart: the recovery finishes it through the refund's road
        if (c.Checked)
            prompt.ExpectMessage("退款单[" + refundNo + "]" + c.Checked);
        const auto finisher = [&](const checkout::RefundJournalEntry &entry) {
            checkout::RefundFlowParts parts = Parts();
            counts.CountIn(parts, refundNo);
            return checkout::FinishSavedRefund(std::move(parts), entry);
        };
        checkout::SettleRecovery recovery(journal, orders, pool.get());
        recovery.UseRefundFinisher(finisher);
        if (oneResolve) {
            prompt.Expect(PromptKind::LongMessage, "以下操作已核实完成：\n[退款]单号[S2001]金额[10.00]时间[" + left->Time + "]");
            params::RegisterMoneyResolver(params::moneykind::kRefund,
                                          checkout::RefundResolver([this] { return &prompt; }, finisher, {}));
            const params::TMoneySummary summary = params::ResolveAllMoneyRoads(refunds.Journal(), &prompt);
            params::UnregisterMoneyResolver(params::moneykind::kRefund);
            EXPECT_EQ(summary.Completed.size(), 1u);
        } else {
            prompt.ExpectMessage("原单[S2001]的退款单[" + refundNo + "]已保存，退款后续处理已完成。");
            EXPECT_EQ(recovery.RunPhaseB(CommitParts()).FinishedRefunds, std::vector<std::string>{originalNo});
        }
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(counts.Bookings, 1);
        EXPECT_EQ(counts.Coupons, 1);
        EXPECT_EQ(counts.CouponReversal, 1);
        EXPECT_EQ(counts.Points, c.Points);
        EXPECT_EQ(counts.Upload, c.Upload);
        EXPECT_EQ(receipts.Printed.size(), c.Printed);
        EXPECT_FALSE(refunds.Read(originalNo)) << "the journal goes once the steps are done";
        // a second run finds nothing left
        EXPECT_TRUE(recovery.RunPhaseB(CommitParts()).FinishedRefunds.empty());
        EXPECT_EQ(counts.Upload, c.Upload);
    }
}

TEST_F(RefundFlowTest, ASavedRefundWhoseRefundOrderIsNotStoredIsOnlyNamed)
{
    checkout::RefundJournalEntry entry;
    entry.OriginalOrderNo = "S2009";
    entry.RefundOrderNo = "R2009";
    entry.Saved = true;
    refunds.Write(entry);
    prompt.ExpectMessage("原单[S2009]的退款单[R2009]已保存，退款后续处理未完成，请核对。");
    checkout::SettleRecovery recovery(journal, orders, pool.get());
    recovery.UseRefundFinisher(
        [this](const checkout::RefundJournalEntry &saved) { return checkout::FinishSavedRefund(Parts(), saved); });
    EXPECT_EQ(recovery.RunPhaseB(CommitParts()).SavedRefunds, std::vector<std::string>{"S2009"});
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(refunds.Read("S2009")) << "kept for the cashier to check";
}

} // namespace refund_flow
} // namespace checkouttest

namespace checkouttest {
namespace refund_flow {

//! The terminal's log row of a call of 12.00 made for the order (its number in the memo).
class ChulianRefundLogTest : public RefundFlowTest
{
protected:
    void LogTerminalCall(const std::string &id, const std::string &orderNo, int kind, const char *rejCode,
                         const char *trace)
    {
        model::TAllinpayLog log;
        log.AllinpayLogId = id;
        log.SystemBookCode = "1001";
        log.BranchNum = 7;
        log.TransType = kind;
        log.TransAmount = 12;
        log.Transdate = now;
        log.Memo = orderNo;
        log.RejCode = rejCode;
        log.PosTraceNumber = trace;
        localdb::TLocalPaymentService(pool.get()).SaveAllinpayLog(&log);
    }
};

//! A 触联 refund sent before (its step left in flight by a stop inside the terminal's call) is
//! read back from the terminal's log under its refund order's number before anything is sent:
//! a refund the cashier read from the slip at the login (or a manager found refunded when he
//! closed it by hand) is stored without a second one, one the slip showed none of is sent again,
//! and one the log cannot tell is asked of the cashier.
TEST_F(ChulianRefundLogTest, AChulianRefundSentBeforeIsReadBackFromTheTerminalsLogBeforeItIsSentAgain)
{
    struct Row
    {
        int Kind;
        const char *RejCode;
        const char *Trace;
    };
    struct Case
    {
        const char *Name;
        std::vector<Row> Rows; //!< the terminal's log rows of the refund order
        bool Asked;            //!< the slip question (answered "later")
        int Sends;             //!< the terminal's refunds this opening
        bool Stored;
    };
    const Case cases[] = {
        {"the slip showed the refund", {{50, "CASHIER", "T900"}}, false, 0, true},
        {"the slip showed none", {{50, "CASHIER", ""}}, false, 1, true},
        {"a manager found it refunded", {{50, checkout::kFoundByHandRejCode, ""}}, false, 0, true},
        {"the answer never came", {{50, "UNKNOWN", ""}}, true, 0, false},
        {"the till stopped before the call's row", {}, true, 0, false},
        {"a later call of it still open", {{50, "CASHIER", ""}, {50, "PENDING", ""}}, true, 0, false},
        {"answered, its answer not journaled", {{50, "", "T901"}}, true, 0, false},
        {"only a sale's call under the number", {{2, "CASHIER", "T902"}}, true, 0, false},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ++number;
        const std::string originalNo = "S23" + std::to_string(number);
        const std::string refundNo = "R23" + std::to_string(number);
        auto original = Original({{100, 12}}, {{"触联预付卡支付", 12}}, originalNo);
        auto refund = Refund(*original, {0}, {{"触联预付卡支付", -12}});
        refund->OrderNo = refundNo;
        checkout::RefundJournalEntry cut;
        cut.OriginalOrderNo = originalNo;
        cut.RefundOrderNo = refundNo;
        cut.Channels.push_back(
            {checkout::kChulianRefundChannel, "触联预付卡支付", "", refundNo, -12, params::TMoneyStage::InFlight});
        refunds.Write(cut);
        int row = 0;
        for (const Row &r : c.Rows)
            LogTerminalCall(refundNo + "-" + std::to_string(++row), refundNo, r.Kind, r.RejCode, r.Trace);
        int sends = 0;
        checkout::RefundFlowParts parts = Parts();
        parts.ChulianRefundInput = [&sends](model::TPosOrder &, std::string &) {
            ++sends;
            return services::TPeerOutcome::Done({});
        };
        parts.ChulianRefundHeld = [this](const std::string &no) {
            return checkout::TerminalRefundHeld(pool.get(), no, checkout::ChulianRefundInputModel::kRefundKind);
        };
        if (c.Asked)
            prompt.Expect(PromptKind::ConfirmThreeAnswers).Answer(2);
        EXPECT_EQ(checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm(), c.Stored);
        EXPECT_EQ(sends, c.Sends);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_no = '" + refundNo + "'"), c.Stored ? 1 : 0);
        if (!c.Stored)
            EXPECT_EQ(refunds.Read(originalNo)->Channels.at(0).Stage, params::TMoneyStage::Unknown)
                << "left for later: still named at every login";
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

//! The login reads a 触联 refund cut short inside the terminal's call back from the terminal's log
//! under its refund order's number, and the cashier meets it once: a call whose answer never came
//! is put to the cashier as its slip question (answered "later": still open, and not named again
//! in the login's message); one the cashier read from the slip before is done, and named once
//! in the login's message as a refund whose refund order is not stored; one the slip showed none
//! of is dropped without a word. No message of the refund's own, and no line of the terminal's.
TEST_F(ChulianRefundLogTest, TheLoginReadsAChulianRefundBackFromTheTerminalsLogUnderItsRefundNumber)
{
    struct Case
    {
        const char *Name;
        const char *RejCode; //!< the call's log row
        const char *Trace;
        bool Asked;          //!< the slip question, answered "later"
        bool Listed;         //!< named in the login's message
        std::optional<params::TMoneyStage> Stage; //!< the step after the login; none: the entry went
    };
    const Case cases[] = {
        {"the answer never came", "PENDING", "", true, false, params::TMoneyStage::InFlight},
        {"the slip showed the refund", "CASHIER", "T77", false, true, params::TMoneyStage::Done},
        {"the slip showed none", "CASHIER", "", false, false, std::nullopt},
    };
    params::RegisterMoneyResolver(params::moneykind::kRefund,
                                  checkout::RefundResolver([this] { return &prompt; }, {}, {},
                                                           [this](const std::string &no) {
                                                               return checkout::TerminalRefundHeldBySlip(
                                                                   pool.get(), no,
                                                                   checkout::ChulianRefundInputModel::kRefundKind,
                                                                   &prompt);
                                                           }));
    params::RegisterMoneyRoad(params::moneyroad::kAllinpay,
                              checkout::AllinpayLogRoad([this] { return pool.get(); }, [this] { return now; },
                                                        dir.Path(), [this] { return &prompt; }));
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string originalNo = "S25" + std::to_string(++number);
        const std::string refundNo = "R25" + std::to_string(number);
        checkout::RefundJournalEntry cut;
        cut.OriginalOrderNo = originalNo;
        cut.RefundOrderNo = refundNo;
        cut.Channels.push_back(
            {checkout::kChulianRefundChannel, "触联预付卡支付", originalNo, refundNo, -12, params::TMoneyStage::InFlight});
        refunds.Write(cut);
        LogTerminalCall("LOG-" + refundNo, refundNo, checkout::ChulianRefundInputModel::kRefundKind, c.RejCode, c.Trace);

        if (c.Asked)
            prompt.Expect(PromptKind::ConfirmThreeAnswers,
                          "单据[" + refundNo + "]银行卡交易结果未知[12.00]元。\r\n请核对终端签购单：已扣款按【确定】录入"
                          "签购单流水号，未扣款按【-】，按【取消】稍后处理。")
                .Answer(2);
        if (c.Listed)
            prompt.Expect(PromptKind::LongMessage, std::string(checkout::kRefundedUnsavedHeading)
                                                       + "\n[触联预付卡支付已退款]单号[" + originalNo
                                                       + "]金额[12.00]（退款号[" + refundNo + "]）");
        const params::TMoneySummary summary = params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &prompt);
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(originalNo);
        ASSERT_EQ(kept.has_value(), c.Stage.has_value());
        if (kept) {
            EXPECT_EQ(kept->Channels.at(0).Stage, *c.Stage);
            // still open, as the refund step with its refund number and amount, for the shift close
            // (one given back by the original's number, which the cashier returns again)
            EXPECT_EQ(summary.Pending, 1) << summary.OpenText;
            const std::string named = *c.Stage == params::TMoneyStage::Done
                                          ? "单号[" + originalNo + "]金额[12.00]（退款号[" + refundNo + "]）"
                                          : "单号[" + refundNo + "]金额[12.00]";
            EXPECT_NE(summary.OpenText.find(named), std::string::npos) << summary.OpenText;
            EXPECT_EQ(summary.OpenText.find("银行卡交易"), std::string::npos) << summary.OpenText;
        }
        EXPECT_TRUE(prompt.AllAnswered());
        refunds.Remove(originalNo);
        Exec("DELETE FROM allinpay_log");
    }
    params::UnregisterMoneyRoad(params::moneyroad::kAllinpay);
    params::UnregisterMoneyResolver(params::moneykind::kRefund);
}

//! The mall's points and the gold beans are refunded by peers that keep nothing the till can
//! ask. A refund whose reply was lost stays journaled unknown: the login names it under its
//! number with its amount as one the till cannot check, and the refund opened again never sends
//! it before the cashier has checked it (later: nothing sent; refunded: stored without a second
//! refund; not refunded: sent again under the same number).
TEST_F(RefundFlowTest, ARefundNoPeerCanReadBackIsNamedAndNeverSentAgainBeforeTheCashierChecksIt)
{
    struct Case
    {
        const char *Tender;
        const char *Method;
        const char *Ledger;
        const char *OriginalNo;
    };
    const Case cases[] = {{"Ostrand商城积分", "CustomRPC.mvkdRefund", "mall", "S2401"},
                          {"金豆", "refundJinDou", "giftclient", "S2402"}};
    core::FixedClock cardClock(now);
    const auto cards = services::rpc::CoCardSystems::Create(till.callers, "sign", cardClock);
    params::RegisterMoneyResolver(params::moneykind::kRefund,
                                  checkout::RefundResolver([this] { return &prompt; }, {}, {}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Tender);
        auto original = Original({{100, 6}}, {{c.Tender, 6}}, c.OriginalNo);
        original->SystemBookCode = "4021";
        original->GetPaymentArray()->GetItems(0)->PaymentAcctNO = "BUYER-1";
        original->GetPaymentArray()->GetItems(0)->PaymentPoint = 6;
        auto refund = Refund(*original, {0}, {{c.Tender, -6}});
        refund->OrderNo = std::string("R") + c.OriginalNo;
        checkout::RefundFlowParts parts = Parts();
        parts.MallRefund = [&cards](const std::string &, const std::string &originalNo) {
            return checkout::RefundMallPoints(*cards, "4021", originalNo);
        };
        parts.RefundGoldBeans = [this](const model::TPosOrder &from, const model::TPayment &tender) {
            return checkout::RefundGoldBeanTender(*services::rpc::CoGiftRpcService::Create(till.callers), from, tender);
        };
        const auto booked = [&] { return server.Tenant("4021").Ledger(c.Ledger).EntriesOf("refund").size(); };
        const std::string told = core::Format(
            "%s退款[%s]金额[6.00]元结果未知，请勿重复退款（系统无法自动核实，请核实后处理）。", c.Tender, c.OriginalNo);

        TenantFault lost{TenantFault::Kind::DropBeforeReply};
        lost.AfterEffect = true;
        server.PlanFault(c.Method, lost);
        prompt.ExpectMessage(told);
        EXPECT_FALSE(checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm());
        EXPECT_EQ(booked(), 1u);
        EXPECT_EQ(refunds.Read(c.OriginalNo)->Channels.at(0).Stage, params::TMoneyStage::Unknown);

        // the login: named once, in its one message, with its number and amount, as one the
        // till cannot check
        prompt.Expect(PromptKind::LongMessage);
        (void)params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &prompt);
        EXPECT_THAT(prompt.Shown().back().text, HasSubstr(core::Format("单号[%s]金额[6.00]", c.OriginalNo)));
        EXPECT_THAT(prompt.Shown().back().text, HasSubstr("（系统无法自动核实，请核实后处理）"));

        const std::size_t sends = Calls(c.Method);
        prompt.Expect(PromptKind::ConfirmThreeAnswers).Answer(2);
        EXPECT_FALSE(checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm());
        EXPECT_EQ(Calls(c.Method), sends) << "never sent again before the cashier checked it";
        prompt.Expect(PromptKind::ConfirmThreeAnswers).Answer(1);
        EXPECT_TRUE(checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm());
        EXPECT_EQ(Calls(c.Method), sends);
        EXPECT_EQ(booked(), 1u) << "refunded once";
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_no = '" + refund->OrderNo + "'"), 1);
        EXPECT_FALSE(refunds.Read(c.OriginalNo));
        EXPECT_TRUE(prompt.AllAnswered());
    }
    params::UnregisterMoneyResolver(params::moneykind::kRefund);
}

} // namespace refund_flow
} // namespace checkouttest
