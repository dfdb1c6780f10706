// The devices a checkout reaches: the cash drawer, the customer pole display and the customer
// second screen. The shell wires them to the device layer with the till's PosConfig.xml
// sections; a device that is not configured does nothing. Every call runs on the
// user-interface thread and may raise what the device raises.
#pragma once

#include <string>

namespace model {
class TPosOrder;
}

namespace checkout {

class ICheckoutDevices
{
public:
    virtual ~ICheckoutDevices() = default;

    //! Opens the drawer by the configured brand.
    virtual void OpenCashDrawer() = 0;
    //! The amount due on the pole display.
    virtual void ShowTotal(double amountDue) = 0;
    //! The change on the pole display.
    virtual void ShowChange(double change) = 0;
    //! The change with the amount the customer handed over.
    virtual void ShowPaidChange(double change, double received) = 0;
    //! The pole display's type as the device settings name it ("ACS-A280", "COM3", ...); empty
    //! when none is known.
    virtual std::string PoleDisplayType() const { return {}; }
    //! The order on the customer second screen (nothing until that screen is built).
    virtual void CustomerScreenShowOrder(const model::TPosOrder &) {}
    //! The member card paying on the second screen: its printed number, the holder's phone,
    //! the card user number and the balance (nothing until that screen is built).
    virtual void CustomerScreenShowCard(const std::string & /*printedNum*/,
                                        const std::string & /*phone*/,
                                        int /*cardUserNum*/,
                                        double /*balance*/)
    {}
    //! The second screen back to its idle pictures.
    virtual void ReshowCustomerScreen() {}
    //! The evaluation picture on the second screen, and its pay panel hidden again.
    virtual void ShowCustomerEvaluation() {}
    virtual void HideCustomerPayPanel() {}
    //! The second screen asks the customer for the pay code of the amount.
    virtual void ShowCustomerScreenPayPrompt(const std::string & /*payType*/, double /*amount*/) {}
    //! The QR code the customer scans: the picture's address (the screen fetches it), the pay
    //! type and the amount.
    virtual void ShowCustomerScreenPayQr(const std::string & /*pictureUrl*/,
                                         const std::string & /*payType*/,
                                         double /*amount*/)
    {}
    //! A line of the payment's progress on the second screen ("支付成功", "支付失败", ...).
    virtual void ShowCustomerScreenPayState(const std::string & /*text*/) {}
};

} // namespace checkout
