// The coupon, coupon-issue and number-store tables on a real database.
#include "CouponsTest.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"

#include <gtest/gtest.h>

#include <set>

namespace couponstest {
namespace {

using CouponTableTest = CouponsTest;

// Runs the coupon, issue and number-store DAOs against a real database and checks what their
// writes leave in the columns and what their finders give back. Rows go in through the fixture's
// helpers or a DAO insert; raw SQL then shows the stored text, and a DAO read shows the record
// built from it. State passes between steps through the database, the records a test still holds
// and the fixture's clock, which moves only when a test sets it. Several reads rely on coupons
// being numbered in the order they were inserted.
TEST_F(CouponTableTest, CouponsAreNumberedWithinTheirIssueAndKeepTheWriteRules)
{
    StoreIssue("F1");
    StoreIssue("F2");
    std::vector<int> numbers;
    for (const char *code : {"A001", "A002", "A003"}) {
        auto coupon = MakeCoupon("F1", code);
        // No number is set beforehand, so Insert has to choose 1, 2 and 3 itself and hand back a
        // record that carries it.
        numbers.push_back(StoreCoupon(*coupon).TicketSendDetailNum);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    auto seven = MakeCoupon("F2", "B007");
    // A number given by the caller is kept even when it leaves a gap: F2 has no coupons 1 to 6.
    seven->TicketSendDetailNum = 7;
    EXPECT_EQ(StoreCoupon(*seven).TicketSendDetailNum, 7);
    auto next = MakeCoupon("F2", "B008");
    // The next number is one past the highest of the issue, 7 + 1 = 8. Counting F2's rows would
    // give 2, and going on from F1 would give 4.
    EXPECT_EQ(StoreCoupon(*next).TicketSendDetailNum, 8);

    // the order number: trimmed, its first 20 characters, never half a character
    auto longNo = MakeCoupon("F2", "B009");
    // Trimming has to come before the cut: the text is two blanks, 25 digits and a blank, and
    // cutting first would keep only 18 digits.
    longNo->TicketSendDetailOrderNo = "  1234567890123456789012345 ";
    StoreCoupon(*longNo);
    EXPECT_EQ(Text("SELECT ticket_send_detail_order_no FROM ticket_send_detail WHERE ticket_send_detail_print_num = 'B009'"),
              "12345678901234567890");
    // 22 characters go in and 20 come out. The limit counts characters, not bytes: in UTF-8 each
    // of these takes three bytes, so a cut at 20 bytes would end inside the seventh.
    EXPECT_EQ(localdb::CouponOrderNo("单号单号单号单号单号单号单号单号单号单号单号"), "单号单号单号单号单号单号单号单号单号单号");

    // the state goes in as its code text and name; the 64-bit action detail id as decimal text
    auto full = MakeCoupon("F2", "B010", 3);
    // 2^40 + 7 is 1099511627783, too large for 32 bits, so narrowing it on the way in or out would
    // show in the checks below.
    full->CouponActionDetailId = (std::int64_t{1} << 40) + 7;
    full->TicketSendDetailSendTime = At("2024-02-01 08:00:00");
    full->TicketSendDetailSendBranch = 9;
    // Blanks around the action id must survive the insert and the read, unlike those around the
    // order number.
    full->ActionId = " A1 ";
    StoreCoupon(*full);
    EXPECT_EQ(Text("SELECT coupon_action_detail_id FROM ticket_send_detail WHERE ticket_send_detail_print_num = 'B010'"),
              "1099511627783");
    EXPECT_EQ(Text("SELECT ticket_send_detail_code || '/' || ticket_send_detail_name FROM ticket_send_detail "
                   "WHERE ticket_send_detail_print_num = 'B010'"),
              "3/启用|已消费");
    // The key comes from the record because Insert numbered it: after 7, 8 and 9 this coupon is
    // number 10 of F2.
    auto read = Details()->Read("F2", full->TicketSendDetailNum);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->CouponActionDetailId, (std::int64_t{1} << 40) + 7);
    EXPECT_EQ(read->GetTicketSendDetailState()->Code, 3);
    EXPECT_EQ(read->ActionId, " A1 ");
    EXPECT_EQ(read->TicketSendDetailSendBranch, 9);
    EXPECT_EQ(core::DateTimeToStr(read->TicketSendDetailSendTime), core::DateTimeToStr(At("2024-02-01 08:00:00")));

    // a text that is no number reads 0; NULL send time, branch and valid start leave zero
    Exec("UPDATE ticket_send_detail SET coupon_action_detail_id = 'x', ticket_send_detail_send_time = NULL, "
         "ticket_send_detail_send_branch = NULL, ticket_send_detail_valid_start = NULL "
         "WHERE ticket_send_detail_print_num = 'B010'");
    // The record read earlier still holds the old values; only a new read shows the raw update.
    read = Details()->Read("F2", full->TicketSendDetailNum);
    EXPECT_EQ(read->CouponActionDetailId, 0);
    EXPECT_EQ(read->TicketSendDetailSendBranch, 0);
    EXPECT_EQ(read->TicketSendDetailSendTime.Value(), 0);
    EXPECT_EQ(read->TicketSendDetailValidStart.Value(), 0);

    // a NULL sync flag reads false (the column allows NULL here to show the read rule)
    Exec("ALTER TABLE ticket_send_detail ALTER ticket_send_detail_sync_flag DROP NOT NULL");
    Exec("UPDATE ticket_send_detail SET ticket_send_detail_sync_flag = NULL WHERE ticket_send_detail_print_num = 'A001'");
    EXPECT_FALSE(Details()->Read("F1", 1)->TicketSendDetailSyncFlag);
    // Three coupons of F1 and four of F2, B007 to B010.
    EXPECT_EQ(Details()->FindAll().size(), 7u);
    EXPECT_EQ(Details()->FindByTicketSend(*MakeIssue()).size(), 0u);
    model::TTicketSend f1;
    // The lookup needs nothing but the key, so the other fields stay unset.
    f1.TicketSendFid = "F1";
    EXPECT_EQ(Details()->FindByTicketSend(f1).size(), 3u);
}

// The branch column may hold XML or a JSON list, and a read turns either into the same kind of
// branch array. The coupons are read back by the numbers 1 to 3 that their insert order gives
// them.
TEST_F(CouponTableTest, BranchTextsAndTypeCodesAreReadAsTheRecordWantsThem)
{
    StoreIssue("F1");
    model::TAppliedBranchArray branches;
    branches.Add()->AppliedBranchNum = 5;
    auto xml = MakeCoupon("F1", "X1");
    xml->TicketSendDetailBranch = paramdocs::TAppliedBranchXMLSerializable::Serialize(branches);
    auto json = MakeCoupon("F1", "J1");
    json->TicketSendDetailBranch = R"({"javaClass":"java.util.ArrayList","list":[3,4]})";
    auto none = MakeCoupon("F1", "N1");
    // Only the code is emptied; the type text from MakeCoupon stays, and the read falls back to
    // it.
    none->TicketSendDetailTypeCode = "";
    StoreCoupon(*xml);
    StoreCoupon(*json);
    StoreCoupon(*none);

    auto readXml = Details()->Read("F1", 1);
    ASSERT_TRUE(readXml->PeekAppliedBranchArray());
    ASSERT_EQ(readXml->PeekAppliedBranchArray()->Count(), 1);
    EXPECT_EQ(readXml->PeekAppliedBranchArray()->GetItems(0)->AppliedBranchNum, 5);
    auto readJson = Details()->Read("F1", 2);
    ASSERT_TRUE(readJson->PeekAppliedBranchArray());
    ASSERT_EQ(readJson->PeekAppliedBranchArray()->Count(), 2);
    EXPECT_EQ(readJson->PeekAppliedBranchArray()->GetItems(1)->AppliedBranchNum, 4);
    auto readNone = Details()->Read("F1", 3);
    // Without a branch text there is no array at all, not an empty one, so a caller has to check
    // for null.
    EXPECT_EQ(readNone->PeekAppliedBranchArray(), nullptr);
    // an empty type code takes the type, and such a coupon never goes up: the WARN line says so
    EXPECT_EQ(readNone->TicketSendDetailTypeCode, "代金券");
    auto unsynced = Details()->FindUnsyncedByBook("1001");
    // None of the three is uploaded, but N1 is held back, which leaves two. The count is asserted
    // first because the loop would pass on an empty list.
    ASSERT_EQ(unsynced->Count(), 2);
    for (int i = 0; i < unsynced->Count(); ++i) {
        EXPECT_NE(unsynced->GetItems(i)->TicketSendDetailPrintNum, "N1");
        // MakeCoupon sets no book on the coupon, so the finder must have filled it in.
        EXPECT_EQ(unsynced->GetItems(i)->SystemBookCode, "1001");
    }
    EXPECT_NE(LogText().find("1 张 [N1]"), std::string::npos) << LogText();
}

TEST_F(CouponTableTest, FindersKeepToTheBookTheStateTheDayAndTheUploadFlag)
{
    StoreIssue("F1");
    StoreIssue("F9", "9009");
    // today is 2024-03-01: valid to midnight today counts, to yesterday 23:59:59 does not
    struct Case
    {
        const char *Code;
        // 1 is enabled, 3 consumed and 5 voided; only 1 passes as valid in the two searches below.
        int State;
        const char *ValidTo;
        // An uploaded coupon drops out of the card search but stays in the range search, as C05
        // shows.
        bool Synced;
        // Expected from the search over C01 to C05, both ends included.
        bool InRange;
        // Expected from the card search, which knows no code range and so finds C99 too.
        bool OnCard;
    };
    // C01 would be lost if its date were compared with the clock's 09:30:15 rather than with the
    // start of the day.
    const Case cases[] = {
        {"C01", 1, "2024-03-01 00:00:00", false, true, true},
        {"C02", 1, "2024-02-29 23:59:59", false, false, false},
        {"C03", 3, "2024-03-31 00:00:00", false, false, false},
        {"C04", 5, "2024-03-31 00:00:00", false, false, false},
        {"C05", 1, "2024-03-31 00:00:00", true, true, false},
        {"C99", 1, "2024-03-31 00:00:00", false, false, true}, // outside the range
    };
    for (const Case &c : cases) {
        auto coupon = MakeCoupon("F1", c.Code, c.State);
        coupon->TicketSendDetailValidDate = At(c.ValidTo);
        coupon->TicketSendDetailSyncFlag = c.Synced;
        coupon->TicketSendDetailCardNum = 42;
        coupon->TicketSendDetailBarCode = std::string("BAR-") + c.Code;
        StoreCoupon(*coupon);
    }
    // Same print number, bar code, card and UUID as the first coupon of F1; only the book of its
    // issue tells them apart.
    auto other = MakeCoupon("F9", "C01");
    other->TicketSendDetailCardNum = 42;
    other->TicketSendDetailBarCode = "BAR-C01";
    StoreCoupon(*other);

    auto codes = [](const model::TTicketSendDetailArray &found) {
        std::set<std::string> result;
        for (int i = 0; i < found.Count(); ++i)
            result.insert(found.GetItems(i)->TicketSendDetailPrintNum);
        return result;
    };
    std::set<std::string> inRange;
    std::set<std::string> onCard;
    for (const Case &c : cases) {
        if (c.InRange)
            inRange.insert(c.Code);
        if (c.OnCard)
            onCard.insert(c.Code);
    }
    EXPECT_EQ(codes(*Details()->FindValidByPrintNumRange("1001", "C01", "C05")), inRange);
    auto card = Details()->FindValidByCard("1001", 42);
    EXPECT_EQ(codes(*card), onCard);
    EXPECT_EQ(card->GetItems(0)->SystemBookCode, "1001");
    // the book is the issue's book
    auto bar = Details()->FindByBarCode("1001", "BAR-C01");
    ASSERT_EQ(bar->Count(), 1);
    EXPECT_EQ(bar->GetItems(0)->TicketSendFid, "F1");
    EXPECT_EQ(Details()->FindByPrintNum("9009", "C01")->Count(), 1);
    // UUID-C01 is stored under both issues, so the lookup uses one that is stored once.
    EXPECT_EQ(Details()->ReadByUuid("UUID-C03")->TicketSendDetailPrintNum, "C03");
    EXPECT_EQ(Details()->ReadByUuid("UUID-none"), nullptr);
    // the greatest code of the prefix, across books; empty when none
    EXPECT_EQ(Details()->FindMaxPrintNum("C0"), "C05");
    EXPECT_EQ(Details()->FindMaxPrintNum("C"), "C99");
    EXPECT_EQ(Details()->FindMaxPrintNum("Z"), "");
    // the sync flag alone is written
    auto first = Details()->Read("F1", 1);
    first->TicketSendDetailSyncFlag = true;
    // This change must not reach the row: the check below still finds C01, next to -1 for the flag
    // now set.
    first->TicketSendDetailPrintNum = "CHANGED";
    Details()->UpdateSyncFlag(*first);
    EXPECT_EQ(Text("SELECT ticket_send_detail_print_num || '/' || ticket_send_detail_sync_flag FROM "
                   "ticket_send_detail WHERE ticket_send_fid = 'F1' AND ticket_send_detail_num = 1"),
              "C01/-1");
}

// Voiding goes by order number and changes the state code, the state name and the sync flag
// together. The coupon of the other order shows that nothing else is touched.
TEST_F(CouponTableTest, CouponsOfAnOrderAreVoidedAndFoundByTheirOrder)
{
    StoreIssue("F1");
    for (const char *code : {"V1", "V2", "V3"}) {
        auto coupon = MakeCoupon("F1", code);
        // Wrapping the code in a string compares the text; two plain pointers would compare
        // addresses.
        coupon->TicketSendDetailPreOrderNo = std::string(code) == "V3" ? "ORDER-Y" : "ORDER-X";
        // Starting as uploaded makes the 0 found later proof that voiding cleared the flag.
        coupon->TicketSendDetailSyncFlag = true;
        StoreCoupon(*coupon);
    }
    // The second pass shows that voiding the same order again leaves the same result.
    for (int pass = 0; pass < 2; ++pass) {
        Details()->UpdateVoidedByPreOrderNo("ORDER-X");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send_detail WHERE ticket_send_detail_code = '5' AND "
                         "ticket_send_detail_name = '启用|作废' AND ticket_send_detail_sync_flag = 0"),
                  2);
    }
    EXPECT_EQ(Text("SELECT ticket_send_detail_code FROM ticket_send_detail WHERE ticket_send_detail_print_num = 'V3'"),
              "1");
    // The order number alone selects: F1 belongs to 1001, yet asking for 9009 finds both coupons
    // and puts 9009 on them.
    auto found = Details()->FindByPreOrderNo("9009", "ORDER-X");
    ASSERT_EQ(found->Count(), 2);
    EXPECT_EQ(found->GetItems(0)->SystemBookCode, "9009");
    EXPECT_EQ(found->GetItems(1)->GetTicketSendDetailState()->Code, 5);
}

