// Cached promotions found by their number (or barcode). Each walks the cached list of its kind;
// most keep the last match, the limited-time barcodes the first. The record belongs to the
// cache: the pointer shares ownership of the list it came from.
#pragma once

#include "model/promotions.h"

#include <memory>
#include <string>

namespace calc {

std::shared_ptr<const model::TPolicyPromotion> FindPromotionSpecialPriceByNo(const std::string &no);
//! The same with its index in the cached list (-1 when none).
std::shared_ptr<const model::TPolicyPromotion> FindPromotionSpecialPriceIndexByNo(const std::string &no,
                                                                                  int &index);
std::shared_ptr<const model::TDiscountCode> FindDiscountCodeByBarcode(const std::string &barcode);
std::shared_ptr<const model::TLimitPolicyBarcode> FindLimitPolicyBarcode(const std::string &barcode);
std::shared_ptr<const model::TPolicyDiscount> FindPolicyDiscountByNo(const std::string &no);
std::shared_ptr<const model::TPolicyPromotionMoney> FindMoneyPromotionByNo(const std::string &no);
std::shared_ptr<const model::TPolicyPromotionQuantity> FindQuantityPromotionByNo(const std::string &no);
std::shared_ptr<const model::TPolicyPresent> FindPresentPromotionByNo(const std::string &no);
std::shared_ptr<const model::TPolicyTimeslot> FindTimeslotPromotionByNo(const std::string &no);

} // namespace calc
