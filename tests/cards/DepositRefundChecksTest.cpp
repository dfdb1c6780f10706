// The checks of a card deposit refund in the order the cashier meets them, with the gift
// coupons and the centre's refundable amount read through the real clients against the tenant
// server on loopback.
#include "LoopbackCaller.h"
#include "cards/detail/DepositRefundChecks.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/CardLedger.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "services/rpc/MarketActionRpc.h"
#include "services/rpc/MemberRpcService.h"
#include "support/ScriptedPrompt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cards {
namespace {

using nlohmann::json;
using testsupport::PromptKind;

// Runs the deposit refund check against a passing card and deposit, then spoils single values to
// see which refusal comes out. The fixture wires the check's parts to a scripted prompt, a clock
// fixed at this moment and two clients that call the tenant server over loopback. A test changes
// the input, scripts the prompts it expects and calls CheckDepositRefund, which yields a plan when
// the refund may go on and an empty result when it may not. The last test needs none of this
// wiring: it builds the reversal record from a deposit, a card and a context, and compares its
// fields.
const core::TDateTime kRefundNow = core::StrToDateTime("2024-05-06 10:30:00");

class DepositRefundChecksTest : public ::testing::Test
{
protected:
    // The port is known only once the centre has started, so the caller is built after Start, and
    // the two clients after the caller they are created over.
    DepositRefundChecksTest()
        : server(center)
    {
        server.Tenant("4020");
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        members = services::rpc::CoMemberRpcService::Create(*callers);
        actions = services::rpc::CoMarketActionRemote::Create(*callers);
        parts.Prompt = &prompt;
        parts.Clock = &clock;
        // This and the next callback read their flags when the check calls them, so a test can
        // change a flag after construction without wiring the parts again.
        parts.CheckRefundRight = [this] { return rightGranted; };
        parts.IsMeituanRetailAuthWay = [this] { return retailMeituan; };
        parts.ReadCentralDeposit = [this](const std::string &fid) { return members->ReadDeposit("4020", fid); };
        parts.ReadGiftCoupons = [this](const std::string &fid) {
            return services::rpc::RemoteFindTicketsByDepositFid(*actions, "4020", fid);
        };

        Reset();
    }

    //! The card of 150 (20 of it gifts) and its cash deposit of 100 in this shift, 30 minutes old.
    void Reset()
    {
        // The input holds plain pointers to the card and the deposit, so both must be set again
        // whenever these objects are replaced. Reset leaves rightGranted, the prompt's script and
        // the tenant's data as they are; a test that changes those carries the change on.
        card = std::make_unique<model::TCardUser>();
        card->CardUserNum = 9;
        card->CardUserDeadline = core::StrToDateTime("2024-05-06 00:00:00");
        model::TCardBalance *balance = card->GetCardBalance();
        // 150 less 20 of gifts leaves a principal of 130, the limit the cash refund is measured
        // against.
        balance->CardBalanceMoney = 150;
        balance->CardBalancePresentMoney = 20;
        deposit = std::make_unique<model::TCardDeposit>();
        deposit->SystemBookCode = "4020";
        deposit->DepositFid = "2405060001";
        deposit->DepositCustNum = 9;
        deposit->DepositMoney = 100;
        // Cash of 90 in a deposit of 100 makes a gift part of 10, which the card's 20 of present
        // money covers, so the unchanged input raises no question about gifts.
        deposit->DepositCash = 90;
        deposit->DepositPaymentTypeName = "现金";
        deposit->ShiftTableNum = 2;
        deposit->ShiftTableBizday = "20240506";
        deposit->DepositDate = core::StrToDateTime("2024-05-06 10:00:00");
        input = DepositRefundCheckInput();
        input.Deposit = deposit.get();
        input.Card = card.get();
        input.Points = 50;
        input.ShiftTableNum = 2;
        input.ShiftTableBizday = "20240506";
        retailMeituan = false;
    }

    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }

    //! The refusal shown for the input as it stands; "" when the refund may go on.
    std::string Refusal()
    {
        // The count taken before the call tells a refusal that showed a message from one that
        // showed nothing. Without it, a silent refusal would return the text left by an earlier
        // case.
        const std::size_t before = prompt.Shown().size();
        const auto plan = CheckDepositRefund(input, parts);
        if (plan)
            return {};
        return prompt.Shown().size() > before ? prompt.Shown().back().text : std::string("(nothing shown)");
    }

public:
    // These members are public because the case lambdas reach them through a reference to the
    // fixture class, and C++ does not let a derived test class use protected members through its
    // base type.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    // Declared before the clients created over it, so it is destroyed after them.
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<services::rpc::IMemberRpcService> members;
    std::unique_ptr<services::rpc::IMarketActionRemote> actions;
    core::FixedClock clock{kRefundNow};
    testsupport::ScriptedPrompt prompt;
    bool rightGranted = true;
    bool retailMeituan = false;
    std::unique_ptr<model::TCardUser> card;
    std::unique_ptr<model::TCardDeposit> deposit;
    DepositRefundCheckInput input;
    DepositRefundCheckParts parts;
};

