// The member entry of the sale screen: removal with its refusal, the member dialog, the IC card
// on the simulated reader by its state against the tenant server's member centre and card
// service, the order that changed during a read, the entry action enabled on every way out,
// the member shortcuts, the online-order badges, and what the log may show of a card.
#include "MemberEntryFixture.h"

#include "model/CustomerDefaults.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using testsupport::PromptKind;

// Presses the member entry action on a full sale model and compares the order, the view, the
// prompts and the log afterwards. One action serves both ways: with a member on the order it asks
// for removal, without one it reads a card or opens the member dialog. An empty `medium` leads
// straight to the dialog, while the fixture's default medium tries the simulated reader first.
// Prompts are queued before the press that raises them. The order, its member and the log carry
// over between presses in a test, so a test that needs a fresh entry clears the member first.
class MemberEntryScreenTest : public MemberEntryTest
{
protected:
    MemberEntryScreenTest() { PutCardParameter("储值卡类型"); }

    //! The dialog answers the card and its member (a member without card when `card` is null).
    void DialogAnswers(const model::TCardUser *card, long long id, int level = 1)
    {
        // Shared because the lambda is stored in a `std::function`, which needs a copyable
        // callable; a captured `unique_ptr` would not compile. The copy also lets the caller's
        // card go out of scope before the dialog opens.
        std::shared_ptr<const model::TCardUser> kept(card ? params::testing::Copy(*card) : nullptr);
        screens.MemberDialog = [kept, id, level](std::unique_ptr<model::TCardUser> &c,
                                                 std::unique_ptr<model::TCustomerDTO> &m) {
            // Each opening hands out a new copy, so the dialog can answer more than once. Without
            // a kept card `c` stays as it was passed in.
            if (kept)
                c = params::testing::Copy(*kept);
            m = model::NewCustomerDTO();
            m->CustomerId = id;
            m->Level = level;
            m->Name = "会员" + std::to_string(id);
            m->Phone = "13800001111";
            m->Point = 230;
            return true;
        };
    }
    // Looks for a part of a line in everything logged so far. The tests here do not clear the log
    // between cases, so a text should belong to one case alone.
    bool LogShows(const std::string &text) const
    {
        for (const std::string &line : log.Lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(MemberEntryScreenTest, DialogEntryAppliesTheMemberAndRemovalTakesItOffAgain)
{
    // Without a medium the reader is left out and the dialog is the first screen opened.
    medium = "";
    Enter(1);
    const auto card = Card(17);
    DialogAnswers(card.get(), 88);
    Model().ActVipCardUserInput();
    // The removal steps below need this member on the order, so the test stops here if it is
    // missing.
    ASSERT_EQ(Order().CustomerId, "88");
    EXPECT_EQ(Order().OrderCardUserNum, 17);
    // Level 1 maps to price level 2 in the fixture, so the item at 10 falls to its second price,
    // 8.
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 8) << "the member's price level";
    // The four parts come from different places: the centre's name for level 1, the name of card
    // type 1, the balance of 50 set by `Card`, and the 230 points the dialog answered.
    EXPECT_EQ(Model().View().CardLabel, "[银卡会员][金卡][50.00元][230分]");
    EXPECT_EQ(screens.Opened.front(), "InputVipCustomer:会员卡折扣");
    EXPECT_TRUE(EntryEnabled());

    // a daily-limited member coupon keeps the member on the order
    Ticket("日限券").TicketCategory = "购物抵用券";
    tickets.GetItems(tickets.Count() - 1)->TicketDailyLimit = 2;
    PutTickets();
    model::TPosOrderDetail &coupon = CouponLine(Order(), "日限券", 5, "购物抵用券");
    prompt.ExpectMessage("当前单据有对应会员限量券，不允许取消会员！");
    Model().ActVipCardUserInput();
    EXPECT_EQ(Order().CustomerId, "88");
    // A cancelled coupon line no longer holds the member, so the next press gets as far as the
    // question. `coupon` refers into the current order, which must not be replaced before this
    // line.
    coupon.SetOrderDetailState(model::MakeState(8, "取消"));

    prompt.ExpectConfirm("当前单据已选择会员，按是否取消当前会员卡？").Answer(false);
    Model().ActVipCardUserInput();
    EXPECT_EQ(Order().CustomerId, "88") << "No keeps the member";

    // Gives the zero check on the points below something to clear.
    Order().CardPoint = 230;
    prompt.ExpectConfirm("当前单据已选择会员，按是否取消当前会员卡？").Answer(true);
    Model().ActVipCardUserInput();
    const model::TPosOrder &order = Order();
    // Fields are listed by address so that one loop checks them all. A failure prints the text
    // left over, not the name of its field.
    for (const std::string *text : {&order.OrderCardUser, &order.OrderCardTypeDesc, &order.OrderPrintedNum,
                                    &order.OrderCardOpenId, &order.OrderCardAlipayNo, &order.CustomerId,
                                    &order.CustomerLevelName, &order.SupportPaymentTypes, &order.OrderCardPhone})
        EXPECT_TRUE(text->empty()) << *text;
    EXPECT_EQ(order.OrderCardUserNum, 0);
    EXPECT_EQ(order.OrderCardType, 0);
    EXPECT_EQ(order.CustomerLevel, 0);
    EXPECT_DOUBLE_EQ(order.CardChangeBalance, 0);
    EXPECT_DOUBLE_EQ(order.CardPoint, 0);
    EXPECT_FALSE(order.HasCalcPayDiscount || order.CardUserChangeEnabled);
    EXPECT_FALSE(Model().CardUser || Model().Customer);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 10) << "back at the regular price";
    EXPECT_TRUE(Model().View().CardLabel.empty());
    EXPECT_EQ(Model().View().TipHtml.find("取消会员卡[持卡人17]。") != std::string::npos, true);
}

TEST_F(MemberEntryScreenTest, RefusalsAndGiveUpsLeaveTheOrderWithoutMemberAndTheActionEnabled)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Arrange;
        std::string Logged;
    };
    // The cases run one after another on the same model. Each must leave the order without a
    // member, or the next press would ask for removal instead of opening the dialog.
    const std::vector<Case> cases = {
        {"the dialog cancelled", [&] { screens.MemberDialog = nullptr; }, ""},
        {"another order while the dialog was open", [&] {
             const auto card = Card(17);
             DialogAnswers(card.get(), 88);
             // Takes the scripted answer by value before `MemberDialog` is overwritten; the new
             // lambda calls it after swapping the order.
             auto answer = screens.MemberDialog;
             screens.MemberDialog = [this, answer](auto &c, auto &m) {
                 auto other = std::make_unique<model::TPosOrder>();
                 // Two seconds on from the fixture's clock gives the new order a different time
                 // from the one the entry began with, which is the difference the logged text
                 // reports.
                 other->OrderDate = core::IncSecond(now, 2);
                 other->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
                 Model().ReplaceCurrentOrder(std::move(other));
                 return answer(c, m);
             };
         }, "ID 订单时间存在差异，无法应用会员"},
        {"the dialog fails", [&] {
             // The press in the loop has no try block, so this also shows that the action catches
             // the failure itself and turns it into log lines.
             screens.MemberDialog = [](auto &, auto &) -> bool { throw core::Exception("读卡器断开"); };
         }, "FillCRMCard ERROR  OrderDetailStep = 20 ERROR: 读卡器断开"},
    };
    medium = "";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange();
        Model().ActVipCardUserInput();
        EXPECT_TRUE(Order().CustomerId.empty());
        EXPECT_FALSE(Model().Customer);
        EXPECT_TRUE(EntryEnabled());
        if (!c.Logged.empty()) {
            EXPECT_TRUE(LogShows(c.Logged));
        }
    }
    // The failing dialog leaves a second line beside the one checked in the loop.
    EXPECT_TRUE(LogShows("CRM读卡异常错误[读卡器断开]！"));

    // with a client under EnableCardOrPosClient, and without the right
    Sale().EnableCardOrPosClient = true;
    // The client refusal is set up with the switch and a client on the order together.
    Order().ClientFid = "C1";
    prompt.ExpectMessage("当前单据已有客户关联，不允许关联会员卡！");
    Model().ActVipCardUserInput();
    // Cleared so that the next press is stopped by the missing right and not by the client again.
    Order().ClientFid.clear();
    LogIn({});
    prompt.Expect(PromptKind::Confirm, "当前用户没有[收银界面允许会员录入][查询]权限！").Answer(true);
    Model().ActVipCardUserInput();
    EXPECT_TRUE(std::find(screens.Opened.begin(), screens.Opened.end(), "InputVipCustomer:会员卡折扣") != screens.Opened.end());
    EXPECT_TRUE(EntryEnabled());
}

