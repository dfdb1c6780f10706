// What each promotion kind has of its own beyond the shared behaviour: its stored forms, its
// list columns, its orders and its periods, and the texts its downloads log.
#include "PolicyKinds.h"

#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace promotionstest {
namespace {

// Fixture for rules that hold for one promotion kind only. The kind classes supply the table
// object, the service, sample policies and the list key, so a test names a kind and goes through
// Dao or Service. Policies are written by the table object or by a download, then read back
// through the service, with raw SQL in between where the stored form matters. Table object and
// service share one clock, which decides what counts as valid today.
class PolicyKindCasesTest : public PromotionsTest
{
protected:
    template <class K>
    std::shared_ptr<typename K::Dao> Dao()
    {
        return K::Create(Session(), clock);
    }
    // Each call builds a new service, so no test can lean on state kept in a service object from
    // an earlier call.
    template <class K>
    typename K::Service Service()
    {
        return typename K::Service(pool.get(), clock);
    }
    // Builds a download for book 1001 and branch 7 that carries a digest but no policies. The test
    // adds the policies it needs; left as it is, it is a download with an empty list.
    static std::unique_ptr<model::TSynchBasic> Download(const std::string &digest)
    {
        auto data = std::make_unique<model::TSynchBasic>();
        data->SystemBookCode = "1001";
        data->BranchNum = 7;
        data->SynchBasicItemName = "促销";
        data->SynchBasicDigest = digest;
        return data;
    }
};

// Returns the keys in list order, so comparing them with a vector checks the sorting as well as
// the selection. K has to be named by the caller, as it cannot be deduced from the list.
template <class K, class TArray>
std::vector<std::string> KeysOf(TArray &list)
{
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i)
        keys.push_back(K::Key(*list.GetItems(i)));
    return keys;
}

TEST_F(PolicyKindCasesTest, PresentDigestRowGradesPricesAndBadBuyLine)
{
    auto dao = Dao<PresentKind>();
    auto present = PresentKind::Make("G1", 1, "1001");
    present->ItemGradeNum = -1;
    present->GetPolicyPresentDetailArray()->GetItems(0)->ItemGradeNum = -1;
    present->GetPolicyPresentBuyDetailArray()->GetItems(0)->ItemPrice = 3.5;
    present->GetPolicyPresentBuyDetailArray()->GetItems(0)->ItemGradeNum = -1;
    dao->Insert(*present);
    EXPECT_EQ(Scalar("SELECT item_grade_num FROM policy_present WHERE policy_present_no = 'G1'"), -1);
    // The header keeps its grade of -1, while a line's -1 is stored as NULL, which this query also
    // reports as -1. The read further down tells them apart: the header comes back as -1, the
    // present line as 0.
    EXPECT_EQ(Scalar("SELECT item_grade_num FROM policy_present_detail"), -1) << "NULL";
    EXPECT_EQ(Scalar("SELECT item_grade_num FROM policy_present_buy_detail"), -1) << "NULL";
    EXPECT_EQ(Text("SELECT CAST(item_price AS VARCHAR(20)) FROM policy_present_buy_detail"), "3.5000");
    // Blanks around the number do not matter to the lookup, and an unknown number gives null, not
    // an exception.
    auto back = Service<PresentKind>().ReadPolicy(" G1 ");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ItemGradeNum, -1);
    EXPECT_DOUBLE_EQ(back->GetPolicyPresentBuyDetailArray()->GetItems(0)->ItemPrice, 3.5);
    EXPECT_EQ(back->GetPolicyPresentDetailArray()->GetItems(0)->ItemGradeNum, 0);
    EXPECT_EQ(Service<PresentKind>().ReadPolicy("NONE"), nullptr);

    // a stored "_DIGEST" row is another kind's: the present download is stored all the same
    auto resource = std::make_unique<model::TBranchResource>();
    resource->SystemBookCode = "1001";
    resource->BranchNum = 7;
    resource->BranchResourceName = "促销_DIGEST";
    resource->BranchResourceParam = "A";
    localdb::CoBranchResourceFBDao::Create(Session(), "Firebird")->SaveOrUpdate(*resource);
    // The digest A equals the stored parameter, so a kind that skips known digests would store
    // nothing. G1 already makes the row count 1, so it is the log text here and the later search
    // for P1 that show the replacement took place.
    auto data = Download("A");
    data->GetPolicyPresentList()->Add(PresentKind::Make("P1", 2, "1001"));
    Service<PresentKind>().Synchronize(data.get());
    EXPECT_EQ(Count("policy_present"), 1) << "the book's rows were replaced";
    EXPECT_NE(LogText().find("保存赠送促销1"), std::string::npos);

    // a buy line without an item fails the whole download, naming the present and the line
    auto bad = Download("B");
    // P2 is sound and comes before the broken present. It must not be stored either, which the
    // counts after the failure show.
    bad->GetPolicyPresentList()->Add(PresentKind::Make("P2", 1, "1001"));
    auto broken = PresentKind::Make("P3", 3, "1001");
    broken->GetPolicyPresentBuyDetailArray()->GetItems(1)->ItemNum = 0;
    bad->GetPolicyPresentList()->Add(std::move(broken));
    try {
        Service<PresentKind>().Synchronize(bad.get());
        // Without this a download that went through would pass unnoticed, because the text checks
        // sit in the handler.
        ADD_FAILURE() << "the download must fail";
    } catch (const std::exception &error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("P3"), std::string::npos) << text;
        EXPECT_NE(text.find("购买明细2"), std::string::npos) << text;
    }
    EXPECT_NE(LogText().find("ERROR"), std::string::npos);
    EXPECT_NE(LogText().find("赠送促销P3的购买明细2"), std::string::npos);
    // The earlier state survives the failed download: P1 is still there, and the two buy lines are
    // its own. Had P2 been stored its line would make three, and had the book been emptied first
    // there would be none.
    EXPECT_EQ(Count("policy_present", "policy_present_no = 'P1'"), 1);
    EXPECT_EQ(Count("policy_present_buy_detail"), 2);
}

