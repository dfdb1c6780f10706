// The chooser of top-level item categories that the settings and the stock checks open. The
// shell registers the dialog; without one nothing can be chosen.
#pragma once

#include "model/itemdata.h"

#include <functional>

namespace params {

//! Shows the chooser with `chosen` ticked; on OK `chosen` holds the ticked categories (at most
//! `limit` of them, 0 for no limit) and the answer is true.
bool SelectTopItemCategories(model::TPosItemCategoryArray &chosen, int limit);

using TTopCategoryChooser = std::function<bool(model::TPosItemCategoryArray &chosen, int limit)>;
//! The shell's dialog (null removes it).
void RegisterTopCategoryChooser(TTopCategoryChooser chooser);

//! What the chooser offers: the active categories without a parent, in display order.
std::unique_ptr<model::TPosItemCategoryArray> TopItemCategoryChoices();

} // namespace params