TEST_F(CouponTableTest, IssuesGetKeysAreFoundByActionAndBranchAndFlagOnlyTheirFlag)
{
    auto blank = MakeIssue();
    // A key of blanks counts as no key, so Insert replaces it just as it fills an empty one.
    blank->TicketSendFid = "   ";
    auto empty = MakeIssue();
    Sends()->Insert(*blank);
    Sends()->Insert(*empty);
    // Insert writes the generated key back into the record, which the expected set further down
    // needs as well.
    for (const std::string &key : {blank->TicketSendFid, empty->TicketSendFid}) {
        EXPECT_EQ(key.size(), 32u);
        EXPECT_EQ(key.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos) << key;
    }
    EXPECT_NE(blank->TicketSendFid, empty->TicketSendFid);

    auto action = MakeIssue();
    action->TicketSendFid = "FA";
    action->ActionId = "A1";
    Sends()->Insert(*action);
    ASSERT_TRUE(Sends()->ReadByActionId("A1"));
    EXPECT_EQ(Sends()->ReadByActionId("A1")->TicketSendFid, "FA");
    EXPECT_EQ(Sends()->ReadByActionId("A2"), nullptr);

    // Each of these three misses the search for 1001, branch 7, on one point: the branch, the flag
    // or the book.
    StoreIssue("F-OTHER-BRANCH", "1001", 8);
    StoreIssue("F-SENT", "1001", 7, true);
    StoreIssue("F-OTHER-BOOK", "9009", 7);
    std::set<std::string> unsynced;
    auto found = Sends()->FindUnsyncedByBranch("1001", 7);
    for (int i = 0; i < found->Count(); ++i)
        unsynced.insert(found->GetItems(i)->TicketSendFid);
    EXPECT_EQ(unsynced, (std::set<std::string>{blank->TicketSendFid, empty->TicketSendFid, "FA"}));

    // the flag alone is written, whatever else the record says
    action->TicketSendSyncFlag = true;
    action->TicketSendMan = "李四";
    action->TicketSendMoney = 99;
    Sends()->UpdateSyncFlag(*action);
    auto stored = Sends()->Read("FA");
    EXPECT_TRUE(stored->TicketSendSyncFlag);
    EXPECT_EQ(stored->TicketSendMan, "张三");
    EXPECT_DOUBLE_EQ(stored->TicketSendMoney, 30);
    // Update trims the action id that Insert wrote as it was
    stored->ActionId = " A1 ";
    Sends()->Update(*stored);
    EXPECT_EQ(Text("SELECT action_id FROM ticket_send WHERE ticket_send_fid = 'FA'"), "A1");
}

