// The operations through which every screen of the till drives the customer second screen.
// Each tests the customer-display settings first, so a till with a pole display, or with no
// display at all, calls them freely: they then do nothing. None raises into its caller: a
// failure inside the screen is logged and the caller's work (a payment, a card issue) goes on.
// User-interface thread only.
#pragma once

#include "core/TDateTime.h"

#include <string>

namespace model {
class TPosOrder;
class TTicketSendDetailArray;
} // namespace model

namespace platform::display {

class ICustomerScreenOperations
{
public:
    virtual ~ICustomerScreenOperations() = default;

    //! Shows the window when it is hidden; reloads new carousel pictures.
    virtual void CustomerScreenShow() = 0;
    //! The window at its configured place (unless fixed), shown again.
    virtual void CustomerScreenReshow() = 0;
    //! The carousel stopped and the window hidden.
    virtual void CustomerScreenHide() = 0;
    //! The order (null: the empty screen), with its tenders or not, and the member saving. The
    //! screen's saving estimate marks the order's lines as the sale screen's own does.
    virtual void CustomerScreenShowOrder(model::TPosOrder *order, bool showPayments, double estimatedDiscount) = 0;
    virtual void CustomerScreenShowWeight(double weight) = 0;
    //! The picture asking for a payment code, for ten seconds.
    virtual void CustomerScreenShowPayRequest() = 0;
    //! 1 success, 2 failure (five seconds each); any other value hides the prompt.
    virtual void CustomerScreenShowPayResult(const model::TPosOrder *order, int result) = 0;
    //! The evaluation picture until hidden.
    virtual void CustomerScreenShowEvaluation() = 0;
    virtual void CustomerScreenHidePayPrompt() = 0;
    //! The member card read; the card user number is not shown. Always true.
    virtual bool CustomerScreenShowCard(const std::string &cardNo,
                                        const std::string &phone,
                                        const std::string &cardUserNum,
                                        double balance,
                                        double points,
                                        double presentMoney) = 0;
    //! The QR code to pay `amount` with the pay type, fetched from `url`.
    virtual void CustomerScreenShowPayCode(const std::string &url, const std::string &payTypeName, double amount) = 0;
    //! The QR code of an online order's supplementary payment, from a picture file.
    virtual void CustomerScreenShowSupplementCode(const std::string &file, double amount) = 0;
    //! False while the till is locked ("暂停收银"), true again when unlocked.
    virtual void CustomerScreenSetCashierActive(bool active) = 0;
    virtual void CustomerScreenShowCoupons(const model::TTicketSendDetailArray &coupons) = 0;
    virtual void CustomerScreenShowMemberCheck(const std::string &name,
                                               const std::string &phone,
                                               const std::string &sex,
                                               core::TDateTime birthday) = 0;
    //! Back to the carousel with the empty order.
    virtual void CustomerScreenReset() = 0;
};

//! A till without a second screen (and the base of a screen that acts on a few calls only).
class TNoCustomerScreen : public ICustomerScreenOperations
{
public:
    void CustomerScreenShow() override {}
    void CustomerScreenReshow() override {}
    void CustomerScreenHide() override {}
    void CustomerScreenShowOrder(model::TPosOrder *, bool, double) override {}
    void CustomerScreenShowWeight(double) override {}
    void CustomerScreenShowPayRequest() override {}
    void CustomerScreenShowPayResult(const model::TPosOrder *, int) override {}
    void CustomerScreenShowEvaluation() override {}
    void CustomerScreenHidePayPrompt() override {}
    bool CustomerScreenShowCard(const std::string &, const std::string &, const std::string &, double, double,
                                double) override
    {
        return true;
    }
    void CustomerScreenShowPayCode(const std::string &, const std::string &, double) override {}
    void CustomerScreenShowSupplementCode(const std::string &, double) override {}
    void CustomerScreenSetCashierActive(bool) override {}
    void CustomerScreenShowCoupons(const model::TTicketSendDetailArray &) override {}
    void CustomerScreenShowMemberCheck(const std::string &, const std::string &, const std::string &,
                                       core::TDateTime) override
    {}
    void CustomerScreenReset() override {}
};

} // namespace platform::display
