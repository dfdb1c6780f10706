// The retail parameter service as the till runs it: registered with the document readers,
// handed out by the factory, reading and writing the documents stored in the database; and
// users read with their property documents.
#include "RetailTest.h"
#include "core/Exception.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/basedata/LocalAppUserService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/LocalReportService.h"
#include "localdb/retail/LocalRetailParamService.h"
#include "model/settings.h"

namespace retailtest {
namespace {

// Each test gets a newly made service and two tenants to work with: 4301, whose row SetUp inserts,
// and 1001, which the tests use without inserting it. Documents go into the database through the
// helpers or the branch resource DAO and come back through the service.
class RetailParamDocumentsTest : public RetailTest
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('4301', '四三零一')");
        // Registration has to come before NewLocalService, which asks the registry for the
        // implementation. It also registers the document readers, so the report set test depends
        // on it although it doesn't touch the service.
        localdb::RegisterLocalDbServices();
        // what the factories hand out in local-data mode
        service = localdb::NewLocalService<services::IRetailParamService>();
    }

    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the fixture lets go of the service first,
        // then the registration is undone, and the base fixture closes down last.
        service.reset();
        localdb::UnregisterLocalDbServices();
        RetailTest::TearDown();
    }

    // SaveOrUpdate lets a test store the same name for a tenant repeatedly, the later text
    // replacing the earlier one. The fee item flag test does so three times in one loop.
    void TenantDocument(const std::string &book, const std::string &name, const std::string &text)
    {
        model::TBookResource row;
        row.BookCode = book;
        row.BookResourceName = name;
        row.BookResourceParam = text;
        localdb::TBookResourceFBDao(Session(), "Firebird").SaveOrUpdate(row);
    }

    // The property is pasted straight into a quoted SQL literal, so it must not contain a single
    // quote; the XML given here uses double quotes for that reason. The user code follows from the
    // number, so 21 becomes u21, and the tenant is fixed at 1001.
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
    // The factory answers with the interface type, so the cast is what proves that the local
    // implementation was registered behind it.
    EXPECT_NE(dynamic_cast<localdb::TLocalRetailParamService *>(service.get()), nullptr);

    // The text names just RoundType and LengthOfMoney. The other values expected below, such as
    // the bar code prefix 98 and ChooseBarType 1, are absent from it, so they must be filled in
    // while the document is read.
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
    // Comparing the dumps checks the two records in one go. A reader default that slipped into the
    // answer, such as the prefix 98 seen above, would make the texts differ.
    model::TPosSaleParam expected;
    expected.RoundType = "四舍五入";
    expected.RoundTo = "分";
    EXPECT_EQ(missing->DumpText(), expected.DumpText());

    // An element that is present but empty is not treated like a missing one: the empty text goes
    // to the integer conversion and fails, and the service passes the error on instead of falling
    // back to a default.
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
    // Two payment types are stored but one is expected back, because the gift card 礼品卡 is left
    // out. The sequence 909 checked below is not in the text either; it is assigned on the reading
    // side.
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
    // The document gives the coupon a name and no code, so the code is taken from the name.
    EXPECT_EQ(tickets->GetItems(0)->TicketCode, "满减券");
    auto types = service->LoadPosPaymentTypeParam("1001");
    ASSERT_EQ(types->Count(), 1);
    EXPECT_EQ(types->GetItems(0)->PaymentTypeSequence, 909);
    auto reasons = service->LoadReturnPosReason("1001");
    ASSERT_EQ(reasons->Count(), 1);
    EXPECT_FALSE(reasons->GetItems(0)->Enable);
    // Return reasons are stored for this tenant but no present reasons. The empty list shows that
    // the kinds of reason, though they share a record class, don't answer for one another.
    EXPECT_EQ(service->LoadPresentPosReason("1001")->Count(), 0);
    // Memo notes and inner order reasons use attribute names of their own, Note and
    // InnerOrderReasonCode, yet both end up in the common reason record as ReasonName and
    // ReasonCode.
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
    // The machine number is part of the resource name: machine 3 of branch 7 reads
    // POS_MACHINE_ITEM-3. The name built here has to match what the load puts together from its
    // third argument.
    items.BranchResourceName = "POS_MACHINE_ITEM-3";
    items.BranchResourceParam = "<r><商品><商品编号>1001</商品编号></商品></r>";
    localdb::TBranchResourceFBDao(Session(), "Firebird").Save(items);
    auto machineItems = service->LoadPosMachineItems("1001", 7, 3);
    ASSERT_EQ(machineItems->Count(), 1);
    EXPECT_EQ(machineItems->GetItems(0)->ItemNum, 1001);

    // the item display order: what the pickers sort by instead of a refusal
    model::TBranchResource order;
    order.SystemBookCode = "1001";
    order.BranchNum = 7;
    order.BranchResourceName = "商品排序参数";
    order.BranchResourceParam = "<r><PosItem><ItemNum>1001</ItemNum><ItemSequence>3</ItemSequence>"
                                "<ItemName>x</ItemName></PosItem>"
                                "<PosItem><ItemNum>1002</ItemNum><ItemSequence>1</ItemSequence></PosItem></r>";
    localdb::TBranchResourceFBDao(Session(), "Firebird").Save(order);
    auto sequences = service->LoadPosItemSequence("1001", 7);
    // The list keeps the order of the document and is not sorted by sequence: item 1001 with
    // sequence 3 stays ahead of item 1002 with sequence 1. Sorting is left to the caller.
    ASSERT_EQ(sequences->Count(), 2);
    EXPECT_EQ(sequences->GetItems(0)->ItemNum, 1001);
    EXPECT_EQ(sequences->GetItems(0)->ItemSequence, 3);
    EXPECT_EQ(sequences->GetItems(0)->ItemName, "") << "other elements are skipped";
    EXPECT_EQ(sequences->GetItems(1)->ItemSequence, 1);
    EXPECT_EQ(service->LoadPosItemSequence("1001", 8)->Count(), 0) << "another branch has none";

    // The layout has no default record. A missing document gives a null pointer here, while the
    // list loads give an empty list, so callers must test the result before using it.
    EXPECT_EQ(service->LoadTouchFormStyle("1001", 7), nullptr);
    model::TTouchFormStyle style;
    style.CategoryWidth = 130;
    style.GetCardActionSequenceList()->Add()->ActionName = "电子卡存款";
    service->SaveTouchFormStyle("1001", 7, &style);
    // The row is read past the service because the encoding declaration can't be seen in the
    // loaded record. Searching backwards from position 0 can match just at the start, so a result
    // of 0 means the text begins with the declaration.
    auto stored = localdb::TBranchResourceFBDao(Session(), "Firebird").Read("1001", 7, "触摸屏界面布局");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->BranchResourceParam.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>", 0), 0u);
    auto back = service->LoadTouchFormStyle("1001", 7);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->CategoryWidth, 130);
    ASSERT_TRUE(back->PeekCardActionSequenceList());
    EXPECT_EQ(back->PeekCardActionSequenceList()->GetItems(0)->ActionName, "电子卡存款");
}