TEST_F(PolicyKindCasesTest, RewardThresholdsItemListsAndLog)
{
    auto dao = Dao<MoneyKind>();
    auto low = MoneyKind::Make("M100", 1, "1001");
    low->PromotionMoneyItems = R"({"list":[{"itemNum":12,"itemGradeNum":0},{"itemNum":30,"itemGradeNum":4}]})";
    dao->Insert(*low);
    auto high = MoneyKind::Make("M300", 1, "1001");
    high->PromotionMoneyBillMoney = 300;
    dao->Insert(*high);
    auto valid = Service<MoneyKind>().FindValidPolicy("1001", 7);
    // M300 was inserted last but leads the list, since the larger bill money comes first. M100 is
    // therefore at index 1 in the checks below.
    EXPECT_EQ(KeysOf<MoneyKind>(*valid), (std::vector<std::string>{"M300", "M100"}));
    // The list is the parsed form of the JSON text in PromotionMoneyItems, with its entries in the
    // order of the text: index 1 is item 30 with grade 4.
    const model::TPosItemArray *items = valid->GetItems(1)->PeekPosItemArray();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->GetItems(1)->ItemNum, 30);
    EXPECT_EQ(items->GetItems(1)->ItemGradeNum, 4);

    // "?xml" sends the text to the XML reader: a broken document names the row
    Exec("UPDATE policy_promotion_money SET policy_promotion_items = '<?xml version=\"1.0\"?><a>' "
         "WHERE promotion_money_no = 'M100'");
    // The read is made only for its exception. The message has the form table.column of key, which
    // is enough to find the damaged row.
    try {
        (void)dao->Read("M100");
        ADD_FAILURE() << "a broken XML list fails the read";
    } catch (const core::Exception &error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("policy_promotion_money.policy_promotion_items of M100"), std::string::npos)
            << text;
    }
    // a text that is not JSON reads empty, with a warning naming the row
    Exec("UPDATE policy_promotion_money SET policy_promotion_items = 'not json' "
         "WHERE promotion_money_no = 'M100'");
    auto empty = dao->Read("M100");
    // Both no list and an empty list are accepted, so code that uses this list must be ready for a
    // null.
    EXPECT_TRUE(!empty->PeekPosItemArray() || empty->PeekPosItemArray()->Count() == 0);
    EXPECT_NE(LogText().find("policy_promotion_money.policy_promotion_items of M100"), std::string::npos);

    // A download without rewards is still carried out: it removes the two rows of the book and
    // logs a count of 0.
    auto data = Download("N");
    Service<MoneyKind>().Synchronize(data.get());
    EXPECT_NE(LogText().find("保存超额奖励0"), std::string::npos);
    EXPECT_EQ(Count("policy_promotion_money"), 0);
}

