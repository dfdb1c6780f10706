// "库存盘点": one stock-check order with its lines, read-only or for entering the counted
// quantities and batches. The form edits rows of its own; only a 确定 whose every row passes
// its checks hands the lines (and the memo) to the order. Saving them is the caller's work,
// except for PrepareCheckOrderLines, which fills an order that came without lines and saves it.
#pragma once

#include "params/items/ItemLookup.h"
#include "sale/stockcheck/CheckOrderEnv.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sale {

class TCheckOrderEntryModel
{
public:
    static constexpr const char *kCaption = "库存盘点";
    static constexpr int kColumns = 15;
    enum TColumn {
        kColLine = 0,
        kColCode = 1,
        kColName = 2,
        kColSpec = 3,
        kColUseUnit = 4,
        kColUseQty = 5,
        kColUsePrice = 6,
        kColUnit = 7,
        kColQty = 8,
        kColAssistUnit = 9,
        kColAssistQty = 10,
        kColLot = 11,
        kColProducingDate = 12,
        kColDiff = 13,
        kColAssistDiff = 14,
    };
    static const std::vector<std::string> &Headers();
    enum class TLook { Plain, Finished, Surplus, Shortage };

    //! The order stays the caller's; `edit` off shows it read-only.
    TCheckOrderEntryModel(TCheckOrderEnv env, model::TCheckOrder &order, bool edit);

    //! Opening: the item list, the header, the rows, the cost-price right.
    void Open();

    // --- header ----------------------------------------------------------------------------
    struct THeader
    {
        std::string Fid, Date, Scope, Storehouse, Category;
    };
    THeader Header() const;
    std::string Memo;
    //! The "..." button of 备注.
    void EditMemo();

    // --- grid ------------------------------------------------------------------------------
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    bool HasLine(int row) const;
    const model::TCheckOrderDetail *Line(int row) const;
    //! The cell as shown (单价 masked without the cost-price right).
    std::string Text(int row, int column) const;
    TLook Look(int row, int column) const;
    //! "合计" and the sums of the columns 5, 8, 10, 13 and 14.
    std::vector<std::string> Footer() const;
    bool ColumnShown(int column) const;
    bool Audited() const { return m_audited; }
    bool Editing() const { return m_edit && !m_audited; }
    bool CostVisible() const { return m_costVisible; }
    bool UpperCaseSearch() const;
    bool Editable(int row, int column) const;
    //! A typed value: out of ±1,000,000 "实盘数量输入不合法！" and dropped. A quantity sets the
    //! base quantity by the unit's rate. False when refused.
    bool SetCell(int row, int column, const std::string &text);
    //! The cell's button: the number pad on the cell's value.
    void TapCell(int row, int column);
    int CurrentRow = 0;
    int CurrentColumn = kColUseQty;
    //! Enter in the grid; `typed` is the code typed in column 1.
    void Enter(const std::string &typed = {});
    //! A code typed into the entry row: true when a line was added.
    bool AddByCode(const std::string &code);
    //! A double-click on a line: the batch change (or the item download when it is missing).
    void ChangeBatch(int row);
    //! 下一个 and 上一个: the next (previous) row whose item matches; false when none.
    bool SearchNext(const std::string &text);
    bool SearchPrevious(const std::string &text);

    //! A click on a column header while viewing: the lines sorted by that column's text (again:
    //! reversed). Nothing while entering.
    void SortBy(int column);

    //! 确定: true when every row passed and the order holds the entered lines and memo.
    bool Ok();
    void Print();
    void Design();

private:
    struct TRow
    {
        std::unique_ptr<model::TCheckOrderDetail> Line;
        params::TPosItemPtr Item;
        std::vector<std::string> Cells;
    };
    void FillRows(const model::TCheckOrderDetailArray *lines);
    void DrawRow(TRow &row);
    TRow EmptyRow() const;
    params::TPosItemPtr KeptItem(int itemNum) const;
    void InitLine(const model::TPosItem &item, model::TCheckOrderDetail &line) const;
    void TakeQuantities(TRow &row) const;
    std::unique_ptr<model::TInventoryLnDetail> PickBatch(int itemNum);
    void AddLine(std::unique_ptr<model::TCheckOrderDetail> line, params::TPosItemPtr item, bool variantGiven);
    bool OfferDownload(const std::string &itemName);
    bool DownloadItems();
    void ReadCostRight();
    bool IsManualBatch(const model::TPosItem &item) const;

    TCheckOrderEnv m_env;
    model::TCheckOrder &m_order;
    bool m_edit;
    bool m_audited = false;
    bool m_costVisible = false;
    std::vector<TRow> m_rows;
    std::shared_ptr<const model::TPosItemArray> m_items;
    std::unordered_map<int, params::TPosItemPtr> m_itemsByNum;
    std::unique_ptr<model::TInventoryArray> m_inventories;
    TInventoryIndex m_index;
    int m_sortColumn = -1;
    bool m_descending = false;
};

using TCheckOrderEntryView = std::function<bool(TCheckOrderEntryModel &)>;

//! The order read-only; returns when the form is closed.
void ViewCheckOrder(const TCheckOrderEnv &env, const TCheckOrderEntryView &view, model::TCheckOrder &order);
//! The order for entry: true when closed with 确定, the order then holding the entered lines.
bool EditCheckOrder(const TCheckOrderEnv &env, const TCheckOrderEntryView &view, model::TCheckOrder &order);
//! An order without lines gets the lines of its scope, checked and saved; `order` is replaced
//! by the order read back. False when a check or the server refused (its text shown); true
//! when the order has lines to count or its scope has none.
bool PrepareCheckOrderLines(const TCheckOrderEnv &env, std::unique_ptr<model::TCheckOrder> &order);

} // namespace sale
