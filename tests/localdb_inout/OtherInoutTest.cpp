// The other in/out bills of one shift, on the real database: only the shift's own bills (not
// those of a neighbouring shift, another business day, branch or tenant), every column read
// back as written, and the local service the factory hands out.
#include "RetailTest.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/inout/OtherInoutFBDao.h"
#include "services/checkorder.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

#include <set>

namespace retailtest {
namespace {

// Stores other in/out bills in a real database and checks which of them the local service accepts
// and gives back for a shift. One test saves through the service, which first looks at the bill's
// shift row; the other inserts through the DAO, which needs no such row, and then reads through
// the service. In both, the local services are registered before one is asked for. The helpers
// build complete bills and shift rows, so a case names only the values that matter to it.
class OtherInoutTest : public RetailTest
{
protected:
    // Builds a bill without storing it, so a test can still change it or offer it to Save. Two
    // bills made with the same arguments are equal, which the case of the repeated number uses.
    static std::unique_ptr<model::TOtherInout> NewBill(const std::string &billNo,
                                                       const std::string &bizday,
                                                       int shiftNum,
                                                       int branchNum = 7,
                                                       const std::string &book = "1001")
    {
        auto bill = std::make_unique<model::TOtherInout>();
        bill->OtherInoutBillNo = billNo;
        bill->SystemBookCode = book;
        bill->BranchNum = branchNum;
        bill->OtherInoutFlag = true;
        bill->OtherInoutKind = "杂项";
        bill->OtherInoutDepartment = "前台";
        bill->OtherInoutDate = core::EncodeDate(2024, 3, 1);
        bill->OtherInoutPaymentType = "现金";
        bill->OtherInoutMoney = 12.5;
        bill->OtherInoutOperator = "收银员";
        bill->OtherInoutCreator = "收银员";
        bill->OtherInoutCreateTime = core::StrToDateTime("2024-03-01 09:31:02");
        (void)bill->SetOtherInoutState(model::MakeState(1, "制单"));
        bill->AccountBankNum = 3;
        bill->OtherInoutShiftTableNum = shiftNum;
        bill->OtherInoutBizday = bizday;
        bill->OtherInoutMachine = "T-1";
        bill->OtherInoutPaidMoney = 12.5;
        bill->OtherInoutPayNo = "PAY1";
        return bill;
    }

    // Writes through the DAO and so passes by the shift check of the service's Save. The reference
    // returned stays good while the fixture lives, because m_bills owns the bill.
    model::TOtherInout &Bill(const std::string &billNo,
                             const std::string &bizday,
                             int shiftNum,
                             int branchNum = 7,
                             const std::string &book = "1001")
    {
        auto bill = NewBill(billNo, bizday, shiftNum, branchNum, book);
        localdb::CoOtherInoutDao::Create(Session(), "Firebird")->Insert(*bill);
        m_bills.push_back(std::move(bill));
        return *m_bills.back();
    }

    // A set makes the comparison independent of the order in which the bills come back.
    static std::set<std::string> Numbers(const model::TOtherInoutArray &bills)
    {
        std::set<std::string> numbers;
        for (int i = 0; i < bills.Count(); ++i)
            numbers.insert(bills[i]->OtherInoutBillNo);
        return numbers;
    }

    //! A shift row of branch 7 of tenant "1001", open or closed.
    void AddShift(const std::string &bizday, int shiftNum, bool closed)
    {
        // The closed flag is stored as -1 or 0. The hand-over mark starts at 0, so any other value
        // found later was written by Save.
        Exec("INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, "
             "shift_table_bizday, shift_table_biz_date, shift_table_start, shift_table_user_num, "
             "shift_table_user_code, shift_table_user_name, shift_table_closed, "
             "shift_table_synchronized, shift_table_need_carry, shift_table_carried, "
             "shift_table_terminal_id) VALUES ('1001', 7, "
             + std::to_string(shiftNum) + ", '" + bizday + "', '2024-03-01', '2024-03-01 08:00:00', "
             "1, 'U1', '收银员', " + (closed ? "-1" : "0") + ", 0, 0, 0, 'T-1')");
    }

    // Looks by shift number alone, so a test must not add two shifts of the same number.
    long long NeedCarry(int shiftNum)
    {
        return Scalar("SELECT shift_table_need_carry FROM shift_table WHERE shift_table_num = "
                      + std::to_string(shiftNum));
    }

