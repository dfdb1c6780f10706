#include "services/json/policy/PolicyJson.h"

#include "services/json/policy/PolicyRows.h"
#include "services/json/policy/PolicyReadersJson.h"

namespace services::json {

using namespace rows;

const TJsonConverterDef &TPolicyPromotionDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyPromotionDetailJson",
        model::TPolicyPromotionDetail::kClassInfo,
        model::TPolicyPromotionDetailArray::kClassInfo,
        "",
        {
            Text("policyPromotionNo", "PolicyPromotionNo"),
            Int("policyPromotionDetailNum", "PolicyPromotionDetailNum"),
            Int("itemNum", "ItemNum"),
            Number("policyPromotionDetailStdPrice", "PolicyPromotionDetailStdPrice"),
            Number("policyPromotionDetailSpecialPrice", "PolicyPromotionDetailSpecialPrice"),
            Number("policyPromotionDetailBillLimit", "PolicyPromotionDetailBillLimit"),
            Number("policyPromotionDetailPolicyLimit", "PolicyPromotionDetailPolicyLimit"),
            Number("policyPromotionDetailCost", "PolicyPromotionDetailCost"),
            Text("policyPromotionDetailMemo", "PolicyPromotionDetailMemo"),
            Int64("itemGradeNum", "ItemGradeNum"),
            Text("policyPromotionDetailLotNum", "PolicyPromotionDetailLotNum"),
            Bool("policyPromotionDetailCancel", "PolicyPromotionDetailCancel"),
            Number("policyPromotionDetailMemberSpecialPrice", "PolicyPromotionDetailMemberPrice"),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPolicyPromotionJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef made = MakeDef(
            "TPolicyPromotionJson",
            model::TPolicyPromotion::kClassInfo,
            model::TPolicyPromotionArray::kClassInfo,
            "",
            {
            Text("policyPromotionNo", "PolicyPromotionNo"),
            Text("systemBookCode", "SystemBookCode"),
            Date("policyPromotionDateFrom", "PolicyPromotionDateFrom"),
            Date("policyPromotionDateTo", "PolicyPromotionDateTo"),
            Date("policyPromotionTimeFrom", "PolicyPromotionTimeFrom"),
            Date("policyPromotionTimeTo", "PolicyPromotionTimeTo"),
            Text("policyPromotionAppliedBranch", "PolicyPromotionAppliedBranch"),
            AppliedBranchNums<model::TPolicyPromotion>("policyPromotionAppliedBranchNums", &model::TPolicyPromotion::PolicyPromotionAppliedBranch),
            Bool("policyPromotionMonActived", "PolicyPromotionMonActived"),
            Bool("policyPromotionTuesActived", "PolicyPromotionTuesActived"),
            Bool("policyPromotionWedActived", "PolicyPromotionWedActived"),
            Bool("policyPromotionThursActived", "PolicyPromotionThursActived"),
            Bool("policyPromotionFridayActived", "PolicyPromotionFridayActived"),
            Bool("policyPromotionSatActived", "PolicyPromotionSatActived"),
            Bool("policyPromotionSunActived", "PolicyPromotionSunActived"),
            StateObject("state", "PolicyPromotionState"),
            Date("policyPromotionCreateTime", "PolicyPromotionCreateTime"),
            Text("policyPromotionCreator", "PolicyPromotionCreator"),
            Date("policyPromotionAuditTime", "PolicyPromotionAuditTime"),
            Text("policyPromotionAuditor", "PolicyPromotionAuditor"),
            Text("policyPromotionMemo", "PolicyPromotionMemo"),
            Date("policyPromotionCancelTime", "PolicyPromotionCancelTime"),
            Text("policyPromotionCancelOperator", "PolicyPromotionCancelOperator"),
            Int("branchNum", "BranchNum"),
            Bool("policyPromotionCardOnly", "PolicyPromotionCardOnly"),
            Int("policyPromotionType", "PolicyPromotionType"),
            Bool("policyPromotionAll", "PolicyPromotionAll"),
            Number("policyPromotionDiscount", "PolicyPromotionDiscount"),
            Text("policyPromotionCardType", "PolicyPromotionCardType"),
            Text("policyPromotionRepeatType", "PolicyPromotionRepeatType"),
            Date("policyPromotionRepeatEnd", "PolicyPromotionRepeatEnd"),
            Text("policyPromotionExceptItem", "PolicyPromotionExceptItem"),
            Text("policyPromotionCategory", "PolicyPromotionCategory"),
            Text("policyPromotionItemCategory", "PolicyPromotionItemCategory"),
            Bool("policyPromotionDisablePayDiscount", "PolicyPromotionDisablePayDiscount"),
            Bool("policyPromotionCardOnce", "PolicyPromotionCardOnce"),
            Int("policyPromotionTotalLimit", "PolicyPromotionTotalLimit"),
            Text("policyPromotionLevelIds", "PolicyPromotionLevelIds"),
            Text("policyPromotionName", "PolicyPromotionName"),
            Date("policyPromotionLastEditTime", "PolicyPromotionLastEditTime"),
            Bool("policyPromotionCardFoldUp", "PolicyPromotionCardFoldUp"),
            Bool("exceptBranch", "ExceptBranch"),
            Text("policyPromotionExceptionDay", "PolicyPromotionExceptionDay"),
            Bool("policyPromotionWecomCustomerOnly", "PolicyPromotionCustomerOnly"),
            Number("policyPromotionCustomerItemLimit", "PolicyPromotionCustomerItemLimit"),
            Unwrapped<model::TPolicyPromotion>("posItemPolicyTemplateNos", &model::TPolicyPromotion::PosItemPolicyTemplateNos),
            Bool("policyPromotionMemberSpecialPrice", "PolicyPromotionMemberPrice"),
            Bool("policyPromotionTicketShowName", "PolicyPromotionTicketShowName"),
            Date("policyPromotionRepeatStart", "PolicyPromotionRepeatStart"),
            List("policyPromotionDetails", "PolicyPromotionDetailArray", TPolicyPromotionDetailJson::Table()),
            },
            TRowUse::ReadOnly);
        // A special-price promotion always has its detail array, empty without the list.
        made.AfterRead = [](const TJsonValue &, TROComplexType &record) {
            As<model::TPolicyPromotion>(record).GetPolicyPromotionDetailArray();
        };
        return made;
    }();
    return def;
}

