// The document and card states: codes, names, and which are shared.
#include "paramdocs/states/DocStates.h"

#include <gtest/gtest.h>

namespace paramdocstest {
namespace {

using namespace paramdocs;

// Runs one parameterised check over a table of factory functions that build states, then checks
// separately the states handed out as shared objects. Each table row pairs a factory with the code
// and text expected from it, and the instantiation turns every row into a named test. The two
// halves hold opposite rules: a factory's result belongs to the caller, who may change it, while a
// shared state is the same object at each call and is compared by address.
struct StateCase
{
    // Becomes the suffix of the test name, so GoogleTest needs it unique and made of letters,
    // digits or underscores.
    const char *name;
    std::unique_ptr<TState> (*make)();
    int code;
    const char *text;
};

// Joined texts go with added codes: 初始化 is 1, 初始化|启用 is 3, and with 挂失 it is 7.
const StateCase kNewStates[] = {
    {"AssembleSplitMadeAudited", NewAssembleSplitStateMadeAudited, 3, "制单|审核"},
    {"TicketSendDetailVoided", NewTicketSendDetailStateVoided, 5, "启用|作废"},
    {"TicketSendDetailConsumed", NewTicketSendDetailStateConsumed, 3, "启用|已消费"},
    {"PosOrderEnquiry", NewPosOrderStateEnquiry, 32, "询价"},
    {"PosOrderOrdered", NewPosOrderStateOrdered, 2, "订购"},
    {"PosOrderDetailOrdered", NewPosOrderDetailStateOrdered, 16, "订购"},
    {"InnerOrderMade", NewInnerOrderStateMade, 1, "制单"},
    {"CheckOrderAudited", NewCheckOrderStateAudited, 2, "审核"},
    {"TicketSendDetailVoidBit", NewTicketSendDetailStateVoidBit, 4, "作废"},
    {"PriceAdjustmentAudited", NewPriceAdjustmentStateAudited, 2, "审核"},
    {"CardInit", CardStateInit, 1, "初始化"},
    {"CardRecycled", CardStateRecycled, 8, "回收"},
    {"CardInitOrEnabled", CardStateInitOrEnabled, 3, "初始化|启用"},
    {"CardInitEnabledOrLost", CardStateInitEnabledOrLost, 7, "初始化|启用|挂失"},
};

class NewStates : public ::testing::TestWithParam<StateCase>
{};

TEST_P(NewStates, EachCallGivesANewEqualState)
{
    const StateCase &c = GetParam();
    auto first = c.make();
    auto second = c.make();
    EXPECT_EQ(first->Code, c.code);
    EXPECT_EQ(first->Name, c.text);
    // Both objects are still alive here, so different addresses prove two separate allocations.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->Code, c.code);
    EXPECT_EQ(second->Name, c.text);
    // the caller owns it: changing one leaves the next call alone
    first->Code = 99;
    EXPECT_EQ(c.make()->Code, c.code);
}

INSTANTIATE_TEST_SUITE_P(States, NewStates, ::testing::ValuesIn(kNewStates),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(SharedStates, AreTheApplicationWideObjects)
{
    EXPECT_EQ(&PosOrderStateMade(), &PosOrderStateMade());
    // The unqualified function and the one in model must return one object; an equal copy would
    // fail.
    EXPECT_EQ(&PosOrderStateMade(), &model::PosOrderStateMade());
    EXPECT_EQ(PosOrderStateMade().Code, 1);
    EXPECT_EQ(PosOrderStateMade().Name, "制单");
    EXPECT_EQ(PosOrderStateCancelled().Code, 16);
    EXPECT_EQ(PosOrderDetailStatePresent().Name, "赠送");
    EXPECT_EQ(&PosOrderDetailStateCancel(), &PosOrderDetailStateCancel());
}

} // namespace
} // namespace paramdocstest
