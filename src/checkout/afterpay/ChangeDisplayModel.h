// The change display ("找零显示") after a settled cash sale, without widgets: what was due, what
// was paid, the change and the part of it stored in the change wallet, and a countdown of ten
// seconds after which it closes by itself. The view shows the texts and forwards the close
// button, F12 and Esc; the countdown runs on the scheduler.
#pragma once

#include "core/prompt/IScheduler.h"

#include <functional>
#include <string>

namespace model {
class TPosOrder;
}

namespace checkout {

class ChangeDisplayModel
{
public:
    static constexpr const char *kCaption = "找零显示";
    static constexpr int kSeconds = 10;
    //! The window's height and the close button's top without the wallet line.
    static constexpr int kShortHeight = 440;
    static constexpr int kShortCloseTop = 380;

    ChangeDisplayModel(const model::TPosOrder &order, core::IScheduler &scheduler, bool shortcutsEnabled);
    ~ChangeDisplayModel();
    ChangeDisplayModel(const ChangeDisplayModel &) = delete;
    ChangeDisplayModel &operator=(const ChangeDisplayModel &) = delete;

    //! Only an order with a "现金" payment gets the window.
    static bool IsShownFor(const model::TPosOrder &order);

    //! Fills the texts and starts the countdown.
    void Show();
    //! The close button, F12 or Esc.
    void Close();

    const std::string &Due() const noexcept { return m_due; }
    const std::string &Paid() const noexcept { return m_paid; }
    const std::string &Change() const noexcept { return m_change; }
    const std::string &WalletChange() const noexcept { return m_wallet; }
    bool WalletLineVisible() const noexcept { return m_walletVisible; }
    const std::string &CloseCaption() const noexcept { return m_closeCaption; }
    int SecondsLeft() const noexcept { return m_secondsLeft; }
    bool Closed() const noexcept { return m_closed; }

    //! Told whenever the texts change or the window closes (the view repaints or leaves).
    std::function<void()> Changed;

private:
    void Tick();
    void Finish();
    void Notify();

    const model::TPosOrder &m_order;
    core::IScheduler &m_scheduler;
    bool m_shortcuts;
    core::IScheduler::TimerId m_timer = 0;
    int m_secondsLeft = kSeconds;
    bool m_closed = false;
    bool m_walletVisible = true;
    std::string m_due;
    std::string m_paid;
    std::string m_change;
    std::string m_wallet;
    std::string m_closeCaption;
};

} // namespace checkout
