// Point rules, item brands, item and client parameters, chain delivery parameters and the
// aggregated-payment parameters and the conditions of a market action: what a read gives, the defaults, and the errors that end it.
#include "DocTestSupport.h"
#include "paramdocs/docs/AllpayParamXMLSerializable.h"
#include "paramdocs/docs/ChainDeliveryParamXMLSerializable.h"
#include "paramdocs/docs/ItemParamXMLSerializable.h"
#include "paramdocs/docs/PointRuleParamXMLSerializable.h"
#include "paramdocs/docs/PosActionParamXMLSerializable.h"
#include "model/promotions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace paramdocstest {
namespace {

using namespace paramdocs;

// Gives the category codes in list order. A null list counts as empty, so a test can pass on
// whatever PeekPointRuleCategorys returns for a rule without categories.
std::vector<std::string> CategoryCodes(const model::TPointRuleCategoryArray *list)
{
    std::vector<std::string> codes;
    for (int i = 0; list && i < list->Count(); ++i)
        codes.push_back(list->GetItems(i)->PosItemCategoryCode);
    return codes;
}

TEST(PointRules, RulesAndTheirCategories)
{
    // A root whose only child has an unknown name gives an empty array, neither a null result nor
    // an error.
    EXPECT_EQ(TPointRuleParamXMLSerializable::Deserialize("<积分规则列表><其他/></积分规则列表>")->Count(), 0);

    // The first rule holds two category groups with an unrelated element between them, and blanks
    // around several values. The second has no group, an empty 附加设置 and the optional switch set.
    // Unknown elements stand in the root, in a rule and in a group, and must be passed over at
    // each of these levels.
    const auto rules = TPointRuleParamXMLSerializable::Deserialize(
        "<积分规则列表>"
        "<积分规则 规则名称=\" 日常积分 \" 消费金额=\" 10.5 \" 积分值=\"1\" 启用=\" -1 \" 附加设置=\" A \">"
        "  <积分类别明细>"
        "    <类别明细 类别代码=\" 01 \" 类别名称=\"水果\" 消费金额=\"5\" 积分值=\" 2 \"/>"
        "    <其他 类别代码=\"xx\"/>"
        "  </积分类别明细>"
        "  <说明/>"
        "  <积分类别明细><类别明细 类别代码=\"02\" 类别名称=\"蔬菜\" 消费金额=\"8\" 积分值=\"1\"/></积分类别明细>"
        "</积分规则>"
        "<备注/>"
        "<积分规则 规则名称=\"停用\" 消费金额=\"1\" 积分值=\"1\" 启用=\"0\" 附加设置=\"\" 应用档案是否积分=\"-1\"/>"
        "</积分规则列表>");
    // An ASSERT, because the lines below take references to items 0 and 1 and must not run on a
    // shorter list. The references point into rules, which has to outlive them.
    ASSERT_EQ(rules->Count(), 2);
    const model::TPointRule &daily = *rules->GetItems(0);
    EXPECT_EQ(daily.RuleName, "日常积分");
    // The attribute is " 10.5 ", so the blanks around a rule's amount do not stop its conversion.
    EXPECT_DOUBLE_EQ(daily.ConsumeMoney, 10.5);
    EXPECT_DOUBLE_EQ(daily.PointValue, 1);
    EXPECT_TRUE(daily.Actived);
    EXPECT_EQ(daily.AddOnSetUp, "A");
    EXPECT_FALSE(daily.EnableItemPointFlag) << "absent: false";
    // Both groups feed one list in document order: 01 from the first, 02 from the second. The
    // entry with code xx has another element name and adds nothing.
    EXPECT_EQ(CategoryCodes(daily.PeekPointRuleCategorys()), (std::vector<std::string>{"01", "02"}));
    EXPECT_DOUBLE_EQ(daily.PeekPointRuleCategorys()->GetItems(0)->PointValue, 2);
    EXPECT_EQ(daily.PeekPointRuleCategorys()->GetItems(1)->PosItemCategoryName, "蔬菜");

    const model::TPointRule &stopped = *rules->GetItems(1);
    EXPECT_FALSE(stopped.Actived) << "a disabled rule is kept";
    EXPECT_TRUE(stopped.EnableItemPointFlag);
    // CategoryCodes gives the same result for a null and an empty list, so this does not fix which
    // of the two a rule without groups holds.
    EXPECT_EQ(CategoryCodes(stopped.PeekPointRuleCategorys()), std::vector<std::string>{});
}

TEST(PointRules, AMissingOrBadValueEndsTheWholeDocument)
{
    // A rule that reads without error. It stands ahead of each bad one, so a partial result would
    // have something in it.
    const char *good = "<积分规则 规则名称=\"甲\" 消费金额=\"1\" 积分值=\"1\" 启用=\"-1\" 附加设置=\"\"/>";
    // The first row has both a bad amount, x, and no 附加设置, and the missing attribute is the error
    // that wins. In the other rows 附加设置 is present but empty, which is accepted. The fourth shows
    // that 应用档案是否积分 refuses a leading blank, although 启用 takes " -1 " in the test above. The last
    // lacks 类别名称 in a nested category, which ends the document just as an error in the rule itself
    // does.
    const std::pair<std::string, std::string> cases[] = {
        {"<积分规则 规则名称=\"乙\" 消费金额=\"x\" 积分值=\"1\" 启用=\"-1\"/>", NullVariant("OleStr")},
        {"<积分规则 规则名称=\"乙\" 消费金额=\"\" 积分值=\"1\" 启用=\"-1\" 附加设置=\"\"/>",
         "'' is not a valid floating point value"},
        {"<积分规则 规则名称=\"乙\" 消费金额=\"1\" 积分值=\"1\" 启用=\"\" 附加设置=\"\"/>",
         "'' is not a valid boolean value"},
        {"<积分规则 规则名称=\"乙\" 消费金额=\"1\" 积分值=\"1\" 启用=\"0\" 附加设置=\"\" 应用档案是否积分=\" -1\"/>",
         "' -1' is not a valid boolean value"},
        {"<积分规则 规则名称=\"乙\" 消费金额=\"1\" 积分值=\"1\" 启用=\"0\" 附加设置=\"\">"
         "<积分类别明细><类别明细 类别代码=\"01\" 消费金额=\"1\" 积分值=\"1\"/></积分类别明细></积分规则>",
         NullVariant("OleStr")},
    };
    for (const auto &[rule, error] : cases) {
        // Declared outside the lambda and null at the start. An exception from Deserialize skips
        // the assignment, so the null check at the end of the loop shows that the good rule was
        // not handed out either.
        std::unique_ptr<model::TPointRuleArray> read;
        // rule is a structured binding, which C++17 does not let a lambda capture by name; the
        // init-capture r refers to the same string.
        EXPECT_EQ(ErrorOf([&, &r = rule] {
                      read = TPointRuleParamXMLSerializable::Deserialize(std::string("<r>") + good
                                                                         + r + "</r>");
                  }),
                  error)
            << rule;
        EXPECT_EQ(read, nullptr);
    }
}

TEST(PointRules, MemberRuleCategoriesStandInTheirGroups)
{
    // This reader returns the categories themselves, with no rule around them.
    const auto categories = TCRMPointRuleParamXMLSerializable::Deserialize(
        "<规则><积分类别明细><类别明细 类别代码=\"A\" 类别名称=\"甲\" 消费金额=\"10\" 积分值=\"1\"/>"
        "<类别明细 类别代码=\"B\" 类别名称=\"乙\" 消费金额=\" 20 \" 积分值=\"3\"/></积分类别明细></规则>");
    EXPECT_EQ(CategoryCodes(categories.get()), (std::vector<std::string>{"A", "B"}));
    EXPECT_DOUBLE_EQ(categories->GetItems(1)->ConsumeMoney, 20);

    // The same kind of entry directly under the root, outside a 积分类别明细 group, is passed over,
    // hence the count of 0.
    EXPECT_EQ(TCRMPointRuleParamXMLSerializable::Deserialize(
                  "<规则><类别明细 类别代码=\"A\" 类别名称=\"甲\" 消费金额=\"10\" 积分值=\"1\"/></规则>")
                  ->Count(),
              0);
}

TEST(ItemDocuments, BrandsGetTheirShortCodeFromTheName)
{
    // Three ways to give the short code: no element, an element of blanks, and a real value. The
    // fourth element is called Brand, not PosItemBrand, and is skipped, so the count is 3.
    const auto brands = TPosItemBrandXMLSerializable::Deserialize(
        "<r><PosItemBrand><BrandCode> 01 </BrandCode><BrandName>红富士</BrandName></PosItemBrand>"
        "<PosItemBrand><BrandName> 红富士 </BrandName><BrandPinYin>   </BrandPinYin></PosItemBrand>"
        "<PosItemBrand><BrandName>红富士</BrandName><BrandPinYin> hfs1 </BrandPinYin><Other/></PosItemBrand>"
        "<Brand><BrandName>别的</BrandName></Brand></r>");
    ASSERT_EQ(brands->Count(), 3);
    EXPECT_EQ(brands->GetItems(0)->BrandCode, "01");
    // With no BrandPinYin given, the code is made of the first letters of the name's pinyin in
    // capitals: 红 hong, 富 fu, 士 shi gives HFS.
    EXPECT_EQ(brands->GetItems(0)->BrandPinYin, "HFS");
    EXPECT_EQ(brands->GetItems(1)->BrandName, "红富士");
    // An element holding only blanks counts as no value, so the code is derived here too, from the
    // name without its outer blanks.
    EXPECT_EQ(brands->GetItems(1)->BrandPinYin, "HFS");
    // A given code is trimmed but keeps its lower case and its digit; it is not replaced by the
    // derived HFS.
    EXPECT_EQ(brands->GetItems(2)->BrandPinYin, "hfs1");
}

TEST(ItemDocuments, ItemParametersStartFromTheirDefaults)
{
    // Starts as a plain record and sets just the fields whose reading default differs from the
    // constructor's. Comparing the two dumps also catches a default on a field not named here, as
    // far as the dump prints it. A changed default has to be changed here as well.
    model::TPosItemParam defaults;
    defaults.ItemNewBoundDay = 7;
    defaults.StockLimit = 0.1;
    defaults.UnPurchaseDay = 180;
    defaults.UnPurchaseEffectiveDay = 8;
    defaults.PriceTagCopyAutoValue = true;
    defaults.SharedCenterSupplier = true;
    defaults.CanChangeSpiltDetail = true;
    EXPECT_EQ(TPosItemParamXMLSerializable::Deserialize("<商品项目参数/>")->DumpText(), defaults.DumpText());

    // Two pairs of similar names stand side by side. CodeLenth fills the field of that name with
    // 6, and the 9 of CodeLength must not end up there.
    const auto param = TPosItemParamXMLSerializable::Deserialize(
        "<商品项目参数><ItemNewBoundDay>3</ItemNewBoundDay><CodeLength>9</CodeLength>"
        "<CodeLenth>6</CodeLenth><SupportMatrix>-1</SupportMatrix><SupportMatirx>-1</SupportMatirx>"
        "<CodePrix> A </CodePrix><StockLimit>0.25</StockLimit><SharedCenterSupplier>0</SharedCenterSupplier>"
        "</商品项目参数>");
    EXPECT_EQ(param->ItemNewBoundDay, 3);
    EXPECT_EQ(param->CodeLenth, 6);
    EXPECT_TRUE(param->SupportMatirx);
    EXPECT_EQ(param->CodePrix, "A");
    EXPECT_DOUBLE_EQ(param->StockLimit, 0.25);
    // The default is true, so a 0 in the document really switches it off.
    EXPECT_FALSE(param->SharedCenterSupplier);
    // Not in this document, so it keeps its default of 180: defaults hold field by field, even
    // when other elements are present.
    EXPECT_EQ(param->UnPurchaseDay, 180);
    // A fixed count of the field rules. Adding or removing a rule needs a new number here.
    EXPECT_EQ(TPosItemParamXMLSerializable::Fields().Rules().size(), 42u);

    // Integers are converted with their blanks, so " 5" fails, while the string " A " above is
    // trimmed to "A".
    EXPECT_EQ(ErrorOf([] {
                  TPosItemParamXMLSerializable::Deserialize("<r><UnPurchaseDay> 5</UnPurchaseDay></r>");
              }),
              "' 5' is not a valid integer value");
}

TEST(ItemDocuments, ClientParametersHaveNoDefaults)
{
    const auto client = TPosClientParamXMLSerializable::Deserialize(
        "<r><AutoCode>-1</AutoCode><CodeLenth>5</CodeLenth><CodePrix> K </CodePrix>"
        "<CodePrixType> 固定 </CodePrixType><CreditControlType>2</CreditControlType>"
        "<CreditControlPW> pw </CreditControlPW></r>");
    EXPECT_TRUE(client->AutoCode);
    EXPECT_EQ(client->CodeLenth, 5);
    EXPECT_EQ(client->CodePrix, "K");
    EXPECT_EQ(client->CodePrixType, "固定");
    EXPECT_EQ(client->CreditControlType, 2);
    EXPECT_EQ(client->CreditControlPW, "pw");
    // An absent element leaves the field as the constructor set it; the reader adds no defaults of
    // its own, unlike the one for item parameters.
    EXPECT_EQ(TPosClientParamXMLSerializable::Deserialize("<r/>")->DumpText(),
              model::TPosClientParam().DumpText());
    // A present but empty number is an error, not the same as an absent one.
    EXPECT_EQ(ErrorOf([] {
                  TPosClientParamXMLSerializable::Deserialize(
                      "<r><CreditControlType></CreditControlType></r>");
              }),
              "'' is not a valid integer value");
}

TEST(ChainDelivery, AnEmptyDocumentGivesExactlyTheDefaults)
{
    // Fields not set below are expected to stay as the constructor leaves them. The bracketed
    // names in the templates are plain text to the reader and are compared letter by letter.
    model::TChainDeliveryParam expected;
    expected.RequestOrderVaildDays = 30;
    expected.OutOrderSplitAmount = 50;
    expected.CalDayParamOne = 7;
    expected.CalDayParamTwo = 28;
    expected.OutAmountType = 2;
    expected.TransferLockDay = 6;
    expected.WholesaleLockDay = 6;
    expected.RequestNotShowCenterInvetory = true;
    expected.SMSShipOrderContext =
        "本次配货已于[ShipOrderDate]通过货运公司([ShipOrderDeliver])运单号([ShipOrderBill])发出，请注意查收！";
    expected.SmsNewWholeContext = "客户[posClient]于[wholesaleBookDate]提交了一张金额为"
                                  "[wholesaleBookTotalMoney],单据号为[wholesaleBookFid]订单，请确认订单！";
    expected.SmsSendWholeContext =
        "本次销售单已于[ShipOrderDate]通过货运公司([ShipOrderDeliver])运单号([ShipOrderBill])发出，请注意查收！";
    expected.SmsPaymentWholeContext =
        "客户[posClient]在[preSettlementDate]付款金额[preSettlementPaid]的预付款订单，请确认和查收！";
    expected.SmsAffirmWholeContext =
        "财务人员在[clientSettlementAuditTime]确认了客户您的付款金额为[preSettlementPaid]订单！";
    expected.SmsPickWholeContext = "您订购的 [posItem]已到货,您可以订购商品！";
    expected.SmsAuditWholeContext = "您的订单[wholesaleBookFid]已通过审核，请关注订单的配送情况！";
    expected.SmsNewChainContext = "门店[branch]于[requestOrderApplyTime]提交了一张金额为"
                                  "[requestOrderTotalMoney],单据号为[requestOrderFid]订单，请确认订单！";
    expected.SmsPaymentChainContext =
        "门店[branch]在[preSettlementDate]付款金额[preSettlementPaid]的预付款订单，请确认和查收！";
    // Not the same text as SmsAffirmWholeContext: the time placeholder differs and there is no
    // closing exclamation mark. The comparison is exact, so the two cannot share one constant.
    expected.SmsAffirmChainContext =
        "财务人员在[preSettlementAuditTime]确认了客户您的付款金额为[preSettlementPaid]订单";
    expected.SmsPickChainContext = "您订购的 [posItem]已到货,您可以订购商品！";
    expected.SmsBranchChainContext = "门店[branch]已收到订单[outOrderFid],并收入库存中。";
    expected.SmsAuditChainContext =
        "您的订单[requestOrderFid]已通过审核，已生成调出单，请关注订单的配送情况！";
    expected.SmspurChaseAuditContext = "总部[systemBookName]于[purchaseOrderDate]提交了一张金额为"
                                       "[purchaseOrderTotalMoney],单据号为[purchaseOrderFid]的订单，请及时处理！";
    expected.SmsPreSettlementContext =
        "总部[systemBookName]在[preSettlementDate]提交一张金额为[preSettlementPaid]的预付款，请确认查收！";
    EXPECT_EQ(TChainDeliveryParamXMLSerializable::Deserialize("<连锁配送参数/>")->DumpText(),
              expected.DumpText());

    // one rule per field of the record, by kind 78 / 18 / 3 / 22
    const TFieldMap &map = TChainDeliveryParamXMLSerializable::Fields();
    EXPECT_EQ(map.Rules().size(), 121u);
    EXPECT_EQ(map.RecordClass().Fields.size(), 121u);
    // Each comparison adds 0 or 1, so a rule raises at most one of the four counters.
    int counts[4] = {};
    for (const TFieldRule &rule : map.Rules()) {
        counts[0] += rule.Kind == TFieldKind::Boolean;
        counts[1] += rule.Kind == TFieldKind::Integer;
        counts[2] += rule.Kind == TFieldKind::Double;
        counts[3] += rule.Kind == TFieldKind::String;
    }
    // 78 + 18 + 3 + 22 is 121, the full number of rules, so no rule is of a kind outside these
    // four. The array is copied to a vector because vectors compare by value and print their
    // content on failure.
    EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{78, 18, 3, 22}));
}

