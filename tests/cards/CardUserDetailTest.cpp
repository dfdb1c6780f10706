// The member detail screen over a till session (book 4020, branch 5) against the tenant server's
// member centre, card ledger and card service on loopback: the opening reads with one of them
// failing, the member's and the card user's own fields, the record grids with their order,
// footers, colours and sorting, the coupon pages, the page buttons and the actions that leave
// the screen through its ports.
#include "MemberCentreFixture.h"
#include "cards/detail/CardUserDetailModel.h"
#include "fakecenter/tenant/CardLedger.h"
#include "services/json/JsonValueForms.h"
#include "services/json/card/CardUserJson.h"
#include "services/json/cards/CardRecordsJson.h"
#include "services/json/cards/ConsumePointJson.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/rpc/CouponIssuerRpc.h"

#include <gtest/gtest.h>

namespace cards {
namespace {

using nlohmann::json;
using testsupport::PromptKind;

template <class Converter, class Record>
json AsJson(const Record &record)
{
    return json::parse(Converter::ToJson(record, true).dump());
}

core::TDateTime At(int day, int hour)
{
    return core::EncodeDateTime(2026, 2, day, hour, 0, 0, 0);
}

class CardUserDetailTest : public membertest::MemberCentreTest
{
protected:
    CardUserDetailTest()
        : MemberCentreTest({{1, "金卡", true}, {3, "年卡", false}})
    {
        parts.Prompt = &prompt;
        parts.ReadCoupons = [this](const std::string &id, int num, int first, int last, core::TDateTime from) {
            services::rpc::TTicketSendDetailList page = services::rpc::CoCouponIssuers::Create(*callers)
                ->FindCustomerCouponsWithoutApplyBranch("4020", id, num, 3, first, last, "ticketSendDetailSendTime", "DESC", from);
            return DetailCouponPage{page.TotalCount, std::move(page.TicketSendDetails)};
        };
        parts.ReadPointHistory = [this](const std::string &id, int num, core::TDateTime from, core::TDateTime to) {
            return services::rpc::CoMemberRpcService::Create(*callers)
                ->FindCardPoint("4020", id, num, 0, 5000, from, to, "operateDate", "DESC");
        };
        parts.HasPrivilege = [this](const std::string &resource, const std::string &) {
            return !refused.count(resource);
        };
        parts.CheckPrivilege = [this](const std::string &resource) { return !refused.count(resource); };
        parts.CheckPrivilegeWithTip = [this](const std::string &resource, const std::string &) {
            return !refused.count(resource);
        };
    }

    //! Card 42 of type 3 (it expires), a magnetic card, with the member 6000000042 or alone.
    json Card42()
    {
        json card = CardJson(42, "磁条卡", "13900000042", "", 3, "初始化|启用", 3, core::EncodeDate(2027, 1, 31));
        card["cardUserCustName"] = "持卡人";
        card["cardUserCustSex"] = "男";
        card["cardUserLocked"] = true;
        card["cardUserTotalCash"] = 1234.5;
        card["cardUserDepositCount"] = 2;
        return card;
    }
    void AddMember42()
    {
        AddMemberWith("13900000042", 6000000042LL, {Card42()},
                      {{"name", "会员甲"},
                       {"sex", "FEMALE"},
                       {"point", 1234},
                       {"birth", json::parse(services::json::DateObject(core::EncodeDate(1990, 5, 1)).dump())}});
    }
    void Book(const char *kind, const std::string &key, json record)
    {
        fakecenter::PeerLedgerEntry entry;
        entry.Kind = kind;
        entry.Key = key;
        entry.State = "booked";
        entry.Request = std::move(record);
        entry.Parent = "42";
        Tenant().Ledger(fakecenter::cards::kCardLedger).Add(std::move(entry));
    }
    void AddDeposit(const std::string &fid, core::TDateTime date, double cash, double money)
    {
        model::TCardDeposit deposit;
        deposit.DepositFid = fid;
        deposit.DepositDate = date;
        deposit.DepositCash = cash;
        deposit.DepositMoney = money;
        deposit.DepositType = "存款";
        deposit.DepositPaymentTypeName = "现金";
        Book("deposit", fid, AsJson<services::json::TCardDepositJson>(deposit));
    }
    void AddConsume(const std::string &fid, core::TDateTime date, double money, bool winning, bool recard,
                    const std::string &orderNo)
    {
        model::TCardConsume consume;
        consume.ConsumeFid = fid;
        consume.ConsumeDate = date;
        consume.ConsumeMoney = money;
        consume.ConsumeWinningFlag = winning;
        consume.ConsumeReCardFlag = recard;
        consume.ConsumeOrderNo = orderNo;
        Book("consume", fid, AsJson<services::json::TCardConsumeJson>(consume));
    }
    //! `count` coupons of the member in the member centre.
    void AddCoupons(int count)
    {
        json served = json::array();
        for (int i = 0; i < count; ++i) {
            model::TTicketSendDetail coupon;
            coupon.TicketSendDetailPrintNum = "Q" + std::to_string(i + 1);
            coupon.TicketSendDetailValue = 10;
            coupon.TicketSendDetailBranchNum = 7;
            coupon.GetTicketSendDetailState()->Name = "已消费";
            json row = AsJson<services::json::TTicketSendDetailJson>(coupon);
            row["customerId"] = "6000000042";
            served.push_back(row);
        }
        Tenant().SetDataSet("memberCoupons", served);
    }
    std::vector<json> CouponQueries()
    {
        std::vector<json> queries;
        for (const auto &entry : server.JournalOf("CustomerRPC.findCustomerCouponsWithoutApplyBranch"))
            queries.push_back(entry.Params[0]);
        return queries;
    }
    CardUserDetailModel Open(int page = 0, const std::string &customerId = "")
    {
        return CardUserDetailModel(42, page, customerId, parts);
    }

