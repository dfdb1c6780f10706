/*
 * Maps price adjustments to JSON in two families. The ordinary adjustment is read and written, and
 * the caller's hint selects one of two written forms; that choice must reach the class name, the
 * branch list and the lines alike, or the document would mix both forms. The element adjustment is
 * only written and has a single form. Small functions at the top write what a plain row cannot
 * express, and the tables call them through Computed rows or BeforeWrite.
 */
#include "services/json/logistics/PriceAdjustmentJson.h"

#include "services/json/item/ItemRecordsJson.h"
#include "services/json/logistics/DocumentRows.h"

namespace services::json {

using namespace rows;

namespace {

//! The business server's two forms of a price adjustment: the document it shows (with the
//! hint) and the one it saves and puts into effect at once (without it). Both carry their class.
void PriceAdjustmentClass(TJsonValue &object, bool hint)
{
    // The tables below set JavaClassMode to Never, so this assignment is what gives the object its
    // class.
    object["javaClass"] = hint
                              ? "com.tarvik.module.base.export.dto.PriceAdjustmentDTO"
                              : "com.tarvik.module.basic.dto.PriceAdjustmentSaveAndEffectivePosDTO";
}

// Makes the same choice for a line as PriceAdjustmentClass does for its document. The two agree
// only because the list row hands the caller's hint down unchanged.
void PriceAdjustmentDetailClass(TJsonValue &object, bool hint)
{
    object["javaClass"] =
        hint ? "com.tarvik.module.base.export.dto.PriceAdjustmentDetailDTO"
             : "com.tarvik.module.basic.dto.PriceAdjustmentDetailSaveAndEffectivePosDTO";
}

//! The shown form names the branches as text, the saving form as the list of their numbers.
void WriteAppliedBranches(const TROComplexType &record, TJsonValue &object, bool hint)
{
    const auto &adjustment = As<model::TPriceAdjustment>(record);
    // With the hint, only the text property is used and the branch array is not looked at. The two
    // are independent here: filling the array alone leaves the shown form without its branches.
    if (hint) {
        object["priceAdjustmentAppliedBranch"] = TrimText(adjustment.PriceAdjustmentAppliedBranch);
        return;
    }
    const model::TAppliedBranchArray *branches = adjustment.PeekAppliedBranchArray();
    // A missing array is written as a list object around an empty array, so the saving form has
    // this key in either case. For branches 3 and 8 the list holds those two numbers.
    object["priceAdjustmentAppliedBranch"] =
        branches ? TBranchJson::ToBranchNumList(*branches, false) : ListObject(TJsonValue::array());
}

// Item and grade go out joined in one posVariantNum object, whatever the hint is. Neither is
// written as a key of its own.
void WriteVariant(const TROComplexType &record, TJsonValue &object, bool)
{
    const auto &line = As<model::TPriceAdjustmentDetail>(record);
    object["posVariantNum"] = TPosVariantNum::ToJson(line.ItemNum, line.ItemGradeNum);
}

} // namespace

// Writing and reading treat the item differently. On writing, WriteVariant joins ItemNum and
// ItemGradeNum; on reading, the two ReadOnly rows at the end take them from separate keys. A line
// written by this table therefore does not give its item back when read by it. parentItemNum is
// left out when 0, and the memo is the one text that is not trimmed.
const TJsonConverterDef &TPriceAdjustmentDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d =
            MakeDef("TPriceAdjustmentDetailJson",
                    model::TPriceAdjustmentDetail::kClassInfo,
                    model::TPriceAdjustmentDetailArray::kClassInfo,
                    "com.tarvik.module.base.export.dto.PriceAdjustmentDetailDTO",
                    {
                        Trimmed("priceAdjustmentFid", "PriceAdjustmentFid"),
                        Int("adjustmentDetailNum", "AdjustmentDetailNum"),
                        Money("adjustmentDetailOriCostPrice", "AdjustmentDetailOriCostPrice"),
                        Money("adjustmentDetailCostPrice", "AdjustmentDetailCostPrice"),
                        Money("adjustmentDetailOriRegularPrice", "AdjustmentDetailOriRegularPrice"),
                        Money("adjustmentDetailRegularPrice", "AdjustmentDetailRegularPrice"),
                        Money("adjustmentDetailOriMinPrice", "AdjustmentDetailOriMinPrice"),
                        Money("adjustmentDetailMinPrice", "AdjustmentDetailMinPrice"),
                        Money("adjustmentDetailOriLevel2Price", "AdjustmentDetailOriLevel2Price"),
                        Money("adjustmentDetailLevel2Price", "AdjustmentDetailLevel2Price"),
                        Money("adjustmentDetailOriLevel3Price", "AdjustmentDetailOriLevel3Price"),
                        Money("adjustmentDetailLevel3Price", "AdjustmentDetailLevel3Price"),
                        Money("adjustmentDetailOriLevel4Price", "AdjustmentDetailOriLevel4Price"),
                        Money("adjustmentDetailLevel4Price", "AdjustmentDetailLevel4Price"),
                        Money("adjustmentDetailStockPrice", "AdjustmentDetailStockPrice"),
                        Text("adjustmentDetailMemo", "AdjustmentDetailMemo"),
                        Computed("posVariantNum", WriteVariant),
                        Int("parentItemNum", "ParentItemNum", TJsonWhen::NotZero),
                        Money("adjustmentDetailStock", "AdjustmentDetailStock"),
                        ReadOnly(Int("itemNum", "ItemNum")),
                        ReadOnly(Int("itemGradeNum", "ItemGradeNum")),
                    });
        // Never keeps the class name passed to MakeDef out of the written object. That name fits
        // only the shown form, and BeforeWrite puts in the right one for each hint.
        d.JavaClassMode = TJavaClassMode::Never;
        d.BeforeWrite = [](const TROComplexType &, TJsonValue &object, bool hint) {
            PriceAdjustmentDetailClass(object, hint);
        };
        return d;
    }();
    return def;
}

