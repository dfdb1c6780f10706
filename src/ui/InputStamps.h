// The stamp of the last input event the program took (a key or a button, pressed or released),
// in the input system's milliseconds, the clock of every key event's stamp: a window that has
// just shown tells by it a key pressed before it showed from one pressed after.
#pragma once

#include <cstdint>

class QEvent;

namespace ui {

//! Keeps the stamp of `event` when it is an input event with one (the program's own events
//! carry none and are left out).
void NoteInput(const QEvent &event);

//! The stamp of the last input event noted; 0 before the first.
std::uint64_t LastInputStamp();

} // namespace ui