    CardUserDetailParts parts;
    std::set<std::string> refused;
};

TEST_F(CardUserDetailTest, OpensEveryPageOfTheMembersCard)
{
    AddMember42();
    AddDeposit("D2", At(20, 9), 100, 120);
    AddDeposit("D1", At(10, 9), 50, 50);
    AddConsume("C1", At(11, 9), 30, true, false, "");
    AddConsume("C2", At(12, 9), 20, false, true, "P0001");
    Tenant().SetDataSet("cardUserRegisters", {{"42", {AsJson<services::json::TCardUserRegisterJson>(model::TCardUserRegister{})}}});
    model::TConsumePoint noCard;
    noCard.ConsumePointFid = "CP1";
    noCard.ConsumePointPoint = 80;
    noCard.ConsumePointDate = At(1, 9);
    Tenant().SetDataSet("consumePoints", {{"6000000042", {AsJson<services::json::TConsumePointJson>(noCard)}}});
    Tenant().SetDataSet("cardPoints", {{"6000000042", {{{"operateTypeName", "消费积分"}, {"pointValue", 12.5}},
                                                        {{"operateTypeName", "积分兑换"}, {"pointValue", -3}}}}});
    AddCoupons(2);

    CardUserDetailModel screen = Open();

    EXPECT_EQ(prompt.Texts(PromptKind::ProgressStep),
              (std::vector<std::string>{"正在读取基本信息", "正在读取消费明细", "正在读取存款明细", "正在读取积分兑换明细",
                                        "正在读取续卡明细", "正在读取换卡明细", "正在读取挂失明细", "正在读取修改明细",
                                        "正在读取特殊操作记录明细", "开始读取会员"}));
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_TRUE(prompt.Texts(PromptKind::SystemBox).empty());

    // the member's own name, phone, sex, birth (two hours on) and points; the card's the rest
    EXPECT_EQ(screen.CustomerId(), "6000000042");
    EXPECT_EQ(screen.Field("姓名"), "会员甲");
    EXPECT_EQ(screen.Field("性别"), "女");
    EXPECT_EQ(screen.Field("生日"), "1990-05-01");
    EXPECT_EQ(screen.Field("当前积分"), "1,234.00");
    EXPECT_EQ(screen.Field("表面卡号"), "P42");
    EXPECT_EQ(screen.Field("卡类型"), "年卡");
    EXPECT_TRUE(screen.FieldVisible("有效截止日期")) << "the type expires";
    EXPECT_EQ(screen.Field("有效截止日期"), "2027-01-31");
    EXPECT_EQ(screen.Field("累计付款"), "1,234.50");
    EXPECT_EQ(screen.Field("卡存款次数"), "2");
    EXPECT_TRUE(screen.ShowsLocked());
    EXPECT_FALSE(screen.ShowsLost());

    const DetailGrid &deposits = screen.Grid(DetailPage::Deposits);
    EXPECT_EQ(deposits.Caption, "存款记录(2)");
    ASSERT_EQ(deposits.Rows.size(), 2u);
    EXPECT_EQ(deposits.Rows[0].Cells[0], "1");
    EXPECT_EQ(deposits.Rows[0].Cells[4], "2026-02-10 09:00:00") << "oldest first";
    EXPECT_EQ(deposits.Rows[1].Cells[8], "120.00");
    EXPECT_EQ(deposits.Footer[0], "合计");
    EXPECT_EQ(deposits.Footer[7], "150.00");
    EXPECT_EQ(deposits.Footer[8], "170.00");
    EXPECT_EQ(deposits.RightAligned, (std::set<int>{6, 7, 8, 9, 10, 12}));
    EXPECT_TRUE(deposits.Hidden.empty()) << "gift money shows without IC cards";

    const DetailGrid &consumes = screen.Grid(DetailPage::Consumes);
    EXPECT_EQ(consumes.Caption, "消费记录(2)");
    EXPECT_EQ(consumes.Rows[0].Colour, DetailRowColour::Fuchsia);
    EXPECT_EQ(consumes.Rows[1].Colour, DetailRowColour::Red);
    EXPECT_EQ(consumes.Footer[7], "50.00");

    EXPECT_EQ(screen.Grid(DetailPage::Points).Caption, "兑分记录(1)") << "the member's exchanges without card";
    EXPECT_EQ(screen.Grid(DetailPage::Points).Footer[4], "80.00");
    EXPECT_EQ(screen.Grid(DetailPage::Registers).Rows[0].Cells[1], "发卡");
    const DetailGrid &losses = screen.Grid(DetailPage::Losses);
    EXPECT_EQ(losses.Caption, "挂失/解挂记录(0)");
    ASSERT_EQ(losses.Rows.size(), 1u) << "an empty grid keeps one empty row";
    EXPECT_EQ(losses.Rows[0].Record, nullptr);
    EXPECT_EQ(screen.Grid(DetailPage::Coupons).Caption, "消费券记录(2)");
    EXPECT_EQ(screen.Grid(DetailPage::Coupons).Rows[1].Cells[6], "7|七号店");
    EXPECT_EQ(screen.CouponRange(), "显示1-100, 共2条");
    EXPECT_EQ(screen.Grid(DetailPage::PointHistory).Caption, "积分记录(2)");
    EXPECT_EQ(screen.Grid(DetailPage::PointHistory).Rows[1].Cells[2], "-3.00");

    const auto queries = CouponQueries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0]["state"], 3);
    EXPECT_EQ(queries[0]["offset"], 0);
    EXPECT_EQ(queries[0]["limit"], 100);
    EXPECT_EQ(queries[0]["sortField"], "ticketSendDetailSendTime");

