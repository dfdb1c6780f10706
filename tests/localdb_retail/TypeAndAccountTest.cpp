/*
 * Exercises the DAOs for coupon types, payment types and bank accounts, and the account service on
 * top of the last one. The coupon and account tests build their rows with the helpers above them,
 * write them through a DAO and read them back to show what is trimmed, dropped or left alone. The
 * final test goes through the service, whose synchronisation stores a digest that decides whether
 * a later download is applied.
 */
#include "RetailTest.h"
#include "localdb/retail/AccountBankFBDao.h"
#include "localdb/retail/CouponTypeTicketFBDao.h"
#include "localdb/retail/LocalAccountBankService.h"
#include "model/sync.h"

namespace retailtest {
namespace {

class TypeAndAccountTest : public RetailTest
{
};

std::unique_ptr<model::TCouponTypeTicket> Coupon(const std::string &id, const char *time)
{
    auto c = std::make_unique<model::TCouponTypeTicket>();
    c->CouponTypeId = id;
    c->SystemBookCode = "1001";
    c->CouponTypeValue = "{\"id\":1}";
    c->CouponTypeName = "券";
    c->UpdateAt = At(time);
    return c;
}

TEST_F(TypeAndAccountTest, CouponTypesKeepTheirKeysAsGiven)
{
    localdb::TCouponTypeTicketFBDao dao(Session(), "Firebird");
    // With no rows the last edit time is the zero date, not an error.
    EXPECT_EQ(dao.FindLastEditTime("1001").Value(), 0.0);
    dao.Save(*Coupon(" C1 ", "2025-01-28 14:05:00.750"));
    dao.Save(*Coupon("C2", "2025-02-01 00:00:00"));

    // The key keeps its blanks in the table, so "C1" does not find it. The object read back has
    // the trimmed id, and that id cannot be used to look the row up again.
    EXPECT_FALSE(dao.Read("C1"));
    auto padded = dao.Read(" C1 ");
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->CouponTypeId, "C1");
    EXPECT_EQ(padded->SystemBookCode, ""); // never read back
    // The 750 milliseconds are gone after reading; times come back at whole seconds.
    EXPECT_EQ(padded->UpdateAt, At("2025-01-28 14:05:00"));
    EXPECT_EQ(dao.FindLastEditTime("1001"), At("2025-02-01 00:00:00"));

    auto changed = Coupon("C2", "2025-03-01 00:00:00");
    changed->CouponTypeName = "新券";
    dao.SaveOrUpdate(*changed);
    EXPECT_EQ(dao.Read("C2")->CouponTypeName, "新券");
    EXPECT_TRUE(dao.Read(" C1 "));
    // The argument does not narrow the deletion: the rows belong to 1001, yet none is left after
    // passing "other".
    dao.DeleteAll("other");
    EXPECT_EQ(dao.FindAll()->Count(), 0);
}

TEST_F(TypeAndAccountTest, PaymentTypesReadTheirTenant)
{
    localdb::TPosPaymentTypeFBDao dao(Session(), "Firebird");
    model::TPosPaymentType type;
    type.PosPaymentTypeCode = "P1";
    type.SystemBookCode = "1001";
    type.PosPaymentTypeName = "现金";
    // The trailing blank is there to show that the value comes back trimmed.
    type.PosPaymentTypeValue = "{} ";
    dao.Save(type);
    auto back = dao.Read("P1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SystemBookCode, "1001");
    EXPECT_EQ(back->PosPaymentTypeValue, "{}");
    type.PosPaymentTypeName = "储值卡";
    dao.SaveOrUpdate(type);
    // One row after Save and SaveOrUpdate with the same code: the second call updated it.
    EXPECT_EQ(dao.FindAll()->Count(), 1);
    EXPECT_EQ(dao.Read("P1")->PosPaymentTypeName, "储值卡");
    dao.Delete(type);
    EXPECT_FALSE(dao.Read("P1"));
    EXPECT_FALSE(localdb::CoPosPaymentTypeDao::Create(Session(), "MSSQL"));
}

std::unique_ptr<model::TAccountBank> Account(int num, double balance)
{
    auto a = std::make_unique<model::TAccountBank>();
    a->AccountBankNum = num;
    a->SystemBookCode = "1001";
    a->AccountBankName = "账户" + std::to_string(num);
    a->AccountBankBalance = balance;
    a->AccountBankBranchNum = 7;
    a->AccountBankEnabled = true;
    return a;
}

TEST_F(TypeAndAccountTest, AddBalanceWritesTheBalanceAlone)
{
    localdb::TAccountBankFBDao dao(Session(), "Firebird");
    dao.Save(*Account(1, 100.25));
    dao.AddBalance(1, -20.5);
    auto back = dao.Read(1);
    // 100.25 - 20.5 = 79.75: the amount is added to the stored balance and does not replace it.
    EXPECT_DOUBLE_EQ(back->AccountBankBalance, 79.75);
    EXPECT_EQ(back->AccountBankName, "账户1");
    // Neither 0 nor 42 is an existing account; both calls pass quietly, and the count below shows
    // that no row was created.
    EXPECT_NO_THROW(dao.AddBalance(0, 5));
    EXPECT_NO_THROW(dao.AddBalance(42, 5));
    EXPECT_EQ(dao.FindAll()->Count(), 1);
}

TEST_F(TypeAndAccountTest, SynchronizeUpsertsAccountsAndKeepsTheRest)
{
    localdb::TAccountBankFBDao dao(Session(), "Firebird");
    dao.Save(*Account(1, 10));
    // Account 9 is absent from the download and must outlive it, giving three accounts: 1 updated,
    // 2 added, 9 kept.
    dao.Save(*Account(9, 90));
    localdb::TLocalAccountBankService service(pool.get());
    EXPECT_EQ(service.FindBySystemBookCode("2002")->Count(), 0);

    model::TSynchBasic synch;
    synch.SystemBookCode = "1001";
    synch.BranchNum = 7;
    synch.SynchBasicItemName = "ACCOUNT_BANK";
    synch.SynchBasicDigest = "D1";
    synch.GetAccountBankList()->Add(Account(1, 11));
    synch.GetAccountBankList()->Add(Account(2, 22));
    service.Synchronize(&synch);
    EXPECT_EQ(service.FindBySystemBookCode("1001")->Count(), 3);
    EXPECT_DOUBLE_EQ(dao.Read(1)->AccountBankBalance, 11);

    // an unchanged digest writes nothing
    synch.GetAccountBankList()->GetItems(0)->AccountBankBalance = 99;
    // The digest decides, not the content: the balance in the list is now 99, but D1 was stored by
    // the first call, so 11 stays.
    service.Synchronize(&synch);
    EXPECT_DOUBLE_EQ(dao.Read(1)->AccountBankBalance, 11);
}

} // namespace
} // namespace retailtest
