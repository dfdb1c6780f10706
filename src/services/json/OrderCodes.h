// The order's states, sale type, sale channel and transaction type as the
// retail POS server's upper-case texts, and back. Texts are compared exactly
// (case and whole text). Plain functions, no state.
#pragma once

#include "model/state.h"

#include <memory>
#include <string>
#include <string_view>

namespace services::json {

//! 2 订购 (order) and 16 订购 (line): the ordered states of the new order forms.
const model::TState &NewPosOrderStateOrdered();
const model::TState &NewPosOrderDetailStateOrdered();

std::string PosOrderStateToText(const model::TState &state);
std::string PosOrderDetailStateToText(const model::TState &state);
std::string PosOrderDetailStateCodeToText(int code);
//! New states, owned by the caller.
std::unique_ptr<model::TState> TextToPosOrderState(std::string_view text);
std::unique_ptr<model::TState> TextToPosOrderDetailState(std::string_view text);

int TextToOrderSaleType(std::string_view text);
std::string OrderSaleTypeToText(int saleType);
int TextToOrderSaleChannel(std::string_view text);
std::string OrderSaleChannelToText(int channel);
int TextToOrderTransactionType(std::string_view text);
std::string OrderTransactionTypeToText(int type);
//! 2 口碑, 3 美团, 4 抖音, 5 快手, 6 支付宝 (first part found in the name), else 1.
int CouponPlatformNameToCode(std::string_view name);

} // namespace services::json
