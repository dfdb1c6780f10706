// The quick member-card payment behind a WeChat pay code, against the member centre on
// loopback: the member and the electronic card go on the order, the card pays what it can of
// the balance, and every card the till may not take leaves the order as it was.
#include "CouponFixture.h"
#include "calc/members/QuickCardPay.h"
#include "params/members/RpcMemberCentre.h"
#include "services/rpc/MemberRpcService.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

using nlohmann::json;

// The one code the faked ports recognise. Another code gives an empty OpenId from ReadOpenId and
// the text "error" from ReadBuyerId, so a case picks the failing path simply by passing a
// different code.
constexpr const char *kQuickPayCode = "134567890123456789";

// Each test sets the centre's member with Member(), takes a fresh Order() and hands the calls
// under test Ports(), whose callbacks answer from this fixture and count how often they were
// asked.
class QuickCardPayTest : public CouponTest
{
protected:
    // The lists are put in the cache empty, so no promotion, level rule or discount from them
    // changes the order's 30. CardParameter alone holds one entry, left at its defaults.
    QuickCardPayTest()
    {
        // The factory captures this fixture and stays registered beyond the constructor. The
        // destructor has to take it back, or a later test would call into a destroyed object.
        params::RegisterMemberCentre([this] { return params::CreateRpcMemberCentre(*callers); });
        PutList(params::cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
        auto parameters = std::make_unique<model::TCardParameterArray>();
        parameters->Add();
        PutList(params::cachekey::CardParameter, std::move(parameters));
        PutList(params::cachekey::CardTypes, std::make_unique<model::TCardTypeArray>());
        PutList(params::cachekey::VipLevelOffices, std::make_unique<model::TVipLevelOfflineArray>());
        PutList(params::cachekey::VipPointRules, std::make_unique<model::TVipPointRuleArray>());
        PutList(params::cachekey::CustomerLevels, std::make_unique<model::TCustomerLevelArray>());
        PutList(params::cachekey::PolicyDiscounts, std::make_unique<model::TPolicyDiscountArray>());
        PutList(params::cachekey::QuantityPromotions, std::make_unique<model::TPolicyPromotionQuantityArray>());
    }
    ~QuickCardPayTest() override { params::RegisterMemberCentre(nullptr); }

    //! Member 6000000001 of OpenId "oQUICK" with electronic card 88 holding `balance`.
    void Member(double balance, int cardState = 3, bool locked = false, const char *storage = "电子卡")
    {
        // The same JSON serves as the member's `cardUser` and as the one entry of `cardUsers`, so
        // both ways of reading the card agree. State 3 is named "已启用"; whatever other code a test
        // passes is named "已挂失".
        const json card = {{"cardUserNum", 88},
                           {"cardUserPrintedNum", "P88"},
                           {"cardUserPhysicalNum", "PH88"},
                           {"cardUserCustName", "王五"},
                           {"cardUserStorage", storage},
                           {"cardUserLocked", locked},
                           {"cardUserOpenId", "oQUICK"},
                           {"state", {{"stateCode", cardState}, {"stateName", cardState == 3 ? "已启用" : "已挂失"}}},
                           {"cardBalance", {{"cardUserNum", 88}, {"cardBalanceMoney", balance}}}};
        // The table tests call Member() once per case. Emptying the data set first leaves one
        // member for "oQUICK"; otherwise the card of an earlier case, with its old balance or
        // lock, would still be there to be found.
        Tenant().SetDataSet("members", json::array());
        Tenant().AddMember({{"phone", "13800001111"},
                            {"name", "王五"},
                            {"customerId", 6000000001LL},
                            {"openid", "oQUICK"},
                            {"level", 2},
                            {"paycodes", json::array({"6200001234567890"})},
                            {"point", 40},
                            {"cardUser", card},
                            {"cardUsers", {{"list", json::array({card})}}}});
    }

    // The callbacks capture this fixture, so the ports must not outlive the test. Code and payer
    // lookups are faked, while the card itself is read through the real member service from the
    // tenant on loopback.
    TPayCodeMemberPorts Ports()
    {
        TPayCodeMemberPorts ports;
        ports.ReadOpenId = [this](const std::string &code) {
            // Counted before the code is compared, so a lookup that finds nothing counts as well.
            ++openIdReads;
            return code == kQuickPayCode ? std::string("oQUICK") : std::string();
        };
        ports.ReadCardByOpenId = [this](const std::string &openId) {
            return services::rpc::CoMemberRpcService::Create(*callers)->ReadCardByOpenId("4020", openId);
        };
        ports.ReadBuyerId = [this](const std::string &code) {
            ++buyerReads;
            // An unknown code answers with the text "error" and not with an empty string. The
            // identification has to treat that text as a failed read and must not look up a member
            // by it.
            return code == kQuickPayCode ? std::string("oQUICK") : std::string("error");
        };
        ports.MachineId = "MAC-1";
        return ports;
    }

    //! An order of 30 with one line and no member.
    std::unique_ptr<model::TPosOrder> Order()
    {
        auto order = std::make_unique<model::TPosOrder>();
        order->OrderNo = "P4001";
        PaidLine(*order, 30);
        order->OrderPaymentMoney = 30;
        // OrderBalance is what is still to be paid. It starts equal to the payment money, so after
        // a card payment of 12.5 it must stand at 17.5.
        order->OrderBalance = 30;
        return order;
    }

    // Returns the first "储值卡" payment or null when the card paid nothing. The order keeps
    // ownership, so the pointer is good only while the order lives.
    const model::TPayment *CardPayment(model::TPosOrder &order)
    {
        for (int i = 0; i < order.GetPaymentArray()->Count(); ++i)
            if ((*order.GetPaymentArray())[i]->PaymentPayBy == "储值卡")
                return (*order.GetPaymentArray())[i];
        return nullptr;
    }

    // One capture for the whole test: text logged in the first case of a loop can still be found
    // after the last one.
    testsupport::LogCapture log;
    int openIdReads = 0;
    int buyerReads = 0;
};

TEST_F(QuickCardPayTest, TheCardPaysWhatItCanOfTheBalanceAndTheMemberGoesOnTheOrder)
{
    struct Case
    {
        double balance;
        double paid;
    };
    // The card pays the smaller of its balance and what is due. With 12.5 it pays 12.5 and leaves
    // 17.5 open; with 50 it pays 30 and leaves 0, never more than the order asks for.
    for (const Case c : {Case{12.5, 12.5}, Case{50, 30}}) {
        SCOPED_TRACE(c.balance);
        Member(c.balance);
        auto order = Order();
        ASSERT_TRUE(QuickCardPayByWechatOpenId(*order, kQuickPayCode, "微信支付", Ports()));
        EXPECT_EQ(order->CustomerId, "6000000001");
        EXPECT_EQ(order->OrderCardUserNum, 88);
        EXPECT_EQ(order->OrderPrintedNum, "P88");
        EXPECT_EQ(order->OrderCardUser, "王五");
        EXPECT_DOUBLE_EQ(order->CardPoint, 40);
        const model::TPayment *payment = CardPayment(*order);
        ASSERT_NE(payment, nullptr);
        EXPECT_NEAR(payment->PaymentMoney, c.paid, 1e-9);
        // The line's balance equals its amount: the payment is on the order, but the money has not
        // yet been taken from the card. A debited line would show 0 here.
        EXPECT_NEAR(payment->PaymentBalance, c.paid, 1e-9);
        EXPECT_EQ(payment->PaymentAcctNO, "电子卡");
        EXPECT_EQ(payment->PaymentCustNum, 88);
        EXPECT_EQ(payment->PaymentBillNo, "P88");
        EXPECT_EQ(payment->PaymentMemo, "PH88");
        EXPECT_EQ(payment->PaymentMachine, "MAC-1");
        EXPECT_NEAR(order->OrderBalance, 30 - c.paid, 1e-9);
    }
    // Amounts are logged with two decimals, so 12.5 appears as 12.50. This line comes from the
    // first case and is looked for once the loop is over.
    EXPECT_NE(log.Text().find("[快速会员卡支付]会员卡[88]支付金额[12.50]！"), std::string::npos);
    EXPECT_EQ(log.Text().find(kQuickPayCode), std::string::npos) << "no whole pay code in the log";
}

TEST_F(QuickCardPayTest, ACardTheTillMayNotTakeOrAnotherTenderLeavesTheOrderAsItWas)
{
    // `result` and `withCard` say whether the call succeeds and whether the card goes on the
    // order. Neither means that money was paid, as no case here yields a card payment. A null
    // `logged` leaves the log unchecked.
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        std::string code;
        std::string tender;
        bool result;
        bool withCard;
        const char *logged;
    };
    // The first five cases return false and put no card on the order. The IC card and the empty
    // card return true and stay on the order without paying. The empty card holds 0.0005, which
    // shows that a positive balance below a cent fraction counts as nothing available.
    const std::vector<Case> cases = {
        {"another tender", [this] { Member(20); }, kQuickPayCode, "支付宝", false, false, nullptr},
        {"an empty code", [this] { Member(20); }, "  ", "微信支付", false, false, nullptr},
        {"no OpenId", [this] { Member(20); }, "999", "微信支付", false, false, nullptr},
        {"a locked card", [this] { Member(20, 3, true); }, kQuickPayCode, "微信支付", false, false,
         "[快速会员卡支付]会员卡[88]已被中心锁定！"},
        {"a card reported lost", [this] { Member(20, 4); }, kQuickPayCode, "微信支付", false, false,
         "[快速会员卡支付]会员卡[88]状态为[已挂失]，不能使用！"},
        {"an IC card", [this] { Member(20, 3, false, "IC卡"); }, kQuickPayCode, "微信支付", true, true,
         "[快速会员卡支付]会员卡[88]为IC卡介质！"},
        {"an empty card", [this] { Member(0.0005); }, kQuickPayCode, "微信支付", true, true,
         "[快速会员卡支付]会员卡[88]可用余额不足！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto order = Order();
        EXPECT_EQ(QuickCardPayByWechatOpenId(*order, c.code, c.tender, Ports()), c.result);
        EXPECT_EQ(CardPayment(*order), nullptr);
        EXPECT_EQ(order->OrderCardUserNum, c.withCard ? 88 : 0);
        EXPECT_NEAR(order->OrderBalance, 30, 1e-9);
        if (c.logged) {
            // The log adds up over the cases, but each expected text differs from the others, so
            // an earlier case cannot satisfy a later one.
            EXPECT_NE(log.Text().find(c.logged), std::string::npos);
        }
    }
    // Seven cases, of which the other tender and the blank code stop before the OpenId is asked
    // for. The remaining five include "999", whose lookup is made and finds nothing.
    EXPECT_EQ(openIdReads, 5) << "nothing asked for another tender or an empty code";
}

TEST_F(QuickCardPayTest, ThePayersMemberIsIdentifiedUnlessTheLevelRefusesOnlinePayment)
{
    struct Case
    {
        const char *name;
        // Takes the order, unlike the table above, because one case has to put a member on it
        // before the identification runs.
        std::function<void(model::TPosOrder &)> arrange;
        std::string code;
        std::string tender;
        std::string deviceId;
        bool result;
        const char *customer;
        int cardNum;
        int buyerReads;
    };
    // Replaces the level list with a single entry for level 2, the level Member() gives the
    // customer. An empty text sets no restriction; a text that lacks "第三方在线支付" refuses the member.
    // A case that does not call this keeps the list left by an earlier case.
    const auto level = [this](const char *paymentTypes) {
        auto levels = std::make_unique<model::TVipLevelOfflineArray>();
        model::TVipLevelOffline *offline = levels->Add();
        offline->VipLevelOfflineId = 2;
        offline->PaymentTypes = paymentTypes;
        PutList(params::cachekey::VipLevelOffices, std::move(levels));
    };
    // The payer id is read from the code only for a WeChat code without a device OpenId. The palm
    // case brings "oQUICK" itself, and the UnionPay code is matched with the member's `paycodes`,
    // so both expect 0 reads. An order that has a member keeps "77" and asks nothing. A locked
    // card still identifies the member, only without the card.
    const std::vector<Case> cases = {
        {"a WeChat member with its card", [&](model::TPosOrder &) { Member(20); level(""); }, kQuickPayCode, "微信支付",
         "", true, "6000000001", 88, 1},
        {"an order with a member already",
         [&](model::TPosOrder &o) {
             Member(20);
             o.CustomerId = "77";
         },
         kQuickPayCode, "微信支付", "", false, "77", 0, 0},
        {"the payer id cannot be read", [&](model::TPosOrder &) { Member(20); }, "134500000000000000", "微信支付", "",
         false, "", 0, 1},
        {"a level without online payment", [&](model::TPosOrder &) { Member(20); level("现金,储值卡"); }, kQuickPayCode,
         "微信支付", "", false, "", 0, 1},
        {"a level that allows it", [&](model::TPosOrder &) { Member(20); level("现金,第三方在线支付"); }, kQuickPayCode,
         "微信支付", "", true, "6000000001", 88, 1},
        {"a locked card leaves the member without card",
         [&](model::TPosOrder &) {
             Member(20, 3, true);
             level("");
         },
         kQuickPayCode, "微信支付", "", true, "6000000001", 0, 1},
        {"the palm's OpenId", [&](model::TPosOrder &) { Member(20); level(""); }, "999", "微信支付", "oQUICK", true,
         "6000000001", 88, 0},
        {"UnionPay by the code itself", [&](model::TPosOrder &) { Member(20); level(""); }, "6200001234567890",
         "银联一码付", "", true, "6000000001", 88, 0},
        {"another tender", [&](model::TPosOrder &) { Member(20); }, kQuickPayCode, "现金", "", false, "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since the expected number belongs to one call and not to the whole
        // table.
        buyerReads = 0;
        auto order = Order();
        // The order must exist first, because the arranging step may change it.
        c.arrange(*order);
        std::unique_ptr<model::TCardUser> card;
        TIdentifiedBy by = TIdentifiedBy::None;
        int rank = 5;
        EXPECT_EQ(IdentifyMemberByPayCode(*order, c.code, c.tender, card, by, rank, c.deviceId, Ports()), c.result);
        EXPECT_EQ(order->CustomerId, c.customer);
        EXPECT_EQ(order->OrderCardUserNum, c.cardNum);
        // A null card is compared as number 0, the same value an order without a card carries, so
        // one expected number covers both the handed-out card and the order.
        EXPECT_EQ(card ? card->CardUserNum : 0, c.cardNum);
        EXPECT_EQ(buyerReads, c.buyerReads);
        // What `by` holds after a refusal is left open; only a successful identification has to
        // name the member as its source.
        if (c.result) {
            EXPECT_EQ(by, TIdentifiedBy::Member);
        }
        EXPECT_EQ(CardPayment(*order), nullptr) << "identification pays nothing";
    }
    // The refusal names the tender, the OpenId and the member id, which is enough to trace it
    // without writing the pay code itself.
    EXPECT_NE(log.Text().find("[线上结算支付]根据[微信支付][oQUICK]身份[6000000001]不支持第三方在线支付"), std::string::npos);
    EXPECT_NE(log.Text().find("[线上结算支付]会员卡[88]已被中心锁定！"), std::string::npos);
    EXPECT_NE(log.Text().find("完成付款码识别会员"), std::string::npos);
    EXPECT_EQ(log.Text().find("6200001234567890"), std::string::npos) << "no whole pay code in the log";
}

} // namespace
} // namespace calc::testing