TEST_F(RetailParamDocumentsTest, ItemAndRuleDocumentsAreReadFromTheTenantsRows)
{
    // no rows: the service's own plain answers, without the readers' defaults
    EXPECT_EQ(service->LoadPosItemParam("1001")->ItemNewBoundDay, 0);
    // These empty answers are taken before any row is stored; the same loads are repeated below
    // once the documents exist, which shows both sources for one tenant.
    EXPECT_EQ(service->LoadPointRuleParam("1001")->Count(), 0);
    EXPECT_EQ(service->LoadItemBrand("1001")->Count(), 0);

    TenantDocument("1001", "商品项目参数",
                   "<?xml version=\"1.0\" encoding=\"GBK\"?><商品项目参数>"
                   "<ItemNewBoundDay>3</ItemNewBoundDay><CodeLenth>6</CodeLenth></商品项目参数>");
    TenantDocument("1001", "积分规则",
                   "<积分规则列表><积分规则 规则名称=\"会员日\" 消费金额=\" 10 \" 积分值=\"2\" 启用=\"-1\" "
                   "附加设置=\"\"><积分类别明细><类别明细 类别代码=\"01\" 类别名称=\"水果\" 消费金额=\"5\" "
                   "积分值=\"1\"/></积分类别明细></积分规则></积分规则列表>");
    TenantDocument("1001", "商品项目品牌",
                   "<r><PosItemBrand><BrandCode>B1</BrandCode><BrandName>红富士</BrandName></PosItemBrand></r>");
    TenantDocument("1001", "零售客户参数", "<r><CreditControlType>2</CreditControlType></r>");
    TenantDocument("1001", "连锁配送参数", "<r><TransferLockDay>9</TransferLockDay></r>");

    const auto item = service->LoadPosItemParam("1001");
    EXPECT_EQ(item->ItemNewBoundDay, 3);
    EXPECT_EQ(item->CodeLenth, 6);
    // UnPurchaseDay is missing from the stored text, so 180 is a reader default. It appears once a
    // document exists, whereas the load without a document above gave 0 for ItemNewBoundDay.
    EXPECT_EQ(item->UnPurchaseDay, 180);
    const auto rules = service->LoadPointRuleParam("1001");
    ASSERT_EQ(rules->Count(), 1);
    EXPECT_EQ(rules->GetItems(0)->RuleName, "会员日");
    // The amount is stored as \" 10 \" with spaces around it and still converts to 10, so numbers
    // in rules tolerate surrounding blanks.
    EXPECT_DOUBLE_EQ(rules->GetItems(0)->ConsumeMoney, 10);
    ASSERT_TRUE(rules->GetItems(0)->PeekPointRuleCategorys());
    EXPECT_EQ(rules->GetItems(0)->PeekPointRuleCategorys()->GetItems(0)->PosItemCategoryName, "水果");
    // The stored brand has a code and a name but no pinyin. The abbreviation is derived from the
    // name, one initial for each character: 红 gives H, 富 gives F, 士 gives S.
    EXPECT_EQ(service->LoadItemBrand("1001")->GetItems(0)->BrandPinYin, "HFS");
    EXPECT_EQ(service->LoadPosClientParam("1001")->CreditControlType, 2);
    const auto chain = service->LoadChainDeliveryParam("1001");
    EXPECT_EQ(chain->TransferLockDay, 9);
    // The document sets TransferLockDay alone, so 30 comes from the reader. With no document at
    // all the service answers 7 for this field, as the other parameter test expects; the two
    // defaults must not be merged.
    EXPECT_EQ(chain->RequestOrderVaildDays, 30);

    // A rule with a name but no amounts fails on the missing attribute itself, with a message
    // about a Null value. That differs from an attribute that is present but empty, which would
    // reach the conversion as text.
    TenantDocument("4301", "积分规则", "<r><积分规则 规则名称=\"坏\"/></r>");
    try {
        service->LoadPointRuleParam("4301");
        ADD_FAILURE() << "a rule without its amounts is no answer";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "Could not convert variant of type (Null) into type (OleStr)");
    }
}

