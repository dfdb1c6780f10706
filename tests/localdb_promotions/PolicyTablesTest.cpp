// The special-price tables: the write and read rules of headers and lines, lines replaced with
// their header, the list columns in both forms, and the book queries.
#include "PromotionsTest.h"

#include "localdb/promotions/PolicyPromotionFBDao.h"
#include "model/cards.h"
#include "model/settings.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"

#include <gtest/gtest.h>

namespace promotionstest {
namespace {

using localdb::CoPolicyPromotionFBDao;

// Writing goes through the Dao, and stored values are checked by plain SQL as well as by reading
// back, because the two differ on purpose for several columns: blanks, zero dates and zero numbers
// have their own stored form.
class PolicyTablesTest : public PromotionsTest
{
protected:
    std::shared_ptr<localdb::IPolicyPromotionFBDao> Dao()
    {
        return CoPolicyPromotionFBDao::Create(Session(), "Firebird", clock);
    }
    // The expression is placed in the statement as it stands, so callers can pass a CAST to see a
    // column as text. It has to match a single header, P1 unless another number is given.
    std::string Column(const std::string &expression, const std::string &no = "P1")
    {
        return Text("SELECT " + expression + " FROM policy_promotion WHERE policy_promotion_no = '"
                    + no + "'");
    }
};

TEST_F(PolicyTablesTest, HeaderAndLineWriteRulesRoundTrip)
{
    auto dao = Dao();
    // An unsupported database name yields null instead of an exception, so callers have to check
    // the result.
    EXPECT_EQ(CoPolicyPromotionFBDao::Create(Session(), "MSSQL"), nullptr);
    auto p = MakePolicy("P1", 5);
    // Three blanks are stored as one, and the record itself is changed to match.
    p->PolicyPromotionAppliedBranch = "   ";
    p->PolicyPromotionRepeatType = "每日";
    // Insert cuts the repeat start to its date, so 10:30 becomes 00:00:00. Update keeps the time,
    // as the second half of this test shows.
    p->PolicyPromotionRepeatStart = D(2024, 5, 1, 10, 30);
    // Zero times are not treated alike: the create time is stored as the zero date, 1899-12-30,
    // while a zero audit time becomes NULL.
    p->PolicyPromotionCreateTime = core::TDateTime();
    p->PolicyPromotionAuditTime = core::TDateTime();
    p->PolicyPromotionLastEditTime = D(2024, 6, 2, 8);
    p->PolicyPromotionExceptionDay = " 0601 ";
    p->PolicyPromotionName = " 端午特价 ";
    p->PolicyPromotionMemo = "  夏季  ";
    // A zero item number or grade is stored as NULL and read back as 0.
    p->GetPolicyPromotionDetailArray()->GetItems(0)->ItemNum = 0;
    p->GetPolicyPromotionDetailArray()->GetItems(0)->ItemGradeNum = 0;
    // Larger than a 32-bit integer can hold, so a narrower type anywhere between record and column
    // would change it.
    p->GetPolicyPromotionDetailArray()->GetItems(1)->ItemGradeNum = 5'000'000'001LL;
    dao->Insert(*p);

    // the caller keeps the blank and the stamped lines
    EXPECT_EQ(p->PolicyPromotionAppliedBranch, " ");
    EXPECT_EQ(p->GetPolicyPromotionDetailArray()->GetItems(4)->PolicyPromotionNo, "P1");
    EXPECT_EQ(Column("CAST(policy_promotion_applied_branch AS VARCHAR(20))"), " ");
    // The first 19 characters are the date and the time to the second; the fraction after them is
    // cut off before comparing.
    EXPECT_EQ(Column("CAST(policy_promotion_repeat_start AS VARCHAR(30))").substr(0, 19),
              "2024-05-01 00:00:00");
    EXPECT_EQ(Column("CAST(policy_promotion_create_time AS VARCHAR(30))").substr(0, 19),
              "1899-12-30 00:00:00");
    EXPECT_EQ(Count("policy_promotion",
                    "policy_promotion_time_from IS NULL AND policy_promotion_time_to IS NULL AND "
                    "policy_promotion_audit_time IS NULL AND policy_promotion_cancel_time IS NULL"),
              1);
    EXPECT_EQ(Count("policy_promotion", "POLICY_PROMOTION_LAST_EDIT_TIME IS NOT NULL"), 1);
    EXPECT_EQ(Scalar("SELECT policy_promotion_state_code FROM policy_promotion"), 3);
    EXPECT_EQ(Column("policy_promotion_state_name"), "制单|审核");
    EXPECT_EQ(Column("policy_promotion_memo"), "夏季");
    // The exception day keeps its outer blanks, unlike the name and the memo, which are written
    // trimmed.
    EXPECT_EQ(Column("policy_promotion_exception_day"), " 0601 ");
    EXPECT_EQ(Count("policy_promotion_detail",
                    "policy_promotion_detail_num = 1 AND item_num IS NULL AND item_grade_num IS NULL"),
              1);
    EXPECT_EQ(Scalar("SELECT item_grade_num FROM policy_promotion_detail WHERE "
                     "policy_promotion_detail_num = 2"),
              5'000'000'001LL);

    EXPECT_EQ(Column("POLICY_PROMOTION_NAME"), "端午特价"); // written trimmed, read as stored
    // Puts blanks into the name behind the Dao's back, since Insert would trim them. Read must
    // return them unchanged, so trimming belongs to writing alone.
    Exec("UPDATE policy_promotion SET POLICY_PROMOTION_NAME = ' 端午特价 '");
    auto read = dao->Read("P1");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->PolicyPromotionAppliedBranch, "");
    // The stored single blank reads as an empty text and gives an empty array, not an entry for
    // it.
    EXPECT_EQ(read->GetAppliedBranchArray()->Count(), 0);
    EXPECT_EQ(read->PolicyPromotionRepeatStart, D(2024, 5, 1));
    EXPECT_EQ(read->PolicyPromotionCreateTime.Value(), 0);
    EXPECT_EQ(read->PolicyPromotionTimeFrom.Value(), 0);
    EXPECT_EQ(read->PolicyPromotionAuditTime.Value(), 0);
    EXPECT_EQ(read->PolicyPromotionLastEditTime.Value(), 0); // written, never read back
    EXPECT_EQ(read->PolicyPromotionExceptionDay, " 0601 ");
    EXPECT_EQ(read->PolicyPromotionName, " 端午特价 ");
    EXPECT_EQ(read->PolicyPromotionMemo, "夏季");
    EXPECT_EQ(read->GetPolicyPromotionState()->Code, 3);
    EXPECT_EQ(read->GetPolicyPromotionState()->Name, "制单|审核");
    EXPECT_FALSE(read->ExceptBranch); // a NULL flag leaves the field false
    ASSERT_EQ(read->GetPolicyPromotionDetailArray()->Count(), 5);
    const auto &line1 = *read->GetPolicyPromotionDetailArray()->GetItems(0);
    EXPECT_EQ(line1.ItemNum, 0);
    EXPECT_EQ(line1.ItemGradeNum, 0);
    EXPECT_EQ(line1.PolicyPromotionDetailMemo, "memo");
    EXPECT_DOUBLE_EQ(line1.PolicyPromotionDetailSpecialPrice, 8.5);
    EXPECT_EQ(read->GetPolicyPromotionDetailArray()->GetItems(1)->ItemGradeNum, 5'000'000'001LL);
    EXPECT_EQ(dao->Read("NONE"), nullptr);

    // Update: the repeat start keeps its time, the applied branches are trimmed, the lines are
    // exactly the record's
    auto update = MakePolicy("P1", 2);
    update->PolicyPromotionRepeatStart = D(2024, 5, 1, 10, 30);
    update->PolicyPromotionAppliedBranch = "  {\"list\":[3,5]}  ";
    // A foreign number on a line must be overwritten with the header's. Otherwise the line would
    // belong to "OTHER" and the count for P1 would be 1.
    update->GetPolicyPromotionDetailArray()->GetItems(0)->PolicyPromotionNo = "OTHER";
    // P1 exists, so this takes the Update path and the two lines replace the former five.
    dao->SaveOrUpdate(*update);
    EXPECT_EQ(Column("CAST(policy_promotion_repeat_start AS VARCHAR(30))").substr(0, 19),
              "2024-05-01 10:30:00");
    EXPECT_EQ(Column("CAST(policy_promotion_applied_branch AS VARCHAR(40))"), "{\"list\":[3,5]}");
    EXPECT_EQ(Count("policy_promotion_detail"), 2);
    EXPECT_EQ(Count("policy_promotion_detail", "policy_promotion_no = 'P1'"), 2);

    // a new number through SaveOrUpdate is an Insert; Delete takes its lines with it
    auto second = MakePolicy("P2", 3);
    dao->SaveOrUpdate(*second);
    EXPECT_TRUE(dao->Exists("P2"));
    dao->Delete(*second);
    EXPECT_FALSE(dao->Exists("P2"));
    // The two lines left are P1's, so deleting P2 removed its own three and no others.
    EXPECT_EQ(Count("policy_promotion_detail"), 2);
}

TEST_F(PolicyTablesTest, ListColumnsInBothFormsAndBookQueries)
{
    auto dao = Dao();
    auto json = MakePolicy("J1");
    // The class name beside the list does not disturb parsing; the card types and excepted items
    // below come without one and are read as well.
    json->PolicyPromotionAppliedBranch = R"({"javaClass":"java.util.ArrayList","list":[3,5]})";
    // The codes are quoted in the text but become integers, so "4" reads as 4.
    json->PolicyPromotionCardType = R"({"list":["2","4"]})";
    // An excepted item becomes a pair of texts, with the item number as key and the grade as
    // value: "1203" and "7".
    json->PolicyPromotionExceptItem = R"({"list":[{"itemNum":1203,"itemGradeNum":7}]})";
    json->PolicyPromotionLastEditTime = D(2024, 6, 3, 9);
    dao->Insert(*json);

    model::TAppliedBranchArray named;
    named.Add()->AppliedBranchNum = 3;
    named.GetItems(0)->AppliedBranchName = "三店";
    named.Add()->AppliedBranchNum = 5;
    named.GetItems(1)->AppliedBranchName = "五店";
    auto xml = MakePolicy("X1");
    xml->PolicyPromotionAppliedBranch = paramdocs::TAppliedBranchXMLSerializable::Serialize(named);
    // Makes sure the XML form is really under test; without the declaration the policy would not
    // exercise the second form.
    ASSERT_NE(xml->PolicyPromotionAppliedBranch.find("?xml"), std::string::npos);
    xml->PolicyPromotionLastEditTime = D(2024, 6, 5, 9);
    dao->Insert(*xml);
    auto other = MakePolicy("O1", 2, "2002");
    // Later than any edit in book 1001, so the maximum for that book would come out as 2025 if the
    // query ignored the book.
    other->PolicyPromotionLastEditTime = D(2025, 1, 1);
    dao->Insert(*other);

    auto j = dao->Read("J1");
    ASSERT_EQ(j->GetAppliedBranchArray()->Count(), 2);
    EXPECT_EQ(j->GetAppliedBranchArray()->GetItems(0)->AppliedBranchNum, 3);
    EXPECT_EQ(j->GetAppliedBranchArray()->GetItems(1)->AppliedBranchNum, 5);
    // This JSON form carries numbers only, so the name stays empty, while the XML form below
    // brings back its names.
    EXPECT_EQ(j->GetAppliedBranchArray()->GetItems(1)->AppliedBranchName, "");
    ASSERT_EQ(j->GetCardTypeArray()->Count(), 2);
    EXPECT_EQ(j->GetCardTypeArray()->GetItems(1)->CardTypeCode, 4);
    ASSERT_EQ(j->GetExceptItemNums()->Count(), 1);
    EXPECT_EQ(j->GetExceptItemNums()->GetItems(0)->Key, "1203");
    EXPECT_EQ(j->GetExceptItemNums()->GetItems(0)->Value, "7");
    auto x = dao->Read("X1");
    ASSERT_EQ(x->GetAppliedBranchArray()->Count(), 2);
    EXPECT_EQ(x->GetAppliedBranchArray()->GetItems(1)->AppliedBranchNum, 5);
    EXPECT_EQ(x->GetAppliedBranchArray()->GetItems(1)->AppliedBranchName, "五店");

    EXPECT_EQ(dao->FindMaxLastEditTime("1001"), D(2024, 6, 5, 9));
    // A book without policies gives a zero time, so callers need no separate check for missing
    // rows.
    EXPECT_EQ(dao->FindMaxLastEditTime("9999").Value(), 0);
    EXPECT_EQ(dao->FindAll()->Count(), 3);
    // Runs after the queries because it removes J1 and X1. The blanks around the number are
    // ignored, and O1 keeps its header and both lines.
    dao->DeleteByBook(" 1001 ");
    EXPECT_EQ(Count("policy_promotion"), 1);
    EXPECT_EQ(Count("policy_promotion_detail"), 2);
    EXPECT_TRUE(dao->Exists("O1"));
}

TEST_F(PolicyTablesTest, FindValidByBookAuditedCurrentOrRepeating)
{
    auto dao = Dao();
    auto nextWeek = MakePolicy("NEXTWEEK");
    // Starts on 7 July and is expected in the result, so policies beginning soon are delivered
    // ahead of time.
    nextWeek->PolicyPromotionDateFrom = D(2024, 7, 7);
    nextWeek->PolicyPromotionDateTo = D(2024, 7, 14);
    nextWeek->PolicyPromotionAuditTime = D(2024, 6, 1);
    auto daily = MakePolicy("DAILY");
    daily->PolicyPromotionDateFrom = D(2023, 1, 1);
    daily->PolicyPromotionDateTo = D(2023, 1, 2);
    // The period ended in 2023, but the daily repeat keeps the policy valid.
    daily->PolicyPromotionRepeatType = "每日";
    daily->PolicyPromotionAuditTime = D(2024, 6, 10);
    auto ended = MakePolicy("ENDED");
    ended->PolicyPromotionDateTo = D(2024, 6, 29);
    ended->PolicyPromotionAuditTime = D(2024, 6, 20);
    // State 1 is made but not audited. Its audit time is the latest in the book, so it would come
    // first if the query looked at the time and not the state.
    auto made = MakePolicy("MADE");
    (void)made->SetPolicyPromotionState(model::MakeState(1, "制单"));
    made->PolicyPromotionAuditTime = D(2024, 6, 21);
    auto monthly = MakePolicy("MONTHLY"); // ended, its monthly window is not today
    // Repeats from the 10th to the 12th of a month, so a repeat type alone is not enough: the day
    // must fall inside the window.
    monthly->PolicyPromotionDateFrom = D(2024, 1, 10);
    monthly->PolicyPromotionDateTo = D(2024, 1, 12);
    monthly->PolicyPromotionRepeatType = "每月";
    auto otherBook = MakePolicy("OTHER", 1, "2002");
    for (auto *p : {nextWeek.get(), daily.get(), ended.get(), made.get(), monthly.get(),
                    otherBook.get()})
        dao->Insert(*p);

    auto valid = dao->FindValidByBook("1001");
    // Of the five policies of book 1001, ENDED, MADE and MONTHLY drop out. DAILY, audited on 10
    // June, comes before NEXTWEEK, audited on 1 June, although it was inserted later.
    ASSERT_EQ(valid->Count(), 2);
    EXPECT_EQ(valid->GetItems(0)->PolicyPromotionNo, "DAILY"); // latest audit first
    EXPECT_EQ(valid->GetItems(1)->PolicyPromotionNo, "NEXTWEEK");
    EXPECT_EQ(valid->GetItems(1)->GetPolicyPromotionDetailArray()->Count(), 1);
    EXPECT_EQ(dao->FindValidByBook("9999")->Count(), 0);
}

} // namespace
} // namespace promotionstest
