// The member query over a till session (book 4020, branch 5) against the tenant server's member
// centre and card service on loopback, with a simulated card on the reader: the openings per
// medium with their refusals and the reopening of IC cards as electronic cards, the member
// block, the card and wallet fields, the replaced-card picture and the marking of a physical
// card, the SMS gate of the reissue, the coin wallet and the window offscreen.
#include "MemberCentreFixture.h"
#include "UiTestApp.h"
#include "cards/iccard/IcCardRoutines.h"
#include "cards/input/SmsCodeCheck.h"
#include "cards/query/CustomerQueryModel.h"
#include "cards/query/TFrmCustomerQuery.h"
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "fakecenter/tenant/CardLedger.h"
#include "platform/display/CustomerScreen.h"
#include "support/SimulatedSmartCard.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {
namespace {

using nlohmann::json;
using testsupport::PromptKind;
using QueryButton = CustomerQueryModel::Button;

json JavaDate(core::TDateTime value)
{
    return {{"javaClass", "java.util.Date"}, {"time", core::DateTimeToUnixMillis(value, true)}};
}

//! What the customer screen was last shown of a card.
class CardOnCustomerScreen final : public platform::display::TNoCustomerScreen
{
public:
    bool CustomerScreenShowCard(const std::string &cardNo, const std::string &phone, const std::string &cardUserNum,
                                double balance, double points, double presentMoney) override
    {
        Shown = {cardNo, phone, cardUserNum, balance, points, presentMoney};
        return true;
    }
    std::tuple<std::string, std::string, std::string, double, double, double> Shown;
};

class CustomerQueryTest : public membertest::MemberCentreTest
{
protected:
    CustomerQueryTest()
    {
        parts.Card.Prompt = &prompt;
        parts.Card.Ic.Prompt = &prompt;
        parts.Card.Ic.CardService = [this] { return smart.CreateCardService(); };
        parts.Card.LastMemberInputMedium = [this] { return lastMedium; };
        parts.Card.SetLastMemberInputMedium = [this](int medium) { lastMedium = medium; };
        parts.Card.CheckOnlineState = [] { return true; };
        parts.Card.BranchName = [](int branch) { return "门店" + std::to_string(branch); };
        parts.Card.ShowCardUserDetailForm = [this](int num) { details.push_back(num); };
        parts.CheckPrivilege = [this](const std::string &resource, const std::string &action) {
            rights.push_back(resource + "/" + action);
            return granted;
        };
    }
    //! Card user 17 ("P17", serial 4711) on the reader in that state.
    platform::TCardData IcCard(int cardState, const std::string &printed = "P17")
    {
        platform::TCardData data = membertest::CardSeventeen(cardState, printed);
        data.IssueData.IssueTime = core::EncodeDate(2025, 6, 1);
        data.PurseData.Balance = 88;
        data.PurseData.TotalDeposit = 100;
        data.TotalData.DepositCount = 2;
        return data;
    }
    //! The member of the phone with the card user of that medium as its card.
    json Member(int num, const std::string &storage, const std::string &phone, json extra = json::object(),
                const std::string &physical = "")
    {
        json card = CardJson(num, storage, phone, physical);
        AddMemberWith(phone, 900 + num, {card}, std::move(extra));
        return card;
    }
    std::unique_ptr<model::TCardUser> CardOf(const json &card)
    {
        const services::TJsonValue value = services::TJsonValue::parse(card.dump());
        return services::json::TCardUserJson::FromJson(&value);
    }
    //! The card-input dialog answers this card user.
    void TypedCard(std::function<std::unique_ptr<model::TCardUser>()> card)
    {
        parts.Card.InputCardUser = [card = std::move(card)](std::unique_ptr<model::TCardUser> &user,
                                                            const std::string &operation) {
            EXPECT_EQ(operation, "会员卡查询");
            user = card();
            return true;
        };
    }
    //! Opens the query; `inside` runs on the screen shown.
    CustomerQueryResult Open(const std::string &medium, const std::string &printed = "", int cardUserNum = 0)
    {
        shown = 0;
        return ShowCustomerQueryForm(printed, cardUserNum, medium, parts, [this](CustomerQueryModel &screen) {
            ++shown;
            if (inside)
                inside(screen);
        });
    }