// The key priceAdjustmentAppliedBranch has two rows on purpose: the Computed row writes it in the
// form the hint asks for, and the ReadOnly row reads it back as text. No row fills the branch
// array on reading. The invalid time is likewise only read, while the effective, create and audit
// dates are written only when set.
const TJsonConverterDef &TPriceAdjustmentJson::Table()
{
    static const TJsonConverterDef def = [] {
        // The lines go through ListWithCallerHint, because a plain List row would force the hint
        // on. With the hint off, the document would then be a
        // PriceAdjustmentSaveAndEffectivePosDTO holding lines of the class
        // PriceAdjustmentDetailDTO, a mix of both forms.
        TJsonConverterDef d = MakeDef(
            "TPriceAdjustmentJson",
            model::TPriceAdjustment::kClassInfo,
            model::TPriceAdjustmentArray::kClassInfo,
            "com.tarvik.module.base.export.dto.PriceAdjustmentDTO",
            {
                Trimmed("priceAdjustmentFid", "PriceAdjustmentFid"),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                Computed("priceAdjustmentAppliedBranch", WriteAppliedBranches),
                ReadOnly(Text("priceAdjustmentAppliedBranch", "PriceAdjustmentAppliedBranch")),
                Date("priceAdjustmentEffectiveDate",
                     "PriceAdjustmentEffectiveDate",
                     TJsonWhen::NotZero),
                DocumentState("state", "PriceAdjustmentState"),
                Trimmed("priceAdjustmentCreator", "PriceAdjustmentCreator"),
                Trimmed("priceAdjustmentAuditor", "PriceAdjustmentAuditor"),
                Date("priceAdjustmentCreateTime", "PriceAdjustmentCreateTime", TJsonWhen::NotZero),
                Date("priceAdjustmentAuditTime", "PriceAdjustmentAuditTime", TJsonWhen::NotZero),
                Trimmed("priceAdjustmentMemo", "PriceAdjustmentMemo"),
                Trimmed("priceAdjustmentUuid", "PriceAdjustmentUuid"),
                Bool("priceAdjustmentTranferFlag", "PriceAdjustmentTranferFlag"),
                Bool("priceAdjustmentEffectiveFlag", "PriceAdjustmentEffectiveFlag"),
                Bool("priceAdjustmentPriceFlag", "PriceAdjustmentPriceFlag"),
                Bool("priceAdjustmentPrice2Flag", "PriceAdjustmentPrice2Flag"),
                Bool("priceAdjustmentPrice3Flag", "PriceAdjustmentPrice3Flag"),
                Bool("priceAdjustmentPrice4Flag", "PriceAdjustmentPrice4Flag"),
                Bool("priceAdjustmentMinPriceFlag", "PriceAdjustmentMinPriceFlag"),
                Text("priceAdjustmentLevel", "PriceAdjustmentLevel"),
                Int("storehouseNum", "StorehouseNum"),
                Int("priceAdjustmentReturnType", "PriceAdjustmentReturnType"),
                ListWithCallerHint("priceAdjustmentDetails",
                                   "PriceAdjustmentDetailArray",
                                   TPriceAdjustmentDetailJson::Table()),
                BriefAppUser<model::TPriceAdjustment>(),
                ReadOnly(Date("priceAdjustmentInvalidTime", "PriceAdjustmentInvalidTime")),
            });
        d.JavaClassMode = TJavaClassMode::Never;
        // Independent of the hint, which concerns writing: once read, the adjustment has a line
        // array, even if priceAdjustmentDetails was absent.
        d.AfterRead = KeepLines(&model::TPriceAdjustment::GetPriceAdjustmentDetailArray);
        // The lambda drops the record, as the class depends on the hint alone.
        d.BeforeWrite = [](const TROComplexType &, TJsonValue &object, bool hint) {
            PriceAdjustmentClass(object, hint);
        };
        return d;
    }();
    return def;
}

