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

class OtherInoutTest : public RetailTest
{
protected:
    model::TOtherInout &Bill(const std::string &billNo,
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
        localdb::CoOtherInoutDao::Create(Session(), "Firebird")->Insert(*bill);
        m_bills.push_back(std::move(bill));
        return *m_bills.back();
    }

    static std::set<std::string> Numbers(const model::TOtherInoutArray &bills)
    {
        std::set<std::string> numbers;
        for (int i = 0; i < bills.Count(); ++i)
            numbers.insert(bills[i]->OtherInoutBillNo);
        return numbers;
    }

    std::vector<std::unique_ptr<model::TOtherInout>> m_bills;
};

TEST_F(OtherInoutTest, TheShiftsOwnBillsOnly)
{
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
    EXPECT_EQ(service->FindByShiftTable("1001", 7, "20240301", 9)->Count(), 0);

    const model::TOtherInout *first = (*bills)[0]->OtherInoutBillNo == "IO1" ? (*bills)[0] : (*bills)[1];
    EXPECT_TRUE(first->OtherInoutFlag);
    EXPECT_EQ(first->OtherInoutPaymentType, "现金");
    EXPECT_DOUBLE_EQ(first->OtherInoutMoney, 12.5);
    EXPECT_EQ(first->AccountBankNum, 3);
    EXPECT_EQ(first->PeekOtherInoutState()->Code, 1);
    EXPECT_EQ(first->OtherInoutPayNo, "PAY1");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", first->OtherInoutCreateTime),
              "2024-03-01 09:31:02");

    // what only the server answers stays refused locally
    EXPECT_THROW(service->ReadOrder("IO1"), std::exception);
    localdb::UnregisterLocalDbServices();
}

} // namespace
} // namespace retailtest
