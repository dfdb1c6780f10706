/*
 * Installs the Qt dialogs for the category choice and the column settings as callbacks of the
 * parameter layer, so that layer can open them without depending on the views.
 */
#include "shell/wiring/SharedDialogsWiring.h"

#include "params/categories/TopCategories.h"
#include "params/grids/ColumnSettings.h"
#include "ui/CategoryTreeView.h"
#include "ui/ColumnSettingsView.h"

namespace shell {

void WireSharedDialogs()
{
    params::RegisterTopCategoryView([](params::TTopCategoryChoiceModel &model) {
        return ui::ShowTopCategoryDialog(model);
    });
    params::RegisterColumnSettingsView([](params::TColumnSettingsModel &model) {
        return ui::ShowColumnSettingsDialog(model);
    });
}

} // namespace shell
