// The serial weighing dialog's model: opens the connection of the configured scale model on the
// shared scale port Comm1, sends the unit price and the start command where the model needs
// them, turns what the scale sends into the weight, the money and the three lamps (stable, net,
// zero), forwards zero and tare to the scale and gives back the weight the cashier accepts.
// User-interface thread only: Comm1 delivers its bytes there, the timers run there.
#pragma once

#include "config/PosConfig.h"
#include "core/prompt/IDispatcher.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "core/TDateTime.h"
#include "devices/connector/SerialControl.h"
#include "devices/weighing/readers/LibraryScales.h"
#include "devices/weighing/live/SerialFrameAssembler.h"
#include "platform/Beeper.h"
#include "platform/Sleeper.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace devices {

class TClientDataModule;
class TScaleSocket;
class VendorLibraryRegistry;
struct TScaleReading;

//! What the weighing dialogs ask of the till's session; the defaults read the session's sale
//! parameters, rights and operation log.
struct TWeighingRules
{
    //! Weighed lines round to the jiao.
    std::function<bool()> WeighItemRound;
    //! Weighed lines are cut to the fen (the sale parameters' ItemRoundToFen).
    std::function<bool()> ItemRoundToFen;
    std::function<bool(const std::string &resource, const std::string &action)> HasPrivilege;
    //! The operation log "去皮" with the weight before taring as its money.
    std::function<void(double weightBefore)> WriteTareLog;
    //! The same log with the number of the order on the screen (the sale screen's tare).
    std::function<void(const std::string &orderNo, double weightBefore)> WriteOrderTareLog;
    //! The till's tenant is one whose PS1X scale the dialog does not poll.
    std::function<bool()> PsNoPoll;

    //! The total of a weight at a unit price as the weighing panels show it: rounded to the jiao
    //! or cut to the fen as the rules say. Nothing when the weight, the price or the total is
    //! outside the till's money range (NaN and infinity included): such a reading shows "超重"
    //! and is never stable or priced.
    std::optional<double> WeighedTotal(double weight, double price) const;

    static TWeighingRules FromSession();
};

//! The scales whose readings the dialog drives itself: from the bytes they send on Comm1, or by
//! polling the port control, the scale connector or the weight service.
enum class ScaleReader {
    Viva,
    DigiSm,
    ZqJ7,
    Cl5000,
    Haoshun,
    Ind231,
    Ds781,
    AcsA280,
    TScale,
    Tcs,
    RB1900,
    AcsPc,
    Acs15AB,
    AcsG310,
    TBMT2K,
    AcsL,
    Dibal,
    //! Read through the model's own library (LibraryModelOf names which).
    Library
};

//! The reader of a model: a model the dialog opens as VIVA reads as VIVA.
ScaleReader ReaderOf(const std::string &calcType);

//! Opens the port control of a polled model unless it is open: the port is the whole number of
//! `port` (none, or 0: `defaultPort`). False when it cannot open: the control is left closed, the
//! opening box shown and the failure logged at ERROR.
bool OpenScaleControl(TClientDataModule &module, const std::string &port, int defaultPort, core::IPrompt &prompt);

//! RB_1900's zero and tare commands, written to the port control.
void RB1900Zero(TClientDataModule &module);
void RB1900Tare(TClientDataModule &module);

enum class Lamp { Off, On, Black };

enum class DialogResult { None, Ok, Cancel };

struct TComCalcWeightDevices
{
    TComm1Port &Comm1;
    core::IDispatcher &Dispatcher;
    core::IScheduler &Scheduler;
    core::IPrompt &Prompt;
    platform::IBeeper &Beeper;
    platform::ISleeper &Sleeper;
    //! The port control, the scale connector and the weight service of the polled models;
    //! without it those models give no reading.
    TClientDataModule *Module = nullptr;
    //! The scale libraries of the models read through them; without it those give no reading.
    VendorLibraryRegistry *Libraries = nullptr;
    //! The failure log's clock; unset: the wall clock.
    const core::IClock *Clock = nullptr;
};

//! The bound of the receive buffer: beyond it the oldest bytes are dropped.
inline constexpr std::size_t kRxBufferLimit = 4096;
//! Repeated scale commands are sent at most this often, 100 ms apart.
inline constexpr int kCommandAttempts = 10;

class TComCalcWeightModel
{
public:
    //! Opens the connection (the dialog's creation).
    TComCalcWeightModel(TComCalcWeightDevices devices, config::TSCalc scale, TWeighingRules rules);
    ~TComCalcWeightModel();
    TComCalcWeightModel(const TComCalcWeightModel &) = delete;
    TComCalcWeightModel &operator=(const TComCalcWeightModel &) = delete;

