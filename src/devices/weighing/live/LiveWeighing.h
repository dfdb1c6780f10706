// The sale screen's live weighing: the scale on the shared serial port Comm1 set up when the
// screen is entered, its frames turned into the weighing panel (weight, unit price, total, the
// stable, zero and net indicators), the stable weight read at a weighed entry, the unit price
// sent to the scale, zero and tare, the no-data watchdog and the poll of the polled models.
// User-interface thread only: Comm1 delivers its bytes there and the timers run there.
#pragma once

#include "config/PosConfig.h"
#include "core/TDateTime.h"
#include "core/prompt/IDispatcher.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "devices/connector/SerialControl.h"
#include "devices/weighing/ComCalcWeightModel.h"
#include "devices/weighing/ScaleDecoders.h"
#include "devices/weighing/live/ReadingOutcomes.h"
#include "devices/weighing/live/SerialFrameAssembler.h"
#include "devices/weighing/readers/LibraryScales.h"
#include "platform/Beeper.h"
#include "platform/Sleeper.h"
#include "platform/scale/IScale.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace params {
class ISessionState;
}

namespace devices {

class TClientDataModule;
class TFmeCalcWeight;
class VendorLibraryRegistry;

//! The models the sale screen reads itself: the frames of the shared port, the polled text
//! models of the port control and the scale connector's DIBAL.
enum class LiveModel {
    Viva,
    DigiSm,
    ZqJ7,
    Ds781,
    GlA622,
    AcsA280,
    Haoshun,
    TScale,
    Tcs,
    Acs15AB,
    AcsPc,
    AcsG310,
    AcsG315,
    Dibal,
    Other
};

LiveModel LiveModelOf(const std::string &calcType);

struct TLiveWeighingDevices
{
    TComm1Port &Comm1;
    params::ISessionState &Session;
    core::IPrompt &Prompt;
    platform::IBeeper &Beeper;
    core::IScheduler &Scheduler;
    core::IDispatcher &Dispatcher;
    const core::IClock &Clock;
    //! Lets `delay` pass while readings keep arriving (the message loop runs meanwhile).
    std::function<void(std::chrono::milliseconds)> Wait;
    //! The port control and the scale connector socket of the polled models; without it those
    //! models give no reading.
    TClientDataModule *Module = nullptr;
    //! The default scale family's library: its frame reads the models the screen does not read
    //! itself, and it zeroes and tares them.
    VendorLibraryRegistry *Libraries = nullptr;
    //! The pause after the library opens its port; unset: `Wait`.
    platform::ISleeper *Sleeper = nullptr;
};

//! The models the sale screen reads through a scale library of their own (not the default
//! family's frame); nothing for the others.
std::optional<LibraryModel> SaleLibraryModelOf(const std::string &calcType);

//! TScale's text: the last line of exactly 18 characters (searching backwards). Nothing for a
//! blank text or when no line has that length.
struct TTScaleLine
{
    bool Overload = false;  //!< the line holds "-OL-"
    bool Underload = false; //!< the line holds "-UL-"
    TScaleTextReading Text;
};
std::optional<TTScaleLine> ParseTScaleLines(std::string_view text);


//! A reading older than this (or than three polls of a polled scale) is no longer stable.
inline constexpr std::chrono::milliseconds kReadingFreshFor{1000};

class TLiveWeighing final : public platform::scale::IScale, private IReadingPanel
{
public:
    TLiveWeighing(TLiveWeighingDevices devices, TWeighingRules rules);
    ~TLiveWeighing() override;
    TLiveWeighing(const TLiveWeighing &) = delete;
    TLiveWeighing &operator=(const TLiveWeighing &) = delete;

    // --- IScale -------------------------------------------------------------------------------
    bool Enabled() const override { return m_scale.Enabled; }
    bool DirectShow() const override { return m_scale.DirectShow; }
    bool ContinuationWay() const override { return m_continuation; }
    void SetContinuationWay(bool on) override { m_continuation = on; }
    double ReadWeightNow() override;
    void SetUnitPrice(double price) override;
    bool WeightChanged() const override { return m_weightChanged; }
    void SetWeightChanged(bool changed) override { m_weightChanged = changed; }
    void SetHost(platform::scale::IScaleHost *host) override { m_host = host; }
    void Enter() override;
    void Leave() override;
    void ShowWeight(const std::string &text) override;
    double ContinuousWeight() const override { return m_continuous; }
    void SetContinuousWeight(double weight) override { m_continuous = weight; }
    void Zero() override;
    void Tare() override;
    platform::scale::TWeighPanel Panel() const override;
    void SetPanelListener(std::function<void()> listener) override { m_listener = std::move(listener); }

