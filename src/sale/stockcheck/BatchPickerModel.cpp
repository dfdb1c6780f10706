#include "sale/stockcheck/BatchPickerModel.h"

#include "core/Format.h"
#include "core/TDateTime.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/retail/ListGetters.h"

#include <algorithm>

namespace sale {

const std::vector<std::string> &TBatchPickerModel::Headers()
{
    static const std::vector<std::string> headers = {"仓库", "商品代码", "商品名称", "批号", "生产日期", "库存数量"};
    return headers;
}

TBatchPickerModel::TBatchPickerModel(std::unique_ptr<model::TInventoryLnDetailArray> batches)
    : m_batches(batches ? std::move(batches) : std::make_unique<model::TInventoryLnDetailArray>())
{}

void TBatchPickerModel::Fill()
{
    m_rows.clear();
    m_chosen = nullptr;
    for (int i = 0; i < m_batches->Count(); ++i) {
        const model::TInventoryLnDetail *batch = m_batches->GetItems(i);
        if (!batch || !(batch->InventoryLnDetailAmount > 0 || ShowZeroStock))
            continue;
        const params::TPosItemPtr item = params::FindPosItemByNum(batch->ItemNum);
        TRow row;
        row.Batch = batch;
        row.Cells = {params::GetStorehouseName(batch->StorehouseNum),
                     item ? item->ItemCode : std::string(),
                     item ? item->ItemName : std::string(),
                     batch->InventoryLnDetailLotNumber,
                     batch->InventoryLnDetailProducingDate.Value() != 0
                         ? core::FormatDateTime("yyyy-mm-dd", batch->InventoryLnDetailProducingDate)
                         : std::string(),
                     core::Format("%f%s", batch->InventoryLnDetailAmount, item ? item->ItemUnit.str() : std::string())};
        m_rows.push_back(std::move(row));
    }
    if (m_rows.empty())
        m_rows.push_back(TRow{nullptr, std::vector<std::string>(Headers().size())});
    Selected = 0;
}

void TBatchPickerModel::SortBy(int column)
{
    if (column < 1 || column > static_cast<int>(Headers().size()))
        return;
    m_descending = column == m_sortColumn && !m_descending;
    m_sortColumn = column;
    const std::size_t cell = static_cast<std::size_t>(column - 1);
    const bool amount = column == 6;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TRow &a, const TRow &b) {
        if (amount && a.Batch && b.Batch)
            return m_descending ? a.Batch->InventoryLnDetailAmount > b.Batch->InventoryLnDetailAmount
                                : a.Batch->InventoryLnDetailAmount < b.Batch->InventoryLnDetailAmount;
        return m_descending ? a.Cells[cell] > b.Cells[cell] : a.Cells[cell] < b.Cells[cell];
    });
}

bool TBatchPickerModel::Confirm()
{
    if (Selected < 0 || Selected >= static_cast<int>(m_rows.size()) || !m_rows[static_cast<std::size_t>(Selected)].Batch)
        return false;
    m_chosen = m_rows[static_cast<std::size_t>(Selected)].Batch;
    return true;
}

std::unique_ptr<model::TInventoryLnDetail> TBatchPickerModel::Result() const
{
    return m_chosen ? model::CloneOf(*m_chosen) : nullptr;
}

std::unique_ptr<model::TInventoryLnDetail>
SelectInventoryBatch(const TBatchQuery &query, const TBatchPickerView &view, int storehouseNum, int itemNum)
{
    TBatchPickerModel model(query(storehouseNum, itemNum));
    if (!view || !view(model))
        return nullptr;
    return model.Result();
}

} // namespace sale
