#include "services/json/params/StockActionJson.h"

#include "FieldCheck.h"
#include "model/state.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

using testing::DateText;
using testing::ExpectFields;
using testing::WithDate;

TEST(StockActionJson, InventoryWithItsThreeListsAndWithout)
{
    const auto object = ParseJsonLenient(WithDate(R"({
        "storehouseNum":31,"inventoryNum":1,"itemNum":120301,"inventoryAmount":12.5,
        "inventoryMoney":100.25,"inventoryAssistAmount":2,"systemBookCode":"1001",
        "inventoryExpireDate":@DATE@,"inventoryRemainAmount":3,
        "inventoryBatchDetails":{"list":[{"storehouseNum":31,"inventoryNum":1,"inventoryBatchDetailPri":2,
            "itemNum":120301,"itemMatrixNum":4,"inventoryBatchDetailRefFid":"F1",
            "inventoryBatchDetailBizType":"入库","inventoryBatchDetailCostPrice":1.5,
            "inventoryBatchDetailAmount":6,"inventoryBatchDetailInitAmount":7,
            "inventoryBatchDetailAssistAmount":8,"inventoryBatchDetailInitAssistAmount":9,
            "inventoryBatchDetailUseRate":1,"inventoryBatchDetailUseUnit":"箱",
            "inventoryBatchDetailUseAmount":0.5,"inventoryBatchDetailUpdateTime":@DATE@,
            "inventoryBatchDetailLotNumber":"not read"}]},
        "inventoryMatrixs":{"list":[{"storehouseNum":31,"inventoryNum":1,"itemNum":120301,
            "itemMatrixNum":4,"inventoryMatrixAmount":5.5,"inventoryMatrixAssistAmount":1.5}]},
        "inventoryLnDetails":{"list":[{"storehouseNum":31,"inventoryNum":1,"inventoryLnDetailNum":9,
            "itemNum":120301,"itemMatrixNum":4,"inventoryLnDetailProducingDate":@DATE@,
            "inventoryLnDetailLotNumber":"L1","inventoryLnDetailAmount":1,"inventoryLnDetailCostPrice":2,
            "inventoryLnDetailInitAmount":3,"inventoryLnDetailAssistAmount":4,
            "inventoryLnDetailInitAssistAmount":5,"inventoryLnDetailPri":6,"inventoryLnDetailDate":@DATE@,
            "inventoryLnDetailUseRate":7,"inventoryLnDetailUseUnit":"包","inventoryLnDetailUseAmount":8,
            "inventoryLnDetailUpdateTime":@DATE@,"inventoryLnDetailPackPrice":9,
            "inventoryLnDetailMemo":"批","inventoryLnDetailTare":0.1,"supplierNum":77}]}})"));
    auto inventory = TInventoryJson::FromJson(object.get());
    ASSERT_NE(inventory, nullptr);
    ExpectFields(*inventory,
                 {{"StorehouseNum", "31"}, {"InventoryNum", "1"}, {"ItemNum", "120301"},
                  {"InventoryAmount", "12.5"}, {"InventoryMoney", "100.25"},
                  {"InventoryAssistAmount", "2"}, {"SystemBookCode", "1001"},
                  {"InventoryBatchDetailList", "TInventoryBatchDetailArray"},
                  {"InventoryMatrixArray", "TInventoryMatrixArray"},
                  {"InventoryLnDetailList", "TInventoryLnDetailArray"}});
    ExpectFields(*inventory->PeekInventoryBatchDetailList()->GetItems(0),
                 {{"StorehouseNum", "31"}, {"InventoryNum", "1"}, {"InventoryBatchDetailPri", "2"},
                  {"ItemNum", "120301"}, {"ItemMatrixNum", "4"}, {"InventoryBatchDetailRefFid", "F1"},
                  {"InventoryBatchDetailBizType", "入库"}, {"InventoryBatchDetailCostPrice", "1.5"},
                  {"InventoryBatchDetailAmount", "6"}, {"InventoryBatchDetailInitAmount", "7"},
                  {"InventoryBatchDetailAssistAmount", "8"}, {"InventoryBatchDetailInitAssistAmount", "9"},
                  {"InventoryBatchDetailUseRate", "1"}, {"InventoryBatchDetailUseUnit", "箱"},
                  {"InventoryBatchDetailUseAmount", "0.5"},
                  {"InventoryBatchDetailUpdateTime", DateText()}});
    ExpectFields(*inventory->PeekInventoryMatrixArray()->GetItems(0),
                 {{"StorehouseNum", "31"}, {"InventoryNum", "1"}, {"ItemNum", "120301"},
                  {"ItemMatrixNum", "4"}, {"InventoryMatrixAmount", "5.5"},
                  {"InventoryMatrixAssistAmount", "1.5"}});
    ExpectFields(*inventory->PeekInventoryLnDetailList()->GetItems(0),
                 {{"StorehouseNum", "31"}, {"InventoryNum", "1"}, {"InventoryLnDetailNum", "9"},
                  {"ItemNum", "120301"}, {"ItemMatrixNum", "4"},
                  {"InventoryLnDetailProducingDate", DateText()}, {"InventoryLnDetailLotNumber", "L1"},
                  {"InventoryLnDetailAmount", "1"}, {"InventoryLnDetailCostPrice", "2"},
                  {"InventoryLnDetailInitAmount", "3"}, {"InventoryLnDetailAssistAmount", "4"},
                  {"InventoryLnDetailInitAssistAmount", "5"}, {"InventoryLnDetailPri", "6"},
                  {"InventoryLnDetailDate", DateText()}, {"InventoryLnDetailUseRate", "7"},
                  {"InventoryLnDetailUseUnit", "包"}, {"InventoryLnDetailUseQty", "8"},
                  {"InventoryLnDetailUpdateTime", DateText()}, {"InventoryLnDetailPackPrice", "9"},
                  {"InventoryLnDetailMemo", "批"}, {"InventoryLnDetailTare", "0.1"},
                  {"SupplierNum", "77"}});

    auto bare = TInventoryJson::FromJson(ParseJsonLenient(R"({"itemNum":5})").get());
    for (const model::TROArray *list :
         {static_cast<const model::TROArray *>(bare->PeekInventoryLnDetailList()),
          static_cast<const model::TROArray *>(bare->PeekInventoryBatchDetailList()),
          static_cast<const model::TROArray *>(bare->PeekInventoryMatrixArray())}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Count(), 0);
    }
}

