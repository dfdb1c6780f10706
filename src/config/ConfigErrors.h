// The configuration's exceptions. EClientHint (core) carries a configuration or usage hint shown
// to the cashier unchanged; the two below are raised by the device settings loaders and by the
// remote saves of other parts of the till.
#pragma once

#include "core/Exception.h"

namespace config {

using core::EClientHint;
using Exception = core::Exception;
//! A device settings file that cannot be read.
TILL_DECLARE_EXCEPTION(ENoConfigFileError, Exception);
//! A failed remote save or stock-control error.
TILL_DECLARE_EXCEPTION(EConfigWrongError, Exception);

} // namespace config
