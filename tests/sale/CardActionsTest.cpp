// The member-card actions of the sale screen as a table: the check each row makes first, the
// offline refusal, the deposit during a checkout, the recycling rights, the authorisation of
// the holder data, a cancelled medium, the points after a point exchange, the merged function,
// the electronic-card checkout; and the card data download over a recording synchronisation.
#include "MemberEntryFixture.h"

#include "params/rights/RightsChecks.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using testsupport::PromptKind;

//! The steps asked for, in order; `FailIn` names a step that raises.
class RecordingSync final : public ISyncProcess
{
public:
    std::vector<std::string> Steps;
    std::string FailIn;
    Progress Report;
    void SetProgress(Progress progress) override { Report = std::move(progress); }
    bool RemoteLogin() override { return Step("RemoteLogin"); }
    void DownloadCardExceptions() override
    {
        if (Report) {
            Report(0, "开始下载挂失会员卡");
            Report(60, "下载挂失会员卡 60%");
        }
        Step("DownloadCardExceptions");
    }
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &) override
    {
        Step("DownloadByCommand");
        return nullptr;
    }
    void EndSync() override { Step("EndSync"); }

private:
    bool Step(const std::string &name)
    {
        Steps.push_back(name);
        if (name == FailIn)
            throw core::Exception("同步服务器拒绝");
        return true;
    }
};

class RecordingAuthorizer final : public params::IAuthorizer
{
public:
    int Asked = 0;
    bool Grant = false;
    std::shared_ptr<const model::TAppUser> RequestTempAuthorization(const std::string &, const std::string &) override
    {
        ++Asked;
        if (!Grant)
            return nullptr;
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "店长";
        return user;
    }
};

class CardActionsTest : public MemberEntryTest
{
protected:
    CardActionsTest()
    {
        LogIn({"消费卡存款", "积分兑换", "积分转储值", "发卡", "POS修改卡信息", "续卡", "初始化卡", "会员卡回收"});
    }
    void Run(const std::string &name) { EXPECT_TRUE(Model().RunCardAction(name)) << name; }
};

