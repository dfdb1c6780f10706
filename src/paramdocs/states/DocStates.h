// The state values documents are written with and compared to: sales orders and their lines,
// inner request orders, stock checks, other in/out records, assemble/split orders, sent
// coupons, price adjustments, and member cards. The order and order-line states that the
// whole program shares are the one application-wide object each (never freed nor changed:
// copy before changing); every other call gives a new state the caller owns.
#pragma once

#include "model/StateOps.h"
#include "model/state.h"

#include <memory>

namespace paramdocs {

using model::TState;

// Shared: the application-wide values.
using model::PosOrderStateMade;             // 1 制单
using model::PosOrderStateCompleted;        // 4 完成
using model::PosOrderStateReversed;         // 8 反结账
using model::PosOrderStateCancelled;        // 16 取消
using model::PosOrderDetailStateSale;       // 1 销售
using model::PosOrderDetailStatePresent;    // 2 赠送
using model::PosOrderDetailStateReturn;     // 4 退货
using model::PosOrderDetailStateCancel;     // 8 取消

// New on every call, owned by the caller.
std::unique_ptr<TState> NewPosOrderStateOrdered();        //!< 2 订购
std::unique_ptr<TState> NewPosOrderStateEnquiry();        //!< 32 询价
std::unique_ptr<TState> NewPosOrderDetailStateOrdered();  //!< 16 订购
std::unique_ptr<TState> NewInnerOrderStateMade();         //!< 1 制单
std::unique_ptr<TState> NewInnerOrderStateAudited();      //!< 2 审核
std::unique_ptr<TState> NewCheckOrderStateMade();         //!< 1 制单
std::unique_ptr<TState> NewCheckOrderStateAudited();      //!< 2 审核
std::unique_ptr<TState> NewOtherInoutStateMade();         //!< 1 制单
std::unique_ptr<TState> NewAssembleSplitStateMade();      //!< 1 制单
std::unique_ptr<TState> NewAssembleSplitStateAudited();   //!< 2 审核
std::unique_ptr<TState> NewAssembleSplitStateMadeAudited(); //!< 3 制单|审核
std::unique_ptr<TState> NewTicketSendDetailStateEnabled();     //!< 1 启用
std::unique_ptr<TState> NewTicketSendDetailStateConsumedBit(); //!< 2 已消费
std::unique_ptr<TState> NewTicketSendDetailStateVoidBit();     //!< 4 作废
std::unique_ptr<TState> NewTicketSendDetailStateConsumed();    //!< 3 启用|已消费
std::unique_ptr<TState> NewTicketSendDetailStateVoided();      //!< 5 启用|作废
std::unique_ptr<TState> NewPriceAdjustmentStateMade();    //!< 1 制单
std::unique_ptr<TState> NewPriceAdjustmentStateAudited(); //!< 2 审核

// Member-card states, new on every call.
std::unique_ptr<TState> CardStateInit();              //!< 1 初始化
std::unique_ptr<TState> CardStateEnabled();           //!< 2 启用
std::unique_ptr<TState> CardStateLost();              //!< 4 挂失
std::unique_ptr<TState> CardStateRecycled();          //!< 8 回收
std::unique_ptr<TState> CardStateInitOrEnabled();     //!< 3 初始化|启用
std::unique_ptr<TState> CardStateInitEnabledOrLost(); //!< 7 初始化|启用|挂失

} // namespace paramdocs
