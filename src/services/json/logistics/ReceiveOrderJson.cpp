#include "services/json/logistics/ReceiveOrderJson.h"

#include "services/json/logistics/DocumentRows.h"

namespace services::json {

using namespace rows;

namespace {

//! A return order names its supplier by a whole supplier object that holds only the number.
void WriteReturnSupplier(const TROComplexType &record, TJsonValue &object, bool)
{
    model::TSupplier supplier;
    supplier.SupplierNum = As<model::TReturnOrder>(record).SupplierNum;
    object["supplier"] = TSupplierJson::ToJson(supplier, true);
}

void ReadReturnSupplier(const TJsonValue &object, TROComplexType &record)
{
    if (const auto supplier = TSupplierJson::FromJson(Member(&object, "supplier")))
        As<model::TReturnOrder>(record).SupplierNum = supplier->SupplierNum;
}

} // namespace

const TJsonConverterDef &TSupplierJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d =
            MakeDef("TSupplierJson",
                    model::TSupplier::kClassInfo,
                    model::TSupplierArray::kClassInfo,
                    "com.tarvik.module.base.export.dto.SupplierDTO",
                    DatesWhenSet({
                        Int("supplierNum", "SupplierNum"),
                        Trimmed("systemBookCode", "SystemBookCode"),
                        Trimmed("supplierCode", "SupplierCode"),
                        Trimmed("supplierName", "SupplierName"),
                        Trimmed("supplierPin", "SupplierPin"),
                        Trimmed("supplierKind", "SupplierKind"),
                        Trimmed("supplierBank", "SupplierBank"),
                        Trimmed("supplierBankAccount", "SupplierBankAccount"),
                        Trimmed("supplierTaxNo", "SupplierTaxNo"),
                        Trimmed("supplierPhone", "SupplierPhone"),
                        Trimmed("supplierFax", "SupplierFax"),
                        Trimmed("supplierPostcode", "SupplierPostcode"),
                        Trimmed("supplierAddr", "SupplierAddr"),
                        Trimmed("supplierLinkman", "SupplierLinkman"),
                        Trimmed("supplierLinktel", "SupplierLinkTel"),
                        Trimmed("supplierSite", "SupplierSite"),
                        Trimmed("supplierEmail", "SupplierEmail"),
                        Bool("supplierActived", "SupplierActived"),
                        Trimmed("supplierMemo", "SupplierMemo"),
                        Bool("supplierFlag", "SupplierFlag"),
                        Bool("supplierDelTag", "SupplierDelTag"),
                        Trimmed("supplierSettlementType", "SupplierSettlementType"),
                        Int("supplierSettlePeriod", "SupplierSettlePeriod"),
                        Int("supplierSettleDayOfMonth", "SupplierSettleDayOfMonth"),
                        Int("branchNum", "BranchNum"),
                        Trimmed("supplierMethod", "SupplierMethod"),
                        Bool("supplierShared", "SupplierShared"),
                        Int("supplierPurchasePeriod", "SupplierPurchasePeriod"),
                        Trimmed("supplierPurchasePeriodUnit", "SupplierPurchasePeriodUnit"),
                        ReadOnly(Date("supplierPurchaseDate", "SupplierPurchaseDate")),
                        ReadOnly(Int("supplierPurchaseDeadline", "SupplierPurchaseDeadline")),
                    }));
        d.JavaClassMode = TJavaClassMode::Always;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TReceiveOrderDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TReceiveOrderDetailJson",
            model::TReceiveOrderDetail::kClassInfo,
            model::TReceiveOrderDetailArray::kClassInfo,
            "com.tarvik.module.inventory.export.dto.ReceiveOrderDetailDTO",
            DatesWhenSet({
                Trimmed("receiveOrderFid", "ReceiveOrderFid"),
                Int("receiveOrderDetailNum", "ReceiveOrderDetailNum"),
                Int("itemNum", "ItemNum"),
                Trimmed("receiveOrderDetailItemName", "ReceiveOrderDetailItemName"),
                Trimmed("receiveOrderDetailItemSpec", "ReceiveOrderDetailItemSpec"),
                Trimmed("receiveOrderDetailItemUnit", "ReceiveOrderDetailItemUnit"),
                Number("receiveOrderDetailQty", "ReceiveOrderDetailQty"),
                Number("receiveOrderDetailCost", "ReceiveOrderDetailCost"),
                Number("receiveOrderDetailPresentCount", "ReceiveOrderDetailPresentCount"),
                Number("receiveOrderDetailSubtotal", "ReceiveOrderDetailSubtotal"),
                Number("receiveOrderDetailPrice", "ReceiveOrderDetailPrice"),
                Number("receiveOrderDetailSaleSubtotal", "ReceiveOrderDetailSaleSubtotal"),
                Trimmed("receiveOrderDetailProducingArea", "ReceiveOrderDetailProducingArea"),
                Trimmed("receiveOrderDetailMemo", "ReceiveOrderDetailMemo"),
                Int("receiveOrderDetailItemMatrixNum", "ReceiveOrderDetailItemMatrixNum"),
                Number("receiveOrderDetailNoTaxCost", "ReceiveOrderDetailNoTaxCost"),
                Date("receiveOrderDetailProducingDate", "ReceiveOrderDetailProducingDate"),
                Trimmed("receiveOrderDetailLotNumber", "ReceiveOrderDetailLotNumber"),
                Number("receiveOrderDetailAssistQty", "ReceiveOrderDetailAssistQty"),
                Trimmed("receiveOrderDetailItemAssistUnit", "ReceiveOrderDetailItemAssistUnit"),
                Number("receiveOrderDetailPresentCountAssist",
                       "ReceiveOrderDetailPresentCountAssist"),
                Trimmed("receiveOrderDetailUseUnit", "ReceiveOrderDetailUseUnit"),
                Number("receiveOrderDetailUseQty", "ReceiveOrderDetailUseQty"),
                Number("receiveOrderDetailUsePrice", "ReceiveOrderDetailUsePrice"),
                Number("receiveOrderDetailUseRate", "ReceiveOrderDetailUseRate"),
                Trimmed("receiveOrderDetailItemCode", "ReceiveOrderDetailItemCode"),
                Trimmed("receiveOrderDetailPresentUnit", "ReceiveOrderDetailPresentUnit"),
                Number("receiveOrderDetailPresentUseQty", "ReceiveOrderDetailPresentUseQty"),
                Trimmed("receiveOrderDetailPeriod", "ReceiveOrderDetailPeriod"),
                Number("receiveOrderDetailLastPrice", "ReceiveOrderDetailLastPrice"),
                Number("receiveOrderDetailPurchaseQty", "ReceiveOrderDetailPurchaseQty"),
                Number("receiveOrderDetailInventoryQty", "ReceiveOrderDetailInventoryQty"),
                Number("receiveOrderDetailInventoryAssistQty",
                       "ReceiveOrderDetailInventoryAssistQty"),
            }));
        d.JavaClassMode = TJavaClassMode::Always;
        d.ListPassesHint = false;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TReceiveOrderJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d =
            MakeDef("TReceiveOrderJson",
                    model::TReceiveOrder::kClassInfo,
                    "com.tarvik.module.transfer.export.dto.ReceiveOrderDTO",
                    DatesWhenSet({
                        Trimmed("receiveOrderFid", "ReceiveOrderFid", TJsonWhen::NotEmpty),
                        Trimmed("purchaseOrderFid", "PurchaseOrderFid"),
                        Trimmed("systemBookCode", "SystemBookCode"),
                        Int("branchNum", "BranchNum"),
                        Reference("supplier",
                                  "SupplierNum",
                                  "com.tarvik.module.base.export.dto.SupplierDTO",
                                  "supplierNum"),
                        Int("storehouseNum", "StorehouseNum"),
                        Date("receiveOrderDate", "ReceiveOrderDate"),
                        Trimmed("receiveOrderOperator", "ReceiveOrderOperator"),
                        Trimmed("receiveOrderDepartment", "ReceiveOrderDepartment"),
                        Date("receiveOrderPaymentDate", "ReceiveOrderPaymentDate"),
                        Trimmed("receiveOrderMemo", "ReceiveOrderMemo"),
                        DocumentState("state", "ReceiveOrderState"),
                        Bool("receiveOrderTransferFlag", "ReceiveOrderTransferFlag"),
                        Trimmed("receiveOrderCreator", "ReceiveOrderCreator"),
                        Trimmed("receiveOrderAuditor", "ReceiveOrderAuditor"),
                        Number("receiveOrderTotalMoney", "ReceiveOrderTotalMoney"),
                        Number("receiveOrderDiscountMoney", "ReceiveOrderDiscountMoney"),
                        Number("receiveOrderDueMoney", "ReceiveOrderDueMoney"),
                        Number("receiveOrderPaidMoney", "ReceiveOrderPaidMoney"),
                        Date("receiveOrderLastestPaymentDate", "ReceiveOrderLastestPaymentDate"),
                        Trimmed("receiveOrderUuid", "ReceiveOrderUUID"),
                        Int("settlementBranchNum", "SettlementBranchNum"),
                        Number("receiveOrderPresentMoney", "ReceiveOrderPresentMoney"),
                        Date("receiveOrderCreateTime", "ReceiveOrderCreateTime"),
                        Date("receiveOrderAuditTime", "ReceiveOrderAuditTime"),
                        Int("receiveOrderPrintCount", "ReceiveOrderPrintCount"),
                        List("receiveOrderDetails",
                             "ReceiveOrderDetailArray",
                             TReceiveOrderDetailJson::Table()),
                        BriefAppUser<model::TReceiveOrder>(),
                    }));
        d.JavaClassMode = TJavaClassMode::Always;
        d.AfterRead = KeepLines(&model::TReceiveOrder::GetReceiveOrderDetailArray);
        return d;
    }();
    return def;
}

