/*
 * Feeds small JSON texts to the policy list converters and checks the records or comma-joined text
 * they return. The inputs mix numbers, numeric text, zeros and broken JSON, so each test fixes
 * both the conversion rule and the fallback. Bad input gives an empty array or empty text instead
 * of a null pointer, and callers can use the result without a check. The tests share no state and
 * can run in any order.
 */
#include "services/json/PolicyListJson.h"

#include <gtest/gtest.h>

#include <string>

namespace services::json {
namespace {

TEST(PolicyListJson, AppliedBranchesAsNumbersNeverNull)
{
    // Numeric text counts as a number and a fraction is rounded, not cut off: 7.6 becomes 8.
    auto branches = TAppliedBranchJson::FromJsonText(
        R"({"javaClass":"java.util.ArrayList","list":[3,"5",7.6]})");
    ASSERT_EQ(branches->Count(), 3);
    EXPECT_EQ(branches->GetItems(0)->AppliedBranchNum, 3);
    EXPECT_EQ(branches->GetItems(1)->AppliedBranchNum, 5);
    EXPECT_EQ(branches->GetItems(2)->AppliedBranchNum, 8);
    EXPECT_EQ(branches->GetItems(0)->AppliedBranchName, "");
    // Five ways to have no usable list: no text, unparsable text, a list that is not an array, a
    // missing list key, and a bare array without the wrapping object.
    for (const char *text : {"", "not json", R"({"list":3})", R"({"other":[1]})", "[1,2]"}) {
        auto empty = TAppliedBranchJson::FromJsonText(text);
        // ASSERT stops the test here on null, because the next line dereferences the pointer.
        ASSERT_NE(empty, nullptr) << text;
        EXPECT_EQ(empty->Count(), 0) << text;
    }
    EXPECT_EQ(TAppliedBranchJson::FromJsonNumberList(nullptr)->Count(), 0);
}

TEST(PolicyListJson, CardTypesAndItemPairs)
{
    // Elements without a positive code are dropped: "0", "x" and "" vanish, while "7a" counts by
    // its leading digits as 7. Six elements therefore leave three.
    auto types = TCardTypeJson::FromJsonText(R"({"list":["12","0","x","7a","",4]})");
    ASSERT_EQ(types->Count(), 3);
    EXPECT_EQ(types->GetItems(0)->CardTypeCode, 12);
    EXPECT_EQ(types->GetItems(1)->CardTypeCode, 7);
    EXPECT_EQ(types->GetItems(2)->CardTypeCode, 4);
    EXPECT_EQ(TCardTypeJson::FromJsonText("<?xml")->Count(), 0);

    // A zero or missing number becomes empty text, yet the pair itself stays, so even {} adds an
    // entry. 5000000000 does not fit in 32 bits and must come through whole.
    auto items = TObjectItemJson::FromJsonText(
        R"({"list":[{"itemNum":1203,"itemGradeNum":5000000000},{"itemNum":0,"itemGradeNum":7},{}]})");
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->GetItems(0)->Key, "1203");
    EXPECT_EQ(items->GetItems(0)->Value, "5000000000");
    EXPECT_EQ(items->GetItems(1)->Key, "");
    EXPECT_EQ(items->GetItems(1)->Value, "7");
    EXPECT_EQ(items->GetItems(2)->Key, "");
    EXPECT_EQ(items->GetItems(2)->Value, "");
    EXPECT_EQ(TObjectItemJson::FromJsonText("{")->Count(), 0);
}

TEST(PolicyListJson, ListsAsCommaTexts)
{
    // Zero is kept here, unlike in the card type list, and 3.6 is rounded to 4.
    EXPECT_EQ(TAppliedBranchJson::NumbersFromJsonText(R"({"list":[12,"7",0,3.6]})"), "12,7,0,4");
    // Each element keeps its place: the empty text gives the leading comma, null the trailing one,
    // and a nested object is written as compact JSON. Six elements make five separating commas.
    EXPECT_EQ(TStringListJson::FromJsonText(R"({"list":["","b",12,true,{"k":1},null]})"),
              R"(,b,12,true,{"k":1},)");
    EXPECT_EQ(TStringListJson::FromJsonText(R"({"list":["POS"]})"), "POS");
    for (const char *text : {"", "{", R"({"list":"a,b"})", "[1,2]"}) {
        EXPECT_EQ(TAppliedBranchJson::NumbersFromJsonText(text), "") << text;
        EXPECT_EQ(TStringListJson::FromJsonText(text), "") << text;
    }
}

TEST(PolicyListJson, ItemsLaddersAndDays)
{
    auto items = TPosItemAbbrJson::FromJsonText(
        R"({"list":[{"itemNum":12,"itemGradeNum":0},{"itemNum":30,"itemGradeNum":5000000001},{}]})");
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->GetItems(0)->ItemNum, 12);
    EXPECT_EQ(items->GetItems(0)->ItemGradeNum, 0);
    // A zero grade leaves the grade list absent, so readers of an item have to test this pointer
    // before use.
    EXPECT_EQ(items->GetItems(0)->PeekPosItemGradeList(), nullptr);
    const model::TPosItem &graded = *items->GetItems(1);
    EXPECT_EQ(graded.ItemGradeNum, 5000000001);
    // A nonzero grade brings a list with one entry that repeats the item's number and grade.
    ASSERT_NE(graded.PeekPosItemGradeList(), nullptr);
    ASSERT_EQ(graded.PeekPosItemGradeList()->Count(), 1);
    EXPECT_EQ(graded.PeekPosItemGradeList()->GetItems(0)->ItemNum, 30);
    EXPECT_EQ(graded.PeekPosItemGradeList()->GetItems(0)->ItemGradeNum, 5000000001);
    EXPECT_EQ(items->GetItems(2)->ItemNum, 0);

