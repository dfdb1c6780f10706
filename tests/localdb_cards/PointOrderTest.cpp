// The point-exchange orders on a real database: the orders a branch may use today (state, end
// date, applied and excepted branches in both list texts), their lines, and the download store
// with its digest and its rollback.
#include "RetailTest.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/cards/LocalPointOrderService.h"
#include "localdb/cards/PointOrderFBDao.h"
#include "model/cards.h"
#include "model/StateOps.h"
#include "model/sync.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace retailtest {
namespace {

using localdb::TLocalPointOrderService;

// Builds an order in memory and stores nothing. Unless the caller changes it, the order is audited
// (state 3), runs from 1 February to 31 March 2024 and names no branches, so it is valid at any
// branch of book 1001. A test that changes one field therefore tests that one rule.
std::unique_ptr<model::TPointOrder> ExchangeOrder(const std::string &fid, int lines = 1, int state = 3)
{
    auto order = std::make_unique<model::TPointOrder>();
    order->PointOrderFid = fid;
    order->SystemBookCode = "1001";
    order->BranchNum = 99;
    order->PointOrderName = "积分换购" + fid;
    order->PointOrderStart = core::StrToDateTimeFmt("yyyymmdd", "20240201");
    order->PointOrderEnd = core::StrToDateTimeFmt("yyyymmdd", "20240331");
    order->PointOrderCreator = "张三";
    order->PointOrderAuditor = "李四";
    order->PointOrderAuditTime = At("2024-02-01 10:00:00");
    order->PointOrderWeek = "1,2,3";
    order->PointOrderType = "商品";
    (void)order->SetPointOrderState(model::MakeState(state, "制单|审核"));
    for (int i = 1; i <= lines; ++i) {
        model::TPointOrderDetail *line = order->GetPointOrderDetailArray()->Add();
        line->PointOrderDetailNum = i;
        line->PointOrderDetailItemCode = "I" + std::to_string(i);
        line->PointOrderDetailItemName = "换购品" + std::to_string(i);
        line->PointOrderDetailPoint = 100.5;
        line->PointOrderDetailAmount = 2;
        line->ItemNum = 1000 + i;
        line->ItemGradeNum = 0;
        // The 08:30 matters: the read-back expects midnight of the same day, which shows that the
        // time of day is dropped on the way through the table.
        line->CouponStartDate = At("2024-03-01 08:30:00");
    }
    return order;
}

class PointOrderTest : public RetailTest
{
protected:
    TLocalPointOrderService Service() { return TLocalPointOrderService(pool.get(), clock); }
    // Each call gives a DAO on the current session with the fixture's clock, the same clock the
    // service gets, so both agree on what day today is.
    std::shared_ptr<localdb::IPointOrderDao> Dao()
    {
        return localdb::CoPointOrderDao::Create(Session(), "Firebird", clock);
    }

    // Builds a download for branch 7 of book 1001 with orders PO1 to POn of two lines each;
    // `orders` = 2 gives two orders and four lines. With 0 it is a download that carries a digest
    // but an empty list.
    static std::unique_ptr<model::TSynchBasic> Download(const std::string &digest, int orders)
    {
        auto data = std::make_unique<model::TSynchBasic>();
        data->SystemBookCode = "1001";
        data->BranchNum = 7;
        data->SynchBasicItemName = "积分活动兑换物";
        data->SynchBasicDigest = digest;
        for (int i = 1; i <= orders; ++i)
            data->GetPointOrderList()->Add(ExchangeOrder("PO" + std::to_string(i), 2));
        return data;
    }

    std::string StoredDigest()
    {
        auto row = localdb::CoBranchResourceFBDao::Create(Session(), "Firebird")->Read("1001", 7, "积分活动兑换物_DIGEST");
        return row ? row->BranchResourceParam : "<none>";
    }

    long long Count(const std::string &table) { return Scalar("SELECT COUNT(*) FROM " + table); }

