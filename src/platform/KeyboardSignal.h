// The keyboard's lock keys as the card dialogs see them: a dialog that takes card numbers
// switches Caps Lock off when it is created, so typed letters arrive as the reader sends them.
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
    int CapsLockOffs = 0;
};

} // namespace platform
