// The wait for a weight-difference payment ("提示框"): while the customer pays the difference
// on the QR code, the platform is asked every three seconds whether the order's settlement is
// complete; the box closes by itself when it is, the cashier can give up with F12 or Esc. One
// poll at a time: a failed poll's box holds the next poll back until three seconds after it
// closed, so error boxes never pile up.
#pragma once

#include "sale/online/OnlineOrderQueries.h"

#include <chrono>
#include <functional>
#include <string>

namespace core {
class IPrompt;
class IScheduler;
} // namespace core

namespace sale::online {

inline constexpr std::chrono::milliseconds kOmsCompletionPoll{3000};

class TOmsCompletionWaitModel
{
public:
    enum EResult { Open = 0, Ok = 1, Cancelled = 2 };

    TOmsCompletionWaitModel(TOnlineOrderQueries &queries,
                            core::IPrompt *prompt,
                            core::IScheduler &scheduler,
                            std::string text,
                            std::string orderNumber);
    ~TOmsCompletionWaitModel();
    TOmsCompletionWaitModel(const TOmsCompletionWaitModel &) = delete;
    TOmsCompletionWaitModel &operator=(const TOmsCompletionWaitModel &) = delete;

    const std::string &Text() const { return m_text; }
    const std::string &OrderNumber() const { return m_number; }
    EResult Result() const { return m_result; }
    //! The tips' font size: 14 above 1100 pixels of screen width.
    static int FontSize(int screenWidth) { return screenWidth > 1100 ? 14 : 0; }

    //! The box is shown: the polling starts.
    void Shown();
    //! F12, Esc or the close button.
    void Cancel();
    //! Called once the box is to close (with its result).
    std::function<void(EResult result)> Close;

private:
    void Schedule();
    void Poll();
    void Finish(EResult result);

    TOnlineOrderQueries &m_queries;
    core::IPrompt *m_prompt;
    core::IScheduler &m_scheduler;
    std::string m_text;
    std::string m_number;
    EResult m_result = Open;
    std::uint64_t m_timer = 0;
};

//! Runs the box modally on the model; the model's result.
using TOmsCompletionWaitRunner = std::function<int(TOmsCompletionWaitModel &model)>;

//! True when the box closed because the order's settlement became complete.
bool WaitOnlineOrderComplete(TOnlineOrderQueries &queries,
                             core::IPrompt *prompt,
                             core::IScheduler &scheduler,
                             const std::string &text,
                             const std::string &orderNumber,
                             const TOmsCompletionWaitRunner &run);

} // namespace sale::online
