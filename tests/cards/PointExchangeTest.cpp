// Points for goods and coupons: the goods list and its pickers over activity and goods rows, and
// the exchange itself against the tenant server's member centre on loopback, with its journal.
#include "FaultTable.h"
#include "PointExchangeFixture.h"
#include "UiTestApp.h"
#include "cards/points/PointViews.h"
#include "cards/points/ConsumePointScreenModel.h"
#include "cards/points/PointPurchase.h"
#include "model/runtime/CloneOf.h"
#include "params/money/MoneyClosing.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <map>

namespace cards {
namespace {

using fakecenter::TenantFault;
using testsupport::PromptKind;

// Both days carry a time of 10:00 while the activities' dates are midnight values, so a check that
// counts the last day in must compare days, not moments.
const core::TDateTime kFriday = core::EncodeDateTime(2026, 3, 6, 10, 0, 0, 0);
const core::TDateTime kSaturday = core::EncodeDateTime(2026, 3, 7, 10, 0, 0, 0);

using exchangetest::AddActivity;
using exchangetest::AddDetail;
using exchangetest::PointExchangeTest;

std::vector<double> PointsOf(const TPointGoodsList &list)
{
    std::vector<double> points;
    for (const TSortPoitObject &e : list)
        points.push_back(e.Points);
    return points;
}

// Fixture for the lists alone, with goods built in memory and no server. FindItem in sources reads
// this object's items, so a copy of sources must not outlive the fixture.
class PointGoodsTest : public ::testing::Test
{
protected:
    PointGoodsTest()
    {
        auto goods = std::make_shared<model::TPointExchangeArray>();
        model::TPointExchange *cup = goods->Add();
        // The goods' own name differs from the item's, so the list shows which one was taken;
        // NameIsItemName selects the item's, 不锈钢杯.
        cup->GoodsName = "保温杯";
        cup->GoodsPoint = 50;
        cup->ItemNum = 11;
        cup->NameIsItemName = true;
        auto branches = std::make_unique<model::TAppliedBranchArray>();
        branches->Add()->AppliedBranchNum = 3;
        branches->Add()->AppliedBranchNum = 5;
        cup->SetAppliedBranchArray(std::move(branches));
        auto activities = std::make_shared<model::TPointOrderArray>();
        model::TPointOrder *weekdays = AddActivity(*activities, "PO1", "1111100");
        AddDetail(*weekdays, 21, "洗衣液", 80);
        AddDetail(*weekdays, 22, "纸巾", 30, 3);
        AddDetail(*weekdays, 23, "毛巾", 10, 1, 5.0);
        // At 5 points this coupon would lead the sorted list if coupon activities were let in.
        AddDetail(*AddActivity(*activities, "PO2", "", kCouponActivity), 0, "券", 5);
        sources.CardGoods = goods;
        sources.Activities = activities;
        sources.BranchNum = 5;
        sources.Today = kFriday;
        model::TPosItem *item = items.Add();
        item->ItemNum = 11;
        item->ItemCode = "A11";
        item->ItemName = "不锈钢杯";
        auto bars = std::make_unique<model::TItemBarArray>();
        bars->Add()->ItemBarCode = "6901234567890";
        item->SetItemBarList(std::move(bars));
        sources.FindItem = [this](int num) -> std::shared_ptr<const model::TPosItem> {
            for (int i = 0; i < items.Count(); ++i)
                if (items[i]->ItemNum == num)
                    return std::shared_ptr<const model::TPosItem>(std::shared_ptr<void>(), items[i]);
            return nullptr;
        };
    }

