// The keyboard's lock keys as the card dialogs see them: a dialog that takes card numbers
// switches Caps Lock off when it is created, so typed letters arrive as the reader sends them,
// and the password keypad is woken for an entry by a Scroll Lock press and release.
// The till's own implementation does nothing (the touch keys send their characters straight to
// the edit); tests record the calls.
#pragma once

namespace platform {

class IKeyboardSignal
{
public:
    virtual ~IKeyboardSignal() = default;
    //! Switches Caps Lock off when it is on.
    virtual void CapsLockOff() = 0;
    //! A Scroll Lock press and release.
    virtual void ScrollLockPulse() {}
};

//! Nothing to switch on this platform.
class TNoKeyboardSignal final : public IKeyboardSignal
{
public:
    void CapsLockOff() override {}
};

//! Counts the calls.
class TRecordingKeyboardSignal final : public IKeyboardSignal
{
public:
    void CapsLockOff() override { ++CapsLockOffs; }
    void ScrollLockPulse() override { ++ScrollLockPulses; }
    int CapsLockOffs = 0;
    int ScrollLockPulses = 0;
};

} // namespace platform