TEST(ChainDelivery, TheDocumentsValuesReplaceTheDefaults)
{
    // The stored document sets some fields and leaves others. The checks mix both, so that a
    // default lost beside a given value is noticed.
    const auto param = TChainDeliveryParamXMLSerializable::Deserialize(Fixture("chain_delivery.xml"));
    EXPECT_EQ(param->RequestOrderVaildDays, 15);
    EXPECT_FALSE(param->RequestNotShowCenterInvetory);
    EXPECT_EQ(param->SmspurChaseAuditContext, "总部[systemBookName]发来采购单[purchaseOrderFid]")
        << "filled from the element with the capital P only";
    EXPECT_EQ(param->SmsPickWholeContext, "您订购的 [posItem]已到货");
    // Both pick templates have the same default text. Only the wholesale one is replaced, which
    // shows that the two elements fill separate fields.
    EXPECT_EQ(param->SmsPickChainContext, "您订购的 [posItem]已到货,您可以订购商品！");
    EXPECT_EQ(param->SMSShipOrderContext, "") << "a present empty template replaces the default";
    EXPECT_TRUE(param->PaymnetWholeOrderInform);
    EXPECT_TRUE(param->TranferInNeedOutSended);
    EXPECT_TRUE(param->EnableLockInventory);
    EXPECT_EQ(param->TransferLockDay, 4) << "a field given twice keeps the last";
    // Still the default of 6, although TransferLockDay, which has the same default, was changed to
    // 4.
    EXPECT_EQ(param->WholesaleLockDay, 6);
    EXPECT_DOUBLE_EQ(param->RequestAndSaleRate, 1.25);
    EXPECT_EQ(param->StorehousePhone, "0571-88886666");
    EXPECT_EQ(param->CalDayParamOne, 14);
    EXPECT_EQ(param->CalDayParamTwo, 28);

    EXPECT_EQ(ErrorOf([] {
                  TChainDeliveryParamXMLSerializable::Deserialize(
                      "<r><TransferPriceRoundFrom>一</TransferPriceRoundFrom></r>");
              }),
              "'一' is not a valid floating point value");
    // An empty switch is an error, whereas an empty template is a valid text, as
    // SMSShipOrderContext shows above.
    EXPECT_EQ(ErrorOf([] {
                  TChainDeliveryParamXMLSerializable::Deserialize("<r><SMSShipOrder/></r>");
              }),
              "'' is not a valid boolean value");
}