    model::TPosItemArray items;
    PointGoodsSources sources;
};

// At branch 5 on a Friday the list has the cup at 50 from the card goods and 80, 30 and 10 from
// the activity, sorted upwards. The test then changes one source at a time, the day, the branch
// and the cup's branches, and looks at what drops out or returns.
TEST_F(PointGoodsTest, TheListHoldsTodaysGoodsOfThisBranchSortedByPoints)
{
    const TPointGoodsList friday = BuildPointGoodsList(true, sources);
    EXPECT_EQ(PointsOf(friday), (std::vector<double>{10, 30, 50, 80})) << "no coupon activity among the goods";
    EXPECT_EQ(friday[2].Name, "不锈钢杯") << "the item's name for goods named after their item";
    // An amount of 3 goes before the name with two decimals; the picker test shows that an amount
    // of 1 is left out.
    EXPECT_EQ(PointGoodsCaption(friday[1]), "3.00*纸巾");

    sources.Today = kSaturday;
    EXPECT_EQ(PointsOf(BuildPointGoodsList(true, sources)), (std::vector<double>{50}))
        << "a Monday-to-Friday activity is not valid on a Saturday";

    sources.Today = kFriday;
    sources.BranchNum = 4;
    EXPECT_EQ(PointsOf(BuildPointGoodsList(true, sources)), (std::vector<double>{10, 30, 80}))
        << "goods of branches 3 and 5 are not listed at branch 4";
    auto everywhere = std::make_unique<model::TAppliedBranchArray>();
    everywhere->Add()->AppliedBranchNum = 0;
    // sources sees its goods as const, so the cast is needed to change them in place. The goods
    // take ownership of the new branch list.
    const_cast<model::TPointExchange *>(sources.CardGoods->GetItems(0))->SetAppliedBranchArray(std::move(everywhere));
    EXPECT_EQ(PointsOf(BuildPointGoodsList(true, sources)).size(), 4u) << "branch 0 means every branch";
    // False leaves out the card goods, here the cup, although its branch list now admits it.
    EXPECT_EQ(PointsOf(BuildPointGoodsList(false, sources)), (std::vector<double>{10, 30, 80}));

    model::TPointOrder weekend;
    weekend.PointOrderStart = core::EncodeDate(2026, 3, 1);
    weekend.PointOrderEnd = core::EncodeDate(2026, 3, 7);
    // Monday comes first, so this means Saturday and Sunday. Sunday the 8th passes the mask but
    // lies after the 7th, so it tests the period by itself; Friday the 6th lies inside the period
    // and fails on the mask.
    weekend.PointOrderWeek = "0000011";
    EXPECT_FALSE(IsPointActivityValidToday(weekend, kFriday));
    EXPECT_TRUE(IsPointActivityValidToday(weekend, kSaturday)) << "the last day of the period counts";
    EXPECT_FALSE(IsPointActivityValidToday(weekend, kSaturday + 1));
}

// The keyword is the filter text in upper case for the code and the barcodes as for the name's
// initials, whoever asks.
TEST(PointGoodsFilterTest, CodeAndBarcodesMatchTheKeywordInUpperCase)
{
    TSortPoitObject entry;
    entry.Name = "洗衣液";
    entry.Code = "XA11";
    entry.Barcodes = {"690ABC"};
    // Code and barcode must match in full: XA1 and 690ab are mere beginnings and fail. xyy are the
    // pinyin initials of 洗衣液, and an empty filter lets the entry through. The entry's own code and
    // barcode are stored in upper case, which is what the raised keyword is compared with.
    const struct
    {
        const char *typed;
        bool matches;
    } cases[] = {
        {"XA11", true}, {"xa11", true}, {"690abc", true}, {"690ABC", true},
        {"xyy", true},  {"XA1", false}, {"690ab", false}, {"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchPointGoodsFilter(entry, c.typed), c.matches) << c.typed;
}

// Of the four goods listed on Friday, the one of 10 points also costs 5.0 in money and is left
// out, so the cells hold 30, 50 and 80 points. The indexes given to Pick count the cells after
// filtering.
TEST_F(PointGoodsTest, ThePickerLeavesOutGoodsWithMoneyAndFindsByPinyinCodeOrBarcode)
{
    PointGoodsPickerModel picker(BuildPointGoodsList(true, sources), sources, {}, true);
    ASSERT_EQ(picker.Cells().size(), 3u) << "the goods that cost money belong to the purchase page";
    EXPECT_EQ(picker.Cells()[0].Name, "3.00*纸巾");
    EXPECT_EQ(picker.Cells()[0].Points, "积分:30.0");
    EXPECT_EQ(picker.Rows(), 1);
    EXPECT_EQ(picker.Columns(), 3);

    picker.SetFilter("6901234567890");
    ASSERT_EQ(picker.Cells().size(), 1u);
    EXPECT_EQ(picker.Cells()[0].Name, "不锈钢杯");
    picker.SetFilter("A11");
    EXPECT_EQ(picker.Cells().size(), 1u);
    picker.SetFilter("xyy");
    ASSERT_EQ(picker.Cells().size(), 1u) << "pinyin initials in any case";
    EXPECT_EQ(picker.Cells()[0].Name, "洗衣液");
    // The filter has left one cell: index 0 is item 21, and index 1 is out of range, which Pick
    // answers with false.
    ASSERT_TRUE(picker.Pick(0));
    EXPECT_EQ(picker.Picked()->Detail->ItemNum, 21);
    EXPECT_FALSE(picker.Pick(1));

    // arrows move the current cell only with the shortcuts on
    picker.SetFilter("");
    picker.Move(0, 1, false);
    EXPECT_EQ(picker.Current(), 0);
    // Five columns to the right of cell 0 would pass the third and last column, so the move is
    // held at index 2.
    picker.Move(0, 5, true);
    EXPECT_EQ(picker.Current(), 2) << "stays inside the grid";

    std::shared_ptr<const model::TPointExchange> exchange;
    std::shared_ptr<const model::TPointOrderDetail> detail;
    // The cell at index 1 is the cup from the card goods, so exchange is filled, and the null
    // detail tells the caller that no activity stands behind the choice.
    EXPECT_TRUE(SelectPointExchangeGoods({}, sources, {}, true,
                                         [](PointGoodsPickerModel &m) { return m.Pick(1); }, exchange, detail));
    EXPECT_EQ(exchange->GoodsPoint, 50);
    EXPECT_EQ(detail, nullptr);
}

// Goods are sold out when the taken amount is at least the total: 20 and 25 of 20 are, 19.9999 is
// not, so nothing is rounded up near the limit. A total of 0 means no limit.
TEST_F(PointGoodsTest, ALimitedGoodsIsSoldOutOnceAllIsTaken)
{
    model::TPointOrderDetail detail;
    detail.PointOrderFid = "PO1";
    detail.ItemNum = 21;
    detail.PointOrderDetailTotalAmount = 20;
    const struct
    {
        double taken;
        bool soldOut;
    } cases[] = {{20, true}, {19.9999, false}, {25, true}, {0, false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsPointGoodsSoldOut(detail, {{21, 0, "PO1", c.taken}}), c.soldOut) << c.taken;
    EXPECT_FALSE(IsPointGoodsSoldOut(detail, {{21, 0, "PO9", 20}})) << "another activity's count";
    detail.PointOrderDetailTotalAmount = 0;
    EXPECT_FALSE(IsPointGoodsSoldOut(detail, {{21, 0, "PO1", 20}})) << "no limit, never sold out";

    auto query = LimitedGoodsQuery(sources.Activities.get(), kFriday);
    EXPECT_TRUE(query.empty());
    // Until now no detail had a total, and the query was empty. With 10 set on item 21 of PO1 it
    // holds that one pair of activity and item; goods without a limit are not asked about.
    const_cast<model::TPointOrderDetail *>(sources.Activities->GetItems(0)->PeekPointOrderDetailArray()->GetItems(0))
        ->PointOrderDetailTotalAmount = 10;
    query = LimitedGoodsQuery(sources.Activities.get(), kFriday);
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query[0].PointOrderFid, "PO1");
    EXPECT_EQ(query[0].ItemNum, 21);
}

// Of four parameters T10 remains: T0 has no points price, TON is online and TX is inactive. Of
// three activity details the one for T10 remains, as TON is online and UNKNOWN has no parameter.
// The same coupon type is thus offered twice, at 100 points by its parameter and at 60 by the
// activity.
TEST(PointCouponPickerTest, OnlyActiveOfflineCouponTypesWithAPointPriceAreOffered)
{
    PointCouponSources sources;
    sources.BranchNum = 5;
    sources.Today = kFriday;
    auto param = [](const std::string &name, const std::string &code, double points, bool online = false,
                    bool active = true) {
        auto p = std::make_shared<model::TTicketParam>();
        p->TicketName = name;
        p->TicketCode = code;
        p->TicketPointValue = points;
        p->OnlineTicket = online;
        p->Actived = active;
        return p;
    };
    const auto ten = param("十元券", "T10", 100);
    const auto online = param("线上券", "TON", 100, true);
    sources.BranchParams = {ten, param("零积分券", "T0", 0), online, param("停用券", "TX", 100, false, false)};
    auto activities = std::make_shared<model::TPointOrderArray>();
    model::TPointOrder *coupons = AddActivity(*activities, "PO7", "", kCouponActivity);
    // The details carry no name, so the name of such a choice has to come from the parameter found
    // by this code.
    AddDetail(*coupons, 0, "", 60)->CouponTypeId = "T10";
    AddDetail(*coupons, 0, "", 60)->CouponTypeId = "TON";
    AddDetail(*coupons, 0, "", 60)->CouponTypeId = "UNKNOWN";
    sources.Activities = activities;
    sources.FindParamByCode = [&](const std::string &code) -> std::shared_ptr<const model::TTicketParam> {
        if (code == "T10")
            return ten;
        if (code == "TON")
            return online;
        return nullptr;
    };
    PointCouponTypePickerModel picker(sources);
    ASSERT_EQ(picker.Choices().size(), 2u) << "the parameter and the activity detail of the offline type";
    EXPECT_EQ(picker.Choices()[0].Detail, nullptr);
    EXPECT_EQ(picker.Choices()[1].Name, "十元券");
    EXPECT_EQ(PointCouponTypePickerModel::PointsText(picker.Choices()[1]), "积分:60.0");
    // s and y are the initials of 十元, the beginning of 十元券, so a part of the initials is enough
    // for coupons.
    picker.SetFilter("sy");
    EXPECT_EQ(picker.Choices().size(), 2u);
    picker.SetFilter("T10");
    EXPECT_TRUE(picker.Choices().empty()) << "the keyword never matches a code";

    PointCouponChoice choice;
    // The second choice carries the activity detail, whose 60 points take the place of the
    // parameter's 100.
    ASSERT_TRUE(SelectPointTicketParam(sources, [](PointCouponTypePickerModel &m) { return m.Pick(1); }, choice));
    EXPECT_NE(choice.Detail, nullptr);
    EXPECT_DOUBLE_EQ(choice.Points, 60);
}

// --- the exchange ------------------------------------------------------------------------


TEST_F(PointExchangeTest, RowsGoInOrderEachWithItsNumberBalanceAndVoucher)
{
    // Two rows with a blank one between them: 2 x 50 = 100 and 1 x 50 = 50 points. The blank row
    // is passed over and uses up no number, so the others become CP1 and CP2.
    PointExchangeRows rows{Row(goods, 2), PointExchangeRow{}, Row(goods, 1)};
    prompt.ExpectMessage("请等待小票打印完成后再点击确定！");
    PointExchangeAction action(card, till, ports);
    ASSERT_TRUE(action.Run(PointPage::Goods, rows));

    const auto saved = Saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]["consumePointFid"], "CP1");
    EXPECT_EQ(saved[1]["consumePointFid"], "CP2");
    // The balance sent is the one before the row's own points come off: 500 for the first, then
    // 500 - 100 = 400.
    EXPECT_DOUBLE_EQ(saved[0]["consumePointBalance"].get<double>(), 500);
    EXPECT_DOUBLE_EQ(saved[1]["consumePointBalance"].get<double>(), 400) << "lowered by row 1's points";
    EXPECT_EQ(saved[0]["consumePointType"], "积分兑换物品");
    EXPECT_EQ(saved[0]["consumePointMemo"], "兑换物品=纸巾|物品数量=2");
    EXPECT_EQ(Steps(), (std::vector<std::string>{"10", "60", "100"}));
    EXPECT_EQ(printed, (std::vector<std::string>{"CP1", "CP2"}));
    EXPECT_DOUBLE_EQ(action.ExchangedPoints(), 150);
    EXPECT_TRUE(journal.Files().empty()) << "a finished exchange leaves no journal entry";
    // The card number must stay out of the log lines an exchange writes.
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("8800001234567"), std::string::npos) << line;
}

// Member 4001 has taken 3 of at most 5. Rows of 2 and 1 make 3 + 2 + 1 = 6 and are refused
// together, before a save is sent and with the cache unchanged, although the first row would fit
// alone. A single row of 2 then reaches 5 exactly and goes through.
TEST_F(PointExchangeTest, TheMemberLimitCountsEarlierRowsOfTheSameGoods)
{
    // The key is made of the activity, item and member numbers; spelled otherwise, the count put
    // in the cache would not be the one the exchange looks up.
    const std::string key = "POINTORDER_PO1_21_4001";
    cache[key] = "3";
    {
        PointExchangeRows rows{Row(limited, 2), Row(limited, 1), PointExchangeRow{}};
        prompt.ExpectMessage("会员兑换物品数量不足, 无法兑换，请联系总部处理！");
        EXPECT_FALSE(PointExchangeAction(card, till, ports).Run(PointPage::Goods, rows));
        EXPECT_TRUE(Saved().empty());
        EXPECT_EQ(cache[key], "3");
    }
    PointExchangeRows rows{Row(limited, 2), PointExchangeRow{}, PointExchangeRow{}};
    ASSERT_TRUE(PointExchangeAction(card, till, ports).Run(PointPage::Goods, rows));
    EXPECT_EQ(cache[key], "5.000");
    EXPECT_EQ(expiries[key], 3600) << "kept to the end of the activity's last day";

    // offline neither checks nor writes the limits
    cache[key] = "5";
    // A full count of 5 would refuse one more piece if it were checked. The row passes, and its
    // save is still sent while the till is marked offline.
    till.Online = false;
    PointExchangeRows offline{Row(limited, 1), PointExchangeRow{}, PointExchangeRow{}};
    ASSERT_TRUE(PointExchangeAction(card, till, ports).Run(PointPage::Goods, offline));
    EXPECT_EQ(cache[key], "5");
    EXPECT_EQ(Saved().size(), 2u);
}

// Goes from refusals to one exchange exactly at the limit: 101 of 100 points are too many, 100 of
// 100 are accepted. The closing count of one save shows that no refused run reached the centre.
TEST_F(PointExchangeTest, TheTotalMayReachTheMembersPointsButNotPassThem)
{
    card.Member.Point = 100;
    {
        PointExchangeRows rows{Row(goods, 2), PointExchangeRow{}, PointExchangeRow{}};
        // Set by hand, since 2 x 50 = 100 points would be allowed.
        rows[0].Points = 101;
        prompt.ExpectMessage("[本次兑换积分]大于[可用积分]，不能操作！");
        EXPECT_FALSE(PointExchangeAction(card, till, ports).Run(PointPage::Goods, rows));
    }
    struct Case
    {
        const char *name;
        int count;
        double points;
        bool goods;
        const char *refusal;
    };
    // The cases fix the order of the checks. With no points and no goods the zero total is
    // reported first; with neither goods nor pieces the goods come before the count. The last case
    // has goods and one piece, so what is left to refuse is the points value itself, which lies
    // far below zero.
    const Case cases[] = {
        {"nothing", 0, 0, false, "本次兑换积分数为零，输入有误！"},
        {"points without goods", 0, 50, false, "请选择兑换物品1！"},
        {"no pieces", 0, 50, true, "兑换数量不能为零或负！"},
        {"too many points", 1, -2000000, true, "本次兑换积分数输入值不合法！"},
    };
    for (const Case &c : cases) {
        PointExchangeRows rows{Row(goods, 1), PointExchangeRow{}, PointExchangeRow{}};
        if (!c.goods)
            rows[0].Goods.reset();
        rows[0].Count = c.count;
        rows[0].Points = c.points;
        prompt.ExpectMessage(c.refusal);
        EXPECT_FALSE(PointExchangeAction(card, till, ports).Run(PointPage::Goods, rows)) << c.name;
    }
    PointExchangeRows rows{Row(goods, 2), PointExchangeRow{}, PointExchangeRow{}};
    EXPECT_TRUE(PointExchangeAction(card, till, ports).Run(PointPage::Goods, rows));
    EXPECT_EQ(Saved().size(), 1u);
}

// The first save is booked and the second is refused. Run writes Sent and Fid into the rows, and
// the second Run relies on getting the same rows back: row 1 is skipped and row 2 goes out again
// as CP2. Fresh rows would lose that link and take new numbers.
TEST_F(PointExchangeTest, AfterAFailedRowANewExchangeSendsOnlyTheRowsNotYetSent)
{
    ReadBackAtTheCentre();
    server.PlanFault("CustomerRPC.saveConsumePoints", {TenantFault::Kind::ErrorWithCode, 31, "网络中断", 0, 1});
    // What the centre reports after row 1, 500 - 100. It is read after the failure, so the retry
    // sends 400 as its balance.
    centrePoints = 400;
    PointExchangeRows rows{Row(goods, 2), Row(goods, 1), PointExchangeRow{}};
    PointExchangeAction action(card, till, ports);
    prompt.Expect(PromptKind::SystemBox);
    ASSERT_FALSE(action.Run(PointPage::Goods, rows));
    EXPECT_TRUE(rows[0].Sent);
    EXPECT_FALSE(rows[1].Sent);
    EXPECT_EQ(rows[1].Fid, "CP2") << "numbered before the first row went";
    EXPECT_EQ(card.Member.Point, 400) << "the member's points read again";
    EXPECT_EQ(printed, (std::vector<std::string>{"CP1"}));
    EXPECT_TRUE(journal.Files().empty())
        << "the booked row is printed and the refused one surely unbooked: nothing is left open";

    ASSERT_TRUE(action.Run(PointPage::Goods, rows));
    const auto saved = Saved();
    ASSERT_EQ(saved.size(), 3u) << "row 1 once, row 2's failed call and its retry";
    EXPECT_EQ(saved[0]["consumePointFid"], "CP1");
    EXPECT_EQ(saved[2]["consumePointFid"], "CP2");
    EXPECT_DOUBLE_EQ(saved[2]["consumePointBalance"].get<double>(), 400);
    EXPECT_EQ(Tenant().DataSet("consumePoints").size(), 2u) << "the centre holds each row once";
    EXPECT_EQ(fids, 2);
    EXPECT_EQ(printed, (std::vector<std::string>{"CP1", "CP2"}));
    // The same action object served both runs, and its sum covers them: 100 from the first and 50
    // from the second.
    EXPECT_DOUBLE_EQ(action.ExchangedPoints(), 150);
    EXPECT_TRUE(journal.Files().empty());
}

//! A goods row whose save reached the centre and whose reply was lost in one of the transport's
//! forms: the cashier is told the points are unconfirmed; the next F2 reads the row back under
//! its number and takes the points once.
class LostPointSaveTest : public PointExchangeTest, public ::testing::WithParamInterface<cardstest::FaultRow>
{};

TEST_P(LostPointSaveTest, TheNextF2ReadsTheRowBackAndTakesThePointsOnce)
{
    // With the reply lost, asking the centre for CP1 is how the second run learns that the row was
    // booked, so this port must be set before the exchange starts.
    ReadBackAtTheCentre();
    cardstest::PlanFaults(server, "CustomerRPC.saveConsumePoints", GetParam().Kind, true);
    centrePoints = 400;
    PointExchangeRows rows{Row(goods, 2), PointExchangeRow{}, PointExchangeRow{}};
    PointExchangeAction action(card, till, ports);
    prompt.Expect(PromptKind::SystemBox,
                  "第1行积分兑换[CP1]积分[100]会员中心尚未确认是否扣除；再次确定将先向会员中心核实，不会重复扣积分！");
    ASSERT_FALSE(action.Run(PointPage::Goods, rows));
    EXPECT_FALSE(rows[0].Sent);
    // Between the runs the centre holds the row while the screen still has it as not sent; the one
    // journal file bridges that gap until the row is settled.
    EXPECT_EQ(Tenant().DataSet("consumePoints").size(), 1u);
    EXPECT_EQ(journal.Files().size(), 1u);

    // the row found booked is done: the screen closing says so, once
    prompt.ExpectMessage("第1行积分兑换[CP1]积分[100]经核实会员中心已扣除，兑换已完成，未重复扣积分！");
    ASSERT_TRUE(action.Run(PointPage::Goods, rows));
    EXPECT_TRUE(rows[0].Sent);
    EXPECT_EQ(Saved().size(), 1u) << "never sent again";
    EXPECT_EQ(Tenant().DataSet("consumePoints").size(), 1u) << "the points taken once";
    EXPECT_EQ(printed, (std::vector<std::string>{"CP1"}));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

// Makes one test for each lost reply the fault table lists, named after its row, so a form added
// there is tested here without further code.
INSTANTIATE_TEST_SUITE_P(FaultTable, LostPointSaveTest, ::testing::ValuesIn(cardstest::LostTransportReplies()),
                         cardstest::FaultRowName);

//! A goods row of 100 points a screen left when its save got no answer that tells, as the
//! login's one resolve finds it: read back under its number at the member centre, completed with
//! its voucher when the centre holds it, dropped when it does not, kept and named while the
//! centre cannot be read; never sent again from the login.
class PointExchangeLoginTest : public PointExchangeTest
{
public:
    //! What the login's one message names of the row once it completed it.
    static constexpr const char *kCompletedAtTheLogin =
        "以下操作已核实完成：\n[积分兑换]单号[CP1]会员卡[8800001234567]积分[100.00]时间[2026-03-31 23:00:00]";

protected:
    PointExchangeLoginTest()
        : remote(services::rpc::CoCardRemoteRpcService::Create(*callers))
    {
        // These calls reach the same tenant server as the screen's. SaveConsumePoint serves a row
        // closed by hand as moved that the centre turns out not to hold.
        UnConsumePointCentre centre;
        centre.ReadConsumePoints = [this](int num) { return remote->FindConsumePointsV2("4020", num); };
        centre.ReadNoCardConsumePoints = [this](const std::string &id) {
            return remote->FindNoCardConsumePoints("4020", id);
        };
        centre.SaveConsumePoint = [this](const model::TConsumePoint &record, const std::string &id) {
            params::RemoteSaveConsumePoints(record, id, requests);
        };
        // The registration is kept outside this object and captures it, so the destructor has to
        // take it out again. centre is copied in, while Print is taken from ports at the time of
        // the call.
        params::RegisterMoneyResolver(kPointExchangeJournal,
                                       [this, centre](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                           PointExchangeCompletion completion;
                                           completion.Print = ports.Print;
                                           completion.Prompt = &prompt;
                                           return ResolvePointExchangeEntry(entry, j, centre, completion);
                                       });
    }
    // This body runs before the members are destroyed, so no registered resolver is left pointing
    // into a fixture that is gone.
    ~PointExchangeLoginTest() override { params::UnregisterMoneyResolver(kPointExchangeJournal); }

    //! The screen's F2 of one row of 100 points whose save fails as planned; the screen is then
    //! closed (the till stopped).
    void LeaveRow(TenantFault fault)
    {
        server.PlanFault("CustomerRPC.saveConsumePoints", fault);
        // A failed run reads the member's points again, here centrePoints, which stays 0 in these
        // tests. Without this reset the next case would be refused for lack of points.
        card.Member.Point = 500;
        PointExchangeRows rows{Row(goods, 2), PointExchangeRow{}, PointExchangeRow{}};
        prompt.Expect(PromptKind::SystemBox);
        // An ASSERT that fails leaves this helper, not the test that called it, so the caller goes
        // on with its own checks.
        ASSERT_FALSE(PointExchangeAction(card, till, ports).Run(PointPage::Goods, rows));
        ASSERT_EQ(journal.Files().size(), 1u) << "the row's entry under its own number";
        const params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files()[0]);
        EXPECT_EQ(entry.DocumentNum, "CP1");
        EXPECT_TRUE(params::MayHaveMoved(entry.Stage)) << "in flight or unknown, never taken as booked";
    }

    //! A case of its own: nothing held, nothing open, the row left as the fault leaves it and the
    //! centre's reads failing that many times; what the centre was sent by then.
    std::size_t LeaveRowOfACase(TenantFault::Kind fault, int readFaults)
    {
        // The order matters. What an earlier case left is cleared first, so the new row is CP1
        // again and stands alone at the centre and in the journal. The read faults are planned
        // after the row's own save has failed, so they meet the read-back that follows.
        Tenant().SetDataSet("consumePoints", nlohmann::json::array());
        for (const std::filesystem::path &file : journal.Files())
            std::filesystem::remove(file);
        printed.clear();
        fids = 0;
        LeaveRow({fault});
        for (int i = 0; i < readFaults; ++i)
            server.PlanFault("CardJsonRPC.findConsumePointsV2", {TenantFault::Kind::Http502});
        // The server's record of calls is not cleared between cases, so a case compares with this
        // number instead of a fixed count.
        return Saved().size();
    }

    std::unique_ptr<services::rpc::ICardRemoteRpcService> remote;
};

// DropBeforeReply books the row and loses the answer, Http502 books nothing, and the read-back
// tells them apart. A held row gets its voucher and its entry is closed; a row not held is
// dropped, with a warning not to hand out goods. While the centre cannot be read the entry stays
// open and nothing is printed, as a voucher would vouch for points not yet proven taken.
TEST_F(PointExchangeLoginTest, ARowLeftInFlightIsReadBackAndCompletedOrDroppedAndTheCashierTold)
{
    using K = TenantFault::Kind;
    const struct
    {
        const char *name;
        K fault;
        int readFaults;
        const char *told; //!< the resolver's own message; null: none (the one message names the row)
        std::size_t held;
        std::vector<std::string> printed;
        std::size_t open;
    } cases[] = {
        {"booked, reply lost", K::DropBeforeReply, 0, nullptr, 1, {"CP1"}, 0},
        {"never booked", K::Http502, 0,
         "积分兑换单号[CP1]积分[100.00]会员中心未扣除，本次兑换未完成，请勿发放兑换物品，需要时请重新兑换。", 0, {},
         0},
        {"booked, the centre cannot be read", K::DropBeforeReply, 4, nullptr, 1, {}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t sent = LeaveRowOfACase(c.fault, c.readFaults);
        if (c.told)
            prompt.ExpectMessage(c.told);
        // Each case scripts one prompt: the resolver's own text where there is one, the list of
        // completed rows where a voucher is due, or else the list of unconfirmed ones.
        if (!c.printed.empty())
            prompt.Expect(PromptKind::LongMessage, kCompletedAtTheLogin); // told once: the one message
        else if (!c.told)
            prompt.Expect(PromptKind::LongMessage,
                          "以下1笔资金操作结果尚未确认，系统将自动核实，请勿重复操作：\n[积分兑换]单号[CP1]会员卡[8800001234567]"
                          "积分[100.00]时间[2026-03-31 23:00:00]");
        const std::size_t shown = prompt.Shown().size();
        params::ResolveAllMoneyRoads(journal, &prompt);
        // Read faults not used up would otherwise hit the next case.
        server.ClearFaults();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(prompt.Shown().size(), shown + 1) << "the cashier is told of the row once";
        EXPECT_EQ(Saved().size(), sent) << "never sent again from the login";
        EXPECT_EQ(Tenant().DataSet("consumePoints").size(), c.held);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(journal.Files().size(), c.open);
    }
}

// A row lost before the centre took it, every read-back failing, found "资金已发生" by a manager:
// the goods are handed over and its voucher printed on his word. Once the centre answers that it
// holds no row of that number, the login sends the row's points under its number without printing
// again, and names the difference once; a centre that refuses them leaves the points, with the
// number, for a person.
TEST_F(PointExchangeLoginTest, ARowFoundBookedThatTheCentreNeverTookHasItsPointsSentUnderItsNumberOnceItAnswers)
{
    const struct
    {
        const char *name;
        bool refused;
        std::size_t held;
        const char *named;
    } cases[] = {
        {"the centre takes them", false, 1, "积分兑换单号[CP1]积分[100.00]已按此单号在会员中心扣除，未重复打印兑换小票"},
        {"the centre refuses them", true, 0,
         "积分兑换单号[CP1]积分[100.00]会员中心未扣除（500 : 积分不足），兑换物品已发放，请人工处理"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With forty failing reads the closing by hand cannot read the centre either, so it rests
        // on the manager's finding.
        const std::size_t sent = LeaveRowOfACase(TenantFault::Kind::Http502, 40);
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
        ASSERT_EQ(open.size(), 1u);
        // Closing the row as moved prints the voucher at once although the centre has no such row.
        // Goods and points are now out of step, which the next resolve has to settle.
        EXPECT_EQ(params::CloseMoneyOpByHand(journal, open.front().JournalFile, params::EHandFinding::Moved, "店长王"),
                  params::EHandClosed::Closed);
        EXPECT_EQ(printed, std::vector<std::string>{"CP1"}) << "printed on his word";
        EXPECT_EQ(Tenant().DataSet("consumePoints").size(), 0u);

        server.ClearFaults();
        // The centre can be read again and reports no CP1; in the second case it then refuses the
        // save that follows from this.
        if (c.refused)
            server.PlanFault("CustomerRPC.saveConsumePoints", {TenantFault::Kind::ErrorWithCode, 500, "积分不足"});
        prompt.Expect(PromptKind::LongMessage);
        params::ResolveAllMoneyRoads(journal, &prompt);
        EXPECT_TRUE(prompt.AllAnswered());
        // The messages of the earlier case are included, so the last one is the one to examine.
        const std::vector<std::string> told = prompt.Texts(PromptKind::LongMessage);
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told.back().find("以下操作经对方核实与人工核实结果不符"), std::string::npos) << told.back();
        EXPECT_NE(told.back().find("[店长王]核实为资金已发生，对方核实为资金未发生"), std::string::npos) << told.back();
        EXPECT_NE(told.back().find(c.named), std::string::npos) << told.back();
        EXPECT_EQ(Saved().size(), sent + 1) << "sent under its number once";
        EXPECT_EQ(Saved().back().dump().find("CP1") != std::string::npos, true);
        EXPECT_EQ(Tenant().DataSet("consumePoints").size(), c.held);
        EXPECT_EQ(printed, std::vector<std::string>{"CP1"}) << "never printed again";

        // No further prompt is scripted: a second resolve has nothing more to send or say, even
        // where the centre refused the points.
        params::ResolveAllMoneyRoads(journal, &prompt);
        EXPECT_TRUE(prompt.AllAnswered()) << "named once";
        EXPECT_EQ(Saved().size(), sent + 1) << "never sent again";
    }
}

// The journalled stage decides here, since the 502 left nothing at the centre in either pass.
// Central is taken as booked and gets its voucher and message. Numbered means that no save had
// gone out, so the entry is removed without a voucher or a word.
TEST_F(PointExchangeLoginTest, ARowNeverSentIsDroppedAndABookedOneWaitingForItsVoucherGetsIt)
{
    using S = params::TMoneyStage;
    for (const S stage : {S::Numbered, S::Central}) {
        SCOPED_TRACE(params::MoneyStageName(stage));
        for (const std::filesystem::path &file : journal.Files())
            std::filesystem::remove(file);
        printed.clear();
        fids = 0;
        LeaveRow({TenantFault::Kind::Http502});
        // The failed save leaves the entry at a later or open stage, so the wanted stage is
        // written into it, as if the till had stopped there.
        params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files()[0]);
        entry.Stage = stage;
        journal.Write(entry);
        if (stage == S::Central)
            prompt.Expect(PromptKind::LongMessage, kCompletedAtTheLogin); // and nothing else
        params::ResolveAllMoneyRoads(journal, &prompt);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(printed, stage == S::Central ? std::vector<std::string>{"CP1"} : std::vector<std::string>{});
        EXPECT_TRUE(journal.Files().empty());
    }
}

// An exchange of the same card that an earlier screen left open is read back by its kind's
// resolver before a new F2 takes any points: completed, or still unknown, the new F2 takes nothing
// and the cashier is told why, once; proven never booked, it is dropped and the new exchange goes
// on.
TEST_F(PointExchangeLoginTest, ANewExchangeWaitsForTheCardsEarlierOneToBeReadBack)
{
    using K = TenantFault::Kind;
    // Each case leaves CP1 open and then starts a new exchange of the same card. An earlier row
    // found completed still stops the new one, and the message asks for the card to be read again,
    // because its points were read before that row was settled. The new exchange goes through in
    // the third case, where the earlier row is proven not booked.
    const struct
    {
        const char *name;
        K fault;
        int readFaults;
        std::vector<std::string> told;
        bool exchanged;
        std::size_t open;
    } cases[] = {
        {"booked, the centre cannot be read", K::DropBeforeReply, 4,
         {"此卡上一笔积分兑换[CP1]积分[100.00]会员中心登记结果仍未确认，核实前不能再次积分兑换！"}, false, 1},
        {"booked, read back and completed", K::DropBeforeReply, 0,
         {"此卡上一笔积分兑换[CP1]积分[100.00]已核实登记完成，请重新读卡确认后再操作！"}, false, 0},
        {"never booked", K::Http502, 0,
         {"积分兑换单号[CP1]积分[100.00]会员中心未扣除，本次兑换未完成，请勿发放兑换物品，需要时请重新兑换。"}, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t sent = LeaveRowOfACase(c.fault, c.readFaults);
        // The kind of box follows from the text: the refusals of the new exchange begin with 此卡
        // and come in a system box, the resolver's own text in a plain message.
        for (const std::string &text : c.told)
            prompt.Expect(text.rfind("此卡", 0) == 0 ? PromptKind::SystemBox : PromptKind::Message, text);
        card.Member.Point = 500; // as the card is read again
        PointExchangeRows rows{Row(goods, 1), PointExchangeRow{}, PointExchangeRow{}};
        EXPECT_EQ(PointExchangeAction(card, till, ports).Run(PointPage::Goods, rows), c.exchanged);
        server.ClearFaults();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(Saved().size(), sent + (c.exchanged ? 1 : 0)) << "nothing sent while the earlier one is open";
        EXPECT_EQ(journal.Files().size(), c.open);
    }
}

// Coupons are issued before the points are booked, so a row that gets none can be dropped without
// points having been taken. CP1 ends there while CP2 goes on, and Run still returns true, with 100
// points exchanged instead of 200.
TEST_F(PointExchangeTest, ACouponRowWithoutCouponsIsNeitherBookedNorPrinted)
{
    auto param = std::make_shared<model::TTicketParam>();
    param->TicketName = "十元券";
    param->TicketPointValue = 100;
    std::vector<std::string> issued;
    ports.IssueCoupons = [&](const model::TConsumePoint &record, const PointCouponChoice &,
                             const model::TCustomerDTO &) -> std::unique_ptr<model::TTicketSend> {
        issued.push_back(record.ConsumePointFid);
        if (issued.size() == 1)
            return nullptr;
        auto send = std::make_unique<model::TTicketSend>();
        send->GetTicketSendDetailList()->Add()->TicketSendDetailPrintNum = "C1";
        return send;
    };
    std::vector<std::string> booked;
    ports.SaveCouponPoints = [&](const model::TConsumePoint &record, const std::string &,
                                 const model::TTicketSendDetailArray &coupons) {
        booked.push_back(record.ConsumePointFid);
        auto copy = std::make_unique<model::TTicketSendDetailArray>();
        // The port returns a list that the caller owns, so the coupons passed in are copied.
        copy->Assign(&coupons);
        return copy;
    };
    PointExchangeRows rows;
    for (int i : {0, 1}) {
        rows[static_cast<std::size_t>(i)].Coupon = PointCouponChoice{param, nullptr, "十元券", 100};
        rows[static_cast<std::size_t>(i)].Count = 1;
        rows[static_cast<std::size_t>(i)].Points = 100;
    }
    prompt.ExpectMessage("消费券发放失败，第1行未兑换");
    PointExchangeAction action(card, till, ports);
    ASSERT_TRUE(action.Run(PointPage::Coupons, rows));
    EXPECT_EQ(issued, (std::vector<std::string>{"CP1", "CP2"}));
    EXPECT_EQ(booked, (std::vector<std::string>{"CP2"}));
    EXPECT_EQ(printed, (std::vector<std::string>{"CP2"}));
    EXPECT_DOUBLE_EQ(action.ExchangedPoints(), 100);
    EXPECT_FALSE(rows[0].Sent);
}

// The activity's total may be reached but not passed. The centre holds 2 of 4: rows of 1 and 2
// pieces make 5 and are refused, rows of 1 and 1 make 4 and go through.
TEST_F(PointExchangeTest, TheActivityTotalCountsWhatTheCentreHoldsAndTheOtherRows)
{
    // The server is asked afresh on each call, so the number of its queries shows how far a run
    // got: one query, as the first row already ends the refused run.
    ports.TakenOfTotal = [this](const model::TPointOrderDetail &detail) -> std::optional<double> {
        return FindConsumePointAmount(retail->SumConsumePointAmount("4020", {{detail.ItemNum, 0, "PO1", 0}}), detail);
    };
    goods->PointOrderDetailTotalAmount = 4;
    Tenant().AddRecords("consumePoints", nlohmann::json::array({{{"pointOrderFid", "PO1"}, {"consumePointItemNum", 22},
                                                                {"consumePointAmount", 2}}}));
    PointExchangeRows rows{Row(goods, 1), PointExchangeRow{}, Row(goods, 2)};
    prompt.ExpectMessage("兑换物品数量不足, 无法兑换，请联系总部处理！");
    EXPECT_FALSE(PointExchangeAction(card, till, ports).Run(PointPage::Goods, rows))
        << "row 1 counts row 3's pieces with its own: 4 - 2 - 1 - 2 taken";
    const auto query = server.JournalOf("ConsumePointRPC.sumConsumePointAmount");
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query[0].Params.at(0)["consumePointAmounts"]["list"][0]["pointOrderFid"], "PO1");
    EXPECT_EQ(query[0].Params.at(0)["consumePointAmounts"]["list"][0].count("itemGradeNum"), 0u);

    rows[2].Count = 1;
    rows[2].Points = 50;
    prompt.ExpectMessage("请等待小票打印完成后再点击确定！");
    ASSERT_TRUE(PointExchangeAction(card, till, ports).Run(PointPage::Goods, rows)) << "2 taken + 1 + 1 of 4";

    // a failed question counts as nothing taken
    server.PlanFault("ConsumePointRPC.sumConsumePointAmount", {TenantFault::Kind::ErrorWithCode, 5, "忙"});
    EXPECT_TRUE(retail->SumConsumePointAmount("4020", {{22, 0, "PO1", 0}}).empty());
}

TEST_F(PointExchangeTest, TheScreenOffscreenExchangesOneGoodsRowOnF2)
{
    // Qt needs its application object before the first widget is made.
    uitest::EnsureApp();
    const cards::ConsumePointScreenPorts screen = ScreenPorts();
    ConsumePointScreenModel model(card, screen);
    ui::DialogContext context;
    TFrmTouchConsumePoint view(model, context);
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("积分兑换"));
    ASSERT_EQ(view.GoodsList(0)->count(), 2);
    // The goods are sorted by points, so index 1 is the detergent at 100 and not the tissues at
    // 50.
    view.GoodsList(0)->setCurrentIndex(1);
    // Qt keeps activated for a user's choice and does not emit it for setCurrentIndex, so the test
    // raises it by hand for the screen to take the goods into the row.
    emit view.GoodsList(0)->activated(1);
    EXPECT_EQ(view.TotalEdit()->text(), "100");
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    ASSERT_EQ(Saved().size(), 1u);
    EXPECT_EQ(Saved()[0]["consumePointPoint"], 100);
    EXPECT_EQ(printed, (std::vector<std::string>{"CP1"}));
    EXPECT_EQ(model.Card().Member.Point, 400) << "the member's points lowered by the exchange";
    EXPECT_DOUBLE_EQ(model.ExchangedPoints(), 100);
}

