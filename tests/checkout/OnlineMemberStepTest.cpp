// The member step of an online settlement: a palm device's new member registered with the
// device told the outcome, the payment box's payer id split off the code, and the cashier's
// question for a payer the till found no member for.
#include "CheckoutFixture.h"
#include "checkout/online/OnlineMemberStep.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace checkouttest {
namespace {

class OnlineMemberStepTest : public TenderTest
{
protected:
    checkout::online::TOnlineMemberPorts Ports()
    {
        checkout::online::TOnlineMemberPorts ports{prompt, {}};
        ports.PalmReady = true;
        ports.ReadPalmPhone = [this](const std::string &authorization, const std::string &openId) {
            asked.push_back(authorization + "/" + openId);
            return phone;
        };
        ports.ReadWeixinAppId = [this] { return appId; };
        ports.RegisterMember = [this](const std::string &app, const std::string &ph, const std::string &openId) {
            if (registerFails)
                throw std::runtime_error("会员中心不可用");
            registered.push_back(app + "/" + ph + "/" + openId);
            return memberId;
        };
        ports.SendPalmReply = [this](const std::string &body) { replies.push_back(nlohmann::json::parse(body)); };
        ports.AutoConfirm = [this](const std::string &question) {
            questions.push_back(question);
            return confirm;
        };
        ports.Members.ReadBuyerId = [](const std::string &) { return std::string(); };
        return ports;
    }

    std::string phone = "13800001111";
    std::string appId = "wx01";
    std::string memberId = "M77";
    bool registerFails = false;
    bool confirm = true;
    std::vector<std::string> asked, registered, questions;
    std::vector<nlohmann::json> replies;
};

TEST_F(OnlineMemberStepTest, APalmRegistrationTellsTheDeviceAndEndsOnEveryFailure)
{
    struct Case
    {
        const char *name;
        std::string phone;
        std::string appId;
        bool registerFails;
        std::string memberId;
        int end;
        int returnCode;
        std::string returnMessage;
        std::string userId;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a 10-digit phone", "1380000111", "wx01", false, "M77", 5, 999, "会员查询号码失败", "0",
         "创建会员失败, 未读取到手机号码，请重试！"},
        {"no member settings", "13800001111", "", false, "M77", 5, 999, "会员配置读取失败", "0",
         "创建会员失败, 未读取到Appid，请重试！"},
        {"the member centre fails", "13800001111", "wx01", true, "M77", 5, 999, "会员开通失败", "0",
         "创建会员失败，请重试"},
        {"no member made", "13800001111", "wx01", false, "", 5, 999, "会员开通失败", "0", "创建会员失败，请重试"},
        {"registered", "13800001111", "wx01", false, "M77", 0, 0, "", "M77", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        phone = c.phone;
        appId = c.appId;
        registerFails = c.registerFails;
        memberId = c.memberId;
        replies.clear();
        if (!c.shown.empty())
            prompt.ExpectMessage(c.shown);
        checkout::online::TOnlineMemberStep step(Ports());
        auto order = MakeOrder({{100, 50}});
        const checkout::TOnlineMemberStepResult result = step.Run(
            {*order, "134567890123456789,oPALM1,AUTH-1,S-9,\"M-1\"", "微信支付", true, true, 0, false});
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(result.End, c.end);
        EXPECT_EQ(result.PayCode, "134567890123456789");
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0]["session_id"], "S-9");
        EXPECT_EQ(replies[0]["msg_id"], "\"M-1\"");
        EXPECT_EQ(replies[0]["return_code"], c.returnCode);
        EXPECT_EQ(replies[0].value("return_msg", ""), c.returnMessage);
        EXPECT_EQ(replies[0]["user_id"], c.userId);
        EXPECT_EQ(replies[0]["is_member"], true);
    }
    EXPECT_EQ(asked.front(), "AUTH-1/oPALM1");
    EXPECT_EQ(registered, std::vector<std::string>({"wx01/13800001111/oPALM1", "wx01/13800001111/oPALM1"}));
}

TEST_F(OnlineMemberStepTest, APayerWithoutMemberIsConfirmedOnlyFromTheSaleScreen)
{
    struct Case
    {
        const char *name;
        bool ask;
        bool fromSaleScreen;
        bool confirm;
        int end;
        std::size_t questions;
    };
    const std::vector<Case> cases = {
        {"confirmed", true, true, true, 0, 1},
        {"refused", true, true, false, 2, 2},
        {"from the payment screen", true, false, false, 0, 2},
        {"the branch does not ask", false, true, false, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        confirm = c.confirm;
        checkout::online::TOnlineMemberPorts ports = Ports();
        ports.LookupOn = true;
        ports.AskForUnreadMember = c.ask;
        checkout::online::TOnlineMemberStep step(std::move(ports));
        auto order = MakeOrder({{100, 50}});
        const auto result = step.Run({*order, "284567890123456789", "微信支付", false, false, 0, c.fromSaleScreen});
        EXPECT_EQ(result.End, c.end);
        EXPECT_EQ(result.PayType, "支付宝");
        EXPECT_EQ(questions.size(), c.questions);
    }
    EXPECT_EQ(questions.front(), "未查询到会员，确定继续支付吗？");

    // the payment box's NFC code carries the payer's Alipay id after a comma
    checkout::online::TOnlineMemberStep step(Ports());
    auto order = MakeOrder({{100, 50}});
    const auto split = step.Run({*order, "284567890123456789,2088000111", "支付宝", true, false, 3, false});
    EXPECT_EQ(split.PayCode, "284567890123456789");
    EXPECT_EQ(split.End, 0);
}

} // namespace
} // namespace checkouttest
