// Coupons put on the sale screen's order: the line builder and the duplicate test, the shared
// coupon rules over every way in, the anonymous coupon types, a scanned coupon read from the
// tenant server on loopback, the card's coupons, the electronic coupons and the member's coupons
// offered at checkout with the SMS check. The member centre and the coupon centre are the tenant
// server's; the daily counts are its own.
#include "LoopbackCaller.h"
#include "SaleFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "config/PosConfig.h"
#include "localdb/PKFBGenerator.h"
#include "sale/coupons/CouponLines.h"
#include "sale/coupons/CouponRules.h"
#include "sale/coupons/MemberCouponOffer.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/MemberRpcService.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace sale::testing {
namespace {

using nlohmann::json;

// Makes the generated SMS code predictable: the same value is reduced by the caller's bound each
// time. With 4321 and a bound of 8999 the result is 4321. A bound of 0 would divide by zero.
class FixedRandomSource final : public localdb::IRandomSource
{
public:
    explicit FixedRandomSource(int value) : m_value(value) {}
    int Next(int bound) override { return m_value % bound; }

private:
    int m_value;
};

// Runs the sale screen's model against a tenant server on loopback. The constructor fills the
// environment's coupon ports with lambdas that call that server, except for the card reader and
// the member lookup, which answer from the fixture itself. Tests load data sets, queue prompts and
// dialog answers, then run the model's actions.
class CouponEntryScreenTest : public SaleTest
{
protected:
    CouponEntryScreenTest() : server(center)
    {
        server.Tenant("4020");
        // The center must be started before its port is read for the caller on the next line.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        env.Clock = std::make_shared<core::FixedClock>(now);
        // A new RPC client is made for each request over the shared caller, which is looked up
        // when the lambda runs.
        env.Coupons.Issuers = [this] {
            return std::shared_ptr<services::rpc::ICouponIssuers>(services::rpc::CoCouponIssuers::Create(*callers));
        };
        env.Coupons.FindCardTickets = [this](int card) {
            return services::rpc::CoCouponUploads::Create(*callers)->FindCardBindValidTickets("4020", 5, card);
        };
        // A null cardRead plays a cancelled card reader. The operation text is recorded before
        // that test, so a cancelled read leaves its trace too. The model gets a copy, which lets a
        // test keep its card and change it between two actions.
        env.Coupons.InputCardUser = [this](std::unique_ptr<model::TCardUser> &card, const std::string &operation) {
            operations.push_back(operation);
            if (!cardRead)
                return false;
            card = params::testing::Copy(*cardRead);
            return true;
        };
        // Whatever the card number, the member is 88. The data sets for member coupons and daily
        // counts use the same id.
        env.Coupons.ReadMemberByCardUserNum = [](int) -> std::unique_ptr<model::TCustomerDTO> {
            auto member = std::make_unique<model::TCustomerDTO>();
            member->CustomerId = 88;
            member->Level = 1;
            return member;
        };
        env.Coupons.SendSmsCode = [this](const std::string &code, const std::string &phone) {
            services::rpc::CoMemberRpcService::Create(*callers)->SendCode("4020", code, phone);
        };
        env.Coupons.Random = std::make_shared<FixedRandomSource>(4321);
        // The daily count is asked of the same server; its data set is keyed by customer and type,
        // as in "88-日限券".
        calcSession.CouponConsumeIncrementPort = [this](const std::string &customer, const std::string &type, int n) {
            return services::rpc::CoCouponIssuers::Create(*callers)->CouponConsumeIncrement("4020", customer, type, n);
        };
        // Type puts the list before its caller sets the limit on the returned reference. The last
        // call below sets nothing afterwards, so its put comes after every limit and flag set
        // here.
        Type("满百券", "购物抵用券", 10).TicketLimitMoney = 100;
        Type("满二百券", "购物抵用券", 10).TicketLimitMoney = 200;
        Type("日限券", "购物抵用券", 5).TicketDailyLimit = 2;
        // For a discount coupon the limit field carries the rate instead of a threshold: 0.9 is
        // later shown as a rate of 0.90, and the value stays 0.
        Type("九折券", "消费折扣券", 0).TicketLimitMoney = 0.9;
        Type("储值券", "会员卡储值券", 20);
        Type("非会员券", "现金券", 10).TicketExceptMemberPrice = true;
        Type("限两张券", "现金券", 10).TicketLimitAmount = 2;
        Type("五元券", "现金券", 5);
        Type("商品券甲", "商品券", 8);
        // The prices sit on either side of the threshold of 100: item 1 falls short by 1, item 2
        // just reaches it.
        FreeItem(1, 99);
        FreeItem(2, 100);
        Sale().TicketCheckBarCode = true;
        Sale().PrefixOfBarCode = "01";
    }