// The head office's list may name an activity twice (a branch listed twice for it): the
// screen offers its goods once.
TEST_F(PointExchangeTest, AnActivityListedTwiceOffersItsGoodsOnceOnTheScreen)
{
    uitest::EnsureApp();
    const cards::ConsumePointScreenPorts screen = ScreenPorts();
    const int once = [&] {
        ConsumePointScreenModel model(card, screen);
        ui::DialogContext context;
        TFrmTouchConsumePoint view(model, context);
        return view.GoodsList(0)->count();
    }();
    // screen was filled before this addition, yet a model made from it now sees the copy, because
    // screen shares the activity list instead of holding its own.
    activities->Add(model::CloneOf(*activities->GetItems(0)));
    ConsumePointScreenModel model(card, screen);
    ui::DialogContext context;
    TFrmTouchConsumePoint view(model, context);
    EXPECT_EQ(view.GoodsList(0)->count(), once);
}

} // namespace
} // namespace cards

// --- the screen's opening and rows ----------------------------------------------------------

namespace cards {
namespace {

// Tests the opening of the exchange with its outside calls replaced by closures over the fields
// below. A test sets typed, level or printedRefusal beforehand and looks at read and verified
// afterwards.
class ConsumePointOpenTest : public ::testing::Test
{
protected:
    ConsumePointOpenTest()
    {
        prompt.SetRequireAllAnswered(true);
        ports.Prompt = &prompt;
        ports.BookCode = "4020";
        ports.DefaultMedium = "磁条卡";
        ports.PasswordRequired = true;
        // Hands over the card and its member in one step. This member has level 1 whatever the
        // level field says; that field acts on members fetched through ReadMember.
        ports.InputVipCustomer = [this](std::unique_ptr<model::TCardUser> &card,
                                        std::unique_ptr<model::TCustomerDTO> &member) {
            card = std::make_unique<model::TCardUser>();
            card->Assign(&typed);
            member = Member(1);
            return true;
        };
        ports.ReadCardUser = [this](int num) {
            read.push_back(num);
            auto card = std::make_unique<model::TCardUser>();
            card->Assign(&typed);
            card->CardUserNum = num;
            return card;
        };
        // No value is a pass, a text is a refusal with a message, and an empty text is a refusal
        // without one.
        ports.CheckPrintedNum = [this](const model::TCardUser &, const std::string &) { return printedRefusal; };
        ports.CheckState = [](const model::TCardUser &) { return std::string(); };
        ports.ReadMember = [this](int) { return Member(level); };
        ports.SupportsPoints = [](int) { return true; };
        // Accepts whatever it gets and records it, so an empty list means that the password was
        // not asked for.
        ports.VerifyPassword = [this](const std::string &password) {
            verified.push_back(password);
            return true;
        };
        typed.CardUserNum = 31;
        typed.CardUserPrintedNum = "P31";
        typed.CardUserPassword = "0";
    }
    static std::unique_ptr<model::TCustomerDTO> Member(std::int64_t level)
    {
        auto member = std::make_unique<model::TCustomerDTO>();
        member->CustomerId = 9;
        member->Level = level;
        member->Point = 300;
        return member;
    }

