// The weighing dialog of the default scale family: the scale library keeps the port and the
// protocol and posts its readings as messages (5125 to 5132) from its own thread; the dialog
// shows them, computes the money for the unit price, clears the display when the scale falls
// silent, and gives back the weight the cashier accepts. User-interface thread only: the
// library's messages are handed over through the dispatcher.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "devices/vendor/VendorLibraries.h"
#include "devices/weighing/ComCalcWeightModel.h"
#include "platform/Sleeper.h"

#include <memory>
#include <string>

namespace devices {

//! The messages of the scale library.
enum ScaleMessage {
    kScaleWeight = 5125,      //!< kilogram weight
    kScaleStatus = 5126,      //!< status text
    kScaleIndicator = 5127,   //!< 1/2 tare on/off, 3/4 zero on/off (in the character count)
    kScaleLearned = 5128,     //!< full-weight learning step
    kScaleOther = 5129,       //!< another reading
    kScaleOtherQuiet = 5130,  //!< another reading, not marked as data
    kScaleLine = 5131,        //!< a free text line
    kScaleLineMarked = 5132,  //!< a free text line, marked as data
};

enum class DialogKey { F1, F3, F5 };

struct TCalcWeightDevices
{
    TLowScalePletteLibrary Library;
    core::IDispatcher &Dispatcher;
    core::IScheduler &Scheduler;
    core::IPrompt &Prompt;
    platform::ISleeper &Sleeper;
};

class TCalcWeightModel
{
public:
    //! Registers with the library and starts the 700 ms clear timer (the dialog's creation).
    TCalcWeightModel(TCalcWeightDevices devices, std::string port);
    ~TCalcWeightModel();
    TCalcWeightModel(const TCalcWeightModel &) = delete;
    TCalcWeightModel &operator=(const TCalcWeightModel &) = delete;

    double Price = 0;
    double Weight = 0;

    // --- What the view shows --------------------------------------------------------------------
    std::string DisplayText = "0.00"; //!< LEDDisplay
    std::string MoneyText = "0.00";   //!< LEDMoney
    std::string Line1;                //!< Label1
    std::string StatusText;           //!< Label5
    bool TareOn = false;              //!< Label3 green
    bool ZeroOn = false;              //!< Label4 green
    bool KgShown = false;             //!< WTLabel
    bool ReadingShown = false;        //!< Image3
    DialogResult Result = DialogResult::None;
    std::function<void()> Changed;

    //! The dialog is shown: opens the port (the library keeps it).
    void Show();
    void OpenPort();
    void Key(DialogKey key);
    //! One message of the library (on the UI thread).
    void Message(int message, const std::string &chars);
    //! One tick of the 700 ms timer.
    void ClearTick();
    void UpdateMoney();

    void Ok();
    void Cancel();
    void Zero();
    void Tare();
    void Close();

private:
    void Notify();

    TCalcWeightDevices m_devices;
    std::string m_port;
    int m_dataSeen = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    core::IScheduler::TimerId m_timer = 0;
};

} // namespace devices
