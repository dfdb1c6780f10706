#include "services/json/logistics/TransferOrderJson.h"

#include "services/json/logistics/DocumentRows.h"

namespace services::json {

using namespace rows;

const TJsonConverterDef &TOutOrderDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TOutOrderDetailJson",
            model::TOutOrderDetail::kClassInfo,
            model::TOutOrderDetailArray::kClassInfo,
            "com.tarvik.module.wholesale.export.dto.OutOrderDetailDTO",
            {
                Trimmed("outOrderFid", "OutOrderFid"),
                Int("outOrderDetailNum", "OutOrderDetailNum"),
                Int("itemNum", "ItemNum"),
                Trimmed("outOrderDetailItemName", "OutOrderDetailItemName"),
                Money("outOrderDetailQty", "OutOrderDetailQty"),
                Money("outOrderDetailAssistQty", "OutOrderDetailAssistQty"),
                Money("outOrderDetailInventoryAssistQty", "OutOrderDetailInventoryAssistQty"),
                Money("outOrderDetailInventoryQty", "OutOrderDetailInventoryQty"),
                Money("outOrderDetailCustOrderQty", "OutOrderDetailCustOrderQty"),
                Int("outOrderDetailItemMatrixNum", "OutOrderDetailItemMatrixNum"),
                Money("outOrderDetailCost", "OutOrderDetailCost"),
                Money("outOrderDetailSubtotal", "OutOrderDetailSubtotal"),
                Trimmed("outOrderDetailItemUnit", "OutOrderDetailItemUnit"),
                Trimmed("outOrderDetailItemAssistUnit", "OutOrderDetailItemAssistUnit"),
                Trimmed("outOrderDetailMemo", "OutOrderDetailMemo"),
                Date("outOrderDetailInvalidDate", "OutOrderDetailInvalidDate", TJsonWhen::NotZero),
                Money("outOrderDetailPrice", "OutOrderDetailPrice"),
                Money("outOrderDetailSaleSubtotal", "OutOrderDetailSaleSubtotal"),
                Money("outOrderDetailTaxRate", "OutOrderDetailTaxRate"),
                Date("outOrderDetailProducingDate",
                     "OutOrderDetailProducingDate",
                     TJsonWhen::NotZero),
                Trimmed("outOrderDetailLotNumber", "OutOrderDetailLotNumber"),
                Trimmed("outOrderDetailUseUnit", "OutOrderDetailUseUnit"),
                Money("outOrderDetailUseQty", "OutOrderDetailUseQty"),
                Money("outOrderDetailUsePrice", "OutOrderDetailUsePrice"),
                Money("outOrderDetailUseRate", "OutOrderDetailUseRate"),
                Trimmed("outOrderDetailItemCode", "OutOrderDetailItemCode"),
                Trimmed("outOrderDetailItemSpec", "OutOrderDetailItemSpec"),
                Trimmed("outOrderDetailPeriod", "OutOrderDetailPeriod"),
                Money("outOrderDetailSalePrice", "OutOrderDetailSalePrice"),
                Money("outOrderDetailInQty", "OutOrderDetailInQty"),
                Money("outOrderDetailInAssistQty", "OutOrderDetailInAssistQty"),
                Trimmed("outOrderDetailPresentUseUnit", "OutOrderDetailPresentUseUnit"),
                Money("outOrderDetailPresentUseQty", "OutOrderDetailPresentUseQty"),
                Money("outOrderDetailPresentBasicQty", "OutOrderDetailPresentBasicQty"),
                Money("outOrderDetailPresentAssistQty", "OutOrderDetailPresentAssistQty"),
                Money("outOrderDetailInPresentQty", "OutOrderDetailInPresentQty"),
                Money("outOrderDetailTare", "OutOrderDetailTare"),
                Money("outOrderDetailOtherFee", "OutOrderDetailOtherFee"),
            });
        d.ListPassesHint = false;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TTransferOutOrderJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TTransferOutOrderJson",
            model::TTransferOutOrder::kClassInfo,
            model::TTransferOutOrderArray::kClassInfo,
            "com.tarvik.module.wholesale.export.dto.TransferOutOrderDTO",
            {
                Trimmed("outOrderFid", "OutOrderFid", TJsonWhen::NotEmpty),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Trimmed("outSystemBookCode", "OutSystemBookCode"),
                Int("outBranchNum", "OutBranchNum"),
                Int("storehouseNum", "StorehouseNum", TJsonWhen::NotZero),
                Date("outOrderDate", "OutOrderDate", TJsonWhen::NotZero),
                Trimmed("outOrderOperator", "OutOrderOperator"),
                DocumentState("state", "OutOrderState"),
                Trimmed("outOrderMemo", "OutOrderMemo"),
                Bool("outOrderTransferFlag", "OutOrderTransferFlag"),
                Trimmed("outOrderCreator", "OutOrderCreator"),
                Trimmed("outOrderAuditor", "OutOrderAuditor"),
                Trimmed("outOrderUuid", "OutOrderUUID"),
                Money("outOrderTotalMoney", "OutOrderTotalMoney"),
                Money("outOrderDiscountMoney", "OutOrderDiscountMoney"),
                Money("outOrderDueMoney", "OutOrderDueMoney"),
                Money("outOrderPaidMoney", "OutOrderPaidMoney"),
                Date(
                    "outOrderLastestPaymentDate", "OutOrderLastestPaymentDate", TJsonWhen::NotZero),
                Date("outOrderPaymentDate", "OutOrderPaymentDate", TJsonWhen::NotZero),
                Trimmed("outOrderRefInBillNo", "OutOrderRefInBillNo"),
                Trimmed("outOrderDepartment", "OutOrderDepartment"),
                Date("outOrderAuditTime", "OutOrderAuditTime", TJsonWhen::NotZero),
                Date("outOrderCreateTime", "OutOrderCreateTime", TJsonWhen::NotZero),
                Date("outOrderSendTime", "OutOrderSendTime", TJsonWhen::NotZero),
                Bool("outOrderOnlineFlag", "OutOrderOnlineFlag"),
                Date("outOrderPickingTime", "OutOrderPickingTime", TJsonWhen::NotZero),
                Int("outOrderPrintCount", "OutOrderPrintCount"),
                Bool("outOrderRepealFlag", "OutOrderRepealFlag"),
                Trimmed("outOrderBillNo", "OutOrderBillNo"),
                Trimmed("outOrderInnerBill", "OutOrderInnerBill"),
                Int("inStorehouseNum", "InStorehouseNum"),
                WriteOnly(Trimmed("outOrderPicker", "OutOrderPicker")),
                Bool("outOrderAntiFlag", "OutOrderAntiFlag"),
                WriteOnly(Bool("createAuditInOrder", "CreateAuditInOrder")),
                List("outOrderDetails", "OutOrderDetailArray", TOutOrderDetailJson::Table()),
                BriefAppUser<model::TTransferOutOrder>(),
            });
        d.JavaClassMode = TJavaClassMode::Always;
        d.AfterRead = KeepLines(&model::TTransferOutOrder::GetOutOrderDetailArray);
        return d;
    }();
    return def;
}

