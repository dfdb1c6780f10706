#include "services/json/params/CouponParamJson.h"

#include "FieldCheck.h"
#include "services/json/PolicyListJson.h"

#include <gtest/gtest.h>

#include <functional>

namespace services::json {
namespace {

using testing::ExpectFields;

std::unique_ptr<model::TTicketParam> Ticket(const std::string &members)
{
    auto ticket = TTicketParamJson::FromJsonText("{" + members + "}");
    EXPECT_NE(ticket, nullptr) << members;
    return ticket;
}

std::string Codes(const model::TPosItemCategoryArray *categories)
{
    std::string codes;
    for (int i = 0; categories && i < categories->Count(); ++i)
        codes += (i ? "," : "") + categories->GetItems(i)->PosItemCategoryCode;
    return codes;
}

std::string Items(const model::TAppliedItemArray *items)
{
    std::string numbers;
    for (int i = 0; items && i < items->Count(); ++i)
        numbers += (i ? "," : "") + std::to_string(items->GetItems(i)->ItemNum);
    return numbers;
}

std::string Branches(const model::TAppliedBranchArray *branches)
{
    std::string numbers;
    for (int i = 0; branches && i < branches->Count(); ++i)
        numbers += (i ? "," : "") + std::to_string(branches->GetItems(i)->AppliedBranchNum);
    return numbers;
}

std::string Platforms(const model::TObjectMapArray *map)
{
    std::string entries;
    for (int i = 0; map && i < map->Count(); ++i)
        entries += (i ? "," : "") + map->GetItems(i)->Key + "=" + map->GetItems(i)->Value;
    return entries;
}

TEST(CouponParamJson, TicketParamReadsTheBackOfficeForm)
{
    auto ticket = Ticket(R"("ticketName":" 满100减10 ","ticketCode":" C01 ","ticketValue":10,"actived":true,
        "ticketLimitAmount":2,"ticketLimitMoney":100,"ticketDiscountLimitMoney":5,"ticketDailyLimit":3,
        "dailyConsumeLimit":4,"ticketPointValue":0.5,"ticketDefaultValidDay":30,"ticketCategory":"代金券",
        "ticketMemo":"备注","ticketUsedSelf":true,"exceptPromotionItems":true,
        "moneyExceptPromotionItems":true,"noEntryByHand":true,"paymentTypes":"现金,银联","allItem":true,
        "couponActionDetailId":4294967297,"delete":true,"ticketSource":"线上","online":true,
        "doorsillAllItem":true,"deductAmount":1.5,"policyPromotionQuantityCannotDiscount":true,
        "policyPromotionMoneyCannotDiscount":true,"policyDiscountCannotDiscount":true,
        "policyPresentCannotDiscount":true,"cannotUseWithCardDiscount":true,"ticketStartValidDays":2,
        "enableCardFoldUp":true,"ticketSalePrice":8.5,"randomValueFlag":true,"itemCouponDiscount":0.9,
        "randomMiniValue":1.5,"ticketLimitAmountLoop":true,"manualChangedIncludeMinMoney":true,
        "enableManualChangedDiscount":true,"offlineExceptionBranchIds":{"list":[3,4]},
        "categoryCodes":{"javaClass":"java.util.ArrayList","list":["01","02"]},
        "exceptCategoryCodes":{"list":["09",""]},"itemNums":"12,0,x,7",
        "itemGradeNums":{"javaClass":"java.util.ArrayList","list":["4294967297"]},
        "branchs":{"list":[{"branchNum":7,"branchName":"人民路店"}]},
        "platformValueTypes":{"map":{"MT":"m1","DY":"d1"}},"platformSalePriceTypes":{"map":{"KS":"k"}},
        "platformInfos":{"map":{"ZFB":"z","KB":"","XX":"x"}},"doorsillCategoryCodes":{"list":["05"]},
        "doorsillExceptCategoryCodes":{"list":["06"]},"doorsillItemNums":{"list":[5,0]},
        "doorsillItemGradeNums":"{\"javaClass\":\"java.util.ArrayList\",\"list\":[\"8\"]}")");
    ExpectFields(*ticket,
                 {{"TicketName", "满100减10"}, {"TicketCode", "C01"}, {"TicketValue", "10"},
                  {"Actived", "True"}, {"TicketAmount", "1"}, {"TicketLimitAmount", "2"},
                  {"TicketLimitMoney", "100"}, {"TicketDiscountRate", "5"}, {"TicketDailyLimit", "3"},
                  {"TicketCouponDailyLimit", "4"}, {"TicketPointValue", "0.5"},
                  {"TicketDefaultValidDay", "30"}, {"TicketCategory", "代金券"}, {"TicketMemo", "备注"},
                  {"TicketUsedSelf", "True"}, {"TicketExceptPolicy", "True"},
                  {"MoneyExceptPromotionItems", "True"}, {"NoEntryByHand", "True"},
                  {"PaymentTypes", "现金,银联"}, {"AllItem", "True"},
                  {"CouponActionDetailId", "4294967297"}, {"TicketDelete", "True"},
                  {"TicketSource", "线上"}, {"OnlineTicket", "True"}, {"DoorsillAllItem", "True"},
                  {"TicketItemOffsetAmount", "1.5"}, {"TicketExceptPolicyPromotionQuantity", "True"},
                  {"TicketExceptPolicyPromotionMoney", "True"}, {"TicketExceptPolicyDiscount", "True"},
                  {"TicketExceptPolicyPresent", "True"}, {"TicketExceptMemberPrice", "True"},
                  {"TicketDefaultStartValidDay", "2"}, {"EnableCardFoldUp", "True"},
                  {"TicketItemPrice", "8.5"}, {"RandomValueFlag", "True"}, {"ItemCouponDiscount", "0.9"},
                  {"RandomMiniValue", "1.5"}, {"TicketLimitAmountLoop", "True"},
                  {"ManualChangedIncludeMinMoney", "True"}, {"ManualChangedIncludeItem", "True"},
                  {"OfflineExceptionBranchIds", "TAppliedBranchArray"},
                  {"PosItemCategories", "TPosItemCategoryArray"},
                  {"ExceptPosItemCategories", "TPosItemCategoryArray"},
                  {"PosItems", "TAppliedItemArray"}, {"PosItemGradeNums", "4294967297"},
                  {"AppliedBranchArray", "TAppliedBranchArray"},
                  {"ThirdValueCouponList", "TObjectMapArray"}, {"ThirdSaleCouponList", "TObjectMapArray"},
                  {"ThirdCouponList", "TObjectMapArray"}, {"DoorsillCategoryCodes", "TPosItemCategoryArray"},
                  {"DoorsillExceptCategoryCodes", "TPosItemCategoryArray"},
                  {"DoorsillItemNums", "TAppliedItemArray"}, {"DoorsillItemGradeNums", "8"}});
    EXPECT_EQ(Branches(ticket->PeekOfflineExceptionBranchIds()), "3,4");
    EXPECT_EQ(Codes(ticket->PeekPosItemCategories()), "01,02");
    EXPECT_EQ(Codes(ticket->PeekExceptPosItemCategories()), "09,");
    EXPECT_EQ(Items(ticket->PeekPosItems()), "12,7");
    EXPECT_EQ(ticket->PeekAppliedBranchArray()->GetItems(0)->AppliedBranchName, "人民路店");
    EXPECT_EQ(Platforms(ticket->PeekThirdValueCouponList()), "DY=d1,MT=m1");
    EXPECT_EQ(Platforms(ticket->PeekThirdSaleCouponList()), "KS=k");
    EXPECT_EQ(Platforms(ticket->PeekThirdCouponList()), "ZFB=z");
    EXPECT_EQ(Codes(ticket->PeekDoorsillCategoryCodes()), "05");
    EXPECT_EQ(Codes(ticket->PeekDoorsillExceptCategoryCodes()), "06");
    EXPECT_EQ(Items(ticket->PeekDoorsillItemNums()), "5,0");
}

TEST(CouponParamJson, TicketParamRulesAsOneTable)
{
    using Check = std::function<void(model::TTicketParam &)>;
    struct Case
    {
        const char *members;
        Check check;
    };
    const Case cases[] = {
        {R"("ticketCategory":"消费折扣券","ticketLimitMoney":8,"ticketDiscountLimitMoney":100)",
         [](model::TTicketParam &t) {
             EXPECT_EQ(t.TicketLimitMoney, 100);
             EXPECT_EQ(t.TicketDiscountRate, 8);
         }},
        {R"("ticketCategory":" 消费折扣券 ","ticketLimitMoney":8,"ticketDiscountLimitMoney":0.0005)",
         [](model::TTicketParam &t) {
             EXPECT_EQ(t.TicketLimitMoney, 0);
             EXPECT_EQ(t.TicketDiscountRate, 8);
         }},
        {R"("ticketCategory":"购物抵用券","ticketDailyLimit":5,"dailyConsumeLimit":2)",
         [](model::TTicketParam &t) { EXPECT_EQ(t.TicketDailyLimit, 2); }},
        {R"("ticketCategory":"代金券","ticketDailyLimit":5,"dailyConsumeLimit":2)",
         [](model::TTicketParam &t) { EXPECT_EQ(t.TicketDailyLimit, 5); }},
        {R"("ticketCategory":"指定门槛券")",
         [](model::TTicketParam &t) {
             EXPECT_TRUE(t.ManualChangedIncludeItem);
             EXPECT_TRUE(t.ManualChangedIncludeMinMoney);
         }},
        {R"("ticketCategory":"指定门槛券","enableManualChangedDiscount":false,"manualChangedIncludeMinMoney":"")",
         [](model::TTicketParam &t) {
             EXPECT_FALSE(t.ManualChangedIncludeItem);
             EXPECT_TRUE(t.ManualChangedIncludeMinMoney);
         }},
        {R"("ticketCategory":"代金券")",
         [](model::TTicketParam &t) {
             EXPECT_FALSE(t.ManualChangedIncludeItem);
             EXPECT_FALSE(t.ManualChangedIncludeMinMoney);
         }},
        {R"("categoryCodes":"01,02,,03")",
         [](model::TTicketParam &t) { EXPECT_EQ(Codes(t.PeekPosItemCategories()), "01,02,03"); }},
        {R"("categoryCodes":"01 02")",
         [](model::TTicketParam &t) { EXPECT_EQ(Codes(t.PeekPosItemCategories()), "01,02"); }},
        {R"("itemNums":"12,0,x,7")",
         [](model::TTicketParam &t) { EXPECT_EQ(Items(t.PeekPosItems()), "12,7"); }},
        {R"("branchs":{"list":[{"branchNum":1},{"branchNum":2}]},"branchNums":{"list":[3]})",
         [](model::TTicketParam &t) { EXPECT_EQ(Branches(t.PeekAppliedBranchArray()), "3"); }},
        {R"("branchNums":{"list":[3]},"branchs":{"list":[{"branchNum":1}]})",
         [](model::TTicketParam &t) { EXPECT_EQ(Branches(t.PeekAppliedBranchArray()), "3"); }},
        {R"("platformInfos":{"map":{"MT":"m","DY":"d"}})",
         [](model::TTicketParam &t) { EXPECT_EQ(Platforms(t.PeekThirdCouponList()), "DY=d,MT=m"); }},
        {R"("ticketName":"券")",
         [](model::TTicketParam &t) {
             EXPECT_EQ(t.TicketAmount, 1);
             EXPECT_EQ(t.PeekPosItemCategories(), nullptr);
             EXPECT_EQ(t.PeekAppliedBranchArray(), nullptr);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.members);
        auto ticket = Ticket(c.members);
        ASSERT_NE(ticket, nullptr);
        c.check(*ticket);
    }
    for (const char *bad : {"", "not json", "{"})
        EXPECT_EQ(TTicketParamJson::FromJsonText(bad), nullptr) << bad;
    EXPECT_EQ(TTicketParamJson::FromJson(nullptr), nullptr);
}

TEST(CouponParamJson, PlatformMapAndAppliedBranchesNeverNull)
{
    const auto map = ParseJsonLenient(R"({"map":{"KS":"k","MT":"m","ZFB":"","DY":"d","KB":"b"}})");
    EXPECT_EQ(Platforms(TPlatformJson::FromJson(map.get()).get()), "DY=d,KB=b,MT=m,KS=k");
    for (const char *text : {R"({})", R"({"map":[]})", "null"}) {
        const auto value = ParseJsonLenient(text);
        ASSERT_NE(TPlatformJson::FromJson(value.get()), nullptr) << text;
        EXPECT_EQ(TPlatformJson::FromJson(value.get())->Count(), 0) << text;
    }

    const auto list = ParseJsonLenient(R"({"list":[{"branchNum":7,"branchName":"人民路店"},null,{"branchNum":"9"}]})");
    auto branches = TAppliedBranchJson::FromJsonList(list.get());
    ASSERT_EQ(branches->Count(), 2);
    ExpectFields(*branches->GetItems(0), {{"AppliedBranchNum", "7"}, {"AppliedBranchName", "人民路店"}});
    ExpectFields(*branches->GetItems(1), {{"AppliedBranchNum", "9"}});
    EXPECT_EQ(TAppliedBranchJson::FromJsonList(nullptr)->Count(), 0);
    EXPECT_EQ(TAppliedBranchJson::FromJson(nullptr), nullptr);
}

TEST(CouponParamJson, PaymentTypeParamDefaultsAndPresentMembers)
{
    auto full = TPosPaymentTypeParamJson::FromJsonText(R"({"paymentTypeCode":"01","paymentTypeName":"现金",
        "paymentTypeMemo":"m","paymentTypePos":true,"paymentTypeSequence":3,"paymentNeedCheck":true,
        "POSOrderPaymentType":true,"POSCardPaymentType":true,"posPaymentEqualSource":true,
        "enableEjectCashBox":false,"automaticDeduct":true,
        "posPaymentPosScenes":{"javaClass":"java.util.ArrayList","list":["POS","自助"]},
        "allowOtherExpenses":false})");
    ASSERT_NE(full, nullptr);
    ExpectFields(*full,
                 {{"PaymentTypeCode", "01"}, {"PaymentTypeName", "现金"}, {"PaymentTypeMemo", "m"},
                  {"POSPaymentType", "True"}, {"PaymentNeedCheck", "True"},
                  {"POSOrderPaymentType", "True"}, {"POSCardPaymentType", "True"},
                  {"POSPaymentEqualSource", "True"}, {"AppliedBranchs", "TAppliedBranchArray"},
                  {"EnableOpenCashDraw", "True"}, {"PaymentTypeSequence", "3"},
                  {"EnableSortSequence", "True"}, {"AutomaticDeduct", "True"},
                  {"ExcludeBranchs", "TAppliedBranchArray"}, {"SupportPosTypes", "POS,自助"},
                  {"AllowOtherExpenses", "False"}});

    struct Case
    {
        const char *text;
        int sequence;
        bool sorted;
        bool drawer;
        bool otherExpenses;
    };
    const Case cases[] = {
        {R"({"paymentTypeCode":"01"})", 999, false, false, true},
        {R"({"paymentTypeSequence":0})", 0, true, false, true},
        {R"({"paymentTypeSequence":null,"enableEjectCashBox":null})", 999, false, false, true},
        {R"({"enableEjectCashBox":true,"allowOtherExpenses":true})", 999, false, true, true},
    };
    for (const Case &c : cases) {
        auto param = TPosPaymentTypeParamJson::FromJsonText(c.text);
        ASSERT_NE(param, nullptr) << c.text;
        EXPECT_EQ(param->PaymentTypeSequence, c.sequence) << c.text;
        EXPECT_EQ(param->EnableSortSequence, c.sorted) << c.text;
        EXPECT_EQ(param->EnableOpenCashDraw, c.drawer) << c.text;
        EXPECT_EQ(param->AllowOtherExpenses, c.otherExpenses) << c.text;
        EXPECT_EQ(param->PeekAppliedBranchs()->Count(), 0) << c.text;
        EXPECT_EQ(param->PeekExcludeBranchs()->Count(), 0) << c.text;
        EXPECT_EQ(param->SupportPosTypes, "") << c.text;
    }
    EXPECT_EQ(TPosPaymentTypeParamJson::FromJsonText("现金"), nullptr);
}

TEST(CouponParamJson, PointExchangeGoods)
{
    auto goods = TPointExchangeJson::FromJsonText(R"({"pointConvertNum":"P1","pointConvertName":"毛巾",
        "pointConvertValue":100.5,"pointConvertItemNum":5,"pointConvertItemGradeNum":6,
        "nameIsItemName":true,"pointConvertItemName":"大毛巾"})");
    ASSERT_NE(goods, nullptr);
    ExpectFields(*goods,
                 {{"GoodsNum", "P1"}, {"GoodsName", "毛巾"}, {"GoodsPoint", "100.5"}, {"ItemNum", "5"},
                  {"ItemGradeNum", "6"}, {"NameIsItemName", "True"}, {"ItemName", "大毛巾"},
                  {"AppliedBranchArray", "TAppliedBranchArray"}});
    EXPECT_EQ(goods->PeekAppliedBranchArray()->Count(), 0);
    EXPECT_EQ(TPointExchangeJson::FromJsonText("<x/>"), nullptr);
    EXPECT_EQ(TPointExchangeJson::FromJsonText(""), nullptr);
}

} // namespace
} // namespace services::json
