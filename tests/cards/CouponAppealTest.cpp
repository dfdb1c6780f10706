// The appeal of a refunded card deposit and the cancel of the platform coupon that paid it,
// through the real platform and coupon-centre clients against the tenant server on loopback.
#include "LoopbackCaller.h"
#include "cards/detail/CouponAppeal.h"
#include "core/SecretMask.h"
#include "core/Logging.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace cards {
namespace {

using nlohmann::json;
using testsupport::PromptKind;
using ::testing::HasSubstr;
using ::testing::Not;

const core::TDateTime kNow = core::StrToDateTime("2024-05-06 10:30:00");

class CouponAppealTest : public ::testing::Test
{
protected:
    CouponAppealTest()
        : server(center)
    {
        core::InitLogging(logDir.Path(), core::LogLevel::Info);
        server.Tenant("4020");
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        services::rpc::ForgetMeituanAuthWay();
        DepositCouponClients clients;
        clients.Platforms = services::rpc::CoPlatformCoupons::Create(*callers);
        clients.Issuers = services::rpc::CoCouponIssuers::Create(*callers);
        parts = DepositCouponCancelOver(clients, prompt, clock, sleeper, "4020", 5);
    }
    ~CouponAppealTest() override
    {
        services::rpc::ForgetMeituanAuthWay();
        core::ShutdownLogging();
    }

    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }
    std::size_t Calls(const std::string &method) const { return server.JournalOf(method).size(); }
    std::string LogText() const
    {
        std::ifstream in(core::LogFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    //! A reversal of a deposit paid by a platform coupon, made `minutesAgo` before now.
    static std::unique_ptr<model::TCardDeposit> Reversal(const std::string &memo, int minutesAgo,
                                                         const std::string &code = "123456789012")
    {
        auto deposit = std::make_unique<model::TCardDeposit>();
        deposit->SystemBookCode = "4020";
        deposit->BranchNum = 5;
        deposit->DepositFid = "A2405060001";
        deposit->DepositAntiFid = "2405060001";
        deposit->DepositPaymentTypeName = "会员卡储值券";
        deposit->DepositMemo = memo;
        deposit->DepositBillref = code;
        deposit->DepositDate = core::IncMinute(kNow, -minutesAgo);
        return deposit;
    }

    //! A platform coupon the platform redeemed for an order.
    void RedeemedAt(const std::string &platform, const std::string &code = "123456789012")
    {
        Tenant().SetDataSet("platformCoupons",
                            json::array({{{"code", code}, {"platform", platform}, {"relateOrderNo", "O1"}}}));
    }

    testsupport::TempDir logDir;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    core::FixedClock clock{kNow};
    testsupport::RecordingSleeper sleeper;
    testsupport::ScriptedPrompt prompt;
    DepositCouponCancelParts parts;
};

TEST_F(CouponAppealTest, RefusalsComeBeforeAnyCall)
{
    const auto notReversal = Reversal("美团券", 5);
    notReversal->DepositAntiFid.clear();
    const auto otherPayment = Reversal("美团券", 5);
    otherPayment->DepositPaymentTypeName = "现金";
    const auto late = Reversal("美团券", 60);
    const auto noPlatform = Reversal("普通券", 5);
    struct Case
    {
        const model::TCardDeposit *deposit;
        const char *text;
    };
    for (const Case &c : {Case{nullptr, "请先选择单据！"},
                          Case{notReversal.get(), "请选择退款卡存款单据！"},
                          Case{otherPayment.get(), "只有储值券存款单据才能申述处理！"},
                          Case{late.get(), "第三方券退券已超过 1小时，无法退券！"},
                          Case{noPlatform.get(), "非第三方券，无法退券！"}}) {
        prompt.ExpectMessage(c.text);
        EXPECT_FALSE(AppealDepositCoupon(c.deposit, parts)) << c.text;
    }
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 0u);
    EXPECT_EQ(Calls("BizJsonRPC.getMeiTuanAuthWay"), 0u);
}

TEST_F(CouponAppealTest, EachPlatformIsCancelledAtItsOwnName)
{
    struct Case
    {
        const char *memo;
        const char *platform;
        int grouponType;
    };
    for (const Case &c : {Case{"快手团购券", "快手", 0}, Case{"抖音券", "抖音V2", 0}, Case{"支付宝券", "支付宝", 0}}) {
        RedeemedAt(c.platform);
        const auto deposit = Reversal(c.memo, 5);
        prompt.ExpectMessage("退券成功！");
        EXPECT_TRUE(AppealDepositCoupon(deposit.get(), parts)) << c.memo;
        const json sent = server.JournalOf("BizJsonRPC.cancelConsumeTicket").back().Params.at(0);
        EXPECT_EQ(sent.at("teamType"), c.platform);
        EXPECT_EQ(sent.at("grouponType"), c.grouponType);
        EXPECT_EQ(sent.at("ticketPrintNum"), "123456789012");
    }
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_THAT(LogText(), Not(HasSubstr("123456789012"))) << "the coupon code never whole in the log";

    // The platform refuses: the cashier reads its reason.
    Tenant().SetDataSet("platformCoupons", json::array());
    const auto deposit = Reversal("快手团购券", 5);
    prompt.Expect(PromptKind::SystemBox).WithCaption("警告");
    EXPECT_FALSE(AppealDepositCoupon(deposit.get(), parts));
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("第三方券退券失败："));
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("券未核销，不能撤销"));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponAppealTest, MeituanByItsAuthorisation)
{
    // Without the retail way the platform is asked first whether the cancel may go.
    Tenant().SetDataSet("meituanAuthWay", "OPEN");
    RedeemedAt("美团");
    Tenant().SetDataSet("consumedTickets", {{"123456789012", false}});
    const auto deposit = Reversal("美团券", 30);
    prompt.Expect(PromptKind::SystemBox, "第三方券退券失败：美团券不支持退款!").WithCaption("警告");
    EXPECT_FALSE(AppealDepositCoupon(deposit.get(), parts));
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 0u);

    Tenant().SetDataSet("consumedTickets", {{"123456789012", true}});
    prompt.ExpectMessage("退券成功！");
    EXPECT_TRUE(AppealDepositCoupon(deposit.get(), parts));
    EXPECT_EQ(server.JournalOf("BizJsonRPC.cancelConsumeTicket").back().Params.at(0).at("grouponType"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponAppealTest, RetailMeituanOnlyWithinTenMinutes)
{
    Tenant().SetDataSet("meituanAuthWay", "RETAIL");
    RedeemedAt("美团");
    const auto late = Reversal("美团券", 10);
    prompt.ExpectMessage("美团券不允许撤销，已超过反核销时间！");
    EXPECT_FALSE(AppealDepositCoupon(late.get(), parts));
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 0u);

    const auto recent = Reversal("美团券", 9);
    EXPECT_TRUE(AppealDepositCoupon(recent.get(), parts)) << "cancelled without a word";
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 1u);
    EXPECT_EQ(Calls("BizJsonRPC.queryConsumedTicket"), 0u);
    EXPECT_EQ(Calls("BizJsonRPC.getMeiTuanAuthWay"), 1u) << "the answer is kept";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponAppealTest, OwnStoredValueCouponIsReversedAtTheCentreWithThreeAttempts)
{
    Tenant().SetDataSet("centreTickets",
                        json::array({{{"printNum", "SV0001"}, {"uuid", "UUID-77"}, {"stateCode", 3}, {"orderNo", "2405060001"}}}));
    const auto deposit = Reversal("储值券", 5, "UUID-77");
    prompt.ExpectMessage("退券成功！");
    EXPECT_TRUE(AppealDepositCoupon(deposit.get(), parts));
    EXPECT_EQ(Tenant().DataSet("centreTickets")[0].at("stateCode"), 1);
    EXPECT_EQ(Tenant().DataSet("centreTickets")[0].at("refundOrderNo"), "A2405060001");

    // Refused three times: handed to the back office, never "退券成功！".
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(AppealDepositCoupon(deposit.get(), parts));
    EXPECT_EQ(Calls("BizJsonRPC.antiUsedTicket"), 4u);
    EXPECT_EQ(sleeper.Pauses().size(), 2u);
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("远程消费券[UUID-77]使用失败，请登录后台手工核销！"));
    EXPECT_THAT(LogText(), HasSubstr("消费券[***D-77]远程第[3]次使用失败"));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace cards
