// The local card parameter service over the tenant's and the branch's resource rows.
#include "RetailTest.h"
#include "localdb/cards/LocalCardParameterService.h"
#include "model/promotions.h"

namespace retailtest {
namespace {

// The tests write rows with plain SQL through the base fixture's Exec and read them back through
// the service. The service refuses every kind of save, so SQL is how test data gets in.
class CardParameterServiceTest : public RetailTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, because the service is built from the pool that the
        // base fixture provides. The service gets the raw pointer and so depends on the pool
        // outliving it. As a member of the derived fixture, it is destroyed before the base's
        // members.
        RetailTest::SetUp();
        service = std::make_unique<localdb::TLocalCardParameterService>(pool.get());
    }
    // Stores one resource row for book 1001. Both arguments are spliced into a quoted SQL literal,
    // so neither may contain a single quote; the XML passed in uses double quotes for its
    // attributes.
    void BookResource(const std::string &name, const std::string &text)
    {
        Exec("INSERT INTO book_resource (system_book_code, book_resource_name, "
             "book_resource_param) VALUES ('1001', '" + name + "', '" + text + "')");
    }
    std::unique_ptr<localdb::TLocalCardParameterService> service;
};

TEST_F(CardParameterServiceTest, WithoutResourcesEveryAnswerIsEmpty)
{
    // A missing row still gives an object, never null, with zero and blank fields. This differs
    // from a stored but empty document, whose missing fields take defaults: BalanceLimit is 0 here
    // and 1000 in the next test.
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
    // An empty root element counts as a stored document, so each absent field falls back to its
    // default, and even the deposit message is no longer blank.
    BookResource("消费卡参数", "<消费卡参数/>");
    BookResource("消费卡类型", "<r><消费卡类型 编号=\"5\"><名称>金卡</名称></消费卡类型></r>");
    BookResource("CRM会员参数", "{\"enableCoinWallet\":true}");
    // The branch document belongs to book and branch together. Branch 7 reads 500 from it, while
    // branch 8 of the same book has no row and reads 0.
    Exec("INSERT INTO branch_resource (system_book_code, branch_num, branch_resource_name, "
         "branch_resource_param) VALUES ('1001', 7, '分店消费卡参数', "
         "'<分店消费卡参数><终端存款限额>500</终端存款限额></分店消费卡参数>')");

    // Blanks around the book code must not prevent a match with the row stored under 1001.
    auto parameter = service->LoadCardPara(" 1001 ");
    EXPECT_DOUBLE_EQ(parameter->BalanceLimit, 1000);
    EXPECT_NE(parameter->DepositSMSMessage, "");
    auto types = service->LoadCardType("1001");
    ASSERT_EQ(types->Count(), 1);
    EXPECT_EQ(types->GetItems(0)->CardTypeCode, 5);
    // This resource comes back as its raw JSON text, unparsed.
    EXPECT_EQ(service->LoadPosPersistenceParam("1001"), "{\"enableCoinWallet\":true}");
    EXPECT_DOUBLE_EQ(service->LoadBranchCardPara("1001", 7)->DepositTerminalLimit, 500);
    EXPECT_DOUBLE_EQ(service->LoadBranchCardPara("1001", 8)->DepositTerminalLimit, 0);
}

TEST_F(CardParameterServiceTest, StoresAreRefused)
{
    model::TCardParameter parameter;
    parameter.BalanceLimit = 5;
    // Four of the five calls pass nullptr, so the refusal has to be raised before the argument is
    // used.
    for (const auto &[name, call] : std::vector<std::pair<const char *, std::function<void()>>>{
             {"SaveCardPara", [&] { service->SaveCardPara(&parameter, "1001"); }},
             {"SaveCardType", [&] { service->SaveCardType(nullptr, "1001"); }},
             {"SaveBranchCardPara", [&] { service->SaveBranchCardPara("1001", 7, nullptr); }},
             {"SaveDepositPresend", [&] { service->SaveDepositPresend(nullptr, "1001"); }},
             {"SavePointExchange", [&] { service->SavePointExchange(nullptr, "1001"); }}}) {
        // The refusal text names the class and not the method, so the trace is what tells which of
        // the five calls failed.
        SCOPED_TRACE(name);
        try {
            call();
            // Reached when a call returns normally. ADD_FAILURE records the failure without
            // leaving the test, so the remaining calls are still tried.
            ADD_FAILURE() << "answered";
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), "TLocalCardParameterService接口尚未实现！");
        }
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM book_resource"), 0) << "nothing was written";
}

