/*
 * Turns replies of the centre's JSON services into model records for package and timeslot
 * policies, present buy lines, policy templates, discount codes, barcode policies, VIP levels and
 * point rules. Each converter's Table() pairs JSON keys with model field names, and the
 * table-driven base class does the reading. Timeslot policies need a second step: their details
 * carry bare clock times, so an IClock is passed from the list reader down through each policy to
 * each detail, where the times are put on the clock's current day. Policy state arrives here as
 * text and is turned into a number, with a different mapping for packages than for timeslots.
 */
#include "services/json/policy/PolicyReadersJson.h"

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "services/json/policy/PolicyRows.h"

namespace services::json {

using namespace rows;

// Builds the column table on the first call and hands back the same object on each later one, as
// the other Table() methods here do. The model field is given as a string, so the compiler does
// not notice when a field is renamed; the row has to be changed by hand.
const TJsonConverterDef &TPolicyPackageDetailJson::Table()
{
    // A function-local static is initialised once, even when several threads make the first call,
    // and the returned reference stays valid until the program shuts down.
    static const TJsonConverterDef def = MakeDef(
        "TPolicyPackageDetailJson",
        model::TPolicyPackageDetail::kClassInfo,
        model::TPolicyPackageDetailArray::kClassInfo,
        "",
        {
            Text("policyPackageNo", "PolicyPackageNo"),
            Int("policyPackageDetailNum", "PolicyPackageDetailNum"),
            Int("itemNum", "ItemNum"),
            Int("itemGradeNum", "ItemGradeNum"),
            Int("branchNum", "BranchNum"),
            Bool("policyPackageDetailCancle", "PolicyPackageDetailCancle"),
            Text("policyPackageDetailMemo", "PolicyPackageDetailMemo"),
        },
        TRowUse::ReadOnly);
    return def;
}

// Pairs the package columns and nests the detail table for "policyPackageDetails". Two rows write
// PolicyPackageAppliedBranch, one from the text and one from the branch numbers; keep the numbers
// row after the text row. The daily start and end times are ordinary Date columns here, so unlike
// timeslot details they need no clock.
const TJsonConverterDef &TPolicyPackageJson::Table()
{
    // Evaluating the List row calls TPolicyPackageDetailJson::Table(), so the detail table is
    // complete before this one is. A detail table must never refer back to its parent's Table():
    // re-entering a static that is still being initialised is undefined behaviour.
    static const TJsonConverterDef def = MakeDef(
        "TPolicyPackageJson",
        model::TPolicyPackage::kClassInfo,
        model::TPolicyPackageArray::kClassInfo,
        "",
        {
            Text("policyPackageNo", "PolicyPackageNo"),
            Text("systemBookCode", "SystemBookCode"),
            Date("policyPackageDateFrom", "PolicyPackageDateFrom"),
            Date("policyPackageDateTo", "PolicyPackageDateTo"),
            Date("policyPackageTimeFrom", "PolicyPackageTimeFrom"),
            Date("policyPackageTimeTo", "PolicyPackageTimeTo"),
            Text("policyPackageAppliedBranch", "PolicyPackageAppliedBranch"),
            AppliedBranchNums<model::TPolicyPackage>("policyPackageAppliedBranchNums", &model::TPolicyPackage::PolicyPackageAppliedBranch),
            Bool("policyPackageMonActived", "PolicyPackageMonActived"),
            Bool("policyPackageTuesActived", "PolicyPackageTuesActived"),
            Bool("policyPackageWedActived", "PolicyPackageWedActived"),
            Bool("policyPackageThursActived", "PolicyPackageThursActived"),
            Bool("policyPackageFridayActived", "PolicyPackageFridayActived"),
            Bool("policyPackageSatActived", "PolicyPackageSatActived"),
            Bool("policyPackageSunActived", "PolicyPackageSunActived"),
            Computed("state", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         // For packages "state" is read as plain text, not as the object with
                         // "stateCode" and "stateName" that the dated policies in PolicyJson.h
                         // use.
                         const std::string state = ReadText(Member(&object, "state"));
                         // "AUDITED" gives 3 and "CANCELED" gives 5. Whatever else is read,
                         // including an empty text or a state name added later, falls through to
                         // 1, so an unknown state never counts as audited. The comparison is
                         // case-sensitive: "audited" also gives 1. Cancelled is 5 here but 7 for
                         // timeslots, so the two codes can't be compared across policy kinds.
                         As<model::TPolicyPackage>(record).PolicyPackageStateCode =
                             state == "AUDITED" ? 3 : (state == "CANCELED" ? 5 : 1);
                     }),
            Date("policyPackageAuditTime", "PolicyPackageAuditTime"),
            Date("policyPackageLastEditTime", "PolicyPackageLastEditTime"),
            Text("policyPackageMemo", "PolicyPackageMemo"),
            Int("branchNum", "BranchNum"),
            Number("policyPackagePaymentMoney", "PolicyPackagePaymentMoney"),
            Number("policyPackageChooseAmount", "PolicyPackageChooseAmount"),
            Bool("policyPackageCardOnly", "PolicyPackageCardOnly"),
            Text("policyPackageName", "PolicyPackageName"),
            Text("policyPackageType", "PolicyPackageType"),
            Text("policyPackageCardType", "PolicyPackageCardType"),
            Unwrapped<model::TPolicyPackage>("policyPackageLevelIds", &model::TPolicyPackage::PolicyPackageLevelIds),
            Bool("exceptBranch", "ExceptBranch"),
            Text("policyPackageExceptionDay", "PolicyPackageExceptionDay"),
            Text("policyPackageAssignedCategory", "PolicyPackageAssignedCategory"),
            Text("policyPackageAssignedType", "PolicyPackageAssignedType"),
            Text("policyPackageExceptItem", "PolicyPackageExceptItem"),
            Bool("policyPackageAppend", "PolicyPackageAppend"),
            Text("policyPackageLadder", "PolicyPackageLadder"),
            List("policyPackageDetails", "PolicyPackageDetails", TPolicyPackageDetailJson::Table()),
        },
        TRowUse::ReadOnly);
    return def;
}