TEST_F(PolicyKindCasesTest, QuantityLadderExceptItemsDetailAndAuditOrder)
{
    auto dao = Dao<QuantityKind>();
    auto early = QuantityKind::Make("Q1", 2, "1001");
    early->PromotionQuantityAuditTime = D(2024, 6, 30, 9);
    // The names differ between text and object: limitAmount 3 becomes ChooseAmount 3 and discount
    // 0.9 becomes DiscountMoney 0.9. ConsumeMoney has no source in this text and stays 0.
    early->LadderType = R"({"list":[{"level":1,"limitAmount":3,"priceType":0,"discount":0.9}]})";
    early->PromotionQuantityExceptItem =
        R"({"list":[{"itemNum":12,"itemGradeNum":0},{"itemNum":12,"itemGradeNum":3}]})";
    early->PromotionQuantityCategory = "不存";
    dao->Insert(*early);
    auto late = QuantityKind::Make("Q2", 1, "1001");
    late->PromotionQuantityAuditTime = D(2024, 6, 30, 10);
    dao->Insert(*late);

    auto valid = Service<QuantityKind>().FindValidPolicy("1001", 7);
    // The later audit comes first: Q2 was audited at 10:00 and Q1 at 9:00 on the same day. Q1 is
    // thus index 1 below.
    EXPECT_EQ(KeysOf<QuantityKind>(*valid), (std::vector<std::string>{"Q2", "Q1"}));
    const model::TPolicyPromotionQuantity &q1 = *valid->GetItems(1);
    ASSERT_NE(q1.PeekLadderArray(), nullptr);
    ASSERT_EQ(q1.PeekLadderArray()->Count(), 1);
    const model::TLadder &ladder = *q1.PeekLadderArray()->GetItems(0);
    EXPECT_EQ(ladder.Level, 1);
    EXPECT_DOUBLE_EQ(ladder.ChooseAmount, 3);
    EXPECT_DOUBLE_EQ(ladder.ConsumeMoney, 0);
    EXPECT_DOUBLE_EQ(ladder.DiscountMoney, 0.9);
    ASSERT_NE(q1.PeekExceptItemNums(), nullptr);
    // Each entry holds the item number as Key and the grade as Value, both as text. Grade 0 turns
    // into an empty Value, and one item may occur several times with different grades, so a search
    // that stops at the first matching Key would miss the entry with grade 3.
    ASSERT_EQ(q1.PeekExceptItemNums()->Count(), 2);
    EXPECT_EQ(q1.PeekExceptItemNums()->GetItems(0)->Key, "12");
    EXPECT_EQ(q1.PeekExceptItemNums()->GetItems(0)->Value, "");
    EXPECT_EQ(q1.PeekExceptItemNums()->GetItems(1)->Key, "12");
    EXPECT_EQ(q1.PeekExceptItemNums()->GetItems(1)->Value, "3");
    EXPECT_EQ(q1.PromotionQuantityCategory, "") << "the category has no column";

    auto line = Service<QuantityKind>().ReadDetail(" Q1 ", 2);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->PromotionQuantityNo, "Q1");
    EXPECT_EQ(line->ItemNum, 2002);
    EXPECT_EQ(Service<QuantityKind>().ReadDetail("Q1", 9), nullptr);

    auto data = Download("N");
    Service<QuantityKind>().Synchronize(data.get());
    EXPECT_NE(LogText().find("保存超量特价0"), std::string::npos);
}