TEST_F(CardParameterServiceTest, DepositPresentsComeFromTheirDocument)
{
    EXPECT_EQ(service->LoadDepositPresend("1001")->Count(), 0) << "no resource, an empty list";
    BookResource("存款金额赠送", "<r><存款金额赠送 编号=\"P1\"><赠送金额>20</赠送金额>"
                                 "<重复活动>0</重复活动><周期>每月</周期></存款金额赠送></r>");
    auto presents = service->LoadDepositPresend("1001");
    ASSERT_EQ(presents->Count(), 1);
    EXPECT_EQ(presents->GetItems(0)->PresentCode, "P1");
    EXPECT_DOUBLE_EQ(presents->GetItems(0)->PresentMoney, 20);
    // The document does name a period, 每月, but 重复活动 is 0, so the period is dropped and the repeat
    // type stays blank.
    EXPECT_EQ(presents->GetItems(0)->PresentRepeatType, "");
}

TEST_F(CardParameterServiceTest, PointExchangeGoodsComeFromTheTableBeforeTheirDocument)
{
    // Adds one row to the exchange table. The value is the text the service tries to read as a
    // JSON object; the name column is derived from the code, so E2 is stored as 兑换E2.
    auto exchangeRow = [&](const std::string &code, const std::string &book,
                           const std::string &value) {
        Exec("INSERT INTO pos_point_exchange (point_exchange_code, system_book_code, "
             "point_exchange_value, point_exchange_name) VALUES ('" + code + "', '" + book
             + "', '" + value + "', '兑换" + code + "')");
    };
    EXPECT_EQ(service->LoadPointExchange("1001")->Count(), 0) << "neither table nor document";

    BookResource("积分兑换物", "<r><积分兑换物 物品编号=\"X1\"><物品名称>雨伞</物品名称>"
                               "<积分要求>300</积分要求></积分兑换物></r>");
    // Two rows now exist for book 1001, one blank and one that is not JSON. Neither yields a good,
    // so the answer is still X1 from the document.
    exchangeRow("E0", "1001", "");
    exchangeRow("E1", "1001", "不是JSON");
    auto fromDocument = service->LoadPointExchange("1001");
    ASSERT_EQ(fromDocument->Count(), 1) << "rows without a JSON object leave the table unused";
    EXPECT_EQ(fromDocument->GetItems(0)->GoodsNum, "X1");
    EXPECT_DOUBLE_EQ(fromDocument->GetItems(0)->GoodsPoint, 300);

    // This row belongs to book 2002, yet the load for 1001 returns it.
    exchangeRow("E2", "2002",
                R"({"pointConvertNum":"G2","pointConvertName":"保温杯","pointConvertValue":1500,)"
                R"("pointConvertItemNum":7001,"pointConvertItemGradeNum":2,"nameIsItemName":true,)"
                R"("pointConvertItemName":"杯子"})");
    // Valid JSON, but an array and not an object, so it is skipped like E0 and E1. Of four rows E2
    // alone counts, and one usable row is enough to keep X1 out of the list.
    exchangeRow("E3", "1001", "[1, 2]");
    auto fromTable = service->LoadPointExchange("1001");
    ASSERT_EQ(fromTable->Count(), 1) << "the JSON row only, whatever its tenant; no document";
    // The reference points into the list that fromTable owns, so fromTable has to stay alive until
    // the last check.
    const model::TPointExchange &good = *fromTable->GetItems(0);
    EXPECT_EQ(good.GoodsNum, "G2");
    EXPECT_EQ(good.GoodsName, "保温杯");
    EXPECT_DOUBLE_EQ(good.GoodsPoint, 1500);
    EXPECT_EQ(good.ItemNum, 7001);
    EXPECT_EQ(good.ItemGradeNum, 2);
    EXPECT_TRUE(good.NameIsItemName);
    EXPECT_EQ(good.ItemName, "杯子");
    // The JSON says nothing about branches. The good still carries an empty branch list and not a
    // null one.
    ASSERT_NE(good.PeekAppliedBranchArray(), nullptr);
    EXPECT_EQ(good.PeekAppliedBranchArray()->Count(), 0);
}

} // namespace
} // namespace retailtest