// Needs no clock, since each package column comes straight from the table; the shared list reader
// only has to be told the key that holds the packages.
std::unique_ptr<model::TPolicyPackageArray> TPolicyPackageJson::FromJsonListResult(const TJsonValue *reply)
{
    return ReadPolicyList<TPolicyPackageJson>(reply, "policyPackages");
}

// Covers only the columns that can be read without knowing the current day.
// "policyTimeslotDetailTimeFrom" and "policyTimeslotDetailTimeTo" are left out on purpose, because
// FromJson with a clock fills them in; a detail read through this table alone has neither time set
// from the reply. The JSON key ends in "Cancel" while the model field ends in "Cancle", so the two
// strings must not be made alike.
const TJsonConverterDef &TPolicyTimeslotDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyTimeslotDetailJson",
        model::TPolicyTimeslotDetail::kClassInfo,
        model::TPolicyTimeslotDetailArray::kClassInfo,
        "",
        {
            Text("policyTimeslotNo", "PolicyTimeslotNo"),
            Int("policyTimeslotDetailNum", "PolicyTimeslotDetailNum"),
            Number("policyTimeslotDetailDiscountRate", "PolicyTimeslotDetailDiscountRate"),
            Number("policyTimeslotDetailPolicyPrice", "PolicyTimeslotDetailPolicyPrice"),
            Int("itemNum", "ItemNum"),
            Int("itemGradeNum", "ItemGradeNum"),
            Int("policyTimeslotDetailMinutesAfter", "PolicyTimeslotDetailMinutesAfter"),
            Bool("policyTimeslotDetailCancel", "PolicyTimeslotDetailCancle"),
        },
        TRowUse::ReadOnly);
    return def;
}

// Puts a bare "hh:mm" on the clock's current day by building an ISO text and parsing it. The
// result carries the day of reading, so a record kept past midnight still holds the earlier date.
// Text that can't be used gives a default TDateTime rather than an exception.
core::TDateTime TPolicyTimeslotDetailJson::TimeOnToday(const std::string &hhmm,
                                                       const char *seconds,
                                                       const core::IClock &clock)
{
    // The first nine characters of the ISO text are the date part up to and including the
    // separator; the clock's own time of day is cut off. With "08:30" and ":00" the pieces are 9 +
    // 5 + 3 = 17 characters.
    const std::string text = core::DateTimeToIsoStr(clock.Now()).substr(0, 9) + hhmm + seconds;
    // Only a five-character time passes. An empty one leaves 12 characters, "8:30" leaves 16 and
    // "08:30:00" leaves 20, and each of these returns the default value without being parsed.
    if (text.size() != 17)
        return core::TDateTime();
    // The length test says nothing about the content: "ab:cd" also makes 17 characters and is
    // first refused by the parser. Catching that here keeps one bad time from ending the read of
    // the whole policy list. Only EConvertError is absorbed; other exceptions still reach the
    // caller.
    try {
        return core::IsoStrToDateTime(text);
    } catch (const core::EConvertError &) {
        // A time the server wrote in another form reads as no time, like a missing one.
        return core::TDateTime();
    }
}

