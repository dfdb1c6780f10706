/*
 * Maps the stock-check document and its counted lines to and from JSON through two constant
 * tables, where a row pairs a JSON key with a record property and may add a condition for writing
 * it. The document's table asks for the line table while it is being built, so the first use of
 * the document sets up both. The conversion itself is left to the TTableJsonConverter base. Only
 * two steps are coded by hand: the editing user on writing, and the line list after reading.
 */
#include "services/json/logistics/CheckOrderJson.h"

#include "services/json/RowMakers.h"
#include "services/json/org/OrganisationJson.h"

namespace services::json {

using namespace rows;

// Only the first two rows name a condition; the others follow the default of their row maker. Key
// and property are plain strings that the compiler cannot check against the model, so a renamed
// property has to be changed here by hand.
const TJsonConverterDef &TCheckOrderDetailJson::Table()
{
    // Built on the first call, while other threads that arrive meanwhile wait for it. Later calls
    // return the same object, so callers may keep the reference.
    static const TJsonConverterDef def =
        MakeDef("TCheckOrderDetailJson",
                model::TCheckOrderDetail::kClassInfo,
                model::TCheckOrderDetailArray::kClassInfo,
                "com.tarvik.module.inventory.export.dto.CheckOrderDetailDTO",
                {
                    Trimmed("checkOrderFid", "CheckOrderFid", TJsonWhen::TrimmedNotEmpty),
                    Int("checkOrderDetailNum", "CheckOrderDetailNum", TJsonWhen::NotZero),
                    Int("itemNum", "ItemNum"),
                    Trimmed("checkOrderDetailItemName", "CheckOrderDetailItemName"),
                    Trimmed("checkOrderDetailItemUnit", "CheckOrderDetailItemUnit"),
                    Trimmed("checkOrderDetailSpec", "CheckOrderDetailSpec"),
                    Number("checkOrderDetailPrice", "CheckOrderDetailPrice"),
                    Number("checkOrderDetailCost", "CheckOrderDetailCost"),
                    Number("checkOrderDetailQty", "CheckOrderDetailQty"),
                    Trimmed("checkOrderDetailMemo", "CheckOrderDetailMemo"),
                    Bool("checkOrderDetailSynchronized", "CheckOrderDetailSynchronized"),
                    Trimmed("checkOrderDetailCause", "CheckOrderDetailCause"),
                    Int("checkOrderDetailItemMatrixNum", "CheckOrderDetailItemMatrixNum"),
                    Date("checkOrderDetailProducingDate", "CheckOrderDetailProducingDate"),
                    Trimmed("checkOrderDetailLotNumber", "CheckOrderDetailLotNumber"),
                    Number("checkOrderDetailStockAmount", "CheckOrderDetailStockAmount"),
                    Number("checkOrderDetailAssistQty", "CheckOrderDetailAssistQty"),
                    Number("checkOrderDetailStockAssistAmount", "CheckOrderDetailStockAssistAmount"),
                    Trimmed("checkOrderDetailItemAssistUnit", "CheckOrderDetailItemAssistUnit"),
                    Bool("checkOrderDetailFinished", "CheckOrderDetailFinished"),
                    Bool("checkOrderDetailIgnored", "CheckOrderDetailIgnored"),
                    Trimmed("checkOrderDetailUseUnit", "CheckOrderDetailUseUnit"),
                    Number("checkOrderDetailUseQty", "CheckOrderDetailUseQty"),
                    Number("checkOrderDetailUsePrice", "CheckOrderDetailUsePrice"),
                    Number("checkOrderDetailUseRate", "CheckOrderDetailUseRate"),
                    Trimmed("checkOrderDetailItemCode", "CheckOrderDetailItemCode"),
                    Number("checkOrderDetailOriUseQty", "CheckOrderDetailOriUseQty"),
                });
    return def;
}

// The condition on checkOrderFid differs from that of the lines: for a number of three blanks the
// document sends "", while a line leaves the key out. The dates do not pass through DatesWhenSet,
// as those of TInnerOrderJson do, so an unset date is handled by the default of Date.
const TJsonConverterDef &TCheckOrderJson::Table()
{
    // The lambda runs at once and lets AfterRead be set before the table becomes const. The line
    // table is requested inside it and must not ask for this one in turn, because re-entering the
    // initialisation of a static is undefined.
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TCheckOrderJson",
            model::TCheckOrder::kClassInfo,
            model::TCheckOrderArray::kClassInfo,
            "com.tarvik.module.inventory.export.dto.CheckOrderDTO",
            {
                // A number of blanks is still a number the server knows: written as "".
                Trimmed("checkOrderFid", "CheckOrderFid", TJsonWhen::NotEmpty),
                Int("storehouseNum", "StorehouseNum"),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Date("checkOrderDate", "CheckOrderDate"),
                Trimmed("checkOrderScope", "CheckOrderScope"),
                Trimmed("checkOrderItemCategory", "CheckOrderItemCategory"),
                Trimmed("checkOrderMemo", "CheckOrderMemo"),
                DocumentState("state", "CheckOrderState"),
                Trimmed("checkOrderCreator", "CheckOrderCreator"),
                Trimmed("checkOrderAuditor", "CheckOrderAuditor"),
                Bool("checkOrderTransferFlag", "CheckOrderTransferFlag"),
                Bool("checkOrderForced", "CheckOrderForced"),
                Bool("checkOrderCycle", "CheckOrderCycle"),
                Int("checkOrderPeriod", "CheckOrderPeriod"),
                Date("checkOrderAuditTime", "CheckOrderAuditTime"),
                Bool("checkOrderSnapshot", "CheckOrderSnapshot"),
                Date("checkOrderSnapshotTime", "CheckOrderSnapshotTime"),
                Trimmed("checkOrderUnit", "CheckOrderUnit"),
                Number("checkOrderMoney", "CheckOrderMoney"),
                Trimmed("checkOrderDepartment", "CheckOrderDepartment"),
                Date("checkOrderLastEditTime", "CheckOrderLastEditTime"),
                List("checkOrderDetails", "CheckOrderDetailList", TCheckOrderDetailJson::Table()),
                Computed("appUser", [](const TROComplexType &record, TJsonValue &object, bool) {
                    // BriefAppUser would write appUser alone; this row fills a second key from the
                    // same user, so it is spelled out.
                    const model::TAppUser *user = As<model::TCheckOrder>(record).PeekAppUser();
                    // Both keys stand or fall together: with no user or AppUserNum 0 neither is
                    // written, with AppUserNum 7 both are.
                    if (!user || user->AppUserNum == 0)
                        return;
                    // The flag is fixed to true and the caller's hint is ignored, so the user
                    // object looks the same for every caller.
                    object["appUser"] = TAppUserJson::ToBriefJson(*user, true);
                    object["checkOrderLastEditor"] = user->AppUserName;
                }),
            });
        d.AfterRead = [](const TJsonValue &, TROComplexType &record) {
            // Called for its effect, with the result dropped: afterwards the line array exists,
            // empty if the JSON had no checkOrderDetails. KeepLines does the same for TInnerOrder.
            As<model::TCheckOrder>(record).GetCheckOrderDetailList();
        };
        return d;
    }();
    return def;
}

} // namespace services::json
