// The second screen's operations over the one screen model and window of the process, each
// behind its customer-display gate of PosConfig.xml's PoleDisplay section.
#pragma once

#include "devices/second_screen/SecondScreenModel.h"
#include "platform/display/CustomerScreen.h"

#include <string>

namespace config {
struct TPoleDisplay;
}

namespace devices::second_screen {

//! What the operations need of the window.
class ISecondScreenWindow
{
public:
    virtual ~ISecondScreenWindow() = default;
    virtual bool Showing() const = 0;
    //! Shows the hidden window as a normal one (not kept on top): placed, the frame initialised
    //! and entered.
    virtual void ShowScreen() = 0;
    //! The configured top, left, height and width.
    virtual void PlaceConfigured() = 0;
    //! Repainted and shown as a normal window.
    virtual void ShowAgain() = 0;
    virtual void HideScreen() = 0;
    //! The frame's size now (the window without its tip line).
    virtual int FrameWidth() const = 0;
    virtual int FrameHeight() const = 0;
};

//! "iSmart", "HuiH_iSmart", "DIGI_RM5800" and "自定义": the display types that are a second
//! screen.
bool IsSecondScreenType(const std::string &port);
//! Enabled with one of the second-screen types.
bool SecondScreenEnabled(const config::TPoleDisplay &display);
//! The main window shows the screen when it first prepares the sale screen: Enabled with
//! "自定义", "iSmart" or "DIBAL CS-1000".
bool ShowsSecondScreenAtSale(const config::TPoleDisplay &display);

class TCustomerScreenOperations final : public platform::display::ICustomerScreenOperations
{
public:
    //! Both outlive the operations.
    TCustomerScreenOperations(TSecondScreenModel &model, ISecondScreenWindow &window);

    void CustomerScreenShow() override;
    void CustomerScreenReshow() override;
    void CustomerScreenHide() override;
    void CustomerScreenShowOrder(model::TPosOrder *order, bool showPayments, double estimatedDiscount) override;
    void CustomerScreenShowWeight(double weight) override;
    void CustomerScreenShowPayRequest() override;
    void CustomerScreenShowPayResult(const model::TPosOrder *order, int result) override;
    void CustomerScreenShowEvaluation() override;
    void CustomerScreenHidePayPrompt() override;
    bool CustomerScreenShowCard(const std::string &cardNo,
                                const std::string &phone,
                                const std::string &cardUserNum,
                                double balance,
                                double points,
                                double presentMoney) override;
    void CustomerScreenShowPayCode(const std::string &url, const std::string &payTypeName, double amount) override;
    void CustomerScreenShowSupplementCode(const std::string &file, double amount) override;
    void CustomerScreenSetCashierActive(bool active) override;
    void CustomerScreenShowCoupons(const model::TTicketSendDetailArray &coupons) override;
    void CustomerScreenShowMemberCheck(const std::string &name,
                                       const std::string &phone,
                                       const std::string &sex,
                                       core::TDateTime birthday) override;
    void CustomerScreenReset() override;

private:
    enum class TGate { None, Enabled, EnabledAndType };
    //! Runs `work` when the gate is open; a failure is logged, never raised.
    template <class Work>
    void Run(const char *name, TGate gate, Work &&work);

    TSecondScreenModel &m_model;
    ISecondScreenWindow &m_window;
};

} // namespace devices::second_screen
