// The client orders of a wholesale-style client chosen for the sale ("客户订单选择"): one of the
// client's open orders taken over into the sale screen, or voided; and the prices at which the
// client bought an item at this branch ("[%s]历史购买价格").
#pragma once

#include "model/sales.h"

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

struct TClientOrderRow
{
    std::string Number;
    std::string OrderNo;
    //! "yyyy-mm-dd".
    std::string OrderDate;
};

//! The header fields of the selected order; empty when none is shown.
struct TClientOrderHeader
{
    std::string OrderNo;
    //! "#,##0.00".
    std::string TotalMoney;
    std::string DiscountMoney;
    std::string PaymentMoney;
    std::string Operator;
    //! "yyyy-mm-dd".
    std::string OperateTime;
};

class TClientOrderModel
{
public:
    static constexpr const char *kCaption = "客户订单选择";

    //! `orders` stays the caller's; voids go through `orders service` (by default the
    //! factory's order service).
    TClientOrderModel(core::IPrompt &prompt,
                      const model::TPosOrderArray &orders,
                      std::shared_ptr<services::IPOSOrderService> orderService = nullptr);
    ~TClientOrderModel();

    const std::vector<TClientOrderRow> &Rows() const { return m_rows; }
    //! Shows the order of the row (header and lines); -1 clears them.
    void Select(int row);
    int Selected() const { return m_selected; }
    const TClientOrderHeader &Header() const { return m_header; }
    //! The lines of the shown order: number, item (with its coupon, cash-back or trade-in
    //! suffix), amount, price, money, discount, payment money, memo.
    const std::vector<std::vector<std::string>> &Lines() const { return m_lines; }

    //! Voids the selected order unless it is completed, once confirmed; the row then goes and
    //! the detail area is cleared. A refused void shows the service's text and keeps the row.
    void Void();
    //! A copy of the selected order; nothing (after "请选择单据") when none is selected.
    std::optional<std::unique_ptr<model::TPosOrder>> Ok();

private:
    core::IPrompt &m_prompt;
    std::shared_ptr<services::IPOSOrderService> m_service;
    std::vector<const model::TPosOrder *> m_orders;
    std::vector<TClientOrderRow> m_rows;
    int m_selected = -1;
    TClientOrderHeader m_header;
    std::vector<std::vector<std::string>> m_lines;
};

struct TClientItemHistoryEnv
{
    std::string BookCode;
    int BranchNum = 0;
    core::IPrompt *Prompt = nullptr;
    //! By default the factory's order service.
    std::shared_ptr<services::IPOSOrderService> OrderService;
    //! The item's name when both the client and the item are known; nothing otherwise.
    std::function<std::optional<std::string>(const std::string &clientFid, int itemNum)> ItemNameOf;
};

//! What the history dialog shows: its caption ("客户历史价格", or "[%s]历史购买价格" with the
//! item's name) and one row (date and time, price "%.2f") per record in the order returned.
struct TClientItemHistoryView
{
    std::string Caption;
    std::vector<std::pair<std::string, std::string>> Rows;
};

//! The history of the client's purchases of the item at the branch; nothing when there is none
//! to show ("当前客户在当前店没有该商品的购买记录！") or the read failed ("历史记录查询异常[%s]！",
//! caption "提示").
std::optional<TClientItemHistoryView> ReadClientItemHistory(const TClientItemHistoryEnv &env,
                                                            const std::string &clientFid,
                                                            int itemNum);

} // namespace sale
