// The input methods the desktop session offers. On X the session names its input-method
// framework in the environment it hands every program: QT_IM_MODULES / QT_IM_MODULE for Qt
// programs (this one), XMODIFIERS ("@im=NAME") for plain X clients and GTK_IM_MODULE for GTK
// ones. What those name is what a cashier can type Chinese with here; names that are no
// framework (the toolkits' own compose and simple modules, the XIM protocol itself, "none")
// are left out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

//! Reads one environment variable; nothing when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const char *name)>;

//! The frameworks the session names, each once, by its usual name ("IBus", "Fcitx",
//! "SCIM", or the module's own name when it is none of the known ones), in the order Qt, X, GTK.
std::vector<std::string> SessionInputMethods(const EnvironmentReader &environment);
//! The same over the process's own environment.
std::vector<std::string> SessionInputMethods();

} // namespace platform