// Writes two tags through the service, looks at the stored row, then loads them again and compares
// with the records that went in, down to the nested items and categories.
TEST_F(RetailParamDocumentsTest, PriceTagsAreWrittenAndReadBackPerBranch)
{
    EXPECT_EQ(service->LoadPriceTagParam("1001", 7)->Count(), 0);

    model::TPriceTagArray tags;
    model::TPriceTag *shelf = tags.Add();
    shelf->Name = "货架价签";
    shelf->ReportFile = "<TfrxReport>\r\n价签</TfrxReport>";
    shelf->PriceTagBranchs = "7";
    model::TPriceTagItem *price = shelf->GetPriceTagItemList()->Add();
    price->Name = "售价";
    price->BandingField = "ItemRegularPrice";
    price->Left = 12.5;
    price->Caption = " ¥ ";
    model::TPosItemCategory *fruit = shelf->GetPosItemCategoryList()->Add();
    fruit->PosItemCategoryCode = "01";
    fruit->PosItemCategoryName = "水果";
    // The second tag has nothing but a name. It must survive the round trip as a tag of its own
    // and keep its place after the first.
    tags.Add()->Name = "空白";
    service->SavePriceTagParam("1001", 7, &tags);

    auto stored = localdb::TBranchResourceFBDao(Session(), "Firebird").Read("1001", 7, "价签参数");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->BranchResourceParam.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>", 0), 0u);
    EXPECT_EQ(service->LoadPriceTagParam("1001", 8)->Count(), 0) << "another branch has none";

    const auto back = service->LoadPriceTagParam("1001", 7);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->GetItems(0)->Name, "货架价签");
    // The report text contains markup and a CR LF, and XML readers commonly turn a raw CR LF into
    // a single LF. Equality with the original shows that neither the tags nor the line break were
    // altered on the way.
    EXPECT_EQ(back->GetItems(0)->ReportFile, shelf->ReportFile);
    EXPECT_EQ(back->GetItems(0)->PriceTagBranchs, "7");
    ASSERT_EQ(back->GetItems(0)->PeekPriceTagItemList()->Count(), 1);
    const model::TPriceTagItem &item = *back->GetItems(0)->PeekPriceTagItemList()->GetItems(0);
    EXPECT_EQ(item.BandingField, "ItemRegularPrice");
    EXPECT_DOUBLE_EQ(item.Left, 12.5);
    // The blanks around the caption are part of the label and must be kept. Fee item fields, by
    // contrast, are trimmed when read, so the two readers can't share one rule for text.
    EXPECT_EQ(item.Caption, " ¥ ");
    EXPECT_EQ(item.BarcodeType, 0) << "written as the record held it";
    EXPECT_EQ(back->GetItems(0)->PeekPosItemCategoryList()->GetItems(0)->PosItemCategoryName, "水果");
    EXPECT_EQ(back->GetItems(1)->Name, "空白");

    // a second save replaces the document
    tags.Delete(1);
    // The list now holds one tag, since index 1 was deleted. A save that merged with the stored
    // document would still give two on the next load.
    service->SavePriceTagParam("1001", 7, &tags);
    EXPECT_EQ(service->LoadPriceTagParam("1001", 7)->Count(), 1);
}