// Reads the table columns first, then adds the two times that the table leaves out. Returns null
// when the base reader produces no record.
std::unique_ptr<model::TPolicyTimeslotDetail> TPolicyTimeslotDetailJson::FromJson(const TJsonValue *object,
                                                                                const core::IClock &clock)
{
    // The qualified name selects the table-driven reader of the base class instead of this clock
    // overload.
    auto detail = TTableJsonConverter::FromJson(object);
    if (detail) {
        // The start gets ":00" and the end ":59", so the last minute belongs to the slot: "08:00"
        // to "09:30" becomes 08:00:00 to 09:30:59. Both ends are put on the clock's current day,
        // also when the end is the earlier time of day.
        detail->PolicyTimeslotDetailTimeFrom =
            TimeOnToday(ReadText(Member(object, "policyTimeslotDetailTimeFrom")), ":00", clock);
        detail->PolicyTimeslotDetailTimeTo =
            TimeOnToday(ReadText(Member(object, "policyTimeslotDetailTimeTo")), ":59", clock);
    }
    return detail;
}

// Reads each item with the clock overload so that the times are filled in. The result is never
// null: without a readable list it is an empty array, and items that yield no record are skipped,
// so the array can be shorter than the JSON list.
std::unique_ptr<model::TPolicyTimeslotDetailArray> TPolicyTimeslotDetailJson::FromJsonList(
    const TJsonValue *listObject, const core::IClock &clock)
{
    auto details = std::make_unique<model::TPolicyTimeslotDetailArray>();
    if (const TJsonValue *items = ListItems(listObject)) {
        for (const TJsonValue &item : *items)
            if (auto detail = FromJson(&item, clock))
                details->Add(std::move(detail));
    }
    return details;
}

// The details are deliberately not a List row, since a nested table could not pass the clock on;
// FromJson with a clock adds them. Several model fields are spelled differently from their keys,
// such as "policyTimeslotPromotionType" into PolicyTimeslotPolicyType and
// "policyTimeslotAuditTime" into PolicyTimesAuditTime, so a field name can't be derived from its
// key. The applied branches come from the text alone; there is no row for branch numbers.
const TJsonConverterDef &TPolicyTimeslotJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyTimeslotJson",
        model::TPolicyTimeslot::kClassInfo,
        model::TPolicyTimeslotArray::kClassInfo,
        "",
        {
            Text("policyTimeslotNo", "PolicyTimeslotNo"),
            Text("systemBookCode", "SystemBookCode"),
            Date("policyTimeslotDateFrom", "PolicyTimeslotDateFrom"),
            Date("policyTimeslotDateTo", "PolicyTimeslotDateTo"),
            Text("policyTimeslotAppliedBranch", "PolicyTimeslotAppliedBranch"),
            Text("policyTimeslotCardType", "PolicyTimeslotCardType"),
            Text("policyTimeslotWeekActived", "PolicyTimeslotWeekActived"),
            Text("policyTimeslotType", "PolicyTimeslotType"),
            Text("policyTimeslotConfigType", "PolicyTimeslotConfigType"),
            Text("policyTimeslotScopeType", "PolicyTimeslotScopeType"),
            Text("policyTimeslotPromotionType", "PolicyTimeslotPolicyType"),
            Computed("state", {},
                     [](const TJsonValue &object, TROComplexType &record) {
                         const std::string state = ReadText(Member(&object, "state"));
                         // The reference writes straight into the record, and there is no final
                         // else: a state other than the three named ones leaves
                         // PolicyTimeslotStateCode at the value it already had. Packages differ,
                         // as they turn an unknown state into 1. Here "CANCELED" gives 7.
                         int &code = As<model::TPolicyTimeslot>(record).PolicyTimeslotStateCode;
                         if (state == "CREATED")
                             code = 1;
                         else if (state == "AUDITED")
                             code = 3;
                         else if (state == "CANCELED")
                             code = 7;
                     }),
            Text("policyTimeslotMemo", "PolicyTimeslotMemo"),
            Bool("policyTimeslotCardOnly", "PolicyTimeslotCardOnly"),
            Bool("policyTimeslotCardOnce", "PolicyTimeslotCardOnce"),
            Unwrapped<model::TPolicyTimeslot>("policyTimeslotLevelIds", &model::TPolicyTimeslot::PolicyTimeslotLevelIds),
            Text("policyTimeslotName", "PolicyTimeslotName"),
            Text("policyTimeslotExceptionDay", "PolicyTimesExceptionDay"),
            Int("branchNum", "BranchNum"),
            Bool("exceptBranch", "ExceptBranch"),
            Date("policyTimeslotCreateTime", "PolicyTimesCreateTime"),
            Date("policyTimeslotAuditTime", "PolicyTimesAuditTime"),
            Date("policyTimeslotCancleTime", "PolicyTimesCancleTime"),
            Date("policyTimeslotLastEditTime", "PolicyTimesLastEditTime"),
        },
        TRowUse::ReadOnly);
    return def;
}

