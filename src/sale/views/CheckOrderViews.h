// The Qt dialogs of the stock-check orders: the order list, the new-order dialog, the entry
// form, the batch picker and the top-category chooser. Each only shows its model and hands
// the cashier's actions to it. Like every touch dialog they stay on top while shown and take
// the large font on a wide screen (the context's screen width).
#pragma once

#include "model/itemdata.h"
#include "sale/stockcheck/BatchPickerModel.h"
#include "sale/stockcheck/CheckOrderApplyModel.h"
#include "sale/stockcheck/CheckOrderEntryModel.h"
#include "sale/stockcheck/CheckOrderListModel.h"
#include "ui/DialogContext.h"

class QWidget;

namespace sale {

//! "选择盘点单据" (model opened by the caller): true when closed with 确定.
bool ShowCheckOrderListView(TCheckOrderListModel &model,
                            QWidget *parent = nullptr,
                            const ui::DialogContext &context = ui::DialogContext());
//! "申请盘点单": true when the order was saved.
bool ShowCheckOrderApplyView(TCheckOrderApplyModel &model,
                             QWidget *parent = nullptr,
                             const ui::DialogContext &context = ui::DialogContext());
//! "库存盘点" (model opened by the caller): true when closed with 确定.
bool ShowCheckOrderEntryView(TCheckOrderEntryModel &model,
                             QWidget *parent = nullptr,
                             const ui::DialogContext &context = ui::DialogContext());
//! "请选择批次": fills the list when shown; true when a batch was confirmed.
bool ShowBatchPickerView(TBatchPickerModel &model,
                         QWidget *parent = nullptr,
                         const ui::DialogContext &context = ui::DialogContext());

} // namespace sale
