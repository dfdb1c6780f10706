// Keys typed ahead of a window. A window of the till is built in the handler of the key that
// opens it and shows some milliseconds later; a fast cashier or a scanner types on meanwhile.
// Those keys wait in the program's queue, aimed at the window beneath, which the new window
// blocks from its show on: the toolkit drops them there, and an Enter typed right after the
// cash key was lost. While a window shows, the keys that reach the windows it covers are taken
// from there and sent on to it in the order they were typed, with their own stamps, so that its
// rule of the keys after the show judges each of them as it judges a key typed into it. Taps
// are left alone: one on the window beneath is the toolkit's to drop.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

class TKeysAhead final : public QObject
{
public:
    //! From `window`'s show (made in its show event, after the window took the stamp of the
    //! input before it) until it hides: the keys that reach the windows beneath go to `window`.
    explicit TKeysAhead(QWidget &window);
    ~TKeysAhead() override;
    TKeysAhead(const TKeysAhead &) = delete;
    TKeysAhead &operator=(const TKeysAhead &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! Whether an event for `watched` is meant for a window that `m_window` covers.
    bool Beneath(QObject *watched) const;

    QPointer<QWidget> m_window;
    //! The modal window shown when `m_window` showed (none: the main window had the keyboard).
    QPointer<QWidget> m_before;
};

} // namespace ui
