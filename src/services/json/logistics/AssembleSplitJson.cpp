#include "services/json/logistics/AssembleSplitJson.h"

#include "services/json/logistics/DocumentRows.h"

namespace services::json {

using namespace rows;

const TJsonConverterDef &TAssembleSplitDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TAssembleSplitDetailJson",
            model::TAssembleSplitDetail::kClassInfo,
            model::TAssembleSplitDetailArray::kClassInfo,
            "com.tarvik.module.inventory.export.dto.AssembleSplitDetailDTO",
            DatesWhenSet({
                Trimmed("assembleSplitFid", "AssembleSplitFid"),
                Int("assembleSplitDetailNum", "AssembleSplitDetailNum"),
                Int("itemNum", "ItemNum"),
                Trimmed("assembleSplitDetailItemCode", "AssembleSplitDetailItemCode"),
                Trimmed("assembleSplitDetailItemName", "AssembleSplitDetailItemName"),
                Trimmed("assembleSplitDetailItemUnit", "AssembleSplitDetailItemUnit"),
                Number("assembleSplitDetailItemAmount", "AssembleSplitDetailItemAmount"),
                Number("assembleSplitDetailItemPrice", "AssembleSplitDetailItemPrice"),
                Number("assembleSplitDetailItemSubtotal", "AssembleSplitDetailItemSubtotal"),
                Trimmed("assembleSplitDetailMemo", "AssembleSplitDetailMemo"),
                Int("assembleSplitDetailItemMatrixNum", "AssembleSplitDetailItemMatrixNum"),
                Date("assembleSplitDetailProducingDate", "AssembleSplitDetailProducingDate"),
                Trimmed("assembleSplitDetailLotNumber", "AssembleSplitDetailLotNumber"),
                Number("assembleSplitDetailItemAssistAmount",
                       "AssembleSplitDetailItemAssistAmount"),
                Trimmed("assembleSplitDetailUseUnit", "AssembleSplitDetailUseUnit"),
                Number("assembleSplitDetailUseQty", "AssembleSplitDetailUseQty"),
                Number("assembleSplitDetailUsePrice", "AssembleSplitDetailUsePrice"),
                Number("assembleSplitDetailUseRate", "AssembleSplitDetailUseRate"),
                Trimmed("assembleSplitDetailItemSpec", "AssembleSplitDetailItemSpec"),
            }));
        d.JavaClassMode = TJavaClassMode::Always;
        d.ListPassesHint = false;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TAssembleSplitJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d =
            MakeDef("TAssembleSplitJson",
                    model::TAssembleSplit::kClassInfo,
                    "com.tarvik.module.inventory.export.dto.AssembleSplitDTO",
                    DatesWhenSet({
                        Trimmed("assembleSplitFid", "AssembleSplitFid", TJsonWhen::TrimmedNotEmpty),
                        Int("itemNum", "ItemNum"),
                        Int("branchNum", "BranchNum"),
                        Trimmed("systemBookCode", "SystemBookCode"),
                        Int("storehouseNum", "StorehouseNum", TJsonWhen::NotZero),
                        Trimmed("assembleSplitType", "AssembleSplitType"),
                        Date("assembleSplitDate", "AssembleSplitDate"),
                        Number("assembleSplitAmount", "AssembleSplitAmount"),
                        Number("assembleSplitPrice", "AssembleSplitPrice"),
                        Trimmed("assembleSplitMemo", "AssembleSplitMemo"),
                        Trimmed("assembleSplitCreateor", "AssembleSplitCreateor"),
                        Trimmed("assembleSplitAuditor", "AssembleSplitAuditor"),
                        DocumentState("state", "AssembleSplitState"),
                        Bool("assembleSplitTransferFlag", "AssembleSplitTransferFlag"),
                        Date("assembleSplitProducingDate", "AssembleSplitProducingDate"),
                        Trimmed("assembleSplitLotNumber", "AssembleSplitLotNumber"),
                        Number("assembleSplitAssistAmount", "AssembleSplitAssistAmount"),
                        Date("assembleSplitAuditTime", "AssembleSplitAuditTime"),
                        Date("assembleSplitCreateTime", "AssembleSplitCreateTime"),
                        List("assembleSplitDetails",
                             "AssembleSplitDetailList",
                             TAssembleSplitDetailJson::Table()),
                    }));
        d.JavaClassMode = TJavaClassMode::Always;
        d.AfterRead = KeepLines(&model::TAssembleSplit::GetAssembleSplitDetailList);
        return d;
    }();
    return def;
}

} // namespace services::json