    // each form reads its own keys and leaves the others zero
    const char *all = R"({"list":[{"level":2,"consumeMoney":100,"discountMoney":"8.5",)"
                      R"("policyPackagePaymentMoney":30,"policyPackageChooseAmount":3,)"
                      R"("limitAmount":4,"priceType":1,"discount":0.9}]})";
    // One row for each converter: its result for the shared text and the three values expected
    // from it.
    struct Form
    {
        std::unique_ptr<model::TLadderArray> ladders;
        double consume, discount, choose;
    } forms[] = {
        {TLadderJson::FromJsonText(all), 100, 8.5, 0},
        {TLadderJson::FromPackageJsonText(all), 30, 0, 3},
        {TLadderJson::FromQuantityJsonText(all), 1, 0.9, 4},
        {TLadderJson::FromPackageLadderText(all), 30, 0, 3},
        {TLadderJson::FromQuantityLadderText(all), 1, 0.9, 4},
    };
    // Taken by reference, since the unique_ptr member makes a Form impossible to copy.
    for (const Form &form : forms) {
        ASSERT_EQ(form.ladders->Count(), 1);
        const model::TLadder &ladder = *form.ladders->GetItems(0);
        EXPECT_EQ(ladder.Level, 2);
        EXPECT_DOUBLE_EQ(ladder.ConsumeMoney, form.consume);
        EXPECT_DOUBLE_EQ(ladder.DiscountMoney, form.discount);
        EXPECT_DOUBLE_EQ(ladder.ChooseAmount, form.choose);
    }

    // Days are padded to two digits and keep the order of the list: 9 becomes "09" and stays
    // behind 15.
    EXPECT_EQ(TDayListJson::FromJsonText(R"({"list":[1,15,9,31]})"), "01,15,09,31");
    EXPECT_EQ(TDayListJson::FromJsonText(R"({"list":["5",12]})"), "05,12");
    for (const char *text : {"", "{", R"({"list":"1,2"})", "[1,2]"}) {
        EXPECT_EQ(TPosItemAbbrJson::FromJsonText(text)->Count(), 0) << text;
        EXPECT_EQ(TLadderJson::FromQuantityJsonText(text)->Count(), 0) << text;
        EXPECT_EQ(TDayListJson::FromJsonText(text), "") << text;
    }
}

} // namespace
} // namespace services::json