    // Adds a coupon type valid for all items and puts the list. A field changed later through the
    // returned reference needs another put to be sure of reaching the lookups by name.
    model::TTicketParam &Type(const std::string &name, const std::string &category, double value)
    {
        model::TTicketParam &t = Ticket(name);
        t.TicketCategory = category;
        t.TicketValue = value;
        t.AllItem = true;
        PutTickets();
        return t;
    }
    void PutTypes() { PutTickets(); }
    //! A coupon the coupon centre holds, enabled, valid at every branch.
    static json Centre(const std::string &number, const std::string &type, double value)
    {
        return {{"printNum", number}, {"type", type},     {"value", value},
                {"uuid", "U-" + number}, {"stateCode", 1}, {"stateName", "启用"}};
    }
    void PutCentre(json held) { server.Tenant("4020").SetDataSet("centreTickets", std::move(held)); }
    //! The code scanned into the input box and its entry run.
    void Scan(const std::string &code)
    {
        // The input box has to be filled first, since the action takes no argument and reads the
        // code from the view.
        Model().MutableView().InputText = code;
        Model().ActFindTicketByBar();
    }
    model::TPosOrder &Order() { return Model().CurrentOrder(); }
    // Counts by line type alone, so a cancelled coupon line would be counted as well.
    int CouponLines()
    {
        int n = 0;
        for (int i = 0; i < Lines().Count(); ++i)
            n += LineAt(i).OrderDetailType == "消费券" ? 1 : 0;
        return n;
    }
    std::int64_t Millis(core::TDateTime at) { return core::DateTimeToUnixMillis(at, true); }
    // With the card number left at 0 the order has a member id but no card, a difference that some
    // of the coupon rules depend on.
    void SetMember(const std::string &customerId, int cardUserNum = 0)
    {
        Order().CustomerId = customerId;
        Order().OrderCardUserNum = cardUserNum;
    }
    // Replaces the whole parameter list with one entry, so a test can call it again to switch the
    // reminder or the SMS check.
    void PutCardParams(bool remind, bool sms)
    {
        auto list = std::make_unique<model::TCardParameterArray>();
        model::TCardParameter *p = list->Add();
        p->PosRemindCoupon = remind;
        p->InputPhoneUseCouponNeedSmsCheck = sms;
        PutList(params::cachekey::CardParameter, std::move(list));
    }
    //! A member's coupon as the member centre lists it.
    static json MemberCoupon(const std::string &number, const std::string &type, double value,
                             const std::string &branches = "")
    {
        return {{"customerId", "88"},
                {"ticketSendDetailPrintNum", number},
                {"ticketSendDetailType", type},
                {"ticketSendDetailValue", value},
                {"ticketSendDetailUuid", "U-" + number},
                {"applyBranchNums", branches}};
    }
    // Builds the electronic dialog's answer. The kind follows from the name: 满百券 becomes a Meituan
    // coupon and any other type a Douyin one, which decides whether repeats are refused.
    std::unique_ptr<model::TTicketParamArray> Electronic(std::initializer_list<std::pair<std::string, std::string>> rows)
    {
        auto list = std::make_unique<model::TTicketParamArray>();
        for (const auto &[name, refNo] : rows) {
            model::TTicketParam *p = list->Add();
            // The type's own fields are copied first; kind, number and amount come after, so that
            // the copy cannot overwrite them.
            p->Assign(params::FindTicketParamByName(name).get());
            p->TicketKind = name == "满百券" ? "美团" : "抖音V2";
            p->TicketRefNo = refNo;
            p->TicketAmount = 1;
        }
        return list;
    }