const TJsonConverterDef &TInOrderDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TInOrderDetailJson",
            model::TInOrderDetail::kClassInfo,
            model::TInOrderDetailArray::kClassInfo,
            "com.tarvik.module.transfer.export.dto.InOrderDetailDTO",
            {
                Trimmed("inOrderFid", "InOrderFid"),
                Int("inOrderDetailNum", "InOrderDetailNum"),
                Int("itemNum", "ItemNum"),
                Trimmed("inOrderDetailItemName", "InOrderDetailItemName"),
                Money("inOrderDetailQty", "InOrderDetailQty"),
                Money("inOrderDetailAssistQty", "InOrderDetailAssistQty"),
                Money("inOrderDetailInventoryQty", "InOrderDetailInventoryQty"),
                Money("inOrderDetailInventoryAssistQty", "InOrderDetailInventoryAssistQty"),
                Money("inOrderDetailCustOrderQty", "InOrderDetailCustOrderQty"),
                Int("inOrderDetailItemMatrixNum", "InOrderDetailItemMatrixNum"),
                Money("inOrderDetailCost", "InOrderDetailCost"),
                Money("inOrderDetailSubtotal", "InOrderDetailSubtotal"),
                Trimmed("inOrderDetailItemUnit", "InOrderDetailItemUnit"),
                Trimmed("inOrderDetailItemAssistUnit", "InOrderDetailItemAssistUnit"),
                Trimmed("inOrderDetailMemo", "InOrderDetailMemo"),
                Date("inOrderDetailInvalidDate", "InOrderDetailInvalidDate", TJsonWhen::NotZero),
                Money("inOrderDetailPrice", "InOrderDetailPrice"),
                Money("inOrderDetailSaleSubtotal", "InOrderDetailSaleSubtotal"),
                Money("inOrderDetailTaxRate", "InOrderDetailTaxRate"),
                Date(
                    "inOrderDetailProducingDate", "InOrderDetailProducingDate", TJsonWhen::NotZero),
                Trimmed("inOrderDetailLotNumber", "InOrderDetailLotNumber"),
                Trimmed("inOrderDetailUseUnit", "InOrderDetailUseUnit"),
                Money("inOrderDetailUseQty", "InOrderDetailUseQty"),
                Money("inOrderDetailUsePrice", "InOrderDetailUsePrice"),
                Money("inOrderDetailUseRate", "InOrderDetailUseRate"),
                Trimmed("inOrderDetailItemCode", "InOrderDetailItemCode"),
                Trimmed("inOrderDetailItemSpec", "InOrderDetailItemSpec"),
                Trimmed("inOrderDetailPeriod", "InOrderDetailPeriod"),
                Money("inOrderDetailSalePrice", "InOrderDetailSalePrice"),
                Trimmed("inOrderDetailPresentUnit", "InOrderDetailPresentUnit"),
                Money("inOrderDetailPresentUseQty", "InOrderDetailPresentUseQty"),
                Money("inOrderDetailPresentQty", "InOrderDetailPresentQty"),
                Money("inOrderDetailPresentAssistQty", "InOrderDetailPresentAssistQty"),
                Money("inOrderDetailTare", "InOrderDetailTare"),
                Money("inOrderDetailOtherFee", "InOrderDetailOtherFee"),
            });
        d.ListPassesHint = false;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TTransferInOrderJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TTransferInOrderJson",
            model::TTransferInOrder::kClassInfo,
            "com.tarvik.module.transfer.export.dto.TransferInOrderDTO",
            {
                Trimmed("inOrderFid", "InOrderFid"),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Int("storehouseNum", "StorehouseNum"),
                Trimmed("inSystemBookCode", "InSystemBookCode"),
                Int("inBranchNum", "InBranchNum"),
                Trimmed("outOrderFid", "OutOrderFid"),
                Date("inOrderDate", "InOrderDate", TJsonWhen::NotZero),
                Trimmed("inOrderOperator", "InOrderOperator"),
                Trimmed("inOrderMemo", "InOrderMemo"),
                Trimmed("inOrderDepartment", "InOrderDepartment"),
                DocumentState("state", "InOrderState"),
                Bool("inOrderTransferFlag", "InOrderTransferFlag"),
                Trimmed("inOrderCreator", "InOrderCreator"),
                Trimmed("inOrderAuditor", "InOrderAuditor"),
                Trimmed("inOrderUuid", "InOrderUUID"),
                Money("inOrderTotalMoney", "InOrderTotalMoney"),
                Money("inOrderDiscountMoney", "InOrderDiscountMoney"),
                Money("inOrderDueMoney", "InOrderDueMoney"),
                Money("inOrderPaidMoney", "InOrderPaidMoney"),
                Date("inOrderLastestPaymentDate", "InOrderLastestPaymentDate", TJsonWhen::NotZero),
                Date("inOrderPaymentDate", "InOrderPaymentDate", TJsonWhen::NotZero),
                Date("inOrderAuditTime", "InOrderAuditTime", TJsonWhen::NotZero),
                Date("inOrderCreateTime", "InOrderCreateTime", TJsonWhen::NotZero),
                Int("inOrderPrintCount", "InOrderPrintCount"),
                List("inOrderDetails", "InOrderDetailArray", TInOrderDetailJson::Table()),
                BriefAppUser<model::TTransferInOrder>(),
            });
        d.JavaClassMode = TJavaClassMode::Always;
        d.AfterRead = KeepLines(&model::TTransferInOrder::GetInOrderDetailArray);
        return d;
    }();
    return def;
}

} // namespace services::json