// Joins the table columns of a policy with its clock-dependent details. This is the overload to
// use for a complete timeslot policy; the table-driven read alone brings no details.
std::unique_ptr<model::TPolicyTimeslot> TPolicyTimeslotJson::FromJson(const TJsonValue *object,
                                                                    const core::IClock &clock)
{
    auto policy = TTableJsonConverter::FromJson(object);
    if (policy) {
        const TJsonValue *details = Member(object, "policyTimeslotDetails");
        // A missing or null "policyTimeslotDetails" leaves the record's detail array as the base
        // reader left it. A list that is present but empty still replaces it, with an empty array,
        // because FromJsonList never returns null. The policy takes over ownership of the new
        // array.
        if (!IsNil(details))
            policy->SetPolicyTimeslotDetails(TPolicyTimeslotDetailJson::FromJsonList(details, clock));
    }
    return policy;
}

// Walks result.policyTimeslots itself instead of using ReadPolicyList as packages do, because the
// clock has to reach each policy and, through it, each detail. An empty array can mean either no
// policies or a reply without that list; the caller can't tell these apart from the result.
std::unique_ptr<model::TPolicyTimeslotArray> TPolicyTimeslotJson::FromJsonListResult(const TJsonValue *reply,
                                                                                    const core::IClock &clock)
{
    auto policies = std::make_unique<model::TPolicyTimeslotArray>();
    if (const TJsonValue *items = ListItems(Member(Member(reply, "result"), "policyTimeslots"))) {
        // Each policy that could be read is moved into the array, which then owns it; one that
        // comes back null is left out without stopping the rest.
        for (const TJsonValue &item : *items)
            if (auto policy = FromJson(&item, clock))
                policies->Add(std::move(policy));
    }
    return policies;
}

// Describes the buy lines that the present promotion in PolicyJson.h relies on, so a changed row
// here also changes what that promotion loads. The cancel flag goes into the shorter field name
// BuyDetailCancel.
const TJsonConverterDef &TPolicyPresentBuyDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyPresentBuyDetailJson",
        model::TPolicyPresentBuyDetail::kClassInfo,
        model::TPolicyPresentBuyDetailArray::kClassInfo,
        "",
        {
            Text("policyPresentNo", "PolicyPresentNo"),
            Int("policyPresentBuyDetailNum", "PolicyPresentBuyDetailNum"),
            Int("itemNum", "ItemNum"),
            Text("systemBookCode", "SystemBookCode"),
            Text("itemMemo", "ItemMemo"),
            Int("itemGradeNum", "ItemGradeNum"),
            Int("branchNum", "BranchNum"),
            Number("itemPrice", "ItemPrice"),
            Number("itemCount", "ItemCount"),
            Bool("policyPresentBuyDetailCancel", "BuyDetailCancel"),
        },
        TRowUse::ReadOnly);
    return def;
}