    // Declared before the server, which is built from it. Members are destroyed in reverse order,
    // so the center also outlives the server and the callers.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<model::TCardUser> cardRead;
    std::vector<std::string> operations;
};

TEST_F(CouponEntryScreenTest, NewCouponLineFillsThePlatformFieldsOfItsKind)
{
    model::TTicketParam p;
    p.TicketName = "平台券";
    p.TicketValue = 12.5;
    // Starts at 0 to show that a missing amount is taken as one coupon; the last check sets 3 and
    // expects 3 x 12.5 = 37.5.
    p.TicketAmount = 0;
    p.TicketCode = "C1";
    p.TicketRefNo = "R1";
    p.TicketOrderId = "M1";
    p.TicketMemo = "门店";
    p.TicketSource = "S1";
    p.TicketCategory = "现金券";
    struct Case
    {
        const char *kind;
        int validDay;
        int startDay;
        const char *platform;
        const char *onlineUnit;
        const char *memo;
        const char *uuid;
        const char *actionId;
        int couponNum;
        const char *package;
    };
    // Most kinds put the order id M1 in the online unit and the number R1 in the id. 中国移动券
    // differs: R1 goes to the memo and M1 becomes the id. For 抖音V2 the valid days, 3, become the
    // coupon count, and M1 becomes the package number when the start day is 7 but not when it is
    // 5.
    const Case cases[] = {
        {"美团", 0, 0, "美团", "M1", "美团", "R1", "", 0, ""},
        {"抖音V2", 3, 7, "抖音", "M1", "抖音V2", "R1", "", 3, "M1"},
        {"抖音V2", 3, 5, "抖音", "M1", "抖音V2", "R1", "", 3, ""},
        {"快手", 0, 0, "快手", "M1", "快手", "R1", "", 0, ""},
        {"口碑", 0, 0, "口碑", "", "口碑", "R1", "", 0, ""},
        {"支付宝", 0, 0, "支付宝", "M1", "支付宝", "R1", "S1", 0, ""},
        {"中国移动券", 0, 0, "中国移动券", "", "R1", "M1", "S1", 0, ""},
        {"券中心", 0, 0, "", "", "券中心", "R1", "", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " start " + std::to_string(c.startDay));
        // One parameter object serves all rows; the kind and the two day fields are the ones that
        // change, so each row has to set all three.
        p.TicketKind = c.kind;
        p.TicketDefaultValidDay = c.validDay;
        p.TicketDefaultStartValidDay = c.startDay;
        const auto line = coupons::NewCouponLine(p);
        EXPECT_EQ(line->OrderDetailType, "消费券");
        EXPECT_EQ(line->OrderDetailAmount, 1) << "an amount of 0 is one coupon";
        EXPECT_DOUBLE_EQ(line->OrderDetailMoney, 12.5);
        EXPECT_EQ(line->CouponPlatformType, c.platform);
        EXPECT_EQ(line->OrderDetailOnlineUnit, c.onlineUnit);
        EXPECT_EQ(line->OrderDetailMemo, c.memo);
        EXPECT_EQ(line->OrderDetailTicketUuid, c.uuid);
        EXPECT_EQ(line->OrderDetailTicketActionId, c.actionId);
        EXPECT_EQ(line->OrderDetailCouponNum, c.couponNum);
        EXPECT_EQ(line->CustomizePackageNo, c.package);
        // The shop text goes into the department when the line has a platform; the row without one
        // expects it empty.
        EXPECT_EQ(line->OrderDetailItemDepartment, std::string(c.platform).empty() ? "" : "门店");
    }
    p.TicketKind = "";
    p.TicketAmount = 3;
    EXPECT_DOUBLE_EQ(coupons::NewCouponLine(p)->OrderDetailMoney, 37.5) << "money = amount x value";
}

TEST_F(CouponEntryScreenTest, IsCouponInOrderLeavesOutCancelledLinesAndTimesCoupons)
{
    model::TPosOrder order;
    // Adds one coupon line whose id, number, count and state are the four things the duplicate
    // test looks at.
    auto add = [&](const std::string &uuid, const std::string &memo, int couponNum, int lineState) {
        model::TPosOrderDetail &line = CouponLine(order, "券", 10);
        line.OrderDetailTicketUuid = uuid;
        line.OrderDetailMemo = memo;
        line.OrderDetailCouponNum = couponNum;
        line.SetOrderDetailState(model::MakeState(lineState, ""));
    };
    add("A", "", 0, calc::linestate::kCancel);
    add("B", "", 2, calc::linestate::kSale);
    add("C", "", -1, calc::linestate::kSale);
    add("D", "N-1", 0, calc::linestate::kSale);
    EXPECT_FALSE(coupons::IsCouponInOrder(order, "A")) << "cancelled";
    EXPECT_FALSE(coupons::IsCouponInOrder(order, "B")) << "a times coupon";
    EXPECT_FALSE(coupons::IsCouponInOrder(order, "C")) << "-1 is no count, not a coupon used up";
    EXPECT_TRUE(coupons::IsCouponInOrder(order, "D"));
    EXPECT_TRUE(coupons::IsCouponInOrder(order, "N-1")) << "by its number under another id";
    EXPECT_FALSE(coupons::IsCouponInOrder(order, "E"));
    // Without this line the empty search would have no countable line with an empty id to match,
    // and the check below would prove nothing.
    add("", "", 0, calc::linestate::kSale);
    EXPECT_FALSE(coupons::IsCouponInOrder(order, "")) << "no number is no repeat";
}

TEST_F(CouponEntryScreenTest, SharedRulesRefuseAlikeOnEveryPath)
{
    using coupons::ECouponPath;
    using coupons::ECouponVerdict;
    coupons::TCouponCheckEnv checks = Model().CouponCheckEnv();
    struct Case
    {
        ECouponPath path;
        ECouponVerdict refused;
        bool autoClose;
    };
    // A refusal either ends the whole entry or skips one coupon and goes on, depending on the
    // path. In this table the anonymous path is the one whose message closes by itself.
    const Case cases[] = {
        {ECouponPath::Issued, ECouponVerdict::End, false},    {ECouponPath::Anonymous, ECouponVerdict::Skip, true},
        {ECouponPath::Card, ECouponVerdict::Skip, false},     {ECouponPath::Barcode, ECouponVerdict::End, false},
        {ECouponPath::Offer, ECouponVerdict::Skip, false},
    };
    const model::TTicketParam &two = *params::FindTicketParamByName("限两张券");
    const model::TTicketParam &threshold = *params::FindTicketParamByName("满百券");
    model::TPosOrder order;
    PaidLine(order, 99, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.path));
        // Two coupons of a type limited to 2 are already on the order, so the one being tested
        // would be the third.
        model::TPosOrder twoOnOrder;
        PaidLine(twoOnOrder, 50, 1);
        CouponLine(twoOnOrder, "限两张券", 10);
        CouponLine(twoOnOrder, "限两张券", 10);
        prompt.ExpectMessage("消费券类型[限两张券]本次消费仅可以使用[2]张！");
        EXPECT_EQ(coupons::CheckCouponForOrder(checks, twoOnOrder, two, c.path), c.refused);
        EXPECT_EQ(prompt.Shown().back().detail, c.autoClose ? "autoClose" : "");
        // The paid line is 99 and the threshold 100, hence the missing 1.00 in the text.
        prompt.ExpectMessage("消费券类型[满百券]必须指定商品最低消费金额达到[100.00],当前消费金额[99.00]元,还差[1.00]元！");
        EXPECT_EQ(coupons::CheckCouponForOrder(checks, order, threshold, c.path), c.refused);
    }
    model::TPosOrder reached;
    // A shortfall of 0.001 still counts as reached: the threshold is compared with a tolerance, so
    // rounding remainders do not refuse a coupon.
    PaidLine(reached, 99.999, 1);
    EXPECT_EQ(coupons::CheckCouponForOrder(checks, reached, threshold, ECouponPath::Offer), ECouponVerdict::Pass);
}