    CustomerQueryParts parts;
    testsupport::SimulatedSmartCard smart{&state};
    int lastMedium = -1;
    int shown = 0;
    bool granted = true;
    std::vector<std::string> rights;
    std::vector<int> details;
    std::function<void(CustomerQueryModel &)> inside;
};

TEST_F(CustomerQueryTest, AnIcCardInStateEightReopensAsItsElectronicCard)
{
    Member(17, "电子卡", "13900000017");
    smart.LayCard(IcCard(platform::cardstate::ECard));
    parts.Card.IcCardEnabled = true;
    lastMedium = 3;
    std::string medium, printed;
    bool ic = true;
    inside = [&](CustomerQueryModel &screen) {
        medium = screen.Medium();
        ic = screen.IsIc();
        printed = screen.Field("flPrintNum");
        EXPECT_EQ(screen.Field("flStorge"), "电子卡");
        EXPECT_EQ(screen.Field("flCustomerId"), "917");
    };
    EXPECT_EQ(Open("IC卡"), CustomerQueryResult::Cancelled);
    EXPECT_EQ(shown, 1) << "the card's own data is never shown";
    EXPECT_FALSE(ic);
    EXPECT_EQ(medium, "磁条卡");
    EXPECT_EQ(printed, "P17");
    EXPECT_EQ(lastMedium, -1);

    // a card that cannot be read opens nothing
    smart.Field().RemoveCards();
    prompt.ExpectMessage("查询卡内数据失败，请正确放置卡片！");
    EXPECT_EQ(Open("IC卡"), CustomerQueryResult::NotShown);
    EXPECT_EQ(shown, 0);
}

TEST_F(CustomerQueryTest, TypedQueriesAndTheirRefusals)
{
    const json physical = Member(23, "磁条卡", "13900000023");
    TypedCard([&] { return CardOf(physical); });
    EXPECT_EQ(Open("电子卡"), CustomerQueryResult::Cancelled);
    EXPECT_EQ(shown, 1) << "without IC cards any card found is shown";

    parts.Card.IcCardEnabled = true;
    prompt.ExpectMessage("当前会员卡非电子卡，必须使用实体卡操作！");
    EXPECT_EQ(Open("磁条卡"), CustomerQueryResult::NotShown);
    EXPECT_EQ(shown, 0);

    parts.Card.InputCardUser = [](std::unique_ptr<model::TCardUser> &, const std::string &) { return false; };
    EXPECT_EQ(Open(""), CustomerQueryResult::NotShown) << "the dialog cancelled";

    // the reopening's card user does not belong to the printed number
    Member(24, "电子卡", "13900000024");
    prompt.ExpectMessage("卡号[P404]不存在，请核实卡的有效性！");
    EXPECT_EQ(Open("磁条卡", "P404", 404), CustomerQueryResult::NotShown);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CustomerQueryTest, AMemberWithoutCardShowsOnlyTheMemberBlock)
{
    AddMemberWith("13900000031", 931, {},
                  {{"sex", "FEMALE"},
                   {"point", 321},
                   {"level", 77},
                   {"birth", JavaDate(core::EncodeDateTime(1990, 5, 9, 22, 30, 0, 0))},
                   {"createTime", JavaDate(core::EncodeDate(2024, 1, 2))}});
    TypedCard([] {
        auto card = std::make_unique<model::TCardUser>();
        card->CardUserNum = 0;
        card->CardUserPhone = "13900000031";
        card->CardUserStorage = "电子卡";
        return card;
    });
    Parameter().EnableCardChange = true;
    Parameter().ConsumeNeedPassword = true;
    inside = [](CustomerQueryModel &screen) {
        EXPECT_EQ(screen.Field("flCustomerName"), "会员931");
        EXPECT_EQ(screen.Field("flSex"), "女");
        EXPECT_EQ(screen.Field("flBirth"), "1990-05-10") << "two hours after the stored value";
        EXPECT_EQ(screen.Field("flDeadDate"), "永久有效");
        EXPECT_EQ(screen.Field("flCreate"), "2024-01-02");
        EXPECT_EQ(screen.Field("flPoint"), "321.00");
        EXPECT_EQ(screen.Field("flCustomerLevel"), "未知");
        EXPECT_EQ(screen.Field("flPrintNum"), "");
        EXPECT_TRUE(screen.ButtonRow().empty()) << "detail, password, reissue, switch and wallet hidden";
    };
    EXPECT_EQ(Open("磁条卡"), CustomerQueryResult::Cancelled);
    EXPECT_EQ(shown, 1);

    TypedCard([] {
        auto card = std::make_unique<model::TCardUser>();
        card->CardUserNum = -1;
        card->CardUserPhone = "13900000099";
        return card;
    });
    prompt.ExpectMessage("未查询到有效会员！");
    EXPECT_EQ(Open("磁条卡"), CustomerQueryResult::NotShown);
}

TEST_F(CustomerQueryTest, TheCardFieldsOfACardKnownByNumber)
{
    json card = CardJson(41, "电子卡", "13900000041", "", 7, "初始化|启用|挂失");
    AddMemberWith("13900000041", 941, {card},
                  {{"levelDeadline", JavaDate(core::EncodeDate(2027, 3, 31))}, {"sex", "MALE"}});
    card["cardUserTotalInvoice"] = 12;
    card["cardUserChangeEnabled"] = true;
    card["cardBalance"] = {{"cardBalanceMoney", 1234.5}, {"cardBalancePresentMoney", 20}, {"cardChangeMoney", 3.5}};
    TypedCard([&] { return CardOf(card); });
    Parameter().EnableCardChange = true;
    lastMedium = 1;
    CardOnCustomerScreen customerScreen;
    parts.Card.CustomerScreen = &customerScreen;
    inside = [](CustomerQueryModel &screen) {
        EXPECT_EQ(screen.Field("flPrintNum"), "P41");
        EXPECT_EQ(screen.Field("flCardType"), "金卡");
        EXPECT_EQ(screen.Field("flCardState"), "挂失");
        EXPECT_EQ(screen.Field("flBalance"), "1,234.50");
        EXPECT_EQ(screen.Field("flTotalInvoice"), "12.00");
        EXPECT_EQ(screen.Caption("flInvoiceCount"), "赠送金额");
        EXPECT_EQ(screen.Field("flInvoiceCount"), "20.00");
        EXPECT_EQ(screen.Field("flSex"), "男");
        EXPECT_EQ(screen.Field("flDeadDate"), "2027-03-31");
        EXPECT_FALSE(screen.FieldVisible("flCardUserTotalPayment"));
        EXPECT_FALSE(screen.FieldVisible("flChangeMoney"));
        EXPECT_EQ(screen.Field("flCardChange"), "3.50");
        EXPECT_TRUE(screen.FieldVisible("flCardChange"));
        // the card's own wallet is only shown here; no password without the card parameter
        EXPECT_EQ(screen.ButtonRow(), std::vector<QueryButton>({QueryButton::Reissue, QueryButton::Detail}));
        screen.ShowDetail();
    };
    Open("磁条卡");
    EXPECT_EQ(details, std::vector<int>({41}));
    EXPECT_EQ(customerScreen.Shown, std::make_tuple(std::string("P41"), std::string("13900000041"), std::string("41"),
                                                    1234.5, 0.0, 20.0))
        << "the balance and the present money each in its place";

    // the member detail is offered only while the till has that screen
    parts.Card.ShowCardUserDetailForm = nullptr;
    lastMedium = 0;
    inside = [](CustomerQueryModel &screen) { EXPECT_TRUE(screen.ButtonRow().empty()); };
    Open("磁条卡");
    EXPECT_EQ(shown, 1);
}

TEST_F(CustomerQueryTest, AnIcCardShowsItsOwnDataTheReplacedPictureAndIsMarkedElectronic)
{
    Member(17, "电子卡", "13900000017", json::object(), "88005522");
    smart.LayCard(IcCard(platform::cardstate::Issued));
    parts.AutoMarkElectronic = true;
    std::vector<std::tuple<std::string, std::string, double, double, double>> onScreen;
    std::string printed;
    inside = [&](CustomerQueryModel &screen) {
        EXPECT_TRUE(screen.IsIc());
        printed = screen.Field("flPrintNum");
        EXPECT_EQ(screen.Field("flStorge"), "IC卡");
        EXPECT_EQ(screen.Field("flCardDate"), "2025-06-01");
        EXPECT_EQ(screen.Field("flEntrolShop"), "门店5");
        EXPECT_EQ(screen.Field("flBalance"), "88.00");
        EXPECT_EQ(screen.Field("flDepositCount"), "2");
        EXPECT_TRUE(screen.ShowsReplaced());
        EXPECT_TRUE(screen.ButtonVisible(QueryButton::Switch));
        EXPECT_FALSE(screen.ButtonVisible(QueryButton::Reissue));
    };
    Open("IC卡");
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(printed, "") << "the marked card's printed number is cleared";
    EXPECT_EQ(log.Count("INFO", "会员卡[17]表面卡号[***]物理卡号[****5522][****]"), 1)
        << "numbers reach the log masked";
    EXPECT_EQ(log.Count("INFO", "完成在线切换实体电子卡"), 1);
    const std::unique_ptr<platform::ISmartCardService> reader = smart.CreateCardService();
    EXPECT_EQ(reader->ReadCardData(false).IssueData.State, platform::cardstate::ECard);

    // a failing write is logged and the card still shown
    smart.Field().RemoveCards();
    smart.LayCard(IcCard(platform::cardstate::Issued));
    smart.Field().FailNth("write", 1);
    Open("IC卡");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(log.Count("ERROR", "切换为电子卡，清除卡内数据失败"), 1);
}

TEST_F(CustomerQueryTest, TheReissueAsksForTheSmsCodeAndReusesItForTheSameCardUser)
{
    Parameter().ReplaceCardNeedSmsCheck = true;
    parameters.Types.Add();
    model::TCardType *paid = parameters.Types.GetItems(parameters.Types.Count() - 1);
    paid->CardTypeCode = 3;
    paid->CardTypeName = "收费卡";
    paid->CardTypeEnabled = true;
    paid->DefaultReplaceMoney = 15;
    host.RemoveCache(params::cachekey::CardTypes);
    const json first = Member(51, "电子卡", "13900000051");
    json other = Member(52, "电子卡", "13900000052");
    other["cardUserCardType"] = 3;
    std::vector<std::string> written, paidScreens;
    parts.Card.ReissuePhysicalCard = [&](const model::TCardUser &card) {
        written.push_back(card.CardUserPrintedNum);
        return true;
    };
    parts.Card.ShowReissueCardForm = [&](const model::TCardUser &card) {
        paidScreens.push_back(card.CardUserPrintedNum);
        return true;
    };
    const auto sentCodes = [this] { return Tenant().DataSet("smsCodes"); };
    const auto lastCode = [&] { return sentCodes().back().at("code").get<std::string>(); };
    lastMedium = 1;
    inside = [&](CustomerQueryModel &screen) { screen.Reissue(); };

    TypedCard([&] { return CardOf(first); });
    prompt.ExpectConfirm("补发后原卡将无法再次使用，确实是否补发？").Answer(true);
    prompt.ExpectConfirm("会员卡换卡将发生验证码到顾客登记手机，是否继续？").Answer(true);
    prompt.Expect(PromptKind::InputNumberString, "请输入短信验证码：").Answer("0000");
    prompt.ExpectMessage("验证码不正确！");
    prompt.Expect(PromptKind::InputNumberString, "请输入短信验证码：").AnswerBy([&] {
        return testsupport::PromptAnswer(lastCode());
    });
    EXPECT_EQ(Open("磁条卡"), CustomerQueryResult::Cancelled);
    ASSERT_EQ(sentCodes().size(), 1u);
    const std::string code = lastCode();
    EXPECT_EQ(written, std::vector<std::string>({"P51"})) << "no fee: the card is written at once";

    // within ten minutes the same card user keeps its code, sent again only when asked
    now = core::IncMinute(now, 9);
    prompt.ExpectConfirm("补发后原卡将无法再次使用，确实是否补发？").Answer(true);
    prompt.ExpectConfirm("会员卡换卡将发生验证码到顾客登记手机，是否继续？").Answer(true);
    prompt.ExpectConfirm("该会员卡10分钟内有发送记录，是否需要重新发送？").Answer(false);
    prompt.Expect(PromptKind::InputNumberString, "请输入短信验证码：").Answer(code);
    Open("磁条卡");
    EXPECT_EQ(sentCodes().size(), 1u);
    EXPECT_EQ(written.size(), 2u);

    // another card user gets a code of its own, and its card type's fee opens the paid screen
    TypedCard([&] { return CardOf(other); });
    prompt.ExpectConfirm("补发后原卡将无法再次使用，确实是否补发？").Answer(true);
    prompt.ExpectConfirm("会员卡换卡将发生验证码到顾客登记手机，是否继续？").Answer(true);
    prompt.Expect(PromptKind::InputNumberString, "请输入短信验证码：").AnswerBy([&] {
        return testsupport::PromptAnswer(lastCode());
    });
    Open("磁条卡");
    EXPECT_EQ(sentCodes().size(), 2u);
    EXPECT_EQ(sentCodes()[1].at("phone"), "13900000052");
    EXPECT_EQ(paidScreens, std::vector<std::string>({"P52"}));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CustomerQueryTest, TheServicesOfTheScreen)
{
    const json card = Member(61, "电子卡", "P61");
    TypedCard([&] { return CardOf(card); });
    lastMedium = 2;
    Parameter().ConsumeNeedPassword = true;
    int setPasswords = 0;
    parts.Card.SetCardUserPassword = [&](model::TCardUser &user) {
        EXPECT_EQ(user.CardUserNum, 61);
        ++setPasswords;
        return true;
    };
    int reissues = 0;
    std::optional<CustomerQueryModel::Outcome> afterPassword;
    parts.Card.ReissuePhysicalCard = [&](const model::TCardUser &) {
        ++reissues;
        return false;
    };
    inside = [&](CustomerQueryModel &screen) {
        EXPECT_TRUE(screen.ButtonVisible(QueryButton::Password));
        granted = false;
        screen.ChangePassword();
        EXPECT_EQ(setPasswords, 0) << "refused right";
        granted = true;
        // the printed number is the phone: no question before the reissue
        screen.Reissue();
        EXPECT_EQ(screen.State(), CustomerQueryModel::Outcome::Open) << "a failed reissue leaves the screen open";
        screen.SwitchToElectronic();
        screen.ChangePassword();
        afterPassword = screen.State();
    };
    Open("磁条卡");
    EXPECT_EQ(rights, std::vector<std::string>({"修改卡密码/查询", "修改卡密码/查询"}));
    EXPECT_EQ(setPasswords, 1);
    EXPECT_EQ(reissues, 1);
    EXPECT_EQ(afterPassword, CustomerQueryModel::Outcome::Ok);

    // the switch needs the member's identity
    smart.LayCard(IcCard(platform::cardstate::Issued));
    parts.ReadMemberByCardUserNum = [](int) { return nullptr; };
    inside = [&](CustomerQueryModel &screen) {
        prompt.ExpectMessage("该功能仅支持有身份信息的储值卡。");
        screen.SwitchToElectronic();
    };
    Open("IC卡");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CustomerQueryTest, TheSwitchTakesTheMembersIdentity)
{
    // the tenant switches only cards whose member has a WeChat account
    tenants.Set(config::tenantlist::WechatBindingRequired, {"4020"});
    const json card = CardJson(17, "IC卡", "13900000017", "4711");
    fakecenter::cards::AddCard(Tenant(), card, 88);
    AddMemberWith("13900000017", 917, {card}, {{"openid", "wx-917"}});
    smart.LayCard(IcCard(platform::cardstate::Issued));
    inside = [this](CustomerQueryModel &screen) {
        prompt.ExpectConfirm(iccardtexts::kAskSwitch).Answer(true);
        prompt.ExpectMessage("卡片[P17]切换为电子卡成功！");
        screen.SwitchToElectronic();
    };
    EXPECT_EQ(Open("IC卡"), CustomerQueryResult::Cancelled);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::ECard);
    EXPECT_EQ(fakecenter::cards::Card(Tenant(), 17)["cardUserStorage"], "电子卡");
}

