// Gives the keyboard back to the program's window beneath a window that closes. On a desktop the
// window manager does that; a till runs without one, and after a dialog closed no window of the
// program was active. Keys still reached the focused box (the X server sends them to the window
// under the pointer), but the shortcuts, which the toolkit runs only in an active window, were
// dead: the layout's Alt+5 typed "5" into the sale screen's input box.
#pragma once

#include <QObject>

namespace ui {

class TWindowActivation final : public QObject
{
public:
    //! Watches every window of the application while it lives.
    TWindowActivation();
    ~TWindowActivation() override;
    TWindowActivation(const TWindowActivation &) = delete;
    TWindowActivation &operator=(const TWindowActivation &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace ui
