// The member label's cases as a table, and the client and salesman of the order in progress:
// choosing and removing them, the refused clients, the birthday point multiple on the fixed
// clock, and the prices of the lines worked out again for the client.
#include "SaleFixture.h"

#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "sale/MemberLabel.h"

#include <gtest/gtest.h>

#include <deque>

namespace sale::testing {
namespace {

// Each row builds its own order, card, member and parameters inside the loop, so nothing carries
// over between rows. A null card or member pointer stands for "none chosen". The checks after the
// loop cover null parameters and the tip that is built from the order alone.
TEST(MemberLabelTest, EveryCaseOfTheLabel)
{
    struct Case
    {
        const char *Name;
        bool Card;
        bool Member;
        double Change;
        bool Hidden;
        bool CardChangeOn;
        bool WalletOnMember;
        double Wallet;
        bool CoinWallet;
        const char *Expected;
    };
    // The rows pin which parts appear and in what order: level, card type, balance or name, change
    // or wallet, points. Hiding swaps the card balance for the printed number and also drops
    // change and points. In the wallet rows with a card, 15.00 appears with the coin wallet on and
    // disappears with it off, while the rest of the label stays the same.
    const Case cases[] = {
        {"card", true, false, 0, false, true, false, 0, false, "[金卡][120.50元]"},
        {"card with change", true, false, 3.2, false, true, false, 0, false, "[金卡][120.50元][3.20元]"},
        {"card change off", true, false, 3.2, false, false, false, 0, false, "[金卡][120.50元]"},
        {"card hidden", true, false, 3.2, true, true, false, 0, false, "[金卡][8800001]"},
        {"member with card, wallet held by the member", true, true, 0, false, false, true, 15, true,
         "[银卡会员][金卡][120.50元][15.00元][230分]"},
        {"member with card, member's wallet without the coin wallet", true, true, 0, false, false, true, 15, false,
         "[银卡会员][金卡][120.50元][230分]"},
        {"member with card, change on the card", true, true, 3.2, false, true, false, 0, false,
         "[银卡会员][金卡][120.50元][3.20元][230分]"},
        {"member with card hidden", true, true, 0, true, false, false, 0, false, "[银卡会员][金卡][8800001]"},
        {"member without card", false, true, 0, false, false, false, 0, false, "[银卡会员][李四][230分]"},
        {"member without card, wallet", false, true, 0, false, false, true, 15, true, "[银卡会员][李四][15.00元][230分]"},
        {"member without card hidden", false, true, 0, true, false, false, 0, false, "[银卡会员][李四]"},
    };
    for (const Case &c : cases) {
        // The order carries the card type and printed number in every row, even those without a
        // card. The rows for a member without a card therefore also prove that these texts stay
        // out of the label when the card pointer is null.
        model::TPosOrder order;
        order.OrderCardTypeDesc = "金卡";
        order.OrderPrintedNum = "8800001";
        order.CustomerLevelName = "银卡会员";
        model::TCardUser card;
        // One decimal goes in and two come out: 120.5 is expected as 120.50 and a change of 3.2 as
        // 3.20.
        card.GetCardBalance()->CardBalanceMoney = 120.5;
        card.GetCardBalance()->CardChangeMoney = c.Change;
        model::TCustomerDTO member;
        member.Name = "李四";
        member.Point = 230;
        member.CoinWalletBalance = c.Wallet;
        model::TCardParameter cardParams;
        cardParams.PosReadCardHideInfo = c.Hidden;
        cardParams.EnableCardChange = c.CardChangeOn;
        cardParams.CardChangeMigrateToCustomer = c.WalletOnMember;
        model::TPosPersistenceParam crm;
        crm.EnableCoinWallet = c.CoinWallet;
        EXPECT_EQ(CardLabelText(order, c.Card ? &card : nullptr, c.Member ? &member : nullptr, &cardParams, &crm),
                  c.Expected)
            << c.Name;
    }
    // A blank order with all four pointers null must give an empty label, so the function has to
    // cope with missing parameters as well as with a missing card or member.
    model::TPosOrder order;
    EXPECT_EQ(CardLabelText(order, nullptr, nullptr, nullptr, nullptr), "");
    order.OrderCardTypeDesc = "金卡";
    order.OrderPrintedNum = "8800001";
    EXPECT_EQ(CardChosenTip(order), "选择[金卡][8800001]");
}

//! Clients and salesmen chosen from queues; an empty queue cancels.
class ChoiceDialogs final : public ISaleDialogs
{
public:
    // The queue owns the clients until one is chosen; a test adds them in the order in which the
    // dialog is to hand them out.
    std::deque<std::unique_ptr<model::TPosClient>> Clients;
    std::deque<std::string> Salesmen;
    int WaiterLists = 0;
    std::unique_ptr<model::TItemMatrix> SelectItemMatrix(const model::TPosItem &) override { return nullptr; }
    std::optional<double> ReadScaleWeight(double) override { return std::nullopt; }
    std::optional<std::string> ChooseSerialNumber(const model::TPosItem &, int) override { return std::nullopt; }
    std::unique_ptr<model::TPosItemPackage> ChoosePosItemPackage(const model::TPosItem &) override { return nullptr; }
    std::unique_ptr<model::TPosClient> SelectPosClient() override
    {
        // Testing for empty first matters, because front() on an empty deque is undefined. The
        // null returned here plays the cancelled dialog.
        if (Clients.empty())
            return nullptr;
        // The pointer is moved out before pop_front destroys its slot, so ownership passes to the
        // caller.
        auto client = std::move(Clients.front());
        Clients.pop_front();
        return client;
    }
    const model::TEmployee *SelectWaiter(const std::vector<model::TEmployee *> &salesmen) override
    {
        // Counted before the queue is looked at, so a cancelled list counts as opened too. Tests
        // use the count to tell whether the model asked at all.
        ++WaiterLists;
        if (Salesmen.empty())
            return nullptr;
        const std::string name = Salesmen.front();
        Salesmen.pop_front();
        // The answer is a pointer into the caller's own list, found by name, and not a new
        // employee. A queued name that the list lacks ends in null, the same answer as a cancel.
        for (const model::TEmployee *e : salesmen)
            if (e->EmployeeName == name)
                return e;
        return nullptr;
    }
};

class ClientAndSalesmanTest : public SaleTest
{
protected:
    // Plugs the queued dialogs into the environment, then puts one item and two salesmen in place.
    // Item 1 costs 10 and has a second level price of 9, which gives the client tests a price that
    // differs from the regular one.
    ClientAndSalesmanTest()
    {
        env.Dialogs = &choices;
        model::TPosItem &item = FreeItem(1, 10);
        item.ItemLevel2Price = 9;
        PutCatalogue();
        auto staff = std::make_unique<model::TEmployeeArray>();
        for (const char *name : {"王五", "赵六"}) {
            model::TEmployee *e = staff->Add();
            e->EmployeeName = name;
            // Tells the two names apart by their first UTF-8 byte: the first starts with E7 and
            // gets number 11, the second starts with E8 and gets 12.
            e->EmployeeNum = name[0] == '\xe7' ? 11 : 12;
            e->EmployeeKind = "销售员";
            e->EmployeeActived = true;
            e->BranchNum = 5;
        }
        PutList(params::cachekey::Employee, std::move(staff));
    }
    // Builds a client that is accepted as it stands: active, price level 2, discount 0.9. Tests
    // for refusals or birthdays change single fields afterwards.
    static std::unique_ptr<model::TPosClient> Client(const char *fid, const char *name)
    {
        auto client = std::make_unique<model::TPosClient>();
        client->ClientFid = fid;
        client->ClientName = name;
        client->ClientActived = true;
        client->ClientPriceLevel = 2;
        client->ClientUsualDiscount = 0.9;
        return client;
    }
    std::string Tip() { return Model().View().TipHtml; }