TEST_F(CouponTableTest, TheNumberStoreHandsOutTheOldestUnusedNumbersAndMarksThemUsed)
{
    // an empty store runs low; 100 unused numbers do not; one used, and they do
    EXPECT_TRUE(Store()->IsRunningLow());
    // N1000 to N1099 make exactly 100 unused numbers; marking one used leaves 99, which is already
    // low.
    for (int i = 0; i < 100; ++i)
        StoreNumber("N" + std::to_string(1000 + i), "2024-02-01 00:00:00");
    EXPECT_FALSE(Store()->IsRunningLow());
    Store()->MarkUsed("N1000");
    EXPECT_TRUE(Store()->IsRunningLow());
    // Clears the N numbers so that the counts below see the P numbers only.
    Exec("DELETE FROM ticket_store");

    // Creation order and business day disagree on purpose: P0 is the oldest by creation but has
    // the latest day, so a page sorted by day would not start with it.
    StoreNumber("P5", "2024-02-05 00:00:00", 0, "20240106");
    StoreNumber("P1", "2024-02-01 00:00:00", 0, "20240104");
    StoreNumber("P3", "2024-02-03 00:00:00", 0, "20240105");
    StoreNumber("P2", "2024-02-02 00:00:00", 1, "20240101");
    StoreNumber("P4", "2024-02-04 00:00:00", 0, "20240105");
    StoreNumber("P0", "2024-01-01 00:00:00", 0, "20240107");
    // P2 is older than P3 but used, so the page skips it and still fills up to three.
    auto page = Store()->FindUnusedPage(3);
    ASSERT_EQ(page->Count(), 3);
    EXPECT_EQ(page->GetItems(0)->TicketPrintNum, "P0");
    EXPECT_EQ(page->GetItems(1)->TicketPrintNum, "P1");
    EXPECT_EQ(page->GetItems(2)->TicketPrintNum, "P3");
    EXPECT_EQ(Store()->FindUnusedPage(0)->Count(), 0);
    EXPECT_EQ(Store()->FindUnusedPage(-1)->Count(), 0);
    EXPECT_EQ(Store()->FindUnused()->Count(), 5);

    // used twice: still used, with the later time; an unknown number changes nothing
    Store()->MarkUsed("P4");
    // The DAO made by the next Store() call gets this same clock, so the second mark is stamped
    // 10:00:00 instead of 09:30:15.
    clock->Set(At("2024-03-01 10:00:00"));
    Store()->MarkUsed("P4");
    Store()->MarkUsed("NOT-STORED");
    auto p4 = Store()->Read("P4");
    EXPECT_EQ(p4->UsedFlag, 1);
    EXPECT_EQ(core::DateTimeToStr(p4->OperatorTime), core::DateTimeToStr(At("2024-03-01 10:00:00")));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_store"), 6);

    // the unused numbers of that day and earlier go; later days and used numbers stay
    Store()->DeleteUnusedByBizday("20240105");
    std::set<std::string> left;
    auto all = Store()->FindAll();
    for (int i = 0; i < all->Count(); ++i)
        left.insert(all->GetItems(i)->TicketPrintNum);
    EXPECT_EQ(left, (std::set<std::string>{"P0", "P2", "P4", "P5"}));

    // an insert stores the clock's now, whatever the record says; Update keeps the business day
    model::TTicketStore fresh;
    fresh.TicketPrintNum = "Q1";
    fresh.CreateTime = At("2023-03-01 00:00:00");
    fresh.ShiftTableBizday = "20240301";
    Store()->Insert(fresh);
    // The clock was moved to 10:00:00 above, so that is the time stored, not the 2023 one.
    EXPECT_EQ(Text("SELECT CAST(create_time AS VARCHAR(30)) FROM ticket_store WHERE ticket_print_num = 'Q1'"),
              "2024-03-01 10:00:00.0000");
    // Update ignores the new day but does write the used flag, hence 20240301/1 below.
    fresh.ShiftTableBizday = "20991231";
    fresh.UsedFlag = 1;
    Store()->Update(fresh);
    EXPECT_EQ(Text("SELECT shift_table_bizday || '/' || used_flag FROM ticket_store WHERE ticket_print_num = 'Q1'"),
              "20240301/1");
}

} // namespace
} // namespace couponstest
