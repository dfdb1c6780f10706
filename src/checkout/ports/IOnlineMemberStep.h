// The member step of an online settlement: before money moves, the buyer's payment code (and
// the payer id a payment box or palm device sends with it) finds or registers the member, who
// may then pay part of the order with points and the stored-value card, and is offered coupons.
// The online settlement calls it between the code entry and the order preparation; without one
// the settlement goes on with the order as it is.
#pragma once

#include <string>

namespace model {
class TPosOrder;
}

namespace checkout {

struct TOnlineMemberStepInput
{
    //! The order being settled; the step attaches the member and adds its payments and coupons.
    model::TPosOrder &Order;
    //! The payment code as entered; device codes may hold comma-separated parts.
    std::string PayCode;
    //! "微信支付", "支付宝", ... as the code was read.
    std::string PayType;
    //! The code came from the payment box or the palm device.
    bool DeviceCode = false;
    //! The device sent the payer's member identity with the code.
    bool DeviceMember = false;
    //! The payment box's mode for a box code (1 scan or face, 2 face, 3 NFC), else 0.
    int BoxMode = 0;
    //! The settlement was started from the sale screen (not the payment screen).
    bool FromSaleScreen = false;
};

struct TOnlineMemberStepResult
{
    //! 0: the settlement goes on; 2 or 5: it ends with that result (5 keeps the payment screen).
    int End = 0;
    //! The member's card and points paid the whole balance: the settlement reports paid
    //! without an online payment.
    bool PaidByCard = false;
    //! The code and pay type the online payment goes on with (the step splits device parts off
    //! and may re-derive the pay type from the code).
    std::string PayCode;
    std::string PayType;
};

class IOnlineMemberStep
{
public:
    virtual ~IOnlineMemberStep() = default;
    virtual TOnlineMemberStepResult Run(const TOnlineMemberStepInput &input) = 0;
};

} // namespace checkout