// The limit is 2 a day and covers today's stored uses, the coupons on the order and the one being
// added. One stored use plus this coupon makes 2 and passes. Once the order holds one as well, the
// total is 3 and every path refuses.
TEST_F(CouponEntryScreenTest, DailyLimitCountsTheMembersUsesOfToday)
{
    const model::TTicketParam &daily = *params::FindTicketParamByName("日限券");
    coupons::TCouponCheckEnv checks = Model().CouponCheckEnv();
    model::TPosOrder order;
    PaidLine(order, 50, 1);
    // The count belongs to a member, so an order without one is refused before any count matters.
    prompt.ExpectMessage("当前消费券必须先录入会员，录入会员卡后才可以使用消费券！");
    EXPECT_EQ(coupons::CheckCouponForOrder(checks, order, daily, coupons::ECouponPath::Offer), coupons::ECouponVerdict::Skip);

    server.Tenant("4020").SetDataSet("couponConsumeCounts", {{"88-日限券", 1}});
    order.CustomerId = "88";
    EXPECT_EQ(coupons::CheckCouponForOrder(checks, order, daily, coupons::ECouponPath::Offer), coupons::ECouponVerdict::Pass);
    CouponLine(order, "日限券", 5);
    // The scanned coupon and the checkout offer close the refusal with "！"; the other ways
    // word it without.
    struct Case
    {
        coupons::ECouponPath path;
        const char *refusal;
    };
    const Case cases[] = {
        {coupons::ECouponPath::Offer, "商品券类型[日限券]已超出每日使用[2]张数！"},
        {coupons::ECouponPath::Barcode, "商品券类型[日限券]已超出每日使用[2]张数！"},
        {coupons::ECouponPath::Issued, "商品券类型[日限券]已超出每日使用[2]张数"},
        {coupons::ECouponPath::Card, "商品券类型[日限券]已超出每日使用[2]张数"},
        {coupons::ECouponPath::Anonymous, "商品券类型[日限券]已超出每日使用[2]张数"},
        {coupons::ECouponPath::Electronic, "商品券类型[日限券]已超出每日使用[2]张数"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.path));
        prompt.ExpectMessage(c.refusal);
        // Tested against Pass and not a fixed verdict, because a refusal means End on some paths
        // and Skip on others.
        EXPECT_NE(coupons::CheckCouponForOrder(checks, order, daily, c.path), coupons::ECouponVerdict::Pass);
    }

    // A count the member centre cannot give refuses rather than lets the coupon through.
    order.CustomerId = "99";
    server.PlanFault("CustomerRPC.couponConsumeIncrement", {fakecenter::TenantFault::Kind::Http500, 0, ""});
    prompt.ExpectMessage("商品券类型[日限券]已超出每日使用[2]张数！");
    EXPECT_EQ(coupons::CheckCouponForOrder(checks, order, daily, coupons::ECouponPath::Offer), coupons::ECouponVerdict::Skip);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponEntryScreenTest, ACouponExcludingMemberPricesAsksToDropTheMember)
{
    // Two numbers of the same type, one for the declined question and one for the accepted one.
    PutCentre({Centre("N1", "非会员券", 10), Centre("N2", "非会员券", 10)});
    Enter(1);
    SetMember("88", 501);
    Order().OrderCardType = 3;
    // The label and card type are filled by hand so that the test can see them cleared together
    // with the member once the question is accepted.
    Model().MutableView().CardLabel = "会员";
    const std::string question =
        "券不与会员折扣同享，是否需要取消会员录入此券？点击【确定】取消会员，并录入消费券，点击【取消】不录入消费券。";
    prompt.ExpectConfirm(question).Answer(false);
    Scan("N1");
    EXPECT_EQ(CouponLines(), 0);
    EXPECT_EQ(Order().CustomerId, "88") << "declined: the member stays";

    prompt.ExpectConfirm(question).Answer(true);
    Scan("N2");
    EXPECT_EQ(CouponLines(), 1);
    EXPECT_EQ(Order().CustomerId, "");
    EXPECT_EQ(Order().OrderCardUserNum, 0);
    EXPECT_EQ(Order().OrderCardType, 0);
    EXPECT_EQ(Model().View().CardLabel, "");
    // Dropping the member reprices the order's lines too, which is why the price is checked along
    // with the member fields.
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 99) << "the regular price";
}