    // a click on a column header sorts that way and numbers the rows anew
    screen.SelectRow(DetailPage::Deposits, 0);
    screen.SortBy(DetailPage::Deposits, 8);
    screen.SortBy(DetailPage::Deposits, 8);
    EXPECT_EQ(screen.Grid(DetailPage::Deposits).Rows[0].Cells[8], "120.00") << "the second click sorts downwards";
    EXPECT_EQ(screen.Grid(DetailPage::Deposits).Rows[0].Cells[0], "1");
    EXPECT_EQ(screen.Grid(DetailPage::Deposits).Selected, 1) << "the selection stays on its record";
}

TEST_F(CardUserDetailTest, AFailingReadIsShownOnceAndThePagesReadStillShow)
{
    Tenant().SetDataSet("cardUsers", json::array({Card42()}));
    AddDeposit("D1", At(10, 9), 50, 50);
    server.PlanFault("CardRPC.findCardConsumeByCardUserNum", {fakecenter::TenantFault::Kind::Http500});
    server.PlanFault("CardRPC.findCardLossByCardUserNum", {fakecenter::TenantFault::Kind::Http500});
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");

    CardUserDetailModel screen = Open();

    ASSERT_EQ(prompt.Texts(PromptKind::SystemBox).size(), 1u) << "two failures, one box";
    EXPECT_EQ(prompt.Texts(PromptKind::SystemBox)[0].rfind("readCardDetail错误[", 0), 0u);
    EXPECT_EQ(screen.Grid(DetailPage::Deposits).Caption, "存款记录(1)") << "the reads after the failure ran";
    EXPECT_EQ(screen.Grid(DetailPage::Consumes).Caption, "消费记录(0)");
    EXPECT_EQ(server.JournalOf("CardRPC.findCardLogByCardUserNum").size(), 1u);
}

