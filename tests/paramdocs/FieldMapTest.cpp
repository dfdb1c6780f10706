// Every document's field table against the generated record classes.
#include "model/settings.h"
#include "paramdocs/doc/FieldMap.h"

#include <gtest/gtest.h>

namespace paramdocstest {
namespace {

TEST(FieldMaps, FitTheRecordClasses)
{
    const auto maps = paramdocs::AllFieldMaps();
    EXPECT_GE(maps.size(), 20u);
    std::size_t rules = 0;
    for (const paramdocs::TFieldMap *map : maps) {
        for (const std::string &problem : map->Check())
            ADD_FAILURE() << problem;
        rules += map->Rules().size();
    }
    EXPECT_GT(rules, 300u);
}

// The check sees a misspelt field, a wrong kind and a name given twice.
TEST(FieldMaps, CheckReportsWhatDoesNotFit)
{
    const paramdocs::TFieldMap bad("测试", model::TAppUserProperty::kClassInfo,
                                   {
                                       {"A", "FrontTillUser", model::TFieldKind::Boolean},
                                       {"B", "UserMaxDiscount", model::TFieldKind::Integer},
                                       {"B", "UserFeeItems", model::TFieldKind::String},
                                   });
    EXPECT_EQ(bad.Check().size(), 3u);
}

} // namespace
} // namespace paramdocstest
