// The POS machine registration dialog ("POS机注册"), opened by the shell when the till has no
// POS machine record yet.
#pragma once

#include "sale/dialogs/PosMachineRegistrationModel.h"

#include <memory>

class QWidget;

namespace sale {

//! Shows the dialog over its model; true when the machine was registered. With no record
//! given, the one the dialog created is handed back in `created`.
bool RegisterPosMachine(TPosMachineRegistrationEnv env,
                               model::TPosMachine *given,
                               std::unique_ptr<model::TPosMachine> *created,
                               QWidget *parent = nullptr);

} // namespace sale