    // --- for the close of the main window and the tests ---------------------------------------
    //! The watchdog and the poll stop (the port stays as it is).
    void StopTimers();
    //! True when the command went out or the port is free ("NULL" counts as sent).
    bool SendToScalePort(std::string_view bytes);
    //! What arrived on the port (the receive handler).
    void Receive(const std::string &bytes);
    const config::TSCalc &Settings() const { return m_scale; }
    double LastWeight() const { return m_lastWeight; }
    int AlarmCount() const { return m_outcomes.AlarmCount(); }
    bool TimersRunning() const { return m_watchdog != 0 || m_poll != 0 || m_pollRead != 0; }
    //! Received bytes that wait for the rest of their frame.
    std::size_t PendingBytes() const { return m_assembler ? m_assembler->Buffer().size() : 0; }
    //! The receive handler is bound to the port.
    bool Attached() const { return m_attached; }
    //! The default scale family's frame, once a screen entry needed it.
    TFmeCalcWeight *LowScaleFrame() const { return m_lowScaleFrame.get(); }
    //! A library model refused its opening (SMART-A180, ETSA-15): the rest of the sale screen's
    //! enter step is skipped for this visit.
    bool EnterStepEnded() const override { return m_enterEnded; }
    //! PS1X read only at item entry for this tenant.
    bool PsDirectRead() const { return m_psDirectRead; }
    //! The Bizerba library is busy (a print): the poll skips its ticks meanwhile.
    void SetBizerbaBusy(bool busy) { m_bizerbaBusy = busy; }

private:
    // IReadingPanel
    void ShowReadingWeight(const std::string &text) override { ShowWeight(text); }
    void SetWeightWord(const std::string &word) override;
    void SetIndicators(const TIndicators &indicators) override;
    void ShowReadingTip(const std::string &text) override;
    void SetLastWeight(double weight) override { m_lastWeight = weight; }

    void ReadSettings();
    bool OpenPort();
    void StartTimers();
    void WatchdogTick();
    void PollTick();
    bool SetUpControl(int defaultPort);
    void SetUpConnector();
    void EnterLowScaleFrame();
    void RestartPoll();
    void PollTcs(const std::string &text);
    void PollTScale(const std::string &text);
    void PollAcs15AB(const std::string &text);
    void PollAcsPc(const std::string &text);
    void PollAcsG310(const std::string &text);
    void ReadAcsG315();
    void PollDibal();
    //! The models read through their own libraries.
    void EnterLibrary();
    void StartLibraryPoll();
    void LibraryPollTick();
    void LibraryReading(const TLibraryReading &r);
    void LibraryFailed(const TLibraryReading &r);
    //! The library raised: logged with the model's own text for that where it has one.
    void LibraryRaised(const TLibraryReading &r);
    void LibraryFailure(const std::string &text, const TLibraryReading &r);
    void SendPs1Price(double price, int attempt);
    //! A negative weight shown, then the underload tip and the alarm step.
    void Underload(const std::string &weightText);
    //! True when the command went to the model's own channel (port control or connector).
    bool SendToModel(std::string_view bytes);
    void SendRepeated(std::string bytes, int attempt);
    void SendPriceFrame(double price);
    void Notify();
    void Arrived();
    std::chrono::milliseconds FreshLimit() const;
    bool Fresh() const;
    bool IsStable() const { return m_weightStable && !m_outOfRange && Fresh(); }
    double CellWeight() const;
    //! A weight or total outside the money range: "超重", not stable, no total.
    void OutOfRange(const std::string &text);
    void FeedRecognition(double weight, bool stable);
    std::string SelectedItemText() const;
    void FocusInput();

    //! The overload and underload words of VIVA and DIGI_SM; true when the frame was one.
    bool FrameWord(const TFrameReading &r);
    //! A normal VIVA or DIGI_SM reading.
    void NormalFrame(double weight, bool stable);
    void ReceiveViva(const std::string &frame);
    void ReceiveDigiSm(const std::string &frame);
    void ReceiveZqJ7(const std::string &frame);
    void ReceiveDs781(const std::string &frame);
    //! A reading with its own stable, zero, net and out-of-range flags (DS-781, ACS-A280); a
    //! negative weight out of range shows the given word.
    void ShowFlaggedReading(const TScaleReading &r, const char *negativeOutOfRange);
    void ReceiveGlA622(const std::string &frame);
    void ReceiveHaoshun(const TSerialFrameAssembler::TResult &result);
    void ReceiveAcsA280(const std::string &bytes);

    TLiveWeighingDevices m_dev;
    TWeighingRules m_rules;
    TReadingOutcomes m_outcomes;
    config::TSCalc m_scale;
    LiveModel m_model = LiveModel::Other;
    std::optional<TSerialFrameAssembler> m_assembler;
    platform::scale::IScaleHost *m_host = nullptr;
    std::function<void()> m_listener;
    platform::scale::TWeighPanel m_panel;

    bool m_continuation = false;
    double m_continuous = 0;
    bool m_weightChanged = true;
    double m_lastWeight = -10;
    bool m_weightStable = false;
    //! The last reading (or the unit price) gave a weight or total outside the money range.
    bool m_outOfRange = false;
    bool m_haveReading = false;
    core::TDateTime m_readingAt;
    bool m_scaleIdle = true;
    int m_negativeCount = 0;
    bool m_tareSet = false;
    bool m_glWarned = false;
    bool m_attached = false;
    core::IScheduler::TimerId m_watchdog = 0;
    core::IScheduler::TimerId m_poll = 0;
    core::IScheduler::TimerId m_staleCheck = 0;
    //! The read that follows an ACS_G315 request.
    core::IScheduler::TimerId m_pollRead = 0;
    std::unique_ptr<TFmeCalcWeight> m_lowScaleFrame;
    std::optional<LibraryModel> m_library;
    TFailureLog m_failures;
    bool m_psDirectRead = false;
    bool m_bizerbaBusy = false;
    bool m_enterEnded = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace devices
