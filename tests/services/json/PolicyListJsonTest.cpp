#include "services/json/PolicyListJson.h"

#include <gtest/gtest.h>

#include <string>

namespace services::json {
namespace {

TEST(PolicyListJson, AppliedBranchesAsNumbersNeverNull)
{
    auto branches = TAppliedBranchJson::FromJsonText(
        R"({"javaClass":"java.util.ArrayList","list":[3,"5",7.6]})");
    ASSERT_EQ(branches->Count(), 3);
    EXPECT_EQ(branches->GetItems(0)->AppliedBranchNum, 3);
    EXPECT_EQ(branches->GetItems(1)->AppliedBranchNum, 5);
    EXPECT_EQ(branches->GetItems(2)->AppliedBranchNum, 8);
    EXPECT_EQ(branches->GetItems(0)->AppliedBranchName, "");
    for (const char *text : {"", "not json", R"({"list":3})", R"({"other":[1]})", "[1,2]"}) {
        auto empty = TAppliedBranchJson::FromJsonText(text);
        ASSERT_NE(empty, nullptr) << text;
        EXPECT_EQ(empty->Count(), 0) << text;
    }
    EXPECT_EQ(TAppliedBranchJson::FromJsonNumberList(nullptr)->Count(), 0);
}

TEST(PolicyListJson, CardTypesAndItemPairs)
{
    auto types = TCardTypeJson::FromJsonText(R"({"list":["12","0","x","7a","",4]})");
    ASSERT_EQ(types->Count(), 3);
    EXPECT_EQ(types->GetItems(0)->CardTypeCode, 12);
    EXPECT_EQ(types->GetItems(1)->CardTypeCode, 7);
    EXPECT_EQ(types->GetItems(2)->CardTypeCode, 4);
    EXPECT_EQ(TCardTypeJson::FromJsonText("<?xml")->Count(), 0);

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
    EXPECT_EQ(TAppliedBranchJson::NumbersFromJsonText(R"({"list":[12,"7",0,3.6]})"), "12,7,0,4");
    EXPECT_EQ(TStringListJson::FromJsonText(R"({"list":["","b",12,true,{"k":1},null]})"),
              R"(,b,12,true,{"k":1},)");
    EXPECT_EQ(TStringListJson::FromJsonText(R"({"list":["POS"]})"), "POS");
    for (const char *text : {"", "{", R"({"list":"a,b"})", "[1,2]"}) {
        EXPECT_EQ(TAppliedBranchJson::NumbersFromJsonText(text), "") << text;
        EXPECT_EQ(TStringListJson::FromJsonText(text), "") << text;
    }
}

} // namespace
} // namespace services::json
