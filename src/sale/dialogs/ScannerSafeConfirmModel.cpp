#include "sale/dialogs/ScannerSafeConfirmModel.h"

#include "core/prompt/PromptKeys.h"

#include <chrono>
#include <utility>

namespace sale {

bool IsScannerCharacter(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == ';';
}

TScannerSafeConfirmModel::TScannerSafeConfirmModel(std::string question,
                                                   const core::IClock &clock,
                                                   core::IScheduler &scheduler)
    : m_text(question.empty() ? std::string("系统提示！") : std::move(question))
    , m_clock(clock)
    , m_scheduler(scheduler)
{}

TScannerSafeConfirmModel::~TScannerSafeConfirmModel()
{
    StopTimer();
}

int TScannerSafeConfirmModel::FontSize(int screenWidth)
{
    return core::DialogFontSize(screenWidth, kDesignFontSize);
}

void TScannerSafeConfirmModel::Show()
{
    StopTimer();
    m_okEnabled = false;
    m_timer = m_scheduler.After(std::chrono::milliseconds(kEnableDelayMs), [this] {
        m_timer = 0;
        m_okEnabled = true;
        if (OnOkEnabled)
            OnOkEnabled();
    });
}

void TScannerSafeConfirmModel::StopTimer()
{
    if (m_timer != 0) {
        m_scheduler.Cancel(m_timer);
        m_timer = 0;
    }
}

void TScannerSafeConfirmModel::Key(TKey key, char ch)
{
    if (m_answer)
        return;
    const core::TDateTime now = m_clock.Now();
    // A pause longer than a scanner's gap between keys ends the burst.
    if (!m_buffer.empty() && core::MillisecondsBetween(now, m_lastKey) > kBurstGapMs)
        m_buffer.clear();
    if (m_buffer.empty())
        m_lastKey = now;
    switch (key) {
    case TKey::Enter:
        // The Enter that ends a scanned code is not an answer.
        if (m_buffer.empty())
            Ok();
        return;
    case TKey::Escape:
    case TKey::F12:
        Cancel();
        return;
    case TKey::Backspace:
        m_buffer.push_back('\b');
        m_lastKey = now;
        return;
    case TKey::Character:
        if (IsScannerCharacter(ch)) {
            m_buffer.push_back(ch);
            m_lastKey = now;
        }
        return;
    case TKey::Other:
        return;
    }
}

void TScannerSafeConfirmModel::Ok()
{
    if (m_answer || !m_okEnabled)
        return;
    StopTimer();
    m_answer = true;
}

void TScannerSafeConfirmModel::Cancel()
{
    if (m_answer)
        return;
    StopTimer();
    m_answer = false;
}

} // namespace sale
