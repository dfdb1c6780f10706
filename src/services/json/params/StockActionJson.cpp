#include "services/json/params/StockActionJson.h"

#include "services/json/RowMakers.h"
#include "services/json/TextFlag.h"

namespace services::json {

using namespace rows;

namespace {

TJsonConverterDef ReaderDef(const char *name,
                            const model::TROClassInfo &record,
                            const model::TROClassInfo &array,
                            std::vector<TJsonKeyRow> keys)
{
    return MakeDef(name, record, array, "", std::move(keys), TRowUse::ReadOnly);
}

} // namespace

const TJsonConverterDef &TInventoryLnDetailJson::Table()
{
    static const TJsonConverterDef def = ReaderDef(
        "TInventoryLnDetailJson",
        model::TInventoryLnDetail::kClassInfo,
        model::TInventoryLnDetailArray::kClassInfo,
        {
            Int("storehouseNum", "StorehouseNum"),
            Int("inventoryNum", "InventoryNum"),
            Int("inventoryLnDetailNum", "InventoryLnDetailNum"),
            Int("itemNum", "ItemNum"),
            Int("itemMatrixNum", "ItemMatrixNum"),
            Date("inventoryLnDetailProducingDate", "InventoryLnDetailProducingDate"),
            Text("inventoryLnDetailLotNumber", "InventoryLnDetailLotNumber"),
            Number("inventoryLnDetailAmount", "InventoryLnDetailAmount"),
            Number("inventoryLnDetailCostPrice", "InventoryLnDetailCostPrice"),
            Number("inventoryLnDetailInitAmount", "InventoryLnDetailInitAmount"),
            Number("inventoryLnDetailAssistAmount", "InventoryLnDetailAssistAmount"),
            Number("inventoryLnDetailInitAssistAmount", "InventoryLnDetailInitAssistAmount"),
            Int("inventoryLnDetailPri", "InventoryLnDetailPri"),
            Date("inventoryLnDetailDate", "InventoryLnDetailDate"),
            Number("inventoryLnDetailUseRate", "InventoryLnDetailUseRate"),
            Text("inventoryLnDetailUseUnit", "InventoryLnDetailUseUnit"),
            Number("inventoryLnDetailUseAmount", "InventoryLnDetailUseQty"),
            Date("inventoryLnDetailUpdateTime", "InventoryLnDetailUpdateTime"),
            Number("inventoryLnDetailPackPrice", "InventoryLnDetailPackPrice"),
            Text("inventoryLnDetailMemo", "InventoryLnDetailMemo"),
            Number("inventoryLnDetailTare", "InventoryLnDetailTare"),
            Int("supplierNum", "SupplierNum"),
        });
    return def;
}

const TJsonConverterDef &TInventoryBatchDetailJson::Table()
{
    static const TJsonConverterDef def = ReaderDef(
        "TInventoryBatchDetailJson",
        model::TInventoryBatchDetail::kClassInfo,
        model::TInventoryBatchDetailArray::kClassInfo,
        {
            Int("storehouseNum", "StorehouseNum"),
            Int("inventoryNum", "InventoryNum"),
            Int("inventoryBatchDetailPri", "InventoryBatchDetailPri"),
            Int("itemNum", "ItemNum"),
            Int("itemMatrixNum", "ItemMatrixNum"),
            Text("inventoryBatchDetailRefFid", "InventoryBatchDetailRefFid"),
            Text("inventoryBatchDetailBizType", "InventoryBatchDetailBizType"),
            Number("inventoryBatchDetailCostPrice", "InventoryBatchDetailCostPrice"),
            Number("inventoryBatchDetailAmount", "InventoryBatchDetailAmount"),
            Number("inventoryBatchDetailInitAmount", "InventoryBatchDetailInitAmount"),
            Number("inventoryBatchDetailAssistAmount", "InventoryBatchDetailAssistAmount"),
            Number("inventoryBatchDetailInitAssistAmount", "InventoryBatchDetailInitAssistAmount"),
            Number("inventoryBatchDetailUseRate", "InventoryBatchDetailUseRate"),
            Text("inventoryBatchDetailUseUnit", "InventoryBatchDetailUseUnit"),
            Number("inventoryBatchDetailUseAmount", "InventoryBatchDetailUseAmount"),
            Date("inventoryBatchDetailUpdateTime", "InventoryBatchDetailUpdateTime"),
        });
    return def;
}

const TJsonConverterDef &TInventoryMatrixJson::Table()
{
    static const TJsonConverterDef def =
        ReaderDef("TInventoryMatrixJson",
                  model::TInventoryMatrix::kClassInfo,
                  model::TInventoryMatrixArray::kClassInfo,
                  {
                      Int("storehouseNum", "StorehouseNum"),
                      Int("inventoryNum", "InventoryNum"),
                      Int("itemNum", "ItemNum"),
                      Int("itemMatrixNum", "ItemMatrixNum"),
                      Number("inventoryMatrixAmount", "InventoryMatrixAmount"),
                      Number("inventoryMatrixAssistAmount", "InventoryMatrixAssistAmount"),
                  });
    return def;
}

const TJsonConverterDef &TInventoryJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = ReaderDef(
            "TInventoryJson",
            model::TInventory::kClassInfo,
            model::TInventoryArray::kClassInfo,
            {
                Int("storehouseNum", "StorehouseNum"),
                Int("inventoryNum", "InventoryNum"),
                Int("itemNum", "ItemNum"),
                Number("inventoryAmount", "InventoryAmount"),
                Number("inventoryMoney", "InventoryMoney"),
                Number("inventoryAssistAmount", "InventoryAssistAmount"),
                Text("systemBookCode", "SystemBookCode"),
                List("inventoryBatchDetails", "InventoryBatchDetailList",
                     TInventoryBatchDetailJson::Table()),
                List("inventoryMatrixs", "InventoryMatrixArray", TInventoryMatrixJson::Table()),
                List("inventoryLnDetails", "InventoryLnDetailList", TInventoryLnDetailJson::Table()),
            });
        d.AfterRead = [](const TJsonValue &, TROComplexType &record) {
            auto &inventory = As<model::TInventory>(record);
            inventory.GetInventoryBatchDetailList();
            inventory.GetInventoryMatrixArray();
            inventory.GetInventoryLnDetailList();
        };
        return d;
    }();
    return def;
}

