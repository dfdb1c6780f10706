// The main window's user tiles: the change of cashier after a shift close and the password
// change of the logged-in cashier.
#pragma once

namespace shell {

class TAppContext;
class TShellStartupSteps;
struct TConstValues;
struct TLoginEnvironment;

void WireUserDialogs(TShellStartupSteps &steps, TAppContext &context, TConstValues &values);

//! Fills the login's face-terminal hooks: the library start, the settings dialog and the
//! employee upload.
void WireLoginFaceTerminal(TLoginEnvironment &env, TShellStartupSteps &steps, TAppContext &context);

} // namespace shell
