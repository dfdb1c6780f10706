// "组合拆分": an assemble/split order moves stock between a made-up item and its components in
// one storehouse. "组合" consumes the components and produces the item, "拆分" the reverse. The
// cashier chooses the mode, the storehouse and the item; the item's kit gives the lines; the
// quantities come typed, from the number pad or from the scale, with lot numbers and production
// dates for items stocked by lot. OK checks the order and fills the caller's record; the dialog
// stores nothing (saving and auditing belong to the caller).
#pragma once

#include "core/TDateTime.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/logistics.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace sale {

struct TAssembleSplitEnv
{
    std::string BookCode;
    int BranchNum = 0;
    core::IPrompt *Prompt = nullptr;
    //! The logged-in user's name (the order's creator).
    std::string UserName;
    //! The user's right (module, action); null: none granted.
    std::function<bool(const std::string &module, const std::string &action)> HasPrivilege;
    //! The branch's storehouses; null: params::GetBranchStorehouses.
    std::function<std::unique_ptr<model::TStorehouseArray>()> Storehouses;
    //! The item chooser over the candidates; null or nothing chosen: no item.
    std::function<const model::TPosItem *(const std::vector<const model::TPosItem *> &)> SelectItem;
    //! The lot chooser of an item in a storehouse (a copy); null: none chosen.
    std::function<std::unique_ptr<model::TInventoryLnDetail>(int storehouseNum, int itemNum)> SelectLot;
    //! The weighing dialog at a price; nothing: cancelled.
    std::function<std::optional<double>(double price)> ReadScaleWeight;
    //! Today; null: core::Date().
    std::function<core::TDateTime()> Today;
};

//! One line of the grid: its record (owned by the order's line list) and the cells.
struct TAssembleSplitRow
{
    model::TAssembleSplitDetail *Line = nullptr;
    //! The component quantity per unit of the item, as the kit gives it.
    double KitAmount = 0;
    std::string Code;
    std::string Name;   //!< name followed by "(" spec ")"
    std::string Unit;   //!< unit, or "unit|assist unit"
    double Quantity = 0;       //!< column 4
    double AssistQuantity = 0; //!< column 5
    double Stock = 0;          //!< column 6
    double AssistStock = 0;    //!< column 7
    double Price = 0;          //!< column 8
    double Amount = 0;         //!< column 9
    std::string Memo;          //!< column 10
    std::string Lot;           //!< column 11
    core::TDateTime ProducingDate; //!< column 12, 0: empty
};

class TAssembleSplitModel
{
public:
    static constexpr const char *kCaption = "组合拆分";
    static constexpr const char *kAssemble = "组合";
    static constexpr const char *kSplit = "拆分";
    enum Column {
        kColQuantity = 4,
        kColAssistQuantity = 5,
        kColStock = 6,
        kColPrice = 8,
        kColAmount = 9,
        kColLot = 11,
        kColProducingDate = 12
    };
    enum class Focus { None, Item, Storehouse, Mode, Quantity, Lot, Line };
    //! The memo holds at most this many GBK bytes.
    static constexpr int kMemoMaxBytes = 100;

    //! The record stays the caller's; it is filled by a passing Ok().
    TAssembleSplitModel(TAssembleSplitEnv env, model::TAssembleSplit &record);

    // --- the header ------------------------------------------------------------------------
    std::string Fid;
    std::string ItemName;
    const std::vector<std::unique_ptr<model::TStorehouse>> &Storehouses() const { return m_storehouses; }
    int StorehouseIndex = -1;
    core::TDateTime Date;
    static const std::vector<std::string> &Modes();
    //! "组合", "拆分" or empty.
    std::string Mode;
    std::string Memo;
    std::string StateName;
    double Quantity = 0;
    double Price = 0;
    std::string LotNumber;
    core::TDateTime ProducingDate;
    double AssistQuantity = 0;
    double Stock = 0;
    //! "启用电子秤".
    bool ScaleEnabled = false;

