#include "platform/InputMethods.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace platform {
namespace {

struct SessionCase
{
    const char *Name;
    std::map<std::string, std::string> Environment;
    std::vector<std::string> Offered;
};

const SessionCase kSessions[] = {
    {"NothingSet", {}, {}},
    {"IBusEverywhere", {{"QT_IM_MODULE", "ibus"}, {"XMODIFIERS", "@im=ibus"}, {"GTK_IM_MODULE", "ibus"}}, {"IBus"}},
    {"FcitxFiveNamedTwoWays", {{"QT_IM_MODULE", "fcitx"}, {"XMODIFIERS", "@im=fcitx5"}}, {"Fcitx"}},
    {"XModifiersAlone", {{"XMODIFIERS", "@im=fcitx"}}, {"Fcitx"}},
    {"XModifiersAmongOthers", {{"XMODIFIERS", "@im=SCIM@other=1"}}, {"SCIM"}},
    {"QtListInItsOrder", {{"QT_IM_MODULES", "fcitx;ibus"}, {"GTK_IM_MODULE", "ibus"}}, {"Fcitx", "IBus"}},
    {"ToolkitModulesAreNoFramework",
     {{"QT_IM_MODULE", "compose"}, {"GTK_IM_MODULE", "xim"}, {"XMODIFIERS", "@im=none"}},
     {}},
    {"EmptyValues", {{"QT_IM_MODULE", ""}, {"XMODIFIERS", "@im="}, {"GTK_IM_MODULE", " "}}, {}},
    {"AnUnknownFrameworkKeepsItsName", {{"GTK_IM_MODULE", "hime"}}, {"hime"}},
};

class SessionInputMethodsTest : public ::testing::TestWithParam<SessionCase>
{
};

TEST_P(SessionInputMethodsTest, ListsTheFrameworksTheSessionNames)
{
    const SessionCase &c = GetParam();
    const auto read = [&c](const char *name) -> std::optional<std::string> {
        const auto found = c.Environment.find(name);
        if (found == c.Environment.end())
            return std::nullopt;
        return found->second;
    };
    EXPECT_EQ(SessionInputMethods(read), c.Offered);
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionInputMethodsTest, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<SessionCase> &param) { return std::string(param.param.Name); });

} // namespace
} // namespace platform
