#include "sale/views/SelectionChooserViews.h"

#include "sale/views/ItemPickerViews.h"
#include "services/context/HostContext.h"

namespace sale {

std::unique_ptr<ui::TFrmSelectCombox>
MakeWaiterChooser(const TWaiterChoiceModel &model, const ui::DialogContext &context, QWidget *parent)
{
    ui::ChoiceGridLook look;
    look.columns = TWaiterChoiceModel::kColumns;
    look.width = 480;
    look.height = 412;
    look.cellWidth = 75;
    look.cellHeight = 70;
    look.closeText = "取消(F12)";
    look.objectName = "FrmSelectWaiter";
    look.gridName = "asgWaiter";
    look.largeText = false;
    return std::make_unique<ui::TFrmSelectCombox>(model.CellTexts(), "销售员", context, look, parent);
}

const model::TEmployee *TTouchSaleDialogs::SelectWaiter(const std::vector<model::TEmployee *> &salesmen)
{
    const TWaiterChoiceModel model(salesmen);
    ui::DialogContext context;
    context.shortcutsShown = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    auto dialog = MakeWaiterChooser(model, context, m_parent);
    if (dialog->exec() != QDialog::Accepted || !dialog->ChosenIndex())
        return nullptr;
    return model.At(*dialog->ChosenIndex());
}

} // namespace sale