    double Price = 0;
    double Weight = 0;
    bool StartPending = false;
    bool TareToggle = false;
    std::string RxBuffer;
    bool Stable = false;
    int NegativeCount = 0;
    double LastWeight = 0;
    bool CancelNeedsDeleteRight = false;

    // --- What the view shows --------------------------------------------------------------------
    std::string PriceText = "0.00";
    std::string WeightText = "0.000";
    std::string MoneyText = "0.00";
    Lamp StableLamp = Lamp::Off;
    Lamp NetLamp = Lamp::Off;
    Lamp ZeroLamp = Lamp::Off;
    DialogResult Result = DialogResult::None;
    //! Called after every change of what the view shows.
    std::function<void()> Changed;

    const config::TSCalc &Scale() const { return m_scale; }
    ScaleReader Reader() const { return m_reader; }
    //! The connection was opened (or found open) and the model's reading started.
    bool Reading() const { return m_reading; }

    //! The VIVA price frame, before the dialog is shown.
    void SendPrice();
    //! The dialog is shown.
    void Show();
    //! True when the bytes were queued on Comm1 (or Comm1 is free, so nothing is sent).
    bool SendCommand(std::string_view bytes);
    //! Shows a reading given as text; the money follows. False when the weight is beyond any
    //! scale (the label shows "超重", the reading is not stable and nothing is priced).
    bool ShowWeight(const std::string &text);
    //! What Comm1 delivered (the receive handlers).
    void Receive(const std::string &bytes);

    void Ok();
    void Cancel();
    //! False when the dialog may not close (the cashier lacks the delete right).
    bool CloseQuery();
    void Zero();
    void Tare();
    //! Timers stopped, the receive handler detached (the dialog closes).
    void Close();

private:
    void Open();
    void OpenFailed(const std::exception &e);
    void StartReading();
    void StartTimerTick();
    void ZqPollTick();
    //! The polled models: their connection, their poll and one tick of it.
    void OpenPolled();
    void StartPoll();
    void PollTick();
    void PollControlText(const std::string &text);
    void PollTScale(const std::string &text);
    void PollTcs(const std::string &text);
    void PollAcsL();
    void PollDibal();
    //! The models read through their own libraries.
    void OpenLibrary();
    void StartLibraryPoll();
    void LibraryTick();
    void LibraryReading(const TLibraryReading &r);
    void LibraryFailed(const TLibraryReading &r);
    //! RONGTA and BARSIT-15A: a negative or overloaded weight darkens all lamps.
    void DarkOrStandard(const TScaleReading &r);
    //! The standard handling of a decoded reading.
    void StandardReading(const TScaleReading &r);
    //! A reading that failed: logged, "0.000" shown, not stable.
    void FailedReading(bool lastWeightInvalid = true);
    //! A reading came: it stays stable only for as long as it is fresh.
    void Fresh();
    //! ACS_L's zero or tare with the poll stopped around it.
    void PausedForCommand(void (*command)(TScaleSocket &));
    bool SendRepeated(std::string_view bytes, const char *what);
    void NegativeReading(int frequency = 2500);
    void Notify();
    void SetWeightLabel(const std::string &text);
    void Append(const std::string &bytes);
    //! The first `marker` among the last `window` bytes of RxBuffer once it holds `minimum`.
    std::size_t FindMarker(char marker, std::size_t minimum, std::size_t window) const;

    void ReceiveViva();
    void ReceiveDigiSm(const std::string &bytes);
    void ReceiveZqJ7();
    void ReceiveCl5000();
    void ReceiveHaoshun();
    void ReceiveInd231();
    void ReceiveDs781();
    void ReceiveAcsA280(const std::string &bytes);

    TComCalcWeightDevices m_devices;
    config::TSCalc m_scale;
    TWeighingRules m_rules;
    ScaleReader m_reader;
    bool m_reading = false;
    bool m_handlerAttached = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    //! DIGI_SM keeps its last frame: a frame found again there is no new reading.
    std::optional<TSerialFrameAssembler> m_digiFrames;
    core::IScheduler::TimerId m_startTimer = 0;
    core::IScheduler::TimerId m_pollTimer = 0;
    core::IScheduler::TimerId m_staleTimer = 0;
    //! The failure of the last poll, logged once while it lasts.
    std::string m_pollError;
    std::optional<LibraryModel> m_library;
    TFailureLog m_failures;
};

} // namespace devices