TEST_F(CardUserDetailTest, ACardUserWithoutMemberShowsItsOwnData)
{
    Tenant().SetDataSet("cardUsers", json::array({Card42()}));
    parts.ReadCardPoint = [](int num, int type) { return num == 42 && type == 3 ? 77.0 : -1.0; };

    CardUserDetailModel screen = Open();

    EXPECT_EQ(screen.Member(), nullptr);
    EXPECT_EQ(screen.Field("姓名"), "持卡人");
    EXPECT_EQ(screen.Field("电话"), "13900000042");
    EXPECT_EQ(screen.Field("性别"), "男");
    EXPECT_EQ(screen.Field("当前积分"), "77.00");
    EXPECT_DOUBLE_EQ(screen.Points(), 77);
    EXPECT_EQ(screen.Grid(DetailPage::PointHistory).Caption, "积分明细");
    EXPECT_EQ(screen.Grid(DetailPage::Coupons).Caption, "消费券记录(0)");
    EXPECT_TRUE(CouponQueries().empty()) << "no member, no coupons";
    EXPECT_TRUE(server.JournalOf("CustomerRPC.findCardPoint").empty());

    // a type that never expires hides the deadline
    json permanent = Card42();
    permanent["cardUserCardType"] = 1;
    Tenant().SetDataSet("cardUsers", json::array({permanent}));
    EXPECT_FALSE(Open().FieldVisible("有效截止日期"));
}

