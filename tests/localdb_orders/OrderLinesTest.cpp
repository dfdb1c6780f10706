// The order lines and their kit lines on a real database: numbering, the column rules of both
// tables, the reads with their items and kit lines, the coupon checks and the look-ups.
#include "OrdersTest.h"

#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orderstest {
namespace {

using localdb::items::OrderReadStep;

// The helpers read the tables by SQL, so that what a DAO writes is checked without relying on the
// same DAO's reads.
class OrderLinesTest : public OrdersTest
{
protected:
    // An order with nothing but its number, which is enough as the key for the finders and for
    // DeleteByOrder.
    static std::unique_ptr<model::TPosOrder> Order(const std::string &no)
    {
        auto order = std::make_unique<model::TPosOrder>();
        order->OrderNo = no;
        return order;
    }
    long long KitCount(const std::string &orderNo, int line = 0)
    {
        return Scalar("SELECT COUNT(*) FROM pos_order_kit_detail WHERE order_no = " + Q(orderNo)
                      + (line ? " AND order_detail_num = " + std::to_string(line) : ""));
    }
    //! The stored value of a line's column as Firebird casts it to text; "<null>" for NULL.
    std::string Stored(const std::string &column, int line, const std::string &orderNo = "A1")
    {
        // The column goes into the statement as SQL text, so an expression that joins two columns
        // works as well as a name. The cast to 600 characters leaves room for the longest text
        // tested, 499 bytes of serial number.
        return Text("SELECT CAST(" + column + " AS VARCHAR(600)) FROM pos_order_detail WHERE "
                    "order_no = " + Q(orderNo) + " AND order_detail_num = " + std::to_string(line));
    }
};

// Keeps the order of the list, so the comparisons check the sequence of the kit lines as well as
// their numbers.
std::vector<int> KitNums(const model::TPosOrderKitDetailArray &kits)
{
    std::vector<int> nums;
    for (int i = 0; i < kits.Count(); ++i)
        nums.push_back(kits.GetItems(i)->OrderKitDetailNum);
    return nums;
}

TEST_F(OrderLinesTest, KitLinesAreNumberedPerOrderLineAndKeepTheirColumnRules)
{
    AddOrder("A1");
    auto lines = Lines();
    auto first = MakeLine("A1", 100);
    auto second = MakeLine("A1", 100);
    auto bare = MakeLine("A1", 100);
    for (auto *line : {first.get(), second.get(), bare.get()})
        lines->Insert(*line);
    auto kits = Kits();

    // three components of line 1 get 1, 2, 3 in the order of the inserts; line 2 starts again
    std::vector<std::unique_ptr<model::TPosOrderKitDetail>> made;
    for (int item : {200, 300, 400}) {
        made.push_back(MakeKit(item));
        made.back()->OrderNo = "A1";
        made.back()->OrderDetailNum = 1;
        // Insert returns the very record it was given, with the new number set in it, and not a
        // copy.
        EXPECT_EQ(&kits->Insert(*made.back()), made.back().get());
    }
    EXPECT_EQ(made[0]->OrderKitDetailNum, 1);
    EXPECT_EQ(made[1]->OrderKitDetailNum, 2);
    EXPECT_EQ(made[2]->OrderKitDetailNum, 3);
    auto other = MakeKit(200);
    other->OrderNo = "A1";
    other->OrderDetailNum = 2;
    other->OrderKitDetailProducingDate = At("2024-04-01 15:20:00");
    other->SpecNum = "S1 ";
    kits->Insert(*other);
    EXPECT_EQ(other->OrderKitDetailNum, 1);

    // a zero producing date is NULL and reads zero; a date is stored as its day
    EXPECT_EQ(Text("SELECT CAST(order_kit_detail_producing_date AS VARCHAR(20)) FROM "
                   "pos_order_kit_detail WHERE order_detail_num = 1 AND order_kit_detail_num = 1"),
              "<null>");
    EXPECT_EQ(kits->Read("A1", 1, 1)->OrderKitDetailProducingDate.Value(), 0);
    auto dated = kits->Read("A1", 2, 1);
    // The afternoon time is gone: the date read back is midnight of the same day.
    EXPECT_EQ(dated->OrderKitDetailProducingDate, At("2024-04-01"));
    // SpecNum is stored with its trailing blank and read without it
    EXPECT_EQ(Scalar("SELECT CHAR_LENGTH(spec_num) FROM pos_order_kit_detail WHERE "
                     "order_detail_num = 2"),
              3);
    EXPECT_EQ(dated->SpecNum, "S1");
    EXPECT_DOUBLE_EQ(dated->OrderKitDetailDiscount, 0.5);

    // by line: the line's kit lines; none for a line without, and the marker at its end
    model::TPosOrderDetail key;
    // The order number and line number are all the finder needs from this record.
    key.OrderNo = "A1";
    key.OrderDetailNum = 1;
    EXPECT_EQ(KitNums(*kits->FindByOrderDetail(key)), (std::vector<int>{1, 2, 3}));
    key.OrderDetailNum = 3;
    // Reset first, so that the value checked below must come from this call and not from an
    // earlier read.
    OrderReadStep() = 0;
    EXPECT_EQ(kits->FindByOrderDetail(key)->Count(), 0);
    EXPECT_EQ(OrderReadStep(), 17);

    // the common form: an absent key is inserted by SaveOrUpdate, then updated by it
    EXPECT_FALSE(kits->Exists("A1", 3, 9));
    auto ninth = MakeKit(300);
    ninth->OrderNo = "A1";
    ninth->OrderDetailNum = 3;
    ninth->OrderKitDetailNum = 9;
    kits->SaveOrUpdate(*ninth);
    EXPECT_TRUE(kits->Exists("A1", 3, 9));
    ninth->OrderKitDetailItemName = "  改名  ";
    kits->SaveOrUpdate(*ninth);
    // Refresh takes the pointer itself and empties it when the row is gone, as happens two lines
    // on.
    std::unique_ptr<model::TPosOrderKitDetail> again = kits->Read("A1", 3, 9);
    EXPECT_EQ(again->OrderKitDetailItemName, "改名");
    kits->Delete(*again);
    kits->Refresh(again);
    EXPECT_FALSE(again);
    EXPECT_EQ(kits->FindAll()->Count(), 4);

    // deleting the order's lines leaves no kit line of the order
    lines->DeleteByOrder(*Order(" A1 "));
    EXPECT_EQ(KitCount("A1"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_detail"), 0);
}

TEST_F(OrderLinesTest, LinesAreNumberedAndWrittenWithTheirKitLines)
{
    AddOrder("A1");
    auto lines = Lines();
    auto one = MakeLine("A1", 100);
    // The kit lines are added without keys. Inserting the order line has to fill in order number,
    // line number and kit number before it can write them.
    AddKit(*one, 200);
    AddKit(*one, 300);
    auto two = MakeLine("A1", 100);
    AddKit(*two, 400);
    lines->Insert(*one);
    lines->Insert(*two);
    EXPECT_EQ(one->OrderDetailNum, 1);
    EXPECT_EQ(two->OrderDetailNum, 2);
    // the kit lines carry their line's numbers in the records and the table
    const model::TPosOrderKitDetail &kit = *one->PeekPosOrderKitDetailList()->GetItems(1);
    // The record in memory was changed by Insert, so the caller can use its keys without reading
    // the line again.
    EXPECT_EQ(kit.OrderNo, "A1");
    EXPECT_EQ(kit.OrderDetailNum, 1);
    EXPECT_EQ(kit.OrderKitDetailNum, 2);
    EXPECT_EQ(KitCount("A1", 1), 2);
    EXPECT_EQ(KitCount("A1", 2), 1);

    // a line read has its kit lines; updating it with one kit line (number 0) leaves that one
    std::unique_ptr<model::TPosOrderDetail> read = lines->Read("A1", 1);
    ASSERT_TRUE(read);
    EXPECT_EQ(KitNums(*read->PeekPosOrderKitDetailList()), (std::vector<int>{1, 2}));
    auto single = std::make_unique<model::TPosOrderKitDetailArray>();
    // This kit line has neither order number nor line number; Update supplies them from the line
    // it belongs to.
    single->Add(MakeKit(400));
    (void)read->SetPosOrderKitDetailList(std::move(single));
    read->OrderDetailMemo = "改过";
    EXPECT_EQ(lines->Update(*read), 1);
    EXPECT_EQ(read->OrderDetailNum, 1); // not renumbered
    auto updated = lines->Read("A1", 1);
    const model::TPosOrderKitDetailArray *kitsNow = updated->PeekPosOrderKitDetailList();
    ASSERT_EQ(kitsNow->Count(), 1);
    EXPECT_EQ(kitsNow->GetItems(0)->OrderKitDetailNum, 1);
    EXPECT_EQ(kitsNow->GetItems(0)->ItemNum, 400);
    EXPECT_EQ(Stored("order_detail_memo", 1), "改过");

    // Delete removes the kit lines with the line; SaveOrUpdate of an absent line inserts it
    lines->Delete(*two);
    EXPECT_EQ(KitCount("A1", 2), 0);
    EXPECT_FALSE(lines->Exists("A1", 2));
    // Updating a line that is not there reports 0 rows and does not throw, so the return value has
    // to be checked to notice it.
    EXPECT_EQ(lines->Update(*two), 0);
    // The record still carries number 2 and its kit line from before the delete, and it comes back
    // under that number with one kit line.
    lines->SaveOrUpdate(*two);
    EXPECT_TRUE(lines->Exists("A1", 2));
    EXPECT_EQ(KitCount("A1", 2), 1);

    // a line of an order that is not stored fails on the foreign key
    auto orphan = MakeLine("NONE", 100);
    EXPECT_THROW(lines->Insert(*orphan), std::exception);
}

TEST_F(OrderLinesTest, EveryColumnRuleOfTheLineTable)
{
    AddOrder("A1");
    // Thirty characters of 3 bytes each in UTF-8 but 2 in GBK. After the 'a', 23 characters make 1
    // + 46 = 47 GBK bytes; a 24th would end at 49, past the cut at 48. So 47 bytes remain, and no
    // character is split.
    const std::string chinese = "a" + [] {
        std::string text;
        for (int i = 0; i < 30; ++i)
            text += "汉";
        return text;
    }(); // 61 GBK bytes
    // Set changes a fresh line before it is inserted, Column is the SQL expression read back, and
    // Stored is the text expected from it. Check then compares the record that was written with
    // the one the DAO reads; nullptr leaves it at the stored text.
    struct TCase
    {
        const char *Name;
        std::function<void(model::TPosOrderDetail &)> Set;
        const char *Column;
        std::string Stored; // as Firebird casts it to text
        std::function<void(const model::TPosOrderDetail &written, const model::TPosOrderDetail &read)>
            Check;
    };
    // Each case sets up one rule on an otherwise ordinary line. An overlong text is cut below the
    // length that still fits, and not to the same length everywhere: a department of 60 bytes
    // keeps 48, while a lot number of 51 keeps 49. The written record keeps its full department
    // text, so after an insert it can differ from the table.
    const std::vector<TCase> cases = {
        {"item 0 is NULL and reads 0 without item",
         [](auto &l) { l.ItemNum = 0; },
         "item_num",
         "<null>",
         [](auto &, auto &r) {
             EXPECT_EQ(r.ItemNum, 0);
             // Without an item number there is no item to attach, so code that uses a line's item
             // must allow for none.
             EXPECT_FALSE(r.PeekPosItem());
         }},
        {"state code 0 is a sale",
         [](auto &) {},
         "order_detail_state_code || ' ' || order_detail_state_name",
         "1 销售",
         [](auto &, auto &r) {
             // The line was inserted with its default state code 0, and the table already holds 1
             // and the name; the replacement happens on writing.
             EXPECT_EQ(r.PeekOrderDetailState()->Code, 1);
             EXPECT_EQ(r.PeekOrderDetailState()->Name, "销售");
         }},
        {"a given state is written as it is",
         [](auto &l) {
             l.GetOrderDetailState()->Code = 4;
             // The code stays 4, but the blanks around the name are not stored.
             l.GetOrderDetailState()->Name = " 退货 ";
         },
         "order_detail_state_code || ' ' || order_detail_state_name",
         "4 退货",
         nullptr},
        {"a coupon line without coupon date gets now",
         [](auto &l) { l.OrderDetailType = "消费券"; },
         "order_detail_coupon_date",
         "2024-05-06 18:30:00.0000",
         [](auto &w, auto &r) {
             // The time is filled into the written record as well as the table, so both agree.
             // 18:30 on 6 May 2024 is the current time these tests run with.
             EXPECT_EQ(w.OrderDetailCouponDate, At("2024-05-06 18:30:00"));
             EXPECT_EQ(r.OrderDetailCouponDate, At("2024-05-06 18:30:00"));
         }},
        {"another line's zero coupon date is the zero date",
         [](auto &) {},
         "order_detail_coupon_date",
         "1899-12-30 00:00:00.0000",
         [](auto &w, auto &r) {
             // Here zero is stored as a real date, while a zero producing date becomes NULL.
             // Conditions in SQL must treat the two columns differently.
             EXPECT_EQ(w.OrderDetailCouponDate.Value(), 0);
             EXPECT_EQ(r.OrderDetailCouponDate.Value(), 0);
         }},
        {"department of 60 bytes keeps 48",
         [](auto &l) { l.OrderDetailItemDepartment = std::string(60, 'd'); },
         "order_detail_item_department",
         std::string(48, 'd'),
         [](auto &w, auto &) { EXPECT_EQ(w.OrderDetailItemDepartment.size(), 60u); }},
        {"department of exactly 50 bytes is whole",
         [](auto &l) { l.OrderDetailItemDepartment = std::string(50, 'd'); },
         "order_detail_item_department",
         std::string(50, 'd'),
         nullptr},
        {"department cut moves back to a whole character",
         [&](auto &l) { l.OrderDetailItemDepartment = chinese; },
         "order_detail_item_department",
         chinese.substr(0, 1 + 23 * 3), // 'a' and 23 characters: 47 bytes
         nullptr},
        {"department trimmed before it is measured",
         [](auto &l) { l.OrderDetailItemDepartment = "  " + std::string(50, 'd') + "  "; },
         "order_detail_item_department",
         std::string(50, 'd'),
         nullptr},
        {"lot number of 51 bytes keeps 49",
         [](auto &l) { l.OrderDetailLotNumber = std::string(51, 'l'); },
         "order_detail_lot_number",
         std::string(49, 'l'),
         nullptr},
        {"online unit of 51 bytes keeps 49",
         [](auto &l) { l.OrderDetailOnlineUnit = std::string(51, 'u'); },
         "order_detail_online_unit",
         std::string(49, 'u'),
         nullptr},
        {"serial number of 501 bytes keeps 499",
         [](auto &l) { l.OrderDetailItemSerialNumber = std::string(501, 's'); },
         "order_detail_item_serial_number",
         std::string(499, 's'),
         nullptr},
        {"grade 0 is NULL and reads 0",
         [](auto &) {},
         "item_grade_num",
         "<null>",
         [](auto &, auto &r) { EXPECT_EQ(r.ItemGradeNum, 0); }},
        {"a 64-bit grade",
         [](auto &l) { l.ItemGradeNum = 5000000000LL; },
         "item_grade_num",
         "5000000000",
         [](auto &, auto &r) { EXPECT_EQ(r.ItemGradeNum, 5000000000LL); }},
        {"zero producing date is NULL",
         [](auto &) {},
         "order_detail_producing_date",
         "<null>",
         [](auto &, auto &r) { EXPECT_EQ(r.OrderDetailProducingDate.Value(), 0); }},
        {"producing date stored as its day",
         [](auto &l) { l.OrderDetailProducingDate = At("2024-04-01 15:20:00"); },
         "order_detail_producing_date",
         "2024-04-01",
         nullptr},
        {"texts trimmed both ways",
         [](auto &l) { l.OrderDetailMemo = "  备注 "; },
         "order_detail_memo",
         "备注",
         [](auto &, auto &r) { EXPECT_EQ(r.OrderDetailMemo, "备注"); }},
        {"categories written untrimmed and read trimmed",
         [](auto &l) {
             // The bar between the two columns makes blanks at their edges visible in the text
             // compared.
             l.ItemCategory = " 蔬菜 ";
             l.ItemCategoryCode = " 02";
         },
         "item_category || '|' || item_category_code",
         " 蔬菜 | 02",
         [](auto &, auto &r) {
             // The trimming happens in the read, so a comparison in SQL meets the blanks that the
             // record no longer shows.
             EXPECT_EQ(r.ItemCategory, "蔬菜");
             EXPECT_EQ(r.ItemCategoryCode, "02");
         }},
        {"the ticket action id both ways untrimmed",
         [](auto &l) { l.OrderDetailTicketActionId = " A1 "; },
         "order_detail_ticket_action_id",
         " A1 ",
         [](auto &, auto &r) { EXPECT_EQ(r.OrderDetailTicketActionId, " A1 "); }},
        {"the online unit trimmed when written, read as it is",
         [](auto &l) { l.OrderDetailOnlineUnit = " 件 "; },
         "order_detail_online_unit",
         "件",
         nullptr},
        {"the employee name and package bar untrimmed",
         [](auto &l) {
             l.EmployeeName = " 张三";
             l.OrderDetailPackageBar = " P1";
         },
         "employee_name || '|' || order_detail_package_bar",
         " 张三| P1",
         nullptr},
        {"the fixed-money flag is never written",
         [](auto &l) { l.OrderDetailFixedMoney = true; },
         "order_detail_fixed_money",
         "0",
         [](auto &, auto &r) { EXPECT_FALSE(r.OrderDetailFixedMoney); }},
        {"money columns keep four places",
         [](auto &l) { l.OrderDetailMoney = 33.3333; },
         "order_detail_money",
         "33.3333",
         [](auto &, auto &r) { EXPECT_DOUBLE_EQ(r.OrderDetailMoney, 33.3333); }},
    };
    auto lines = Lines();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto line = MakeLine("A1", 100);
        c.Set(*line);
        lines->Insert(*line);
        // Checked by SQL before the DAO reads the line, so a mistake in writing cannot be hidden
        // by one in reading.
        EXPECT_EQ(Stored(c.Column, line->OrderDetailNum), c.Stored);
        std::unique_ptr<model::TPosOrderDetail> read = lines->Read("A1", line->OrderDetailNum);
        ASSERT_TRUE(read);
        if (c.Check)
            c.Check(*line, *read);
    }

    // NULL flags of lines stored elsewhere: the present-item flag reads false, a set fixed
    // money true
    Exec("UPDATE pos_order_detail SET order_detail_present_item_flag = NULL, "
         "order_detail_fixed_money = -1 WHERE order_detail_num = 1");
    auto stored = lines->Read("A1", 1);
    EXPECT_FALSE(stored->OrderDetailPolicyPresentItemFlag);
    EXPECT_TRUE(stored->OrderDetailFixedMoney);
}

TEST_F(OrderLinesTest, ReadsAttachACopyOfTheItemAndTheirKitLines)
{
    AddOrder("A1");
    auto lines = Lines();
    auto plain = MakeLine("A1", 100); // no categories: takes the item's
    AddKit(*plain, 200);
    auto own = MakeLine("A1", 200);
    // A line with its own category must keep it, whatever category its item has.
    own->ItemCategory = "自有";
    own->ItemCategoryCode = "09";
    // Item 300 is in the table but will be left out of the cached list, which separates the two
    // sources.
    auto uncached = MakeLine("A1", 300);
    own->OrderDetailCouponNum = 3; // the uses of a multi-use coupon
    for (auto *line : {plain.get(), own.get(), uncached.get()})
        lines->Insert(*line);

    // no cached list: items come from the table
    auto fromTable = lines->FindByOrder(*Order("A1"));
    ASSERT_EQ(fromTable->Count(), 3);
    EXPECT_EQ(fromTable->GetItems(2)->PeekPosItem()->ItemName, "商品300");

    testsupport::TestHost host;
    // From here on the item reads can reach the host's cached list. The host is a local object, so
    // it is taken out again at the end of the test.
    services::SetHost(&host);
    auto cached = std::make_unique<model::TPosItemArray>();
    for (int num : {100, 200}) {
        auto item = Items()->Read(num);
        // The cached name differs from the one in the table, 缓存100 against 商品100, so an item's
        // name tells where it was read from.
        item->ItemName = "缓存" + std::to_string(num);
        cached->Add(std::move(item));
    }
    // The list is moved into the host, which then owns it.
    host.AddCache2("FILTER", "POS_ITEM", std::move(cached), -1, -1);

    // Reset so that the marker checked after the call belongs to this read.
    OrderReadStep() = 0;
    auto read = lines->FindByOrder(*Order("A1"));
    EXPECT_EQ(OrderReadStep(), 19);
    ASSERT_EQ(read->Count(), 3);
    const model::TPosOrderDetail &first = *read->GetItems(0);
    ASSERT_TRUE(first.PeekPosItem());
    EXPECT_EQ(first.PeekPosItem()->ItemName, "缓存100");
    // Different pointers with the same content: a change to the line's item cannot reach the list
    // that others share.
    EXPECT_NE(first.PeekPosItem(), Items()->ReadCachedItem("", 100).get()); // a copy
    // The line was stored without a category, and this read fills it from the item. The table
    // itself still has it empty, as the batch read further down shows.
    EXPECT_EQ(first.ItemCategory, "水果");
    EXPECT_EQ(first.ItemCategoryCode, "01");
    EXPECT_EQ(KitNums(*first.PeekPosOrderKitDetailList()), (std::vector<int>{1}));
    EXPECT_EQ(read->GetItems(1)->ItemCategory, "自有");
    EXPECT_EQ(read->GetItems(1)->ItemCategoryCode, "09");
    EXPECT_EQ(read->GetItems(1)->OrderDetailCouponNum, 3);
    EXPECT_EQ(read->GetItems(0)->OrderDetailCouponNum, 0);
    // the cached list answers alone: an item it lacks leaves the line without item and category
    const model::TPosOrderDetail &third = *read->GetItems(2);
    // There is no second look in the table, although it holds item 300. The line itself is still
    // returned, with no item to take a category from.
    EXPECT_FALSE(third.PeekPosItem());
    EXPECT_EQ(third.ItemCategory, "");
    // A line without kit lines has an empty list after this read, whereas the brief read leaves
    // the pointer null.
    EXPECT_EQ(third.PeekPosOrderKitDetailList()->Count(), 0);
    EXPECT_EQ(lines->Read("A1", 1)->PeekPosItem()->ItemName, "缓存100");
    EXPECT_EQ(lines->FindAll()->Count(), 3);

    // the batch read attaches a copy of the cached item and the kit lines, but a line stored
    // without a category keeps it empty; skipping items attaches none
    for (const bool skipItems : {false, true}) {
        // Runs once with items and once without. The categories and kit lines must be the same in
        // both, so skipping items changes the attached item alone.
        auto batch = lines->FindByOrderNos("4020", localdb::TOrderNoSelection{{"A1"}}, skipItems);
        ASSERT_EQ(batch->Count(), 3);
        const model::TPosOrderDetail &line = *batch->GetItems(0);
        // FindByOrder gives 水果 for this same line; the batch read returns what is stored. The two
        // results are not interchangeable where the category matters.
        EXPECT_EQ(line.ItemCategory, "") << skipItems;
        EXPECT_EQ(line.ItemCategoryCode, "") << skipItems;
        EXPECT_EQ(batch->GetItems(1)->ItemCategory, "自有");
        EXPECT_EQ(KitNums(*line.PeekPosOrderKitDetailList()), (std::vector<int>{1}));
        EXPECT_EQ(line.PeekPosItem() != nullptr, !skipItems);
        if (!skipItems) {
            EXPECT_EQ(line.PeekPosItem()->ItemName, "缓存100");
            EXPECT_NE(line.PeekPosItem(), Items()->ReadCachedItem("", 100).get()); // a copy
        }
    }

    // uncached: every item from the table
    auto direct = lines->FindByOrderUncached(*Order("A1"));
    ASSERT_EQ(direct->Count(), 3);
    // The host is still set and its list has 缓存100, so the table's name proves that the list was
    // passed over.
    EXPECT_EQ(direct->GetItems(0)->PeekPosItem()->ItemName, "商品100");
    EXPECT_EQ(direct->GetItems(2)->PeekPosItem()->ItemName, "商品300");
    // Item 300, which the cached list lacks, is found here and also supplies the category.
    EXPECT_EQ(direct->GetItems(2)->ItemCategory, "水果");
    EXPECT_EQ(KitNums(*direct->GetItems(0)->PeekPosOrderKitDetailList()), (std::vector<int>{1}));

    // brief: five fields, no item, no kit lines; the order number bound as given
    OrderReadStep() = 0;
    auto brief = lines->FindBriefByOrder(*Order("A1"));
    EXPECT_EQ(OrderReadStep(), 11);
    ASSERT_EQ(brief->Count(), 3);
    const model::TPosOrderDetail &b = *brief->GetItems(0);
    EXPECT_EQ(b.OrderNo, "A1");
    EXPECT_EQ(b.OrderDetailNum, 1);
    EXPECT_EQ(b.ItemNum, 100);
    EXPECT_EQ(b.OrderDetailType, "商品");
    EXPECT_EQ(b.OrderDetailItem, "商品100");
    // Not one of the five fields, so it stays at its default and says nothing about the money
    // stored.
    EXPECT_EQ(b.OrderDetailMoney, 0);
    EXPECT_FALSE(b.PeekPosItem());
    // Null and not an empty list: the kit lines were not read, which is different from there being
    // none.
    EXPECT_FALSE(b.PeekPosOrderKitDetailList());
    EXPECT_EQ(lines->FindBriefByOrder(*Order(" A1"))->Count(), 0);
    // Withdraws the pointer before the local host goes out of scope, so no later call can use it.
    services::SetHost(nullptr);
}

TEST_F(OrderLinesTest, CouponChecksSumsAndUsedTickets)
{
    // The second argument is the order's state. In the checks below 5 and 7 count as settled and 1
    // does not, and 5 alone makes coupons wait for their check. The shift is 1 and the card 77 for
    // all three orders.
    AddOrder("C1", 5, kBizday, 1, 77);
    AddOrder("C2", 7, kBizday, 1, 77);
    AddOrder("C3", 1, kBizday, 1, 77); // made, not settled
    auto lines = Lines();
    // Inserts a line and returns it for later updates. Coupon lines start in coupon state 1, which
    // is unchecked, and other lines in state 0.
    auto add = [&](const std::string &order, const std::string &type, const std::string &uuid,
                   double amount = 1) {
        auto line = MakeLine(order, 100, type);
        line->OrderDetailTicketUuid = uuid;
        line->OrderDetailAmount = amount;
        line->OrderDetailCouponState = type == "消费券" ? 1 : 0;
        // A date is given so that the insert does not put in the current time. 09:00 can then be
        // told from the 18:30 that a check writes.
        line->OrderDetailCouponDate = At("2024-05-06 09:00:00");
        lines->Insert(*line);
        return line;
    };
    add("C1", "消费券", "");       // C1/1
    auto ticketed = add("C1", "消费券", "U0005"); // C1/2
    add("C1", "商品", "", 2);      // C1/3
    add("C2", "消费券", "U1499"); // C2/1
    add("C2", "商品", "U3050", 3); // C2/2
    add("C2", "商品", "U3050");    // C2/3
    add("C3", "消费券", "U0010"); // C3/1
    add("C3", "商品", "", 4);      // C3/2
    // Joins coupon state, channel and date into one text, so 0 1 followed by a time means checked
    // through channel 1 at that time.
    auto state = [&](const std::string &order, int line) {
        return Text("SELECT order_detail_coupon_state || ' ' || order_detail_coupon_channel || "
                    "' ' || CAST(order_detail_coupon_date AS VARCHAR(30)) FROM pos_order_detail "
                    "WHERE order_no = " + Q(order) + " AND order_detail_num = "
                    + std::to_string(line));
    };

    // only the order's coupon lines with an empty ticket: checked through channel 1, now
    lines->UpdateOrderCouponsChecked(" C1 ");
    EXPECT_EQ(state("C1", 1), "0 1 2024-05-06 18:30:00.0000");
    EXPECT_EQ(state("C1", 2), "1 0 2024-05-06 09:00:00.0000");
    EXPECT_EQ(state("C3", 1), "1 0 2024-05-06 09:00:00.0000");

    // waiting for their check: coupon lines of the shift's orders in state 5 only
    auto waiting = [&] {
        // Lists the lines as order/line, so a wrong line shows by name when a comparison fails.
        std::vector<std::string> keys;
        auto found = lines->FindUncheckedCouponLines("1001", 7, kBizday, 1);
        for (int i = 0; i < found->Count(); ++i)
            keys.push_back(found->GetItems(i)->OrderNo + "/"
                           + std::to_string(found->GetItems(i)->OrderDetailNum));
        return keys;
    };
    // C1/1 has just been checked and C1/3 is no coupon. C2/1 and C3/1 are unchecked coupons too,
    // but their orders are in states 7 and 1.
    EXPECT_EQ(waiting(), (std::vector<std::string>{"C1/2"}));
    EXPECT_EQ(lines->FindUncheckedCouponLines("1001", 7, kBizday, 2)->Count(), 0);
    ticketed->OrderDetailMemo = " 核销 ";
    ticketed->OrderDetailCouponChannel = 3;
    ticketed->OrderDetailCouponDate = At("2024-05-06 12:00:00");
    // Takes channel, date and memo from the record and sets the state to 0. The memo keeps its
    // blanks here, while an insert trims it.
    lines->UpdateCouponChecked(*ticketed);
    EXPECT_EQ(state("C1", 2), "0 3 2024-05-06 12:00:00.0000");
    EXPECT_EQ(Stored("order_detail_memo", 2, "C1"), " 核销 ");
    EXPECT_TRUE(waiting().empty());
    // Puts the coupon back among those waiting, so a check can be undone.
    lines->UpdateCouponUnchecked(*ticketed);
    EXPECT_EQ(waiting(), (std::vector<std::string>{"C1/2"}));

    // the card's sale lines of the item in settled orders of the day
    EXPECT_DOUBLE_EQ(lines->SumCardItemAmount("1001", 7, kBizday, 100, 77), 1 + 1 + 2 + 1 + 3 + 1);
    // Another card, and then another day, give 0 and no error.
    EXPECT_DOUBLE_EQ(lines->SumCardItemAmount("1001", 7, kBizday, 100, 88), 0);
    EXPECT_DOUBLE_EQ(lines->SumCardItemAmount("1001", 7, "20240507", 100, 77), 0);

    // used tickets of 3,100 asked, in three statements, joined in order; settled orders only
    std::vector<std::string> asked;
    // Makes U0000 to U3099, five characters each, which fit the buffer of 8 with the closing zero.
    // The used tickets lie near the start, the middle and the end of the range, so a batch that is
    // dropped would cost a result.
    for (int i = 0; i < 3100; ++i) {
        char uuid[8];
        std::snprintf(uuid, sizeof uuid, "U%04d", i);
        asked.push_back(uuid);
    }
    // U3050 appears twice because two lines of C2 carry it: the result is not freed of duplicates.
    // U0010 was asked for too, but it sits on the unsettled order C3.
    EXPECT_EQ(lines->FindUsedTicketUuids(asked),
              (std::vector<std::string>{"U0005", "U1499", "U3050", "U3050"}));
    // An empty question gives an empty answer and does not fail on a statement without values.
    EXPECT_TRUE(lines->FindUsedTicketUuids({}).empty());
}

} // namespace
} // namespace orderstest