// Flat lines of a template, identified by "templateNo" and "templateDetailNum";
// TItemPolicyTemplateJson pulls this table in for its "details" key.
const TJsonConverterDef &TItemPolicyTemplateDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TItemPolicyTemplateDetailJson",
        model::TItemPolicyTemplateDetail::kClassInfo,
        model::TItemPolicyTemplateDetailArray::kClassInfo,
        "",
        {
            Text("templateNo", "TemplateNo"),
            Text("systemBookCode", "SystemBookCode"),
            Int("templateDetailNum", "TemplateDetailNum"),
            Int("itemNum", "ItemNum"),
            Int("itemGradeNum", "ItemGradeNum"),
        },
        TRowUse::ReadOnly);
    return def;
}

// The detail key is plain "details", without the prefix that the package and discount code lists
// carry.
const TJsonConverterDef &TItemPolicyTemplateJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TItemPolicyTemplateJson",
        model::TItemPolicyTemplate::kClassInfo,
        model::TItemPolicyTemplateArray::kClassInfo,
        "",
        {
            Text("templateNo", "TemplateNo"),
            Text("systemBookCode", "SystemBookCode"),
            Text("templateType", "TemplateType"),
            Text("templateName", "TemplateName"),
            Text("templateRemark", "TemplateRemark"),
            Text("templateCreator", "TemplateCreator"),
            Text("templateUpdater", "TemplateUpdater"),
            Date("templateCreateTime", "TemplateCreateTime"),
            Date("templateUpdateTime", "TemplateUpdateTime"),
            List("details", "Details", TItemPolicyTemplateDetailJson::Table()),
        },
        TRowUse::ReadOnly);
    return def;
}

// Lines nested by TDiscountCodeJson. They hold a special price per item and grade, but no detail
// number of their own.
const TJsonConverterDef &TDiscountCodeDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TDiscountCodeDetailJson",
        model::TDiscountCodeDetail::kClassInfo,
        model::TDiscountCodeDetailArray::kClassInfo,
        "",
        {
            Text("discountCodeNo", "DiscountCodeNo"),
            Int("itemNum", "ItemNum"),
            Int("itemGradeNum", "ItemGradeNum"),
            Number("specialPrice", "SpecialPrice"),
            Text("systemBookCode", "SystemBookCode"),
        },
        TRowUse::ReadOnly);
    return def;
}

// Unlike the package and timeslot policies, the status arrives as a number and is stored
// unchanged, so no state text is translated here. The start and end times are Date columns and
// need no clock.
const TJsonConverterDef &TDiscountCodeJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TDiscountCodeJson",
        model::TDiscountCode::kClassInfo,
        model::TDiscountCodeArray::kClassInfo,
        "",
        {
            Text("discountCodeNo", "DiscountCodeNo"),
            Text("systemBookCode", "SystemBookCode"),
            Text("discountCodeName", "DiscountCodeName"),
            Text("discountCodeBarcode", "DiscountCodeBarcode"),
            Date("discountCodeDateFrom", "DiscountCodeDateFrom"),
            Date("discountCodeDateTo", "DiscountCodeDateTo"),
            Date("discountCodeTimeFrom", "DiscountCodeTimeFrom"),
            Date("discountCodeTimeTo", "DiscountCodeTimeTo"),
            Text("discountCodeAppliedBranch", "DiscountCodeAppliedBranch"),
            Int("discountCodeStatus", "DiscountCodeStatus"),
            Date("discountCodeCreateTime", "DiscountCodeCreateTime"),
            Text("discountCodeCreator", "DiscountCodeCreator"),
            Date("discountCodeCancelTime", "DiscountCodeCancelTime"),
            Text("discountCodeCancelOperator", "DiscountCodeCancelOperator"),
            Int("branchNum", "BranchNum"),
            Number("discountCodeDiscount", "DiscountCodeDiscount"),
            Number("discountCodeMoney", "DiscountCodeMoney"),
            Text("discountCodeDiscountType", "DiscountCodeDiscountType"),
            Text("discountCodeType", "DiscountCodeType"),
            Text("discountCodeAssignedType", "DiscountCodeAssignedType"),
            Text("discountCodeAssignedItem", "DiscountCodeAssignedItem"),
            Text("discountCodeAssignedCategory", "DiscountCodeAssignedCategory"),
            Text("discountCodeDepartment", "DiscountCodeDepartment"),
            Date("discountCodeLastEditTime", "DiscountCodeLastEditTime"),
            Text("discountCodeLastEditor", "DiscountCodeLastEditor"),
            Int("discountCodePrintCount", "DiscountCodePrintCount"),
            List("discountCodeDetails", "DiscountCodeDetails", TDiscountCodeDetailJson::Table()),
        },
        TRowUse::ReadOnly);
    return def;
}