TEST_F(PolicyKindCasesTest, PointPoliciesBranchesRepeatsItemRowsAndOrder)
{
    auto dao = Dao<PointKind>();
    auto onlyFive = PointKind::Make("PP1", 2, "1001");
    // The list names branch 5 only, yet PP1 is expected for branches 3 and 8 below. The search for
    // point policies does not filter by this field.
    onlyFive->PointPolicyAppliedBranch = R"({"list":[5]})";
    onlyFive->PointPolicyLastEditTime = D(2024, 6, 1);
    dao->Insert(*onlyFive);
    auto daily = PointKind::Make("PP2", 1, "1001");
    PointKind::SetPeriod(*daily, D(2023, 3, 1), D(2023, 3, 31));
    // The period ended in March 2023, but a daily repeat keeps PP2 valid as long as no repeat end
    // is set. PP3 has the same period and repeat with an end on 29 June 2024, which the fixture's
    // clock has passed, so it drops out.
    daily->PointPolicyRepeatType = "每日";
    daily->PointPolicyLastEditTime = D(2024, 6, 2);
    dao->Insert(*daily);
    auto ended = PointKind::Make("PP3", 1, "1001");
    PointKind::SetPeriod(*ended, D(2023, 3, 1), D(2023, 3, 31));
    ended->PointPolicyRepeatType = "每日";
    ended->PointPolicyRepeatEnd = D(2024, 6, 29);
    dao->Insert(*ended);
    auto sameEdit = PointKind::Make("PP0", 1, "1001");
    // The same edit time as PP2 forces the second sort key to decide: PP2 comes before PP0, and
    // PP1, edited a day earlier, goes last.
    sameEdit->PointPolicyLastEditTime = D(2024, 6, 2);
    dao->Insert(*sameEdit);

    for (int branch : {3, 8}) {
        auto valid = Service<PointKind>().FindValidPolicy("1001", branch);
        EXPECT_EQ(KeysOf<PointKind>(*valid), (std::vector<std::string>{"PP2", "PP0", "PP1"}))
            << "branch " << branch << ": latest edit first, then the larger id";
    }

    // An unset repeat end is stored as day zero of TDateTime and not as NULL. SQL on this column
    // has to treat 1899-12-30 as no end; on reading it becomes the empty TDateTime again.
    EXPECT_EQ(Text("SELECT CAST(point_policy_repeat_end AS VARCHAR(20)) FROM point_policy "
                   "WHERE point_policy_id = 'PP1'"),
              "1899-12-30");
    EXPECT_EQ(dao->Read("PP1")->PointPolicyRepeatEnd, core::TDateTime());

    auto rows = localdb::CoPointPolicyDetailFBDao::Create(Session(), "Firebird");
    model::TPointPolicyDetail existing;
    existing.PointPolicyId = "PP1";
    existing.ItemNum = 2001;
    // PP1 already has a line for item 2001, so this updates it and the number of lines stays 2.
    rows->SaveOrUpdate(existing);
    EXPECT_EQ(Count("point_policy_detail", "point_policy_id = 'PP1'"), 2);
    model::TPosItem item;
    item.ItemNum = 2001;
    // The lookup by item ignores validity: the ended PP3 is among the four. Only PP1 was made with
    // a second line, hence the single hit for item 2002.
    EXPECT_EQ(rows->FindByItem(item)->Count(), 4) << "every policy lists item 2001";
    item.ItemNum = 2002;
    EXPECT_EQ(rows->FindByItem(item)->Count(), 1);
}

TEST_F(PolicyKindCasesTest, TimeslotMomentExceptionDaysAndItemZero)
{
    auto dao = Dao<TimeslotKind>();
    auto passed = TimeslotKind::Make("TS1", 1, "1001");
    // The end of a timeslot is compared to the second and belongs to the slot. An end at 15:19:59
    // has passed for the fixture's clock, while one at 15:20:00 still counts.
    passed->PolicyTimeslotDateTo = D(2024, 6, 30, 15, 19, 59);
    dao->Insert(*passed);
    auto slot = TimeslotKind::Make("TS2", 1, "1001");
    slot->PolicyTimeslotDateTo = D(2024, 6, 30, 15, 20, 0);
    slot->PolicyTimesExceptionDay = R"({"list":[1,15,31]})";
    slot->GetPolicyTimeslotDetails()->GetItems(0)->ItemNum = 0;
    dao->Insert(*slot);

    auto valid = Service<TimeslotKind>().FindValidPolicy("1001", 7);
    ASSERT_EQ(KeysOf<TimeslotKind>(*valid), (std::vector<std::string>{"TS2"}));
    // The JSON numbers come back as comma text with two digits each, so 1 reads as 01. A search
    // for a day in this text must pad the day in the same way.
    EXPECT_EQ(valid->GetItems(0)->PolicyTimesExceptionDay, "01,15,31");
    // Item 0 means no item and is stored as NULL, which the query reports as -1. Reading turns it
    // into 0 again.
    EXPECT_EQ(Scalar("SELECT item_num FROM policy_timeslot_detail WHERE policy_timeslot_no = 'TS2'"), -1);
    EXPECT_EQ(valid->GetItems(0)->GetPolicyTimeslotDetails()->GetItems(0)->ItemNum, 0);

    model::TPolicyTimeslotArray two;
    two.Add(TimeslotKind::Make("TS3", 1, "1001"));
    // This overload takes the book and a bare list instead of a whole download. TS1 and TS2 belong
    // to the same book and are replaced, which leaves one row.
    Service<TimeslotKind>().Synchronize("1001", &two);
    EXPECT_NE(LogText().find("保存时段促销：1"), std::string::npos);
    EXPECT_EQ(Count("policy_timeslot"), 1);
}