    testsupport::ScriptedPrompt prompt;
    ConsumePointOpenPorts ports;
    model::TCardUser typed;
    std::int64_t level = 1;
    std::vector<int> read;
    std::vector<std::string> verified;
    std::optional<std::string> printedRefusal;
};

// A printed-number check that fails refuses the card, also when it has nothing left to say (the
// cashier declined the card's tip): an empty refusal is not a pass.
TEST_F(ConsumePointOpenTest, AFailedPrintedNumberCheckRefusesTheCardWithOrWithoutItsText)
{
    // Takes the same card through the three states of the check. For the empty text no message is
    // scripted, as the card is refused in silence. Deciding by whether the text is empty, and not
    // by whether there is a value, would open the card there.
    printedRefusal = std::string("卡号不符");
    prompt.ExpectMessage("卡号不符");
    EXPECT_FALSE(OpenConsumePoint("磁条卡", "P31", 31, ports));
    printedRefusal = std::string();
    EXPECT_FALSE(OpenConsumePoint("磁条卡", "P31", 31, ports)) << "the declined tip";
    printedRefusal.reset();
    EXPECT_TRUE(OpenConsumePoint("磁条卡", "P31", 31, ports));
}

TEST_F(ConsumePointOpenTest, AnIcCardSwitchedToAnElectronicCardOpensAsItsTypedCard)
{
    // The calls below pass no card number; 31 comes from the chip, whose state marks it as an
    // electronic card.
    ports.ReadIcCard = [] {
        platform::TCardData data;
        data.IssueData.State = platform::cardstate::ECard;
        data.CenterData.CardUserNum = 31;
        data.CenterData.PrintedNum = "P31";
        data.CenterData.BookCode = 4020;
        return data;
    };
    level = 0;
    prompt.ExpectMessage("当前会员卡未设置等级，无法积分兑换！");
    EXPECT_FALSE(OpenConsumePoint("IC卡", "", 0, ports));
    EXPECT_EQ(read, (std::vector<int>{31})) << "read again by its card-user number";

    level = 2;
    const auto card = OpenConsumePoint("IC卡", "", 0, ports);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->CardUserNum, 31);
    EXPECT_EQ(card->Member.Point, 300);

