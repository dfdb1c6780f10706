// What every scale model does with one reading: a normal reading, a warning (overload or
// underload) that counts towards the alarm beeps, an overload word in the weight cell, and a
// failed reading. The readers of every model share it, so the beeps and the tip behave alike.
#pragma once

#include "core/prompt/IScheduler.h"
#include "platform/Beeper.h"

#include <memory>
#include <optional>
#include <string>

namespace devices {

//! The red tip of an underload, for the models that show it in colour.
inline constexpr const char *kUnderloadTip = "负载，请归零";
inline constexpr const char *kUnderloadRedTip = "<FONT color=\"#FF0000\">负载，请归零</FONT>";
inline constexpr const char *kOverloadTip = "超载，请注意";

//! Indicators a reading sets; an empty one is left as it is.
struct TIndicators
{
    std::optional<bool> Stable;
    std::optional<bool> Zero;
    std::optional<bool> Net;
};

//! The panel a reading lands on.
class IReadingPanel
{
public:
    virtual ~IReadingPanel() = default;
    //! The weight text through the weighing panel's display rules.
    virtual void ShowReadingWeight(const std::string &text) = 0;
    //! A word in the weight cell in place of the number.
    virtual void SetWeightWord(const std::string &word) = 0;
    virtual void SetIndicators(const TIndicators &indicators) = 0;
    virtual void ShowReadingTip(const std::string &text) = 0;
    virtual void SetLastWeight(double weight) = 0;
};

class TReadingOutcomes
{
public:
    TReadingOutcomes(IReadingPanel &panel, platform::IBeeper &beeper, core::IScheduler &scheduler);

    //! The alarm tone: 2800 Hz for VIVA and DIGI_SM, 2500 Hz for the others.
    void SetAlarmFrequency(int hertz) { m_frequency = hertz; }
    int AlarmCount() const { return m_alarmCount; }
    bool AlarmTip() const { return m_alarmTip; }
    //! A new visit: no count, no tip.
    void Reset();

    //! The weight shown, the indicators set, an alarm tip cleared.
    void Normal(const std::string &weightText, const TIndicators &indicators);
    //! Counts one warning reading; the fifth in a row and every fourth after it beep three times.
    void AlarmStep();
    //! The tip shown and kept as an alarm tip, then the alarm step.
    void Warning(const std::string &tip);
    //! A word in the weight cell; with a tip that tip is shown as an alarm tip; the count runs
    //! the alarm step when asked, else starts over.
    void Overload(const std::string &word, const std::string &tip, bool alarmStep);
    //! A reading that could not be taken: the model's warning logged, "0.000" shown.
    void Failed(const std::string &warning);
    //! Clears an alarm tip (a normal reading).
    void ClearAlarmTip();
    //! Three tones of 40 ms, 40 ms apart, on the scheduler.
    void BeepThrice(int hertz);

private:
    IReadingPanel &m_panel;
    platform::IBeeper &m_beeper;
    core::IScheduler &m_scheduler;
    int m_frequency = 2500;
    int m_alarmCount = 0;
    bool m_alarmTip = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace devices