    //! The price edit and columns 8 and 9 are masked ("商品成本价格查看" not held).
    bool PriceMasked() const { return m_priceMasked; }
    //! The price as shown: "*" characters when masked.
    std::string PriceText() const;
    //! The text of a cell of the grid (columns 1 to 12), masked where it must be.
    std::string CellText(int row, int column) const;
    bool OkEnabled() const { return m_okEnabled; }
    bool ItemSelectable() const { return m_itemSelectable; }
    bool ReadOnly() const { return m_readOnly; }
    const model::TPosItem *ChosenItem() const { return m_item.get(); }
    //! Where the focus went after the last refusal; the text to select is the quantity's.
    Focus FocusTo = Focus::None;
    int FocusRow = -1;

    const std::vector<TAssembleSplitRow> &Rows() const { return m_rows; }
    //! The row marked by the last click (-1: none).
    int MarkedRow = -1;
    void ClickRow(int row) { MarkedRow = row; }

    // --- actions ---------------------------------------------------------------------------
    //! "选择商品" (and a click on the item field).
    void SelectItem();
    //! Leaving the quantity or assist-quantity edit, or Enter in it.
    void QuantityLeft();
    void QuantityEnter();
    //! A click on the quantity edit: the number pad, then the rule of leaving it.
    void QuantityClick();
    void AssistQuantityClick();
    //! The storehouse box took another entry: column 6 of every line is refreshed.
    void ChooseStorehouse(int index);
    //! The mode box opened: with an item chosen the mode cannot change (false, with the tip).
    bool OpenModeBox();
    //! A typed quantity in column 4 of a line.
    void SetLineQuantity(int row, double quantity);
    //! The number button of column 4 or 5 of a line.
    void LineButton(int row, int column);
    //! A double click on a line: its lot.
    void LineDoubleClick(int row);
    //! A click on the lot edit.
    void LotClick();
    //! The memo as typed, cut to kMemoMaxBytes without splitting a character.
    void SetMemo(const std::string &text);
    //! "..." of the memo: the text box on the memo ("请输入备注说明："); an accepted text is
    //! cut as a typed one.
    void MemoButton();
    //! The header's lot and production date as typed (a lot item the cashier keys by hand).
    void SetLotNumber(const std::string &text);
    void SetProducingDate(core::TDateTime date);
    //! A number typed in column 4 or 5 of a line: taken as the number pad's value would be;
    //! false, after "数量输入不合法！", when the text is no number (the cell keeps its value).
    bool TypeLineNumber(int row, int column, const std::string &text);
    //! The lot (column 11) and production date (column 12; 0: empty) typed in a line.
    void SetLineLot(int row, const std::string &text);
    void SetLineProducingDate(int row, core::TDateTime date);
    //! "确定": true when the record took the order (the dialog closes).
    bool Ok();

    //! The header recomputation of "组合": quantity and unit price from the lines.
    void Recompute();

private:
    const model::TStorehouse *Storehouse() const;
    //! The chosen storehouse once a mode and a storehouse are chosen; null after the tip.
    const model::TStorehouse *ModeAndStorehouse();
    std::string CostMethod(const model::TPosItem &item) const;
    bool ManualLot(const model::TPosItem &item) const;
    void LoadItem(bool withLot);
    void LoadKitLines();
    void SplitLines();
    //! Step 2 of the header quantity rule; false when the stock refused the quantity.
    bool CheckHeaderStock(bool onEnter);
    std::string StockText(const std::string &name, bool onEnter, double stock) const;
    void Tip(const std::string &text);
    TAssembleSplitRow *RowAt(int row);
    //! A line's number from the pad, the scale or the keys (column 4 or 5).
    void TakeLineNumber(TAssembleSplitRow &row, int index, int column, double value);

    TAssembleSplitEnv m_env;
    model::TAssembleSplit &m_record;
    std::vector<std::unique_ptr<model::TStorehouse>> m_storehouses;
    std::shared_ptr<const model::TPosItem> m_item;
    std::vector<TAssembleSplitRow> m_rows;
    bool m_priceMasked = false;
    bool m_okEnabled = true;
    bool m_itemSelectable = true;
    bool m_readOnly = false;
};

using TAssembleSplitView = std::function<bool(TAssembleSplitModel &)>;
//! The dialog over the caller's record; true when it closed with OK.
bool ShowAssembleSplitForm(TAssembleSplitEnv env, model::TAssembleSplit &record, const TAssembleSplitView &view);

} // namespace sale
