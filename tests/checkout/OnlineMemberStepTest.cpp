// The member step of an online settlement: a palm device's new member registered with the
// device told the outcome, the payment box's payer id split off the code, and the cashier's
// question for a payer the till found no member for; against the member centre on loopback,
// the member's electronic card paying what its usable balance covers.
#include "CheckoutFixture.h"
#include "LoopbackCaller.h"
#include "calc/OrderTotals.h"
#include "checkout/online/OnlineMemberStep.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/members/RpcMemberCentre.h"
#include "services/rpc/MemberRpcService.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace checkouttest {
namespace {

// Drives the member step of an online settlement with scripted ports and checks what it leaves in
// the result, the order and the recording lists. The first fixture keeps the ports' answers in
// plain fields that a test sets per row before it runs the step. The derived fixture adds a member
// centre on loopback, so that card and balance come back through the RPC service, and it captures
// the log. Its tests seed the centre, build fresh ports and an order of 30, run the step and
// compare payments, coupon calls and order balance. Rows share one fixture, so a recording list
// must be cleared between them unless it is read after the loop.
class OnlineMemberStepTest : public TenderTest
{
protected:
    // The lambdas hold this fixture and read its fields when the step calls them, so a field
    // changed after Ports() still counts. The fixture must outlive the step.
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
            // Throwing before the push keeps failed calls out of registered, which therefore lists
            // just the calls that returned a member id, an empty one included.
            if (registerFails)
                throw std::runtime_error("会员中心不可用");
            registered.push_back(app + "/" + ph + "/" + openId);
            return memberId;
        };
        // parse throws on text that is not JSON, so a malformed reply surfaces here rather than at
        // the later field checks.
        ports.SendPalmReply = [this](const std::string &body) { replies.push_back(nlohmann::json::parse(body)); };
        ports.AutoConfirm = [this](const std::string &question) {
            questions.push_back(question);
            return confirm;
        };
        // An empty id stands for a payer that could not be read. Tests that need a payer replace
        // this port.
        ports.Members.ReadBuyerId = [](const std::string &) { return std::string(); };
        return ports;
    }

    // The defaults form the succeeding case: an 11-digit phone, an app id and a member id. A row
    // makes one of them bad to reach one failure.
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
        // 5 is the end expected of a failed palm registration, 0 lets the settlement go on. The
        // refusals in the tests below end with 2.
        int end;
        int returnCode;
        std::string returnMessage;
        std::string userId;
        std::string shown;
    };
    // The rows follow the order of the step's checks: phone, app id, then the registration itself,
    // which can throw or return an empty id. The last two give the device and the cashier the same
    // texts.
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
        // replies is cleared because one reply per row is asserted. asked and registered keep
        // growing, since they are compared after the loop.
        replies.clear();
        // The successful row shows nothing, so no message is announced to the prompt for it.
        if (!c.shown.empty())
            prompt.ExpectMessage(c.shown);
        checkout::online::TOnlineMemberStep step(Ports());
        auto order = MakeOrder({{100, 50}});
        // The scanned text has five comma-separated parts: pay code, OpenId, authorization,
        // session id and message id. The checks below find "AUTH-1/oPALM1" in asked, S-9 and the
        // message id in the reply, and the first part alone as the pay code.
        const checkout::TOnlineMemberStepResult result = step.Run(
            {*order, "134567890123456789,oPALM1,AUTH-1,S-9,\"M-1\"", "微信支付", true, true, 0, false});
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(result.End, c.end);
        EXPECT_EQ(result.PayCode, "134567890123456789");
        // ASSERT because replies[0] is read next. A failure here leaves the whole test, so later
        // rows do not run.
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0]["session_id"], "S-9");
        // The quotation marks around M-1 belong to the value and must come back to the device
        // unchanged.
        EXPECT_EQ(replies[0]["msg_id"], "\"M-1\"");
        EXPECT_EQ(replies[0]["return_code"], c.returnCode);
        // The default makes a missing return_msg equal to an empty one, as the successful row
        // expects.
        EXPECT_EQ(replies[0].value("return_msg", ""), c.returnMessage);
        EXPECT_EQ(replies[0]["user_id"], c.userId);
        // True is expected for the failed registrations too, so this flag does not tell the device
        // whether a member was made; return_code and user_id do.
        EXPECT_EQ(replies[0]["is_member"], true);
    }
    EXPECT_EQ(asked.front(), "AUTH-1/oPALM1");
    // Two entries from five rows: the bad phone and the missing app id stop before the
    // registration, and the throwing call is not recorded. What remains is the row with an empty
    // member id and the successful one.
    EXPECT_EQ(registered, std::vector<std::string>({"wx01/13800001111/oPALM1", "wx01/13800001111/oPALM1"}));
}

