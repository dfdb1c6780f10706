#include "shell/wiring/SaleDeviceWiring.h"

#include "config/Config.h"
#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/drawer_display/CashDrawer.h"
#include "devices/drawer_display/PoleDisplay.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "reports/receipt/OrderLabels.h"
#include "shell/wiring/PayBoxWiring.h"
#include "shell/wiring/AiTeachingWiring.h"

#include <algorithm>
#include <functional>

namespace shell {

namespace {

//! The sale screen's customer screen: the order after each change with the member saving the
//! sale screen computed, and the scale weight, through the second-screen operations (which test
//! the display settings).
class TSaleCustomerScreen final : public sale::ICustomerScreen
{
public:
    explicit TSaleCustomerScreen(platform::display::ICustomerScreenOperations &screen)
        : m_screen(screen)
    {}
    void ShowOrder(const model::TPosOrder *order, double memberSaving) override
    {
        // the screen's own saving estimate marks the lines as the sale screen's does
        m_screen.CustomerScreenShowOrder(const_cast<model::TPosOrder *>(order), false, memberSaving);
    }
    void ShowWeight(double weight) override { m_screen.CustomerScreenShowWeight(weight); }

private:
    platform::display::ICustomerScreenOperations &m_screen;
};

//! The label printer of the printer section: each label prints through the report layer's
//! label path (the brand label printers, else the system printer of that name); its failures
//! reach the screen.
class TLabelPrinter final : public sale::ILabelPrinter
{
public:
    explicit TLabelPrinter(std::function<void(bool)> switchMode)
        : m_switchMode(std::move(switchMode))
    {}
    void PrintItemLabel(const model::TPosOrderDetail &line, int copies) override
    {
        reports::PrintLineLabel(&line, copies);
    }
    void SwitchPrinterMode(bool labels) override
    {
        // Without the device layer the printer's library cannot be reached: a failure, never
        // a switch that silently did not happen.
        if (!m_switchMode)
            throw core::Exception("biz_opos_dll.dll不存在！");
        m_switchMode(labels);
    }

private:
    std::function<void(bool)> m_switchMode;
};

class TSalePoleDisplay final : public sale::IPoleDisplay
{
public:
    TSalePoleDisplay(devices::TPosDisplay &display, std::function<config::TPoleDisplay()> settings)
        : m_display(display)
        , m_settings(std::move(settings))
    {
    }
    void Clear() override
    {
        const config::TPoleDisplay d = Settings();
        if (Open(d))
            m_display.ClearPosDisplay(d);
    }
    void Close() override
    {
        if (!m_open)
            return;
        m_open = false;
        m_display.ClosePosDisplay(Settings());
    }
    int DisplayKind() const override { return Settings().ShowType; }
    void ShowPriceWeight(double price, double amount) override
    {
        model::TPosOrderDetail line;
        Figures(line, price, amount, price * amount);
        const config::TPoleDisplay d = Settings();
        if (Open(d))
            m_display.ShowPosDisplayPriceWeight(d, line, price, amount);
    }
    void ShowMoneyWeight(double money, double amount) override
    {
        model::TPosOrderDetail line;
        Figures(line, 0, amount, money);
        const config::TPoleDisplay d = Settings();
        if (Open(d))
            m_display.ShowPosDisplayMoneyWeight(d, line, money, amount);
    }
    void ShowPriceTotal(double money, double payable) override
    {
        model::TPosOrderDetail line;
        Figures(line, money, 1, money);
        const config::TPoleDisplay d = Settings();
        if (Open(d))
            m_display.ShowPosDisplayMoneyTotal(d, line, money, payable);
    }
    void ShowLine(const model::TPosOrderDetail &line, double payable) override
    {
        const config::TPoleDisplay d = Settings();
        if (!Open(d))
            return;
        switch (d.ShowType) {
        case 1: m_display.ShowPosDisplayPriceWeight(d, line, line.OrderDetailPrice, line.OrderDetailAmount); break;
        case 2: m_display.ShowPosDisplayMoneyWeight(d, line, line.OrderDetailPaymentMoney, line.OrderDetailAmount); break;
        default: m_display.ShowPosDisplayMoneyTotal(d, line, line.OrderDetailPaymentMoney, payable); break;
        }
    }

private:
    config::TPoleDisplay Settings() const
    {
        if (m_settings)
            return m_settings();
        const auto pos = config::GetRetailPosConfig();
        return pos ? pos->PoleDisplay : config::TPoleDisplay{};
    }
    static void Figures(model::TPosOrderDetail &line, double price, double amount, double money)
    {
        line.OrderDetailPrice = price;
        line.OrderDetailAmount = amount;
        line.OrderDetailPaymentMoney = money;
    }
    bool Open(const config::TPoleDisplay &d)
    {
        if (!d.Enabled)
            return false;
        if (!m_open) {
            m_display.OpenPosDisplay(d);
            m_open = true;
        }
        return true;
    }