TEST_F(PolicyKindCasesTest, PackageExceptItemsAndLadder)
{
    auto package = PackageKind::Make("K1", 1, "1001");
    package->PolicyPackageExceptItem = R"({"list":[{"itemNum":12,"itemGradeNum":0}]})";
    package->PolicyPackageLadder =
        R"({"list":[{"level":2,"policyPackagePaymentMoney":25.5,"policyPackageChooseAmount":4}]})";
    package->PolicyPackageExceptionDay = R"({"list":[5,12]})";
    model::TPolicyPackageArray list;
    // The list takes over the package, so the variable is empty from here on and the final check
    // has to go through the list.
    list.Add(std::move(package));
    Service<PackageKind>().Synchronize("1001", &list);
    EXPECT_NE(LogText().find("保存打包促销：1"), std::string::npos);

    auto valid = Service<PackageKind>().FindValidPolicy("1001", 7);
    ASSERT_EQ(valid->Count(), 1);
    const model::TPolicyPackage &k1 = *valid->GetItems(0);
    ASSERT_EQ(k1.PeekExceptItemNums()->Count(), 1);
    EXPECT_EQ(k1.PeekExceptItemNums()->GetItems(0)->Key, "12");
    EXPECT_EQ(k1.PeekExceptItemNums()->GetItems(0)->Value, "");
    ASSERT_EQ(k1.PeekLadderArray()->Count(), 1);
    // The payment money of 25.5 is read into ConsumeMoney and the choose amount of 4 into
    // ChooseAmount. The quantity promotion fills the same ladder type from other JSON names.
    EXPECT_EQ(k1.PeekLadderArray()->GetItems(0)->Level, 2);
    EXPECT_DOUBLE_EQ(k1.PeekLadderArray()->GetItems(0)->ConsumeMoney, 25.5);
    EXPECT_DOUBLE_EQ(k1.PeekLadderArray()->GetItems(0)->ChooseAmount, 4);
    EXPECT_EQ(k1.PolicyPackageExceptionDay, "05,12");
    EXPECT_EQ(list.GetItems(0)->PolicyPackageAppliedBranch, "") << "the download is stored as a copy";
}

TEST_F(PolicyKindCasesTest, DiscountRepeatsOrderAndListMarks)
{
    // Each case is one policy seen on one day. For a monthly repeat the day must lie between the
    // day of the start and the day of the end, so 1 to 10 holds on the 1st and on the 10th at
    // 23:00 but not on the 11th. A range from 25 to 5 crosses the month's end and matches neither
    // the 26th nor the 3rd.
    struct Case
    {
        const char *no;
        const char *repeat;
        // Yearly repeats depend on the start existing in the current year: from 29 February to 5
        // March the policy is valid on 1 March 2028, but not on 1 March 2025, a year without that
        // day. Without a repeat the last day counts in full, so 10 January at 20:00 is still
        // valid.
        core::TDateTime from, to;
        core::TDateTime today;
        bool valid;
    } cases[] = {
        {"R1", "每月", D(2024, 1, 25), D(2024, 2, 5), D(2024, 6, 26), false},
        {"R2", "每月", D(2024, 1, 25), D(2024, 2, 5), D(2024, 6, 3), false},
        {"R3", "每月", D(2024, 1, 1), D(2024, 1, 10), D(2024, 6, 1), true},
        {"R4", "每月", D(2024, 1, 1), D(2024, 1, 10), D(2024, 6, 10, 23), true},
        {"R5", "每月", D(2024, 1, 1), D(2024, 1, 10), D(2024, 6, 11), false},
        {"R6", "每年", D(2024, 2, 29), D(2024, 3, 5), D(2025, 3, 1), false},
        {"R7", "每年", D(2024, 2, 29), D(2024, 3, 5), D(2028, 3, 1), true},
        {"R8", "", D(2024, 1, 1), D(2024, 1, 10), D(2024, 1, 10, 20), true},
        {"R9", "", D(2024, 1, 1), D(2024, 1, 10), D(2024, 1, 11), false},
    };
    for (const Case &c : cases) {
        // Every case needs its own today, so it gets a fixed clock of its own instead of the
        // fixture's.
        auto at = std::make_shared<core::FixedClock>(c.today);
        auto dao = localdb::CoPolicyDiscountDao::Create(Session(), "Firebird", at);
        auto policy = DiscountKind::Make(c.no, 1, "1001");
        DiscountKind::SetPeriod(*policy, c.from, c.to);
        policy->PolicyDiscountRepeatType = c.repeat;
        dao->Insert(*policy);
        EXPECT_EQ(dao->FindValidByBook("1001")->Count(), c.valid ? 1 : 0) << c.no;
        // The next case counts the valid policies of the same book, so this one has to be gone by
        // then.
        dao->Delete(*policy);
    }

    auto dao = Dao<DiscountKind>();
    for (const char *no : {"9", "10", "8"}) {
        auto policy = DiscountKind::Make(no, 1, "1001");
        // Policy 8 leads through its bill money of 500. The other two tie at 200, and as text 9 is
        // larger than 10 because the first characters decide.
        policy->PolicyDiscountBillMoney = std::string(no) == "8" ? 500 : 200;
        dao->Insert(*policy);
    }
    model::TAppliedBranchArray named;
    named.Add()->AppliedBranchNum = 7;
    auto xml = DiscountKind::Make("11", 1, "1001");
    xml->PolicyDiscountBillMoney = 100;
    // The list of branches may be stored as XML or as JSON. Policy 11 names branch 7 in XML and
    // policy 12 names branch 3 in JSON, and both forms must restrict the search.
    xml->PolicyDiscountAppliedBranch = paramdocs::TAppliedBranchXMLSerializable::Serialize(named);
    dao->Insert(*xml);
    auto json = DiscountKind::Make("12", 1, "1001");
    json->PolicyDiscountBillMoney = 100;
    json->PolicyDiscountAppliedBranch = R"({"list":[3]})";
    dao->Insert(*json);

    auto valid = Service<DiscountKind>().FindValidPolicy("1001", 7);
    EXPECT_EQ(KeysOf<DiscountKind>(*valid), (std::vector<std::string>{"8", "9", "10", "11"}))
        << "bill money descending, then the number descending as text; 12 is for branch 3";
    // Branch 3 gets 8, 9, 10 and 12; policy 11 is left out because it names branch 7 only.
    EXPECT_EQ(Service<DiscountKind>().FindValidPolicy("1001", 3)->Count(), 4);
}

