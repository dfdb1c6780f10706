#include "checkout/online/CustomerScanCode.h"

#include "checkout/online/OnlinePaymentWorker.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "params/payment/AllpayParam.h"
#include "services/allpay/AllpayRpcService.h"

namespace checkout {

bool CreateCustomerScanCode(const params::TOnlinePayServices &services,
                            core::IPrompt &prompt,
                            ICheckoutDevices &devices,
                            model::TPosOrder &order,
                            const std::string &payTypeName)
{
    const std::string mode = services.AlipayType ? services.AlipayType() : std::string();
    if (mode != kCustomerScanMode)
        return true;
    try {
        const auto param = services.AllpayParam ? services.AllpayParam() : params::GetAllpayParam();
        std::unique_ptr<services::json::TAlipayJsonResult> result;
        if (param && !param->AppID.empty() && !param->Secret.empty())
            result = services.Allpay()->PrePayByQrcode(param->AppID, param->Secret, order, payTypeName);
        else
            result = services.Legacy.QrPayByTypeV2(order, payTypeName);
        if (result && result->TradeState) {
            devices.ShowCustomerScreenPayQr(result->PicUrl, payTypeName,
                                            order.OrderPaymentMoney - order.OrderMgrDiscountMoney);
            return true;
        }
        const std::string code = result ? result->AlipayResultCode : std::string();
        const std::string message = result ? result->AlipayResult : std::string("返回结果为null");
        core::LogError(core::Format("在线支付生成支付码失败[%s][%s]", code, message));
        prompt.systemBox("提示", core::Format("在线支付生成支付码失败[%s]", message), core::SystemIcon::Error);
    } catch (const std::exception &e) {
        const std::string text = core::Format("在线支付生成支付码失败[%s]", e.what());
        core::LogError(text);
        prompt.systemBox("提示", text, core::SystemIcon::Error);
    }
    return false;
}

} // namespace checkout
