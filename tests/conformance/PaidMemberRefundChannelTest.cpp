// A paid membership's online payout through the till's own channel refund, over real HTTP at the
// payment service of the member centre's fake centre: a refund that never left the till (nothing
// listening at the service's address) gave nothing back and is refused at once, without a
// read-back, its entry gone and the cashier told in the till's words; a refund whose reply was
// cut while it was sent may have gone back and stays open under its number.
#include "OnlinePayFixture.h"
#include "PaidMembershipFixture.h"
#include "jsonrpc/LoopbackHelpers.h"
#include "services/jsonrpc/HttpPost.h"
#include "shell/wiring/CardDetailWiring.h"

#include <gtest/gtest.h>

namespace conformance {
namespace {

using testsupport::PromptKind;

class PaidMemberRefundChannelTest : public cardstest::PurchaseRefundTest
{
protected:
    void SetUp() override
    {
        cardstest::PurchaseRefundTest::SetUp();
        server.Tenant("4021").SetDataSet("allpayParam", {{"AppID", params::testing::kAppId},
                                                         {"Secret", params::testing::kSecret},
                                                         {"levelSign", false}});
        pay.PointAt(center.Port());
    }

    //! The refund list over the till's own channel refund and its read-back.
    std::unique_ptr<cards::PurchaseRefundModel> ListOverTheChannel()
    {
        listParts = RefundParts();
        listParts.RefundOnline = [this](model::TPosOrder &order, const std::string &type, const std::string &refundNo) {
            params::OnlinePayQueries queries = pay.Queries();
            return shell::RefundOnlineUnderNumber(queries, order, type, refundNo);
        };
        listParts.ReadBackRefund = [this](const std::string &payNo, const std::string &refundNo) {
            ++readBacks;
            return pay.Queries().ReadBackRefund(payNo, refundNo);
        };
        listMember = Member(501, nullptr);
        auto list = std::make_unique<cards::PurchaseRefundModel>(listParts, *listMember);
        list->Show();
        return list;
    }

    params::testing::OnlinePayTill pay;
    int readBacks = 0;
};

TEST_F(PaidMemberRefundChannelTest, APayoutThatNeverLeftTheTillIsRefusedAtOnceAndACutReplyStaysOpen)
{
    struct Case
    {
        const char *Name;
        bool NothingListens;
        std::size_t Open;
    };
    // the first payout is refused, so the second refunds the same purchase under the same number
    Bought("L8", 99, "支付宝", "L8Y");
    for (const Case c : {Case{"nothing listening", true, 0}, Case{"the reply cut while it is sent", false, 1}}) {
        SCOPED_TRACE(c.Name);
        readBacks = 0;
        if (c.NothingListens)
            pay.PointAt(services::testing::ClosedLoopbackPort());
        else
            server.PlanFault("payRpc.refund", {fakecenter::TenantFault::Kind::DropConnection});
        auto list = ListOverTheChannel();
        prompt.ExpectConfirm("本次退款金额为99.00元，付款方式为支付宝, 确认要退款吗？").Answer(true);
        if (c.NothingListens)
            prompt.Expect(PromptKind::SystemBox, std::string("支付宝退款失败[") + services::kNotSentText + "]")
                .WithCaption("提示");
        else
            prompt.ExpectMessage("付费会员退款[L8YA]金额[99.00]结果获取异常，请到交易查询中确认结果！");
        EXPECT_FALSE(list->Refund());
        EXPECT_EQ(readBacks, 0) << "nothing read back of a refund that never left, nor of one kept open";
        EXPECT_EQ(cardJournal.Files().size(), c.Open);
        EXPECT_EQ(Refunds(), 0u);
        EXPECT_EQ(Calls("CustomerRPC.refundPurchase"), 0u) << "the purchase stays as it was at the centre";
        if (c.NothingListens)
            EXPECT_EQ(server.Tenant("4021").Ledger("allpay").Count("refund"), 0u);
        pay.PointAt(center.Port());
        server.ClearFaults();
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace conformance
