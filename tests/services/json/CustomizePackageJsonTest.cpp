// The customised package readers: the package's hours on its first and last day, the levels
// nested as list objects, and the lists a missing member leaves alone.
#include "services/json/item/CustomizePackageJson.h"

#include "core/TDateTime.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

TJsonValue Day(int year, int month, int day)
{
    return {{"time", core::DateTimeToUnixMillis(core::EncodeDate(year, month, day), true)}};
}

TJsonValue TimeOfDay(int hour, int minute, int second)
{
    return {{"hour", hour}, {"minute", minute}, {"second", second}};
}

std::string Text(core::TDateTime t)
{
    return t.Value() == 0 ? "0" : core::FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
}

TEST(CustomizePackageJson, HoursAreReadOnThePackagesFirstAndLastDay)
{
    struct Case
    {
        const char *name;
        TJsonValue package;
        const char *timeFrom;
        const char *timeTo;
    };
    const Case cases[] = {
        {"both days and hours",
         {{"dateFrom", Day(2024, 3, 1)}, {"dateTo", Day(2024, 3, 31)}, {"timeFrom", TimeOfDay(9, 0, 0)},
          {"timeTo", TimeOfDay(21, 30, 0)}},
         "2024-03-01 09:00:00",
         "2024-03-31 21:30:00"},
        {"no hours: the times stay 0", {{"dateFrom", Day(2024, 3, 1)}, {"dateTo", Day(2024, 3, 31)}}, "0", "0"},
        {"an hour without its day: on the zero date",
         {{"timeFrom", TimeOfDay(9, 0, 0)}},
         "1899-12-30 09:00:00",
         "0"},
        {"missing parts of the hour count 0",
         {{"dateFrom", Day(2024, 3, 1)}, {"timeFrom", {{"hour", 7}}}},
         "2024-03-01 07:00:00",
         "0"},
        {"an hour of 100 or more gives 0",
         {{"dateFrom", Day(2024, 3, 1)}, {"timeFrom", TimeOfDay(100, 0, 0)}},
         "0",
         "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto package = TCustomizePackageJson::FromJson(&c.package);
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(Text(package->TimeFrom), c.timeFrom);
        EXPECT_EQ(Text(package->TimeTo), c.timeTo);
    }
    EXPECT_EQ(Text(TCustomizePackageJson::FromJson(&cases[0].package)->DateFrom), "2024-03-01 00:00:00");
}

TEST(CustomizePackageJson, GroupsAndLinesAreReadLevelByLevel)
{
    auto listObject = [](TJsonValue items) {
        return TJsonValue{{"javaClass", "java.util.ArrayList"}, {"list", std::move(items)}};
    };
    TJsonValue groups = TJsonValue::array();
    for (int g = 1; g <= 3; ++g)
        groups.push_back({{"customizePackageNo", "CP1"},
                          {"groupNum", g},
                          {"groupName", "组"},
                          {"purchaseQuantity", 2},
                          {"selectQuantity", 9},
                          {"groupDetailList",
                           listObject({{{"detailNum", 1}, {"itemNum", 7}, {"itemGradeNum", 3}, {"packageNum", 2},
                                        {"packagePrice", 4.5}, {"customizePackageName", "不读"}},
                                       {{"detailNum", 2}, {"itemNum", 8}}})}});
    const TJsonValue reply = {
        {"result",
         listObject({{{"customizePackageNo", "CP1"},
                      {"customizePackageName", "早餐"},
                      {"branchNum", 5},
                      {"monActived", true},
                      {"appliedBranchNums", "1,5"},
                      {"groupList", listObject(groups)}}})}};
    const auto packages = TCustomizePackageJson::FromJsonListResult(&reply);
    ASSERT_EQ(packages->Count(), 1);
    const model::TCustomizePackage &package = *packages->GetItems(0);
    EXPECT_EQ(package.CustomizePackageName, "早餐");
    EXPECT_EQ(package.BranchNum, 5);
    EXPECT_TRUE(package.MonActived);
    EXPECT_FALSE(package.TueActived);
    EXPECT_EQ(package.AppliedBranchNums, "1,5");
    ASSERT_EQ(package.PeekGroupList()->Count(), 3);
    for (int g = 0; g < 3; ++g) {
        const model::TCustomizePackageGroup &group = *package.PeekGroupList()->GetItems(g);
        EXPECT_EQ(group.GroupNum, g + 1);
        EXPECT_EQ(group.PurchaseQuantity, 2);
        EXPECT_EQ(group.SelectQuantity, 0) << "not read";
        ASSERT_EQ(group.PeekGroupDetailList()->Count(), 2);
        const model::TCustomizePackageGroupDetail &line = *group.PeekGroupDetailList()->GetItems(0);
        EXPECT_EQ(line.ItemNum, 7);
        EXPECT_EQ(line.ItemGradeNum, 3);
        EXPECT_EQ(line.PackageNum, 2);
        EXPECT_DOUBLE_EQ(line.PackagePrice, 4.5);
        EXPECT_EQ(line.CustomizePackageName, "") << "not read";
    }

    // A missing nested list leaves the record's own; one present replaces it.
    model::TCustomizePackageGroup group;
    group.GetGroupDetailList()->Add()->ItemNum = 99;
    ReadInto(TCustomizePackageGroupJson::Table(), TJsonValue{{"groupNum", 4}}, group);
    EXPECT_EQ(group.PeekGroupDetailList()->Count(), 1);
    ReadInto(TCustomizePackageGroupJson::Table(), TJsonValue{{"groupDetailList", listObject(TJsonValue::array())}},
             group);
    EXPECT_EQ(group.PeekGroupDetailList()->Count(), 0);

    EXPECT_EQ(TCustomizePackageJson::FromJson(nullptr), nullptr);
    EXPECT_EQ(TCustomizePackageJson::FromJsonListResult(nullptr)->Count(), 0);
    EXPECT_TRUE(CheckKeyTable(TCustomizePackageJson::Table()).empty());
}

} // namespace
} // namespace services::json
