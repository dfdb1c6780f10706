#include "services/json/policy/PolicyJson.h"
#include "services/json/policy/PolicyReadersJson.h"

#include "FieldCheck.h"
#include "model/state.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

using testing::ExpectFields;
using testing::Parse;

TEST(PolicyJson, AppliedBranchesStateAndTemplateNumbers)
{
    struct Case
    {
        const char *member;
        const char *applied;
    };
    const Case cases[] = {
        {R"("policyPromotionAppliedBranchNums":"")", "1,2,3"},
        {R"("policyPromotionAppliedBranchNums":null)", "1,2,3"},
        {R"("other":0)", "1,2,3"},
        {R"("policyPromotionAppliedBranchNums":"7, 8")", "7, 8"},
    };
    for (const Case &c : cases) {
        auto promotion = TPolicyPromotionJson::FromJson(
            Parse(std::string(R"({"policyPromotionAppliedBranch":"1,2,3",)") + c.member + "}").get());
        EXPECT_EQ(promotion->PolicyPromotionAppliedBranch, c.applied) << c.member;
    }
    auto discount = TPolicyDiscountJson::FromJson(
        Parse(R"({"policyDiscountAppliedBranch":"1","policyDiscountAppliedBranchNums":"9"})").get());
    EXPECT_EQ(discount->PolicyDiscountAppliedBranch, "9");

    auto stated = TPolicyPromotionMoneyJson::FromJson(Parse(R"({"promotionMoneyNo":"M1",
        "state":{"javaClass":"com.tarvik.module.origin.export.State","stateCode":3,"stateName":"已审核"},
        "posItemPolicyTemplateNos":{"javaClass":"java.util.ArrayList","list":[3,8]}})")
                                                          .get());
    ASSERT_NE(stated->PeekPromotionMoneyState(), nullptr);
    EXPECT_EQ(stated->PeekPromotionMoneyState()->Code, 3);
    EXPECT_EQ(stated->PeekPromotionMoneyState()->Name, "已审核");
    EXPECT_EQ(stated->PosItemPolicyTemplateNos, "3,8");
    auto quantity = TPolicyPromotionQuantityJson::FromJson(Parse(R"({"promotionQuantityNo":"Q1",
        "posItemPolicyTemplateNos":{"javaClass":"java.util.ArrayList","list":["4","5"]}})")
                                                               .get());
    EXPECT_EQ(quantity->PeekPromotionQuantityState(), nullptr);
    EXPECT_EQ(quantity->PosItemPolicyTemplateNos, "4,5");
}

TEST(PolicyJson, OnlyTheSpecialPricePromotionGetsAnEmptyDetailArray)
{
    const auto bare = Parse(R"({"systemBookCode":"1001"})");
    auto promotion = TPolicyPromotionJson::FromJson(bare.get());
    ASSERT_NE(promotion->PeekPolicyPromotionDetailArray(), nullptr);
    EXPECT_EQ(promotion->PeekPolicyPromotionDetailArray()->Count(), 0);
    EXPECT_EQ(TPolicyPresentJson::FromJson(bare.get())->PeekPolicyPresentDetailArray(), nullptr);
    EXPECT_EQ(TPolicyPresentJson::FromJson(bare.get())->PeekPolicyPresentBuyDetailArray(), nullptr);
    EXPECT_EQ(TPolicyPromotionMoneyJson::FromJson(bare.get())->PeekPromotionMoneyDetailArray(), nullptr);
    EXPECT_EQ(TPolicyPromotionQuantityJson::FromJson(bare.get())->PeekPromotionQuantityDetailArray(),
              nullptr);
    EXPECT_EQ(TPolicyDiscountJson::FromJson(bare.get())->PeekPolicyDiscountDetailArray(), nullptr);
    EXPECT_EQ(TPointPolicyJson::FromJson(bare.get())->PeekPointPolicyDetails(), nullptr);

    auto withLines = TPolicyPromotionJson::FromJson(Parse(R"({"policyPromotionDetails":{"list":[
        {"itemNum":1,"policyPromotionDetailMemberSpecialPrice":8.5},{"itemNum":2}]}})")
                                                         .get());
    ASSERT_EQ(withLines->PeekPolicyPromotionDetailArray()->Count(), 2);
    EXPECT_EQ(withLines->PeekPolicyPromotionDetailArray()->GetItems(0)->PolicyPromotionDetailMemberPrice, 8.5);
}

