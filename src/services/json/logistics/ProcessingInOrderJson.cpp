#include "services/json/logistics/ProcessingInOrderJson.h"

#include "services/json/logistics/DocumentRows.h"

namespace services::json {

using namespace rows;

const TJsonConverterDef &TProcessingInOrderDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TProcessingInOrderDetailJson",
            model::TProcessingInOrderDetail::kClassInfo,
            model::TProcessingInOrderDetailArray::kClassInfo,
            "com.tarvik.module.processing.export.dto.ProcessingInOrderDetailDTO",
            DatesWhenSet({
                Trimmed("processingInOrderFid", "ProcessingInOrderFid"),
                Int("processingInOrderDetailNum", "ProcessingInOrderDetailNum"),
                Int("itemNum", "ItemNum"),
                Text("systemBookCode", "SystemBookCode"),
                Trimmed("processingInOrderDetailItemCode", "ProcessingInOrderDetailItemCode"),
                Trimmed("processingInOrderDetailItemName", "ProcessingInOrderDetailItemName"),
                Trimmed("processingInOrderDetailItemSpec", "ProcessingInOrderDetailItemSpec"),
                Trimmed("processingInOrderDetailUseUnit", "ProcessingInOrderDetailUseUnit"),
                Trimmed("processingInOrderDetailItemUnit", "ProcessingInOrderDetailItemUnit"),
                Trimmed("processingInOrderDetailAssistUnit", "ProcessingInOrderDetailAssistUnit"),
                Trimmed("processingInOrderDetailMemo", "ProcessingInOrderDetailMemo"),
                Trimmed("processingInOrderDetailLotNumber", "ProcessingInOrderDetailLotNumber"),
                Number("processingInOrderDetailQty", "ProcessingInOrderDetailQty"),
                Number("processingInOrderDetailAssistQty", "ProcessingInOrderDetailAssistQty"),
                Number("processingInOrderDetailRate", "ProcessingInOrderDetailRate"),
                Number("processingInOrderDetailPrice", "ProcessingInOrderDetailPrice"),
                Number("processingInOrderDetailMoney", "ProcessingInOrderDetailMoney"),
                Number("processingInOrderDetailUseQty", "ProcessingInOrderDetailUseQty"),
                Date("processingInOrderDetailProducingDate",
                     "ProcessingInOrderDetailProducingDate"),
            }));
        d.JavaClassMode = TJavaClassMode::Always;
        d.ListPassesHint = false;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TProcessingInOrderJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TProcessingInOrderJson",
            model::TProcessingInOrder::kClassInfo,
            "com.tarvik.module.processing.export.dto.ProcessingInOrderDTO",
            DatesWhenSet({
                Trimmed("processingInOrderFid", "ProcessingInOrderFid", TJsonWhen::NotEmpty),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Int("storehouseNum", "StorehouseNum"),
                Date("processingInOrderDate", "ProcessingInOrderDate"),
                Date("processingInOrderCreateTime", "ProcessingInOrderCreateTime"),
                Date("processingInOrderAuditTime", "ProcessingInOrderAuditTime"),
                Date("processingInOrderLastEditTime", "ProcessingInOrderLastEditTime"),
                Trimmed("processingInOrderCreator", "ProcessingInOrderCreator"),
                Trimmed("processingInOrderAuditor", "ProcessingInOrderAuditor"),
                Trimmed("processingInOrderLastEditor", "ProcessingInOrderLastEditor"),
                Trimmed("processingInOrderOperator", "ProcessingInOrderOperator"),
                Trimmed("processingInOrderMemo", "ProcessingInOrderMemo"),
                DocumentState("state", "ProcessingInOrderState"),
                List("processingInOrderDetails",
                     "ProcessingInOrderDetailArray",
                     TProcessingInOrderDetailJson::Table()),
            }));
        d.JavaClassMode = TJavaClassMode::Always;
        d.AfterRead = KeepLines(&model::TProcessingInOrder::GetProcessingInOrderDetailArray);
        return d;
    }();
    return def;
}

} // namespace services::json