TEST_F(PolicyKindCasesTest, DiscountCodeCommaTextsBranchesAndLog)
{
    auto dao = Dao<DiscountCodeKind>();
    auto listed = DiscountCodeKind::Make("C1", 2, "1001");
    // A JSON list with a class name beside it and plain comma text must read alike: both codes
    // come back with 3,7 and 01,02.
    listed->DiscountCodeAppliedBranch = R"({"javaClass":"java.util.ArrayList","list":[3,7]})";
    listed->DiscountCodeAssignedCategory = R"({"javaClass":"java.util.ArrayList","list":["01","02"]})";
    dao->Insert(*listed);
    auto plain = DiscountCodeKind::Make("C2", 1, "1001");
    plain->DiscountCodeAppliedBranch = "3,7";
    plain->DiscountCodeAssignedCategory = "01,02";
    dao->Insert(*plain);

    // Branch 9 is in neither list and still gets both codes, so the service hands out the branch
    // text without filtering by it.
    for (int branch : {3, 9}) {
        auto valid = Service<DiscountCodeKind>().FindValidPolicy("1001", branch);
        ASSERT_EQ(KeysOf<DiscountCodeKind>(*valid), (std::vector<std::string>{"C2", "C1"}));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(valid->GetItems(i)->DiscountCodeAppliedBranch, "3,7");
            EXPECT_EQ(valid->GetItems(i)->DiscountCodeAssignedCategory, "01,02");
        }
    }
    EXPECT_EQ(dao->FindAll().size(), 2u);

    auto lines = localdb::CoDiscountCodeDetailFBDao::Create(Session(), "Firebird");
    auto line = lines->Read("1001", "C1", 2001, 0);
    ASSERT_NE(line, nullptr);
    // The book is part of a line's key: the same code, item and last argument under another book
    // find nothing.
    EXPECT_EQ(lines->Read("2002", "C1", 2001, 0), nullptr);
    line->SpecialPrice = 4.25;
    lines->Update(*line);
    auto changed = lines->Read("1001", "C1", 2001, 0);
    EXPECT_EQ(changed->SystemBookCode, "1001");
    EXPECT_DOUBLE_EQ(changed->SpecialPrice, 4.25);
    // The update added no line: C1 has two and C2 has one.
    EXPECT_EQ(lines->FindAll().size(), 3u);

    auto data = Download("N");
    // The twelve codes replace C1 and C2 of the same book, so the table ends with 12 rows and not
    // 14. The same count appears in the log text at the start and at the end of the save.
    for (int i = 1; i <= 12; ++i)
        data->GetDiscountCodes()->Add(DiscountCodeKind::Make("N" + std::to_string(i), 1, "1001"));
    Service<DiscountCodeKind>().Synchronize(data.get());
    EXPECT_NE(LogText().find("开始保存折扣码12"), std::string::npos);
    EXPECT_NE(LogText().find("完成保存折扣码12"), std::string::npos);
    EXPECT_EQ(Count("discount_code"), 12);
}

