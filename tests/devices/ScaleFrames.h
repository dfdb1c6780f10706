// Frames as the self-sending serial scales write them, and a screen that records what the sale
// screen's scale tells it, for the tests of the scale readers.
#pragma once

#include "config/PosConfig.h"
#include "platform/scale/IScale.h"
#include "support/DeviceSettings.h"

#include <memory>

#include <string>
#include <vector>

namespace devices::testframes {

//! Device settings with the scale shown on the sale screen, polled every 200 ms.
inline std::shared_ptr<config::TRetailPosConfig> LiveScaleSettings(const std::string &model,
                                                                   const std::string &port,
                                                                   bool directShow = true,
                                                                   bool downPrice = false)
{
    auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    pos->SCalc.Enabled = true;
    pos->SCalc.DirectShow = directShow;
    pos->SCalc.DownPrice = downPrice;
    pos->SCalc.CalcType = model;
    pos->SCalc.Port = port;
    pos->SCalc.Interval = 200;
    return pos;
}

//! VIVA: 26 bytes ending with ETX; the status byte 21 before it, five weight positions.
inline std::string VivaFrame(char status, const std::string &weight)
{
    return std::string(4, 'x') + status + "0" + weight + std::string(14, '0') + "\x03";
}
//! DS-781: 37 bytes ending with LF.
inline std::string Ds781Frame(char status, const char *weight)
{
    std::string f = std::string("\x02") + status + "  " + weight + "  00.000";
    f.resize(36, ' ');
    return f + "\n";
}
//! ZQ_J7: 16 bytes ending with EOT.
inline std::string ZqFrame(char status, char sign, const char *weight)
{
    return std::string("\x01\x01\x02") + status + sign + weight + "kg\r\n\x04";
}
//! DIGI_SM: 62 bytes from STX.
inline std::string DigiFrame(const char *weight)
{
    return "\x02" + std::string(55, '0') + weight + "\x03";
}

class RecordingScaleHost final : public platform::scale::IScaleHost
{
public:
    void ShowTip(const std::string &text) override { tips.push_back(text); }
    void FocusInput() override { ++focus; }
    std::string SelectedLineItemText() override { return item; }
    std::string CurrentOrderNo() override { return orderNo; }
    bool CheckoutRunning() override { return checkout; }
    void ShowWeightOnCustomerScreen(double weight) override { customer.push_back(weight); }
    void RecognizeOnWeight(double) override { ++recognized; }
    void ClearRecognitionOnEmptyPlatter() override {}
    bool IsRecognitionWeightFeedActive() override
    {
        ++feedAsks;
        return feedActive;
    }
    void FeedRecognitionWeight(const platform::scale::TRecognitionWeight &weight) override { feeds.push_back(weight); }

    std::vector<std::string> tips;
    int focus = 0;
    std::string item = "苹果";
    std::string orderNo = "P0001";
    bool checkout = false;
    std::vector<double> customer;
    int recognized = 0;
    int feedAsks = 0;
    bool feedActive = false;
    std::vector<platform::scale::TRecognitionWeight> feeds;
};

} // namespace devices::testframes
