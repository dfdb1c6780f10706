// The repair of abnormal orders of a business day ("历史异常单修复"): the sale orders of one
// day at most 15 days back whose online payment never got a confirmed result, each settled
// through the recovery once the payment service confirms it. Orders of earlier shifts cannot be
// settled from the history screen; this dialog covers them. No Qt here.
#pragma once

#include "core/TDateTime.h"
#include "model/sales.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace services {
class ILoginService;
class IPOSOrderService;
class IShiftTableService;
} // namespace services

namespace checkout {

class OrderSnapshotStore;

struct AbnormalRepairParts
{
    core::IPrompt &Prompt;
    services::IPOSOrderService &Orders;
    services::ILoginService &Login;
    services::IShiftTableService &Shifts;
    const OrderSnapshotStore &Snapshots;
    //! The recovery of one order: `ask` lets it ask the cashier, `payNo` may be empty. True
    //! when the order was confirmed as paid and settled.
    std::function<bool(model::TPosOrder &order, bool ask, const std::string &payNo)> Recover = {};
    //! Opens the order view of the number.
    std::function<void(const std::string &orderNo)> ShowOrder = {};
    std::function<core::TDateTime()> Now = {};
    std::string BookCode = {};
    int BranchNum = 0;
};

class AbnormalRepairModel
{
public:
    static constexpr const char *kCaption = "历史异常单修复";
    static constexpr const char *kHint = "仅支持近15天异常单据修复";
    static constexpr double kDaysBack = 15;

    enum class Mode { Day, SingleOrder };

    struct Row
    {
        std::string OrderNo;
        std::string Type;  //!< always "异常销售单"
        std::string Money; //!< OrderPaymentMoney, "0.00"
        std::string Time;  //!< OrderDate, "yyyy-mm-dd hh:nn:ss"
    };

    explicit AbnormalRepairModel(AbnormalRepairParts parts);

    //! "选择营业日": the date dialog preset to today; a chosen day is taken by SetBizday.
    void ChooseBizday();
    //! A day whose midnight lies before the moment 15 days ago is refused with
    //! "只能选择15天内的营业日！"; any other becomes the business day and the list is refreshed.
    bool SetBizday(core::TDateTime day);
    //! The day's orders with a payment to check that have exactly one temporary payment or a
    //! snapshot file.
    void Refresh();
    //! The "..." of the order number: one order typed in (single-order mode).
    void InputOrder();
    //! The single-order look-up of the number.
    void LookUpOrder(const std::string &orderNo);
    //! Double-click on a row: the order view.
    void OpenRow(std::size_t row);
    //! "检测修复": the listed orders through the recovery.
    void Repair();

    core::TDateTime Bizday() const { return m_bizday; }
    bool HasBizday() const { return m_hasBizday; }
    const std::string &OrderNoText() const { return m_orderNoText; }
    Mode CurrentMode() const { return m_mode; }
    bool RepairEnabled() const { return m_repairEnabled; }
    std::vector<Row> Rows() const;
    //! "单据合计：" before any list, then "单据数量：%d".
    std::string TotalText() const;
    const model::TPosOrderArray *Orders() const { return m_orders.get(); }

private:
    bool IsCandidate(const model::TPosOrder &order) const;
    void MarkShiftUnsynchronised(const model::TPosOrder &order);
    void RepairSingle(model::TPosOrder &order);
    void RepairDay();

    AbnormalRepairParts m_parts;
    core::TDateTime m_bizday{};
    bool m_hasBizday = false;
    std::string m_orderNoText;
    Mode m_mode = Mode::Day;
    bool m_repairEnabled = true;
    std::unique_ptr<model::TPosOrderArray> m_orders;
};

} // namespace checkout