std::unique_ptr<model::TPolicyPromotionArray> TPolicyPromotionJson::FromPolicyResult(const TJsonValue *reply)
{
    return ReadPolicyList<TPolicyPromotionJson>(reply, "policyPromotions");
}

const TJsonConverterDef &TPolicyPresentDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyPresentDetailJson",
        model::TPolicyPresentDetail::kClassInfo,
        model::TPolicyPresentDetailArray::kClassInfo,
        "",
        {
            Text("policyPresentNo", "PolicyPresentNo"),
            Int("policyPresentDetailNum", "PolicyPresentDetailNum"),
            Int("itemNum", "ItemNum"),
            Number("policyPresentDetailPresentAmount", "PolicyPresentDetailPresentAmount"),
            Text("policyPresentDetailMemo", "PolicyPresentDetailMemo"),
            Int64("itemGradeNum", "ItemGradeNum"),
            Number("policyPresentDetailPrice", "PolicyPresentDetailPrice"),
            Number("policyPresentDetailPresentLimit", "PolicyPresentDetailPresentLimit"),
            Number("policyPresentDetailCostPrice", "PolicyPresentDetailCostPrice"),
            Number("policyPresentDetailBuyAmount", "PolicyPresentDetailBuyAmount"),
            Bool("policyPresentDetailCancel", "PolicyPresentDetailCancel"),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPolicyPresentJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyPresentJson",
        model::TPolicyPresent::kClassInfo,
        model::TPolicyPresentArray::kClassInfo,
        "",
        {
            Text("policyPresentNo", "PolicyPresentNo"),
            Text("systemBookCode", "SystemBookCode"),
            Int("itemNum", "ItemNum"),
            Date("policyPresentDateFrom", "PolicyPresentDateFrom"),
            Date("policyPresentDateTo", "PolicyPresentDateTo"),
            Date("policyPresentTimeFrom", "PolicyPresentTimeFrom"),
            Date("policyPresentTimeTo", "PolicyPresentTimeTo"),
            Text("policyPresentAppliedBranch", "PolicyPresentAppliedBranch"),
            AppliedBranchNums<model::TPolicyPresent>("policyPresentAppliedBranchNums", &model::TPolicyPresent::PolicyPresentAppliedBranch),
            Bool("policyPresentMonActived", "PolicyPresentMonActived"),
            Bool("policyPresentTuesActived", "PolicyPresentTuesActived"),
            Bool("policyPresentWedActived", "PolicyPresentWedActived"),
            Bool("policyPresentThursActived", "PolicyPresentThursActived"),
            Bool("policyPresentFridayActived", "PolicyPresentFridayActived"),
            Bool("policyPresentSatActived", "PolicyPresentSatActived"),
            Bool("policyPresentSunActived", "PolicyPresentSunActived"),
            Text("policyPresentCreator", "PolicyPresentCreator"),
            Date("policyPresentCreateTime", "PolicyPresentCreateTime"),
            Text("policyPresentAuditor", "PolicyPresentAuditor"),
            Date("policyPresentAuditTime", "PolicyPresentAuditTime"),
            Text("policyPresentLevelIds", "PolicyPresentLevelIds"),
            Text("policyPresentName", "PolicyPresentName"),
            Date("policyPresentLastEditTime", "PolicyPresentLastEditTime"),
            Bool("exceptBranch", "ExceptBranch"),
            StateObject("state", "PolicyPresentState"),
            Text("policyPresentMemo", "PolicyPresentMemo"),
            Number("policyPresentSaleAmount", "PolicyPresentSaleAmount"),
            Date("policyPresentCancelTime", "PolicyPresentCancelTime"),
            Text("policyPresentCancelOperator", "PolicyPresentCancelOperator"),
            Int("branchNum", "BranchNum"),
            Int("policyPresentItemCount", "PolicyPresentItemCount"),
            Bool("policyPresentCardOnly", "PolicyPresentCardOnly"),
            Bool("buyQuantityLimit", "BuyQuantityLimit"),
            Number("maxPresentItemType", "MaxPresentItemType"),
            Text("policyPresentCardType", "PolicyPresentCardType"),
            Text("policyPresentExceptionDay", "PolicyPresentExceptionDay"),
            Text("policyPresentType", "PolicyPresentType"),
            Text("giftLimitType", "GiftLimitType"),
            Number("giftLimitQuantity", "GiftLimitQuantity"),
            Int64("itemGradeNum", "ItemGradeNum"),
            List("policyPresentDetails", "PolicyPresentDetailArray", TPolicyPresentDetailJson::Table()),
            List("policyPresentBuyDetails", "PolicyPresentBuyDetailArray", TPolicyPresentBuyDetailJson::Table()),
        },
        TRowUse::ReadOnly);
    return def;
}

