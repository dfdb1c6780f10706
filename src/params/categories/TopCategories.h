// The chooser of item categories that the settings and the stock checks open: the tenant's
// active categories as a tree (only what a top-level category reaches), ticks that do not
// cascade, and the ticked ones in tree order on OK. The shell registers the dialog; without one
// nothing can be chosen.
#pragma once

#include "model/itemdata.h"
#include "params/layout/ItemCategories.h"

#include <functional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace params {

namespace categorytexts {
inline constexpr const char *CaptionLimited = "请选择需直接显示的商品类别(最多%d个)";
inline constexpr const char *Caption = "请选择需直接显示的商品类别";
inline constexpr const char *TooMany = "您最多只能选择%d个分类作为顶级分类显示！";
} // namespace categorytexts

//! One node of the tree, in tree order (parents before their children).
struct TCategoryNode
{
    std::shared_ptr<const model::TPosItemCategory> Category;
    //! "code|name".
    std::string Text;
    //! The index of the parent node; −1 at the top.
    int Parent = -1;
    bool Ticked = false;
};

class TTopCategoryChoiceModel
{
public:
    //! The tree over the active categories of `categories`, sorted by sequence then code, with
    //! the nodes of the given codes ticked; `limit` > 0 allows at most that many ticks.
    TTopCategoryChoiceModel(const CategoryList &categories, const model::TPosItemCategoryArray &given, int limit,
                            core::IPrompt &prompt);

    std::string Caption() const;
    const std::vector<TCategoryNode> &Nodes() const { return m_nodes; }
    void SetTicked(std::size_t node, bool ticked);
    //! True when the dialog closes: the result holds copies of the ticked categories in tree
    //! order. More ticks than the limit show the refusal and keep the dialog open.
    bool Ok();
    std::unique_ptr<model::TPosItemCategoryArray> TakeResult() { return std::move(m_result); }

private:
    void AddNode(const CategoryList &sorted, const std::shared_ptr<const model::TPosItemCategory> &category,
                 int parent, const model::TPosItemCategoryArray &given);

    int m_limit;
    core::IPrompt &m_prompt;
    std::vector<TCategoryNode> m_nodes;
    std::unique_ptr<model::TPosItemCategoryArray> m_result;
};

//! Shows the chooser over the tenant's cached categories with `chosen` ticked; on OK `chosen`
//! holds the ticked categories (at most `limit` of them, 0 for no limit) and the answer is true.
//! On cancel `chosen` stays as it was.
bool SelectTopItemCategories(model::TPosItemCategoryArray &chosen, int limit);

//! Shows the dialog over the model; true when it closed with OK.
using TTopCategoryView = std::function<bool(TTopCategoryChoiceModel &model)>;
//! The shell's dialog (null removes it).
void RegisterTopCategoryView(TTopCategoryView view);

} // namespace params
