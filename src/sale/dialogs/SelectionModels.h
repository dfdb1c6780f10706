// The filterable touch choosers of branches ("请选择分店") and items ("商品选择"): their lists,
// their filters and their answers, without Qt.
#pragma once

#include "model/items.h"
#include "model/organisation.h"
#include "model/settings.h"

#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace sale {

class TBranchChoiceModel
{
public:
    static constexpr const char *kCaption = "请选择分店";

    //! The branches and regions stay the caller's.
    TBranchChoiceModel(core::IPrompt &prompt,
                       std::vector<const model::TBranch *> branches,
                       const model::TBranchRegionArray *regions);

    //! An empty first entry, then every region's name.
    std::vector<std::string> GroupNames() const;
    //! 0 is no group; n the n-th region. Refilters.
    void SetGroup(int index);
    void SetSearch(const std::string &text);
    const std::string &Search() const { return m_search; }
    //! The tap on the search box: the text input, taken on OK.
    void TapSearch();

    const std::vector<const model::TBranch *> &Rows() const { return m_rows; }
    //! Number, code, name, type and link man of a row.
    static std::vector<std::string> Cells(const model::TBranch &branch);
    int Selected = 0;
    //! The selected row's branch; nothing after "请选择分店！" when there is none.
    std::optional<const model::TBranch *> Ok();

private:
    void Refilter();
    bool Matches(const model::TBranch &branch) const;

    core::IPrompt &m_prompt;
    std::vector<const model::TBranch *> m_branches;
    const model::TBranchRegionArray *m_regions;
    std::vector<int> m_groupRegions;
    bool m_grouped = false;
    std::string m_search;
    std::vector<const model::TBranch *> m_rows;
};

//! The name of an item type: 1 "标准" ... 10 "分级商品"; any other value "标准".
std::string GetItemTypeName(int itemType);

class TPosItemChoiceModel
{
public:
    static constexpr const char *kCaption = "商品选择";

    //! The items stay the caller's (or the cache's).
    TPosItemChoiceModel(core::IPrompt &prompt, std::vector<const model::TPosItem *> items);
    //! While the fill builds the sellable list: says so (the items are loading) and answers
    //! true, so that a chooser of the whole list is not opened empty.
    static bool SaysItemsLoading(core::IPrompt &prompt);
    //! The cached items of type 4 ("组合商品") still on sale.
    static std::vector<const model::TPosItem *> KitItems();
    //! The cached items of type 6 ("制单组合").
    static std::vector<const model::TPosItem *> MadeKitItems();

    void SetFilter(const std::string &text);
    //! The "..." button: the text input, put into the filter.
    void TapFilterButton();
    const std::string &Filter() const { return m_filter; }

    const std::vector<const model::TPosItem *> &Rows() const { return m_rows; }
    //! Code, name, specification and type name of a row.
    static std::vector<std::string> Cells(const model::TPosItem &item);
    int Selected = 0;
    //! The selected row's item; null when there is none.
    const model::TPosItem *Ok() const;

private:
    core::IPrompt &m_prompt;
    std::vector<const model::TPosItem *> m_items;
    std::string m_filter;
    std::vector<const model::TPosItem *> m_rows;
};

} // namespace sale