TEST_F(DepositRefundChecksTest, TheRecordChecksRefuseInTheirOrder)
{
    struct Case
    {
        const char *name;
        std::function<void(DepositRefundChecksTest &)> change;
        const char *refusal;
    };
    // Limits are hit just past or exactly at their edge: 151 against a balance of 150, 51 points
    // against 50, a coupon deposit made exactly 60 minutes ago, another exactly 10 minutes ago.
    // The shift must match in both number and business day, so shift 2 of the day before is
    // refused too. In the last case 131 of cash exceeds the principal of 130, while the deposit of
    // 140 still fits the balance of 150 and so gets past the balance check.
    const Case cases[] = {
        {"no row", [](auto &t) { t.input.Deposit = nullptr; }, "请先选择单据！"},
        {"deadline passed", [](auto &t) {
             t.input.CardTypeWithDeadline = true;
             t.card->CardUserDeadline = core::StrToDateTime("2024-05-05 00:00:00");
         }, "当前消费卡用户已过有效期，不能继续使用！"},
        {"balance short", [](auto &t) { t.deposit->DepositMoney = 151; }, "卡内余额不足，无法退款"},
        {"points short", [](auto &t) { t.deposit->DepositPoint = 51; }, "卡内积分不足，无法退款"},
        {"nothing deposited", [](auto &t) { t.deposit->DepositMoney = 0; }, "该订单储值金额小于零，无法退款"},
        {"points deposit", [](auto &t) { t.deposit->DepositPaymentTypeName = "积分"; }, "积分储值，无法退款"},
        {"refunded", [](auto &t) { t.deposit->DepositRepealed = true; }, "该储值单据已退款，无法再次退款"},
        {"previous shift", [](auto &t) { t.deposit->ShiftTableNum = 1; }, "非本班次的存款，无法退款"},
        {"another day's shift", [](auto &t) { t.deposit->ShiftTableBizday = "20240505"; }, "非本班次的存款，无法退款"},
        {"coupon deposit an hour old", [](auto &t) {
             t.deposit->DepositPaymentTypeName = "会员卡储值券";
             t.deposit->DepositDate = core::StrToDateTime("2024-05-06 09:30:00");
         }, "储值时间已超过 1小时，无法退款处理！"},
        {"retail Meituan after ten minutes", [](auto &t) {
             t.deposit->DepositPaymentTypeName = "会员卡储值券";
             t.deposit->DepositMemo = "美团券";
             t.deposit->DepositDate = core::StrToDateTime("2024-05-06 10:20:00");
             t.retailMeituan = true;
         }, "美团券不允许撤销，已超过反核销时间！"},
        {"cash above the principal", [](auto &t) { t.deposit->DepositCash = 131; t.deposit->DepositMoney = 140; },
         "付款金额退款不允许大于本金[130.00]！"},
    };
    for (const Case &c : cases) {
        // Each case starts again from the passing input, so an earlier change cannot cause a later
        // refusal.
        Reset();
        c.change(*this);
        // The message is scripted before the check runs, since the prompt is called from inside
        // it.
        prompt.ExpectMessage(c.refusal);
        EXPECT_EQ(Refusal(), c.refusal) << c.name;
    }
    Reset();
    EXPECT_TRUE(prompt.AllAnswered());

    // The deadline day itself still counts; the deposit as it stands passes.
    input.CardTypeWithDeadline = true;
    // The card's deadline is midnight at the start of the refund's day, 10 hours and 30 minutes
    // before the fixed clock, and it still passes: the day is compared, not the moment.
    EXPECT_EQ(Refusal(), "");
    // Reset does not restore this flag, so this step comes last.
    rightGranted = false;
    EXPECT_EQ(Refusal(), "(nothing shown)") << "the right's own refusal is the rights check's";
}

