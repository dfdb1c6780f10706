#include "paramdocs/states/DocStates.h"

namespace paramdocs {

namespace {

std::unique_ptr<TState> Joined(std::unique_ptr<TState> first, const TState &second)
{
    model::AddState(*first, second);
    return first;
}

} // namespace

#define TILL_NEW_STATE(Function, code, name)                                                       \
    std::unique_ptr<TState> Function() { return model::MakeState(code, name); }

TILL_NEW_STATE(NewPosOrderStateOrdered, 2, "订购")
TILL_NEW_STATE(NewPosOrderStateEnquiry, 32, "询价")
TILL_NEW_STATE(NewPosOrderDetailStateOrdered, 16, "订购")
TILL_NEW_STATE(NewInnerOrderStateMade, 1, "制单")
TILL_NEW_STATE(NewInnerOrderStateAudited, 2, "审核")
TILL_NEW_STATE(NewCheckOrderStateMade, 1, "制单")
TILL_NEW_STATE(NewCheckOrderStateAudited, 2, "审核")
TILL_NEW_STATE(NewOtherInoutStateMade, 1, "制单")
TILL_NEW_STATE(NewAssembleSplitStateMade, 1, "制单")
TILL_NEW_STATE(NewAssembleSplitStateAudited, 2, "审核")
TILL_NEW_STATE(NewTicketSendDetailStateEnabled, 1, "启用")
TILL_NEW_STATE(NewTicketSendDetailStateConsumedBit, 2, "已消费")
TILL_NEW_STATE(NewTicketSendDetailStateVoidBit, 4, "作废")
TILL_NEW_STATE(NewPriceAdjustmentStateMade, 1, "制单")
TILL_NEW_STATE(NewPriceAdjustmentStateAudited, 2, "审核")
TILL_NEW_STATE(CardStateInit, 1, "初始化")
TILL_NEW_STATE(CardStateEnabled, 2, "启用")
TILL_NEW_STATE(CardStateLost, 4, "挂失")
TILL_NEW_STATE(CardStateRecycled, 8, "回收")

#undef TILL_NEW_STATE

std::unique_ptr<TState> NewAssembleSplitStateMadeAudited()
{
    return Joined(NewAssembleSplitStateMade(), *NewAssembleSplitStateAudited());
}

std::unique_ptr<TState> NewTicketSendDetailStateConsumed()
{
    return Joined(NewTicketSendDetailStateEnabled(), *NewTicketSendDetailStateConsumedBit());
}

std::unique_ptr<TState> NewTicketSendDetailStateVoided()
{
    return Joined(NewTicketSendDetailStateEnabled(), *NewTicketSendDetailStateVoidBit());
}

// The unions start from an empty state and add their members in order, so their names list
// the members in that order.
std::unique_ptr<TState> CardStateInitOrEnabled()
{
    auto state = model::MakeState(0, "");
    model::AddState(*state, *CardStateInit());
    model::AddState(*state, *CardStateEnabled());
    return state;
}

std::unique_ptr<TState> CardStateInitEnabledOrLost()
{
    auto state = model::MakeState(0, "");
    model::AddState(*state, *CardStateInitOrEnabled());
    model::AddState(*state, *CardStateLost());
    return state;
}

} // namespace paramdocs