const TJsonConverterDef &TMarketActionDetailJson::Table()
{
    static const TJsonConverterDef def = ReaderDef(
        "TMarketActionDetailJson",
        model::TMarketActionDetail::kClassInfo,
        model::TMarketActionDetailArray::kClassInfo,
        {
            Text("actionId", "ActionId"),
            Int("marketActionDetailNum", "MarketActionDetailNum"),
            Int("marketActionDetailAmount", "MarketActionDetailAmount"),
            Date("marketActionDetailDate", "MarketActionDetailDate"),
            Text("marketActionDetailTypeCode", "MarketActionDetailTypeCode"),
            Text("marketActionDetailTypeName", "MarketActionDetailTypeName"),
            Text("marketActionDetailBranch", "MarketActionDetailBranch"),
            Number("marketActionDetailValue", "MarketActionDetailValue"),
            Int("marketActionDetailValidDays", "MarketActionDetailValidDays"),
            Bool("marketActionDetailSelfBranch", "MarketActionDetailSelfBranch"),
            Int("marketActionDetailDay", "MarketActionDetailDay"),
            Date("marketActionDetailEffectiveDate", "MarketActionDetailEffectiveDate"),
            Number("marketActionDetailGrade", "MarketActionDetailGrade"),
            Bool("marketActionDetailAutoValue", "MarketActionDetailAutoValue"),
            Int("marketActionDetailValueMin", "MarketActionDetailValueMin"),
            Int("marketActionDetailValueMax", "MarketActionDetailValueMax"),
            Int("marketActionDetailMaxAmount", "MarketActionDetailMaxAmount"),
            Int("marketActionDetailStart", "MarketActionDetailStart"),
            Text("marketActionDetailValidType", "MarketActionDetailValidType"),
            Number("marketActionDetailGradeTo", "MarketActionDetailGradeTo"),
            Int64("couponActionDetailId", "CouponActionDetailId"),
        });
    return def;
}

const TJsonConverterDef &TMarketActionJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = ReaderDef(
            "TMarketActionJson",
            model::TMarketAction::kClassInfo,
            model::TMarketActionArray::kClassInfo,
            {
                Text("actionId", "ActionId"),
                Text("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Text("actionName", "ActionName"),
                Date("actionCreateTime", "ActionCreateTime"),
                Text("actionCreator", "ActionCreator"),
                Date("actionAuditTime", "ActionAuditTime"),
                Text("actionAuditor", "ActionAuditor"),
                Text("actionType", "ActionType"),
                Text("actionCondition", "ActionCondition"),
                Text("actionWeek", "ActionWeek"),
                Computed("actionState", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             const TJsonValue *state = Member(&object, "actionState");
                             if (state == nullptr || !state->is_object())
                                 return;
                             auto &action = As<model::TMarketAction>(record);
                             action.ActionStateCode = ReadInt(Member(state, "stateCode"));
                             action.ActionStateName = ReadText(Member(state, "stateName"));
                         }),
                Text("actionMemo", "ActionMemo"),
                Text("actionSmsTemplate", "ActionSmsTemplate"),
                Date("actionDateFrom", "ActionDateFrom"),
                Date("actionDateTo", "ActionDateTo"),
                Date("actionTimeFrom", "ActionTimeFrom"),
                Date("actionTimeTo", "ActionTimeTo"),
                Bool("onlyUseOnce", "OnlyUseOnce"),
                Bool("onlyCardUse", "OnlyCardUse"),
                Text("lotteryActivityId", "LotteryActivityId"),
                Int("lotteryTimes", "LotteryTimes"),
                Number("amountMax", "AmountMax"),
                Number("amountMin", "AmountMin"),
                Int("limitType", "LimitType"),
                List("marketActionDetails", "MarketActionDetailArray",
                     TMarketActionDetailJson::Table()),
            });
        d.AfterRead = [](const TJsonValue &, TROComplexType &record) {
            As<model::TMarketAction>(record).GetMarketActionDetailArray();
        };
        return d;
    }();
    return def;
}

