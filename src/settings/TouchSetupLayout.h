// The settings screen's pages and controls as one table: the model registers the controls from
// it and the view lays them out from it, so both name and place every control alike.
#pragma once

#include "settings/SetupControls.h"

#include <vector>

namespace settings {

//! Adds every control of the screen, pages and panels included, with its caption and fixed
//! entries, in screen order.
void AddSetupControls(TSetupControls &controls);
//! The pages in tab order (top pages, the hardware sub-pages after "硬件配置").
const std::vector<TSetupPage> &SetupPages();

} // namespace settings
