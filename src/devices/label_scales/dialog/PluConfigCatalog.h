// The scale list dialog by name, one sample per kind of third column (a drop-down list, free
// text, hidden), for the screenshot command and the tests that render every screen. Each
// entry's widget owns its model and a program folder of its own holding two sample scales.
#pragma once

#include "ui/DialogCatalog.h"

#include <vector>

namespace devices::label_scales {

const std::vector<ui::CatalogEntry> &PluConfigCatalog();

} // namespace devices::label_scales