const TJsonConverterDef &TBranchItemGradeJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TBranchItemGradeJson",
        model::TBranchItemGrade::kClassInfo,
        model::TBranchItemGradeArray::kClassInfo,
        "com.tarvik.module.base.export.dto.BranchItemGradeDTO",
        {
            Text("systemBookCode", "SystemBookCode"),
            Int("branchNum", "BranchNum"),
            Int("itemNum", "ItemNum"),
            Int64("itemGradeNum", "ItemGradeNum"),
            Number("itemGradeRegularPrice", "ItemGradeRegularPrice"),
            Number("itemGradeLevel2Price", "ItemGradeLevel2Price"),
            Number("itemGradeLevel3Price", "ItemGradeLevel3Price"),
            Number("itemGradeLevel4Price", "ItemGradeLevel4Price"),
            WriteOnly(Bool("itemGradeSaleCeaseFlag", "ItemGradeSaleCeaseFlag")),
            // The flag is kept together with whether the server said anything at all.
            Computed("itemGradeSaleCeaseFlag", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         auto &grade = As<model::TBranchItemGrade>(record);
                         const int state = ReadFlagState(object, "itemGradeSaleCeaseFlag",
                                                         "TBranchItemGradeJson", grade.ItemGradeNum);
                         grade.ItemGradeSaleCeaseFlag = state == 1;
                         grade.ItemGradeSaleCeaseState = state == 0 ? 3 : state;
                     }),
            Number("itemGradeMinPrice", "ItemGradeMinPrice"),
            Number("itemGradeMaxPrice", "ItemGradeMaxPrice"),
            ReadOnly(Int("itemGradeChangePriceFlag", "BranchGradeChangePriceFlag")),
            Int("itemGradePosDiscount", "ItemGradePosDiscount"),
            Int("itemGradePackageActived", "BranchGradePackageActived"),
        });
    return def;
}

const TJsonConverterDef &TPointOrderDetailJson::Table()
{
    static const TJsonConverterDef def = ReaderDef(
        "TPointOrderDetailJson",
        model::TPointOrderDetail::kClassInfo,
        model::TPointOrderDetailArray::kClassInfo,
        {
            Text("pointOrderFid", "PointOrderFid"),
            Int("pointOrderDetailNum", "PointOrderDetailNum"),
            Int("itemNum", "ItemNum"),
            Int("itemGradeNum", "ItemGradeNum"),
            Text("pointOrderDetailItemCode", "PointOrderDetailItemCode"),
            Text("pointOrderDetailItemName", "PointOrderDetailItemName"),
            Text("pointOrderDetailItemSpec", "PointOrderDetailItemSpec"),
            Text("pointOrderDetailItemUnit", "PointOrderDetailItemUnit"),
            Number("pointOrderDetailPoint", "PointOrderDetailPoint"),
            Number("pointOrderDetailAmount", "PointOrderDetailAmount"),
            Number("pointOrderDetailMoney", "PointOrderDetailMoney"),
            Number("pointOrderDetailTotalAmount", "PointOrderDetailTotalAmount"),
            Number("pointOrderDetailOneAmount", "PointOrderDetailOneAmount"),
            Text("couponTypeId", "CouponTypeId"),
            Number("couponAmount", "CouponAmount"),
            Text("validType", "ValidType"),
            Date("couponStartDate", "CouponStartDate"),
            Date("couponEndDate", "CouponEndDate"),
            Int("couponStartDay", "CouponStartDay"),
            Int("couponValidDay", "CouponValidDay"),
            Text("couponActionDetailId", "CouponActionDetailId"),
        });
    return def;
}

