// The retail parameter service as the till runs it: registered with the document readers,
// handed out by the factory, reading and writing the documents stored in the database; and
// users read with their property documents.
#include "RetailTest.h"
#include "core/Exception.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/basedata/LocalAppUserService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/LocalRetailParamService.h"
#include "model/settings.h"

namespace retailtest {
namespace {

class RetailParamDocumentsTest : public RetailTest
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('4301', '四三零一')");
        localdb::RegisterLocalDbServices();
        // what the factories hand out in local-data mode
        service = localdb::NewLocalService<services::IRetailParamService>();
    }

    void TearDown() override
    {
        service.reset();
        localdb::UnregisterLocalDbServices();
        RetailTest::TearDown();
    }

    void TenantDocument(const std::string &book, const std::string &name, const std::string &text)
    {
        model::TBookResource row;
        row.BookCode = book;
        row.BookResourceName = name;
        row.BookResourceParam = text;
        localdb::TBookResourceFBDao(Session(), "Firebird").Save(row);
    }

    void User(int num, const std::string &property)
    {
        Exec("INSERT INTO app_user (app_user_num, system_book_code, app_user_code, app_user_name, "
             "app_user_password, app_user_state_code, app_user_state_name, app_user_property) "
             "VALUES (" + std::to_string(num) + ", '1001', 'u" + std::to_string(num)
             + "', '收银员', 'x', 1, '启用', '" + property + "')");
    }

    std::shared_ptr<services::IRetailParamService> service;
};

TEST_F(RetailParamDocumentsTest, TheRegisteredServiceReadsTheSaleParameters)
{
    EXPECT_NE(dynamic_cast<localdb::TLocalRetailParamService *>(service.get()), nullptr);

    TenantDocument("4301", "零售前台销售参数",
                   "<?xml version=\"1.0\" encoding=\"GBK\"?><零售前台销售参数>"
                   "<RoundType>四舍五入</RoundType><LengthOfMoney>6</LengthOfMoney>"
                   "</零售前台销售参数>");
    auto listed = service->LoadPosSaleParam("4301");
    EXPECT_TRUE(listed->ItemRoundToFen);
    EXPECT_TRUE(listed->DepositAlipayDiscounted);
    EXPECT_EQ(listed->LengthOfMoney, 6);
    EXPECT_EQ(listed->PrefixOfBarCode, "98");
    EXPECT_EQ(listed->ChooseBarType, 1);

    // no document: only the rounding is set, none of the reader's defaults
    auto missing = service->LoadPosSaleParam("1001");
    model::TPosSaleParam expected;
    expected.RoundType = "四舍五入";
    expected.RoundTo = "分";
    EXPECT_EQ(missing->DumpText(), expected.DumpText());

    TenantDocument("1001", "零售前台销售参数", "<r><LengthOfMoney></LengthOfMoney></r>");
    try {
        service->LoadPosSaleParam("1001");
        ADD_FAILURE() << "a bad document is no answer";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "'' is not a valid integer value");
    }
}

TEST_F(RetailParamDocumentsTest, TenantDocumentsAreReadByTheirReaders)
{
    TenantDocument("1001", "消费券参数",
                   "<消费券参数><消费券><消费券名称>满减券</消费券名称></消费券></消费券参数>");
    TenantDocument("1001", "零售支付方式参数",
                   "<r><PosPaymentType><PaymentTypeName>现金</PaymentTypeName></PosPaymentType>"
                   "<PosPaymentType><PaymentTypeName>礼品卡</PaymentTypeName></PosPaymentType></r>");
    TenantDocument("1001", "前台退货原因", "<r><PosReason ReasonName=\"质量\" Enable=\"0\"/></r>");
    TenantDocument("1001", "前台快捷备注", "<r><PosNote Note=\"少冰\"/></r>");
    TenantDocument("1001", "内部申请单原因参数",
                   "<r><InnerOrderReason InnerOrderReasonName=\"补货\" InnerOrderReasonCode=\"B\"/></r>");
    TenantDocument("1001", "顾客群体参数", "<r><ObjectMap Key=\"学生\" Value=\"1\"/></r>");
    TenantDocument("1001", "帐套参数", "<r><BookSystemParam JIRAUrl=\"http://jira\"/></r>");

    auto tickets = service->LoadTicketParam("1001");
    ASSERT_EQ(tickets->Count(), 1);
    EXPECT_EQ(tickets->GetItems(0)->TicketCode, "满减券");
    auto types = service->LoadPosPaymentTypeParam("1001");
    ASSERT_EQ(types->Count(), 1);
    EXPECT_EQ(types->GetItems(0)->PaymentTypeSequence, 909);
    auto reasons = service->LoadReturnPosReason("1001");
    ASSERT_EQ(reasons->Count(), 1);
    EXPECT_FALSE(reasons->GetItems(0)->Enable);
    EXPECT_EQ(service->LoadPresentPosReason("1001")->Count(), 0);
    EXPECT_EQ(service->LoadPosMemoPosReason("1001")->GetItems(0)->ReasonName, "少冰");
    EXPECT_EQ(service->LoadInnerReason("1001")->GetItems(0)->ReasonCode, "B");
    EXPECT_EQ(service->LoadUserGroupParam("1001")->GetItems(0)->Key, "学生");
    EXPECT_EQ(service->LoadBookSystemParam("1001")->JIRAUrl, "http://jira");
}

