// The devices around an online settlement: the buyer's code from the scan dialog, the payment
// box or the palm device (a cancelled entry puts the box back on the order's page), the box's
// pages of the payment's outcome, and the TaoXianDa order created before an Alipay payment and
// told its result after it. The box hears nothing while it has not reported ready; the palm's
// messages go through the scan dialog, which sends them only to a ready device.
#pragma once

#include "checkout/online/TaoXianDa.h"

#include <functional>
#include <string>

namespace core {
class BackgroundJobs;
}
namespace model {
class TPosOrder;
}
namespace services {
class IPOSOrderService;
}

namespace checkout {

class ICheckoutDevices;
struct TPseudoPayResult;

namespace box {
class TPaymentBoxLink;
}

namespace online {

//! The code the buyer showed and where it came from.
struct TOnlinePayCodeEntry
{
    std::string Code;
    std::string PayType;
    //! The payment box or the palm device delivered it.
    bool FromDevice = false;
    //! The device also identified the payer as a member.
    bool DeviceMember = false;
};

struct TOnlinePayDeviceParts
{
    ICheckoutDevices &Devices;
    //! The payment box; null: none (mode 0).
    box::TPaymentBoxLink *Box = nullptr;
    //! Box mode 3: the card programme is configured (its three ids set; a failure counts as
    //! not configured).
    std::function<bool()> CardProgrammeConfigured = {};
    //! The scan dialog of the order (customer or not, amount); false when it was cancelled.
    std::function<bool(const model::TPosOrder &order, double amount, TOnlinePayCodeEntry &entry)> EnterCode = {};
    //! Box mode 2: the box's payment of the order number; false when it was cancelled.
    std::function<bool(const std::string &boxOrderNo, double amount, TOnlinePayCodeEntry &entry)> EnterBoxCode = {};
    //! Box mode 2: a definite failure on the box (ReportPayResultToPaymentBox); null: nothing.
    std::function<void(const model::TPosOrder &order)> ReportBoxPayResult = {};
    //! Box mode 1, a code not from a device: the paid order uploaded to the device service
    //! (TAllpayOrderService); null: nothing.
    std::function<void(const model::TPosOrder &order, const std::string &origOrderNo)> UploadIotOrder = {};
    //! The tenant's TaoXianDa store is configured (book resource TAOBAO_STOREID).
    std::function<bool()> TaoXianDaStore = {};
    TTaoXianDaTill TaoXianDa = {};
    //! Where the TaoXianDa report runs; null: it is not sent.
    core::BackgroundJobs *Jobs = nullptr;
    //! The customer scans the code the till shows ("顾客扫码"): the dialog gives the pay type the
    //! customer picked and no code.
    bool CustomerScans = false;
};

class TOnlinePayDeviceStep
{
public:
    explicit TOnlinePayDeviceStep(TOnlinePayDeviceParts parts);

    //! Config.xml AlipayBCType of the box (0 without one).
    int BoxMode() const;
    //! Box mode 2 with an amount to pay: the order gets its number before the code is asked.
    bool NumbersBeforeEntry(double amount) const;

    //! The code: the caller's (its pay type from its first two characters when none is given),
    //! else the box's (mode 2) or the scan dialog's; where the customer scans the till's code, the
    //! pay type the caller or the dialog gives. 0: go on with `entry`; 5: the entry was
    //! cancelled or gave no code (the box and the customer screen told; in mode 2
    //! `voidSaved` voids an order saved for the box first). `deviceTakesPayment`: the till's
    //! payment device takes the money itself (the Ruyi device), so a dialog that answers without
    //! a code goes on (as "支付宝" when it names no pay type).
    int EnterCode(const model::TPosOrder &order, const std::string &payType, const std::string &givenCode,
                  double amount, const std::function<void()> &voidSaved, TOnlinePayCodeEntry &entry,
                  bool deviceTakesPayment = false);

    //! Before the snapshot: an Alipay payment of a TaoXianDa store creates its platform order
    //! (the order recalculated); box mode 1 shows the paid page for a code not from a device.
    void BeforePay(model::TPosOrder &order, const std::string &payType, const std::string &code, double amount,
                   bool fromDevice);

    //! The worker's answer: the TaoXianDa report; a definite failure on the box; a payment made
    //! is Confirmed.
    void Result(const model::TPosOrder &order, const std::string &payType, const std::string &origOrderNo,
                const TPseudoPayResult &result, bool fromDevice);

    //! A payment made, by the worker's answer or by the cashier after the appeal: the box's NFC
    //! pages close (mode 3) and the order is uploaded (mode 1, a code not from a device).
    void Confirmed(const model::TPosOrder &order, const std::string &origOrderNo, bool fromDevice);

private:
    bool BoxReady() const;
    void SendBoxCashierClose();

    TOnlinePayDeviceParts m_parts;
};

//! Voids an order saved for its online payment: no payments, the user as payee, `memo`, and the
//! operation log "整单取消" with `logMemo` and the amount.
void VoidOrderSavedForPayment(services::IPOSOrderService &orders, const model::TPosOrder &order,
                              const std::string &payee, const std::string &memo, const std::string &logMemo,
                              double amount);

} // namespace online
} // namespace checkout