TEST(StockActionJson, MarketActionWithStateObjectAndDetails)
{
    const auto object = ParseJsonLenient(WithDate(R"({"result":{"list":[{
        "actionId":"A1","systemBookCode":"1001","branchNum":7,"actionName":"周末送券",
        "actionCreateTime":@DATE@,"actionCreator":"王","actionAuditTime":@DATE@,"actionAuditor":"李",
        "actionType":"消费","actionCondition":"满100","actionWeek":"1111100",
        "actionState":{"javaClass":"com.x.State","stateCode":2,"stateName":"已审核"},
        "actionMemo":"m","actionSmsTemplate":"sms","actionDateFrom":@DATE@,"actionDateTo":@DATE@,
        "actionTimeFrom":@DATE@,"actionTimeTo":@DATE@,"onlyUseOnce":true,"onlyCardUse":true,
        "lotteryActivityId":"L","lotteryTimes":3,"amountMax":500,"amountMin":100,"limitType":1,
        "marketActionDetails":{"list":[{"actionId":"A1","marketActionDetailNum":1,
            "marketActionDetailAmount":2,"marketActionDetailDate":@DATE@,
            "marketActionDetailTypeCode":"C","marketActionDetailTypeName":"券",
            "marketActionDetailBranch":"7","marketActionDetailValue":10.5,
            "marketActionDetailValidDays":30,"marketActionDetailSelfBranch":true,
            "marketActionDetailDay":1,"marketActionDetailEffectiveDate":@DATE@,
            "marketActionDetailGrade":1.5,"marketActionDetailAutoValue":true,
            "marketActionDetailValueMin":1,"marketActionDetailValueMax":9,
            "marketActionDetailMaxAmount":4,"marketActionDetailStart":2,
            "marketActionDetailValidType":"天","marketActionDetailGradeTo":2.5,
            "couponActionDetailId":4294967297}]}},
        {"actionId":"A2"}]}})"));
    auto actions = TMarketActionJson::FromResultList(object.get());
    ASSERT_EQ(actions->Count(), 2);
    ExpectFields(*actions->GetItems(0),
                 {{"ActionId", "A1"}, {"SystemBookCode", "1001"}, {"BranchNum", "7"},
                  {"ActionName", "周末送券"}, {"ActionCreateTime", DateText()}, {"ActionCreator", "王"},
                  {"ActionAuditTime", DateText()}, {"ActionAuditor", "李"}, {"ActionType", "消费"},
                  {"ActionCondition", "满100"}, {"ActionWeek", "1111100"}, {"ActionStateCode", "2"},
                  {"ActionStateName", "已审核"}, {"ActionMemo", "m"}, {"ActionSmsTemplate", "sms"},
                  {"ActionDateFrom", DateText()}, {"ActionDateTo", DateText()},
                  {"ActionTimeFrom", DateText()}, {"ActionTimeTo", DateText()},
                  {"OnlyUseOnce", "True"}, {"OnlyCardUse", "True"}, {"LotteryActivityId", "L"},
                  {"LotteryTimes", "3"}, {"AmountMax", "500"}, {"AmountMin", "100"},
                  {"LimitType", "1"}, {"MarketActionDetailArray", "TMarketActionDetailArray"}});
    ExpectFields(*actions->GetItems(0)->PeekMarketActionDetailArray()->GetItems(0),
                 {{"ActionId", "A1"}, {"MarketActionDetailNum", "1"}, {"MarketActionDetailAmount", "2"},
                  {"MarketActionDetailDate", DateText()}, {"MarketActionDetailTypeCode", "C"},
                  {"MarketActionDetailTypeName", "券"}, {"MarketActionDetailBranch", "7"},
                  {"MarketActionDetailValue", "10.5"}, {"MarketActionDetailValidDays", "30"},
                  {"MarketActionDetailSelfBranch", "True"}, {"MarketActionDetailDay", "1"},
                  {"MarketActionDetailEffectiveDate", DateText()}, {"MarketActionDetailGrade", "1.5"},
                  {"MarketActionDetailAutoValue", "True"}, {"MarketActionDetailValueMin", "1"},
                  {"MarketActionDetailValueMax", "9"}, {"MarketActionDetailMaxAmount", "4"},
                  {"MarketActionDetailStart", "2"}, {"MarketActionDetailValidType", "天"},
                  {"MarketActionDetailGradeTo", "2.5"}, {"CouponActionDetailId", "4294967297"}});
    ExpectFields(*actions->GetItems(1),
                 {{"ActionId", "A2"}, {"MarketActionDetailArray", "TMarketActionDetailArray"}});
    EXPECT_EQ(actions->GetItems(1)->PeekMarketActionDetailArray()->Count(), 0);
}

