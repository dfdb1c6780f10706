// A worker that must not hold up the screen: on a till with one or two cores the item cache's
// fill shares the processor with the screen thread, and at the same priority a scan or a key
// waits behind the fill's slices of the processor.
#pragma once

namespace platform {

//! Lowers the calling thread's scheduling priority (its niceness), so that the screen thread,
//! when it has work, is given the processor first; the thread still runs whenever the screen
//! thread waits. Nothing happens where the system refuses.
void RunThisThreadInTheBackground();

} // namespace platform