TEST_F(MemberEntryScreenTest, IcCardIssuedByTheBranchIsCheckedAgainstTheCentre)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Arrange;
        std::vector<std::string> Messages;
        std::string CustomerId;
        int CardUserNum;
    };
    const std::vector<Case> cases = {
        {"a member with a level: card and member", [&] {
             const auto card = Card(17);
             AddMember(*card, 88);
             LayIcCard(*card, 2);
         }, {}, "88", 17},
        {"a member without level", [&] {
             const auto card = Card(18);
             // Level 0 refuses the member as well as the card, so both expected values stay empty.
             AddMember(*card, 89, 0);
             LayIcCard(*card, 2);
         }, {"当前会员卡未绑定手机号码或未设置等级，无法录入！"}, "", 0},
        {"a replaced card: the member without the card", [&] {
             auto card = Card(19);
             AddMember(*card, 90);
             // Changed after `AddMember`, so the centre still holds P190000 while the reader shows
             // OLD19. The mismatch drops the card but keeps member 90.
             card->CardUserPrintedNum = "OLD19";
             LayIcCard(*card, 2);
         }, {"该用户已换新卡，旧卡不允许使用！"}, "90", 0},
        {"locked by the centre", [&] {
             auto card = Card(20);
             // Set before `AddMember`, so the centre's copy carries the lock. `LayIcCard` does not
             // write it to the card on the reader.
             card->CardUserLocked = true;
             AddMember(*card, 91);
             LayIcCard(*card, 2);
         }, {"【云检测】当前消费卡已被中心锁定，不能使用"}, "91", 0},
        {"another branch's own card", [&] {
             // Type 3 is limited to its issuing branch, and this card comes from branch 9, unlike
             // the other cards with their default of 5.
             const auto card = Card(21, 3, 9);
             AddMember(*card, 92);
             LayIcCard(*card, 2);
         }, {"当前消费卡不允许在本店使用！"}, "92", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The cached card user, the order and the model's card and member all go. A member left
        // from the case before would make the press a removal.
        params::DropMemcacheCardUser();
        Model().ReplaceCurrentOrder(nullptr);
        Model().CardUser.reset();
        Model().Customer.reset();
        c.Arrange();
        for (const std::string &text : c.Messages)
            prompt.ExpectMessage(text);
        Model().ActVipCardUserInput();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(Order().CustomerId, c.CustomerId);
        EXPECT_EQ(Order().OrderCardUserNum, c.CardUserNum);
        EXPECT_TRUE(EntryEnabled());
    }
    // Checked once after the loop because the list grows over all the cases.
    EXPECT_TRUE(screens.Opened.empty()) << "no IC read fell through to the dialog";
}