std::unique_ptr<model::TPolicyPresentArray> TPolicyPresentJson::FromPolicyResult(const TJsonValue *reply)
{
    return ReadPolicyList<TPolicyPresentJson>(reply, "policyPresents");
}

const TJsonConverterDef &TPolicyPromotionMoneyDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyPromotionMoneyDetailJson",
        model::TPolicyPromotionMoneyDetail::kClassInfo,
        model::TPolicyPromotionMoneyDetailArray::kClassInfo,
        "",
        {
            Text("promotionMoneyNo", "PromotionMoneyNo"),
            Int("promotionMoneyDetailNum", "PromotionMoneyDetailNum"),
            Int("itemNum", "ItemNum"),
            Number("promotionMoneyDetailSpecialPrice", "PromotionMoneyDetailSpecialPrice"),
            Number("promotionMoneyDetailAmountLimit", "PromotionMoneyDetailAmountLimit"),
            Text("promotionMoneyDetailMemo", "PromotionMoneyDetailMemo"),
            Int64("itemGradeNum", "ItemGradeNum"),
            Bool("policyPromotionMoneyDetailCancel", "PromotionMoneyDetailCancel"),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPolicyPromotionMoneyJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyPromotionMoneyJson",
        model::TPolicyPromotionMoney::kClassInfo,
        model::TPolicyPromotionMoneyArray::kClassInfo,
        "",
        {
            Text("promotionMoneyNo", "PromotionMoneyNo"),
            Text("systemBookCode", "SystemBookCode"),
            Date("promotionMoneyDateFrom", "PromotionMoneyDateFrom"),
            Date("promotionMoneyDateTo", "PromotionMoneyDateTo"),
            Date("promotionMoneyTimeFrom", "PromotionMoneyTimeFrom"),
            Date("promotionMoneyTimeTo", "PromotionMoneyTimeTo"),
            Number("promotionMoneyBillMoney", "PromotionMoneyBillMoney"),
            Text("promotionMoneyAppliedBranch", "PromotionMoneyAppliedBranch"),
            AppliedBranchNums<model::TPolicyPromotionMoney>("promotionMoneyAppliedBranchNums", &model::TPolicyPromotionMoney::PromotionMoneyAppliedBranch),
            Bool("promotionMoneyMonActived", "PromotionMoneyMonActived"),
            Bool("promotionMoneyTuesActived", "PromotionMoneyTuesActived"),
            Bool("promotionMoneyWedActived", "PromotionMoneyWedActived"),
            Bool("promotionMoneyThursActived", "PromotionMoneyThursActived"),
            Bool("promotionMoneyFridayActived", "PromotionMoneyFriDayActived"),
            Bool("promotionMoneySatActived", "PromotionMoneySatActived"),
            Bool("promotionMoneySunActived", "PromotionMoneySunActived"),
            Text("promotionMoneyCreator", "PromotionMoneyCreator"),
            Date("promotionMoneyCreateTime", "PromotionMoneyCreateTime"),
            Text("promotionMoneyAuditor", "PromotionMoneyAuditor"),
            Date("promotionMoneyAuditTime", "PromotionMoneyAuditTime"),
            Text("promotionMoneyLevelIds", "PromotionMoneyLevelIds"),
            Text("promotionMoneyName", "PromotionMoneyName"),
            Date("promotionMoneyLastEditTime", "PromotionMoneyLastEditTime"),
            StateObject("state", "PromotionMoneyState"),
            Text("promotionMoneyMemo", "PromotionMoneyMemo"),
            Date("promotionMoneyCancelTime", "PromotionMoneyCancelTime"),
            Text("promotionMoneyCancelOperator", "PromotionMoneyCancelOperator"),
            Int("branchNum", "BranchNum"),
            Text("promotionMoneyItems", "PromotionMoneyItems"),
            // the local store's default: one reward item unless the reward says otherwise
            IntOr<model::TPolicyPromotionMoney>("promotionItemCount", &model::TPolicyPromotionMoney::PromotionItemCount, 1),
            Bool("promotionMoneyCardOnly", "PromotionMoneyCardOnly"),
            Text("promotionMoneyCardType", "PromotionMoneyCardType"),
            Bool("promotionMoneyAppend", "PromotionMoneyAppend"),
            Text("promotionMoneyAssignedType", "PromotionMoneyAssignedType"),
            Text("promotionMoneyAssignedCategory", "PromotionMoneyAssignedCategory"),
            Number("promotionMoneyDiscount", "PromotionMoneyDiscount"),
            Int("promotionMoneyPriceType", "PromotionMoneyPriceType"),
            Int("promotionMoneyTotalLimit", "PromotionMoneyTotalLimit"),
            Int("promotionMoneyBranchLimit", "PromotionMoneyBranchLimit"),
            Number("promotionMoneyMaxQty", "PromotionMoneyMaxKind"),
            Bool("promotionMoneyCardOnce", "PromotionMoneyCardOnce"),
            Bool("policyItemNoIn", "PolicyItemNoIn"),
            Bool("exceptBranch", "ExceptBranch"),
            Text("promotionMoneyExceptionDay", "PromotionMoneyExceptionDay"),
            Unwrapped<model::TPolicyPromotionMoney>("posItemPolicyTemplateNos", &model::TPolicyPromotionMoney::PosItemPolicyTemplateNos),
            List("policyPromotionMoneyDetails", "PromotionMoneyDetailArray", TPolicyPromotionMoneyDetailJson::Table()),
        },
        TRowUse::ReadOnly);
    return def;
}