TEST_F(CardUserDetailTest, CouponPagesMoveOnlyWhereTheRulesAllow)
{
    AddMember42();
    struct Case
    {
        const char *name;
        int total;
        std::vector<void (CardUserDetailModel::*)()> moves;
        int first;
        const char *firstNumber;
        std::size_t rows;
        std::size_t queries;
        const char *range;
    };
    using M = CardUserDetailModel;
    const Case cases[] = {
        {"below a page nothing moves", 99, {&M::LastCoupons, &M::NextCoupons, &M::PreviousCoupons, &M::FirstCoupons},
         0, "1", 99, 1, "显示1-100, 共99条"},
        {"the last of 200 is an empty page", 200, {&M::LastCoupons}, 200, "", 1, 2, "显示201-300, 共200条"},
        {"next stops at the last full start", 250, {&M::NextCoupons, &M::NextCoupons, &M::NextCoupons}, 200, "201", 50, 3,
         "显示201-300, 共250条"},
        {"one page on shows one page", 250, {&M::NextCoupons}, 100, "101", 100, 2, "显示101-200, 共250条"},
        {"first goes back", 250, {&M::LastCoupons, &M::PreviousCoupons, &M::FirstCoupons}, 0, "1", 100, 4,
         "显示1-100, 共250条"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AddCoupons(c.total);
        const std::size_t before = CouponQueries().size();
        CardUserDetailModel screen = Open();
        for (auto move : c.moves)
            (screen.*move)();
        EXPECT_EQ(screen.Paging().FirstRow(), c.first);
        EXPECT_EQ(screen.Grid(DetailPage::Coupons).Rows.size(), c.rows);
        EXPECT_EQ(screen.Grid(DetailPage::Coupons).Rows[0].Cells[0], c.firstNumber);
        EXPECT_EQ(CouponQueries().size() - before, c.queries);
        EXPECT_EQ(screen.CouponRange(), c.range);
        EXPECT_EQ(CouponQueries().back()["limit"], c.first + 100) << "the last row index is the limit";
    }
}

TEST_F(CardUserDetailTest, ThePageDecidesWhatThePrintAndReturnButtonsDo)
{
    AddMember42();
    AddDeposit("D1", At(10, 9), 50, 50);
    AddConsume("C1", At(11, 9), 30, false, false, "");
    AddConsume("C2", At(12, 9), 20, false, false, "P0001");
    model::TConsumePoint exchange;
    exchange.ConsumePointFid = "CP1";
    exchange.ConsumePointDate = At(1, 9);
    Tenant().SetDataSet("consumePoints", {{"6000000042", {AsJson<services::json::TConsumePointJson>(exchange)}}});

    std::vector<std::string> calls;
    parts.ReprintDeposit = [&](const model::TCardDeposit &d) { calls.push_back("reprint " + d.DepositFid + " " + d.CardUserPhone); };
    parts.PrintConsume = [&](const model::TCardConsume &c) { calls.push_back("print " + c.ConsumeFid); };
    parts.ShowPosOrderViewByNo = [&](const std::string &no) { calls.push_back("order " + no); };
    bool undone = true;
    parts.ShowUnConsumePointForm = [&](const model::TConsumePoint &record, const model::TCardUser &card,
                                       const model::TConsumePointArray &records, const std::string &customerId) {
        calls.push_back("undo " + record.ConsumePointFid + " " + std::to_string(card.CardUserNum) + " " +
                        std::to_string(records.Count()) + " " + customerId);
        return undone;
    };
    parts.RefundDeposit = [&](const DetailDepositSelection &s) {
        calls.push_back("refund " + (s.Deposit ? s.Deposit->DepositFid : std::string("-")) + " " + s.Phone);
        return true;
    };

    CardUserDetailModel screen = Open(2);
    EXPECT_EQ(screen.CurrentPage(), DetailPage::Points) << "the points screen opens the exchanges";
    EXPECT_FALSE(screen.PrintVisible());
    EXPECT_TRUE(screen.ReturnVisible());
    EXPECT_EQ(screen.ReturnCaption(), "积分退货");
    EXPECT_EQ(screen.Grid(DetailPage::Points).Widths.at(6), 180);
    const std::size_t pointReads = server.JournalOf("CardJsonRPC.findNoCardConsumePoints").size();
    screen.SelectRow(DetailPage::Points, 0);
    screen.RunReturn();
    EXPECT_EQ(server.JournalOf("CardJsonRPC.findNoCardConsumePoints").size(), pointReads + 1)
        << "an undone exchange reads the exchanges again";

    screen.SelectPage(DetailPage::Deposits);
    EXPECT_TRUE(screen.PrintVisible());
    EXPECT_EQ(screen.ReturnCaption(), "退款");
    prompt.Expect(PromptKind::SystemBox, "请先选择单据！").WithCaption("提示");
    screen.Print();
    screen.SelectRow(DetailPage::Deposits, 0);
    screen.Print();
    const std::size_t depositReads = server.JournalOf("CardRPC.findDepositByCardUserNum").size();
    screen.RunReturn();
    EXPECT_EQ(server.JournalOf("CardRPC.findDepositByCardUserNum").size(), depositReads + 1)
        << "a stored reversal is read with the deposits";

    screen.SelectPage(DetailPage::Consumes);
    EXPECT_FALSE(screen.ReturnVisible());
    screen.OpenConsumeOrder(0);
    screen.OpenConsumeOrder(1);
    screen.SelectPage(DetailPage::Losses);
    EXPECT_FALSE(screen.PrintVisible());
    EXPECT_FALSE(screen.ReturnVisible());

    EXPECT_EQ(calls, (std::vector<std::string>{"undo CP1 42 1 6000000042", "reprint D1 13900000042",
                                               "refund D1 13900000042", "order P0001"}));

    // without the refund right the return button goes, also on the exchanges page; without the
    // reprint right nothing prints
    refused = {"有单反储值", "重打帐单", "积分兑换"};
    screen.SelectPage(DetailPage::Points);
    EXPECT_FALSE(screen.ReturnVisible());
    screen.SelectPage(DetailPage::Deposits);
    screen.Print();
    screen.PointReturn();
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(CardUserDetailTest, AnActionWithoutItsExecutionSaysSo)
{
    Tenant().SetDataSet("cardUsers", json::array({Card42()}));
    CardUserDetailModel screen = Open();
    prompt.ExpectMessage("RefundDeposit接口尚未实现！");
    screen.RunReturn();
    prompt.ExpectMessage("AppealCoupon接口尚未实现！");
    screen.CouponAppeal();
    prompt.ExpectMessage("DesignCardUserDetailReport接口尚未实现！");
    screen.DesignReport();
    screen.Cancel();
    EXPECT_EQ(screen.State(), CardUserDetailModel::Outcome::Cancelled);
}

} // namespace
} // namespace cards