// A reward sent without its item count takes the local store's default of one item, not the
// plain form's 0 (which would mean any number of items).
TEST(PolicyJson, ARewardWithoutItsItemCountTakesOneItem)
{
    const std::pair<const char *, int> cases[] = {
        {"", 1},
        {R"(,"promotionItemCount":null)", 1},
        {R"(,"promotionItemCount":0)", 0},
        {R"(,"promotionItemCount":3)", 3},
        {R"(,"promotionItemCount":"2")", 2},
    };
    for (const auto &[member, count] : cases) {
        auto reward = TPolicyPromotionMoneyJson::FromJson(
            Parse(std::string(R"({"promotionMoneyNo":"M1")") + member + "}").get());
        EXPECT_EQ(reward->PromotionItemCount, count) << member;
    }
}

TEST(PolicyJson, PolicyResultsAndWideGradeNumbers)
{
    const auto reply = Parse(R"({"result":{
        "policyPresents":{"list":[{"policyPresentNo":"P1","policyPresentDetails":{"list":[
            {"itemNum":1,"itemGradeNum":4294967301}]},
            "policyPresentBuyDetails":{"list":[{"policyPresentNo":"P1","itemNum":9,"itemCount":2}]}}]},
        "policyPromotions":{"list":[{"policyPromotionNo":"A"},{"policyPromotionNo":"B"}]},
        "policyPromotionMoneys":{"list":[{"promotionMoneyNo":"M","promotionMoneyFridayActived":true,
            "promotionMoneyMaxQty":3,"policyItemNoIn":true}]},
        "policyPromotionQuantities":{"list":[{"promotionQuantityLadder":"阶梯"}]}}})");
    EXPECT_EQ(TPolicyDiscountJson::FromPolicyResult(reply.get())->Count(), 0);
    EXPECT_EQ(TPolicyDiscountJson::FromPolicyResult(Parse(R"({"id":2})").get())->Count(), 0);
    EXPECT_EQ(TPolicyDiscountJson::FromPolicyResult(nullptr)->Count(), 0);
    EXPECT_EQ(TPolicyPromotionJson::FromPolicyResult(reply.get())->Count(), 2);

    auto presents = TPolicyPresentJson::FromPolicyResult(reply.get());
    ASSERT_EQ(presents->Count(), 1);
    EXPECT_EQ(presents->GetItems(0)->PeekPolicyPresentDetailArray()->GetItems(0)->ItemGradeNum, 4294967301);
    EXPECT_EQ(presents->GetItems(0)->PeekPolicyPresentBuyDetailArray()->GetItems(0)->ItemCount, 2);

    auto money = TPolicyPromotionMoneyJson::FromPolicyResult(reply.get());
    EXPECT_TRUE(money->GetItems(0)->PromotionMoneyFriDayActived);
    EXPECT_EQ(money->GetItems(0)->PromotionMoneyMaxKind, 3);
    EXPECT_TRUE(money->GetItems(0)->PolicyItemNoIn);
    EXPECT_EQ(TPolicyPromotionQuantityJson::FromPolicyResult(reply.get())->GetItems(0)->LadderType, "阶梯");

    auto discount = TPolicyDiscountJson::FromJson(
        Parse(R"({"policyItemNoIn":true,"allowStackingOnPromotionPrice":true,"policyDiscountLadder":"L"})").get());
    EXPECT_TRUE(discount->PolicyDiscountItemIn);
    EXPECT_TRUE(discount->OnPromotionPrice);
    EXPECT_EQ(discount->LadderType, "L");

    auto points = TPointPolicyJson::FromJsonListResult(Parse(R"({"result":{"list":[
        {"pointPolicyId":"X","pointPolicyDetails":{"list":[{"pointPolicyId":"X","itemNum":4}]}},null]}})")
                                                           .get());
    ASSERT_EQ(points->Count(), 1);
    ExpectFields(*points->GetItems(0)->PeekPointPolicyDetails()->GetItems(0),
                 {{"PointPolicyId", "X"}, {"ItemNum", "4"}});
    EXPECT_EQ(TPointPolicyJson::FromJsonListResult(nullptr)->Count(), 0);
}

