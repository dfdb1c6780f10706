// What the login and the change of cashier share once a user has passed the checks: the new
// shift record, its save with the server's refusal told apart from any other failure, and the
// logged-in state left in the application context for every later screen.
#pragma once

#include "core/TDateTime.h"

#include <functional>
#include <memory>
#include <string>

namespace model {
class TAppUser;
class TShiftTable;
} // namespace model

namespace shell {

class TAppContext;
struct TLoginEnvironment;

//! An open shift of the user on the till's book, branch and terminal.
std::unique_ptr<model::TShiftTable> BuildNewShift(const TLoginEnvironment &env,
                                                  const model::TAppUser &user,
                                                  const std::string &bizday,
                                                  core::TDateTime bizDate);

//! Saves the shift (and then its need-carry mark when asked); the stored copy, or null when
//! the save failed: the failure is logged and handed to `remote` (the server's own text) or
//! to `other`.
std::unique_ptr<model::TShiftTable> SaveNewShift(const model::TShiftTable &shift,
                                                 bool updateNeedCarry,
                                                 const std::function<void(const std::string &)> &remote,
                                                 const std::function<void()> &other);

//! The context after a login: cache reset, the user and the shift active and cached as
//! one-element copies that never expire, and every privilege resource.
void EnterLoggedIn(TAppContext &context, const model::TAppUser &user, const model::TShiftTable &shift);

} // namespace shell