TEST_F(MemberEntryScreenTest, IcCardDeadlineTipsAndAnotherOrderDuringTheRead)
{
    // Type 2 is the fixture's one card type without `DefaultPermanent`, so the deadline counts.
    auto card = Card(30, 2);
    AddMember(*card, 95);
    const core::TDateTime deadline = core::EncodeDate(2026, 3, 2);
    LayIcCard(*card, 2, deadline);
    // The deadline is the midnight that begins 2 March, yet 23:59 that day is accepted and 00:00
    // on 3 March is refused: the last day counts in full.
    now = core::EncodeDateTime(2026, 3, 2, 23, 59, 0, 0);
    Model().ActVipCardUserInput();
    EXPECT_EQ(Order().OrderCardUserNum, 30) << "accepted on its last day";

    Model().ReplaceCurrentOrder(nullptr);
    Model().CardUser.reset();
    Model().Customer.reset();
    now = core::EncodeDateTime(2026, 3, 3, 0, 0, 0, 0);
    prompt.ExpectMessage("当前消费卡用户已过有效期，不能继续使用！");
    Model().ActVipCardUserInput();
    EXPECT_TRUE(Order().CustomerId.empty());

    // tips answered No drop the card and end
    params::DropMemcacheCardUser();
    auto tipped = Card(31);
    // Like the lock, the tips reach the till from the stored card user; the card laid on the
    // reader does not carry them.
    tipped->CardUserTips = "请核对身份";
    AddMember(*tipped, 96);
    LayIcCard(*tipped, 2);
    prompt.ExpectConfirm("【云检测】卡操作提示：[请核对身份]，是否继续？").Answer(false);
    Model().ActVipCardUserInput();
    EXPECT_TRUE(Order().CustomerId.empty());

    // the cashier started another order while the card was being read
    params::DropMemcacheCardUser();
    const auto plain = Card(32);
    AddMember(*plain, 97);
    LayIcCard(*plain, 2);
    // The pump runs during the remote card read and stands in for a cashier working meanwhile. The
    // date test makes the swap happen once: the first call finds an order dated `now` and replaces
    // it with one at `now` plus two seconds, which later calls leave alone.
    params::RegisterCardRemoteMessagePump([this] {
        if (Model().PeekCurrentOrder() && Model().PeekCurrentOrder()->OrderDate == now) {
            auto other = std::make_unique<model::TPosOrder>();
            other->OrderDate = core::IncSecond(now, 2);
            other->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
            Model().ReplaceCurrentOrder(std::move(other));
        }
    });
    Model().ActVipCardUserInput();
    params::RegisterCardRemoteMessagePump(nullptr);
    EXPECT_TRUE(Order().CustomerId.empty());
    EXPECT_TRUE(LogShows("订单时间存在差异，无法应用会员"));
}

