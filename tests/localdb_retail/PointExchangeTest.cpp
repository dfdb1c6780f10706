// The point-exchange table and the JSON definitions the retail parameter service reads,
// with the till's own readers on a fresh upgraded database.
#include "RetailTest.h"
#include "localdb/retail/CouponTypeTicketFBDao.h"
#include "localdb/retail/LocalRetailParamService.h"
#include "localdb/retail/PosPointExchangeFBDao.h"
#include "localdb/retail/RetailParamReaders.h"

#include <algorithm>
#include <vector>

namespace retailtest {
namespace {

// Works on one database from two sides: the tests write rows with the DAOs and read them back
// through the service, or the other way round.
class PointExchangeTest : public RetailTest
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        localdb::TTicketParamTill till;
        till.TenantCode = "1001";
        till.BranchNum = 7;
        // The service gets its readers, the identity of the till and the connection pool; the till
        // is tenant 1001, branch 7, matching the rows the tests store.
        service = std::make_unique<localdb::TLocalRetailParamService>(
            std::make_shared<localdb::TRetailParamReaders>(), till, pool.get());
    }

    // The code also goes into the JSON text: E1 gives pointConvertNum "E1" with pointConvertValue
    // 100, so the texts of two rows differ.
    static std::unique_ptr<model::TPosPointExchange>
    Exchange(const std::string &code, const std::string &book, const std::string &name)
    {
        auto row = std::make_unique<model::TPosPointExchange>();
        row->PosPointExchangeCode = code;
        row->SystemBookCode = book;
        row->PosPointExchangeName = name;
        row->PosPointExchangeValue = R"({"pointConvertNum":")" + code + R"(","pointConvertValue":100})";
        return row;
    }

    // Lists the table as "book/code/name" and sorts it, so comparisons don't depend on the order
    // in which the rows are read.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> rows;
        auto all = localdb::TPosPointExchangeFBDao(Session(), "Firebird").FindAll();
        for (int i = 0; i < all->Count(); ++i)
            rows.push_back(all->GetItems(i)->SystemBookCode + "/" + all->GetItems(i)->PosPointExchangeCode
                           + "/" + all->GetItems(i)->PosPointExchangeName);
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::unique_ptr<localdb::TLocalRetailParamService> service;
};

TEST_F(PointExchangeTest, TheTableKeepsOneDefinitionPerCode)
{
    auto dao = localdb::CoPosPointExchangeDao::Create(Session(), "Firebird");
    ASSERT_NE(dao, nullptr);
    // A database kind with no DAO for this table gives null instead of an error, so callers have
    // to check the result.
    EXPECT_EQ(localdb::CoPosPointExchangeDao::Create(Session(), "MSSQL"), nullptr);

    auto first = Exchange("E1", "1001", " 毛巾 ");
    // Insert returns a reference to the very record it was given, not to a copy.
    EXPECT_EQ(&dao->Insert(*first), first.get());
    EXPECT_TRUE(dao->Exists("E1"));
    EXPECT_FALSE(dao->Exists("E2"));
    auto read = dao->Read("E1");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->PosPointExchangeName, "毛巾");
    EXPECT_EQ(read->PosPointExchangeValue, first->PosPointExchangeValue);
    // The blanks around the name are stored as given; the trimmed name seen above is made on
    // reading.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_point_exchange WHERE point_exchange_name = ' 毛巾 '"), 1);

    first->PosPointExchangeName = "浴巾";
    first->SystemBookCode = "2002";
    // The row is found by its code alone. The book changes from 1001 to 2002 here, and E1 is still
    // updated, not added a second time.
    dao->SaveOrUpdate(*first);
    dao->SaveOrUpdate(*Exchange("E2", "1001", "水杯"));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1001/E2/水杯", "2002/E1/浴巾"}));

    dao->Refresh(read);
    EXPECT_EQ(read->PosPointExchangeName, "浴巾");
    dao->Delete(*read);
    // Refresh clears the caller's pointer when the row has gone, so the record must not be used
    // afterwards without a check. Delete has to come first, since it needs the record.
    dao->Refresh(read);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(dao->Read("E1"), nullptr);
    dao->DeleteAll();
    EXPECT_EQ(dao->FindAll()->Count(), 0);
}

