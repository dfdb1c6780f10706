// Gives the activation back when a top-level window closes. A window manager does it on its
// own; without one (a till started straight on X) nothing does: the window under the closed
// dialog still gets the keys the X server sends, so typing works, but the toolkit counts no
// window as active and that window's shortcuts (F10 整单取消 and every other key of the sale
// screen) never fire until the cashier clicks it.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

class TWindowActivationKeeper final : public QObject
{
public:
    //! Watches every window of the application from now on; `fallback` (the main window) is
    //! activated when a closed window leaves no other to go back to.
    explicit TWindowActivationKeeper(QWidget &fallback);
    ~TWindowActivationKeeper() override;
    TWindowActivationKeeper(const TWindowActivationKeeper &) = delete;
    TWindowActivationKeeper &operator=(const TWindowActivationKeeper &) = delete;

    //! After a window closed, with no window active: the modal window still showing, else the
    //! window the closed one belonged to, else the fallback, is activated.
    void Reactivate(QWidget *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_fallback;
    //! The window the last closed one belonged to.
    QPointer<QWidget> m_owner;
    //! A window closed and none was activated since: the application going inactive now is the
    //! closed window's doing, not the cashier's turning to another program.
    bool m_closedSinceActive = false;
};

} // namespace ui