    // Holding pointers keeps each bill at its address when the vector grows, so references from
    // earlier Bill calls remain valid.
    std::vector<std::unique_ptr<model::TOtherInout>> m_bills;
};

// A new bill goes in with its open shift marked for hand-over; a closed or missing shift and a
// number already stored are refused and write nothing.
TEST_F(OtherInoutTest, SaveStoresANewBillOnlyInItsOpenShift)
{
    AddShift("20240301", 1, false);
    AddShift("20240301", 2, true);
    localdb::RegisterLocalDbServices();
    auto service = localdb::NewLocalService<services::IOtherInoutService>();
    ASSERT_NE(service, nullptr);

    // The const holds for the pointer only; the bill itself can still be changed.
    const auto bill = NewBill("IO1", "20240301", 1);
    bill->OtherInoutSyncFlag = false;
    const auto saved = service->Save(bill.get());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->OtherInoutBillNo, "IO1");
    EXPECT_NE(NeedCarry(1), 0) << "the shift now needs a hand-over";
    // Reading back through the service shows that the row was written, not just that Save returned
    // a record.
    auto stored = service->FindByShiftTable("1001", 7, "20240301", 1);
    ASSERT_EQ(stored->Count(), 1);
    EXPECT_FALSE((*stored)[0]->OtherInoutSyncFlag);
    EXPECT_DOUBLE_EQ((*stored)[0]->OtherInoutMoney, 12.5);

    struct Case
    {
        const char *name;
        std::unique_ptr<model::TOtherInout> bill;
        // The exact message expected; null means that any exception will do.
        const char *text;
    };
    // The second case names a day without a shift row, and a missing shift gives the same message
    // as a closed one. The third repeats IO1 in the open shift, so only its number can stop it.
    Case cases[] = {
        {"closed shift", NewBill("IO2", "20240301", 2), "当前班次已关闭，不允许业务操作，请开启新的班次！"},
        {"missing shift", NewBill("IO3", "20240302", 1), "当前班次已关闭，不允许业务操作，请开启新的班次！"},
        {"number already stored", NewBill("IO1", "20240301", 1), nullptr},
    };
    for (const Case &c : cases) {
        // A Save that does not throw reaches the failure line, which records the case by name and
        // lets the others still run.
        try {
            service->Save(c.bill.get());
            ADD_FAILURE() << c.name << ": saved";
        } catch (const std::exception &e) {
            if (c.text) {
                EXPECT_STREQ(e.what(), c.text) << c.name;
            }
        }
    }
    EXPECT_EQ(service->FindByShiftTable("1001", 7, "20240301", 2)->Count(), 0);
    EXPECT_EQ(service->FindByShiftTable("1001", 7, "20240302", 1)->Count(), 0);
    // Still one bill: the repeated IO1 neither added a row nor removed the first.
    EXPECT_EQ(service->FindByShiftTable("1001", 7, "20240301", 1)->Count(), 1);
    EXPECT_EQ(NeedCarry(2), 0) << "a refused bill leaves its shift as it was";
    // A null bill has to end in an exception too.
    EXPECT_THROW(service->Save(nullptr), std::exception);
}

TEST_F(OtherInoutTest, TheShiftsOwnBillsOnly)
{
    // IO1 and IO2 share all four parts of the search key. IO3 to IO6 each differ from them in just
    // one part: shift number, day, branch or tenant.
    Bill("IO1", "20240301", 1);
    Bill("IO2", "20240301", 1).OtherInoutFlag = false;
    Bill("IO3", "20240301", 2);          // the next shift
    Bill("IO4", "20240229", 1);          // same number, the day before
    Bill("IO5", "20240301", 1, 8);       // another branch
    Bill("IO6", "20240301", 1, 7, "1002"); // another tenant

    localdb::RegisterLocalDbServices();
    auto service = localdb::NewLocalService<services::IOtherInoutService>();
    ASSERT_NE(service, nullptr);
    auto bills = service->FindByShiftTable("1001", 7, "20240301", 1);
    EXPECT_EQ(Numbers(*bills), (std::set<std::string>{"IO1", "IO2"}));
    // A shift without bills gives an empty list, not null.
    EXPECT_EQ(service->FindByShiftTable("1001", 7, "20240301", 9)->Count(), 0);

    // The order of the two bills is not relied on, so IO1 is picked out by number before its
    // columns are checked.
    const model::TOtherInout *first = (*bills)[0]->OtherInoutBillNo == "IO1" ? (*bills)[0] : (*bills)[1];
    EXPECT_TRUE(first->OtherInoutFlag);
    EXPECT_EQ(first->OtherInoutPaymentType, "现金");
    EXPECT_DOUBLE_EQ(first->OtherInoutMoney, 12.5);
    EXPECT_EQ(first->AccountBankNum, 3);
    EXPECT_EQ(first->PeekOtherInoutState()->Code, 1);
    EXPECT_EQ(first->OtherInoutPayNo, "PAY1");
    // Compared as text down to the second, so a column that kept only the date would show up here.
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", first->OtherInoutCreateTime),
              "2024-03-01 09:31:02");

    // what only the server answers stays refused locally
    EXPECT_THROW(service->ReadOrder("IO1"), std::exception);
    localdb::UnregisterLocalDbServices();
}

} // namespace
} // namespace retailtest
