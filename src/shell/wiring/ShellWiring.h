// Where the shell hands one feature to another: the slots that later features fill (the
// automatic shift close) and the one registration call the program makes at start.
#pragma once

#include <memory>

namespace model {
class TShiftTable;
}

namespace shell {

class TAppContext;
class TShellStartupSteps;
struct TConstValues;
struct TLoginEnvironment;

//! Closes a shift that was left open, without the cashier (the login's automatic close).
class IShiftCloser
{
public:
    virtual ~IShiftCloser() = default;
    virtual void AutoCloseShift(const model::TShiftTable &shift) = 0;
    //! Sends the shifts the login closed to the centre now, as the shift close's own upload
    //! does, rather than at the next synchronisation; by default nothing is sent.
    virtual void UploadClosedShifts() {}
};

//! The registered shift closer; null until the shift-close feature registers one.
std::shared_ptr<IShiftCloser> ShiftCloser();
void RegisterShiftCloser(std::shared_ptr<IShiftCloser> closer);

//! What the login dialog needs of the started till (after CreateMainWindow: the host).
TLoginEnvironment LoginEnvironment(TShellStartupSteps &steps, TAppContext &context, TConstValues &values);

//! Connects the shell's features to the start-up steps (the login dialog among them).
void RegisterShellWiring(TShellStartupSteps &steps, TAppContext &context, TConstValues &values);

} // namespace shell