TEST_F(RetailParamDocumentsTest, ReportSetsAreReportFormatLists)
{
    // This document is taken from the registry side and not from the parameter service. Writing
    // and reading go through plain text here, with no row stored in the database.
    const auto document = localdb::ReportSetDocument();
    ASSERT_NE(document, nullptr) << "registered with the retail readers";
    model::TReportArray reports;
    model::TReport *receipt = reports.Add();
    receipt->ReportName = "小票";
    receipt->ReportFile = "模板\r\n第二行";
    receipt->ReportDefault = true;
    // The written text is checked for its root element before it is read back, because a reader
    // and writer that agreed on a wrong root would still pass the round trip.
    const std::string text = document->Write(reports);
    EXPECT_NE(text.find("<报表列表>"), std::string::npos) << text;
    const auto back = document->Read(text);
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(back->GetItems(0)->ReportFile, "模板\r\n第二行");
    EXPECT_TRUE(back->GetItems(0)->ReportDefault);
}

TEST_F(RetailParamDocumentsTest, TheFeeItemsKeepOnlyTheTillsItemsTrimmed)
{
    // no document: the plain empty answer
    EXPECT_EQ(service->LoadFeeItemList("1001")->Count(), 0);
    TenantDocument("1001", "费用项目",
                   "<费用项目>"
                   "<FeeItem><FeeItemCode> 01 </FeeItemCode><FeeItemName> 房租 </FeeItemName>"
                   "<FeeItemInOutFlag>True</FeeItemInOutFlag><FeeItemType></FeeItemType>"
                   "<FeeItemEnable>True</FeeItemEnable></FeeItem>"
                   "<Other>skipped</Other>"
                   "<FeeItem><FeeItemCode>02</FeeItemCode><FeeItemName>水费</FeeItemName>"
                   "<FeeItemName>电费</FeeItemName><FeeItemInOutFlag>False</FeeItemInOutFlag>"
                   "<FeeItemType> POS其他收支,门店 </FeeItemType><FeeItemEnable>False</FeeItemEnable>"
                   "<Unknown>x</Unknown></FeeItem>"
                   "<FeeItem><FeeItemCode>03</FeeItemCode><FeeItemName>杂费</FeeItemName>"
                   "<FeeItemType>门店</FeeItemType></FeeItem>"
                   "</费用项目>");
    const auto items = service->LoadFeeItemList("1001");
    // Three items are stored and two come back. Item 01 stays because its type is empty, item 02
    // because its type list includes POS其他收支, and item 03 goes because its type is 门店 alone. Being
    // disabled is no reason to drop an item: 02 has FeeItemEnable False.
    ASSERT_EQ(items->Count(), 2);
    const model::TFeeItem &rent = *items->GetItems(0);
    EXPECT_EQ(rent.FeeItemCode, "01");
    EXPECT_EQ(rent.FeeItemName, "房租");
    EXPECT_TRUE(rent.FeeItemInOutFlag);
    EXPECT_EQ(rent.FeeItemType, "");
    EXPECT_TRUE(rent.FeeItemEnable);
    const model::TFeeItem &power = *items->GetItems(1);
    EXPECT_EQ(power.FeeItemName, "电费") << "a repeated child keeps its last value";
    EXPECT_EQ(power.FeeItemType, "POS其他收支,门店");
    EXPECT_FALSE(power.FeeItemInOutFlag);
    EXPECT_FALSE(power.FeeItemEnable);
}

TEST_F(RetailParamDocumentsTest, AFeeItemFlagThatIsNoBooleanFailsTheList)
{
    // The three values cover an empty flag, a foreign word and a correct word with a leading
    // blank. The last one shows that flags are not trimmed, unlike the codes and names of the same
    // item.
    for (const char *flag : {"", "ja", " True"}) {
        TenantDocument("1001", "费用项目",
                       std::string("<r><FeeItem><FeeItemEnable>") + flag + "</FeeItemEnable></FeeItem></r>");
        try {
            service->LoadFeeItemList("1001");
            ADD_FAILURE() << flag;
        } catch (const std::exception &e) {
            // The message quotes the flag exactly as stored, blank included, so \" True\" gives '
            // True' between the quotes. One bad flag fails the whole list instead of dropping its
            // item.
            EXPECT_EQ(std::string(e.what()), std::string("'") + flag + "' is not a valid boolean value");
        }
    }
}

