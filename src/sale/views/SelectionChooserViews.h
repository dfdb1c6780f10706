// The touch selection lists of the sale screen over the shared button chooser.
#pragma once

#include "sale/dialogs/WaiterChoiceModel.h"
#include "ui/TFrmSelectCombox.h"

#include <memory>

class QWidget;

namespace sale {

//! The salesperson chooser "销售员" (480 × 412): six buttons a row of 75 × 70, "取消(F12)".
std::unique_ptr<ui::TFrmSelectCombox>
MakeWaiterChooser(const TWaiterChoiceModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

} // namespace sale
