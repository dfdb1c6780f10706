// The settings feature: the entry the main window's "settings" tile opens, over the running
// configuration of the application context, the device settings and the print system's queues.
#pragma once

#include <functional>

namespace shell {

class TAppContext;
class TShellStartupSteps;
struct TConstValues;

//! Opens the settings screen (after the right check); a save swaps the context's running
//! configuration and brings the process-wide weight unit in step.
std::function<void()>
MakeSettingsEntry(TShellStartupSteps &steps, TAppContext &context, TConstValues &values);

} // namespace shell
