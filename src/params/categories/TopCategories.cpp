#include "params/categories/TopCategories.h"

#include "model/runtime/CloneOf.h"
#include "params/layout/ItemCategories.h"
#include "params/retail/ListGetters.h"

#include <mutex>

namespace params {

namespace {

std::mutex g_chooserLock;
TTopCategoryChooser &Chooser()
{
    static TTopCategoryChooser chooser;
    return chooser;
}

} // namespace

bool SelectTopItemCategories(model::TPosItemCategoryArray &chosen, int limit)
{
    TTopCategoryChooser chooser;
    {
        std::lock_guard<std::mutex> guard(g_chooserLock);
        chooser = Chooser();
    }
    return chooser && chooser(chosen, limit);
}

void RegisterTopCategoryChooser(TTopCategoryChooser chooser)
{
    std::lock_guard<std::mutex> guard(g_chooserLock);
    Chooser() = std::move(chooser);
}

std::unique_ptr<model::TPosItemCategoryArray> TopItemCategoryChoices()
{
    auto choices = std::make_unique<model::TPosItemCategoryArray>();
    for (const auto &category : GetRootItemCategories(GetActivePosItemCategories(GetPosItemCategories())))
        choices->Add(model::CloneOf(*category));
    return choices;
}

} // namespace params
