// Keeps input methods away from a window: attached to it, every widget in it, and every one
// added later, gets input methods switched off and Latin-only hints, so that scanned codes
// arrive as plain characters whatever input method the cashier switches to.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ui {

class ImeWatcher final : public QObject
{
public:
    explicit ImeWatcher(QObject *owner = nullptr);
    ~ImeWatcher() override;

    //! Watches the window (nothing when it is watched already); the previous one is released.
    void Attach(QWidget *window);
    QWidget *Attached() const { return m_window; }
    //! Off: the widgets keep what they have and new ones are left alone.
    void SetEnabled(bool enabled);
    bool Enabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! Input methods off on the widget and its descendants, each of them watched.
    void Quieten(QWidget *widget);
    void Release(QWidget *widget);

    QPointer<QWidget> m_window;
    bool m_enabled = true;
};

} // namespace ui