const TJsonConverterDef &TPointOrderJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonKeyRow state = Row("state", "PointOrderState", TJsonForm::StateObject, TJsonWhen::Always);
        TJsonConverterDef d = ReaderDef(
            "TPointOrderJson",
            model::TPointOrder::kClassInfo,
            model::TPointOrderArray::kClassInfo,
            {
                Text("pointOrderFid", "PointOrderFid"),
                Text("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Text("pointOrderName", "PointOrderName"),
                Date("pointOrderStart", "PointOrderStart"),
                Date("pointOrderEnd", "PointOrderEnd"),
                // The number list wins when the server sends it.
                WithFallback(Text("pointOrderAppliedBranchNums", "PointOrderAppliedBranch"),
                             "pointOrderAppliedBranch"),
                Text("pointOrderCreator", "PointOrderCreator"),
                Date("pointOrderCreateTime", "PointOrderCreateTime"),
                Text("pointOrderAuditor", "PointOrderAuditor"),
                Date("pointOrderAuditTime", "PointOrderAuditTime"),
                Text("pointOrderCancelOperator", "PointOrderCancelOperator"),
                Date("pointOrderCancelTime", "PointOrderCancelTime"),
                Text("pointOrderMemo", "PointOrderMemo"),
                Text("pointOrderWeek", "PointOrderWeek"),
                Text("pointOrderType", "PointOrderType"),
                Text("couponActionId", "CouponActionId"),
                Bool("exceptBranch", "ExceptBranch"),
                state,
                List("pointOrderDetails", "PointOrderDetailArray", TPointOrderDetailJson::Table()),
            });
        d.AfterRead = [](const TJsonValue &, TROComplexType &record) {
            As<model::TPointOrder>(record).GetPointOrderDetailArray();
        };
        return d;
    }();
    return def;
}

const TJsonConverterDef &TSaleModeJson::Table()
{
    static const TJsonConverterDef def = ReaderDef("TSaleModeJson",
                                                   model::TSaleMode::kClassInfo,
                                                   model::TSaleModeArray::kClassInfo,
                                                   {
                                                       Int64("saleModeNum", "SaleModeNum"),
                                                       Text("systemBookCode", "SystemBookCode"),
                                                       Text("saleModeName", "SaleModeName"),
                                                       Text("saleModePay", "SaleModePay"),
                                                   });
    return def;
}

const TJsonConverterDef &TSaleModeItemJson::Table()
{
    static const TJsonConverterDef def = ReaderDef("TSaleModeItemJson",
                                                   model::TSaleModeItem::kClassInfo,
                                                   model::TSaleModeItemArray::kClassInfo,
                                                   {
                                                       Int64("saleModeItemNum", "SaleModeItemNum"),
                                                       Int64("saleModeNum", "SaleModeNum"),
                                                       Int("itemNum", "ItemNum"),
                                                       Text("systemBookCode", "SystemBookCode"),
                                                       Text("saleModeItemName", "SaleModeItemName"),
                                                       Text("saleModeItemSpec", "SaleModeItemSpec"),
                                                       Text("saleModeItemUnit", "SaleModeItemUnit"),
                                                       Number("saleModeItemPrice", "SaleModeItemPrice"),
                                                       Number("saleModeItemRate", "SaleModeItemRate"),
                                                   });
    return def;
}

const TJsonConverterDef &TSaleModeBranchJson::Table()
{
    static const TJsonConverterDef def =
        ReaderDef("TSaleModeBranchJson",
                  model::TSaleModeBranch::kClassInfo,
                  model::TSaleModeBranchArray::kClassInfo,
                  {
                      Int64("saleModeBranchNum", "SaleModeBranchNum"),
                      Text("systemBookCode", "SystemBookCode"),
                      Int("branchNum", "BranchNum"),
                      Int("itemNum", "ItemNum"),
                      Int64("saleModeNum", "SaleModeNum"),
                      Number("saleModeBranchPrice", "SaleModeBranchPrice"),
                      Text("saleModeBranchUnit", "SaleModeBranchUnit"),
                      Number("saleModeBranchRate", "SaleModeBranchRate"),
                  });
    return def;
}

const TJsonConverterDef &TBranchItemJson::Table()
{
    static const TJsonConverterDef def =
        ReaderDef("TBranchItemJson",
                  model::TBranchItem::kClassInfo,
                  model::TBranchItemArray::kClassInfo,
                  {
                      Text("systemBookCode", "SystemBookCode"),
                      Int("branchNum", "BranchNum"),
                      Int("itemNum", "ItemNum"),
                      Number("branchItemTransferPrice", "BranchItemTransferPrice"),
                      Number("branchItemTransferGross", "BranchItemTransferGross"),
                      Bool("branchItemTransferFixedGross", "BranchItemTransferFixedGross"),
                      Text("branchItemLabel", "BranchItemLabel"),
                  });
    return def;
}

} // namespace services::json
