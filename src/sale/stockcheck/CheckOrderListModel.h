// "选择盘点单据": the branch's check orders, where the cashier picks the order to count, creates
// a new one (in the new-order dialog, or item by item from the terminal's items), looks at one
// and audits one.
#pragma once

#include "sale/stockcheck/CheckOrderApplyModel.h"
#include "sale/stockcheck/CheckOrderEnv.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sale {

struct TCheckOrderListViews
{
    //! "申请盘点单".
    TCheckOrderApplyView Apply;
    //! The entry form showing an order read-only.
    std::function<void(model::TCheckOrder &order)> ViewOrder;
};

class TCheckOrderListModel
{
public:
    static constexpr const char *kCaption = "选择盘点单据";
    static constexpr const char *kOnlyMine = "仅查看我的盘点单";
    static constexpr const char *kAll = "查看所有盘点单";
    static const std::vector<std::string> &Headers();

    //! The orders stay the caller's; new orders are added to them.
    TCheckOrderListModel(TCheckOrderEnv env, model::TCheckOrderArray &orders, TCheckOrderListViews views);

    //! Opening: the list with the switch off, the user whose rights are tested.
    void Open();
    //! The shown orders (at least one row; a null row holds none).
    const std::vector<model::TCheckOrder *> &Rows() const { return m_rows; }
    //! 盘点单号, 操作时间, 盘点仓库, 盘点范围, 盘点类别, 备注.
    std::vector<std::string> Cells(int row) const;
    static bool Audited(const model::TCheckOrder &order);
    int Selected = 0;

    //! 确定: true when the selected order is chosen and the list closes.
    bool Ok();
    //! The index in the orders of the chosen one; -1 for none.
    int ChosenIndex() const;
    void ToggleOnlyMine();
    std::string OnlyMineCaption() const { return m_onlyMine ? kAll : kOnlyMine; }
    bool OnlyMine() const { return m_onlyMine; }
    //! 新增盘点单.
    void New();
    //! 查看盘点单.
    void View();
    //! 审核盘点单.
    void Audit();

private:
    void Fill();
    bool Right(const std::string &resource, const std::string &action);
    model::TCheckOrder *SelectedOrder() const;
    void Adopt(std::unique_ptr<model::TCheckOrder> order);
    void CreateFromTerminalItems();

    TCheckOrderEnv m_env;
    model::TCheckOrderArray &m_orders;
    TCheckOrderListViews m_views;
    std::vector<model::TCheckOrder *> m_rows;
    std::unique_ptr<model::TAppUser> m_tested;
    const model::TCheckOrder *m_chosen = nullptr;
    std::optional<core::TDateTime> m_terminalStamp;
    bool m_onlyMine = false;
};

} // namespace sale