// Unlike the ordinary line, this one writes itemNum and itemGradeNum as keys of their own, and the
// grade only if it is not 0: item 12 with grade 0 goes out with itemNum 12 and no itemGradeNum.
// Prices use Number rows where the ordinary line uses Money rows, so the two row lists cannot
// simply be shared although many keys are the same.
const TJsonConverterDef &TElementPriceAdjustmentDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TElementPriceAdjustmentDetailJson",
            model::TElementPriceAdjustmentDetail::kClassInfo,
            model::TElementPriceAdjustmentDetailArray::kClassInfo,
            "com.tarvik.module.custom.export.dto.ElementPriceAdjustmentDetailDTO",
            DatesWhenSet({
                Trimmed("elementPriceAdjustmentFid", "ElementPriceAdjustmentFid"),
                Int("adjustmentDetailNum", "AdjustmentDetailNum"),
                Int("itemNum", "ItemNum"),
                Number("adjustmentDetailCenterPrice", "AdjustmentDetailCenterPrice"),
                Number("adjustmentDetailOriCostPrice", "AdjustmentDetailOriCostPrice"),
                Number("adjustmentDetailCostPrice", "AdjustmentDetailCostPrice"),
                Number("adjustmentDetailOriRegularPrice", "AdjustmentDetailOriRegularPrice"),
                Number("adjustmentDetailRegularPrice", "AdjustmentDetailRegularPrice"),
                Number("adjustmentDetailOriMinPrice", "AdjustmentDetailOriMinPrice"),
                Number("adjustmentDetailMinPrice", "AdjustmentDetailMinPrice"),
                Number("adjustmentDetailOriLevel2Price", "AdjustmentDetailOriLevel2Price"),
                Number("adjustmentDetailLevel2Price", "AdjustmentDetailLevel2Price"),
                Number("adjustmentDetailOriLevel3Price", "AdjustmentDetailOriLevel3Price"),
                Number("adjustmentDetailLevel3Price", "AdjustmentDetailLevel3Price"),
                Number("adjustmentDetailOriLevel4Price", "AdjustmentDetailOriLevel4Price"),
                Number("adjustmentDetailLevel4Price", "AdjustmentDetailLevel4Price"),
                Number("adjustmentDetailStockPrice", "AdjustmentDetailStockPrice"),
                Text("adjustmentDetailMemo", "AdjustmentDetailMemo"),
                Int("itemGradeNum", "ItemGradeNum", TJsonWhen::NotZero),
                Int("parentItemNum", "ParentItemNum", TJsonWhen::NotZero),
                Number("adjustmentDetailStock", "AdjustmentDetailStock"),
            }),
            TRowUse::WriteOnly);

        return d;
    }();
    return def;
}

// As the table is WriteOnly, there is no step after reading and no KeepLines. A plain List row is
// enough for the lines, because they have one class name and no second form to choose.
const TJsonConverterDef &TElementPriceAdjustmentJson::Table()
{
    static const TJsonConverterDef def = [] {
        // DatesWhenSet covers the create and audit times, so an adjustment that has no audit time
        // yet is sent without that key. TPriceAdjustmentJson reaches the same result by naming
        // NotZero on each of its date rows.
        TJsonConverterDef d = MakeDef(
            "TElementPriceAdjustmentJson",
            model::TElementPriceAdjustment::kClassInfo,
            "com.tarvik.module.custom.export.dto.ElementPriceAdjustmentDTO",
            DatesWhenSet({
                Trimmed("elementPriceAdjustmentFid", "ElementPriceAdjustmentFid"),
                Trimmed("systemBookCode", "SystemBookCode"),
                Int("branchNum", "BranchNum"),
                DocumentState("state", "ElementPriceAdjustmentState"),
                Trimmed("elementPriceAdjustmentCreator", "ElementPriceAdjustmentCreator"),
                Trimmed("elementPriceAdjustmentAuditor", "ElementPriceAdjustmentAuditor"),
                Date("elementPriceAdjustmentCreateTime", "ElementPriceAdjustmentCreateTime"),
                Date("elementPriceAdjustmentAuditTime", "ElementPriceAdjustmentAuditTime"),
                Trimmed("elementPriceAdjustmentMemo", "ElementPriceAdjustmentMemo"),
                Trimmed("elementPriceAdjustmentLevel", "ElementPriceAdjustmentLevel"),
                Int("storehouseNum", "StorehouseNum"),
                List("elementPriceAdjustmentDetails",
                     "ElementPriceAdjustmentDetailArray",
                     TElementPriceAdjustmentDetailJson::Table()),
                BriefAppUser<model::TElementPriceAdjustment>(),
            }),
            TRowUse::WriteOnly);
        // The document carries its class whether or not the caller gives the hint; here the name
        // passed to MakeDef is the one written, with no BeforeWrite involved.
        d.JavaClassMode = TJavaClassMode::Always;
        return d;
    }();
    return def;
}

} // namespace services::json
