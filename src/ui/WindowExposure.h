// A top-level window just shown is painted only once the window system has exposed it, which
// comes some milliseconds after the show, through the event loop. The main window after the
// login is shown while the cashier's keys wait: the first of them (tile 1, typed ahead) is served
// before the exposure, and the screen it opens stayed unpainted until its whole work, and a
// paint of the window's every pixel, were done. Waiting for the exposure where the window is
// shown paints the window there, so that a key served after it paints only what it changes.
#pragma once

#include <chrono>

class QWidget;

namespace ui {

//! Turns the event loop, without the cashier's input (keys and taps stay queued in order), until
//! the window system has exposed `window` (shown) and it is painted, or `limit` has passed;
//! whether it is exposed. A window already exposed, or not shown, returns at once.
bool WaitUntilExposed(QWidget &window, std::chrono::milliseconds limit);

} // namespace ui
