// What follows the print of a checkout receipt paid with WeChat Pay: the shell hands the
// receipt printing one hook, so the report layer never reaches the payment services itself.
#pragma once

namespace model {
class TPosOrder;
}

namespace platform::printing {

class IReceiptPrintedHook
{
public:
    virtual ~IReceiptPrintedHook() = default;
    //! Called on the printing thread after the receipt of an order with a "微信支付" payment,
    //! when the branch sends electronic tickets. Must not block and never raises.
    virtual void WechatReceiptPrinted(const model::TPosOrder &order) = 0;
};

} // namespace platform::printing
