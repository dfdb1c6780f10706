#include "checkout/box/BoxReports.h"

#include "calc/Predicates.h"
#include "checkout/box/PaymentBoxLink.h"
#include "checkout/settle/AfterCommitServices.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "model/sales.h"
#include "platform/paybox/IotTradeReport.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/PointJobs.h"

#include <cmath>

namespace checkout::box {

namespace pj = services::json::paybox;

pj::TIotOrder BuildIotOrder(const model::TPosOrder &order, const TIotOrderSource &source)
{
    pj::TIotOrder iot;
    iot.BranchNum = source.BranchNum;
    iot.BranchName = source.BranchName;
    iot.OrderNo = order.OrderNo;
    iot.OrderDate = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", order.OrderDate);
    iot.ShiftTableBizday = order.ShiftTableBizDay;
    iot.DeviceBiztid = source.DeviceBizTid;
    iot.AppId = source.AppId;
    iot.OrderTotalMoney = order.OrderPaymentMoney;
    iot.OrderPaymentMoney = order.OrderPaymentMoney;
    iot.OrderDiscountMoney = order.OrderDiscountMoney;
    iot.OrderMgrDiscountMoney = order.OrderMgrDiscountMoney;
    iot.PaymentBillNo = order.TransactionNo.empty() ? order.OrderNo + order.OrderPayNo : order.TransactionNo;
    iot.Details.emplace();
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    const int count = lines ? lines->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        if (line.OrderDetailType != "商品项目")
            continue;
        pj::TIotOrderDetail detail;
        detail.ItemName = line.OrderDetailItem;
        detail.ItemBarcode = line.OrderDetailItemSerialNumber;
        detail.ItemPrice = line.OrderDetailPrice;
        detail.ItemQty = line.OrderDetailAmount;
        iot.Details->push_back(std::move(detail));
    }
    return iot;
}

pj::TIotOrder BuildAllpayIotOrder(const model::TPosOrder &order, const TIotOrderSource &source)
{
    pj::TIotOrder iot = BuildIotOrder(order, source);
    iot.PaymentBillNo = order.OrderNo;
    return iot;
}

bool TAllpayOrderService::Start(core::BackgroundJobs &jobs,
                                std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> gift,
                                std::string bookCode, std::string payOrderNo, const model::TPosOrder &order,
                                const TIotOrderSource &source)
{
    // built here, on the caller's thread, from the order as it is now
    auto iot = std::make_shared<pj::TIotOrder>(BuildAllpayIotOrder(order, source));
    return jobs.Submit("聚合支付订单上传", [gift = std::move(gift), book = std::move(bookCode),
                                            payNo = std::move(payOrderNo), iot](core::JobContext &context) {
        std::unique_ptr<services::rpc::IGiftRpcService> service;
        services::rpc::RunThreeUploadAttempts(context, payNo, [&] {
            if (!service)
                service = gift();
            iot->OrderNo = payNo;
            service->IotOrder(book, *iot);
        });
    });
}

void UploadIotOrder(const model::TPosOrder &order, const TIotOrderSource &source,
                    services::rpc::IGiftRpcService &service)
{
    try {
        const pj::TIotOrder iot = BuildIotOrder(order, source);
        core::LogInfo(core::Format("[%s]开始上传", order.OrderNo));
        service.IotOrder(order.SystemBookCode, iot);
        core::LogInfo(core::Format("[%s]上传成功", order.OrderNo));
    } catch (const std::exception &e) {
        core::LogError(core::Format("[%s]上传失败%s", order.OrderNo, std::string(e.what())));
    }
}

void ReportSettledOrderToPaymentBox(const model::TPosOrder &order, const std::string &barCode, bool isFace,
                                    const std::string &faceToken, const TBoxReportEnv &env)
{
    if (std::fabs(order.OrderPaymentMoney - order.OrderMgrDiscountMoney) < 0.001 || !env.Link)
        return;
    TPaymentBoxLink &link = *env.Link;
    const std::string reference = order.TransactionNo.empty() ? order.OrderNo + order.OrderPayNo : order.TransactionNo;
    try {
        if (env.GiftService) {
            const TIotOrderSource source{env.BranchNum, env.BranchName, link.BizTid(), link.Context().Settings.AppIdB};
            if (auto service = env.GiftService())
                UploadIotOrder(order, source, *service);
        }
        core::LogInfo("order_no:" + order.OrderNo + "; pay_no:" + order.OrderPayNo + "; tranNo:" + order.TransactionNo);
        link.Send(pj::TBCPayRequest::PayResultShowJson(reference, isFace, 1, link.Context()), "pay_result:fail:");
        if (calc::HasPaymentType(order, "支付宝"))
            link.Send(pj::TBCPayRebate::TradeReportJson(barCode, faceToken, reference, isFace ? "face" : "bar_code",
                                                        order.OrderNo),
                      "pay_result:fail:");
    } catch (const std::exception &e) {
        core::LogError(std::string("支付盒子上报错误：") + e.what());
        link.Send(pj::TBCPayRequest::PayResultShowJson(reference, isFace, 2, link.Context()), "pay_result:fail:");
    }
}

void ReportPayResultToPaymentBox(const model::TPosOrder &order, const TBoxReportEnv &env)
{
    if (!env.Link)
        return;
    core::LogInfo("order_no:" + order.OrderNo + "; pay_no:" + order.OrderPayNo);
    env.Link->Send(pj::TBCPayRequest::PayResultShowJson(order.OrderNo + order.OrderPayNo, false, 2,
                                                        env.Link->Context()),
                   "pay_result:fail:");
}

void RegisterPaymentBoxReport(AfterCommitServices &services, std::function<std::optional<TBoxReportEnv>()> current)
{
    services.Register(
        service::ReportSettledOrderToPaymentBox,
        [current](AfterCommitCall &call) {
            if (const std::optional<TBoxReportEnv> env = current())
                ReportSettledOrderToPaymentBox(call.Saved, "", false, "", *env);
            return SlotResult{};
        },
        false,
        [current](const model::TPosOrder &) {
            const std::optional<TBoxReportEnv> env = current();
            const TPaymentBoxLink *link = env ? env->Link : nullptr;
            return link && link->Mode() == 2 && link->Ready() && !link->BizTid().empty();
        });
}

void StartQrTradeReport(const std::string &text, platform::paybox::TQrTradeReports &reports)
{
    reports.Start(text);
}

} // namespace checkout::box