    // A reader failure arrives as an exception. OpenConsumePoint turns it into a message and an
    // empty result, so its caller needs no handler for it.
    ports.ReadIcCard = []() -> platform::TCardData { throw std::runtime_error("no card"); };
    prompt.ExpectMessage("读卡失败，请检查卡片是否放置正确！");
    EXPECT_FALSE(OpenConsumePoint("IC卡", "", 0, ports));
    EXPECT_FALSE(OpenConsumePoint("银行卡", "", 0, ports)) << "an unknown medium ends quietly";
}

// PasswordRequired is on throughout. A payment code waives the question, and a typed card with a
// password is asked for it. A card with "0", meaning no password, opens unasked until
// PasswordMandatory turns the missing password into a refusal.
TEST_F(ConsumePointOpenTest, ThePasswordRuleOfTypedCards)
{
    typed.CardUserPassword = "123456";
    ports.LastInputWasPayCode = true;
    EXPECT_TRUE(OpenConsumePoint("", "", 0, ports));
    EXPECT_TRUE(verified.empty()) << "a member by payment code is never asked for the password";

    ports.LastInputWasPayCode = false;
    EXPECT_TRUE(OpenConsumePoint("电子卡", "", 0, ports));
    EXPECT_EQ(verified, (std::vector<std::string>{"123456"}));

    typed.CardUserPassword = "0";
    verified.clear();
    EXPECT_TRUE(OpenConsumePoint("磁条卡", "", 0, ports)) << "no password, no prompt for other tenants";
    EXPECT_TRUE(verified.empty());

    ports.PasswordMandatory = true;
    prompt.ExpectMessage("请先设置会员卡密码！");
    EXPECT_FALSE(OpenConsumePoint("磁条卡", "", 0, ports));
}

// Drives the screen model without its window. Of the exchange's ports just the prompt is set,
// which is enough because no exchange is run here.
TEST_F(ConsumePointOpenTest, TheScreenRowsFollowTheGoodsAndTheFixedPointsIgnoreTheirKeys)
{
    ConsumePointScreenPorts screen;
    screen.Exchange.Prompt = &prompt;
    screen.Shortcuts = true;
    screen.PointsFixed = true;
    auto activities = std::make_shared<model::TPointOrderArray>();
    model::TPointOrder *a = AddActivity(*activities, "PO1", "");
    // The 40 points pay for the 3 pieces together, so a count of 1 costs 40 and a count of 3 costs
    // 120, not 360.
    AddDetail(*a, 21, "纸巾", 40, 3);
    AddDetail(*a, 22, "毛巾", 10, 1, 5.0);
    screen.Goods.Activities = activities;
    screen.Goods.Today = kFriday;
    std::vector<std::string> history;
    screen.ShowHistory = [&](int num, const std::string &id) { history.push_back(std::to_string(num) + "/" + id); };
    PointExchangeCard card;
    card.CardUserNum = 31;
    card.Member.CustomerId = 9;
    ConsumePointScreenModel model(card, screen);
    ASSERT_EQ(model.GoodsChoices().size(), 1u) << "goods with money are not on the goods page";
    EXPECT_EQ(model.GoodsChoices()[0].first, "3.00*纸巾");
    model.ChooseGoods(0, 0);
    EXPECT_EQ(model.GoodsRows()[0].Count, 1) << "a count of 0 becomes 1";
    EXPECT_EQ(model.TotalText(), "40");
    model.SetCount(0, 3);
    EXPECT_EQ(model.TotalText(), "120");
    // Fixed points turn these keys down even with the shortcuts on, while the page key after them
    // still works.
    for (ConsumePointKey key : {ConsumePointKey::Points1, ConsumePointKey::Points2, ConsumePointKey::Points3})
        EXPECT_FALSE(model.Key(key)) << "fixed points take no number pad";
    EXPECT_TRUE(model.Key(ConsumePointKey::CouponPage));
    EXPECT_EQ(model.Page(), PointPage::Coupons);
    // The coupon page is shown by now, so this clears the first coupon row and the goods row keeps
    // its count of 3.
    model.ClearRow(0);
    EXPECT_EQ(model.GoodsRows()[0].Count, 3) << "the clear key acts on the page shown";
    // The history port gets the card-user number 31 and the customer's number 9, the latter as
    // text.
    model.History();
    EXPECT_EQ(history, (std::vector<std::string>{"31/9"}));
}

} // namespace
} // namespace cards