    devices::TPosDisplay &m_display;
    std::function<config::TPoleDisplay()> m_settings;
    bool m_open = false;
};

} // namespace

TSaleDevicePorts MakeSaleDevicePorts(const config::TConfig *config, const config::TRetailPosConfig *pos,
                                     checkout::box::TPaymentBoxLink *boxLink,
                                     const TSaleRecognitionDevices *recognition,
                                     std::function<void(bool labels)> switchPrinterMode,
                                     platform::display::ICustomerScreenOperations *customerScreen)
{
    TSaleDevicePorts ports;
    if (customerScreen)
        ports.CustomerScreen = std::make_unique<TSaleCustomerScreen>(*customerScreen);
    ports.CustomerScreenOps = customerScreen;
    if (pos && !pos->Printer.LabelWinName.empty())
        ports.LabelPrinter = std::make_unique<TLabelPrinter>(switchPrinterMode);
    if (config && config->DBServer.AlipayBCType >= 1 && boxLink)
        ports.PaymentBox = MakeSalePaymentBox(*boxLink);
    if (config && config->DBServer.EnableAI && recognition) {
        const config::TDBServer &server = config->DBServer;
        ports.AiSettings.AIWeight = server.AIWeight;
        ports.AiSettings.AIRepeatWeight = server.AIRepeatWeight;
        ports.AiSettings.AIWeightEnable = server.AIWeightEnable;
        ports.AiSettings.AICamera = server.AICamera;
        ports.AiSettings.AIX = server.AIX;
        ports.AiSettings.AIY = server.AIY;
        ports.AiSettings.AIWidth = server.AIWidth;
        ports.AiSettings.AIHeight = server.AIHeight;
        ports.AiSettings.AITime = std::max(1, server.AITime);
        TSaleRecognitionDevices devices = *recognition;
        devices.ShowType = server.AIShowType;
        ports.RecognitionServices = std::make_unique<TSaleRecognitionServices>(devices);
        ports.Ui = recognition->Ui;
        if (recognition->Libraries) {
            ports.WmAce = &recognition->Libraries->WmAce();
            ports.SnackDetect = &recognition->Libraries->SnackDetect();
        }
        if (server.AIShowType == "弹窗模式") {
            devices::recognition::TAiPopupEnv popup;
            popup.ProgramDir = recognition->ProgramDir;
            popup.AIType = server.AIType;
            ports.AiPopup = std::make_unique<devices::recognition::TAiItemPopupModel>(std::move(popup));
        }
        if (recognition->Prompt) {
            TAiTeachingDevices teaching;
            teaching.Libraries = recognition->Libraries;
            teaching.Form.Prompt = recognition->Prompt;
            teaching.Form.Scheduler = recognition->Scheduler;
            teaching.Form.ProgramDir = recognition->ProgramDir;
            teaching.Form.TenantCode = recognition->TenantCode;
            teaching.Form.AIX = server.AIX;
            teaching.Form.AIY = server.AIY;
            teaching.Form.AIWidth = server.AIWidth;
            teaching.Form.AIHeight = server.AIHeight;
            ports.ShowAiItemCaptureForm = MakeAiItemCaptureForm(std::move(teaching));
        }
    }
    return ports;
}

void OpenSaleCashDrawer(devices::TCashDrawerDispatch *drawer, const config::TRetailPosConfig *pos)
{
    if (!drawer || !pos) {
        core::LogWarn("打开钱箱：没有钱箱设置");
        return;
    }
    drawer->OpenCashDrawerByBrand(pos->CashDrawer);
}

std::unique_ptr<sale::IPoleDisplay> MakeSalePoleDisplay(devices::TPosDisplay &display,
                                                        std::function<config::TPoleDisplay()> settings)
{
    return std::make_unique<TSalePoleDisplay>(display, std::move(settings));
}

} // namespace shell
