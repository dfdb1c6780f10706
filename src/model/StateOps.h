// Operations on the state flag set records carry (TState: the bits in Code,
// the member names joined by "|" in Name), and the shared state values the
// screens and services compare with. Membership looks at Code alone; the
// operations keep Name in step with the bits.
#pragma once

#include "model/state.h"

#include <memory>

namespace model {

//! Every bit of b's code is set in a's code.
bool StateContains(const TState &a, const TState &b);
//! A new state with a's code and name; the caller owns it.
std::unique_ptr<TState> CopyState(const TState &a);
//! Adds b's members to a (nothing when a already contains them all).
void AddState(TState &a, const TState &b);
//! Removes b's members from a: the bits, and b's name with the separator before it.
void RemoveState(TState &a, const TState &b);

//! Shared values, created once and never changed.
const TState &PosOrderStateMade();       //!< 1 制单
const TState &PosOrderStateCompleted();  //!< 4 完成
const TState &PosOrderStateReversed();   //!< 8 反结账
const TState &PosOrderStateCancelled();  //!< 16 取消
const TState &PosOrderDetailStateSale();    //!< 1 销售
const TState &PosOrderDetailStatePresent(); //!< 2 赠送
const TState &PosOrderDetailStateReturn();  //!< 4 退货
const TState &PosOrderDetailStateCancel();  //!< 8 取消
const TState &AppUserStateEnabled();  //!< 1 启用
const TState &AppUserStateDisabled(); //!< 2 不启用

//! A state with the given code and name (for building values and tests).
std::unique_ptr<TState> MakeState(int code, std::string name);

} // namespace model
