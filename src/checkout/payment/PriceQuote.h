// The payment screen's price quotation: the order stored as a quotation ("询价") instead of a
// sale. The tenders entered on the screen are taken off the order first; the quotation's stamps
// and state are put on a copy, so the screen's order keeps its own until the order service has
// taken the quotation.
#pragma once

#include "checkout/session/CheckoutSession.h"
#include "checkout/settle/PaymentSettle.h"

namespace checkout {

//! Runs the quotation of the session's order through the screen's order service and receipt
//! printer: false when refused (practice mode, the points value, the local-data mode whose order
//! service keeps no quotations, a tender other than cash already on the order: the order
//! unchanged) or when the
//! service failed (logged and shown; the order without its payments, its state and stamps as
//! they were). True once stored: the session then holds the quoted order (its state with "询价"
//! added, no payments) and the receipt was offered.
bool RunPriceQuote(CheckoutSession &session, const PaymentSettleParts &parts);

} // namespace checkout