std::unique_ptr<model::TPolicyPromotionMoneyArray> TPolicyPromotionMoneyJson::FromPolicyResult(const TJsonValue *reply)
{
    return ReadPolicyList<TPolicyPromotionMoneyJson>(reply, "policyPromotionMoneys");
}

const TJsonConverterDef &TPolicyPromotionQuantityDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyPromotionQuantityDetailJson",
        model::TPolicyPromotionQuantityDetail::kClassInfo,
        model::TPolicyPromotionQuantityDetailArray::kClassInfo,
        "",
        {
            Text("promotionQuantityNo", "PromotionQuantityNo"),
            Int("promotionQuantityDetailNum", "PromotionQuantityDetailNum"),
            Int("itemNum", "ItemNum"),
            Number("promotionQuantityDetailStdPrice", "PromotionQuantityDetailStdPrice"),
            Number("promotionQuantityDetailSpecialPrice", "PromotionQuantityDetailSpecialPrice"),
            Number("promotionQuantityDetailMinAmount", "PromotionQuantityDetailMinAmount"),
            Number("promotionQuantityDetailCost", "PromotionQuantityDetailCost"),
            Text("promotionQuantityDetailMemo", "PromotionQuantityDetailMemo"),
            Int64("itemGradeNum", "ItemGradeNum"),
            Bool("promotionQuantityDetailCancel", "PromotionQuantityDetailCancel"),
            Number("promotionQuantityDetailBillLimit", "PromotionQuantityDetailBillLimit"),
            Number("promotionQuantityDetailLadderPrice1", "PromotionQuantityDetailLadderPrice1"),
            Number("promotionQuantityDetailLadderPrice2", "PromotionQuantityDetailLadderPrice2"),
            Number("promotionQuantityDetailLadderPrice3", "PromotionQuantityDetailLadderPrice3"),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPolicyPromotionQuantityJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyPromotionQuantityJson",
        model::TPolicyPromotionQuantity::kClassInfo,
        model::TPolicyPromotionQuantityArray::kClassInfo,
        "",
        {
            Text("promotionQuantityNo", "PromotionQuantityNo"),
            Text("systemBookCode", "SystemBookCode"),
            Date("promotionQuantityDateFrom", "PromotionQuantityDateFrom"),
            Date("promotionQuantityDateTo", "PromotionQuantityDateTo"),
            Date("promotionQuantityTimeFrom", "PromotionQuantityTimeFrom"),
            Date("promotionQuantityTimeTo", "PromotionQuantityTimeTo"),
            Text("promotionQuantityAppliedBranch", "PromotionQuantityAppliedBranch"),
            AppliedBranchNums<model::TPolicyPromotionQuantity>("promotionQuantityAppliedBranchNums", &model::TPolicyPromotionQuantity::PromotionQuantityAppliedBranch),
            Bool("promotionQuantityMonActived", "PromotionQuantityMonActived"),
            Bool("promotionQuantityTuesActived", "PromotionQuantityTuesActived"),
            Bool("promotionQuantityWedActived", "PromotionQuantityWedActived"),
            Bool("promotionQuantityThursActived", "PromotionQuantityThursActived"),
            Bool("promotionQuantityFridayActived", "PromotionQuantityFridayActived"),
            Bool("promotionQuantitySatActived", "PromotionQuantitySatActived"),
            Bool("promotionQuantitySunActived", "PromotionQuantitySunActived"),
            StateObject("state", "PromotionQuantityState"),
            Date("promotionQuantityCreateTime", "PromotionQuantityCreateTime"),
            Text("promotionQuantityCreator", "PromotionQuantityCreator"),
            Date("promotionQuantityAuditTime", "PromotionQuantityAuditTime"),
            Text("promotionQuantityAuditor", "PromotionQuantityAuditor"),
            Text("promotionQuantityMemo", "PromotionQuantityMemo"),
            Date("promotionQuantityCancelTime", "PromotionQuantityCancelTime"),
            Text("promotionQuantityCancelOperator", "PromotionQuantityCancelOperator"),
            Int("branchNum", "BranchNum"),
            Text("promotionQuantityType", "PromotionQuantityType"),
            Bool("promotionQuantityCardOnly", "PromotionQuantityCardOnly"),
            Text("promotionQuantityCardType", "PromotionQuantityCardType"),
            Text("promotionQuantityCategory", "PromotionQuantityCategory"),
            Number("promotionQuantityMinAmount", "PromotionQuantityMinAmount"),
            Text("promotionQuantityLevelIds", "PromotionQuantityLevelIds"),
            Text("promotionQuantityName", "PromotionQuantityName"),
            Date("promotionQuantityLastEditTime", "PromotionQuantityLastEditTime"),
            Bool("promotionQuantityAppend", "PromotionQuantityAppend"),
            Bool("promotionQuantityCardOnce", "PromotionQuantityCardOnce"),
            Number("promotionQuantityDiscount", "PromotionQuantityDiscount"),
            Int("promotionQuantityPriceType", "PromotionQuantityPriceType"),
            Bool("promotionQuantityCardFoldUp", "PromotionQuantityCardFoldUp"),
            Text("promotionQuantityItemCategory", "PromotionQuantityItemCategory"),
            Text("promotionQuantityExceptItem", "PromotionQuantityExceptItem"),
            Text("promotionQuantityExceptionDay", "PromotionQuantityExceptionDay"),
            Bool("exceptBranch", "ExceptBranch"),
            Bool("promotionQuantityLadderSpecialPrice", "PromotionQuantityLadderSpecialPrice"),
            Unwrapped<model::TPolicyPromotionQuantity>("posItemPolicyTemplateNos", &model::TPolicyPromotionQuantity::PosItemPolicyTemplateNos),
            Text("promotionQuantityLadder", "LadderType"),
            List("policyPromotionQuantityDetails", "PromotionQuantityDetailArray", TPolicyPromotionQuantityDetailJson::Table()),
        },
        TRowUse::ReadOnly);
    return def;
}

