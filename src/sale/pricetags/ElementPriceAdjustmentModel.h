// The component-item price adjustment order ("成分商品调价单"): new standard, level and lowest
// prices for items at the till's branch. At a branch that works with made-to-order
// combination items, every component item on the order names the combination item whose
// prices it takes. The rule dialog rewrites the new prices of the ticked lines at once.
//
// The editor works on copies of the order's lines: the order's header and lines change only
// when a save passes, so a cancelled editor or a refused save leaves the order as it was.
// Saving and auditing the order belong to the caller.
#pragma once

#include "model/items.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace core {
class IPrompt;
}

namespace sale {

class IBarItemPicker;
class TPriceAdjustmentRuleModel;

struct TElementPriceAdjustmentEnv
{
    std::string BookCode;
    int BranchNum = 0;
    core::IPrompt *Prompt = nullptr;
    IBarItemPicker *Picker = nullptr;
    //! The touch item picker's adjustment mode; true with the chosen items.
    std::function<bool(model::TPosItemArray &items)> SelectItems;
    //! The one-item picker over the made-to-order combination items; null when cancelled.
    std::function<std::shared_ptr<const model::TPosItem>()> SelectMadeKitItem;
    //! The logged-in user; null: none.
    std::function<std::shared_ptr<const model::TAppUser>()> User;
    //! The user's right (module, action); null: granted.
    std::function<bool(const std::string &module, const std::string &action)> HasPrivilege;
    //! Shows the rule dialog over the model; null: the rule button does nothing.
    std::function<void(TPriceAdjustmentRuleModel &rules)> ShowRules;
};

//! One grid row: a line (a copy of the order's, or new) or the empty row that takes a code.
struct TElementAdjustmentRow
{
    std::unique_ptr<model::TElementPriceAdjustmentDetail> Line;
    std::shared_ptr<const model::TPosItem> Item;
    //! Column "新制单组合商品".
    std::shared_ptr<const model::TPosItem> Kit;
    //! The code typed into the empty row.
    std::string TypedCode;
};

class TElementPriceAdjustmentModel
{
public:
    //! Grid columns the rules speak of.
    enum Column {
        kColTick = 0,
        kColCode = 1,
        kColRegular = 6,
        kColLevel2 = 8,
        kColLevel3 = 10,
        kColLevel4 = 12,
        kColKit = 14,
        kColStock = 15,
        kColStockButton = 16
    };

    //! The order stays the caller's; it is changed only by a passing Save.
    TElementPriceAdjustmentModel(TElementPriceAdjustmentEnv env,
                                 model::TElementPriceAdjustment &order);
    ~TElementPriceAdjustmentModel();

    //! The branch works with made-to-order combination items (no branch record, or its
    //! BranchKitEnabled): columns 14 to 16 are shown and component lines need one.
    bool NeedsKits() const { return m_needsKits; }
    bool Audited() const { return m_audited; }
    //! "确定" may be pressed ("商品档案"/"编辑", and not audited).
    bool OkEnabled() const { return m_okEnabled && !m_audited; }

    std::string Fid;
    std::string StateName;
    std::string Creator;
    std::string CreateTime;
    std::string Memo;
    //! "调整标准单价", "调整售价2", "调整售价3", "调整售价4".
    bool PriceKinds[4] = {true, false, false, false};

    const std::vector<TElementAdjustmentRow> &Rows() const { return m_rows; }
    bool Editable(int row, int column) const;
    void SetTicked(int row, bool ticked);
    void TickAll(bool ticked);
    //! A new price in column 6, 8, 10 or 12; refused where the cell is locked.
    bool SetPrice(int row, int column, double value);
    //! Enter in the empty row's code cell: the item of the exact code becomes a line.
    void EnterCode(int row, const std::string &code);
    //! Enter: the cell the cursor moves to.
    std::pair<int, int> NextCell(int row, int column) const;
    //! The drop-down of column 14: the made-to-order combination items for a component line
    //! at a branch that needs them, else none.
    std::vector<std::shared_ptr<const model::TPosItem>> KitChoices(int row) const;
    //! An entry of the drop-down chosen (null clears the choice).
    void ChooseKit(int row, std::shared_ptr<const model::TPosItem> kit);
    //! A double click on a row: a component line takes the picked combination item.
    void DoubleClick(int row);
    //! "修改" of a row: the number pad for its stock.
    void EditStock(int row);
    //! "新增商品".
    void AddItems();
    //! "删除商品".
    void DeleteRow(int row);
    //! "调价规则".
    void Rules();
    //! "确定": true when the order took the lines (the dialog closes).
    bool Save();

private:
    void AddLine(std::shared_ptr<const model::TPosItem> item);
    bool HasItem(int itemNum) const;
    std::unique_ptr<model::TElementPriceAdjustmentDetail>
    NewLine(const model::TPosItem &item) const;
    //! The lines with the grid's values; for save the component check runs (false: refused).
    bool ReadBack(bool forSave);
    void Refill();
    void EnsureEmptyRow();

    TElementPriceAdjustmentEnv m_env;
    model::TElementPriceAdjustment &m_order;
    std::vector<TElementAdjustmentRow> m_rows;
    bool m_needsKits = true;
    bool m_audited = false;
    bool m_okEnabled = true;
};

//! The rule dialog ("成分商品调价规则(仅适用成分商品)") over the editor's own lines.
class TPriceAdjustmentRuleModel
{
public:
    static const std::vector<std::string> &RoundTypes(); //!< "四舍五入", "舍零", "舍入"
    static const std::vector<std::string> &RoundUnits(); //!< "元", "角", "分"
    static const std::vector<std::string> &Targets();    //!< the five new prices
    static const std::vector<std::string> &Sources();    //!< the five old, then the five new

    TPriceAdjustmentRuleModel(
        core::IPrompt &prompt,
        std::vector<model::TElementPriceAdjustmentDetail *> lines,
        std::function<void()> refresh,
        std::function<std::shared_ptr<const model::TPosItem>()> selectMadeKit);

    int RoundType = 0;
    int RoundUnit = 2;
    //! Rules 1 to 3: target texts; rules 1 and 2: source texts (empty: nothing chosen).
    std::string Target[3];
    std::string Source[2];
    double Value[3] = {100, 0, 0};
    //! "调整" of rule 1, 2 or 3.
    void Apply(int rule);

    const std::vector<std::shared_ptr<const model::TPosItem>> &Kits() const { return m_kits; }
    int KitIndex = -1;
    //! The list's button or a double click: the picked item is selected.
    void PickKit();
    //! "调整" of rule 4.
    void ApplyKit();

private:
    core::IPrompt &m_prompt;
    std::vector<model::TElementPriceAdjustmentDetail *> m_lines;
    std::function<void()> m_refresh;
    std::function<std::shared_ptr<const model::TPosItem>()> m_selectMadeKit;
    std::vector<std::shared_ptr<const model::TPosItem>> m_kits;
};

//! The made-to-order combination items (type 6) of the cached sellable items, in list order.
std::vector<std::shared_ptr<const model::TPosItem>> CachedMadeKitItems();

} // namespace sale