// The question stands only where the look-up read the payer and found no member behind it: not
// when the payer could not be read, nor for an order whose member was entered at the sale screen.
TEST_F(OnlineMemberStepTest, APayerWithoutMemberIsConfirmedOnlyFromTheSaleScreen)
{
    struct Case
    {
        const char *name;
        std::string payer;
        std::string member;
        bool ask;
        bool fromSaleScreen;
        bool confirm;
        int end;
        bool asked;
    };
    // The four rows that expect no question have confirm set to false. If the step asked anyway,
    // the refusal would end it with 2 instead of 0, so both the end and the list of questions
    // would show it.
    const std::vector<Case> cases = {
        {"confirmed", "2088000111", "", true, true, true, 0, true},
        {"refused", "2088000111", "", true, true, false, 2, true},
        {"from the payment screen", "2088000111", "", true, false, false, 0, false},
        {"the branch does not ask", "2088000111", "", false, true, false, 0, false},
        {"the payer cannot be read", "", "", true, true, false, 0, false},
        {"the member entered at the sale screen", "2088000111", "C1", true, true, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        confirm = c.confirm;
        questions.clear();
        // Built anew for each row because the ports are moved into the step. The row is captured
        // by reference, which holds as the step runs within the same iteration.
        checkout::online::TOnlineMemberPorts ports = Ports();
        ports.LookupOn = true;
        ports.AskForUnreadMember = c.ask;
        ports.Members.ReadBuyerId = [&c](const std::string &) { return c.payer; };
        checkout::online::TOnlineMemberStep step(std::move(ports));
        auto order = MakeOrder({{100, 50}});
        order->CustomerId = c.member;
        const auto result = step.Run({*order, "284567890123456789", "微信支付", false, false, 0, c.fromSaleScreen});
        EXPECT_EQ(result.End, c.end);
        // The order is handed in as WeChat pay, yet the result names Alipay: the pay type follows
        // the scanned code, here one starting with 28, not the type passed in.
        EXPECT_EQ(result.PayType, "支付宝");
        EXPECT_EQ(questions, c.asked ? std::vector<std::string>{"未查询到会员，确定继续支付吗？"}
                                     : std::vector<std::string>{});
    }

    // the payment box's NFC code carries the payer's Alipay id after a comma
    checkout::online::TOnlineMemberStep step(Ports());
    auto order = MakeOrder({{100, 50}});
    // The text has two parts where the palm device sends five. The payer's id must be cut off, or
    // it would travel on as part of the pay code.
    const auto split = step.Run({*order, "284567890123456789,2088000111", "支付宝", true, false, 3, false});
    EXPECT_EQ(split.PayCode, "284567890123456789");
    EXPECT_EQ(split.End, 0);
}

// The payer look-up and the log checks share this constant, so the code searched for in the log is
// the very one the step was given.
constexpr const char *kMemberStepCode = "134567890123456789";

//! The member centre of the till's tenant on loopback: member 6000000001 of OpenId "oQUICK"
//! with electronic card 88.
class OnlineMemberCardTest : public OnlineMemberStepTest
{
protected:
    OnlineMemberCardTest()
        : server(center)
    {}

    // The order matters: the port is known once the centre has started, the caller needs that
    // port, and the member centre's factory uses the caller.
    void SetUp() override
    {
        OnlineMemberStepTest::SetUp();
        log = std::make_unique<testsupport::LogCapture>();
        server.Tenant(params::Session().BookCode());
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        params::RegisterMemberCentre([this] { return params::CreateRpcMemberCentre(*callers); });
        // Empty lists are put in the cache so that no promotion, discount or point rule can move
        // the order away from its total of 30.
        PutList(params::cachekey::CardTypes, std::make_unique<model::TCardTypeArray>());
        PutList(params::cachekey::VipPointRules, std::make_unique<model::TVipPointRuleArray>());
        PutList(params::cachekey::CustomerLevels, std::make_unique<model::TCustomerLevelArray>());
        PutList(params::cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
        PutList(params::cachekey::PolicyDiscounts, std::make_unique<model::TPolicyDiscountArray>());
        PutList(params::cachekey::QuantityPromotions, std::make_unique<model::TPolicyPromotionQuantityArray>());
        // Id 2 matches the level of the member that Member() adds.
        auto levels = std::make_unique<model::TVipLevelOfflineArray>();
        levels->Add()->VipLevelOfflineId = 2;
        PutList(params::cachekey::VipLevelOffices, std::move(levels));
    }

    void TearDown() override
    {
        // The registered factory holds a pointer to this fixture, so it is replaced before the
        // fixture goes away.
        params::RegisterMemberCentre(nullptr);
        log.reset();
        OnlineMemberStepTest::TearDown();
    }

    // Sets up the centre and the cached level lists for one row and replaces what the previous row
    // left. It must run before the step, which reads the card from the centre.
    void Member(double balance, bool withCard = true, bool locked = false, const std::string &levelTypes = "",
                int rank = 0)
    {
        auto levels = std::make_unique<model::TVipLevelOfflineArray>();
        model::TVipLevelOffline *offline = levels->Add();
        offline->VipLevelOfflineId = 2;
        // A comma-separated list of payment names. Empty sets no limit in these tests, while
        // "现金,储值卡" lacks the online payment and keeps the member off the order.
        offline->PaymentTypes = levelTypes;
        PutList(params::cachekey::VipLevelOffices, std::move(levels));
        auto customerLevels = std::make_unique<model::TCustomerLevelArray>();
        model::TCustomerLevel *customerLevel = customerLevels->Add();
        customerLevel->CustomerLevelId = 2;
        customerLevel->CustomerLevelRank = rank;
        PutList(params::cachekey::CustomerLevels, std::move(customerLevels));
        const nlohmann::json card = {{"cardUserNum", 88},
                                     {"cardUserPrintedNum", "P88"},
                                     {"cardUserPhysicalNum", "PH88"},
                                     {"cardUserCustName", "王五"},
                                     {"cardUserStorage", "电子卡"},
                                     {"cardUserOpenId", "oQUICK"},
                                     {"cardUserLocked", locked},
                                     {"state", {{"stateCode", 3}, {"stateName", "已启用"}}},
                                     {"cardBalance", {{"cardUserNum", 88}, {"cardBalanceMoney", balance}}}};
        fakecenter::TenantState &tenant = server.Tenant(params::Session().BookCode());
        // The list is emptied first, so the centre holds one member with this OpenId and not one
        // from each earlier row.
        tenant.SetDataSet("members", nlohmann::json::array());
        // The customer number is larger than 32 bits can hold. The order carries it as the text
        // "6000000001".
        nlohmann::json member = {{"phone", "13800001111"}, {"name", "王五"},   {"customerId", 6000000001LL},
                                 {"openid", "oQUICK"},     {"level", 2},       {"point", 40}};
        // Without a card both keys are absent, not empty. With one, the same card appears singly
        // and in the list, so either way of reading it gives the same balance.
        if (withCard) {
            member["cardUser"] = card;
            member["cardUsers"] = {{"list", nlohmann::json::array({card})}};
        }
        tenant.AddMember(member);
    }

    checkout::online::TOnlineMemberPorts CardPorts()
    {
        checkout::online::TOnlineMemberPorts ports = Ports();
        // Anything but the whole pay code yields "error", which matches no member here, so the
        // step has to pass the code on unaltered for the card to be found.
        ports.Members.ReadBuyerId = [](const std::string &code) {
            return code == kMemberStepCode ? std::string("oQUICK") : std::string("error");
        };
        ports.Members.ReadOpenId = ports.Members.ReadBuyerId;
        // Goes over loopback to the centre, so the balance and lock seen by the step are those
        // that Member() stored.
        ports.Members.ReadCardByOpenId = [this](const std::string &openId) {
            return services::rpc::CoMemberRpcService::Create(*callers)->ReadCardByOpenId(params::Session().BookCode(),
                                                                                        openId);
        };
        ports.Members.MachineId = "MAC-1";
        // Records the payment name it is offered for. Returning false is the refusal that ends the
        // step with 2.
        ports.CouponStep = [this](model::TPosOrder &, const std::string &payment) {
            couponSteps.push_back(payment);
            return couponsPass;
        };
        return ports;
    }

    // Picks the order's payments of one kind. The pointers belong to the order, so they hold just
    // as long as it lives and its payments stay in place.
    static std::vector<const model::TPayment *> CardPayments(model::TPosOrder &order,
                                                             const std::string &type = "储值卡")
    {
        std::vector<const model::TPayment *> found;
        for (int i = 0; i < order.GetPaymentArray()->Count(); ++i)
            if ((*order.GetPaymentArray())[i]->PaymentPayBy == type)
                found.push_back((*order.GetPaymentArray())[i]);
        return found;
    }

    // center is declared before server and callers because both are built on it; members are
    // destroyed in reverse, so it also outlasts them.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<testsupport::LogCapture> log;
    std::vector<std::string> couponSteps;
    bool couponsPass = true;
};

TEST_F(OnlineMemberCardTest, TheMembersCardPaysWhatItsUsableBalanceCoversAfterTheCouponStep)
{
    struct Case
    {
        const char *name;
        bool quick;
        double cardBalance;
        bool withCard;
        bool couponsPass;
        int end;
        double paid;
        // True when nothing is left to pay online. A balance of 12.50 on an order of 30 pays a
        // part and leaves it false; 50 pays the full 30 and makes it true.
        bool paidByCard;
        // The name given to the coupon step: the stored-value card if the card has a usable
        // balance, otherwise the third-party online payment. Quick pay is expected to skip the
        // step.
        std::vector<std::string> couponSteps;
    };
    const std::vector<Case> cases = {
        {"quick pay of 12.50 on 30.00", true, 12.5, true, true, 0, 12.5, false, {}},
        {"quick pay of the whole order", true, 50, true, true, 0, 30, true, {}},
        {"the found member's card", false, 12.5, true, true, 0, 12.5, false, {"储值卡"}},
        {"a card that covers the order", false, 50, true, true, 0, 30, true, {"储值卡"}},
        {"a usable balance below 0.001", false, 0.0005, true, true, 0, 0, false, {"第三方在线支付"}},
        {"the coupon step refuses", false, 12.5, true, false, 2, 0, false, {"储值卡"}},
        {"a member without card", false, 0, false, true, 0, 0, false, {"第三方在线支付"}},
        {"a member without card refused", false, 0, false, false, 2, 0, false, {"第三方在线支付"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Member(c.cardBalance, c.withCard);
        couponsPass = c.couponsPass;
        couponSteps.clear();
        checkout::online::TOnlineMemberPorts ports = CardPorts();
        // Quick pay and the look-up exclude each other here, so a row exercises one way of finding
        // the card.
        ports.QuickCardPayOn = c.quick;
        ports.LookupOn = !c.quick;
        ports.CardTenant = true;
        checkout::online::TOnlineMemberStep step(std::move(ports));
        // three items at their regular price of 10, which the member's prices keep
        auto order = MakeOrder({{100, 10}, {200, 10}, {300, 10}});
        calc::RecalcPosOrder(*order, true, 0);
        // The expected amounts all start from 30, so a different total ends the test here instead
        // of failing in the figures below.
        ASSERT_NEAR(order->OrderBalance, 30, 1e-9);
        const auto result = step.Run({*order, kMemberStepCode, "微信支付", false, false, 0, true});
        EXPECT_EQ(result.End, c.end);
        EXPECT_EQ(result.PaidByCard, c.paidByCard);
        EXPECT_EQ(couponSteps, c.couponSteps);
        // The member stays on the order even where the coupon step refuses and the settlement ends
        // with 2.
        EXPECT_EQ(order->CustomerId, "6000000001");
        EXPECT_EQ(order->OrderCardUserNum, c.withCard ? 88 : 0);
        const auto payments = CardPayments(*order);
        // A refusal leaves no card payment at all, which shows that the coupon step runs before
        // the card is put on the order.
        ASSERT_EQ(payments.size(), c.paid > 0 ? 1u : 0u);
        if (!payments.empty()) {
            EXPECT_NEAR(payments[0]->PaymentMoney, c.paid, 1e-9);
            EXPECT_NEAR(payments[0]->PaymentBalance, c.paid, 1e-9) << "the card debit still to do";
            EXPECT_EQ(payments[0]->PaymentAcctNO, "电子卡");
            EXPECT_EQ(payments[0]->PaymentCustNum, 88);
            EXPECT_EQ(payments[0]->PaymentBillNo, "P88");
        }
        // With 12.50 paid, 17.50 stays open. A card of 50 pays no more than the 30 due and leaves
        // 0.
        EXPECT_NEAR(order->OrderBalance, 30 - c.paid, 1e-9);
    }
    // The captured text spans the whole loop, so one row that writes the line is enough; the
    // amount is logged with two decimals.
    EXPECT_NE(log->Text().find("[线上结算会员卡支付]会员卡[88]支付金额[12.50]！"), std::string::npos);
    EXPECT_NE(log->Text().find("[线上结算会员卡[88]可用余额不足！"), std::string::npos);
    EXPECT_EQ(log->Text().find(kMemberStepCode), std::string::npos) << "no whole pay code in the log";
}

TEST_F(OnlineMemberCardTest, PointsPaidLevelsAndTheOtherTenantsBranches)
{
    // Rows name just what differs from these defaults, an unlocked card of 50 found by the
    // look-up. Designated initializers must follow the order of declaration, so a new field has to
    // be placed with the rows in mind.
    struct Case
    {
        const char *name;
        bool cardTenant = true;
        bool lookup = true;
        double cardBalance = 50;
        bool locked = false;
        std::string levelTypes{};
        // Rank 11 expects the voice and no question although wecomDisplay is set; rank 3 expects
        // the question and no voice.
        int rank = 0;
        // the points' pre-check: <0 raises, 0 none, else the money it deducts (ten points a yuan)
        double points = 0;
        bool paidLevels = false;
        bool wecomDisplay = false;
        bool confirm = true;
        bool memberBefore = false;
        bool couponCovers = false;
        int end = 0;
        bool paidByCard = false;
        const char *customer = "6000000001";
        int cardNum = 88;
        double pointsPaid = 0;
        double cardPaid = 0;
        std::vector<std::string> couponSteps{};
        std::vector<std::string> voices{};
        std::vector<std::string> confirms{};
    };
    // In the first row the points take 5 of the 30 and the card the other 25. Where the deduction
    // throws, the card pays the full 30.
    const std::vector<Case> cases = {
        {.name = "the points pay before the card", .points = 5, .paidByCard = true, .pointsPaid = 5, .cardPaid = 25,
         .couponSteps = {"储值卡"}},
        {.name = "a failed deduction goes on without it", .points = -1, .paidByCard = true, .cardPaid = 30,
         .couponSteps = {"储值卡"}},
        {.name = "a locked card leaves the member without card", .locked = true, .cardNum = 0,
         .couponSteps = {"第三方在线支付"}},
        {.name = "a level without online payment is not attached", .levelTypes = "现金,储值卡", .customer = "",
         .cardNum = 0},
        {.name = "rank 11 hears its voice", .rank = 11, .paidLevels = true, .wecomDisplay = true, .paidByCard = true,
         .cardPaid = 30, .couponSteps = {"储值卡"}, .voices = {"JoinTamsilo.MP3"}},
        {.name = "the enterprise WeChat question refused", .rank = 3, .paidLevels = true, .wecomDisplay = true,
         .confirm = false, .end = 2, .confirms = {"您还不是企微好友"}},
        {.name = "the enterprise WeChat question accepted", .rank = 3, .paidLevels = true, .wecomDisplay = true,
         .paidByCard = true, .cardPaid = 30, .couponSteps = {"储值卡"}, .confirms = {"您还不是企微好友"}},
        {.name = "another tenant's order without member is offered the coupons", .cardTenant = false,
         .lookup = false, .customer = "", .cardNum = 0, .couponSteps = {"第三方在线支付"}},
        {.name = "coupons that cover the order count as paid", .cardTenant = false, .lookup = false,
         .couponCovers = true, .paidByCard = true, .customer = "", .cardNum = 0,
         .couponSteps = {"第三方在线支付"}},
        {.name = "another tenant's order with a member goes on as it is", .cardTenant = false, .lookup = false,
         .memberBefore = true, .customer = "42", .cardNum = 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Member(c.cardBalance, true, c.locked, c.levelTypes, c.rank);
        couponSteps.clear();
        // Declared before the ports and the step, whose lambdas refer to them, so they are
        // destroyed after both.
        std::vector<std::string> voices, confirms;
        checkout::online::TOnlineMemberPorts ports = CardPorts();
        ports.LookupOn = c.lookup;
        ports.CardTenant = c.cardTenant;
        ports.AutoPointsDeduction = true;
        // The amount must be the full 30, which holds only if the points are asked for before the
        // card has paid. The expectations run just in rows where the step calls this port.
        ports.PointDeduction = [&c](const model::TPosOrder &, const std::string &customerId, double amount)
            -> std::unique_ptr<services::rpc::TVqbPointResponse> {
            EXPECT_EQ(customerId, "6000000001");
            EXPECT_NEAR(amount, 30, 1e-9);
            // The step has to catch this and go on: the row still ends with 0, and the text must
            // appear in the log.
            if (c.points < 0)
                throw std::runtime_error("积分平台不可用");
            // A null answer means there is nothing to deduct, and the step goes on to the card.
            if (c.points == 0)
                return nullptr;
            auto answer = std::make_unique<services::rpc::TVqbPointResponse>();
            answer->DeductionAble = true;
            answer->DeductionMoney = c.points;
            // At ten points a yuan, 5.00 takes 50 points.
            answer->DeductionPoint = c.points * 10;
            return answer;
        };
        ports.PaidMemberLevels = c.paidLevels;
        ports.PaidLevelVoice = true;
        ports.PlayVoice = [&voices](const std::string &file) { voices.push_back(file); };
        ports.QueryWecom = [&c](const std::string &customerId) {
            EXPECT_EQ(customerId, "6000000001");
            auto wecom = std::make_unique<model::TWecomCustomerDTO>();
            wecom->Display = c.wecomDisplay;
            // This message is itself the question put to the cashier, as the expected confirms
            // show. Refusing it ends the step before the coupons and the card, with the member
            // already on the order.
            wecom->ErrorMessage = "您还不是企微好友";
            return wecom;
        };
        ports.ConfirmWithVoice = [&](const std::string &text) {
            confirms.push_back(text);
            return c.confirm;
        };
        ports.CouponStep = [this, &c](model::TPosOrder &order, const std::string &payment) {
            couponSteps.push_back(payment);
            if (c.couponCovers) {
                // Pays the open balance in full. The recalculation brings OrderBalance to 0, from
                // which the step can tell that the order is covered; PaidByCard is then expected
                // true without a card payment.
                Pay(order, "消费券", order.OrderBalance);
                calc::RecalcPosOrder(order, true, 0);
            }
            return true;
        };
        checkout::online::TOnlineMemberStep step(std::move(ports));
        auto order = MakeOrder({{100, 10}, {200, 10}, {300, 10}});
        // With a member already on the order and no card tenant, the step must keep 42 and offer
        // no coupons.
        if (c.memberBefore)
            order->CustomerId = "42";
        calc::RecalcPosOrder(*order, true, 0);
        const auto result = step.Run({*order, kMemberStepCode, "微信支付", false, false, 0, true});
        EXPECT_EQ(result.End, c.end);
        EXPECT_EQ(result.PaidByCard, c.paidByCard);
        EXPECT_EQ(order->CustomerId, c.customer);
        EXPECT_EQ(order->OrderCardUserNum, c.cardNum);
        EXPECT_EQ(couponSteps, c.couponSteps);
        EXPECT_EQ(voices, c.voices);
        EXPECT_EQ(confirms, c.confirms);
        const auto points = CardPayments(*order, "积分抵扣");
        ASSERT_EQ(points.size(), c.pointsPaid > 0 ? 1u : 0u);
        if (!points.empty()) {
            EXPECT_NEAR(points[0]->PaymentMoney, c.pointsPaid, 1e-9);
            EXPECT_NEAR(points[0]->PaymentPoint, c.pointsPaid * 10, 1e-9);
            // The points payment carries the customer number as its bill number, where the card
            // payment carries the card's printed number.
            EXPECT_EQ(points[0]->PaymentBillNo, "6000000001");
            EXPECT_EQ(points[0]->CustomerId, "6000000001");
            // Zero, unlike the card payment, whose balance equals its amount while the debit is
            // still to be done.
            EXPECT_NEAR(points[0]->PaymentBalance, 0, 1e-9);
        }
        const auto card = CardPayments(*order);
        ASSERT_EQ(card.size(), c.cardPaid > 0 ? 1u : 0u);
        if (!card.empty()) {
            EXPECT_NEAR(card[0]->PaymentMoney, c.cardPaid, 1e-9);
        }
    }
    // Read once after the loop, so the lines below may come from different rows. Both coupon
    // texts, ending in 1 and 2, must occur, so dropping the rows that reach one of them fails the
    // test.
    const std::string text = log->Text();
    EXPECT_NE(text.find("[线上结算会员卡支付]会员卡[88]积分抵扣金额[5.00]！"), std::string::npos);
    EXPECT_NE(text.find("积分抵扣失败：积分平台不可用"), std::string::npos);
    EXPECT_NE(text.find("线上结算触发消费券选择1"), std::string::npos);
    EXPECT_NE(text.find("线上结算触发消费券选择2"), std::string::npos);
    EXPECT_NE(text.find("posOrder-card:"), std::string::npos);
    EXPECT_NE(text.find("posOrder2:"), std::string::npos);
    EXPECT_EQ(text.find(kMemberStepCode), std::string::npos) << "no whole pay code in the log";
}

} // namespace
} // namespace checkouttest
