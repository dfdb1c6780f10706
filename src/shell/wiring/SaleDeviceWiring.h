// The sale screen's counter devices beside the scale: the pole display over the device layer, the
// payment box over its link, the customer's second screen and the label printer, and the camera
// recognition (its engines, services and result popup). The second screen is the till's own
// window, reached through its operations. The label printer prints through the report layer's
// label path, and its
// mode switch goes to the printer's library through the device layer. The screen calls a device
// only when it is there, and a device is there only when the settings name one.
#pragma once

#include "devices/drawer_display/PoleDisplay.h"
#include "platform/display/CustomerScreen.h"
#include "platform/recognition/RecognitionEngines.h"
#include "devices/recognition/popup/AiItemPopupModel.h"
#include "sale/SalePorts.h"
#include "sale/recognition/RecognitionPorts.h"
#include "shell/wiring/SaleRecognitionWiring.h"

#include <functional>
#include <memory>

namespace config {
class TConfig;
class TRetailPosConfig;
struct TPoleDisplay;
} // namespace config

namespace checkout::box {
class TPaymentBoxLink;
}
namespace devices {
class TCashDrawerDispatch;
}

namespace shell {

struct TSaleDevicePorts
{
    std::unique_ptr<sale::ICustomerScreen> CustomerScreen;
    std::unique_ptr<sale::IPaymentBox> PaymentBox;
    std::unique_ptr<sale::ILabelPrinter> LabelPrinter;
    // --- camera recognition (all null unless EnableAI is on and the devices are given) -------
    std::unique_ptr<sale::IRecognitionServices> RecognitionServices;
    //! The result popup ("弹窗模式" only); its window is made with the screen's view.
    std::unique_ptr<devices::recognition::TAiItemPopupModel> AiPopup;
    platform::recognition::IWmAceEngine *WmAce = nullptr;
    platform::recognition::ISnackDetectEngine *SnackDetect = nullptr;
    core::IDispatcher *Ui = nullptr;
    sale::TRecognitionSettings AiSettings;
    //! The teaching form of a new item (null without a prompt to ask with).
    std::function<void(const model::TPosItem &, const std::string &aiType)> ShowAiItemCaptureForm;
    //! The second screen's operations themselves (the coupons shown to the customer); not owned.
    platform::display::ICustomerScreenOperations *CustomerScreenOps = nullptr;
};

//! The devices the settings name (either may be null: nothing named):
//! - the customer screen over the second-screen operations when they are given (each of them
//!   tests the display settings of the moment);
//! - the payment box over its link when Config.xml's AlipayBCType is 1 or more (connected while
//!   the box is ready);
//! - the label printer when the printer section names one (LabelWinName): its labels print
//!   through reports::PrintLineLabel; its printer-mode switch runs `switchPrinterMode` (null:
//!   the switch fails, the library being out of reach);
//! - the camera recognition when Config.xml's EnableAI is on and `recognition` is given.
TSaleDevicePorts MakeSaleDevicePorts(const config::TConfig *config, const config::TRetailPosConfig *pos,
                                     checkout::box::TPaymentBoxLink *boxLink = nullptr,
                                     const TSaleRecognitionDevices *recognition = nullptr,
                                     std::function<void(bool labels)> switchPrinterMode = {},
                                     platform::display::ICustomerScreenOperations *customerScreen = nullptr);

//! The pole display of the sale screen over the till's one display (`display`, which the
//! checkout shows its amounts on too, and which must outlive the result), with the settings of
//! the moment (`settings`; by default PosConfig.xml's pole display section): opened on its first
//! use, shown nothing while the display is switched off, closed when the screen is left.
std::unique_ptr<sale::IPoleDisplay> MakeSalePoleDisplay(devices::TPosDisplay &display,
                                                        std::function<config::TPoleDisplay()> settings = {});

//! The sale screen's "打开钱箱": the drawer of the settings' cash-drawer section through the
//! till's drawer dispatch; without either nothing opens and a warning says so.
void OpenSaleCashDrawer(devices::TCashDrawerDispatch *drawer, const config::TRetailPosConfig *pos);

} // namespace shell