TEST_F(DepositRefundChecksTest, GiftCouponsAndTheGiftMoney)
{
    // The coupons are filed under the deposit's number with "A" appended, 2405060001A for
    // 2405060001. Both are counted in the plan, and neither state 1 nor state 5 raises a question.
    Tenant().SetDataSet("grantedCoupons",
                        json::array({{{"depositFid", "2405060001A"}, {"ticketSendDetailPrintNum", "G1"},
                                      {"state", {{"stateCode", 1}, {"stateName", "可用"}}}},
                                     {{"depositFid", "2405060001A"}, {"ticketSendDetailPrintNum", "G5"},
                                      {"state", {{"stateCode", 5}, {"stateName", "作废"}}}}}));
    auto plan = CheckDepositRefund(input, parts);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->GiftCoupons->Count(), 2);
    EXPECT_DOUBLE_EQ(plan->Principal, 130);

    // A used gift coupon: refused by the parameter, else the cashier decides.
    json coupons = Tenant().DataSet("grantedCoupons");
    coupons.push_back({{"depositFid", "2405060001A"}, {"ticketSendDetailPrintNum", "G3"},
                       {"state", {{"stateCode", 3}, {"stateName", "已核销"}}}});
    Tenant().SetDataSet("grantedCoupons", coupons);
    input.DisableCancelDepositWithCoupon = true;
    prompt.ExpectMessage("赠券已核销的存款单，不允许退款！");
    EXPECT_FALSE(CheckDepositRefund(input, parts));
    input.DisableCancelDepositWithCoupon = false;
    prompt.ExpectConfirm("原单赠券已核销，是否继续退款？").Answer(false);
    EXPECT_FALSE(CheckDepositRefund(input, parts));
    // Two answers are queued for the one call below: agreeing to go on despite the used coupon
    // leads to the gift money question. The earlier calls did not reach that question with a
    // shortage, as their gift part was 10; now it is 100 - 70 = 30, and the principal would have
    // to cover 10.
    prompt.ExpectConfirm("原单赠券已核销，是否继续退款？").Answer(true);
    // gift 30 against 20 of present money: the principal makes up the rest if the cashier agrees
    deposit->DepositCash = 70;
    prompt.ExpectConfirm("储值卡赠金[20.00]不足，是否用本金[130.00]补足？").Answer(false);
    EXPECT_FALSE(CheckDepositRefund(input, parts));
    EXPECT_TRUE(prompt.AllAnswered());

    // A failed read of the coupons refuses the refund. It is not taken as a deposit without
    // coupons, which would let used ones go unnoticed.
    server.PlanFault("BizJsonRPC.findTicketSendDetailByDepositFid",
                     {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "赠券服务维护"});
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(CheckDepositRefund(input, parts));
    EXPECT_THAT(prompt.Shown().back().text, ::testing::HasSubstr("查询存款赠券失败["));
}

TEST_F(DepositRefundChecksTest, TheCentresRefundableAmountBoundsTheRefund)
{
    // the centre's own record of the deposit, with what of it may still be refunded
    fakecenter::PeerLedgerEntry booked;
    // The entry is keyed by the deposit's number, the one ReadCentralDeposit asks for. Its
    // refundable 60 is less than its deposit of 100, so the two amounts cannot be confused.
    booked.Kind = "deposit";
    booked.Key = "2405060001";
    booked.State = "booked";
    booked.Request = {{"depositFid", "2405060001"}, {"depositMoney", 100}, {"depositRefundableMoney", 60}};
    ASSERT_TRUE(Tenant().Ledger(fakecenter::cards::kCardLedger).Add(booked));
    input.CardInitDepositTenant = true;
    prompt.ExpectMessage("当前存款单据存款金额退款金额不允许大于金额[60.00]！");
    EXPECT_FALSE(CheckDepositRefund(input, parts));
    // A refund equal to the refundable 60 is allowed; only more than that is refused. Cash of 50
    // keeps the gift part at 10, within the card's present money.
    deposit->DepositMoney = 60;
    deposit->DepositCash = 50;
    EXPECT_TRUE(CheckDepositRefund(input, parts));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(DepositRefundChecksTest, TheReversalTakesTheDepositBackFromTheCard)
{
    card->CardUserPrintedNum = "P9";
    card->CardUserPhysicalNum = "3344";
    card->CardUserDepositCount = 4;
    deposit->DepositPoint = 5;
    // Differs from the context's branch 5, so the checks below show that the reversal belongs to
    // the branch making the refund and not to the one that took the deposit.
    deposit->BranchNum = 8;
    DepositReversalContext context;
    context.Fid = "A2405060009";
    context.Now = kRefundNow;
    context.Operator = "收银员";
    context.BranchNum = 5;
    context.BranchName = "五号店";
    context.CustomerId = "41";
    const auto reversal = DepositReversal(*deposit, *card, context);
    EXPECT_EQ(reversal->DepositFid, "A2405060009");
    // The reversal has its own number and points back to the deposit it undoes through this field.
    EXPECT_EQ(reversal->DepositAntiFid, "2405060001");
    EXPECT_DOUBLE_EQ(reversal->DepositMoney, -100);
    EXPECT_DOUBLE_EQ(reversal->DepositCash, -90);
    EXPECT_DOUBLE_EQ(reversal->DepositPoint, -5);
    // Both balances are the card's as they stand before the reversal: 150 and 20, not 50 after
    // taking off the 100.
    EXPECT_DOUBLE_EQ(reversal->DepositBalance, 150);
    EXPECT_DOUBLE_EQ(reversal->DepositPresentBalance, 20);
    EXPECT_EQ(reversal->BranchNum, 5);
    EXPECT_EQ(reversal->DepositBranchName, "五号店");
    // The card's count of 4 goes up by one: a reversal counts as a further deposit record.
    EXPECT_EQ(reversal->DepositCount, 5);
    EXPECT_EQ(reversal->DepositType, "反存款");
    EXPECT_EQ(reversal->DepositPrintedNum, "P9");
    EXPECT_EQ(reversal->DepositPhysicalNum, "3344");
    EXPECT_EQ(reversal->CustomerId, "41");
    EXPECT_EQ(reversal->DepositDate, kRefundNow);
    EXPECT_EQ(reversal->ShiftTableNum, 2) << "the refunded deposit's shift, which is this one";
}

} // namespace
} // namespace cards