// The scanned coupon and the member's offer at checkout ask to drop a member card only; the
// coupon key's issued coupons ask for any member, a member id alone included.
TEST_F(CouponEntryScreenTest, WhoIsAskedToDropTheMemberDependsOnThePath)
{
    using coupons::ECouponPath;
    using coupons::ECouponVerdict;
    const model::TTicketParam &excluding = *params::FindTicketParamByName("非会员券");
    const std::string question =
        "券不与会员折扣同享，是否需要取消会员录入此券？点击【确定】取消会员，并录入消费券，点击【取消】不录入消费券。";
    struct Case
    {
        ECouponPath path;
        int cardUserNum;
        bool asked;
        ECouponVerdict declined;
    };
    // With card number 0 the order still has member 88. The issued path asks all the same, while
    // the scanned and offered paths pass without a question; in those two rows the last column is
    // simply the verdict.
    const Case cases[] = {
        {ECouponPath::Issued, 501, true, ECouponVerdict::End},   {ECouponPath::Issued, 0, true, ECouponVerdict::End},
        {ECouponPath::Barcode, 501, true, ECouponVerdict::End},  {ECouponPath::Barcode, 0, false, ECouponVerdict::Pass},
        {ECouponPath::Offer, 501, true, ECouponVerdict::Skip},   {ECouponPath::Offer, 0, false, ECouponVerdict::Pass},
    };
    coupons::TCouponCheckEnv checks = Model().CouponCheckEnv();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.path)) + " card " + std::to_string(c.cardUserNum));
        model::TPosOrder order;
        PaidLine(order, 50, 1);
        order.CustomerId = "88";
        order.OrderCardUserNum = c.cardUserNum;
        // Remembers how many prompts were shown so far, so the check below can prove exactly one
        // question where it is due and none elsewhere.
        const std::size_t shown = prompt.Shown().size();
        if (c.asked)
            prompt.ExpectConfirm(question).Answer(false);
        EXPECT_EQ(coupons::CheckCouponForOrder(checks, order, excluding, c.path), c.declined);
        EXPECT_EQ(prompt.Shown().size(), shown + (c.asked ? 1 : 0));
        EXPECT_EQ(order.CustomerId, "88") << "the member stays";
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponEntryScreenTest, IssuedCouponsOfARangeSkipRepeatsAndAskTheirPasswords)
{
    Sale().ValidTicket = true;
    Sale().AllowTicketSelect = true;
    // Item 2 costs 100, which meets the threshold of R1's type; otherwise the first coupon would
    // already be refused.
    Enter(2);
    auto issued = [](const std::string &number, const std::string &type, const std::string &password = "") {
        auto coupon = std::make_unique<model::TTicketSendDetail>();
        coupon->TicketSendDetailPrintNum = number;
        coupon->TicketSendDetailType = type;
        coupon->TicketSendDetailValue = 10;
        coupon->TicketSendDetailUuid = "U-" + number;
        coupon->TicketSendDetailPassword = password;
        return coupon;
    };
    dialogs.RangeTickets = std::make_unique<model::TTicketSendDetailArray>();
    // The second R1 is refused as a repeat and R2 for its unknown type, yet the entry goes on. R3
    // and R4 fill the limit of two, so R5 is the refusal that stops the loop.
    dialogs.RangeTickets->Add(issued("R1", "满百券"));
    dialogs.RangeTickets->Add(issued("R1", "满百券"));
    dialogs.RangeTickets->Add(issued("R2", "无此类型"));
    dialogs.RangeTickets->Add(issued("R3", "限两张券", "pw"));
    dialogs.RangeTickets->Add(issued("R4", "限两张券"));
    dialogs.RangeTickets->Add(issued("R5", "限两张券"));
    dialogs.RangeTickets->Add(issued("R6", "五元券"));
    // The prompts are listed in the order the coupons raise them: the repeat, R3's password, then
    // the count. R2 raises no prompt and shows up in the tip alone.
    prompt.ExpectMessage("消费券[R1]面值[10.00]不能重复录入！");
    prompt.Expect(PromptKind::InputCode, "请输入消费券R3密码：").Answer("pw");
    prompt.ExpectMessage("消费券类型[限两张券]本次消费仅可以使用[2]张！");
    Model().ActCoupon();
    EXPECT_THAT(Model().View().TipHtml, ::testing::HasSubstr("消费券[R2]类型[无此类型]不存在"));
    EXPECT_EQ(CouponLines(), 3) << "R1, R3, R4; the count refusal ends the entry before R6";
    EXPECT_EQ(LineAt(1).OrderDetailCouponState, 1);
    EXPECT_NEAR(Order().OrderCouponTotalMoney, 30, 0.001);
}

TEST_F(CouponEntryScreenTest, ValidatedCouponCountsTheDailyLimitOfItemCouponsOnly)
{
    Sale().ValidTicket = true;
    Enter(2);
    // The limit is changed on the fixture's own list, so the list has to be put again before the
    // type is looked up.
    for (int i = 0; i < tickets.Count(); ++i)
        if (tickets[i]->TicketName == "商品券甲")
            tickets[i]->TicketDailyLimit = 1;
    PutTypes();
    // Both types now have a daily limit and the order has no member. The item coupon is stopped by
    // the demand for a member, while the shopping voucher raises no prompt.
    for (const char *name : {"商品券甲", "日限券"}) {
        dialogs.ValidType = params::FindTicketParamByName(name);
        dialogs.ValidCoupon = std::make_unique<model::TTicketSendDetail>();
        dialogs.ValidCoupon->TicketSendDetailPrintNum = std::string("V-") + name;
        dialogs.ValidCoupon->TicketSendDetailType = name;
        dialogs.ValidCoupon->TicketSendDetailValue = 5;
        if (std::string(name) == "商品券甲")
            prompt.ExpectMessage("当前消费券必须先录入会员，录入会员卡后才可以使用消费券！");
        Model().ActCoupon();
    }
    EXPECT_EQ(CouponLines(), 1) << "a daily-limited shopping voucher passes without a member here";
}

// Goes through the anonymous coupons three times: an ordinary type, a discount type, and an order
// past the limit of 30.
TEST_F(CouponEntryScreenTest, AnonymousCouponsAddOneLinePerCoupon)
{
    LogIn({"不记名券"});
    Enter(1);
    dialogs.BearerTypes = std::make_unique<model::TTicketParamArray>();
    dialogs.BearerTypes->Add()->Assign(params::FindTicketParamByName("五元券").get());
    // An amount of 3 becomes three separate lines of 5, hence the total of 15.00 in the tip.
    dialogs.BearerTypes->GetItems(0)->TicketAmount = 3;
    Model().ActCoupon();
    EXPECT_EQ(CouponLines(), 3);
    EXPECT_EQ(LineAt(1).OrderDetailCouponState, 1);
    EXPECT_THAT(Model().View().TipHtml, ::testing::HasSubstr("选择消费券总额[15.00]"));

    dialogs.BearerTypes = std::make_unique<model::TTicketParamArray>();
    dialogs.BearerTypes->Add()->Assign(params::FindTicketParamByName("九折券").get());
    dialogs.BearerTypes->GetItems(0)->TicketAmount = 1;
    prompt.Expect(PromptKind::Message); // the calculation's own refusal of a discount coupon beside others
    Model().ActCoupon();
    EXPECT_THAT(Model().View().TipHtml, ::testing::HasSubstr("选择[九折券]折扣率[0.90]"));

    // One line with an amount of 30 takes the order past the limit, which shows that the limit
    // counts amounts and not lines.
    CouponLine(Order(), "五元券", 5).OrderDetailAmount = 30;
    prompt.ExpectMessage("系统最多支持30张不记名券，请重新操作选择！");
    const std::size_t opened = dialogs.Calls.size();
    Model().ActCoupon();
    EXPECT_EQ(dialogs.Calls.size(), opened) << "refused before the dialog";
}

