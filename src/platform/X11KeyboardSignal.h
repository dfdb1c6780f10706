// The lock-key pulses of the till under X: a Scroll Lock press and release through the XTest
// extension, which wakes a password keypad for an entry. The X libraries are opened when the
// till runs under a display; elsewhere the pulses do nothing.
#pragma once

#include "platform/KeyboardSignal.h"

#include <memory>

namespace platform {

//! The X keyboard when a display can be opened with XTest, else one that does nothing.
std::unique_ptr<IKeyboardSignal> MakeKeyboardSignal();

} // namespace platform