const TJsonConverterDef &TReturnOrderDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TReturnOrderDetailJson",
            model::TReturnOrderDetail::kClassInfo,
            model::TReturnOrderDetailArray::kClassInfo,
            "com.tarvik.module.transfer.export.dto.ReturnOrderDetailDTO",
            DatesWhenSet({
                Trimmed("returnOrderFid", "ReturnOrderFid"),
                Int("returnOrderDetailNum", "ReturnOrderDetailNum"),
                Int("itemNum", "ItemNum"),
                Trimmed("returnOrderDetailItemName", "ReturnOrderDetailItemName"),
                Trimmed("returnOrderDetailItemSpec", "ReturnOrderDetailItemSpec"),
                Trimmed("returnOrderDetailItemUnit", "ReturnOrderDetailItemUnit"),
                Number("returnOrderDetailQty", "ReturnOrderDetailQty"),
                Number("returnOrderDetailPrice", "ReturnOrderDetailPrice"),
                Number("returnOrderDetailSubtotal", "ReturnOrderDetailSubtotal"),
                Number("returnOrderDetailPresentCount", "ReturnOrderDetailPresentCount"),
                Trimmed("returnOrderDetailMemo", "ReturnOrderDetailMemo"),
                Int("returnOrderDetailItemMatrixNum", "ReturnOrderDetailItemMatrixNum"),
                Date("returnOrderDetailProducingDate", "ReturnOrderDetailProducingDate"),
                Trimmed("returnOrderDetailLotNumber", "ReturnOrderDetailLotNumber"),
                Number("returnOrderDetailCost", "ReturnOrderDetailCost"),
                Number("returnOrderDetailAssistQty", "ReturnOrderDetailAssistQty"),
                Trimmed("returnOrderDetailItemAssistUnit", "ReturnOrderDetailItemAssistUnit"),
                Number("returnOrderDetailPresentCountAssist",
                       "ReturnOrderDetailPresentCountAssist"),
                Trimmed("returnOrderDetailUseUnit", "ReturnOrderDetailUseUnit"),
                Number("returnOrderDetailUseQty", "ReturnOrderDetailUseQty"),
                Number("returnOrderDetailUsePrice", "ReturnOrderDetailUsePrice"),
                Number("returnOrderDetailUseRate", "ReturnOrderDetailUseRate"),
                Trimmed("returnOrderDetailItemCode", "ReturnOrderDetailItemCode"),
                Trimmed("returnOrderDetailPresentUnit", "ReturnOrderDetailPresentUnit"),
                Number("returnOrderDetailPresentUseQty", "ReturnOrderDetailPresentUseQty"),
                Trimmed("returnOrderDetailPeriod", "ReturnOrderDetailPeriod"),
                Number("returnOrderDetailInventoryQty", "ReturnOrderDetailInventoryQty"),
                Number("returnOrderDetailSalePrice", "ReturnOrderDetailSalePrice"),
            }));
        d.JavaClassMode = TJavaClassMode::Always;
        d.ListPassesHint = false;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TReturnOrderJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TReturnOrderJson",
            model::TReturnOrder::kClassInfo,
            "com.tarvik.module.transfer.export.dto.ReturnOrderDTO",
            DatesWhenSet({
                Trimmed("returnOrderFid", "ReturnOrderFid"),
                Trimmed("receiveOrderFid", "ReceiveOrderFid"),
                Computed("supplier", WriteReturnSupplier, ReadReturnSupplier),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Int("storehouseNum", "StorehouseNum"),
                Date("returnOrderDate", "ReturnOrderDate"),
                Trimmed("returnOrderOperator", "ReturnOrderOperator"),
                Date("returnOrderPaymentDate", "ReturnOrderPaymentDate"),
                Trimmed("returnOrderMemo", "ReturnOrderMemo"),
                DocumentState("state", "ReturnOrderState"),
                Trimmed("returnOrderCreator", "ReturnOrderCreator"),
                Trimmed("returnOrderAuditor", "ReturnOrderAuditor"),
                Trimmed("returnOrderDepartment", "ReturnOrderDepartment"),
                Bool("returnOrderTransferFlag", "ReturnOrderTransferFlag"),
                Number("returnOrderTotalMoney", "ReturnOrderTotalMoney"),
                Number("returnOrderDiscountMoney", "ReturnOrderDiscountMoney"),
                Number("returnOrderDueMoney", "ReturnOrderDueMoney"),
                Number("returnOrderPaidMoney", "ReturnOrderPaidMoney"),
                Date("returnOrderLastestPaymentDate", "ReturnOrderLastestPaymentDate"),
                Trimmed("returnOrderUuid", "ReturnOrderUUID"),
                Int("settlementBranchNum", "SettlementBranchNum"),
                Number("returnOrderPresentMoney", "ReturnOrderPresentMoney"),
                Date("returnOrderCreateTime", "ReturnOrderCreateTime"),
                Date("returnOrderAuditTime", "ReturnOrderAuditTime"),
                Int("returnOrderPrintCount", "ReturnOrderPrintCount"),
                List(
                    "returnOrderDetails", "ReturnOrderDetailList", TReturnOrderDetailJson::Table()),
                BriefAppUser<model::TReturnOrder>(),
            }));
        d.JavaClassMode = TJavaClassMode::Always;
        d.AfterRead = KeepLines(&model::TReturnOrder::GetReturnOrderDetailList);
        return d;
    }();
    return def;
}

} // namespace services::json