TEST_F(MemberEntryScreenTest, IcCardInOtherStatesAndNoCardOnTheReader)
{
    const auto electronic = Card(40);
    AddMember(*electronic, 98);
    LayIcCard(*electronic, 8);
    // Fails the remote read on the server side, which a card in this state goes through.
    server.PlanFault("CardJsonRPC.readCardV2", {fakecenter::TenantFault::Kind::ErrorWithCode, 3, "卡服务维护中"});
    // Given without a text, since the rest of the message depends on the server's error. Its
    // beginning is compared below.
    prompt.Expect(PromptKind::Message);
    Model().ActVipCardUserInput();
    // Guards `back()`, which must not be called on an empty list.
    ASSERT_FALSE(prompt.Shown().empty());
    EXPECT_EQ(prompt.Shown().back().text.rfind("远程读取会员卡失败！", 0), 0u) << prompt.Shown().back().text;
    EXPECT_TRUE(Order().CustomerId.empty());

    const auto recycled = Card(41);
    AddMember(*recycled, 99);
    LayIcCard(*recycled, 4);
    prompt.ExpectMessage("消费卡处于[回收]状态，不能继续操作");
    Model().ActVipCardUserInput();
    EXPECT_EQ(Order().CustomerId, "99") << "the member alone";
    EXPECT_EQ(Order().OrderCardUserNum, 0);

    // Member 99 was applied although the card was refused, so it has to come off before another
    // entry can start.
    prompt.ExpectConfirm("当前单据已选择会员，按是否取消当前会员卡？").Answer(true);
    Model().ActVipCardUserInput();
    // The medium is still the IC card; the empty reader is what leads to the dialog here.
    reader.Field().RemoveCards();
    const auto card = Card(17);
    DialogAnswers(card.get(), 88);
    Model().ActVipCardUserInput();
    EXPECT_EQ(screens.Opened.back(), "InputVipCustomer:会员卡折扣") << "no card: the member dialog";
    EXPECT_EQ(Order().CustomerId, "88");
}

