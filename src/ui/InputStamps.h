// The last input event the program took (a key or a button, pressed or released): its stamp, in
// the input system's milliseconds, the clock of every key event's stamp, and the keys pressed
// in that millisecond. A window that has just shown tells by it a key pressed before it showed
// from one pressed after, one stamped in the same millisecond included.
#pragma once

#include "core/prompt/KeysAfterShow.h"

#include <cstdint>

class QEvent;

namespace ui {

//! Keeps the stamp of `event` when it is an input event with one (the program's own events
//! carry none and are left out).
void NoteInput(const QEvent &event);

//! `event`, noted last, was not taken where it came but kept for a window still to show (a key
//! typed ahead of it): the input the program took before it is the last again, so that the
//! window, once shown, judges the key as typed after it. A key is noted again when it goes on.
void NoteKeptAhead(const QEvent &event);

//! The stamp of the last input event noted; 0 before the first.
std::uint64_t LastInputStamp();
//! The last input noted, with the keys pressed in its millisecond, for a window that shows.
core::TInputMark LastInputMark();

} // namespace ui
