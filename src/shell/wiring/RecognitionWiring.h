// The main window's recognition hooks: the start when the cashier enters the sale screen and the
// release at the exit tile.
#pragma once

#include <functional>
#include <string>

namespace core {
class IDispatcher;
}

namespace shell {

class TAppContext;
class TShellStartupSteps;
struct TMainWindowEnv;

//! `saleFrameStart` is the sale frame's own start of the payment platform's engine. Answers the
//! record of the engine's version in the till's machine record (null without devices).
std::function<void(const std::string &)> WireRecognition(TMainWindowEnv &env, TShellStartupSteps &steps,
                                                         TAppContext &context, core::IDispatcher *ui,
                                                         std::function<void()> saleFrameStart);

} // namespace shell
