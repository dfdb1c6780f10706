/*
 * Tells the platform about an order and about the outcome of its payment through the allpay RPC
 * service. CreateTaoXianDaOrder runs on the caller's thread and moves the platform's discount into
 * the order, so the amounts to pay must be read after it. ReportTaoXianDaPayResult builds its
 * request from the order at once and leaves the sending to a background job. Both take tenant,
 * branch, cashier and the service factory from a TTaoXianDaTill, and the reported refunds share
 * one list of used numbers.
 */
#include "checkout/online/TaoXianDa.h"

#include "checkout/session/CheckoutRegistry.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "model/state.h"
#include "params/items/ItemLookup.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "services/allpay/AllpayRpcService.h"

namespace checkout {

namespace {

// Money goes out in whole fen. The product is rounded, not cut: 0.29 * 100 is a hair below 29 in
// binary and a plain cast would make it 28.
std::int64_t TxdFen(double yuan)
{
    return core::RoundHalfUpToInteger(yuan * 100);
}

} // namespace

TTaoXianDaTill TillTaoXianDa(std::function<std::unique_ptr<services::allpay::IAllpayRpcService>()> allpay)
{
    params::ISessionState &session = params::Session();
    TTaoXianDaTill till;
    till.BookCode = session.BookCode();
    till.BranchNum = session.BranchNum();
    if (const auto user = session.ActiveUser())
        till.CashierNum = user->AppUserName;
    till.MachineId = platform::MachineId();
    till.Allpay = std::move(allpay);
    // The lambda holds nothing of the session and looks the item up at each call. An unknown item,
    // or one without a barcode list, gives an empty text.
    till.ItemBarcode = [](int itemNum) {
        const auto item = params::FindPosItemByNum(itemNum);
        const model::TItemBarArray *bars = item ? item->PeekItemBarList() : nullptr;
        return bars && bars->Count() > 0 ? bars->GetItems(0)->ItemBarCode : std::string();
    };
    return till;
}

bool CreateTaoXianDaOrder(const TTaoXianDaTill &till,
                          model::TPosOrder &order,
                          std::string &error,
                          const std::string &payCode,
                          double amount)
{
    try {
        services::allpay::TTxdOrderRequestJson request;
        request.BranchNum = till.BranchNum;
        request.CashierNum = till.CashierNum;
        request.PayFee = TxdFen(amount);
        request.PayCode = payCode;
        request.MachineId = till.MachineId;
        request.OutOrderId = order.OrderNo;
        model::TPosOrderDetailArray *lines = order.GetPosOrderDetailArray();
        for (int i = 0; i < lines->Count(); ++i) {
            model::TPosOrderDetail &line = *lines->GetItems(i);
            // These lines are left out of the item list, but PayFee is not reduced for them: it
            // comes from the amount the caller passed.
            if (line.GetOrderDetailState()->Code == 8 || line.OrderDetailType == "消费券")
                continue;
            services::allpay::TTxdItemJson item;
            item.ItemNum = line.ItemNum;
            item.ItemName = line.OrderDetailItem;
            item.ItemBarcode = till.ItemBarcode ? till.ItemBarcode(line.ItemNum) : std::string();
            item.ItemPrice = TxdFen(line.OrderDetailPrice);
            item.ItemQty = line.OrderDetailAmount;
            request.Items.push_back(std::move(item));
        }
        const auto answer = till.Allpay()->TxdPosOrderCreate(till.BookCode, request);
        // A missing answer and a non-zero code both end here, before any discount is booked on the
        // order.
        if (!answer || answer->Code != 0) {
            error = answer ? answer->Msg : std::string("返回结果为null");
            return false;
        }
        // The platform answers in fen: a coupon of 300 and a promotion of 200 make a discount of
        // 5.00, so a last payment of 50.00 drops to 45.00 and both order totals rise by 5.00.
        // Without a Result the discount is 0.
        const double discount =
            answer->Result ? static_cast<double>(answer->Result->CouponFee + answer->Result->PromotionFee) / 100.0 : 0;
        order.OrderMgrDiscountMoney += discount;
        order.OrderOnlineDiscount += discount;
        model::TPaymentArray *payments = order.GetPaymentArray();
        if (payments->Count() > 0) {
            model::TPayment &payment = *payments->GetItems(payments->Count() - 1);
            payment.PaymentReceive -= discount;
            payment.PaymentMoney -= discount;
            payment.PaymentPaid -= discount;
            payment.PaymentMemo += ";" + core::Format("淘鲜达优惠[%f]", discount);
        }
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        core::LogError(core::Format("[%s]创单异常[%s]", order.OrderNo, error));
        return false;
    }
}

CheckoutRegistry &TaoXianDaRefundNumbers()
{
    // Created at first use and kept until the program ends, so a second refund of an order in the
    // same run still finds the first one's number.
    static CheckoutRegistry numbers;
    return numbers;
}

services::allpay::TTxdPayRequestJson BuildTaoXianDaPayResult(const TTaoXianDaTill &till,
                                                            CheckoutRegistry &refundNumbers,
                                                            const model::TPosOrder &order,
                                                            const std::string &transactionNo,
                                                            bool success,
                                                            bool refund)
{
    services::allpay::TTxdPayRequestJson request;
    request.OutOrderId = order.OrderNo + order.OrderPayNo;
    request.BranchNum = till.BranchNum;
    request.OperatorNum = till.CashierNum;
    request.AlipayTradeId = transactionNo;
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    // The search runs from the last payment back and stops at the first Alipay one, whose bill
    // number replaces the transactionNo passed in. With no payments, or none by Alipay,
    // transactionNo stays and PayFee keeps its default.
    for (int i = payments ? payments->Count() - 1 : -1; i >= 0; --i) {
        const model::TPayment &payment = *payments->GetItems(i);
        if (payment.PaymentPayBy == "支付宝") {
            request.AlipayTradeId = payment.PaymentBillNo;
            request.PayFee = TxdFen(payment.PaymentMoney);
            break;
        }
    }
    request.PayType = "支付失败";
    // The refund number starts as the order's. If OutOrderId is "A12", the first refund goes out
    // as "A12"; the next one finds that used and gets a suffix. The number is noted as used here,
    // at building, not when the report is sent.
    if (refund) {
        request.OutRefundId = request.OutOrderId;
        request.PayType = "退款成功";
        if (refundNumbers.IsOnlinePayOrderNoUsed(request.OutRefundId))
            request.OutRefundId += refundNumbers.NextOrderNoSuffix();
        refundNumbers.AddUsedOnlinePayOrderNo(request.OutRefundId);
    } else if (success) {
        request.PayType = "支付成功";
    }
    return request;
}

void ReportTaoXianDaPayResult(const TTaoXianDaTill &till,
                              core::BackgroundJobs &jobs,
                              const model::TPosOrder &order,
                              const std::string &transactionNo,
                              bool success,
                              bool refund)
{
    // The request is complete before the job is queued, so the job needs neither the order nor the
    // refund list, and the caller may change or drop the order afterwards.
    TTxdPayResultService::Start(jobs, till.Allpay, till.BookCode,
                                BuildTaoXianDaPayResult(till, TaoXianDaRefundNumbers(), order, transactionNo,
                                                        success, refund));
}

bool TTxdPayResultService::Start(core::BackgroundJobs &jobs,
                                 std::function<std::unique_ptr<services::allpay::IAllpayRpcService>()> allpay,
                                 std::string bookCode,
                                 services::allpay::TTxdPayRequestJson request)
{
    return jobs.Submit("TTxdPayResultService",
                       [allpay = std::move(allpay), bookCode = std::move(bookCode),
                        request = std::move(request)](core::JobContext &) {
                           try {
                               core::LogInfo(core::Format("开始RPC查询淘鲜达订单：%s, %s", request.AlipayTradeId,
                                                          request.OutOrderId));
                               allpay()->TxdPayResult(bookCode, request);
                               core::LogInfo(core::Format("完成RPC查询淘鲜达订单：%s, %s", request.AlipayTradeId,
                                                          request.OutOrderId));
                           } catch (const std::exception &e) {
                               core::LogWarn(std::string("淘鲜达订单失败:") + e.what());
                           }
                       });
}

} // namespace checkout