// A flat record with no detail list. "barcodeState" stays text and is not mapped to a code, so
// whoever tests it has to compare strings. The barcode is a Text column too, which keeps leading
// zeros that a number would lose.
const TJsonConverterDef &TLimitPolicyBarcodeJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TLimitPolicyBarcodeJson",
        model::TLimitPolicyBarcode::kClassInfo,
        model::TLimitPolicyBarcodeArray::kClassInfo,
        "",
        {
            Text("barcode", "Barcode"),
            Int("itemNum", "ItemNum"),
            Int("itemGradeNum", "ItemGradeNum"),
            Int("branchNum", "BranchNum"),
            Text("policyType", "PolicyType"),
            Text("barcodeState", "BarcodeState"),
            Text("memo", "Memo"),
            Number("discountRate", "DiscountRate"),
            Number("onePriceAmount", "OnePriceAmount"),
            Number("onePriceMoney", "OnePriceMoney"),
            Date("dateFrom", "DateFrom"),
            Date("dateTo", "DateTo"),
            Date("lastEditTime", "LastEditTime"),
        },
        TRowUse::ReadOnly);
    return def;
}

// The key "id" goes into VipLevelOfflineId, and "discountWithoutCoupon" into a field spelled
// DiscountVithoutCoupon; both strings must match their own side exactly. The two ids are read as
// 64-bit values, unlike the Int columns for item and branch numbers, and should not be narrowed.
const TJsonConverterDef &TVipLevelOfflineJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TVipLevelOfflineJson",
        model::TVipLevelOffline::kClassInfo,
        model::TVipLevelOfflineArray::kClassInfo,
        "",
        {
            Int64("id", "VipLevelOfflineId"),
            Text("systemBookCode", "SystemBookCode"),
            Text("discountType", "DiscountType"),
            Bool("discountWithoutCoupon", "DiscountVithoutCoupon"),
            Number("birthDiscount", "BirthDiscount"),
            Int("priceLevel", "PriceLevel"),
            Int("birthDiscountLevel", "BirthDiscountLevel"),
            Number("priceDiscount", "PriceDiscount"),
            Int64("ruleId", "RuleId"),
            Text("paymentTypes", "PaymentTypes"),
        },
        TRowUse::ReadOnly);
    return def;
}

// "ruleId" is read as a 64-bit value under the same key as in TVipLevelOfflineJson, so the two
// columns should keep the same width. "ruleValue" is a whole number while "ruleMoney" and
// "birthdayPointValue" are read with Number. "ruleContent" and "paymentTypes" are passed on as
// text; nothing here takes them apart.
const TJsonConverterDef &TVipPointRuleJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TVipPointRuleJson",
        model::TVipPointRule::kClassInfo,
        model::TVipPointRuleArray::kClassInfo,
        "",
        {
            Int64("ruleId", "RuleId"),
            Text("systemBookCode", "SystemBookCode"),
            Text("ruleName", "RuleName"),
            Text("ruleCreator", "RuleCreator"),
            Date("ruleCreateTime", "RuleCreateTime"),
            Text("ruleLastEditor", "RuleLastEditor"),
            Date("ruleLastEditTime", "RuleLastEditTime"),
            Text("ruleType", "RuleType"),
            Number("ruleMoney", "RuleMoney"),
            Int("ruleValue", "RuleValue"),
            Bool("enableBirthdayPoint", "EnableBirthdayPoint"),
            Number("birthdayPointValue", "BirthdayPointValue"),
            Bool("discountItemNoPoint", "DiscountItemNoPoint"),
            Text("ruleContent", "RuleContent"),
            Text("paymentTypes", "PaymentTypes"),
            Bool("enableItemPointFlag", "EnableItemPointFlag"),
            Bool("manualChangedNoPoint", "ManualChangedNoPoint"),
            Bool("mgrDiscountNoPoint", "MgrDiscountNoPoint"),
            Bool("couponNoPoint", "CouponNoPoint"),
        },
        TRowUse::ReadOnly);
    return def;
}

} // namespace services::json
