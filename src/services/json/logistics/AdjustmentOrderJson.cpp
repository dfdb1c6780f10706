#include "services/json/logistics/AdjustmentOrderJson.h"

#include "services/json/logistics/DocumentRows.h"

namespace services::json {

using namespace rows;

const TJsonConverterDef &TAdjustmentOrderDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TAdjustmentOrderDetailJson",
            model::TAdjustmentOrderDetail::kClassInfo,
            model::TAdjustmentOrderDetailArray::kClassInfo,
            "com.tarvik.module.base.export.dto.AdjustmentOrderDetailDTO",
            {
                Trimmed("adjustmentOrderFid", "AdjustmentOrderFid"),
                Int("adjustmentOrderDetailNum", "AdjustmentOrderDetailNum"),
                Int("itemNum", "ItemNum"),
                Trimmed("adjustmentOrderDetailItemName", "AdjustmentOrderDetailItemName"),
                Trimmed("adjustmentOrderDetailItemSpec", "AdjustmentOrderDetailItemSpec"),
                Trimmed("adjustmentOrderDetailItemUnit", "AdjustmentOrderDetailItemUnit"),
                Money("adjustmentOrderDetailQty", "AdjustmentOrderDetailQty"),
                Money("adjustmentOrderDetailPrice", "AdjustmentOrderDetailPrice"),
                Money("adjustmentOrderDetailSubtotal", "AdjustmentOrderDetailSubTotal"),
                Money("adjustmentOrderDetailTaxRate", "AdjustmentOrderDetailTaxRate"),
                Trimmed("adjustmentOrderDetailMemo", "AdjustmentOrderDetailMemo"),
                Int("adjustmentOrderDetailItemMatrixNum", "AdjustmentOrderDetailItemMatrixNum"),
                Date("adjustmentOrderDetailProducingDate",
                     "AdjustmentOrderDetailProducingDate",
                     TJsonWhen::NotZero),
                Trimmed("adjustmentOrderDetailLotNumber", "AdjustmentOrderDetailLotNumber"),
                Money("adjustmentOrderDetailItemAssistQty", "AdjustmentOrderDetailItemAssistQty"),
                Trimmed("adjustmentOrderDetailItemAssistUnit",
                        "AdjustmentOrderDetailItemAssistUnit"),
                Trimmed("adjustmentOrderDetailUseUnit", "AdjustmentOrderDetailUseUnit"),
                Money("adjustmentOrderDetailUseQty", "AdjustmentOrderDetailUseQty"),
                Money("adjustmentOrderDetailUsePrice", "AdjustmentOrderDetailUsePrice"),
                Money("adjustmentOrderDetailUseRate", "AdjustmentOrderDetailUseRate"),
                Trimmed("adjustmentOrderDetailItemCode", "AdjustmentOrderDetailItemCode"),
                Money("adjustmentOrderDetailInventoryQty", "AdjustmentOrderDetailInventoryQty"),
                Money("adjustmentOrderDetailSalePrice", "AdjustmentOrderDetailSalePrice"),
            });

        return d;
    }();
    return def;
}

const TJsonConverterDef &TAdjustmentOrderJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TAdjustmentOrderJson",
            model::TAdjustmentOrder::kClassInfo,
            "com.tarvik.module.base.export.dto.AdjustmentOrderDTO",
            {
                Trimmed("adjustmentOrderFid", "AdjustmentOrderFid"),
                Trimmed("systemBookCode", "SystemBookCode"),
                WriteOnly(Int("branchNum", "BranchNum")),
                Int("storehouseNum", "StorehouseNum", TJsonWhen::NotZero),
                Date("adjustmentOrderDate", "AdjustmentOrderDate", TJsonWhen::NotZero),
                Trimmed("adjustmentOrderCause", "AdjustmentOrderCause"),
                Trimmed("adjustmentOrderOperator", "AdjustmentOrderOperator"),
                Trimmed("adjustmentOrderDirection", "AdjustmentOrderDirection"),
                Trimmed("adjustmentOrderMemo", "AdjustmentOrderMemo"),
                DocumentState("state", "AdjustmentOrderState"),
                Trimmed("adjustmentOrderCreator", "AdjustmentOrderCreator"),
                Trimmed("adjustmentOrderAuditor", "AdjustmentOrderAuditor"),
                Trimmed("adjustmentOrderDepartment", "AdjustmentOrderDepartment"),
                Bool("adjustmentOrderTransferFlag", "AdjustmentOrderTransferFlag"),
                Money("adjustmentOrderMoney", "AdjustmentOrderMoney"),
                Date("adjustmentOrderCreateTime", "AdjustmentOrderCreateTime", TJsonWhen::NotZero),
                Date("adjustmentOrderAuditTime", "AdjustmentOrderAuditTime", TJsonWhen::NotZero),
                Money("adjustmentOrderSaleMoney", "AdjustmentOrderSaleMoney"),
                List("adjustmentOrderDetails",
                     "AdjustmentOrderDetailList",
                     TAdjustmentOrderDetailJson::Table()),
                BriefAppUser<model::TAdjustmentOrder>(),
            });
        d.AfterRead = KeepLines(&model::TAdjustmentOrder::GetAdjustmentOrderDetailList);
        return d;
    }();
    return def;
}

