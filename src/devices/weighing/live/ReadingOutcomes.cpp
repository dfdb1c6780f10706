/*
 * Turns one scale reading's result into calls on the panel, beeper and log. Warnings and overloads
 * share a counter and a tip flag, which a normal reading resets; a failed reading leaves both as
 * they were.
 */
#include "devices/weighing/live/ReadingOutcomes.h"

#include "core/Logging.h"

namespace devices {

using namespace std::chrono_literals;

TReadingOutcomes::TReadingOutcomes(IReadingPanel &panel, platform::IBeeper &beeper, core::IScheduler &scheduler)
    : m_panel(panel)
    , m_beeper(beeper)
    , m_scheduler(scheduler)
{
}

void TReadingOutcomes::Reset()
{
    m_alarmCount = 0;
    m_alarmTip = false;
}

void TReadingOutcomes::ClearAlarmTip()
{
    // Only a tip raised by Warning or Overload is blanked, so other text in the tip area survives
    // normal readings.
    if (!m_alarmTip)
        return;
    m_alarmTip = false;
    m_panel.ShowReadingTip("");
}

void TReadingOutcomes::Normal(const std::string &weightText, const TIndicators &indicators)
{
    m_alarmCount = 0;
    m_panel.ShowReadingWeight(weightText);
    m_panel.SetIndicators(indicators);
    ClearAlarmTip();
}

void TReadingOutcomes::BeepThrice(int hertz)
{
    // The pauses run on the scheduler: the user-interface thread never sleeps for a tone.
    m_beeper.Beep(hertz, 40ms);
    // The delayed tones hold only a weak token, so one that fires after this object is destroyed
    // does nothing.
    const std::weak_ptr<int> alive = m_alive;
    for (const auto delay : {80ms, 160ms})
        m_scheduler.After(delay, [this, alive, hertz] {
            if (alive.lock())
                m_beeper.Beep(hertz, 40ms);
        });
}

void TReadingOutcomes::AlarmStep()
{
    if (m_alarmCount < 4) {
        ++m_alarmCount;
        return;
    }
    BeepThrice(m_frequency);
    // Readings one to four raise the count to 4; the fifth beeps and leaves 1, so the ninth beeps
    // next.
    m_alarmCount -= 3;
}

void TReadingOutcomes::Warning(const std::string &tip)
{
    m_panel.ShowReadingTip(tip);
    m_alarmTip = true;
    AlarmStep();
}

void TReadingOutcomes::Overload(const std::string &word, const std::string &tip, bool alarmStep)
{
    m_panel.SetWeightWord(word);
    if (!tip.empty()) {
        m_panel.ShowReadingTip(tip);
        m_alarmTip = true;
    }
    if (alarmStep)
        AlarmStep();
    else
        m_alarmCount = 0;
}

void TReadingOutcomes::Failed(const std::string &warning)
{
    core::LogWarn(warning);
    m_panel.ShowReadingWeight("0.000");
    m_panel.SetLastWeight(-0.01);
}

} // namespace devices
