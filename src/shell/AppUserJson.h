// The user record as the centre's JSON-RPC replies carry it, with its roles and their
// privilege rows (the fields the till reads of a user read from the server).
#pragma once

#include "services/json/JsonConverter.h"

namespace shell {

const services::json::TJsonConverterDef &AppUserJson();

} // namespace shell
