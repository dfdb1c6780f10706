// The idle countdown overlay's state: the number shown, whether the overlay shows, whether the
// cashier touched it since it was last shown, and whether it holds the top-most place (only with
// the screen saver option). The Qt overlay draws this state and reports clicks and keys.
#pragma once

#include <functional>
#include <string>

namespace shell::lock {

class TIdleCountdownModel
{
public:
    //! The screen saver option decides the top-most place; read at every show.
    explicit TIdleCountdownModel(std::function<bool()> screenSaverOn = {});

    //! Puts the text in the number label and shows the overlay when it does not show; a show
    //! clears Touched.
    void Show(const std::string &text);
    //! Show, then whether the cashier touched the overlay.
    bool Poll(const std::string &text);
    //! Gives up the top-most place first (screen saver option), then hides.
    void Hide();
    //! A click, or a key pressed, held or released, while the overlay shows.
    void Touch();

    const std::string &Text() const { return m_text; }
    bool Showing() const { return m_showing; }
    bool Touched() const { return m_touched; }
    bool TopMost() const { return m_topMost; }

    //! The view's redraw after a change.
    std::function<void()> Changed;

private:
    void Notify();

    std::function<bool()> m_screenSaverOn;
    std::string m_text;
    bool m_showing = false;
    bool m_touched = false;
    bool m_topMost = false;
};

} // namespace shell::lock