TEST_F(CouponEntryScreenTest, ScannedCouponIsReadTestedAndAddedOnce)
{
    const core::TDateTime tomorrow = core::IncDay(core::DateOf(now), 1);
    // The lines below change entries by index, so the order of this list matters: 3 is F1, 4 is
    // E1, 5 is Y1 and 6 is CM1.
    json held = {Centre("0123456", "满百券", 10), Centre("123456", "满百券", 10), Centre("S2", "满百券", 10),
                    Centre("F1", "满百券", 10),      Centre("E1", "满百券", 10),     Centre("Y1", "满百券", 10),
                    Centre("CM1", "满百券", 10)};
    // F1 starts tomorrow and E1 ended yesterday, one day to either side of the fixed clock.
    held[3]["validStartMs"] = Millis(tomorrow);
    held[4]["validDateMs"] = Millis(core::IncDay(core::DateOf(now), -1));
    held[5]["stateCode"] = 2;
    held[5]["stateName"] = "冻结";
    held[6]["source"] = "中国移动券";
    PutCentre(held);
    Enter(2);

    Scan("0123456");
    ASSERT_EQ(CouponLines(), 1) << "prefix 01 keeps the zero";
    EXPECT_EQ(LineAt(1).OrderDetailMemo, "0123456");
    EXPECT_EQ(LineAt(1).OrderDetailTicketUuid, "U-0123456");
    EXPECT_EQ(Model().View().InputText, "");
    prompt.ExpectMessage("消费券[0123456]已录入，不能重复！");
    Scan("0123456");

    // The code starts with 01, no longer the configured prefix, so its leading zero goes and
    // 123456 is looked up. That is another coupon on the server, which is why it is not refused as
    // a repeat.
    Sale().PrefixOfBarCode = "99";
    Scan("0123456");
    EXPECT_EQ(LineAt(2).OrderDetailMemo, "123456") << "another prefix drops the zero";

    struct Case
    {
        const char *code;
        std::string text;
    };
    const Case refusals[] = {
        {"F1", "当前消费券未到生效日期" + core::DateToStr(tomorrow) + "，不能使用！"},
        {"E1", "当前消费券已过有效期，不能使用！"},
        {"Y1", "当前消费券状态为[冻结]，不能使用！"},
        {"CM1", "券号[CM1]是中国移动券，只能通过电子券方式录入！"},
        {"NONE", "条码为[NONE]消费券不存在！"},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.code);
        prompt.ExpectMessage(c.text);
        Scan(c.code);
        // The two coupons entered above stay and no refusal adds a third. The input text is left
        // selected each time.
        EXPECT_EQ(CouponLines(), 2);
        EXPECT_TRUE(Model().View().InputSelected);
    }
    // The same missing coupon is worded differently with the switch off: 编码 in place of 条码.
    Sale().TicketCheckBarCode = false;
    prompt.ExpectMessage("编码为[NONE]消费券不存在！");
    Scan("NONE");
}

TEST_F(CouponEntryScreenTest, ScannedCouponsKeepDiscountAndItemCouponsApart)
{
    PutCentre({Centre("D1", "九折券", 0), Centre("V1", "满百券", 10), Centre("I1", "商品券甲", 8)});
    Enter(2);
    // The threshold coupon goes in first; a discount coupon and an item coupon are then each
    // refused beside it, with different messages.
    Scan("V1");
    ASSERT_EQ(CouponLines(), 1);
    prompt.ExpectMessage("消费折扣券不能和其他券同时使用！");
    Scan("D1");
    prompt.ExpectMessage("商品/指定门槛券不能和其他券同时使用！");
    Scan("I1");
    EXPECT_EQ(CouponLines(), 1);
}

