#include "sale/dialogs/SelectionModels.h"

#include "core/Codec.h"
#include "core/Pinyin.h"
#include "core/prompt/IPrompt.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "params/session/CachedLists.h"

#include <algorithm>
#include <cctype>

namespace sale {

namespace {

std::string UpperAscii(std::string text)
{
    for (char &ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

bool Holds(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

std::vector<const model::TPosItem *> CachedItemsOfType(int itemType, bool onSaleOnly)
{
    std::vector<const model::TPosItem *> items;
    // none while the fill builds the list (never waited for on the screen)
    const std::shared_ptr<const model::TPosItemArray> cached =
        params::ItemCacheFilling() ? nullptr : params::GetCacheFilterPosItems();
    for (int i = 0; cached && i < cached->Count(); ++i) {
        const model::TPosItem *item = (*cached)[i];
        if (item && item->ItemType == itemType && (!onSaleOnly || !params::IsItemSaleCeased(*item)))
            items.push_back(item);
    }
    return items;
}

} // namespace

// --- branches ------------------------------------------------------------------------------------

TBranchChoiceModel::TBranchChoiceModel(core::IPrompt &prompt,
                                       std::vector<const model::TBranch *> branches,
                                       const model::TBranchRegionArray *regions)
    : m_prompt(prompt)
    , m_branches(std::move(branches))
    , m_regions(regions)
{
    Refilter();
}

std::vector<std::string> TBranchChoiceModel::GroupNames() const
{
    std::vector<std::string> names{std::string()};
    for (int i = 0; m_regions && i < m_regions->Count(); ++i)
        names.push_back((*m_regions)[i] ? (*m_regions)[i]->BranchRegionName : std::string());
    return names;
}

void TBranchChoiceModel::SetGroup(int index)
{
    m_groupRegions.clear();
    m_grouped = false;
    if (index > 0 && m_regions && index <= m_regions->Count()) {
        model::TBranchRegion *region = const_cast<model::TBranchRegionArray *>(m_regions)->GetItems(index - 1);
        std::vector<model::TBranchRegion *> tree;
        params::TCachedLists::CollectRegionTree(*m_regions, region, tree);
        for (const model::TBranchRegion *r : tree)
            m_groupRegions.push_back(r->BranchRegionNum);
        m_grouped = true;
    }
    Refilter();
}

void TBranchChoiceModel::SetSearch(const std::string &text)
{
    m_search = text;
    Refilter();
}

void TBranchChoiceModel::TapSearch()
{
    if (const auto text = m_prompt.inputText("请输入门店代码、名称：", m_search, false))
        SetSearch(*text);
}

bool TBranchChoiceModel::Matches(const model::TBranch &branch) const
{
    if (m_grouped
        && std::find(m_groupRegions.begin(), m_groupRegions.end(), branch.BranchRegionNum) == m_groupRegions.end())
        return false;
    if (m_search.empty())
        return true;
    const std::string upper = UpperAscii(m_search);
    return Holds(UpperAscii(branch.BranchCode), upper) || Holds(branch.BranchName, m_search)
           || Holds(core::GetPinyinInitials(branch.BranchName), upper) || Holds(branch.BranchLinkMan, m_search)
           || Holds(core::GetPinyinInitials(branch.BranchLinkMan), upper);
}

void TBranchChoiceModel::Refilter()
{
    m_rows.clear();
    for (const model::TBranch *branch : m_branches)
        if (branch && Matches(*branch))
            m_rows.push_back(branch);
    Selected = m_rows.empty() ? -1 : 0;
}

std::vector<std::string> TBranchChoiceModel::Cells(const model::TBranch &branch)
{
    return {std::to_string(branch.BranchNum), branch.BranchCode, branch.BranchName, branch.BranchType,
            branch.BranchLinkMan};
}

std::optional<const model::TBranch *> TBranchChoiceModel::Ok()
{
    if (Selected < 0 || Selected >= static_cast<int>(m_rows.size())) {
        m_prompt.systemBox("提示", "请选择分店！", core::SystemIcon::Information);
        return std::nullopt;
    }
    return m_rows[static_cast<std::size_t>(Selected)];
}

// --- items ---------------------------------------------------------------------------------------

std::string GetItemTypeName(int itemType)
{
    static const char *const names[] = {"标准",     "含多特性", "标识码",     "组合商品", "非库存商品",
                                        "制单组合", "制单拆分", "自定义组合", "成分商品", "分级商品"};
    if (itemType >= 1 && itemType <= 10)
        return names[itemType - 1];
    return "标准";
}

TPosItemChoiceModel::TPosItemChoiceModel(core::IPrompt &prompt, std::vector<const model::TPosItem *> items)
    : m_prompt(prompt)
    , m_items(std::move(items))
{
    SetFilter(std::string());
}

bool TPosItemChoiceModel::SaysItemsLoading(core::IPrompt &prompt)
{
    if (!params::ItemCacheFilling())
        return false;
    prompt.message(params::kItemsLoadingText);
    return true;
}

std::vector<const model::TPosItem *> TPosItemChoiceModel::KitItems()
{
    return CachedItemsOfType(4, true);
}

std::vector<const model::TPosItem *> TPosItemChoiceModel::MadeKitItems()
{
    return CachedItemsOfType(6, false);
}

void TPosItemChoiceModel::SetFilter(const std::string &text)
{
    m_filter = text;
    const std::string trimmed(core::TrimControl(text));
    const std::string upper = UpperAscii(trimmed);
    m_rows.clear();
    for (const model::TPosItem *item : m_items) {
        if (!item)
            continue;
        if (trimmed.empty() || Holds(item->ItemCode, trimmed) || Holds(item->StoreItemPinyin, upper))
            m_rows.push_back(item);
    }
    Selected = m_rows.empty() ? -1 : 0;
}

void TPosItemChoiceModel::TapFilterButton()
{
    if (const auto text = m_prompt.inputText("请输入商品代码、速记码过滤：", m_filter, true))
        SetFilter(*text);
}

std::vector<std::string> TPosItemChoiceModel::Cells(const model::TPosItem &item)
{
    return {item.ItemCode, item.ItemName, item.ItemSpec, GetItemTypeName(item.ItemType)};
}

const model::TPosItem *TPosItemChoiceModel::Ok() const
{
    if (Selected < 0 || Selected >= static_cast<int>(m_rows.size()))
        return nullptr;
    return m_rows[static_cast<std::size_t>(Selected)];
}

} // namespace sale