    // A set makes the comparison independent of the order of the rows, but it also hides an order
    // returned twice. Where duplicates matter, compare `Count()` instead.
    std::set<std::string> Fids(const model::TPointOrderArray &orders)
    {
        std::set<std::string> fids;
        for (int i = 0; i < orders.Count(); ++i)
            fids.insert(orders.GetItems(i)->PointOrderFid);
        return fids;
    }
};

TEST_F(PointOrderTest, ValidOrdersAreAuditedNotEndedAndApplyToTheBranch)
{
    auto service = Service();
    // With an empty table the service answers an empty list, not a null pointer, so callers may
    // loop over the result without a check.
    auto none = service.FindValidPolicy("1001", 7);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);

    auto dao = Dao();
    auto everywhere = ExchangeOrder("ALL", 2);
    auto endsToday = ExchangeOrder("TODAY");
    // The clock stands on 1 March 2024. This order ends on that very day and still counts; the
    // next one ended on 29 February and does not.
    endsToday->PointOrderEnd = core::StrToDateTimeFmt("yyyymmdd", "20240301");
    auto ended = ExchangeOrder("ENDED");
    ended->PointOrderEnd = core::StrToDateTimeFmt("yyyymmdd", "20240229");
    auto drafted = ExchangeOrder("DRAFT", 1, 2);
    auto xmlListed = ExchangeOrder("XML");
    xmlListed->PointOrderAppliedBranch =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<AppliedBranchArray><AppliedBranch><AppliedBranchNum>8</AppliedBranchNum>"
        "<AppliedBranchName>八店</AppliedBranchName></AppliedBranch></AppliedBranchArray>";
    auto jsonListed = ExchangeOrder("JSON");
    jsonListed->PointOrderAppliedBranch = R"({"javaClass":"java.util.ArrayList","list":[7,8]})";
    auto excepted = ExchangeOrder("EXCEPT");
    // With `ExceptBranch` set the list turns round: the branches it names are refused and the
    // others admitted. Listing 7 keeps the order from branch 7 and lets it through at branch 8.
    excepted->PointOrderAppliedBranch = R"({"javaClass":"java.util.ArrayList","list":[7]})";
    excepted->ExceptBranch = true;
    auto otherBook = ExchangeOrder("OTHER");
    otherBook->SystemBookCode = "2002";
    for (auto *order : {everywhere.get(), endsToday.get(), ended.get(), drafted.get(), xmlListed.get(),
                        jsonListed.get(), excepted.get(), otherBook.get()})
        dao->Insert(*order);

    auto atSeven = service.FindValidPolicy("1001", 7);
    // ENDED falls out by its date, DRAFT by its state 2, XML because it lists only branch 8,
    // EXCEPT because it excludes 7, and OTHER by its book.
    EXPECT_EQ(Fids(*atSeven), (std::set<std::string>{"ALL", "TODAY", "JSON"}));
    auto atEight = service.FindValidPolicy("1001", 8);
    EXPECT_EQ(Fids(*atEight), (std::set<std::string>{"ALL", "TODAY", "XML", "JSON", "EXCEPT"}));

    // an order comes with its lines and its state; the copies are the caller's
    for (int i = 0; i < atSeven->Count(); ++i) {
        model::TPointOrder &order = *atSeven->GetItems(i);
        if (order.PointOrderFid != "ALL")
            continue;
        ASSERT_EQ(order.GetPointOrderDetailArray()->Count(), 2);
        const model::TPointOrderDetail &line = *order.GetPointOrderDetailArray()->GetItems(1);
        // The builder never sets the order key on a line, so the value found here was filled in
        // when the order was stored or read.
        EXPECT_EQ(line.PointOrderFid, "ALL");
        EXPECT_EQ(line.PointOrderDetailItemName, "换购品2");
        EXPECT_DOUBLE_EQ(line.PointOrderDetailPoint, 100.5);
        EXPECT_EQ(line.ItemNum, 1002);
        EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", line.CouponStartDate), "2024-03-01 00:00:00")
            << "a coupon date is a day";
        EXPECT_EQ(order.GetPointOrderState()->Code, 3);
        EXPECT_EQ(order.PointOrderWeek, "1,2,3");
        order.PointOrderName = "CHANGED";
    }
    // The changed copies are released before the second query, so a name "CHANGED" in the new
    // result could only come from something the service had kept.
    atSeven.reset();
    auto again = service.FindValidPolicy("1001", 7);
    for (int i = 0; i < again->Count(); ++i)
        EXPECT_NE(again->GetItems(i)->PointOrderName, "CHANGED");

