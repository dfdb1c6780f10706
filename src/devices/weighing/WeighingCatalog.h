// The two weighing dialogs by name, built over sample readings, for the screenshot command and
// the tests that render every screen. Each entry's widget owns its model and what the model runs
// on (a free scale port, the absent scale library).
#pragma once

#include "ui/DialogCatalog.h"

#include <vector>

namespace devices {

//! The serial dialog with a stable reading, the serial dialog of a scale whose off lamps are
//! black showing an overload, and the dialog of the default scale family with a reading.
const std::vector<ui::CatalogEntry> &WeighingCatalog();

} // namespace devices