    ChoiceDialogs choices;
};

// Follows the price of one line through both changes. The regular price is 10; the client's level
// 2 price is 9, and 9 x 0.9 gives 8.1; removing the client brings back 10.
TEST_F(ClientAndSalesmanTest, ChoosingAndRemovingTheClientRepricesTheLines)
{
    Enter(1);
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 10, 1e-9);
    choices.Clients.push_back(Client("C1", "客户甲"));
    Model().ActSelectClient();
    EXPECT_EQ(Tip(), "选择客户[客户甲]。");
    EXPECT_EQ(Model().CurrentOrder().ClientFid, "C1");
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 8.1, 1e-9) << "the client's price level and discount";

    // Prompts are queued before the action because the model asks while the action runs. No second
    // client is queued, so this call can do no more than remove the current one.
    prompt.ExpectConfirm("当前单据已选择客户，是否取消当前客户？").Answer(true);
    Model().ActSelectClient();
    EXPECT_EQ(Tip(), "取消客户[客户甲]。");
    EXPECT_TRUE(Model().CurrentOrder().ClientFid.empty());
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 10, 1e-9) << "regular prices again";
}

TEST_F(ClientAndSalesmanTest, RefusedClientsChangeNothing)
{
    Enter(1);
    struct Case
    {
        const char *Fid;
        bool Deleted;
        bool Active;
        const char *Tip;
    };
    // Each row has a single reason for the refusal: no id, deleted though active, and inactive
    // though not deleted. The name is filled in all three, so the first refusal rests on the
    // missing id.
    for (const Case &c : {Case{"", false, true, "读取客户信息不完整或客户不存在。"},
                          Case{"C2", true, true, "客户[客户乙]已被删除。"},
                          Case{"C3", false, false, "客户[客户乙]已被停用。"}}) {
        auto client = Client(c.Fid, "客户乙");
        client->ClientDelTag = c.Deleted;
        client->ClientActived = c.Active;
        choices.Clients.push_back(std::move(client));
        Model().ActSelectClient();
        EXPECT_EQ(Tip(), c.Tip);
        // An order left without a client also keeps the loop going: with one set, the next call
        // would ask about cancelling it instead of opening the dialog.
        EXPECT_TRUE(Model().CurrentOrder().ClientFid.empty()) << c.Tip;
        EXPECT_NEAR(LineAt(0).OrderDetailPrice, 10, 1e-9);
    }
    // A member on the order with the either-or switch.
    Sale().EnableCardOrPosClient = true;
    Model().CurrentOrder().OrderCardUserNum = 42;
    prompt.ExpectMessage("当前单据已有会员关联，不允许关联客户！");
    Model().ActSelectClient();
}