TEST_F(CustomerQueryTest, TheReissueRunsOnceAtATime)
{
    const json card = Member(62, "电子卡", "P62");
    TypedCard([&] { return CardOf(card); });
    CustomerQueryModel *running = nullptr;
    int reissues = 0;
    parts.Card.ReissuePhysicalCard = [&](const model::TCardUser &) {
        ++reissues;
        running->Reissue(); // a second press while the first runs
        return true;
    };
    inside = [&](CustomerQueryModel &screen) {
        running = &screen;
        screen.Reissue();
    };
    EXPECT_EQ(Open("磁条卡"), CustomerQueryResult::Cancelled);
    EXPECT_EQ(reissues, 1);
}

TEST_F(CustomerQueryTest, TheMembersCoinWalletIsSwitchedOnAndOff)
{
    Parameter().CardChangeMigrateToCustomer = true;
    parameters.Crm = R"({"enableCoinWallet":true})";
    host.RemoveCache(params::cachekey::CrmMemberParam);
    const json card = Member(71, "电子卡", "13900000071", {{"coinWalletBalance", 6.5}});
    TypedCard([&] { return CardOf(card); });
    std::vector<std::string> captions;
    inside = [&](CustomerQueryModel &screen) {
        EXPECT_TRUE(screen.FieldVisible("flChangeMoney"));
        EXPECT_FALSE(screen.FieldVisible("flCardChange"));
        EXPECT_EQ(screen.Field("flChangeMoney"), "6.50");
        captions.push_back(screen.WalletCaption());
        prompt.ExpectMessage("开启零钱包成功！");
        screen.ToggleWallet();
        captions.push_back(screen.WalletCaption());
        EXPECT_TRUE(screen.Member()->CustomerEnableCoinWallet);
        prompt.ExpectMessage("关闭零钱包成功！");
        screen.ToggleWallet();
        captions.push_back(screen.WalletCaption());
    };
    Open("磁条卡");
    EXPECT_EQ(captions, std::vector<std::string>({"开启零钱包", "关闭零钱包", "开启零钱包"}));
    const json switches = Tenant().DataSet("coinWalletSwitches");
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0].at("enable"), true);
    EXPECT_EQ(switches[1].at("enable"), false);

    // a refusal of the member centre leaves the wallet as it was
    server.PlanFault("CustomerRPC.setCustomerEnableCoinWallet", {fakecenter::TenantFault::Kind::Http500});
    inside = [&](CustomerQueryModel &screen) {
        prompt.Expect(PromptKind::Message);
        screen.ToggleWallet();
        EXPECT_EQ(screen.WalletCaption(), "开启零钱包");
        EXPECT_FALSE(screen.Member()->CustomerEnableCoinWallet);
    };
    Open("磁条卡");
    EXPECT_TRUE(prompt.AllAnswered());
    server.ClearFaults();

    // the member centre's parameters without the coin wallet hide the button
    parameters.Crm = R"({"enableCoinWallet":false})";
    host.RemoveCache(params::cachekey::CrmMemberParam);
    inside = [](CustomerQueryModel &screen) { EXPECT_FALSE(screen.ButtonVisible(QueryButton::Wallet)); };
    Open("磁条卡");
    EXPECT_EQ(shown, 1);
}

