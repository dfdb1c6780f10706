// Keys from the X server that the toolkit would drop. The X server sends a key to the window
// that has its keyboard; a window of the till that opens in a key's handler gets the keyboard
// only once it is mapped, some milliseconds later. The keys typed meanwhile come addressed to
// the window beneath, which the new window already blocks, and the toolkit drops them before
// any event of the program sees them: the Enter typed 1 ms after the cash key was lost, and
// the sale waited for a second one.
//
// Such keys are taken here, from the window system's own events, before the toolkit handles
// them: a key for a blocked window, every key after one taken (keys stay in the order they
// were typed), and the keys the toolkit still had queued for a window when it became blocked.
// Each goes on, at its turn, as a key event where the keyboard is then (the window shown over
// the blocked one, where the keys-ahead rules of that window judge it by its own stamp). A key
// the toolkit has queued and delivers after all is then dropped once, not typed twice.
//
// A key sent to a window that has been destroyed meanwhile (the login closed while the first
// keys for the main window were on their way) finds no window of the toolkit, which drops it
// too: it is taken the same way, and when no window has the keyboard yet it waits, with those
// after it, until one takes it.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;
class QWindow;

namespace ui {

//! One key of the X server: press or release, its key code, the modifier state before it and
//! its time (milliseconds of the server), and the window it was sent to.
struct TNativeKey
{
    bool Press = true;
    std::uint32_t Code = 0;
    std::uint16_t State = 0;
    std::uint32_t Time = 0;
    std::uint32_t Window = 0;
    //! The turn of the event loop it came in.
    std::uint64_t Turn = 0;
};

//! The keyboard map of the X server: what a key code means under a modifier state.
class TXKeyboardMap
{
public:
    //! The map of the core keyboard of the X connection; null when it cannot be read.
    static std::unique_ptr<TXKeyboardMap> FromServer(void *xcbConnection);
    ~TXKeyboardMap();
    TXKeyboardMap(const TXKeyboardMap &) = delete;
    TXKeyboardMap &operator=(const TXKeyboardMap &) = delete;

    //! The key event the toolkit makes of `key`; none for a key it has no key code for.
    std::optional<std::unique_ptr<QKeyEvent>> Translate(const TNativeKey &key) const;

private:
    struct TXkb;
    explicit TXKeyboardMap(std::unique_ptr<TXkb> xkb);
    std::unique_ptr<TXkb> m_xkb;
};

//! The toolkit's key code for an X key symbol whose text is `text`; 0 for a symbol it has none
//! for.
int QtKeyOfKeysym(std::uint32_t keysym, const QString &text);

class TNativeKeys final : public QObject, public QAbstractNativeEventFilter
{
public:
    //! Installed on the application while it lives when it runs on X; null elsewhere.
    static std::unique_ptr<TNativeKeys> ForPlatform();
    TNativeKeys(std::unique_ptr<TXKeyboardMap> map);
    ~TNativeKeys() override;

    //! Called for every event the application dispatches, before any filter: notes the keys
    //! the toolkit delivers and the windows it blocks; true when the event is a key delivered
    //! here already, which goes no further.
    bool Sees(QObject *receiver, QEvent *event);

    //! A key of the X server: true when it is taken here (the toolkit does not see it).
    bool Takes(const TNativeKey &key);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    void customEvent(QEvent *event) override;

private:
    struct TTaken
    {
        TNativeKey Key;
        std::unique_ptr<QKeyEvent> Event;
    };

    //! Whether the toolkit would drop `key`: the window it goes to is blocked.
    bool Endangered(const TNativeKey &key) const;
    //! Whether a modal window blocks `window` now (null: no).
    bool IsBlocked(const QWindow *window) const;
    //! The keys the toolkit still has queued are taken, ahead of those taken already.
    void TakeQueued();
    std::optional<TTaken> Translated(const TNativeKey &key) const;
    void DeliverNextSoon();
    void DeliverNext();
    //! Where a taken key goes at its turn.
    QWidget *Receiver(const TNativeKey &key) const;
    //! A turn of the event loop has passed: the keys of the turn before it are handled.
    void ForgetHandled();

    std::unique_ptr<TXKeyboardMap> m_map;
    //! Keys handed to the toolkit that it has not delivered yet, oldest first.
    std::deque<TNativeKey> m_queued;
    //! Keys taken, waiting for their turn.
    std::deque<TTaken> m_taken;
    //! Keys taken from the toolkit's queue: its own delivery of one of them is dropped.
    std::vector<TNativeKey> m_stillQueued;
    //! The windows a modal window blocks now.
    std::vector<QPointer<QWindow>> m_blocked;
    bool m_deliverySoon = false;
    //! The next key taken found no window to go to: the keys wait for a window's keyboard.
    bool m_waitingForWindow = false;
    std::uint64_t m_turn = 0;
};

} // namespace ui