// A discount code's number may be another tenant's too: each tenant's code keeps its own lines
// when the other's are read, replaced or deleted.
TEST_F(PolicyKindCasesTest, TwoTenantsDiscountCodesOfOneNumberKeepTheirOwnLines)
{
    auto dao = Dao<DiscountCodeKind>();
    // The two tenants get different numbers of lines on purpose. If lines were read by code number
    // alone, each code would show 2 + 1 = 3.
    dao->Insert(*DiscountCodeKind::Make("C7", 2, "1001"));
    dao->Insert(*DiscountCodeKind::Make("C7", 1, "2002"));
    auto lineCount = [this](const char *book) {
        return Count("discount_code_detail",
                     "discount_code_no = 'C7' AND system_book_code = '" + std::string(book) + "'");
    };
    ASSERT_EQ(lineCount("1001"), 2);
    ASSERT_EQ(lineCount("2002"), 1);
    auto mine = dao->FindValidByBook("1001");
    ASSERT_EQ(mine->Count(), 1);
    EXPECT_EQ(mine->GetItems(0)->PeekDiscountCodeDetails()->Count(), 2) << "not the other tenant's line";

    // Deletes the codes of one book together with their lines; the lines of book 1001 under the
    // same number must not be caught.
    dao->DeleteByBook("2002");
    EXPECT_EQ(lineCount("2002"), 0);
    EXPECT_EQ(lineCount("1001"), 2) << "the other tenant's lines of the same number stay";
}

// A discount code is its tenant's under its number: another tenant's code of the same number is
// stored beside it, and writing or deleting either leaves the other as it was.
TEST_F(PolicyKindCasesTest, ATenantsDiscountCodeIsWrittenAndDeletedUnderItsTenantOnly)
{
    // the tables' own keys hold the tenant already; the object addresses rows by them
    for (const char *key : {"PK_DISCOUNT_CODE", "PK_DISCOUNT_CODE_DETAIL"})
        EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = '")
                         + key + "' AND RDB$FIELD_NAME = 'SYSTEM_BOOK_CODE'"),
                  1)
            << key;
    auto dao = Dao<DiscountCodeKind>();
    dao->Insert(*DiscountCodeKind::Make("C8", 2, "1001"));
    auto nameOf = [this](const char *book) {
        return Text("SELECT discount_code_name FROM discount_code WHERE discount_code_no = 'C8' "
                    "AND system_book_code = '" + std::string(book) + "'");
    };
    auto lineCount = [this](const char *book) {
        return Count("discount_code_detail",
                     "discount_code_no = 'C8' AND system_book_code = '" + std::string(book) + "'");
    };

    auto other = DiscountCodeKind::Make("C8", 1, "2002");
    other->DiscountCodeName = "二号租户";
    // The number C8 exists, but not for tenant 2002, so this has to insert a second code and must
    // not overwrite the first.
    dao->SaveOrUpdate(*other);
    EXPECT_EQ(Count("discount_code", "discount_code_no = 'C8'"), 2);
    EXPECT_EQ(nameOf("1001"), "折扣码C8");
    EXPECT_EQ(nameOf("2002"), "二号租户");
    EXPECT_EQ(lineCount("1001"), 2);
    EXPECT_EQ(lineCount("2002"), 1);

    auto changed = DiscountCodeKind::Make("C8", 3, "2002");
    changed->DiscountCodeName = "改名";
    // Now the code exists for its tenant and is updated. Its lines are replaced, not added to: the
    // count goes from 1 to 3 and not to 4.
    dao->SaveOrUpdate(*changed);
    EXPECT_EQ(nameOf("2002"), "改名");
    EXPECT_EQ(lineCount("2002"), 3);
    EXPECT_EQ(nameOf("1001"), "折扣码C8") << "the other tenant's code is not updated";
    EXPECT_EQ(lineCount("1001"), 2);

    // one tenant's line of an item takes a new price; the other tenant's line of it keeps its own
    auto lines = localdb::CoDiscountCodeDetailFBDao::Create(Session(), "Firebird");
    model::TDiscountCodeDetail &line = *changed->GetDiscountCodeDetails()->GetItems(0);
    line.SpecialPrice = 3.75;
    // Both tenants have a line for item 2001. One affected row shows that the update reached a
    // single line, and the two price queries show which: 3.75 for tenant 2002, with the sample
    // price of 5 still there for tenant 1001.
    EXPECT_EQ(lines->Update(line), 1);
    EXPECT_EQ(Text("SELECT CAST(special_price AS VARCHAR(20)) FROM discount_code_detail WHERE "
                   "discount_code_no = 'C8' AND item_num = 2001 AND system_book_code = '2002'"),
              "3.7500");
    EXPECT_EQ(Text("SELECT CAST(special_price AS VARCHAR(20)) FROM discount_code_detail WHERE "
                   "discount_code_no = 'C8' AND item_num = 2001 AND system_book_code = '1001'"),
              "5.0000");

    // Removes the code of tenant 2002 with its three lines, leaving the code and the two lines of
    // tenant 1001.
    dao->Delete(*changed);
    EXPECT_EQ(Count("discount_code", "discount_code_no = 'C8'"), 1);
    EXPECT_EQ(nameOf("1001"), "折扣码C8") << "the other tenant's code is not deleted";
    EXPECT_EQ(lineCount("1001"), 2);
    EXPECT_EQ(lineCount("2002"), 0);
}

