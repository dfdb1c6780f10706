// The item lines an item coupon exchanges: the sale line of a chosen item (or grade of it) at
// its level-1 price, marked with the coupon's code, with the kit lines of a kit or package
// whose shares always add up to the line's payment money; and the checks an item must pass
// before a coupon may take it.
#pragma once

#include "model/items.h"
#include "model/itemdata.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <memory>
#include <optional>
#include <string>

namespace calc::coupons {

//! The sale line of the item for the coupon: `amount` when above 0.0001, else the coupon's
//! TicketItemOffsetAmount; the grade's name, number and price when a grade is given. The
//! coupon's TicketRefNo (its code) becomes the line's lot number.
std::unique_ptr<model::TPosOrderDetail> BuildCouponItemLine(const model::TTicketParam &coupon,
                                                            const model::TPosItem &item,
                                                            double amount,
                                                            const model::TPosItemGrade *grade = nullptr);

//! The sale line of a times-card exchange: `amount` of the item (or grade) at its level-1 price
//! as BuildCouponItemLine makes it, without the coupon's marks; its share discount is its
//! payment money and its memo "次卡兑换商品".
std::unique_ptr<model::TPosOrderDetail> BuildExchangeCardItemLine(const model::TPosItem &item,
                                                                  double amount,
                                                                  const model::TPosItemGrade *grade = nullptr);

//! Why the item (or its grade) cannot be taken, in the cashier's words: no stock where the
//! item needs it, sale stopped, or (when `zeroPrice` asks it) a level-1 price of zero while the
//! sale parameters forbid it. Nothing when it can.
std::optional<std::string> CheckCouponItemSale(const model::TPosItem &item,
                                               const model::TPosItemGrade *grade,
                                               bool zeroPrice);

} // namespace calc::coupons
