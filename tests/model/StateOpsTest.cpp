/*
 * Checks that a state's code bits and its "|"-joined name are added, removed and tested as
 * intended. Rows of StateCase drive the add and remove tests: each builds a target and an operand,
 * applies the operation in place and compares both code and name. The remaining tests cover
 * containment, which ignores names, and an order that is completed and then reversed.
 */
#include "model/StateOps.h"

#include <gtest/gtest.h>

namespace {

using namespace model;

// The a fields describe the state being changed, the b fields the one added or removed, and the
// last two the outcome.
struct StateCase
{
    const char *name;
    int aCode;
    const char *aName;
    int bCode;
    const char *bName;
    int code;
    const char *result;
};

class AddStateTest : public ::testing::TestWithParam<StateCase> {};
class RemoveStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(AddStateTest, KeepsBitsAndNameInStep)
{
    const StateCase &c = GetParam();
    auto a = MakeState(c.aCode, c.aName);
    AddState(*a, *MakeState(c.bCode, c.bName));
    EXPECT_EQ(a->Code, c.code);
    EXPECT_EQ(a->Name, c.result);
}

TEST_P(RemoveStateTest, KeepsBitsAndNameInStep)
{
    const StateCase &c = GetParam();
    auto a = MakeState(c.aCode, c.aName);
    RemoveState(*a, *MakeState(c.bCode, c.bName));
    EXPECT_EQ(a->Code, c.code);
    EXPECT_EQ(a->Name, c.result);
}

// Turns the row's name into the test's suffix; GoogleTest requires these to be unique and made of
// letters and digits.
const auto kName = [](const auto &row) { return std::string(row.param.name); };

// The name is appended whole unless all bits are present already. Adding 3 to 1 gives code 3 but
// repeats the first member's name, since the code alone decides.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    AddStateTest,
    ::testing::Values(
        StateCase{"EmptyMemberChangesNothing", 1, "制单", 0, "审核", 1, "制单"},
        StateCase{"AllBitsPresentKeepsName", 5, "制单|完成", 4, "别名", 5, "制单|完成"},
        StateCase{"PartlyPresentAppendsWholeName", 1, "制单", 3, "制单|审核", 3, "制单|制单|审核"},
        StateCase{"FirstMemberHasNoSeparator", 0, "", 4, "完成", 4, "完成"},
        StateCase{"SettledOrder", 1, "制单", 4, "完成", 5, "制单|完成"}),
    kName);

// The name is cut as text, together with the separator before it if there is one. Hence removing
// the first of two leaves "|完成", and a longer member that merely begins with the name can lose its
// front part.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RemoveStateTest,
    ::testing::Values(
        StateCase{"LastMember", 5, "制单|完成", 4, "完成", 1, "制单"},
        StateCase{"OnlyMember", 4, "完成", 4, "完成", 0, ""},
        StateCase{"FirstOfTwoLeavesSeparator", 5, "制单|完成", 1, "制单", 4, "|完成"},
        StateCase{"AbsentNameOnlyClearsBits", 5, "制单|完成", 4, "反结账", 1, "制单|完成"},
        StateCase{"CutsAtFirstOccurrence", 7, "制单|完成单|完成", 4, "完成", 3, "制单单|完成"},
        StateCase{"EmptyNameOnlyClearsBits", 5, "制单|完成", 4, "", 1, "制单|完成"},
        StateCase{"OnlyBlanksLeftBecomesEmpty", 4, " |完成", 4, "完成", 0, ""}),
    kName);

TEST(StateOpsTest, ContainsLooksAtCodeAlone)
{
    // All of the second state's bits must be present: 5 contains 4, but 1 has only part of 3. Code
    // 0 asks for nothing and is contained even in 0.
    EXPECT_TRUE(StateContains(*MakeState(5, "x"), *MakeState(4, "完成")));
    EXPECT_FALSE(StateContains(*MakeState(1, "制单"), *MakeState(3, "制单")));
    EXPECT_TRUE(StateContains(*MakeState(0, ""), *MakeState(0, "任意")));
}

TEST(StateOpsTest, ReversingASettlement)
{
    // Works on a copy because AddState and RemoveState change their first argument, and the
    // predefined states are shared.
    auto order = CopyState(PosOrderStateMade());
    AddState(*order, PosOrderStateCompleted());
    RemoveState(*order, PosOrderStateCompleted());
    AddState(*order, PosOrderStateReversed());
    EXPECT_EQ(order->Code, 9);
    EXPECT_EQ(order->Name, "制单|反结账");
    EXPECT_EQ(PosOrderStateMade().Name, "制单"); // the shared value is untouched
    EXPECT_EQ(AppUserStateDisabled().Code, 2);
}

} // namespace
