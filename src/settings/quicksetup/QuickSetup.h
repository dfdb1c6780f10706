// The quick set-up by POS model: for a machine that brings its own printer, display, drawer
// and scale, one press fills the device controls of the settings screen with the model's
// preset. Only the controls change (a later save stores them); the Wintec scale-POS template
// and the vendor libraries of four models are written at once.
#pragma once

#include <string>
#include <vector>

namespace settings {
class TTouchSetupModel;
}

namespace settings::quicksetup {

//! The entries of "POS机型号": an empty entry and the 55 models, in their order.
const std::vector<std::string> &SystemTypes();

//! "快速设置": applies the preset of the model chosen in `cbbSystemType`. The empty entry and
//! a model without a preset change nothing. A preset receipt printer or drawer port this machine
//! does not offer keeps the current one, and the prompt names the values not applied.
void ApplyPreset(TTouchSetupModel &model);

} // namespace settings::quicksetup