std::unique_ptr<model::TPolicyPromotionQuantityArray> TPolicyPromotionQuantityJson::FromPolicyResult(const TJsonValue *reply)
{
    return ReadPolicyList<TPolicyPromotionQuantityJson>(reply, "policyPromotionQuantities");
}

const TJsonConverterDef &TPolicyDiscountDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyDiscountDetailJson",
        model::TPolicyDiscountDetail::kClassInfo,
        model::TPolicyDiscountDetailArray::kClassInfo,
        "",
        {
            Text("policyDiscountNo", "PolicyDiscountNo"),
            Int("policyDiscountDetailNum", "PolicyDiscountDetailNum"),
            Int("itemNum", "ItemNum"),
            Int64("itemGradeNum", "ItemGradeNum"),
            Text("policyDiscountDetailMemo", "PolicyDiscountDetailMemo"),
            Bool("policyDiscountDetailCancel", "PolicyDiscountDetailCancel"),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPolicyDiscountJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPolicyDiscountJson",
        model::TPolicyDiscount::kClassInfo,
        model::TPolicyDiscountArray::kClassInfo,
        "",
        {
            Text("policyDiscountNo", "PolicyDiscountNo"),
            Text("systemBookCode", "SystemBookCode"),
            Date("policyDiscountDateFrom", "PolicyDiscountDateFrom"),
            Date("policyDiscountDateTo", "PolicyDiscountDateTo"),
            Date("policyDiscountTimeFrom", "PolicyDiscountTimeFrom"),
            Date("policyDiscountTimeTo", "PolicyDiscountTimeTo"),
            Text("policyDiscountAppliedBranch", "PolicyDiscountAppliedBranch"),
            AppliedBranchNums<model::TPolicyDiscount>("policyDiscountAppliedBranchNums", &model::TPolicyDiscount::PolicyDiscountAppliedBranch),
            Bool("policyDiscountMonActived", "PolicyDiscountMonActived"),
            Bool("policyDiscountTuesActived", "PolicyDiscountTuesActived"),
            Bool("policyDiscountWedActived", "PolicyDiscountWedActived"),
            Bool("policyDiscountThursActived", "PolicyDiscountThursActived"),
            Bool("policyDiscountFridayActived", "PolicyDiscountFridayActived"),
            Bool("policyDiscountSatActived", "PolicyDiscountSatActived"),
            Bool("policyDiscountSunActived", "PolicyDiscountSunActived"),
            StateObject("state", "PolicyDiscountState"),
            Date("policyDiscountCreateTime", "PolicyDiscountCreateTime"),
            Text("policyDiscountCreator", "PolicyDiscountCreator"),
            Date("policyDiscountAuditTime", "PolicyDiscountAuditTime"),
            Text("policyDiscountAuditor", "PolicyDiscountAuditor"),
            Text("policyDiscountMemo", "PolicyDiscountMemo"),
            Date("policyDiscountCancelTime", "PolicyDiscountCancelTime"),
            Text("policyDiscountCancelOperator", "PolicyDiscountCancelOperator"),
            Int("branchNum", "BranchNum"),
            Number("policyDiscountBillMoney", "PolicyDiscountBillMoney"),
            Number("policyDiscountDiscount", "PolicyDiscountDiscount"),
            Bool("policyDiscountCardOnly", "PolicyDiscountCardOnly"),
            Text("policyDiscountCardType", "PolicyDiscountCardType"),
            Text("policyDiscountRepeatType", "PolicyDiscountRepeatType"),
            Date("policyDiscountRepeatEnd", "PolicyDiscountRepeatEnd"),
            Text("policyDiscountType", "PolicyDiscountType"),
            Number("policyDiscountDiscountMoney", "PolicyDiscountDiscountMoney"),
            Number("policyDiscountTotalDiscount", "PolicyDiscountTotalDiscount"),
            Bool("policyDiscountAssignedItem", "PolicyDiscountAssignedItem"),
            Text("policyDiscountAssignedType", "PolicyDiscountAssignedType"),
            Text("policyDiscountAssignedCategory", "PolicyDiscountAssignedCategory"),
            Text("policyDiscountLevelIds", "PolicyDiscountLevelIds"),
            Text("policyDiscountName", "PolicyDiscountName"),
            Date("policyDiscountLastEditTime", "PolicyDiscountLastEditTime"),
            Bool("policyDiscountCardOnce", "PolicyDiscountCardOnce"),
            Bool("policyItemNoIn", "PolicyDiscountItemIn"),
            Bool("policyDiscountCardFoldUp", "PolicyDiscountCardFoldUp"),
            Text("policyDiscountExceptionDay", "PolicyDiscountExceptionDay"),
            Text("policyDiscountLadder", "LadderType"),
            Bool("exceptBranch", "ExceptBranch"),
            Bool("allowStackingOnPromotionPrice", "OnPromotionPrice"),
            Unwrapped<model::TPolicyDiscount>("posItemPolicyTemplateNos", &model::TPolicyDiscount::PosItemPolicyTemplateNos),
            List("policyDiscountDetails", "PolicyDiscountDetailArray", TPolicyDiscountDetailJson::Table()),
        },
        TRowUse::ReadOnly);
    return def;
}

