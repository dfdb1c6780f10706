// Small answers the sale, payment and card screens ask: where promotion tips are shown, whether
// the member-discount preview is hidden today, whether weighed lines round, simple questions
// about an order's lines, and text tests used when a scanned code is classified.
#pragma once

#include "model/sales.h"

#include <optional>
#include <string>

namespace params {

// --- Sale parameter switches: with no tip place set, tips show everywhere ---------------------
bool IsPromotionTipOnReceipt();
bool IsPromotionTipOnMainScreen();
bool IsPromotionTipOnAssistScreen();
//! The head office's switch (the sale parameters' EnableWeighItemRound): weighed lines round
//! half up to the jiao. The till's own BarEnableWeighRound speaks only for label-barcode lines.
bool IsWeighItemRound();
//! A line made from a scale's label barcode: its serial number is the whole barcode, which
//! starts with the sale parameters' weighed-item prefix and has 13 or 18 characters.
bool IsLabelBarcodeLine(const model::TPosOrderDetail &line);
//! What the till's PosConfig.xml BarEnableWeighRound says of the line: for a label-barcode line
//! while it is above 0, 1 on and any other value off; nothing otherwise.
std::optional<bool> TillLabelWeighRound(const model::TPosOrderDetail &line);
//! Whether a weighed line's money rounds to the jiao: the till's word for a label-barcode
//! line, else the head office's.
bool IsWeighLineRound(const model::TPosOrderDetail &line);
//! Hidden when the branch's region, today's day of the month ("dd") or today's weekday (1 =
//! Monday) is missing from a non-empty comma list of the sale parameters.
bool IsMemberDiscountPreviewHidden();
//! The customer screen's name for the same test: the member-saving hint is off at this branch today.
inline bool IsDiscountHintOff()
{
    return IsMemberDiscountPreviewHidden();
}

// --- Order questions --------------------------------------------------------------------------
//! Every line's state code is exactly 4 (return); true for an order without lines.
bool IsOrderAllReturned(const model::TPosOrder &order);
//! Every "商品项目" line has exactly state code 8 (cancelled); true without item lines.
bool IsOrderItemsAllCancelled(const model::TPosOrder *order);
bool OrderHasCoupon(const model::TPosOrder *order);
bool OrderHasCouponCategory(const model::TPosOrder *order, const std::string &category);

// --- Text tests -------------------------------------------------------------------------------
bool ContainsLetter(const std::string &text);
//! The last two characters are ASCII letters.
bool EndsWithTwoLetters(const std::string &text);
//! The text ends with upper-case "PAY".
bool EndsWithPay(const std::string &text);
//! U+3000 becomes a space and U+FF01..U+FF5E their ASCII forms; the rest is unchanged (UTF-8).
std::string ToHalfWidth(const std::string &text);
//! The mark written into a card consumption's open-id field: empty.
std::string GetConsumeOpenIdMark(bool refund);

} // namespace params