TEST(PolicyReadersJson, DiscountCodesAndLimitBarcodes)
{
    auto code = TDiscountCodeJson::FromJson(Parse(R"({"discountCodeNo":"D1",
        "discountCodeDateFrom":{"javaClass":"java.util.Date","time":1714521600000},
        "discountCodeTimeTo":{"javaClass":"java.util.Date","time":1714554000000}})")
                                                .get());
    EXPECT_EQ(code->PeekDiscountCodeDetails(), nullptr);
    EXPECT_EQ(code->GetDiscountCodeDetails()->Count(), 0);
    EXPECT_EQ(code->DiscountCodeTimeFrom, core::TDateTime());
    EXPECT_NE(code->DiscountCodeDateFrom, core::TDateTime());
    EXPECT_NE(code->DiscountCodeTimeTo, core::TDateTime());

    auto codes = TDiscountCodeJson::FromJsonListResult(Parse(R"({"result":{"list":[{"discountCodeNo":"D2",
        "discountCodeDetails":{"list":[{"discountCodeNo":"D2","itemNum":7,"specialPrice":3.5}]}}]}})")
                                                           .get());
    ExpectFields(*codes->GetItems(0)->PeekDiscountCodeDetails()->GetItems(0),
                 {{"DiscountCodeNo", "D2"}, {"ItemNum", "7"}, {"SpecialPrice", "3.5"}});

    const auto noResult = Parse(R"({"id":3})");
    EXPECT_EQ(TLimitPolicyBarcodeJson::FromJsonResult(noResult.get()), nullptr);
    EXPECT_EQ(TLimitPolicyBarcodeJson::FromJsonResult(nullptr), nullptr);
    EXPECT_EQ(TLimitPolicyBarcodeJson::FromJsonListResult(noResult.get())->Count(), 0);
    auto barcode = TLimitPolicyBarcodeJson::FromJsonResult(
        Parse(R"({"result":{"barcode":"2100001","itemNum":5,"policyType":"一口价","onePriceMoney":9.9}})").get());
    ASSERT_NE(barcode, nullptr);
    EXPECT_EQ(barcode->Barcode, "2100001");
    EXPECT_EQ(barcode->PolicyType, "一口价");
    EXPECT_EQ(barcode->OnePriceMoney, 9.9);
}

TEST(PolicyReadersJson, PackageAndTimeslotStates)
{
    struct Case
    {
        const char *state; //!< "" for no member
        int package;
        int timeslot;
    };
    const Case cases[] = {
        {"CREATED", 1, 1}, {"AUDITED", 3, 3}, {"CANCELED", 5, 7}, {"REPEALED", 1, 0}, {"", 1, 0},
    };
    for (const Case &c : cases) {
        const std::string text =
            *c.state ? std::string(R"({"state":")") + c.state + R"("})" : std::string("{}");
        const auto object = Parse(text);
        EXPECT_EQ(TPolicyPackageJson::FromJson(object.get())->PolicyPackageStateCode, c.package) << text;
        EXPECT_EQ(TPolicyTimeslotJson::FromJson(object.get())->PolicyTimeslotStateCode, c.timeslot) << text;
    }

    const auto reply = Parse(R"({"result":{"policyPackages":{"list":[{"policyPackageNo":"PK",
        "policyPackageAppliedBranch":"1","policyPackageAppliedBranchNums":"",
        "policyPackageLevelIds":{"javaClass":"java.util.ArrayList","list":[3,5]},
        "policyPackageDetails":{"list":[{"policyPackageNo":"PK","itemNum":8,"policyPackageDetailCancle":true}]}}]}}})");
    auto packages = TPolicyPackageJson::FromJsonListResult(reply.get());
    ASSERT_EQ(packages->Count(), 1);
    EXPECT_EQ(packages->GetItems(0)->PolicyPackageLevelIds, "3,5");
    EXPECT_EQ(packages->GetItems(0)->PolicyPackageAppliedBranch, "1");
    EXPECT_TRUE(packages->GetItems(0)->PeekPolicyPackageDetails()->GetItems(0)->PolicyPackageDetailCancle);
    EXPECT_EQ(TPolicyPackageJson::FromJsonListResult(Parse(R"({"result":{}})").get())->Count(), 0);
}