TEST(AllpayDocument, IdentityAndSwitches)
{
    const auto param = TAllpayParamXMLSerializable::Deserialize(
        "<支付聚合><AppID> app-7 </AppID><Secret> s3cr3t </Secret>"
        "<PosDepositToCenterAccount>-1</PosDepositToCenterAccount><Other>1</Other></支付聚合>");
    EXPECT_EQ(param->AppID, "app-7");
    EXPECT_EQ(param->Secret, "s3cr3t");
    EXPECT_TRUE(param->PosDepositToCenterAccount);
    EXPECT_FALSE(param->PosVipCardUserCenterAccount) << "absent: false";
    EXPECT_FALSE(param->ExchangeCardSaleToCenterAccount);
    // The record holds the secret, but its dump must not show it; find gives npos when the text is
    // absent. The dump is printed if the check fails.
    EXPECT_EQ(param->DumpText().find("s3cr3t"), std::string::npos) << param->DumpText();

    EXPECT_EQ(ErrorOf([] {
                  TAllpayParamXMLSerializable::Deserialize(
                      "<r><ExchangeCardSaleToCenterAccount></ExchangeCardSaleToCenterAccount></r>");
              }),
              "'' is not a valid boolean value");
}

//! The key=value pairs of a list of object maps, "|"-joined ("" for none).
std::string Pairs(const model::TObjectMapArray *maps)
{
    std::string text;
    // A null list gives an empty text. The bar goes in front of each pair but the first, so two
    // pairs read as "101=101|102=102".
    for (int i = 0; maps && i < maps->Count(); ++i)
        text += (i ? "|" : "") + maps->GetItems(i)->Key + "=" + maps->GetItems(i)->Value;
    return text;
}

