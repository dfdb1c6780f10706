// The real-time stock query ("实时库存查询"): the cached stocked items matching a code, pinyin
// initials or a barcode, one line per item, active storehouse and variant, and the server's
// stock of the clicked line by the item's cost method.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace sale {

struct TStockQueryEnv
{
    core::IPrompt *Prompt = nullptr;
    //! The server's record of (storehouse, item); null when it has none. Raises the
    //! service's text on failure.
    std::function<std::unique_ptr<model::TInventory>(int storehouseNum, int itemNum)> ReadInventory;
};

struct TStockQueryLine
{
    std::string Barcode;
    std::string Name;
    //! The variant's text; empty for an item without variants.
    std::string Matrix;
    std::string Storehouse;
    std::string Branch;
    int ItemNum = 0;
    int StorehouseNum = 0;
    //! The variant of a matrix item's line; null otherwise.
    const model::TItemMatrix *Variant = nullptr;
};

class TStockQueryModel
{
public:
    static constexpr const char *kCaption = "实时库存查询";
    static constexpr const char *kSearchPrompt = "请输入商品的速记码或代码或条码：";

    enum class TStockColour { Normal, Green, Red };

    explicit TStockQueryModel(TStockQueryEnv env);
    ~TStockQueryModel();

    std::string SearchText;
    //! F2 or Enter: false for a blank text (the list stays as it was); else the list is
    //! rebuilt from the matching items.
    bool Query();
    const std::vector<TStockQueryLine> &Lines() const { return m_lines; }
    //! The grid keeps one line below its header even when nothing matched.
    int GridRowCount() const { return m_lines.empty() ? 1 : static_cast<int>(m_lines.size()); }

    //! A click on a line: its stock read and shown. A failing read shows its text and keeps
    //! the fields shown before (the figure's colour turned green already).
    void Click(int line);
    std::string ShownBarcode;
    std::string ShownName;
    std::string ShownStock;
    TStockColour StockColour = TStockColour::Normal;

    //! The search edit's button: the code input's text replaces the search text.
    void TapSearchBox();
    //! Up (-1) or Down (+1) from the selected line: the line selected then.
    int Step(int selected, int delta) const;

private:
    TStockQueryEnv m_env;
    //! Copies of the matched items, which the lines point into.
    std::unique_ptr<model::TPosItemArray> m_items;
    std::vector<TStockQueryLine> m_lines;
};

//! The stock of a variant (or the whole item when `variantNum` is null) in the record by the
//! cost method: "加权平均法" the variant's entry, "先进先出法" its batches, "手工指定" its lots,
//! the record's amount for a line without variant; 0 for any other method.
double StockByCostMethod(const model::TInventory &record, const std::string &costMethod, const int *variantNum);

} // namespace sale