    // a branch listed twice admits the order once
    jsonListed->PointOrderAppliedBranch = R"({"javaClass":"java.util.ArrayList","list":[9,9]})";
    dao->Update(*jsonListed);
    // The count is compared here rather than the set of keys, because a set would swallow a second
    // JSON order caused by the repeated 9.
    EXPECT_EQ(service.FindValidPolicy("1001", 9)->Count(), 4); // ALL, TODAY, JSON, EXCEPT
}

TEST_F(PointOrderTest, ExceptBranchIsKeptAndANullLeavesTheField)
{
    auto dao = Dao();
    auto excepted = ExchangeOrder("E1");
    excepted->ExceptBranch = true;
    dao->Insert(*excepted);
    auto plain = ExchangeOrder("E2");
    dao->Insert(*plain);
    // A true flag is stored as -1, not 1, so SQL that tests this column for 1 would miss the row.
    EXPECT_EQ(Scalar("SELECT except_branch FROM point_order WHERE point_order_fid = 'E1'"), -1);
    EXPECT_EQ(Scalar("SELECT except_branch FROM point_order WHERE point_order_fid = 'E2'"), 0);
    EXPECT_TRUE(dao->Read("E1")->ExceptBranch);
    EXPECT_FALSE(dao->Read("E2")->ExceptBranch);

    Exec("UPDATE point_order SET except_branch = NULL WHERE point_order_fid = 'E1'");
    auto read = dao->Read("E1");
    ASSERT_NE(read, nullptr);
    // A NULL leaves the field at the value a new order has, which is false; the read itself does
    // not fail.
    EXPECT_FALSE(read->ExceptBranch);
    // neither order lists branches: both apply everywhere
    EXPECT_EQ(Service().FindValidPolicy("1001", 7)->Count(), 2);
}

TEST_F(PointOrderTest, SynchronizeReplacesTheBookWhenTheDigestIsNew)
{
    auto service = Service();
    auto kept = ExchangeOrder("KEEP");
    kept->SystemBookCode = "2002";
    Dao()->Insert(*kept);

    service.Synchronize(Download("D1", 2).get());
    // KEEP of the other book plus PO1 and PO2 make 3 orders; its one line plus two lines for each
    // new order make 5.
    EXPECT_EQ(Count("point_order"), 3);
    EXPECT_EQ(Count("point_order_detail"), 5);
    EXPECT_EQ(StoredDigest(), "D1");
    EXPECT_EQ(Fids(*service.FindValidPolicy("1001", 7)), (std::set<std::string>{"PO1", "PO2"}));

    // the same digest again: nothing written, even with another list
    service.Synchronize(Download("D1", 0).get());
    EXPECT_EQ(Count("point_order"), 3);

    // a failure at the third order leaves the orders and the digest as they were
    auto failing = Download("D2", 4);
    // Index 2 is the third of four orders, so PO1 and PO2 come before the failing one. The digest
    // must stay D1 as well: were D2 recorded, the next try with the same download would be
    // skipped.
    failing->GetPointOrderList()->GetItems(2)->PointOrderFid = std::string(80, '9');
    EXPECT_ANY_THROW(service.Synchronize(failing.get()));
    EXPECT_EQ(Count("point_order"), 3);
    EXPECT_EQ(Count("point_order_detail"), 5);
    EXPECT_EQ(StoredDigest(), "D1");

    // a new digest without orders empties the book, the other book stays
    service.Synchronize(Download("D3", 0).get());
    // An empty list under a new digest is a real instruction to clear the book. What remains is
    // KEEP with its single line, which belongs to book 2002.
    EXPECT_EQ(Count("point_order"), 1);
    EXPECT_EQ(Count("point_order_detail"), 1);
    EXPECT_EQ(StoredDigest(), "D3");

    // nothing given: nothing happens
    service.Synchronize(nullptr);
    EXPECT_EQ(StoredDigest(), "D3");
}

} // namespace
} // namespace retailtest