TEST(MarketActionCondition, SimpleElementsListsAndWhatIsSkipped)
{
    // The document mixes simple elements, lists of bare values and lists of entries with a code
    // and a name. It has apply_branchs twice, unknown elements inside two lists, and switches
    // written both as -1 and as True.
    const auto param = TPosActionParamXMLSerializable::Deserialize(
        "<?xml version=\"1.0\" encoding=\"GBK\"?><营销活动>"
        "<action_money>88.5</action_money><ActionMoney>99</ActionMoney>"
        "<action_type> 满额赠券 </action_type><most_count>3</most_count>"
        "<action_increase>-1</action_increase><only_join_in_once>True</only_join_in_once>"
        "<apply_payment_types> 现金,银联卡 </apply_payment_types>"
        "<single_member_everyday_total_count>2</single_member_everyday_total_count>"
        "<specify_item_nums><item_num> 101 </item_num><item_num>102</item_num><其他>9</其他>"
        "<item_num>103</item_num></specify_item_nums>"
        "<exception_item_nums><item_num>7</item_num></exception_item_nums>"
        "<specify_item_type_codes><item_type_code> 01 </item_type_code></specify_item_type_codes>"
        "<apply_branchs><apply_branch><branch_num> 5 </branch_num><branch_name>五店</branch_name></apply_branch>"
        "<apply_branch><branch_name> 总部 </branch_name></apply_branch><apply_branch/></apply_branchs>"
        "<apply_card_user_types><apply_card_user_type><type_code>1</type_code><type_name> 金卡 </type_name>"
        "<其他>x</其他></apply_card_user_type></apply_card_user_types>"
        "<apply_levels><apply_level><level_id>L1</level_id><level_name>一级</level_name></apply_level>"
        "</apply_levels>"
        "<apply_branchs><apply_branch><branch_num>9</branch_num></apply_branch></apply_branchs>"
        "</营销活动>");
    EXPECT_DOUBLE_EQ(param->ActionMoney, 88.5) << "the camel-case element is not one of the document's";
    EXPECT_EQ(param->ActionType, "满额赠券");
    EXPECT_EQ(param->MostCount, 3);
    EXPECT_TRUE(param->ActionIncrease);
    EXPECT_TRUE(param->OnlyJoinInOnce);
    EXPECT_FALSE(param->FirstAction) << "absent: false";
    EXPECT_EQ(param->SingleMemberEveryDayTotalCount, 2);
    EXPECT_EQ(param->ApplyPaymentTypes, "现金,银联卡");
    EXPECT_EQ(Pairs(param->PeekObjectMaps()), "") << "not part of the document";
    // An item list has only numbers, so each one serves as both key and value. The unknown element
    // with 9 between 102 and 103 is left out.
    EXPECT_EQ(Pairs(param->PeekSpecifyItemNums()), "101=101|102=102|103=103");
    EXPECT_EQ(Pairs(param->PeekExceptionItemNums()), "7=7");
    EXPECT_EQ(Pairs(param->PeekSpecifyItemTypeCodes()), "01=01");
    // Here the code becomes the key and the name the value, with the name trimmed.
    EXPECT_EQ(Pairs(param->PeekApplyCardTypes()), "1=金卡");
    EXPECT_EQ(Pairs(param->PeekApplyLevels()), "L1=一级");
    // an entry with only a name is branch 0; an empty entry still counts; a second list appends
    const model::TAppliedBranchArray *branches = param->PeekAppliedBranchs();
    // Both this check and the count below must stop the test, since the pointer is used next and
    // then items 0 to 3.
    ASSERT_NE(branches, nullptr);
    ASSERT_EQ(branches->Count(), 4);
    EXPECT_EQ(branches->GetItems(0)->AppliedBranchNum, 5);
    EXPECT_EQ(branches->GetItems(0)->AppliedBranchName, "五店");
    EXPECT_EQ(branches->GetItems(1)->AppliedBranchNum, 0);
    EXPECT_EQ(branches->GetItems(1)->AppliedBranchName, "总部");
    EXPECT_EQ(branches->GetItems(2)->AppliedBranchName, "");
    EXPECT_EQ(branches->GetItems(3)->AppliedBranchNum, 9);

    // a camel-case element alone leaves the money at 0
    EXPECT_DOUBLE_EQ(
        TPosActionParamXMLSerializable::Deserialize("<r><ActionMoney>50</ActionMoney></r>")->ActionMoney, 0);
}

TEST(MarketActionCondition, ValuesThatDoNotConvertEndTheRead)
{
    struct Case
    {
        const char *Document;
        const char *Error;
    };
    // Numbers are not trimmed here, so " 3 " fails although the text elements of the same document
    // lose their blanks. The last row has its bad number inside a list entry, and the error still
    // ends the whole read.
    const Case cases[] = {
        {"<r><most_count></most_count></r>", "'' is not a valid integer value"},
        {"<r><most_count> 3 </most_count></r>", "' 3 ' is not a valid integer value"},
        {"<r><action_money>abc</action_money></r>", "'abc' is not a valid floating point value"},
        {"<r><first_action/></r>", "'' is not a valid boolean value"},
        {"<r><apply_branchs><apply_branch><branch_num>x</branch_num></apply_branch></apply_branchs></r>",
         "'x' is not a valid integer value"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorOf([&] { TPosActionParamXMLSerializable::Deserialize(c.Document); }), c.Error) << c.Document;
    // Text that is not well-formed XML ends in an exception type of its own, so the type is
    // checked here and not a message.
    EXPECT_THROW(TPosActionParamXMLSerializable::Deserialize("<r><most_count>"), EXmlParseError);
}

} // namespace
} // namespace paramdocstest
