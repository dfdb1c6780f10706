// What the payment and cash screens tell the payment platform after a box-mode sale: the order
// uploaded to the device service, the pay result shown on the box and, for an Alipay tender,
// the trade report; and the trade report of a code payment to the IoT service on this PC.
#pragma once

#include "core/BackgroundJobs.h"
#include "services/json/paybox/IotOrderJson.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace model {
class TPosOrder;
}
namespace platform::paybox {
class TQrTradeReports;
}
namespace services::rpc {
class IGiftRpcService;
}

namespace checkout {
class AfterCommitServices;
}

namespace checkout::box {

class TPaymentBoxLink;

//! The till beside the order: branch, box terminal and app id.
struct TIotOrderSource
{
    int BranchNum = 0;
    std::string BranchName;
    std::string DeviceBizTid;
    std::string AppId;
};

//! The order as the device service takes it; only item lines reach "details".
services::json::paybox::TIotOrder BuildIotOrder(const model::TPosOrder &order, const TIotOrderSource &source);

//! The order of an online payment as the device service takes it: as BuildIotOrder, with the
//! payment's app id in the source and the order number as "payment_bill_no".
services::json::paybox::TIotOrder BuildAllpayIotOrder(const model::TPosOrder &order, const TIotOrderSource &source);

//! The upload of a box-mode online sale, on the till's job pool: the order is built once, and
//! every attempt sends it under the payment's order number; three attempts 1000 ms apart.
class TAllpayOrderService
{
public:
    //! False when the pool refused the job.
    static bool Start(core::BackgroundJobs &jobs,
                      std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> gift,
                      std::string bookCode, std::string payOrderNo, const model::TPosOrder &order,
                      const TIotOrderSource &source);
};

//! Uploads the order once; a failure is logged ("[%s]上传失败%s"), never raised.
void UploadIotOrder(const model::TPosOrder &order, const TIotOrderSource &source,
                    services::rpc::IGiftRpcService &service);

struct TBoxReportEnv
{
    TPaymentBoxLink *Link = nullptr;
    //! The till's branch (the biz tid and app id come from the link).
    int BranchNum = 0;
    std::string BranchName;
    //! The partner-platform client; null: the order is not uploaded.
    std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> GiftService;
};

//! A settled order on the box: nothing when payment less manager discount is zero; otherwise the
//! upload, the pay result and, with an Alipay tender, the trade report (`barCode`, `isFace`,
//! `faceToken` from the code or face payment; empty for other tenders).
void ReportSettledOrderToPaymentBox(const model::TPosOrder &order, const std::string &barCode, bool isFace,
                                    const std::string &faceToken, const TBoxReportEnv &env);
//! A failed payment of the order on the box.
void ReportPayResultToPaymentBox(const model::TPosOrder &order, const TBoxReportEnv &env);

//! Registers the settled-order report into the settlement's slot: needed in mode 2 with the box
//! ready and its biz tid known. `current` gives the report's environment, or nothing once the
//! box is gone.
void RegisterPaymentBoxReport(AfterCommitServices &services, std::function<std::optional<TBoxReportEnv>()> current);

//! Starts the trade report of a code payment (`text` the trade data) and returns at once.
void StartQrTradeReport(const std::string &text, platform::paybox::TQrTradeReports &reports);

} // namespace checkout::box