TEST_F(RetailParamDocumentsTest, BranchDocumentsAreReadAndTheLayoutWritten)
{
    model::TBranchResource items;
    items.SystemBookCode = "1001";
    items.BranchNum = 7;
    items.BranchResourceName = "POS_MACHINE_ITEM-3";
    items.BranchResourceParam = "<r><商品><商品编号>1001</商品编号></商品></r>";
    localdb::TBranchResourceFBDao(Session(), "Firebird").Save(items);
    auto machineItems = service->LoadPosMachineItems("1001", 7, 3);
    ASSERT_EQ(machineItems->Count(), 1);
    EXPECT_EQ(machineItems->GetItems(0)->ItemNum, 1001);

    EXPECT_EQ(service->LoadTouchFormStyle("1001", 7), nullptr);
    model::TTouchFormStyle style;
    style.CategoryWidth = 130;
    style.GetCardActionSequenceList()->Add()->ActionName = "电子卡存款";
    service->SaveTouchFormStyle("1001", 7, &style);
    auto stored = localdb::TBranchResourceFBDao(Session(), "Firebird").Read("1001", 7, "触摸屏界面布局");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->BranchResourceParam.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>", 0), 0u);
    auto back = service->LoadTouchFormStyle("1001", 7);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->CategoryWidth, 130);
    ASSERT_TRUE(back->PeekCardActionSequenceList());
    EXPECT_EQ(back->PeekCardActionSequenceList()->GetItems(0)->ActionName, "电子卡存款");
}

TEST_F(RetailParamDocumentsTest, ADocumentWithoutItsReaderIsRefusedByName)
{
    // no document: the plain empty answer
    EXPECT_EQ(service->LoadFeeItemList("1001")->Count(), 0);
    TenantDocument("1001", "费用项目", "<r><FeeItem><FeeItemCode>1</FeeItemCode></FeeItem></r>");
    TenantDocument("1001", "库存调整原因参数", "<r/>");
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { service->LoadFeeItemList("1001"); }, "参数[费用项目]的读取尚未实现！"},
        {[&] { service->LoadAdjustmentReasons("1001"); }, "参数[库存调整原因参数]的读取尚未实现！"},
    };
    for (const auto &[call, text] : cases) {
        try {
            call();
            ADD_FAILURE() << text;
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.Text(), text);
        }
    }
}

TEST_F(RetailParamDocumentsTest, UsersCarryTheirPropertyDocument)
{
    User(21, "<r><AppUserProperty FrontTILLUser=\"0\" UserMaxDiscount=\"12.5\" "
             "UserMaxOrderNumber=\"4\"/></r>");
    User(22, "");
    User(23, "<r><AppUserProperty UserMaxDiscount=\"1\"/></r>");
    localdb::TLocalAppUserService users;

    auto limited = users.ReadAppUser(21);
    ASSERT_TRUE(limited && limited->PeekUserProperty());
    EXPECT_FALSE(limited->PeekUserProperty()->FrontTILLUser);
    EXPECT_DOUBLE_EQ(limited->PeekUserProperty()->UserMaxDiscount, 12.5);
    EXPECT_EQ(limited->PeekUserProperty()->UserMaxOrderNumber, 4);

    auto plain = users.ReadAppUser(22);
    ASSERT_TRUE(plain && plain->PeekUserProperty());
    EXPECT_TRUE(plain->PeekUserProperty()->FrontTILLUser);
    EXPECT_DOUBLE_EQ(plain->PeekUserProperty()->UserMaxDiscount, 0);

    try {
        users.ReadAppUser(23);
        ADD_FAILURE() << "a property the reader refuses is no answer";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "'' is not a valid boolean value");
    }
    // the row stays as it was
    std::string property;
    Session() << "SELECT CAST(app_user_property AS VARCHAR(200)) FROM app_user WHERE app_user_num = 23",
        soci::into(property);
    localdb::FinishAutoStatement(Session(), true);
    EXPECT_EQ(property, "<r><AppUserProperty UserMaxDiscount=\"1\"/></r>");
}

} // namespace
} // namespace retailtest
