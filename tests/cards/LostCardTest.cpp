// The lost-card screen's model over a till session (book 4020, branch 5) against the tenant
// server's member centre on loopback: the look-up by phone and its paging, the card shown with
// its fee and loss days, and the loss report and its cancellation.
#include "MemberCentreFixture.h"
#include "cards/replace/LostCardModel.h"
#include "fakecenter/tenant/CardLedger.h"
#include "params/members/MemberPoints.h"

#include <gtest/gtest.h>

namespace cards {
namespace {

using json = nlohmann::json;

class LostCardTest : public membertest::MemberCentreTest
{
protected:
    LostCardTest() { parameters.Types.GetItems(0)->DefaultReplaceMoney = 15; }

    //! A card of the phone, known to the card ledger too.
    json Card(const std::string &phone, int num, const std::string &storage, int code, const std::string &name)
    {
        json card = CardJson(num, storage, phone, "", code, name);
        fakecenter::cards::AddCard(Tenant(), card, 0);
        return card;
    }
    //! A member whose cards are all listed (none apart as the current one).
    void Member(const std::string &phone, long long id, const std::vector<json> &cards)
    {
        AddMemberWith(phone, id, cards, {{"cardUser", nullptr}});
    }
    LostCardParts Parts()
    {
        LostCardParts parts;
        parts.Prompt = &prompt;
        parts.ReadPoint = [](int, int) { return 12.5; };
        parts.ReadMember = [](int) { return nullptr; };
        parts.CheckLossRight = [] { return true; };
        parts.OnlinePaymentEnabled = [] { return false; };
        parts.PrintedNumLookup = [] { return false; };
        parts.OperatorName = "收银员";
        parts.BranchName = "五号店";
        parts.LossLocally = [this](const model::TCardLoss &loss) { local.push_back("挂失" + std::to_string(loss.CardUserNum)); };
        parts.UnlossLocally = [this](const model::TCardLoss &loss) { local.push_back("解挂" + std::to_string(loss.CardUserNum)); };
        return parts.Filled();
    }
    std::vector<std::string> local;
    std::string CentralState(int num) { return fakecenter::cards::Card(Tenant(), num)["state"]["stateName"]; }
};

TEST_F(LostCardTest, APhoneWhoseOnlyCardIsRecycledHasNoRecord)
{
    Member("13800000001", 1, {Card("13800000001", 60, "磁条卡", 8, "回收"), Card("13800000001", 61, "磁条卡", 1, "初始化")});
    LostCardModel model(Parts());
    EXPECT_EQ(model.PaymentTypes(), (std::vector<std::string>{"现金", "银联卡"}));
    prompt.ExpectMessage("无此会员卡记录！");
    model.Query(" 13800000001 ");
    EXPECT_EQ(model.CardUser(), nullptr);
    EXPECT_FALSE(model.ReplaceEnabled());
    model.Query("   "); // nothing asked
}

// Points the card service cannot read show as unreadable, never as the marker number.
TEST_F(LostCardTest, UnreadablePointsShowAsUnreadable)
{
    Member("13800000001", 2, {Card("13800000001", 62, "磁条卡", 7, "初始化|启用|挂失")});
    LostCardParts parts = Parts();
    parts.ReadPoint = [](int, int) { return params::kCardPointUnreadable; };
    LostCardModel model(parts);
    model.Query("13800000001");
    ASSERT_NE(model.CardUser(), nullptr);
    EXPECT_EQ(model.ShownPointText(), "脱机暂无法查询");

    LostCardModel readable(Parts());
    readable.Query("13800000001");
    EXPECT_EQ(readable.ShownPointText(), "12.50");
}

TEST_F(LostCardTest, SeveralCardsArePagedAndALostOneShowsItsDays)
{
    Tenant().SetDataSet("cardLossDays", 0);
    Member("13800000001", 2, {Card("13800000001", 62, "磁条卡", 7, "初始化|启用|挂失"), Card("13800000001", 63, "磁条卡", 3, "初始化|启用")});
    LostCardModel model(Parts());
    prompt.ExpectMessage("当前联系电话存在[2]张会员卡，点击[下一张]可查看下一条记录！");
    model.Query("13800000001");
    ASSERT_NE(model.CardUser(), nullptr);
    EXPECT_EQ(model.PrintedNum(), "P62");
    EXPECT_EQ(model.LossDays(), 0) << "lost today";
    EXPECT_TRUE(model.ReplaceEnabled());
    EXPECT_EQ(model.Fee(), 15);
    EXPECT_EQ(model.CardPoint(), 12.5);

    prompt.ExpectMessage("无上一张卡记录！");
    model.Previous();
    model.Next();
    EXPECT_EQ(model.PrintedNum(), "P63");
    EXPECT_EQ(model.LossDaysText(), "未挂失");
    EXPECT_FALSE(model.ReplaceEnabled());
    prompt.ExpectMessage("无下一张卡记录！");
    model.Next();
}

// A text without cards of its phone is, for the listed tenants, a printed number: the first
// card of that number is shown, with neither the message of several cards nor paging.
TEST_F(LostCardTest, SeveralCardsOfOnePrintedNumberShowTheFirstWithoutTheMessage)
{
    json first = Card("13800000005", 70, "磁条卡", 3, "初始化|启用");
    json second = Card("13800000006", 71, "磁条卡", 3, "初始化|启用");
    for (json *card : {&first, &second}) {
        (*card)["cardUserPrintedNum"] = "P70";
        fakecenter::cards::AddCard(Tenant(), *card, 0);
    }
    Member("13800000005", 5, {first});
    Member("13800000006", 6, {second});
    LostCardParts parts = Parts();
    parts.PrintedNumLookup = [] { return true; };
    LostCardModel model(parts);
    model.Query("P70");
    EXPECT_TRUE(prompt.AllAnswered()) << "no message";
    ASSERT_NE(model.CardUser(), nullptr);
    EXPECT_EQ(model.CardUser()->CardUserNum, 70);
    EXPECT_FALSE(model.PagingEnabled());
}

TEST_F(LostCardTest, OnlyAnIssuedCardIsReportedLostAndOnlyALostOneFoundAgain)
{
    Member("13800000001", 3, {Card("13800000001", 64, "磁条卡", 2, "启用")});
    LostCardModel model(Parts());
    model.Query("13800000001");
    prompt.ExpectMessage("此卡为[启用]状态，不能挂失！\r\n");
    EXPECT_FALSE(model.ReportLoss());
    EXPECT_EQ(CentralState(64), "启用");

    Member("13800000002", 4, {Card("13800000002", 65, "磁条卡", 3, "初始化|启用")});
    LostCardModel issued(Parts());
    issued.Query("13800000002");
    prompt.ExpectMessage("此卡为[初始化|启用]状态，不能解挂！\r\n");
    EXPECT_FALSE(issued.CancelLoss());
    prompt.ExpectConfirm("确定要挂失该消费卡吗? 挂失后此卡不能消费使用！").Answer(true);
    prompt.ExpectMessage("会员卡[P65]挂失成功！");
    EXPECT_TRUE(issued.ReportLoss());
    EXPECT_EQ(CentralState(65), "初始化|启用|挂失");
    // looked up again, the card is as the centre holds it now: lost, so it may be found again
    LostCardModel again(Parts());
    again.Query("13800000002");
    prompt.ExpectConfirm("确定要解挂该消费卡吗?").Answer(true);
    prompt.ExpectMessage("会员卡[P65]解挂成功！");
    EXPECT_TRUE(again.CancelLoss());
    EXPECT_EQ(CentralState(65), "初始化|启用");

    Member("13800000003", 5, {Card("13800000003", 66, "磁条卡", 7, "初始化|启用|挂失")});
    LostCardModel lost(Parts());
    lost.Query("13800000003");
    prompt.ExpectConfirm("确定要解挂该消费卡吗?").Answer(true);
    prompt.ExpectMessage("会员卡[P66]解挂成功！");
    EXPECT_TRUE(lost.CancelLoss());
    EXPECT_EQ(CentralState(66), "初始化|启用");
    EXPECT_EQ(local, (std::vector<std::string>{"挂失65", "解挂65", "解挂66"}));
}

TEST_F(LostCardTest, TheFirstPhysicalCardOfAnElectronicCardIsFree)
{
    Parameter().FirstDeliverCardNoPay = true;
    Member("13800000001", 6, {Card("13800000001", 67, "电子卡", 3, "初始化|启用")});
    LostCardModel model(Parts());
    model.Query("13800000001");
    EXPECT_EQ(model.Fee(), 0);

    Member("13800000002", 7, {Card("13800000002", 68, "磁条卡", 3, "初始化|启用")});
    LostCardModel plain(Parts());
    plain.Query("13800000002");
    EXPECT_EQ(plain.Fee(), 15) << "a card with its own medium pays";
}

} // namespace
} // namespace cards