std::unique_ptr<model::TPolicyDiscountArray> TPolicyDiscountJson::FromPolicyResult(const TJsonValue *reply)
{
    return ReadPolicyList<TPolicyDiscountJson>(reply, "policyDiscounts");
}

const TJsonConverterDef &TPointPolicyDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TPointPolicyDetailJson",
                                                 model::TPointPolicyDetail::kClassInfo,
                                                 model::TPointPolicyDetailArray::kClassInfo,
                                                 "",
                                                 {
                                                     Text("pointPolicyId", "PointPolicyId"),
                                                     Int("itemNum", "ItemNum"),
                                                 },
                                                 TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TPointPolicyJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TPointPolicyJson",
        model::TPointPolicy::kClassInfo,
        model::TPointPolicyArray::kClassInfo,
        "",
        {
            Text("pointPolicyId", "PointPolicyId"),
            Text("systemBookCode", "SystemBookCode"),
            Text("pointPolicyName", "PointPolicyName"),
            Date("pointPolicyDateFrom", "PointPolicyDateFrom"),
            Date("pointPolicyDateTo", "PointPolicyDateTo"),
            Date("pointPolicyTimeFrom", "PointPolicyTimeFrom"),
            Date("pointPolicyTimeTo", "PointPolicyTimeTo"),
            Bool("pointPolicyMonActived", "PointPolicyMonActived"),
            Bool("pointPolicyTuesActived", "PointPolicyTuesActived"),
            Bool("pointPolicyWedActived", "PointPolicyWedActived"),
            Bool("pointPolicyThursActived", "PointPolicyThursActived"),
            Bool("pointPolicyFridayActived", "PointPolicyFridayActived"),
            Bool("pointPolicySatActived", "PointPolicySatActived"),
            Bool("pointPolicySunActived", "PointPolicySunActived"),
            Number("pointPolicyMultiple", "PointPolicyMultiple"),
            Text("pointPolicyCreator", "PointPolicyCreator"),
            Bool("pointPolicyStatus", "PointPolicyStatus"),
            Bool("pointPolicyAllItem", "PointPolicyAllItem"),
            Text("pointPolicyType", "PointPolicyType"),
            Text("pointPolicyAppliedBranch", "PointPolicyAppliedBranch"),
            Text("pointPolicyRepeatType", "PointPolicyRepeatType"),
            Date("pointPolicyRepeatEnd", "PointPolicyRepeatEnd"),
            Text("pointPolicyLevelIds", "PointPolicyLevelIds"),
            Text("pointPolicyItemCategory", "PointPolicyItemCategory"),
            Date("pointPolicyLastEditTime", "PointPolicyLastEditTime"),
            List("pointPolicyDetails", "PointPolicyDetails", TPointPolicyDetailJson::Table()),
        },
        TRowUse::ReadOnly);
    return def;
}

} // namespace services::json
