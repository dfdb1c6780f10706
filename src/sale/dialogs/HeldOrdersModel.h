// The held (suspended) orders of the till ("暂存单选择"): the list with the chosen order's lines
// read afresh from the order store, the order to resume, or a held order deleted (voided) by a
// cashier who holds the right or a supervisor's authorisation.
#pragma once

#include "model/sales.h"
#include "sale/dialogs/ClientOrderModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace services {
class IPOSOrderService;
}

namespace sale {

struct THeldOrderRow
{
    std::string Number;
    //! The order number, a line break, the salesperson.
    std::string OrderNo;
    //! "#,##0.00".
    std::string TotalMoney;
    //! "yyyy-mm-dd HH:nn:ss".
    std::string OrderDate;
};

//! The header fields of the shown order, its operate time as "yyyy-mm-dd HH:nn:ss".
using THeldOrderHeader = TClientOrderHeader;

struct THeldOrdersEnv
{
    core::IPrompt *Prompt = nullptr;
    //! By default the factory's order service.
    std::shared_ptr<services::IPOSOrderService> OrderService;
    //! The right to delete a whole order ("整单删除", "查询"), which may ask a supervisor; the
    //! authoriser's name is filled. By default the till's rights check.
    std::function<bool(std::string &authoriser)> MayDelete;
    //! The logged-in user's name, written as the voided order's payee. By default the session's.
    std::function<std::string()> ActiveUserName;
    //! The deletion log (order, authoriser). By default the till's operation log "挂单删除".
    std::function<void(const model::TPosOrder &order, const std::string &authoriser)> LogDeleted;
};

class THeldOrdersModel
{
public:
    static constexpr const char *kCaption = "暂存单选择";

    //! `orders` stays the caller's; the rows follow its order.
    THeldOrdersModel(THeldOrdersEnv env, const model::TPosOrderArray &orders);
    ~THeldOrdersModel();

    const std::vector<THeldOrderRow> &Rows() const { return m_rows; }
    //! Reads the row's order afresh and shows it; -1 (or a row out of range) clears the details.
    //! A failing read is raised.
    void Select(int row);
    int Selected() const { return m_selected; }
    const THeldOrderHeader &Header() const { return m_header; }
    //! Number, item, amount, price, money, discount, payment money, memo.
    const std::vector<std::vector<std::string>> &Lines() const { return m_lines; }

    //! Deletes the selected order once the right is held and the cashier confirms: logged when
    //! it has lines, cancelled with the payee, the row removed. A refused void shows its text and
    //! keeps the row.
    void Delete();
    //! The selected order read again; nothing (after "请选择单据") when none is selected.
    std::optional<std::unique_ptr<model::TPosOrder>> Ok();

private:
    services::IPOSOrderService &Service();
    std::unique_ptr<model::TPosOrder> ReadOrder(const std::string &orderNo);

    THeldOrdersEnv m_env;
    std::shared_ptr<services::IPOSOrderService> m_service;
    std::vector<std::string> m_orderNos;
    std::vector<THeldOrderRow> m_rows;
    int m_selected = -1;
    std::unique_ptr<model::TPosOrder> m_shown;
    THeldOrderHeader m_header;
    std::vector<std::vector<std::string>> m_lines;
};

} // namespace sale