TEST(StockActionJson, BranchGradeKeepsTheSaleCeaseStateAndWideNumbers)
{
    struct Case
    {
        const char *flag;
        bool ceased;
        int state;
    };
    const Case cases[] = {
        {R"(,"itemGradeSaleCeaseFlag":true)", true, 1},
        {R"(,"itemGradeSaleCeaseFlag":false)", false, 2},
        {R"(,"itemGradeSaleCeaseFlag":"TRUE")", true, 1},
        {R"(,"itemGradeSaleCeaseFlag":0)", false, 2},
        {R"(,"itemGradeSaleCeaseFlag":null)", false, 3},
        {"", false, 3},
        {R"(,"itemGradeSaleCeaseFlag":"maybe")", false, 3},
    };
    for (const Case &c : cases) {
        const auto object = ParseJsonLenient(std::string(R"({"list":[{"itemGradeNum":1)") + c.flag
                                             + R"(},{"itemGradeNum":2}]})");
        auto grades = TBranchItemGradeJson::FromJsonList(object.get());
        ASSERT_EQ(grades->Count(), 2) << c.flag;
        EXPECT_EQ(grades->GetItems(0)->ItemGradeSaleCeaseFlag, c.ceased) << c.flag;
        EXPECT_EQ(grades->GetItems(0)->ItemGradeSaleCeaseState, c.state) << c.flag;
    }

    const auto object = ParseJsonLenient(R"({"systemBookCode":"1001","branchNum":7,"itemNum":120301,
        "itemGradeNum":4294967297,"itemGradeRegularPrice":12.5,"itemGradeLevel2Price":12,
        "itemGradeLevel3Price":11,"itemGradeLevel4Price":10,"itemGradeSaleCeaseFlag":true,
        "itemGradeMinPrice":1,"itemGradeMaxPrice":99,"itemGradeChangePriceFlag":1,
        "itemGradePosDiscount":1,"itemGradePackageActived":1})");
    auto grade = TBranchItemGradeJson::FromJson(object.get());
    ExpectFields(*grade,
                 {{"SystemBookCode", "1001"}, {"BranchNum", "7"}, {"ItemNum", "120301"},
                  {"ItemGradeNum", "4294967297"}, {"ItemGradeRegularPrice", "12.5"},
                  {"ItemGradeLevel2Price", "12"}, {"ItemGradeLevel3Price", "11"},
                  {"ItemGradeLevel4Price", "10"}, {"ItemGradeSaleCeaseFlag", "True"},
                  {"ItemGradeSaleCeaseState", "1"}, {"ItemGradeMinPrice", "1"},
                  {"ItemGradeMaxPrice", "99"}, {"BranchGradeChangePriceFlag", "1"},
                  {"ItemGradePosDiscount", "1"}, {"BranchGradePackageActived", "1"}});
    EXPECT_EQ(TBranchItemGradeJson::ToJson(*grade, true).dump(),
              R"({"javaClass":"com.tarvik.module.base.export.dto.BranchItemGradeDTO","systemBookCode":"1001",)"
              R"("branchNum":7,"itemNum":120301,"itemGradeNum":4294967297,"itemGradeRegularPrice":12.5,)"
              R"("itemGradeLevel2Price":12.0,"itemGradeLevel3Price":11.0,"itemGradeLevel4Price":10.0,)"
              R"("itemGradeSaleCeaseFlag":true,"itemGradeMinPrice":1.0,"itemGradeMaxPrice":99.0,)"
              R"("itemGradePosDiscount":1,"itemGradePackageActived":1})");
    const TJsonValue written = TBranchItemGradeJson::ToJson(*grade, false);
    EXPECT_EQ(TBranchItemGradeJson::FromJson(&written)->ItemGradeNum, (std::int64_t{1} << 32) + 1);
}

