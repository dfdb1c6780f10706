// Small operations on an order in checkout that the settle step and the tender, card and
// online steps share.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace platform {
class IVoicePrompt;
}

namespace checkout {

//! Payments of that type entered in this checkout (no payment number yet).
int CountOpenPaymentsOfType(const model::TPosOrder &order, const std::string &name);

//! For the logs: "支付方式：%s; 付款金额 %.2f" per payment ("卡号：%s; ..." for stored-value
//! card payments, the card number masked to its last four characters), joined without separator.
std::string DescribeOrderPayments(const model::TPosOrder &order);

//! A coupon line for the ticket (a ticket amount of 0 or less becomes 1 in the ticket first).
std::unique_ptr<model::TPosOrderDetail> NewCouponLineFromTicket(model::TTicketParam &ticket);

//! A coupon line whose ticket reference or (non-empty) memo equals the text.
bool OrderHasCouponLine(const model::TPosOrder &order, const std::string &text);

bool OrderHasCustomerId(const model::TPosOrder &order);

//! Plays the file through the main window's voice prompt with the debug lines around it; any
//! failure is swallowed (a voice never stops a checkout).
void PlayPaymentVoice(platform::IVoicePrompt &voice, const std::string &name);

} // namespace checkout