const TJsonConverterDef &TRequestOrderDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TRequestOrderDetailJson",
            model::TRequestOrderDetail::kClassInfo,
            model::TRequestOrderDetailArray::kClassInfo,
            "com.tarvik.module.wholesale.export.dto.RequestOrderDetailDTO",
            {
                Trimmed("requestOrderFid", "RequestOrderFid"),
                Int("requestOrderDetailNum", "RequestOrderDetailNum"),
                Int("itemNum", "ItemNum"),
                Trimmed("requestOrderDetailItemName", "RequestOrderDetailItemName"),
                Money("requestOrderDetailQty", "RequestOrderDetailQty"),
                Money("requestOrderDetailInventoryQty", "RequestOrderDetailInventoryQty"),
                Money("requestOrderDetailCenterQty", "RequestOrderDetailCenterQty"),
                Money("requestOrderDetailCustOrderQty", "RequestOrderDetailCustOrderQty"),
                Int("requestOrderDetailItemMatrixNum", "RequestOrderDetailItemMatrixNum"),
                Money("requestOrderDetailCost", "RequestOrderDetailCost"),
                Money("requestOrderDetailSubtotal", "RequestOrderDetailSubtotal"),
                Trimmed("requestOrderDetailItemUnit", "RequestOrderDetailItemUnit"),
                Trimmed("requestOrderDetailMemo", "RequestOrderDetailMemo"),
                Money("requestOrderDetailOutQty", "RequestOrderDetailOutQty"),
                Money("requestOrderDetailPurchaseQty", "RequestOrderDetailPurchaseQty"),
                Money("requestOrderDetailOutReceivedQty", "RequestOrderDetailOutReceivedQty"),
                Money("requestOrderDetailPurchaseReceivedQty",
                      "RequestOrderDetailPurchaseReceivedQty"),
                Bool("requestOrderDetailIgnore", "RequestOrderDetailIgnore"),
                Trimmed("requestOrderDetailUseUnit", "RequestOrderDetailUseUnit"),
                Money("requestOrderDetailUseQty", "RequestOrderDetailUseQty"),
                Money("requestOrderDetailUsePrice", "RequestOrderDetailUsePrice"),
                Money("requestOrderDetailUseRate", "RequestOrderDetailUseRate"),
                Trimmed("requestOrderDetailAssistUnit", "RequestOrderDetailAssistUnit"),
                Money("requestOrderDetailAssistQty", "RequestOrderDetailAssistQty"),
                Trimmed("requestOrderDetailItemCode", "RequestOrderDetailItemCode"),
                Trimmed("requestOrderDetailItemSpec", "RequestOrderDetailItemSpec"),
                Money("requestOrderDetailSalePrice", "RequestOrderDetailSalePrice"),
                Trimmed("requestOrderDetailPeriod", "RequestOrderDetailPeriod"),
                Date("requestOrderDetailProducingDate",
                     "RequestOrderDetailProducingDate",
                     TJsonWhen::NotZero),
                Money("requestOrderDetailInMoney", "RequestOrderDetailInMoney"),
                Money("requestOrderDetailOutMoney", "RequestOrderDetailOutMoney"),
                Money("requestOrderDetailOutUseQty", "RequestOrderDetailOutUseQty"),
                Money("requestOrderDetailOutReceivedUseQty", "RequestOrderDetailOutReceivedUseQty"),
            });

        return d;
    }();
    return def;
}

const TJsonConverterDef &TRequestOrderJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TRequestOrderJson",
            model::TRequestOrder::kClassInfo,
            "com.tarvik.module.wholesale.export.dto.RequestOrderDTO",
            {
                Trimmed("requestOrderFid", "RequestOrderFid"),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Trimmed("outSystemBookCode", "OutSystemBookCode"),
                Int("outBranchNum", "OutBranchNum"),
                Trimmed("requestOrderProposer", "RequestOrderProposer"),
                Date("requestOrderApplyTime", "RequestOrderApplyTime", TJsonWhen::NotZero),
                Date("requestOrderDeadline", "RequestOrderDeadline", TJsonWhen::NotZero),
                DocumentState("state", "RequestOrderState"),
                Trimmed("requestOrderMemo", "RequestOrderMemo"),
                Bool("requestOrderTransferFlag", "RequestOrderTransferFlag"),
                Trimmed("requestOrderCreator", "RequestOrderCreator"),
                Trimmed("requestOrderAuditor", "RequestorderAuditor"),
                Trimmed("requestOrderUuid", "RequestOrderUUID"),
                Money("requestOrderTotalMoney", "RequestOrderTotalMoney"),
                Trimmed("requestOrderDepartment", "RequestOrderDepartment"),
                Date("requestOrderCreateTime", "RequestOrderCreateTime", TJsonWhen::NotZero),
                Date("requestOrderAuditTime", "RequestorderAuditTime", TJsonWhen::NotZero),
                Money("requestOrderPreMoney", "RequestOrderPreMoney"),
                Date("requestOrderOutDate", "RequestOrderOutDate", TJsonWhen::NotZero),
                Date("requestOrderPickDate", "RequestOrderPickDate", TJsonWhen::NotZero),
                Date("requestOrderSendDate", "RequestOrderSendDate", TJsonWhen::NotZero),
                Date("requestOrderInDate", "RequestOrderInDate", TJsonWhen::NotZero),
                List("requestOrderDetails",
                     "RequestOrderDetailArray",
                     TRequestOrderDetailJson::Table()),
                BriefAppUser<model::TRequestOrder>(),
            });
        d.AfterRead = KeepLines(&model::TRequestOrder::GetRequestOrderDetailArray);
        return d;
    }();
    return def;
}

} // namespace services::json
