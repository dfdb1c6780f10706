// TaoXianDa orders: the order created at the platform before its online payment (the
// platform's discount moves into the order), and the pay or refund result reported after it
// by a background job that only logs its failures.
#pragma once

#include "core/BackgroundJobs.h"
#include "model/sales.h"
#include "services/allpay/AllpayRequests.h"

#include <functional>
#include <memory>
#include <string>

namespace services::allpay {
class IAllpayRpcService;
}

namespace checkout {

class CheckoutRegistry;

struct TTaoXianDaTill
{
    std::string BookCode;
    int BranchNum = 0;
    //! The logged-in user's AppUserName.
    std::string CashierNum;
    std::string MachineId;
    std::function<std::unique_ptr<services::allpay::IAllpayRpcService>()> Allpay;
    //! The item's first barcode, empty when it has none (null: none).
    std::function<std::string(int itemNum)> ItemBarcode;
};

//! The running till's: the session's tenant, branch and user, the machine id, the item cache.
TTaoXianDaTill TillTaoXianDa(std::function<std::unique_ptr<services::allpay::IAllpayRpcService>()> allpay);

//! Creates the order at the platform for the amount paid with the code. On success the
//! platform's discount is added to OrderMgrDiscountMoney and OrderOnlineDiscount and taken off
//! the last payment (noted "淘鲜达优惠[%f]" on it); on failure `error` says why. Never raises.
bool CreateTaoXianDaOrder(const TTaoXianDaTill &till,
                          model::TPosOrder &order,
                          std::string &error,
                          const std::string &payCode,
                          double amount);

//! The refund numbers of the TaoXianDa reports: their own used list and their own 25-letter
//! suffix counter, apart from the sale's.
CheckoutRegistry &TaoXianDaRefundNumbers();

//! The report of an order's pay result (or refund), as it is sent.
services::allpay::TTxdPayRequestJson BuildTaoXianDaPayResult(const TTaoXianDaTill &till,
                                                            CheckoutRegistry &refundNumbers,
                                                            const model::TPosOrder &order,
                                                            const std::string &transactionNo,
                                                            bool success,
                                                            bool refund);

//! Builds the report and hands it to TTxdPayResultService on the background jobs.
void ReportTaoXianDaPayResult(const TTaoXianDaTill &till,
                              core::BackgroundJobs &jobs,
                              const model::TPosOrder &order,
                              const std::string &transactionNo,
                              bool success,
                              bool refund);

//! The report job: sends the request the job owns; a failure is only logged.
class TTxdPayResultService
{
public:
    static bool Start(core::BackgroundJobs &jobs,
                      std::function<std::unique_ptr<services::allpay::IAllpayRpcService>()> allpay,
                      std::string bookCode,
                      services::allpay::TTxdPayRequestJson request);
};

} // namespace checkout
