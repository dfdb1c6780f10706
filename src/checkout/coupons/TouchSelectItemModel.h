// The item choice of one item coupon ("请选择商品") without its widgets: the items and grades its
// coupon type lists, a quantity per row, and OK, which hands out the item lines when the chosen
// quantities add up to what the coupon pays for.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace checkout {

struct TSelectItemRow
{
    std::shared_ptr<const model::TPosItem> Item;
    std::shared_ptr<const model::TPosItemGrade> Grade; //!< null for an item row
    double Quantity = 0;
    //! The quantity cell's text: empty when the cashier's input was not a number.
    std::string QuantityText = "0.000";
};

struct TTouchSelectItemEnv
{
    core::IPrompt *Prompt = nullptr;
    //! The item service's grade of a number; null when unknown.
    std::function<std::unique_ptr<model::TPosItemGrade>(std::int64_t gradeNum)> ReadPosItemGrade;
    //! The touch layout's half price per jin, with the till's weight-unit text.
    bool JinPrice = false;
    std::string JinUnit = "斤";
    //! With shortcut captions Enter is also OK.
    bool ShortcutsEnabled = false;
};

class TTouchSelectItemModel
{
public:
    static constexpr const char *kCaption = "请选择商品";

    TTouchSelectItemModel(TTouchSelectItemEnv env, const model::TTicketParam &coupon, std::string code);

    bool EnterIsOk() const { return m_env.ShortcutsEnabled; }
    const std::vector<TSelectItemRow> &Rows() const { return m_rows; }
    //! The cells after the untitled first column: "商品名称", "商品代码", "商品条码", "零售价", "数量".
    std::vector<std::string> RowCells(std::size_t row) const;
    //! The label over the grid.
    std::string Label() const;
    //! The quantity cell was clicked: the number asked (nothing keeps the old one).
    void ClickQuantity(std::size_t row);
    //! The quantity of a row as entered.
    void SetQuantity(std::size_t row, double quantity);

    //! "确定" (also a double click): true with the lines.
    bool Ok();
    std::unique_ptr<model::TPosOrderDetailArray> TakeLines() { return std::move(m_result); }

private:
    TTouchSelectItemEnv m_env;
    std::unique_ptr<model::TTicketParam> m_coupon;
    std::string m_code;
    std::vector<TSelectItemRow> m_rows;
    bool m_clicked = false;
    std::unique_ptr<model::TPosOrderDetailArray> m_result;
};

} // namespace checkout
