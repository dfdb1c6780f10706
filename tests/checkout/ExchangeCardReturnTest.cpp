// A count-card order's refund against the member centre's ledger "exchange": the returned units
// go back to the card once under the refund's relation number, with the split money answered;
// an order without a card is refused with its text; a reply lost is unknown, and the centre's
// answer to the same number sent again proves the first.
#include "CheckoutFixture.h"
#include "OnlinePayFixture.h"
#include "ScriptedDialogs.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/rpc/MemberRpcService.h"
#include "shell/wiring/ExchangeCardReturn.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using params::testing::OnlinePayTill;

class ExchangeCardReturnTest : public TenderTest
{
protected:
    ExchangeCardReturnTest()
        : server(center)
    {
        server.Tenant("4021");
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        till.callers.Callers[services::TJsonCallerKind::Crm] = &till.centre;
    }

    shell::ExchangeReturnPlace Place() const
    {
        return {"4021", 7, "20240301", 3, "MAC-1", "张三"};
    }

    //! `sentBefore`: an earlier send of the same return may have reached the centre.
    services::TPeerOutcome Return(const model::TPosOrder &order, const model::TPosOrder *refund, double &money,
                                  bool sentBefore = false)
    {
        const auto members = services::rpc::CoMemberRpcService::Create(till.callers);
        return shell::ReturnExchangeCardConsume(*members, Place(), order, refund, money, sentBefore);
    }

    fakecenter::PeerLedger &Ledger() { return server.Tenant("4021").Ledger("exchange"); }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    OnlinePayTill till;
};

TEST_F(ExchangeCardReturnTest, TheRefundsUnitsGoBackToTheCardOnceWithTheSplitMoney)
{
    server.Tenant("4021").SetDataSet("exchangeCardPrices", {{"EC-9", 2.5}});
    auto original = MakeOrder({{100, 10}, {200, 10}});
    original->OrderNo = "S3001";
    original->CustomerId = "M-1";
    original->GetPosOrderDetailArray()->GetItems(0)->OrderDetailAmount = 2;
    original->GetPosOrderDetailArray()->GetItems(1)->ItemGradeNum = 4;
    model::TPayment &tender = Pay(*original, "次卡兑换", 20);
    tender.PaymentBillNo = "EC-9";
    auto refund = MakeOrder({{100, -10}});
    refund->OrderNo = "R3001";
    model::TPosOrderDetail *line = refund->GetPosOrderDetailArray()->GetItems(0);
    line->OrderDetailAmount = 2.6;
    model::TPosOrderDetail *other = refund->GetPosOrderDetailArray()->Add();
    other->OrderDetailType = "次卡兑换";
    other->ItemNum = 900;
    model::TPosOrderDetail *graded = refund->GetPosOrderDetailArray()->Add();
    graded->OrderDetailType = "商品项目";
    graded->ItemNum = 200;
    graded->ItemGradeNum = 4;
    graded->OrderDetailAmount = 1;

    double money = 0;
    const services::TPeerOutcome returned = Return(*original, refund.get(), money);
    ASSERT_TRUE(returned.IsDone()) << returned.Reason;
    EXPECT_EQ(returned.Proof.Number, "S3001R");
    EXPECT_DOUBLE_EQ(money, 7.5);
    ASSERT_EQ(Ledger().Count("antiConsume"), 1u);
    const auto entry = Ledger().Find("antiConsume", "S3001R");
    ASSERT_TRUE(entry);
    const nlohmann::json &sent = entry->Request;
    EXPECT_EQ(sent.at("cardId"), "EC-9");
    EXPECT_EQ(sent.at("customerId"), "M-1");
    EXPECT_EQ(sent.at("originalOrderNo"), "S3001");
    EXPECT_EQ(sent.at("branchNum"), "7");
    EXPECT_EQ(sent.at("shiftTableNum"), "3");
    EXPECT_EQ(sent.at("shiftTableBizday"), "20240301");
    EXPECT_EQ(sent.at("terminalId"), "MAC-1");
    EXPECT_EQ(sent.at("operator"), "张三");
    EXPECT_EQ(sent.at("times"), 3);
    const nlohmann::json &lines = sent.at("offlineItemNumDTOS").at("list");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("itemNum"), 100);
    EXPECT_FALSE(lines[0].contains("itemGradeNum"));
    EXPECT_EQ(lines[0].at("detailTimes"), 2);
    EXPECT_EQ(lines[1].at("itemGradeNum"), 4);
    EXPECT_EQ(lines[1].at("detailTimes"), 1);

    // the same refund again: the centre's answer that it took the number back proves the first,
    // and nothing more is booked
    money = 0;
    EXPECT_TRUE(Return(*original, refund.get(), money, true).IsDone());
    EXPECT_EQ(Ledger().Count("antiConsume"), 1u);
}

