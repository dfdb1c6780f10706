// Keys typed ahead of a window. A window of the till is built in the handler of the key that
// opens it and shows some milliseconds later; a fast cashier or a scanner types on meanwhile.
// Those keys wait in the program's queue, aimed at the window beneath, which the new window
// blocks from its show on: the toolkit drops them there, and an Enter typed right after the
// cash key was lost. While a window shows, the keys that reach the windows it covers are taken
// from there and go on to it in the order they were typed, with their own stamps, so that its
// rule of the keys after the show judges each of them as it judges a key typed into it; a key
// whose turn comes once the window has closed goes where the keyboard is then. Taps are left
// alone: one on the window beneath is the toolkit's to drop.
//
// The keys typed while the key's own work runs, before the window shows (the work may let the
// event loop turn), are kept from the key on and go to that window once it shows. The login
// hands the keyboard over to the main window the same way: the keys typed from the login's
// last answer until the main window has shown go to it in order, never to the closed login nor,
// by the main window's tile keys, to a tile by accident.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;
class QWindow;

namespace ui {

class TKeysAhead final : public QObject
{
    friend class TOpeningWindow;

public:
    //! Keys for the windows `window` covers go to it, from now (its show event, after the window
    //! took the stamp of the input before it) until Close. The keys kept by the work that opens
    //! it come first; a window that takes no key typed before it showed (a question, whose
    //! answer the cashier has not seen asked) leaves them kept, for the window that comes after
    //! it (`takesKeysTypedAhead` false).
    static TKeysAhead *Over(QWidget &window, bool takesKeysTypedAhead = true);
    //! Every key is kept from now (from the key whose work handed its keys on, see
    //! TOpeningWindow::HandOnToNextWindow) until the window that takes the keyboard next is
    //! given by GoTo, then goes to it in order.
    static TKeysAhead *HandOver();

    //! `key`, typed into a question before the cashier could read it, is kept with the keys
    //! the work that asks it keeps for its next window; false when no work keeps keys.
    static bool KeepForWindowToCome(const QKeyEvent &key);

    //! The window the keys kept so far and those that follow go to (none: where the keyboard
    //! is); the hand-over ends once they have.
    void GoTo(QWidget *window);
    //! No more keys are taken once the ones taken have gone on (a key that reaches the program
    //! meanwhile goes behind them); then the object deletes itself.
    void Close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    TKeysAhead(QWidget *window, bool handOver);
    ~TKeysAhead() override;

    //! Whether the key for `watched` is taken.
    bool Takes(QObject *watched) const;
    void Pass(QKeyEvent *key);
    //! Where a key whose turn has come goes.
    QWidget *Receiver() const;
    //! The key goes to its receiver, or waits, behind those waiting already, for a window to
    //! take the keyboard.
    void Give(std::unique_ptr<QKeyEvent> key);
    //! The keys waiting go on, in their order, once a window has the keyboard.
    void GiveWaiting();
    //! Once closed, the taking ends when no key is on its way or waits.
    void EndOnceGiven();

    QPointer<QWidget> m_window;
    //! The modal window shown when the keys started to be taken (none: the main window's).
    QPointer<QWidget> m_before;
    //! The box that had the keyboard then: a key whose turn comes after the window closed.
    QPointer<QWidget> m_beneathFocus;
    bool m_handOver;
    //! The hand-over's window has been given (none included).
    bool m_given = false;
    //! Close has been asked: the keys end to be taken after those on their way.
    bool m_closing = false;
    bool m_closed = false;
    //! The key presses posted on their way and not given yet (a release keeps no key behind it).
    int m_onTheirWay = 0;
    //! While a taken key is given to its receiver: it is not taken again.
    bool m_passing = false;
    //! The keys being given now, one inside another's work when that opened a window.
    int m_giving = 0;
    //! A hand-over's keys before its window is given.
    std::vector<QKeyEvent *> m_kept;
    //! The window the last key taken was meant for: a key whose turn finds no other receiver
    //! goes to the box it has now.
    QPointer<QWidget> m_from;
    //! Keys whose turn came while no window of the program had the keyboard (the main window
    //! shown after the login, not yet given it by the window system).
    std::vector<std::unique_ptr<QKeyEvent>> m_waiting;
    bool m_waitsForKeyboard = false;
};

//! The program's window behind a toolkit window, or null.
QWidget *WidgetOfWindow(const QWindow *window);
//! The box of `window` that has its keyboard (the window itself when none has).
QWidget *FocusOf(QWidget &window);
//! The box that has the program's keyboard now (the active window's, or that window itself when
//! none of its boxes has it); null when no shown window has it.
QWidget *KeyboardNow();
//! Gives `key` to `to` the way the toolkit gives a key of the window system: its shortcut first
//! (the focused control may take the key over), then the key itself.
void SendAsTyped(QWidget &to, QKeyEvent &key);

//! While the work of a key that may open a window runs (an action of the sale screen): the keys
//! typed meanwhile are kept for the window it opens and go to it once it shows; when it opens
//! none, they go on in order where the keyboard is once the work is done.
class TOpeningWindow
{
public:
    TOpeningWindow();
    ~TOpeningWindow();
    TOpeningWindow(const TOpeningWindow &) = delete;
    TOpeningWindow &operator=(const TOpeningWindow &) = delete;

    //! The work ends with its window still to come (the login, done, is followed by the main
    //! window): the keys stay kept, for the next hand-over or window to take them.
    void HandOnToNextWindow() { m_handOn = true; }

    //! The keys kept for the window about to show (null: none are), handed to it once.
    static TKeysAhead *Take();

private:
    QPointer<TKeysAhead> m_keys;
    bool m_handOn = false;
};

} // namespace ui