TEST_F(CouponEntryScreenTest, ScannedCouponRefusedOfflineInPracticeAndOnAServerFailure)
{
    PutCentre({Centre("V1", "满百券", 10)});
    Enter(2);
    // Each state is put back before the next is set, so every scan has one reason to fail. The
    // valid coupon V1 rules out the coupon itself as the cause.
    state.Online = false;
    prompt.ExpectMessage("系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    Scan("V1");
    state.Online = true;
    state.Practice = true;
    prompt.ExpectMessage("练习模式下不支持使用消费券！");
    Scan("V1");
    state.Practice = false;
    // The fault hits the read by barcode, so the scan gets as far as the server. This failure is
    // reported in a system box, unlike the two refusals above.
    server.PlanFault("BizJsonRPC.readTicketSendDetailByBarcode", {fakecenter::TenantFault::Kind::Http500, 0, ""});
    prompt.Expect(PromptKind::SystemBox, "服务器查询消费券异常，可能是网络不通畅引起！").WithCaption("提示");
    Scan("V1");
    EXPECT_EQ(CouponLines(), 0);
}

TEST_F(CouponEntryScreenTest, PasswordHasThreeTriesAndIsNeverLogged)
{
    // Capturing starts before the coupons are loaded and scanned, so the last check covers the
    // wrong tries as well as the correct one.
    testsupport::LogCapture captured;
    json held = {Centre("P1", "满百券", 10), Centre("P2", "满百券", 10)};
    held[0]["password"] = "s3cr3t";
    held[1]["password"] = "s3cr3t";
    PutCentre(held);
    Enter(2);
    // The third wrong answer brings a different message, and no fourth question is queued.
    for (int i = 0; i < 3; ++i) {
        prompt.Expect(PromptKind::InputCode, "请输入消费券密码：").Answer("wrong");
        prompt.ExpectMessage(i < 2 ? "消费券密码不正确！" : "消费券密码错误次数过多！");
    }
    Scan("P1");
    EXPECT_EQ(CouponLines(), 0);
    // A wrong try does not spoil the coupon: the right password on the second try still adds it.
    prompt.Expect(PromptKind::InputCode, "请输入消费券密码：").Answer("nope");
    prompt.ExpectMessage("消费券密码不正确！");
    prompt.Expect(PromptKind::InputCode, "请输入消费券密码：").Answer("s3cr3t");
    Scan("P2");
    EXPECT_EQ(CouponLines(), 1);
    EXPECT_FALSE(captured.Contains("s3cr3t"));
}

TEST_F(CouponEntryScreenTest, CardCouponsAreCheckedOneByOneAndAskForTheMember)
{
    Enter(2);
    cardRead = std::make_unique<model::TCardUser>();
    cardRead->CardUserNum = 501;
    cardRead->CardUserPrintedNum = "C501";
    cardRead->SetCardUserState(model::MakeState(3, "正常"));
    // The card is in its normal state but locked, and the lock alone is enough to stop the action
    // before any coupon is read.
    cardRead->CardUserLocked = true;
    prompt.ExpectMessage("消费卡[C501]存在异常意外:[此卡已被中心锁定]");
    Model().ActFindTicketByCard();
    EXPECT_EQ(operations, (std::vector<std::string>{"会员卡读券"}));

    // The port hands out a copy, so changing this card now affects the next read.
    cardRead->CardUserLocked = false;
    server.PlanFault("CardJsonRPC.findCardBindValidTickets", {fakecenter::TenantFault::Kind::Http500, 0, ""});
    prompt.ExpectMessage("当前会员卡无可用消费券！");
    {
        testsupport::LogCapture captured;
        Model().ActFindTicketByCard();
        EXPECT_TRUE(captured.Contains("远程自动读取消费券异常：")) << "a failed read is logged and counts as none";
    }

    // K1 is a stored-value coupon and is refused for use at the till; K2 reaches its threshold of
    // 100 and is added. The refusal of the first does not stop the second.
    json stored = MemberCoupon("K1", "储值券", 20);
    json usable = MemberCoupon("K2", "满百券", 10);
    stored["ticketSendDetailCardNum"] = 501;
    usable["ticketSendDetailCardNum"] = 501;
    server.Tenant("4020").SetDataSet("cardTickets", {stored, usable});
    // Returning true without touching the list accepts every coupon in it.
    dialogs.PickTickets = [](model::TTicketSendDetailArray &) { return true; };
    prompt.ExpectMessage("会员卡储值券,不能POS消费使用！");
    // The question about the member comes after the coupons. The yes applies member 88 from the
    // lookup port and the card number 501.
    prompt.ExpectConfirm("是否录入会员？\r\n是请点击“确定” ，否请点击“取消“。").Answer(true);
    Model().ActFindTicketByCard();
    EXPECT_EQ(CouponLines(), 1);
    EXPECT_EQ(Order().CustomerId, "88") << "the card's member applied";
    EXPECT_EQ(Order().OrderCardUserNum, 501);
    EXPECT_FALSE(Model().View().CardLabel.empty()) << "the member label shows the card";
}

TEST_F(CouponEntryScreenTest, ElectronicCouponsRefuseRepeatsExceptMeituanAndStopAtTheDailyLimit)
{
    Enter(2);
    dialogs.OnlineCoupons = Electronic({{"满百券", "M1"}});
    Model().ActOnLineTicket();
    dialogs.OnlineCoupons = Electronic({{"满百券", "M1"}});
    Model().ActOnLineTicket();
    EXPECT_EQ(CouponLines(), 2) << "a Meituan code twice is not refused";

    // Both rows have the same number in one answer, so the repeat is found against the line that
    // the first row has just added.
    dialogs.OnlineCoupons = Electronic({{"五元券", "D1"}, {"五元券", "D1"}});
    prompt.ExpectMessage("[抖音V2]消费券[D1]面值[5.00]不能重复录入！");
    Model().ActOnLineTicket();
    EXPECT_EQ(CouponLines(), 3);
    EXPECT_EQ(prompt.Shown().back().detail, "autoClose");
    EXPECT_TRUE(core::SameDateTime(Order().OrderCouponDate, now));

    SetMember("88");
    // One use is stored for today, so L1 makes 2 and passes, while L2 would make 3 and stops the
    // entry.
    server.Tenant("4020").SetDataSet("couponConsumeCounts", {{"88-日限券", 1}});
    dialogs.OnlineCoupons = Electronic({{"日限券", "L1"}, {"日限券", "L2"}});
    prompt.ExpectMessage("商品券类型[日限券]已超出每日使用[2]张数");
    Model().ActOnLineTicket();
    EXPECT_EQ(CouponLines(), 4) << "the coupon before the stop stays";
    // Two Meituan coupons of 10, one Douyin coupon of 5 and L1 at 5 add up to 30.
    EXPECT_NEAR(Order().OrderCouponTotalMoney, 10 + 10 + 5 + 5, 0.001) << "and the order is recalculated";
}

TEST_F(CouponEntryScreenTest, AMemberWithoutDiscountUnderCouponsMustBeDroppedBeforeTheElectronicDialog)
{
    PutCardParameter("储值卡类型");
    // The rule under test needs both this flag on the order's card type, 3, and a member on the
    // order.
    CardType(3).UsedTicketNoDiscount = true;
    PutCardTypes();
    // The settings are copied, changed and swapped in as a new object, so whoever holds the former
    // one keeps it unchanged.
    auto pos = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
    pos->SCalc.CalcType = "ZQ_J7";
    state.PosSettings = pos;
    Enter(2);
    SetMember("88", 501);
    Order().OrderCardType = 3;
    const std::string question =
        "券不与会员折扣同享，是否需要取消会员录入此券？点击【确定】取消会员，并录入消费券，点击【取消】不录入消费券。";
    prompt.ExpectConfirm(question).Answer(false);
    Model().ActOnLineTicket();
    // Declining has to stop the action before the dialog, so the list of calls must not contain it
    // at all.
    EXPECT_TRUE(std::find(dialogs.Calls.begin(), dialogs.Calls.end(), "ShowCouponInput") == dialogs.Calls.end());
    EXPECT_EQ(Order().CustomerId, "88");

    // Taken before the action, since earlier steps may already have raised the counter.
    const int enters = scale.Enters;
    prompt.ExpectConfirm(question).Answer(true);
    Model().ActOnLineTicket();
    EXPECT_EQ(dialogs.Calls.back(), "ShowCouponInput");
    EXPECT_EQ(scale.Enters, enters + 1) << "the ZQ_J7 scale listens to the screen again after the dialog";
}

TEST_F(CouponEntryScreenTest, CheckoutOffersTheMembersUsableCoupons)
{
    TMemberCouponOffer offer(Model());
    PutCardParams(true, false);
    Enter(2);
    SetMember("88", 501);
    // Four coupons, one of them usable: O2 belongs to branch 7, O3 excludes member prices while
    // the order has a card, and O4 needs 200 where the order has 100.
    server.Tenant("4020").SetDataSet("memberCoupons",
                                     {MemberCoupon("O1", "满百券", 10), MemberCoupon("O2", "满百券", 10, "7"),
                                      MemberCoupon("O3", "非会员券", 10), MemberCoupon("O4", "满二百券", 10)});
    std::vector<std::string> offered;
    // Records what the choice was offered and accepts it all, so one coupon line is expected
    // afterwards.
    dialogs.PickTickets = [&](model::TTicketSendDetailArray &coupons) {
        for (int i = 0; i < coupons.Count(); ++i)
            offered.push_back(coupons.GetItems(i)->TicketSendDetailPrintNum);
        return true;
    };
    offer.RemindMemberCoupons(Order());
    EXPECT_EQ(offered, (std::vector<std::string>{"O1"}))
        << "another branch's, a member-price exclusion and an unmet threshold left out";
    EXPECT_EQ(CouponLines(), 1);

    // The number of reads so far is the yardstick: the three calls below must each return before
    // asking the server again.
    const std::size_t reads = server.JournalOf("CustomerRPC.findCustomerCouponsWithoutApplyBranch").size();
    offer.RemindMemberCoupons(Order());
    state.Online = false;
    // The coupon line is removed so that being offline is the one reason left for this call.
    // Before the next call the till is online again, which leaves the switched-off reminder.
    Lines().Delete(1);
    offer.RemindMemberCoupons(Order());
    state.Online = true;
    PutCardParams(false, false);
    offer.RemindMemberCoupons(Order());
    EXPECT_EQ(server.JournalOf("CustomerRPC.findCustomerCouponsWithoutApplyBranch").size(), reads)
        << "a coupon line, offline or the reminder off: nothing read";

    // A member entered by phone types the SMS code the member's phone received.
    PutCardParams(true, true);
    // Input type 1 marks the member as entered by phone, which together with the parameter set
    // above calls for the SMS code.
    Order().InputCardType = 1;
    Order().OrderCardPhone = "13800000000";
    // With the fixed random value this is 1000 + 4321 = 5321.
    const std::string code = std::to_string(1000 + 4321 % 8999);
    prompt.Expect(PromptKind::InputNumberString, "请输入短信验证码：").Answer("1111");
    prompt.ExpectMessage("验证码不正确！");
    // The code does not exist until the offer sends it, so the answer is worked out when the
    // question is asked, from the last code the server stored.
    prompt.Expect(PromptKind::InputNumberString, "请输入短信验证码：").AnswerBy([&]() -> testsupport::PromptAnswer {
        const json sent = server.Tenant("4020").DataSet("smsCodes");
        return sent.empty() ? std::string() : sent.back()["code"].get<std::string>();
    });
    // With no picker set the choice counts as cancelled: the code was accepted, but no coupon is
    // added.
    dialogs.PickTickets = {};
    offer.RemindMemberCoupons(Order());
    EXPECT_EQ(server.Tenant("4020").DataSet("smsCodes").back()["code"], code);
    EXPECT_EQ(CouponLines(), 0) << "a cancelled choice adds nothing";

    // One wrong answer and one message are queued for each allowed try. Using the class's own
    // constant keeps the test in step if the number of tries changes.
    for (int i = 0; i < TMemberCouponOffer::kSmsTries; ++i) {
        prompt.Expect(PromptKind::InputNumberString, "请输入短信验证码：").Answer("1111");
        prompt.ExpectMessage("验证码不正确！");
    }
    offer.RemindMemberCoupons(Order());
    EXPECT_EQ(dialogs.Calls.back(), "SelectOrderTickets") << "five wrong codes end the offer before the choice";
}

} // namespace
} // namespace sale::testing
