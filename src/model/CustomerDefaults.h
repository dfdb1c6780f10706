// The creation values of a member as the member centre's readers and the till's rules expect
// them: a point multiple of 1, an empty (never missing) card user list, no coin wallet.
#pragma once

#include "model/cards.h"
#include "model/memberdto.h"

#include <memory>

namespace model {

//! A new member with its creation values; every reader and copy of a member starts here.
std::unique_ptr<TCustomerDTO> NewCustomerDTO();

} // namespace model