TEST_F(ClientAndSalesmanTest, AClientBornTodayEarnsTheBirthdayMultiple)
{
    Sale().PointBirthdayActive = true;
    Sale().PointBirthdayProp = 2;
    Enter(1);
    auto client = Client("C1", "客户甲");
    // The year differs from today's, so the match is on month and day. The birthday tip then takes
    // the place of the usual tip about the chosen client.
    client->ClientBirth = core::EncodeDate(1990, 3, 2);
    choices.Clients.push_back(std::move(client));
    Model().ActSelectClient();
    EXPECT_EQ(Tip(), "客户今天生日,可享受[2.00]倍积分。");
    EXPECT_DOUBLE_EQ(Model().CurrentOrder().DefaultPointMultiple, 2);

    prompt.ExpectConfirm("当前单据已选择客户，是否取消当前客户？").Answer(true);
    Model().ActSelectClient();
    // Set to 0 by hand, so that a multiple found at the end could come from nothing but the choice
    // of the second client.
    Model().CurrentOrder().DefaultPointMultiple = 0;
    client = Client("C2", "客户乙");
    // One day after the first client's birthday, enough to lose the multiple and get the ordinary
    // tip back.
    client->ClientBirth = core::EncodeDate(1990, 3, 3);
    choices.Clients.push_back(std::move(client));
    Model().ActSelectClient();
    EXPECT_EQ(Tip(), "选择客户[客户乙]。");
    EXPECT_DOUBLE_EQ(Model().CurrentOrder().DefaultPointMultiple, 0);
}

TEST_F(ClientAndSalesmanTest, TheSalesmanOfTheOrderAndItsLines)
{
    // Two lines are entered first, so the test can see the salesman written to each existing line
    // as well as to the order.
    Enter(1);
    Enter(1);
    choices.Salesmen.push_back("王五");
    Model().ActSelectSaleman();
    EXPECT_EQ(Model().CurrentOrder().OrderSoldBy, "王五");
    EXPECT_EQ(Tip(), "已选择销售员[王五]");
    for (int i = 0; i < Lines().Count(); ++i)
        EXPECT_EQ(LineAt(i).EmployeeName, "王五");

    // With a salesman, yes to the question offers the list again.
    prompt.ExpectConfirm("当前单据已选择销售员，是否取消当前销售员？").Answer(true);
    choices.Salesmen.push_back("赵六");
    Model().ActSelectSaleman();
    EXPECT_EQ(choices.WaiterLists, 2);
    EXPECT_EQ(Model().CurrentOrder().OrderSoldBy, "赵六");
    EXPECT_EQ(LineAt(1).EmployeeName, "赵六");

    // No, and a cancelled list: nothing changes.
    prompt.ExpectConfirm("当前单据已选择销售员，是否取消当前销售员？").Answer(false);
    // Had the list been opened after the No, the count would be 3 instead of 2.
    Model().ActSelectSaleman();
    EXPECT_EQ(choices.WaiterLists, 2);
    EXPECT_EQ(Model().CurrentOrder().OrderSoldBy, "赵六");
}

} // namespace
} // namespace sale::testing
