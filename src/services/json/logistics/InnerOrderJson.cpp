/*
 * Describes inner orders and their lines as two constant tables that serve reading and writing
 * alike. The order's table includes the line table through its list row, and takes the acting
 * user, the rule for unset dates and the step after reading from DocumentRows.h. Both tables start
 * from MakeDef and then have single settings changed, which must happen before the lambda returns,
 * as the finished table is const.
 */
#include "services/json/logistics/InnerOrderJson.h"

#include "services/json/logistics/DocumentRows.h"

namespace services::json {

using namespace rows;

// The Text rows pass blanks through: a unit stored as "kg " goes out with its blank, whereas the
// order's own Trimmed rows would send "kg". The keys innerOrderFid and innerOrderDetailNum carry
// no condition of their own here, unlike the matching keys of a stock-check line.
const TJsonConverterDef &TInnerOrderDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d =
            MakeDef("TInnerOrderDetailJson",
                    model::TInnerOrderDetail::kClassInfo,
                    model::TInnerOrderDetailArray::kClassInfo,
                    "com.tarvik.module.transfer.export.dto.InnerOrderDetailDTO",
                    DatesWhenSet({
                        Text("innerOrderFid", "InnerOrderFid"),
                        Int("innerOrderDetailNum", "InnerOrderDetailNum"),
                        Int("itemNum", "ItemNum"),
                        Int("innerOrderDetailMatrixNum", "InnerOrderDetailMatrixNum"),
                        Text("innerOrderDetailCode", "InnerOrderDetailCode"),
                        Text("innerOrderDetailName", "InnerOrderDetailName"),
                        Text("innerOrderDetailSpec", "InnerOrderDetailSpec"),
                        Text("innerOrderDetailUnit", "InnerOrderDetailUnit"),
                        Text("innerOrderDetailUseUnit", "InnerOrderDetailUseUnit"),
                        Text("innerOrderDetailAssistUnit", "InnerOrderDetailAssistUnit"),
                        Text("innerOrderDetailApproveMemo", "InnerOrderDetailApproveMemo"),
                        Text("innerOrderDetailMemo", "InnerOrderDetailMemo"),
                        Text("innerOrderDetailLotNumber", "InnerOrderDetailLotNumber"),
                        Number("innerOrderDetailUseQty", "InnerOrderDetailUseQty"),
                        Number("innerOrderDetailUsePrice", "InnerOrderDetailUsePrice"),
                        Number("innerOrderDetailAuditUseQty", "InnerOrderDetailAuditUseQty"),
                        Number("innerOrderDetailMoney", "InnerOrderDetailMoney"),
                        Number("innerOrderDetailUseRate", "InnerOrderDetailUseRate"),
                        Number("innerOrderDetailQty", "InnerOrderDetailQty"),
                        Number("innerOrderDetailAuditQty", "InnerOrderDetailAuditQty"),
                    }));
        d.JavaClassMode = TJavaClassMode::Always;
        // No hint is passed down through a list of lines; their class does not depend on it, since
        // the mode above is Always.
        d.ListPassesHint = false;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TInnerOrderJson::Table()
{
    static const TJsonConverterDef def = [] {
        // DatesWhenSet works on the rows before MakeDef receives them and replaces the condition
        // of the three Date rows. An order whose audit time is 0 is therefore sent without
        // innerOrderAuditTime, not with a zero date. A Date row added inside the braces gets the
        // same rule. No array class is given, unlike for the lines.
        TJsonConverterDef d = MakeDef(
            "TInnerOrderJson",
            model::TInnerOrder::kClassInfo,
            "com.tarvik.module.transfer.export.dto.InnerOrderDTO",
            DatesWhenSet({
                Trimmed("innerOrderFid", "InnerOrderFid", TJsonWhen::TrimmedNotEmpty),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Trimmed("outSystemBookCode", "OutSystemBookCode"),
                Int("outBranchNum", "OutBranchNum"),
                DocumentState("state", "InnerOrderState"),
                Trimmed("innerOrderMemo", "InnerOrderMemo"),
                Bool("innerOrderTransferFlag", "InnerOrderTransferFlag"),
                Trimmed("innerOrderCreator", "InnerOrderCreator"),
                Trimmed("innerOrderAuditor", "InnerOrderAuditor"),
                Trimmed("innerOrderType", "InnerOrderType"),
                Trimmed("innerOrderReason", "InnerOrderReason"),
                Int("storehouseNum", "StorehouseNum"),
                Date("innerOrderCreateTime", "InnerOrderCreateTime"),
                Date("innerOrderAuditTime", "InnerOrderAuditTime"),
                Date("innerOrderDeadline", "InnerOrderDeadline"),
                List("innerOrderDetails", "InnerOrderDetails", TInnerOrderDetailJson::Table()),
                BriefAppUser<model::TInnerOrder>(),
            }));
        d.JavaClassMode = TJavaClassMode::Always;
        // KeepLines takes a pointer to the getter and calls it on the record just read, so an
        // order without innerOrderDetails still ends up with an empty array. It accepts only a
        // non-const getter without parameters that returns a pointer.
        d.AfterRead = KeepLines(&model::TInnerOrder::GetInnerOrderDetails);
        return d;
    }();
    return def;
}

} // namespace services::json