TEST_F(CustomerQueryTest, TheWindowClosesUpItsButtonRow)
{
    uitest::EnsureApp();
    const json card = Member(81, "电子卡", "13900000081");
    TypedCard([&] { return CardOf(card); });
    lastMedium = 1;
    bool checked = false;
    inside = [&](CustomerQueryModel &screen) {
        ui::DialogContext context;
        TFrmCustomerQuery window(screen, context);
        EXPECT_EQ(window.FieldEdit("flPrintNum")->text().toStdString(), "P81");
        EXPECT_EQ(window.FieldLabel("flInvoiceCount")->text().toStdString(), "赠送金额");
        EXPECT_FALSE(window.FieldEdit("flCardUserTotalPayment")->isVisibleTo(&window));
        EXPECT_FALSE(window.ReplacedPicture()->isVisibleTo(&window));
        EXPECT_FALSE(window.Button(QueryButton::Switch)->isVisibleTo(&window));
        EXPECT_FALSE(window.Button(QueryButton::Password)->isVisibleTo(&window));
        EXPECT_TRUE(window.Button(QueryButton::Reissue)->isVisibleTo(&window));
        EXPECT_TRUE(window.Button(QueryButton::Detail)->isVisibleTo(&window));
        window.Button(QueryButton::Detail)->click();
        EXPECT_EQ(details, std::vector<int>({81}));
        checked = true;
    };
    Open("");
    EXPECT_TRUE(checked);
}

} // namespace
} // namespace cards
