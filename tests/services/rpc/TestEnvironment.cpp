// Dates in these tests are those of a till on China time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class ChinaTime : public ::testing::Environment
{
public:
    void SetUp() override
    {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
};

const auto *const kChinaTime = ::testing::AddGlobalTestEnvironment(new ChinaTime);

} // namespace
