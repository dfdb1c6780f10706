// Which users the till lets act: an enabled user may authorise and log in, an
// active user is listed (and has its photo downloaded).
#pragma once

#include "model/organisation.h"

namespace model {

//! Not disabled (the state holds no "不启用" bit) and not deleted. A user whose
//! state was never set counts as enabled.
bool IsAppUserEnabled(const TAppUser &user);
//! The state code is exactly 1 ("启用").
bool IsAppUserActive(const TAppUser &user);

} // namespace model