TEST_F(CardActionsTest, EachRowChecksPracticeModeAndTheOnlineStateFirst)
{
    const std::vector<std::string> practiceFirst = {
        "actCardDeposit", "actCardQuery",  "actConsumePoint", "actPointToDeposit", "actPreConsumePoint",
        "actDeliverCard", "actCardOnlineDeliver", "actModifyCardInfo", "actCardRelat", "actCardReplace",
        "actInitCard",    "actCardRevoke", "actCardUnPay",    "actOnlineCardDeposit", "actOnlineCardQuery",
        "actOnlineCardPayment"};
    state.Practice = true;
    for (const std::string &name : practiceFirst) {
        SCOPED_TRACE(name);
        prompt.Expect(PromptKind::Tip, "当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
        Run(name);
    }
    state.Practice = false;
    state.Online = false;
    state.LocalData = true;
    for (const char *name : {"actCardDeposit", "actDeliverCard", "actCardReplace", "actCardRevoke",
                                     "actOnlineCardQuery", "actOnlineCardPayment", "actDownloadCard"}) {
        SCOPED_TRACE(name);
        prompt.Expect(PromptKind::Tip, "系统当前状态为[脱机]无法操作此功能，请稍候再试！");
        Run(name);
    }
    EXPECT_TRUE(screens.Opened.empty());
    EXPECT_FALSE(Model().RunCardAction("actPayment")) << "not a card action";
}

TEST_F(CardActionsTest, EachRowOpensItsScreenWithTheMedium)
{
    struct Case
    {
        const char *Action;
        std::vector<std::string> Opened;
        const char *Medium;
    };
    const std::vector<Case> cases = {
        {"actCardDeposit", {"ChooseCardStorage", "ShowCardDepositForm"}, "IC卡"},
        {"actCardQuery", {"ChooseCardStorage", "ShowCustomerQueryForm"}, "IC卡"},
        {"actPreConsumePoint", {"ChooseCardStorage", "ShowPreConsumePointForm"}, "IC卡"},
        {"actDeliverCard", {"ShowCardDeliverForm"}, ""},
        {"actModifyCardInfo", {"ChooseCardStorage", "ShowModifyCustInfoForm"}, "IC卡"},
        {"actCardRelat", {"ChooseCardStorage", "ShowRelatCardForm"}, "IC卡"},
        {"actCardReplace", {"ShowReplaceCardForm"}, ""},
        {"actCardRevoke", {"ShowCardRevokeForm"}, ""},
        {"actOnlineCardDeposit", {"ShowCardDepositForm"}, "电子卡"},
        {"actOnlineCardQuery", {"ShowCustomerQueryForm"}, "电子卡"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Action);
        screens.Opened.clear();
        screens.Media.clear();
        Run(c.Action);
        EXPECT_EQ(screens.Opened, c.Opened);
        ASSERT_EQ(screens.Media.size(), 1u);
        EXPECT_EQ(screens.Media.front(), c.Medium);
    }
}

TEST_F(CardActionsTest, RefusalsCancelsAndWhatFollowsACompletedScreen)
{
    // a deposit during a checkout does nothing at all
    state.Memos().SaleFlags.CheckoutRunning = true;
    Run("actCardDeposit");
    state.Memos().SaleFlags.CheckoutRunning = false;
    EXPECT_TRUE(screens.Opened.empty());

    // a cancelled medium ends silently
    screens.Medium.clear();
    Run("actCardQuery");
    EXPECT_EQ(screens.Opened, std::vector<std::string>{"ChooseCardStorage"});
    screens.Medium = "IC卡";

    // the merged function
    prompt.Expect(PromptKind::Message,
                  "亲爱的用户，您好！系统优化调整【激活电子卡】功能已合并进【前台发卡】功能内，请前往【前台发卡】功能操作。");
    Run("actCardOnlineDeliver");

    // after a completed point exchange the member's points are read again
    Enter(1);
    Order().CustomerId = "88";
    Order().CardPoint = 230;
    Run("actConsumePoint");
    EXPECT_DOUBLE_EQ(Order().CardPoint, 0);
    Order().CardPoint = 230;
    screens.ScreenResult = false;
    Run("actPointToDeposit");
    EXPECT_DOUBLE_EQ(Order().CardPoint, 230) << "not completed";
    screens.ScreenResult = true;

    // without both recycling rights, before any card is read
    LogIn({});
    screens.Opened.clear();
    prompt.ExpectMessage("当前用户没有[会员卡回收, 回收并初始化]权限！");
    Run("actCardRevoke");
    EXPECT_TRUE(screens.Opened.empty());

    // the holder data without the right asks the authoriser when the sale parameters allow it
    auto authorizer = std::make_shared<RecordingAuthorizer>();
    params::RegisterAuthorizer(authorizer);
    Sale().EnableUserAuthorization = true;
    Run("actModifyCardInfo");
    EXPECT_EQ(authorizer->Asked, 1);
    EXPECT_TRUE(screens.Opened.empty()) << "the authorisation was refused";
    authorizer->Grant = true;
    Run("actModifyCardInfo");
    EXPECT_EQ(screens.Opened.back(), "ShowModifyCustInfoForm");
    params::RegisterAuthorizer(nullptr);

    // a screen the till does not have names itself; its button is hidden
    screens.Filled = {"ShowCardDepositForm"};
    LogIn({"续卡"});
    EXPECT_THROW(
        {
            try {
                Run("actCardRelat");
            } catch (const core::Exception &e) {
                EXPECT_STREQ(e.what(), "ShowRelatCardForm接口尚未实现！");
                throw;
            }
        },
        core::Exception);
    TScreenButtons buttons;
    buttons.Main = {{"actCardRelat", "续卡", true}, {"actCardDeposit", "卡存款", true}};
    HideUnfilledCardScreens(buttons, [this](const std::string &entry) { return screens.IsFilled(entry); });
    EXPECT_FALSE(buttons.Main[0].Visible);
    EXPECT_TRUE(buttons.Main[1].Visible);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Money put on the order's card: the member line and the order show the balance the centre
// holds after it, whether the screen was left completed or by its close button; a screen that
// puts no money on a card reads nothing again.
TEST_F(CardActionsTest, AfterADepositTheMemberLineShowsTheCardsNewBalance)
{
    auto card = Card(17);
    const auto serve = [this, &card](double balance) {
        card->GetCardBalance()->CardBalanceMoney = balance;
        Tenant().SetDataSet("cardUsers", nlohmann::json::array({Json(*card)}));
    };
    serve(121.91);
    Enter(1);
    Model().ApplyMemberToOrder(params::testing::Copy(*card), nullptr, false);
    ASSERT_EQ(Model().View().CardLabel, "[金卡][121.91元]");
    struct Case
    {
        const char *Action;
        bool Completed;
        double After;
        const char *Label;
    };
    const Case cases[] = {
        {"actCardDeposit", true, 171.91, "[金卡][171.91元]"},
        {"actOnlineCardDeposit", false, 271.91, "[金卡][271.91元]"},
        {"actPointToDeposit", true, 281.91, "[金卡][281.91元]"},
        {"actCardQuery", true, 300, "[金卡][281.91元]"},
    };
    for (const Case &c : cases) {
        screens.ScreenResult = c.Completed;
        screens.WhileOpen = [&](const std::string &) { serve(c.After); };
        Run(c.Action);
        EXPECT_EQ(Model().View().CardLabel, c.Label) << c.Action;
    }
    EXPECT_DOUBLE_EQ(Order().CardBalance, 281.91);
}

//! The card checkout's payment screen, recording the medium it was opened with.
class RecordingCardPayment final : public SilentPayments
{
public:
    std::vector<std::string> Media;
    bool PayByCardWithTouchPayment(std::unique_ptr<model::TPosOrder> &, const std::string &medium) override
    {
        Media.push_back(medium);
        return false;
    }
};

TEST_F(CardActionsTest, ElectronicCardCheckoutIsTheCardCheckoutOnTheElectronicCard)
{
    RecordingCardPayment payments;
    env.Payments = &payments;
    Enter(1);
    Run("actOnlineCardPayment");
    EXPECT_EQ(payments.Media, std::vector<std::string>{"电子卡"});
}

TEST_F(CardActionsTest, CardDataDownload)
{
    RecordingSync sync;
    env.Sync = &sync;
    Run("actDownloadCard");
    EXPECT_EQ(sync.Steps, (std::vector<std::string>{"RemoteLogin", "DownloadCardExceptions", "EndSync"}));
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_EQ(log.Count("INFO", "开始下载挂失会员卡"), 1) << "every report is logged";
    bool atHundred = false;
    bool zeroShown = false;
    for (const auto &shown : prompt.Shown()) {
        atHundred = atHundred || shown.detail == "100";
        zeroShown = zeroShown || shown.text == "开始下载挂失会员卡";
    }
    EXPECT_TRUE(atHundred);
    EXPECT_FALSE(zeroShown) << "a report at 0 is only logged";

    sync.Steps.clear();
    sync.FailIn = "DownloadCardExceptions";
    prompt.Expect(PromptKind::SystemBox, "下载会员卡错误[同步服务器拒绝]！");
    Run("actDownloadCard");
    EXPECT_EQ(sync.Steps, (std::vector<std::string>{"RemoteLogin", "DownloadCardExceptions"}));
    EXPECT_EQ(prompt.ProgressCloses(), 2);

    Model().Env().Sync = nullptr;
    prompt.Expect(PromptKind::SystemBox, "下载会员卡错误[RemoteLogin接口尚未实现！]！");
    Run("actDownloadCard");
    EXPECT_EQ(prompt.ProgressCloses(), 3);
}

} // namespace
} // namespace sale::testing