TEST_F(RetailParamDocumentsTest, AdjustmentReasonsAndOnlineShopsAreReadThroughTheService)
{
    TenantDocument("1001", "库存调整原因参数",
                   "<r><AdjustmentReason AdjustmentReasonCode=\"01\" AdjustmentReasonName=\"报损\"/>"
                   "<AdjustmentReason AdjustmentReasonCode=\"02\" AdjustmentReasonName=\"盘盈\" "
                   "AdjustmentInoutType=\"入库\" Enable=\"False\" SystemRoleNums=\" 1,2 \"/></r>");
    auto reasons = service->LoadAdjustmentReasons("1001");
    ASSERT_EQ(reasons->Count(), 2);
    // The first reason has neither direction nor Enable, and reads as 出库 and enabled. The second
    // states both and overrides them, and the blanks around its role numbers are removed.
    EXPECT_EQ(reasons->GetItems(0)->AdjustmentInoutType, "出库");
    EXPECT_TRUE(reasons->GetItems(0)->AdjustmentEnable);
    EXPECT_EQ(reasons->GetItems(1)->AdjustmentInoutType, "入库");
    EXPECT_FALSE(reasons->GetItems(1)->AdjustmentEnable);
    EXPECT_EQ(reasons->GetItems(1)->SystemRoleNums, "1,2");

    model::TBranchResource shops;
    shops.SystemBookCode = "1001";
    shops.BranchNum = 7;
    shops.BranchResourceName = "网店设置参数";
    shops.BranchResourceParam = "<r><KDTParam><kdtId> 11 </kdtId><type>有赞</type>"
                                "<storehouseNum>3</storehouseNum></KDTParam>"
                                "<KDTParam><type>微店</type><quzrtz>1</quzrtz></KDTParam></r>";
    localdb::TBranchResourceFBDao(Session(), "Firebird").Save(shops);
    auto params = service->LoadKDTParam("1001", 7);
    ASSERT_EQ(params->Count(), 2);
    // The shop id loses its surrounding blanks. The second shop has no id at all and is still
    // listed, in document order.
    EXPECT_EQ(params->GetItems(0)->KdtId, "11");
    EXPECT_EQ(params->GetItems(0)->KdtType, "有赞");
    EXPECT_EQ(params->GetItems(0)->StorehouseNum, 3);
    EXPECT_EQ(params->GetItems(1)->KdtType, "微店");
    EXPECT_TRUE(params->GetItems(1)->Quzrtz);
    EXPECT_EQ(service->LoadKDTParam("1001", 8)->Count(), 0) << "another branch has none";
}

TEST_F(RetailParamDocumentsTest, UsersCarryTheirPropertyDocument)
{
    // The three users cover a property with its attributes set, an empty property, and one that
    // lacks FrontTILLUser and is refused.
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
    // An empty property is not an error: the user still carries a property record, filled with
    // defaults, in which FrontTILLUser is true. Code using it needs no separate path for users
    // without a document.
    ASSERT_TRUE(plain && plain->PeekUserProperty());
    EXPECT_TRUE(plain->PeekUserProperty()->FrontTILLUser);
    EXPECT_DOUBLE_EQ(plain->PeekUserProperty()->UserMaxDiscount, 0);

    try {
        users.ReadAppUser(23);
        ADD_FAILURE() << "a property the reader refuses is no answer";
    } catch (const core::Exception &e) {
        // The missing FrontTILLUser attribute reaches the boolean conversion as empty text, which
        // is why the message quotes ''. The valid discount of 1 in the same element does not save
        // the user from being refused.
        EXPECT_EQ(e.Text(), "'' is not a valid boolean value");
    }
    // the row stays as it was
    std::string property;
    // The check uses plain SQL, since ReadAppUser throws for this user. It makes sure that a
    // failed read neither clears nor rewrites the stored property.
    Session() << "SELECT CAST(app_user_property AS VARCHAR(200)) FROM app_user WHERE app_user_num = 23",
        soci::into(property);
    localdb::FinishAutoStatement(Session(), true);
    EXPECT_EQ(property, "<r><AppUserProperty UserMaxDiscount=\"1\"/></r>");
}

} // namespace
} // namespace retailtest
