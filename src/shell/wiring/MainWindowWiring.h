// The running till's main window: the model, its timers, the post-login start and the Qt window,
// built when the cashier has logged in and shown until the exit tile or the window closes.
#pragma once

namespace shell {

class TAppContext;
class TShellStartupSteps;
struct TConstValues;

//! Sets the start-up's post-login step and message loop to the main window's.
void WireMainWindow(TShellStartupSteps &steps, TAppContext &context, TConstValues &values);

} // namespace shell
