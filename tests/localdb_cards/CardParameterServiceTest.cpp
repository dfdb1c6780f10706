// The local card parameter service over the tenant's and the branch's resource rows.
#include "RetailTest.h"
#include "localdb/cards/LocalCardParameterService.h"

namespace retailtest {
namespace {

class CardParameterServiceTest : public RetailTest
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        service = std::make_unique<localdb::TLocalCardParameterService>(pool.get());
    }
    void BookResource(const std::string &name, const std::string &text)
    {
        Exec("INSERT INTO book_resource (system_book_code, book_resource_name, "
             "book_resource_param) VALUES ('1001', '" + name + "', '" + text + "')");
    }
    std::unique_ptr<localdb::TLocalCardParameterService> service;
};

TEST_F(CardParameterServiceTest, WithoutResourcesEveryAnswerIsEmpty)
{
    auto parameter = service->LoadCardPara("1001");
    ASSERT_NE(parameter, nullptr);
    EXPECT_DOUBLE_EQ(parameter->BalanceLimit, 0) << "not the document's defaults";
    EXPECT_EQ(parameter->DepositSMSMessage, "");
    EXPECT_EQ(parameter->CardConsumeDiscountType, "");
    EXPECT_FALSE(parameter->EnableCardPayDiscount);
    EXPECT_EQ(service->LoadCardType("1001")->Count(), 0);
    EXPECT_EQ(service->LoadPosPersistenceParam("1001"), "");
    auto branch = service->LoadBranchCardPara("1001", 7);
    EXPECT_DOUBLE_EQ(branch->DepositTerminalLimit, 0);
    EXPECT_FALSE(branch->DepositNeedOnline);
}

TEST_F(CardParameterServiceTest, StoredDocumentsAreReadWithTheirDefaults)
{
    BookResource("消费卡参数", "<消费卡参数/>");
    BookResource("消费卡类型", "<r><消费卡类型 编号=\"5\"><名称>金卡</名称></消费卡类型></r>");
    BookResource("CRM会员参数", "{\"enableCoinWallet\":true}");
    Exec("INSERT INTO branch_resource (system_book_code, branch_num, branch_resource_name, "
         "branch_resource_param) VALUES ('1001', 7, '分店消费卡参数', "
         "'<分店消费卡参数><终端存款限额>500</终端存款限额></分店消费卡参数>')");

    auto parameter = service->LoadCardPara(" 1001 ");
    EXPECT_DOUBLE_EQ(parameter->BalanceLimit, 1000);
    EXPECT_NE(parameter->DepositSMSMessage, "");
    auto types = service->LoadCardType("1001");
    ASSERT_EQ(types->Count(), 1);
    EXPECT_EQ(types->GetItems(0)->CardTypeCode, 5);
    EXPECT_EQ(service->LoadPosPersistenceParam("1001"), "{\"enableCoinWallet\":true}");
    EXPECT_DOUBLE_EQ(service->LoadBranchCardPara("1001", 7)->DepositTerminalLimit, 500);
    EXPECT_DOUBLE_EQ(service->LoadBranchCardPara("1001", 8)->DepositTerminalLimit, 0);
}

TEST_F(CardParameterServiceTest, StoresAndTheLaterListsAreRefused)
{
    model::TCardParameter parameter;
    parameter.BalanceLimit = 5;
    for (const auto &[name, call] : std::vector<std::pair<const char *, std::function<void()>>>{
             {"SaveCardPara", [&] { service->SaveCardPara(&parameter, "1001"); }},
             {"SaveCardType", [&] { service->SaveCardType(nullptr, "1001"); }},
             {"SaveBranchCardPara", [&] { service->SaveBranchCardPara("1001", 7, nullptr); }},
             {"LoadDepositPresend", [&] { service->LoadDepositPresend("1001"); }},
             {"LoadPointExchange", [&] { service->LoadPointExchange("1001"); }}}) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "answered";
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), "TLocalCardParameterService接口尚未实现！");
        }
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM book_resource"), 0) << "nothing was written";
}

} // namespace
} // namespace retailtest