TEST_F(MemberEntryScreenTest, TheLogShowsNoCardNumberOrOpenIdInClear)
{
    const auto card = Card(17);
    AddMember(*card, 88);
    LayIcCard(*card, 2);
    Model().ActVipCardUserInput();
    ASSERT_EQ(Order().CustomerId, "88");
    // The printed number P170000 keeps its last four characters, as does the open id in the next
    // check. Both lines must exist, or the loop below could pass on a log that never mentioned the
    // card.
    EXPECT_TRUE(LogShows("开始查询会员卡数据：***0000"));
    EXPECT_TRUE(LogShows("会员88 储值卡17 微信OpenId为[***********9876], 积分值为[230]"));
    for (const std::string &line : log.Lines) {
        EXPECT_EQ(line.find("P170000"), std::string::npos) << line;
        EXPECT_EQ(line.find("oWX-OPENID"), std::string::npos) << line;
    }
}

TEST_F(MemberEntryScreenTest, MemberShortcuts)
{
    LogIn({"续卡", "发卡"});
    prompt.Expect(PromptKind::Message,
                  "亲爱的用户，您好！系统优化调整【会员注册】功能已合并进【前台发卡】功能内，请前往【前台发卡】功能操作。");
    Model().ActVipCardUserDeliver();
    Model().ActVipCardUserRelate();
    screens.ScreenFailure = "会员中心超时";
    Model().ActVipCustomerUpgrade();
    screens.ScreenFailure.clear();
    Model().ActVipCardUserBind();
    // Four shortcuts ran but three screens are listed, as one call ended in its message. The
    // failed upgrade is in the list because `Open` records the entry before it raises, and the
    // bind after it shows that the failure did not escape.
    EXPECT_EQ(screens.Opened, (std::vector<std::string>{"ShowPaidMembershipForm", "ShowPaidMembershipForm",
                                                        "ShowCustomerChangePhoneForm"}));
    state.Online = false;
    state.LocalData = true;
    prompt.Expect(PromptKind::Tip, "系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    Model().ActVipCustomerUpgrade();
}

TEST_F(MemberEntryScreenTest, OnlineOrderBadges)
{
    struct Case
    {
        int Count;
        bool Picture;
        std::array<bool, 4> Badges;
        const char *Caption;
    };
    // The same view is used throughout, so each case also shows that the badge before it went out:
    // 5 lights the last badge, then 0 clears it. A negative count shows no picture or badge but
    // still appears in the caption.
    const std::vector<Case> cases = {
        {5, true, {false, false, false, true}, "\r\n\r\n(5)"},
        {0, false, {false, false, false, false}, "  "},
        {2, true, {false, true, false, false}, "\r\n\r\n(2)"},
        {3, true, {false, false, true, false}, "\r\n\r\n(3)"},
        {-1, false, {false, false, false, false}, "\r\n\r\n(-1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Count);
        Model().ShowOnlineOrderCount(c.Count);
        EXPECT_EQ(Model().View().OrderPictureVisible, c.Picture);
        EXPECT_EQ(Model().View().OrderBadges, c.Badges);
        EXPECT_EQ(Model().View().OnlineOrderCaption, c.Caption);
    }
    // without the right the badges stay, the caption is cleared
    Model().ShowOnlineOrderCount(2);
    LogIn({});
    Model().OrderBadgeClick();
    EXPECT_TRUE(Model().View().OrderBadges[1]);
    EXPECT_EQ(Model().View().OnlineOrderCaption, "  ");
}

} // namespace
} // namespace sale::testing