//! The centre holds a return under the number already when the till sends its first (another
//! till's refund of the same original): its answer that it took the number back proves nothing
//! of this return, which is refused in the till's words; after a send that may have reached it,
//! the same answer is that send's proof.
TEST_F(ExchangeCardReturnTest, TheTakenBackAnswerToAFirstSendIsAnotherReturnsNumberAndRefused)
{
    auto original = MakeOrder({{100, 10}});
    original->OrderNo = "S3201";
    Pay(*original, "次卡兑换", 10).PaymentBillNo = "EC-9";
    fakecenter::PeerLedgerEntry other;
    other.Kind = "antiConsume";
    other.Key = "S3201C";
    other.State = "returned";
    ASSERT_TRUE(Ledger().Add(other));
    double money = 0;
    const services::TPeerOutcome first = Return(*original, nullptr, money);
    EXPECT_TRUE(first.IsRefused()) << "a first send answered as if it had been taken back";
    EXPECT_EQ(first.Reason, "次卡退货失败：会员中心已有单号[S3201C]的其他退货，本次退货未入账");
    EXPECT_EQ(Ledger().Count("antiConsume"), 1u);

    const services::TPeerOutcome resent = Return(*original, nullptr, money, true);
    ASSERT_TRUE(resent.IsDone()) << resent.Reason;
    EXPECT_EQ(resent.Proof.Number, "S3201C");
}

//! A return whose reply was lost is unknown, never a refusal, and is told in the till's words
//! with its relation number; sent again under that number, the centre's duplicate answer (or its
//! booking, when the first never reached it) completes it, the units given back once.
TEST_F(ExchangeCardReturnTest, ALostReplyIsUnknownAndTheSameNumberAgainSettlesIt)
{
    using K = fakecenter::TenantFault::Kind;
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked ? "booked before the reply was lost" : "lost on its way");
        auto original = MakeOrder({{100, 10}});
        original->OrderNo = booked ? "S3101" : "S3102";
        Pay(*original, "次卡兑换", 10).PaymentBillNo = "EC-9";
        bool sent = false;
        for (const K kind : {K::DropBeforeReply, K::CutBody, K::Http502}) {
            fakecenter::TenantFault fault{kind};
            fault.AfterEffect = booked && kind != K::Http502;
            server.PlanFault("ExchangeCardRPC.antiConsume", fault);
            double money = 0;
            const services::TPeerOutcome lost = Return(*original, nullptr, money, sent);
            sent = true;
            EXPECT_TRUE(lost.IsUnknown()) << lost.Reason;
            EXPECT_EQ(lost.Reason, "次卡退货[" + original->OrderNo
                                       + "C]结果未知，请勿重复退款，再次办理时将按此单号向会员中心核实。");
        }
        double money = 0;
        const services::TPeerOutcome again = Return(*original, nullptr, money, true);
        ASSERT_TRUE(again.IsDone()) << again.Reason;
        EXPECT_EQ(again.Proof.Number, original->OrderNo + "C");
        EXPECT_EQ(Ledger().Count("antiConsume"), booked ? 1u : 2u) << "given back once per order";
    }
}

TEST_F(ExchangeCardReturnTest, TheCashTendersCardComesFirstAndAnOrderWithoutOneIsRefused)
{
    auto original = MakeOrder({{100, 10}});
    original->OrderNo = "S3002";
    Pay(*original, "次卡兑换", 10).PaymentBillNo = "EC-2";
    double money = 0;
    auto bare = MakeOrder({{100, 10}});
    bare->OrderNo = "S3003";
    Pay(*bare, "次卡兑换", 10);
    const services::TPeerOutcome refused = Return(*bare, nullptr, money);
    EXPECT_TRUE(refused.IsRefused());
    EXPECT_EQ(refused.Reason, "单据无次卡信息，无法退款");
    EXPECT_EQ(Ledger().Count("antiConsume"), 0u);

    Pay(*original, "现金", 0).PaymentBillNo = "EC-1";
    ASSERT_TRUE(Return(*original, nullptr, money).IsDone());
    EXPECT_DOUBLE_EQ(money, 0);
    const auto entry = Ledger().Find("antiConsume", "S3002C");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Request.at("cardId"), "EC-1");
    EXPECT_EQ(entry->Request.at("times"), 1);
}

} // namespace
} // namespace checkouttest