TEST(StockActionJson, PointOrdersSaleModesAndBranchItems)
{
    const auto orders = ParseJsonLenient(WithDate(R"({"result":{"list":[
        {"pointOrderFid":"P1","systemBookCode":"1001","branchNum":7,"pointOrderName":"积分换购",
         "pointOrderStart":@DATE@,"pointOrderEnd":@DATE@,"pointOrderAppliedBranch":"1,2",
         "pointOrderAppliedBranchNums":"3","pointOrderCreator":"王","pointOrderCreateTime":@DATE@,
         "pointOrderAuditor":"李","pointOrderAuditTime":@DATE@,"pointOrderCancelOperator":"赵",
         "pointOrderCancelTime":@DATE@,"pointOrderMemo":"m","pointOrderWeek":"1111111",
         "pointOrderType":"T","couponActionId":"C1","exceptBranch":true,
         "state":{"stateCode":3,"stateName":"已审核"},
         "pointOrderDetails":{"list":[{"pointOrderFid":"P1","pointOrderDetailNum":1,"itemNum":5,
            "itemGradeNum":6,"pointOrderDetailItemCode":"I5","pointOrderDetailItemName":"毛巾",
            "pointOrderDetailItemSpec":"大","pointOrderDetailItemUnit":"条","pointOrderDetailPoint":100,
            "pointOrderDetailAmount":1,"pointOrderDetailMoney":2.5,"pointOrderDetailTotalAmount":50,
            "pointOrderDetailOneAmount":1,"couponTypeId":"CT","couponAmount":1,"validType":"天",
            "couponStartDate":@DATE@,"couponEndDate":@DATE@,"couponStartDay":1,"couponValidDay":30,
            "couponActionDetailId":"CAD"}]}},
        {"pointOrderFid":"P2","pointOrderAppliedBranch":"1,2","pointOrderAppliedBranchNums":""}]}})"));
    auto list = TPointOrderJson::FromResultList(orders.get());
    ASSERT_EQ(list->Count(), 2);
    ExpectFields(*list->GetItems(0),
                 {{"PointOrderFid", "P1"}, {"SystemBookCode", "1001"}, {"BranchNum", "7"},
                  {"PointOrderName", "积分换购"}, {"PointOrderStart", DateText()},
                  {"PointOrderEnd", DateText()}, {"PointOrderAppliedBranch", "3"},
                  {"PointOrderCreator", "王"}, {"PointOrderCreateTime", DateText()},
                  {"PointOrderAuditor", "李"}, {"PointOrderAuditTime", DateText()},
                  {"PointOrderCancelOperator", "赵"}, {"PointOrderCancelTime", DateText()},
                  {"PointOrderMemo", "m"}, {"PointOrderState", "TState"},
                  {"PointOrderDetailArray", "TPointOrderDetailArray"}, {"PointOrderWeek", "1111111"},
                  {"PointOrderType", "T"}, {"CouponActionId", "C1"}, {"ExceptBranch", "True"}});
    EXPECT_EQ(list->GetItems(0)->PeekPointOrderState()->Code, 3);
    EXPECT_EQ(list->GetItems(0)->PeekPointOrderState()->Name, "已审核");
    ExpectFields(*list->GetItems(0)->PeekPointOrderDetailArray()->GetItems(0),
                 {{"PointOrderFid", "P1"}, {"PointOrderDetailNum", "1"}, {"ItemNum", "5"},
                  {"ItemGradeNum", "6"}, {"PointOrderDetailItemCode", "I5"},
                  {"PointOrderDetailItemName", "毛巾"}, {"PointOrderDetailItemSpec", "大"},
                  {"PointOrderDetailItemUnit", "条"}, {"PointOrderDetailPoint", "100"},
                  {"PointOrderDetailAmount", "1"}, {"PointOrderDetailMoney", "2.5"},
                  {"PointOrderDetailTotalAmount", "50"}, {"PointOrderDetailOneAmount", "1"},
                  {"CouponTypeId", "CT"}, {"CouponAmount", "1"}, {"ValidType", "天"},
                  {"CouponStartDate", DateText()}, {"CouponEndDate", DateText()},
                  {"CouponStartDay", "1"}, {"CouponValidDay", "30"}, {"CouponActionDetailId", "CAD"}});
    model::TPointOrder *second = list->GetItems(1);
    EXPECT_EQ(second->PointOrderAppliedBranch, "1,2");
    EXPECT_EQ(second->GetPointOrderState()->Code, 0);
    EXPECT_EQ(second->GetPointOrderState()->Name, "");
    EXPECT_EQ(second->PeekPointOrderDetailArray()->Count(), 0);

    auto modes = TSaleModeJson::FromResultList(ParseJsonLenient(R"({"result":{"list":[{
        "saleModeNum":4294967297,"systemBookCode":"1001","saleModeName":"外卖","saleModePay":"美团"}]}})").get());
    ExpectFields(*modes->GetItems(0), {{"SaleModeNum", "4294967297"}, {"SystemBookCode", "1001"},
                                       {"SaleModeName", "外卖"}, {"SaleModePay", "美团"}});
    auto modeItems = TSaleModeItemJson::FromJsonList(ParseJsonLenient(R"({"list":[{
        "saleModeItemNum":4294967298,"saleModeNum":4294967297,"itemNum":5,"systemBookCode":"1001",
        "saleModeItemName":"毛巾","saleModeItemSpec":"大","saleModeItemUnit":"条",
        "saleModeItemPrice":9.9,"saleModeItemRate":0.8}]})").get());
    ExpectFields(*modeItems->GetItems(0),
                 {{"SaleModeItemNum", "4294967298"}, {"SaleModeNum", "4294967297"}, {"ItemNum", "5"},
                  {"SystemBookCode", "1001"}, {"SaleModeItemName", "毛巾"}, {"SaleModeItemSpec", "大"},
                  {"SaleModeItemUnit", "条"}, {"SaleModeItemPrice", "9.9"}, {"SaleModeItemRate", "0.8"}});
    auto modeBranches = TSaleModeBranchJson::FromJsonList(ParseJsonLenient(R"({"list":[{
        "saleModeBranchNum":4294967299,"systemBookCode":"1001","branchNum":7,"itemNum":5,
        "saleModeNum":4294967297,"saleModeBranchPrice":8.8,"saleModeBranchUnit":"条",
        "saleModeBranchRate":0.9}]})").get());
    ExpectFields(*modeBranches->GetItems(0),
                 {{"SaleModeBranchNum", "4294967299"}, {"SystemBookCode", "1001"}, {"BranchNum", "7"},
                  {"ItemNum", "5"}, {"SaleModeNum", "4294967297"}, {"SaleModeBranchPrice", "8.8"},
                  {"SaleModeBranchUnit", "条"}, {"SaleModeBranchRate", "0.9"}});
    auto branchItems = TBranchItemJson::FromResultList(ParseJsonLenient(R"({"result":{"list":[{
        "systemBookCode":"1001","branchNum":7,"itemNum":5,"branchItemTransferPrice":3.5,
        "branchItemTransferGross":0.2,"branchItemTransferFixedGross":true,"branchItemLabel":"热销"}]}})").get());
    ExpectFields(*branchItems->GetItems(0),
                 {{"SystemBookCode", "1001"}, {"BranchNum", "7"}, {"ItemNum", "5"},
                  {"BranchItemTransferPrice", "3.5"}, {"BranchItemTransferGross", "0.2"},
                  {"BranchItemTransferFixedGross", "True"}, {"BranchItemLabel", "热销"}});
}

} // namespace
} // namespace services::json
