// "请选择批次": the cashier picks one of an item's batches in a storehouse. Batches without
// stock are listed only while "显示零库存" is ticked when the list is filled; the pick is handed
// back as a copy the caller owns.
#pragma once

#include "model/itemdata.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sale {

class TBatchPickerModel
{
public:
    static constexpr const char *kCaption = "请选择批次";
    //! The column headers after the unlabelled one holding the batch.
    static const std::vector<std::string> &Headers();

    struct TRow
    {
        //! Null for the empty row of a list without batches.
        const model::TInventoryLnDetail *Batch = nullptr;
        //! 仓库, 商品代码, 商品名称, 批号, 生产日期, 库存数量.
        std::vector<std::string> Cells;
    };

    explicit TBatchPickerModel(std::unique_ptr<model::TInventoryLnDetailArray> batches);

    //! "显示零库存"; read only while Fill runs.
    bool ShowZeroStock = false;
    //! The rows of the batches with stock (all of them with ShowZeroStock); at least one row.
    void Fill();
    const std::vector<TRow> &Rows() const { return m_rows; }
    //! A click on the header of that column (1 to 6): the rows sorted by it, again reversed.
    void SortBy(int column);
    int Selected = 0;
    //! "确认(F2)": true (the dialog closes) when the selected row holds a batch.
    bool Confirm();
    //! A copy of the confirmed batch; null before one is confirmed.
    std::unique_ptr<model::TInventoryLnDetail> Result() const;

private:
    std::unique_ptr<model::TInventoryLnDetailArray> m_batches;
    std::vector<TRow> m_rows;
    const model::TInventoryLnDetail *m_chosen = nullptr;
    int m_sortColumn = -1;
    bool m_descending = false;
};

//! The picker as the screens call it: the item's batches (raises the query's failure before
//! anything is shown), the dialog, and the copy of the pick or null when cancelled.
using TBatchPickerView = std::function<bool(TBatchPickerModel &)>;
using TBatchQuery = std::function<std::unique_ptr<model::TInventoryLnDetailArray>(int storehouseNum, int itemNum)>;
std::unique_ptr<model::TInventoryLnDetail>
SelectInventoryBatch(const TBatchQuery &query, const TBatchPickerView &view, int storehouseNum, int itemNum);

} // namespace sale
