// The authorisation dialog over Qt: the two panels, the account and password boxes and the
// 14-key touch keypad, all handed to the model.
#pragma once

#include "settings/auth/TempAuthModel.h"

namespace settings {

//! Runs the dialog modally over its model; true when it closed with OK. Without a screen
//! nothing shows and nobody grants.
bool RunTempAuthDialog(TTempAuthModel &model);

} // namespace settings
