// The QR code the customer scans, asked of the payment service and shown on the customer
// screen before the payment worker waits for the customer's payment.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "params/payment/OnlinePayQueries.h"

#include <string>

namespace checkout {

class ICheckoutDevices;

//! True at once outside the customer-scan mode. Otherwise asks for the code (aggregated
//! service, else the business server) and shows it on the customer screen with the pay type
//! and the amount less the manager's discount; a failure is shown as
//! "在线支付生成支付码失败[%s]" and answers false.
bool CreateCustomerScanCode(const params::TOnlinePayServices &services,
                            core::IPrompt &prompt,
                            ICheckoutDevices &devices,
                            model::TPosOrder &order,
                            const std::string &payTypeName);

} // namespace checkout
