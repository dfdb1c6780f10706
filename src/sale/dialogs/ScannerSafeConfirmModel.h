// The yes/no box asked while a barcode scanner may still be typing: OK is enabled only half a
// second after the box shows, and an Enter that ends a burst of typed keys (a scanned code) is
// not taken as the answer. Every key is consumed by the box.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IScheduler.h"

#include <functional>
#include <optional>
#include <string>

namespace core {
class IClock;
}

namespace sale {

class TScannerSafeConfirmModel
{
public:
    static constexpr int kEnableDelayMs = 500;
    static constexpr int kBurstGapMs = 150;
    static constexpr int kDesignFontSize = 12;

    //! The keys the box tells apart; every other key is ignored (and still consumed).
    enum class TKey { Enter, Escape, F12, Backspace, Character, Other };

    //! The clock and scheduler must outlive the model.
    TScannerSafeConfirmModel(std::string question, const core::IClock &clock, core::IScheduler &scheduler);
    ~TScannerSafeConfirmModel();
    TScannerSafeConfirmModel(const TScannerSafeConfirmModel &) = delete;
    TScannerSafeConfirmModel &operator=(const TScannerSafeConfirmModel &) = delete;

    //! The panel's text: the question, else "系统提示！".
    const std::string &Text() const { return m_text; }
    //! 14 on screens wider than 1100 pixels.
    static int FontSize(int screenWidth);

    //! The box is shown: OK is enabled by the timer half a second later.
    void Show();
    bool OkEnabled() const { return m_okEnabled; }
    //! A key press; `ch` is the typed character of a Character key. Closes on an accepted Enter,
    //! Escape or F12.
    void Key(TKey key, char ch = 0);
    //! The OK button: closes with yes once enabled.
    void Ok();
    void Cancel();

    //! Yes or no once the box has closed; nothing while it is open.
    const std::optional<bool> &Answer() const { return m_answer; }

    //! Called when the timer enables OK (the view enables its button).
    std::function<void()> OnOkEnabled;

private:
    void StopTimer();

    std::string m_text;
    const core::IClock &m_clock;
    core::IScheduler &m_scheduler;
    core::IScheduler::TimerId m_timer = 0;
    bool m_okEnabled = false;
    std::string m_buffer;
    core::TDateTime m_lastKey{};
    std::optional<bool> m_answer;
};

//! Whether a typed character joins the scanner buffer: digits, ";" and ASCII letters.
bool IsScannerCharacter(char ch);

} // namespace sale