TEST_F(PolicyKindCasesTest, NullFlagsReadFalseAndKeepThePolicy)
{
    Dao<TimeslotKind>()->Insert(*TimeslotKind::Make("TN", 1, "1001"));
    Dao<PackageKind>()->Insert(*PackageKind::Make("KN", 1, "1001"));
    Dao<MoneyKind>()->Insert(*MoneyKind::Make("MN", 1, "1001"));
    // No WHERE is needed, as each of the three tables holds a single policy here.
    Exec("UPDATE policy_timeslot SET policy_timeslot_card_only = NULL, policy_timeslot_card_once = "
         "NULL, except_branch = NULL");
    Exec("UPDATE policy_package SET policy_package_card_only = NULL, except_branch = NULL, "
         "policy_package_append = NULL");
    Exec("UPDATE policy_promotion_money SET PROMOTION_MONEY_CARD_ONCE = NULL, except_branch = NULL, "
         "POLICY_ITEM_NO_IN = NULL");
    auto slots = Service<TimeslotKind>().FindValidPolicy("1001", 7);
    // A NULL flag must neither drop the policy from the result nor make the read fail. The count
    // is asserted first because the checks after it reach into the first item.
    ASSERT_EQ(slots->Count(), 1);
    EXPECT_FALSE(slots->GetItems(0)->PolicyTimeslotCardOnly);
    EXPECT_FALSE(slots->GetItems(0)->ExceptBranch);
    auto packages = Service<PackageKind>().FindValidPolicy("1001", 7);
    ASSERT_EQ(packages->Count(), 1);
    EXPECT_FALSE(packages->GetItems(0)->PolicyPackageAppend);
    auto rewards = Service<MoneyKind>().FindValidPolicy("1001", 7);
    ASSERT_EQ(rewards->Count(), 1);
    EXPECT_FALSE(rewards->GetItems(0)->PromotionMoneyCardOnce);
}

TEST_F(PolicyKindCasesTest, RefusedOperationsNameTheirClass)
{
    // Runs the call and compares the whole message, which is the class name followed by a fixed
    // text. A call that returns normally is recorded as a failure under its class name, and the
    // remaining calls are still tried.
    auto refused = [](auto &&call, const std::string &className) {
        try {
            call();
            ADD_FAILURE() << className;
        } catch (const std::exception &error) {
            EXPECT_EQ(std::string(error.what()), className + "接口尚未实现！");
        }
    };
    refused([&] { Service<PresentKind>().FindValidPolicyByDate("1001", 7, {}, {}, 1); },
            "TLocalPolicyPresentService");
    refused([&] { Service<MoneyKind>().RemoveAll(); }, "TLocalPolicyMoneyService");
    refused([&] { Service<QuantityKind>().FindValidPolicyByDate("1001", 7, {}, {}, 1); },
            "TLocalPolicyQuantityService");
    // The null argument is enough here, since the expected outcome is the refusal itself and not
    // any work on a policy.
    refused([&] { Service<PointKind>().Remove(nullptr); }, "TLocalPointPolicyService");
    refused([&] { Service<DiscountKind>().Cancel(nullptr); }, "TLocalPolicyDiscountService");
}

} // namespace
} // namespace promotionstest
