/*
 * Flattens the category tree into a vector in which a node names its parent by index, lets the
 * registered dialog change the ticks, and copies the ticked records back to the caller. The
 * constructor fills the nodes from one sorted list; the dialog then works through SetTicked and
 * Ok, and TakeResult hands over what Ok built. The registered dialog is process-wide state behind
 * one mutex.
 */
#include "params/categories/TopCategories.h"

#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/items/TillItems.h"
#include "params/retail/ListGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <mutex>

namespace params {

namespace {

std::mutex g_categoryViewLock;
// Call with g_categoryViewLock held. The static is built on first use, so a registration made
// during static initialisation already finds it.
TTopCategoryView &CategoryView()
{
    static TTopCategoryView view;
    return view;
}

bool HasCategoryCode(const model::TPosItemCategoryArray &given, const std::string &code)
{
    for (int i = 0; i < given.Count(); ++i)
        if (const model::TPosItemCategory *c = given.GetItems(i); c && c->PosItemCategoryCode == code)
            return true;
    return false;
}

} // namespace

TTopCategoryChoiceModel::TTopCategoryChoiceModel(const CategoryList &categories,
                                                 const model::TPosItemCategoryArray &given, int limit,
                                                 core::IPrompt &prompt)
    : m_limit(limit)
    , m_prompt(prompt)
{
    const CategoryList sorted = GetActiveCategoriesSorted(categories);
    for (const auto &root : GetRootItemCategories(sorted))
        if (!root->PosItemCategoryCode.empty())
            AddNode(sorted, root, -1, given);
}

// Appends the node, then its subtree. With B under A and A again under B, the walk up from B at
// index 1 reaches A at index 0, so the second A is dropped; the same code on a separate branch
// stays.
void TTopCategoryChoiceModel::AddNode(const CategoryList &sorted,
                                      const std::shared_ptr<const model::TPosItemCategory> &category, int parent,
                                      const model::TPosItemCategoryArray &given)
{
    // Codes repeated along a chain of parents would nest without end: such a child is left out.
    for (int up = parent; up >= 0; up = m_nodes[static_cast<std::size_t>(up)].Parent)
        if (m_nodes[static_cast<std::size_t>(up)].Category->PosItemCategoryCode == category->PosItemCategoryCode)
            return;
    TCategoryNode node;
    node.Category = category;
    node.Text = category->PosItemCategoryCode + "|" + category->PosItemCategoryName;
    node.Parent = parent;
    node.Ticked = HasCategoryCode(given, category->PosItemCategoryCode);
    m_nodes.push_back(std::move(node));
    // An index, not a reference: the recursion grows m_nodes and may move its elements.
    const int self = static_cast<int>(m_nodes.size()) - 1;
    for (const auto &child : GetChildItemCategories(sorted, category->PosItemCategoryCode))
        if (!child->PosItemCategoryCode.empty())
            AddNode(sorted, child, self, given);
}

std::string TTopCategoryChoiceModel::Caption() const
{
    return m_limit > 0 ? core::Format(categorytexts::CaptionLimited, m_limit) : categorytexts::Caption;
}

void TTopCategoryChoiceModel::SetTicked(std::size_t node, bool ticked)
{
    if (node < m_nodes.size())
        m_nodes[node].Ticked = ticked;
}

// The limit is tested only here, so too many ticks can stand while the dialog is open: with limit
// 3, four ticks bring the message and false. m_result is replaced only once the test passes.
bool TTopCategoryChoiceModel::Ok()
{
    auto result = std::make_unique<model::TPosItemCategoryArray>();
    for (const TCategoryNode &node : m_nodes)
        if (node.Ticked)
            result->Add(model::CloneOf(*node.Category));
    if (m_limit > 0 && result->Count() > m_limit) {
        m_prompt.message(core::Format(categorytexts::TooMany, m_limit));
        return false;
    }
    m_result = std::move(result);
    return true;
}

bool SelectTopItemCategories(model::TPosItemCategoryArray &chosen, int limit)
{
    TTopCategoryView view;
    {
        // Copied out so that the lock is free while the dialog runs; a dialog that registers a
        // view would otherwise block on it.
        std::lock_guard<std::mutex> guard(g_categoryViewLock);
        view = CategoryView();
    }
    TCachedLists *lists = Session().CachedLists();
    if (!view || !lists)
        return false;
    const CategoryList categories = GetActivePosItemCategories(GetPosItemCategories());
    TTopCategoryChoiceModel model(categories, chosen, limit, lists->Prompt());
    if (!view(model))
        return false;
    // Only Ok() fills the result, so a view may answer true only after Ok() has.
    std::unique_ptr<model::TPosItemCategoryArray> result = model.TakeResult();
    chosen.Clear();
    for (int i = 0; i < result->Count(); ++i)
        chosen.Add(model::CloneOf(*result->GetItems(i)));
    return true;
}

void RegisterTopCategoryView(TTopCategoryView view)
{
    std::lock_guard<std::mutex> guard(g_categoryViewLock);
    CategoryView() = std::move(view);
}

} // namespace params