TEST(PolicyReadersJson, TimeslotLineTimesLandOnTheClocksDate)
{
    const core::FixedClock clock(std::string_view("2024-05-01 09:00:00"));
    const auto reply = Parse(R"({"result":{"policyTimeslots":{"list":[{"policyTimeslotNo":"T1",
        "policyTimeslotPromotionType":"折扣","policyTimeslotLevelIds":{"javaClass":"java.util.ArrayList","list":[2]},
        "policyTimeslotDetails":{"list":[
            {"itemNum":1,"policyTimeslotDetailTimeFrom":"08:30","policyTimeslotDetailTimeTo":"10:00",
             "policyTimeslotDetailCancel":true},
            {"itemNum":2,"policyTimeslotDetailTimeFrom":"8:30","policyTimeslotDetailTimeTo":"ab:cd"},
            {"itemNum":3}]}}]}}})");
    auto policies = TPolicyTimeslotJson::FromJsonListResult(reply.get(), clock);
    ASSERT_EQ(policies->Count(), 1);
    const model::TPolicyTimeslot &policy = *policies->GetItems(0);
    EXPECT_EQ(policy.PolicyTimeslotPolicyType, "折扣");
    EXPECT_EQ(policy.PolicyTimeslotLevelIds, "2");
    const model::TPolicyTimeslotDetailArray &lines = *policy.PeekPolicyTimeslotDetails();
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(core::DateTimeToStr(lines.GetItems(0)->PolicyTimeslotDetailTimeFrom), "2024-05-01 08:30:00");
    EXPECT_EQ(core::DateTimeToStr(lines.GetItems(0)->PolicyTimeslotDetailTimeTo), "2024-05-01 10:00:59");
    EXPECT_TRUE(lines.GetItems(0)->PolicyTimeslotDetailCancle);
    for (int i : {1, 2}) {
        EXPECT_EQ(lines.GetItems(i)->PolicyTimeslotDetailTimeFrom, core::TDateTime()) << i;
        EXPECT_EQ(lines.GetItems(i)->PolicyTimeslotDetailTimeTo, core::TDateTime()) << i;
    }
    EXPECT_EQ(TPolicyTimeslotJson::FromJsonListResult(nullptr, clock)->Count(), 0);
    EXPECT_EQ(TPolicyTimeslotJson::FromJson(Parse("{}").get(), clock)->PeekPolicyTimeslotDetails(), nullptr);
}

TEST(PolicyReadersJson, TemplatesVipLevelsAndPointRules)
{
    auto templates = TItemPolicyTemplateJson::FromJsonListResult(Parse(R"({"result":{"list":[
        {"templateNo":"T","templateName":"生鲜","details":{"list":[{"templateNo":"T","itemNum":3,"itemGradeNum":1}]}}]}})")
                                                                     .get());
    ASSERT_EQ(templates->Count(), 1);
    EXPECT_EQ(templates->GetItems(0)->TemplateName, "生鲜");
    EXPECT_EQ(templates->GetItems(0)->PeekDetails()->GetItems(0)->ItemNum, 3);
    auto details = TItemPolicyTemplateDetailJson::FromJsonListResult(
        Parse(R"({"result":{"list":[{"templateNo":"T","templateDetailNum":2}]}})").get());
    EXPECT_EQ(details->GetItems(0)->TemplateDetailNum, 2);

    auto levels = TVipLevelOfflineJson::FromJsonListResult(Parse(R"({"result":{"list":[
        {"id":2147483653,"discountWithoutCoupon":true,"ruleId":5000000000}]}})")
                                                               .get());
    ASSERT_EQ(levels->Count(), 1);
    EXPECT_EQ(levels->GetItems(0)->VipLevelOfflineId, 2147483653);
    EXPECT_EQ(levels->GetItems(0)->RuleId, 5000000000);
    EXPECT_TRUE(levels->GetItems(0)->DiscountVithoutCoupon);
    EXPECT_EQ(levels->GetItems(0)->PeekVipPointRule(), nullptr);

    auto rules = TVipPointRuleJson::FromJsonListResult(
        Parse(R"({"result":{"list":[{"ruleId":6000000000,"ruleName":"积分规则","couponNoPoint":true}]}})").get());
    ASSERT_EQ(rules->Count(), 1);
    EXPECT_EQ(rules->GetItems(0)->RuleId, 6000000000);
    EXPECT_EQ(rules->GetItems(0)->RuleName, "积分规则");
    EXPECT_TRUE(rules->GetItems(0)->CouponNoPoint);
}

} // namespace
} // namespace services::json