TEST_F(PointExchangeTest, ADownloadReplacesEveryTenantsRowsOrNothing)
{
    auto dao = localdb::CoPosPointExchangeDao::Create(Session(), "Firebird");
    dao->Insert(*Exchange("OLD1", "1001", "旧一"));
    dao->Insert(*Exchange("OLD2", "2002", "旧二"));

    // a failing second insert (a code longer than the column) leaves the old rows
    model::TPosPointExchangeArray failing;
    failing.Add(Exchange("N1", "", "新一"));
    failing.Add(Exchange(std::string(150, 'X'), "", "太长"));
    // N1 is valid and comes before the entry that fails, yet it must not remain either: the
    // removal of the old rows and the inserts stand or fall together.
    EXPECT_ANY_THROW(service->SaveOrUpdatePosPointExchanges("1001", &failing));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1001/OLD1/旧一", "2002/OLD2/旧二"}));

    model::TPosPointExchangeArray download;
    download.Add(Exchange("N1", "9999", "新一"));
    download.Add(Exchange("N2", "", "新二"));
    // The tenant of the call overrides the book in the entries, so both "9999" and the empty one
    // are stored as 1001. The old row of tenant 2002 disappears too, because the replacement
    // covers the whole table.
    service->SaveOrUpdatePosPointExchanges("1001", &download);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1001/N1/新一", "1001/N2/新二"}));
}

TEST_F(PointExchangeTest, StoredDefinitionsComeBackAsTheirParameters)
{
    model::TCouponTypeTicket coupon;
    coupon.SystemBookCode = "1001";
    coupon.CouponTypeId = "T1";
    coupon.CouponTypeName = "折扣券";
    // For this category the field names don't match their use: ticketLimitMoney 9 becomes the
    // discount rate, and ticketDiscountLimitMoney 50 becomes the money limit.
    coupon.CouponTypeValue = R"({"ticketName":" 九折券 ","ticketCode":"T1","ticketCategory":"消费折扣券",)"
                             R"("ticketLimitMoney":9,"ticketDiscountLimitMoney":50,"branchNums":{"list":[7]}})";
    localdb::TCouponTypeTicketFBDao(Session(), "Firebird").Save(coupon);
    auto tickets = service->LoadTicketParam("1001");
    ASSERT_EQ(tickets->Count(), 1);
    const model::TTicketParam *ticket = tickets->GetItems(0);
    EXPECT_EQ(ticket->TicketName, "九折券");
    // The text has no amount for the ticket, and the result is still 1.
    EXPECT_EQ(ticket->TicketAmount, 1);
    EXPECT_EQ(ticket->TicketDiscountRate, 9);
    EXPECT_EQ(ticket->TicketLimitMoney, 50);
    ASSERT_NE(ticket->PeekAppliedBranchArray(), nullptr);
    EXPECT_EQ(ticket->PeekAppliedBranchArray()->GetItems(0)->AppliedBranchNum, 7);

    model::TPosPaymentType payment;
    payment.SystemBookCode = "1001";
    payment.PosPaymentTypeCode = "01";
    payment.PosPaymentTypeValue = R"({"paymentTypeCode":"01","paymentTypeName":"现金","enableEjectCashBox":true})";
    localdb::TPosPaymentTypeFBDao(Session(), "Firebird").Save(payment);
    // The record is reused with a new code, so the second Save adds a row instead of clashing with
    // 01.
    payment.PosPaymentTypeCode = "02";
    payment.PosPaymentTypeValue = "not json";
    localdb::TPosPaymentTypeFBDao(Session(), "Firebird").Save(payment);
    auto params = service->LoadPosPaymentTypeParam("1001");
    // Two rows are stored but one comes back: a definition that can't be parsed is left out and
    // does not make the load fail.
    ASSERT_EQ(params->Count(), 1);
    EXPECT_EQ(params->GetItems(0)->PaymentTypeName, "现金");
    // The text gives neither a sequence nor a setting for other expenses, so 999 and true are the
    // defaults for missing fields.
    EXPECT_EQ(params->GetItems(0)->PaymentTypeSequence, 999);
    EXPECT_TRUE(params->GetItems(0)->EnableOpenCashDraw);
    EXPECT_TRUE(params->GetItems(0)->AllowOtherExpenses);
}

} // namespace
} // namespace retailtest
