// The touch selection lists of the sale screen over the shared button chooser.
#pragma once

#include "sale/dialogs/SelectionModels.h"
#include "sale/dialogs/WaiterChoiceModel.h"
#include "ui/TFrmSelectCombox.h"

#include <memory>

class QWidget;

namespace sale {

//! The salesperson chooser "销售员" (480 × 412): six buttons a row of 75 × 70, "取消(F12)".
std::unique_ptr<ui::TFrmSelectCombox>
MakeWaiterChooser(const TWaiterChoiceModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

} // namespace sale

namespace core {
class IPrompt;
}

namespace sale {

//! The branch chooser "请选择分店" (501 × 467) over the branches given; null when cancelled or
//! when there is none to offer.
const model::TBranch *SelectBranch(core::IPrompt &prompt,
                                   const std::vector<const model::TBranch *> &branches,
                                   const model::TBranchRegionArray *regions,
                                   QWidget *parent = nullptr);
//! The item chooser "商品选择" over the items given; null when cancelled.
const model::TPosItem *SelectPosItem(core::IPrompt &prompt,
                                     const std::vector<const model::TPosItem *> &items,
                                     QWidget *parent = nullptr);
//! Over the cached kit items still on sale.
const model::TPosItem *SelectKitPosItem(core::IPrompt &prompt, QWidget *parent = nullptr);
//! Over the cached made-to-order kit items.
const model::TPosItem *SelectMadeKitPosItem(core::IPrompt &prompt, QWidget *parent = nullptr);

} // namespace sale
