// The quantity changes of the online-order screen (weighing, adding a weighing, typing) and the
// weight-difference settlement: the quantities of a settlement order stay on the till until
// "多退少补" sends them; the others go to the platform at once.
#include "sale/online/OmsOrderActions.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "services/jsonrpc/HttpPost.h"

#include <cmath>

namespace sale::online {

namespace {

using services::json::OmsOrderStatusName;
using services::json::OmsRefundStatusName;
using services::json::TOMSOrderItemJson;

//! What differs between the three ways, as one table.
struct TQuantityWay
{
    // The order of the checks is part of the rule: when several would refuse, the user sees the
    // message of the first one.
    std::vector<EOmsOrderCheck> Checks;
    const char *NotWeighed;
    const char *Giveaway;
    //! The log of a settlement order, and of the other orders.
    const char *SettlementLog;
    const char *OtherLog;
    // True writes the log before the platform is called, so a failed attempt leaves a trace too;
    // false logs only once the change went through.
    bool LogBeforeCall;
};

// The enum value is the row index, so the rows must stay in the order Weigh, Add, Type, and a new
// way needs its row at the matching place.
const TQuantityWay &WayOf(EOmsQuantityWay way)
{
    using C = EOmsOrderCheck;
    static const TQuantityWay rows[] = {
        {{C::Status, C::Store, C::Points, C::Refund, C::Parcel},
         "非称重商品不允许称重！",
         "当前商品是赠品，不允许称重操作！",
         "电子秤多退少补商品[%s]修改数量[%.3f][%.3f]",
         "电子秤商品信息[%s]修改数量[%.3f][%.3f]",
         true},
        {{C::Status, C::Store, C::Refund, C::Points, C::Parcel},
         "非称重商品不允许累加！",
         "当前商品是赠品，不允许累加操作！",
         "多退少补商品[%s]累加数量[%.3f][%.3f]",
         "商品信息[%s]累加数量[%.3f][%.3f]",
         false},
        {{C::Status, C::Store, C::Points, C::Parcel, C::Refund},
         "非称重商品不允许称重！",
         "当前商品是赠品，不允许称重操作！",
         "多退少补商品[%s]修改数量[%.3f][%.3f]",
         "商品信息[%s]修改数量[%.3f][%.3f]",
         false},
    };
    return rows[static_cast<int>(way)];
}

// Shows two decimals and a third only when needed: 1.5 becomes 1.50 and 1.234 stays. The unit
// arrives with its leading slash, or empty.
std::string QuantityText(double quantity, const std::string &unit)
{
    return core::FormatFloat("0.00#", quantity) + unit;
}

// The exception to the status limit: an order in status 23 may still be changed while its delivery
// is in one of these three states.
bool Called(const TOMSOrderJson &order)
{
    return order.Status == 23
           && (order.DeliveryState == "CALLING" || order.DeliveryState == "CALLED" || order.DeliveryState == "RECEIVED");
}

// The refund states that stop both a quantity change and a settlement.
bool Blocking(int refundStatus)
{
    return refundStatus == 7 || refundStatus == 9 || refundStatus == 21;
}

} // namespace

// Refuse shows the text and its result is negated, so true here means the order was refused. The
// caller must then stop.
bool TOmsOrderActions::OrderRefused(const TOMSOrderJson &order,
                                    const std::vector<EOmsOrderCheck> &checks,
                                    const char *parcelText)
{
    const int branch = m_env.Queries->Env().BranchNum;
    for (const EOmsOrderCheck check : checks) {
        switch (check) {
        case EOmsOrderCheck::Status:
            // Status 19 passes and 20 is refused; 23 passes only with one of the delivery states
            // that Called accepts.
            if (order.Status > 19 && !Called(order))
                return !Refuse(core::Format("当前选择的单据状态为[%s]，不允许操作！", OmsOrderStatusName(order.Status)));
            break;
        case EOmsOrderCheck::Store:
            if (order.KivStoreId != branch)
                return !Refuse("当前选择的单据门店不一致，不允许操作！");
            break;
        case EOmsOrderCheck::Points:
            if (order.PointMoney > 0.001)
                return !Refuse("积分支付订单商品不支持修改数量！");
            break;
        case EOmsOrderCheck::Refund:
            if (Blocking(order.RefundStatus))
                return !Refuse(core::Format("当前选择的单据状态为[%s]，不允许操作！", OmsRefundStatusName(order.RefundStatus)));
            break;
        case EOmsOrderCheck::Parcel:
            if (order.ShippingType == 1)
                return !Refuse(parcelText);
            break;
        }
    }
    return false;
}

// Checks the order, then the item, then obtains a quantity, and only after that changes anything.
// A settlement item is changed on the screen's copy alone; any other change must first succeed on
// the platform, so a failure leaves item and cell as they were.
void TOmsOrderActions::ChangeQuantity(TOnlineOrderScreenModel &model, EOmsQuantityWay way, int row)
{
    if (!model.Order || !SelectedOrder(model) || row < 0 || row >= static_cast<int>(model.ItemRows.size()))
        return;
    TOMSOrderJson &order = *model.Order;
    // The order checks read the entry selected in the list, while the edit below goes to the order
    // being shown.
    if (OrderRefused(*SelectedOrder(model), WayOf(way).Checks, "快递单据不支持修改数量！"))
        return;
    // A row holds the index of its item, which need not equal the row number. A row whose index
    // lies outside the items is ignored.
    const int index = model.ItemRows[static_cast<std::size_t>(row)].Item;
    if (index < 0 || index >= static_cast<int>(order.OrderItems.size()))
        return;
    TOMSOrderItemJson &item = order.OrderItems[static_cast<std::size_t>(index)];
    const TQuantityWay &rule = WayOf(way);
    if (item.Received) {
        Refuse("商品已提货，不允许操作！");
        return;
    }
    const auto remaining = static_cast<double>(item.RemainingNum());
    if (remaining == 0) {
        Refuse("商品购买数量为0，不允许操作！");
        return;
    }
    const TOmsReceiptTill till = Till();
    std::shared_ptr<const model::TPosItem> pos;
    const std::optional<int> kivNum = item.KivItemNum();
    const bool numeric = kivNum.has_value();
    if (numeric && till.FindItem)
        pos = till.FindItem(*kivNum);
    // Taken before a blank item can stand in. Without a match, weighing and typing show no unit.
    const bool matched = pos != nullptr;
    if (order.Platform == 80) {
        // On platform 80 the scale may be used even for an unmatched or unweighed item. The blank
        // has item number 0, so the scale is given a unit price of 0.
        if (way != EOmsQuantityWay::Type && (!pos || !pos->ItemWeightFlag)) {
            auto blank = std::make_shared<model::TPosItem>();
            blank->ItemName = item.Title;
            pos = blank;
        }
    } else {
        // On the other platforms the item needs a number, a match on the till and the weighing
        // flag, even when the quantity is typed.
        if (!numeric) {
            Refuse("当前订单未匹配KIV商品，不允许操作！");
            return;
        }
        if (!pos) {
            Refuse("当前商品未匹配，不允许操作！");
            return;
        }
        if (!pos->ItemWeightFlag) {
            Refuse(rule.NotWeighed);
            return;
        }
    }
    if (item.IsGiveaway) {
        Refuse(rule.Giveaway);
        return;
    }
    std::string unit;
    // The add way tests the item number instead, so a blank item gets no unit.
    if (way == EOmsQuantityWay::Add) {
        if (pos && pos->ItemNum != 0 && m_env.UnitName)
            unit = "/" + m_env.UnitName(*pos);
    } else if (matched && m_env.UnitName) {
        unit = "/" + m_env.UnitName(*pos);
    }

    std::optional<double> read;
    if (way == EOmsQuantityWay::Type) {
        // The weighed total is preferred once there is one; until then the ordered quantity is the
        // starting point.
        const double current = item.MoreRefundLessPay && item.TotalWeight > 0.0001 ? item.TotalWeight : item.TotalKivNum;
        // Proposes the share of the pieces still due: a total of 1.5 for 3 pieces with 2 remaining
        // gives 1.0. While a settlement is in progress, a weight difference of 0.1 raises that to
        // 1.1.
        double initial = item.Num == 0 ? 0 : current * remaining / item.Num;
        if (item.MoreRefundLessPay && item.TotalWeightDiff > 0.0001 && order.MoreRefundLessPayState == "in_progress")
            initial += item.TotalWeightDiff;
        read = m_env.Prompt ? m_env.Prompt->inputLimitedQuantity(initial, unit, 100000) : std::nullopt;
    } else {
        const double price = pos && pos->ItemNum != 0 && m_env.LevelPrice ? m_env.LevelPrice(*pos) : 0;
        read = m_env.ReadScaleWeight ? m_env.ReadScaleWeight(price) : std::nullopt;
    }
    // A cancel, a missing prompt or scale function, and a quantity within 0.001 of zero all end
    // here with nothing changed.
    if (!read || std::fabs(*read) <= 0.001)
        return;
    const double old = item.TotalKivNum;
    // Adding sends the new total, not the increment: 1.2 plus a reading of 0.3 gives 1.5. The logs
    // get the old total and the reading, here 1.2 and 0.3.
    const double quantity = way == EOmsQuantityWay::Add ? old + *read : *read;
    TOnlineItemRow &cell = model.ItemRows[static_cast<std::size_t>(row)];

    if (order.MoreRefundLessPay && item.MoreRefundLessPay) {
        core::LogInfo(core::Format(rule.SettlementLog, item.Title, old, *read));
        // The two totals can differ, so the reading is added to each: 1.0 and 1.2 with a reading
        // of 0.3 become 1.3 and 1.5. Weighing and typing set both to the same value.
        if (way == EOmsQuantityWay::Add) {
            item.TotalKivNum += *read;
            item.TotalWeight += *read;
        } else {
            item.TotalKivNum = quantity;
            item.TotalWeight = quantity;
        }
        // Marks the item as weighed for SettleDifference, which can refuse a weighed item that
        // lacks this mark.
        item.Adjusted = true;
        cell.Quantity = QuantityText(item.TotalWeight, unit);
        return;
    }

    if (rule.LogBeforeCall)
        core::LogInfo(core::Format(rule.OtherLog, item.Title, old, *read));
    const TOnlineOrderEnv &env = m_env.Queries->Env();
    // Starts as the quantity sent and is replaced by the platform's own figure when the reply was
    // lost.
    double stored = quantity;
    try {
        // Two nested blocks are needed: a rethrow from the inner handler can only be caught by an
        // enclosing try, not by a neighbouring handler.
        try {
            env.Oms->ModifyNum(env.BookCode, env.BranchNum, order.Id, item.Id, order.Platform, quantity, m_env.UserName);
        } catch (const services::ERpcOutcomeUnknown &) {
            // The platform's own quantity tells what became of the change.
            const std::unique_ptr<TOMSOrderJson> again = ReadQuietly(order.Id, order.Platform);
            const TOMSOrderItemJson *same = nullptr;
            if (again)
                for (const TOMSOrderItemJson &other : again->OrderItems)
                    if (other.Id == item.Id)
                        same = &other;
            // Without a readable order or the same item in it, the outcome stays unknown and is
            // reported as a failed change.
            if (!same)
                throw;
            // If 1.5 was sent and the platform still holds 1.2, the screen shows 1.2 and nothing
            // is sent again.
            stored = same->TotalKivNum;
        }
    } catch (const std::exception &e) {
        if (m_env.Prompt)
            m_env.Prompt->systemBox("提示", core::Format("修改数量失败[%s]", e.what()), core::SystemIcon::Error);
        return;
    }
    if (!rule.LogBeforeCall)
        core::LogInfo(core::Format(rule.OtherLog, item.Title, old, *read));
    item.TotalKivNum = stored;
    item.Adjusted = true;
    cell.Quantity = QuantityText(stored, unit);
}

// Reads the order anew for its status, fetch time and refund state, but checks the items of the
// shown order, because that is where the weighed quantities are. Every refusal comes before the
// first settlement call.
void TOmsOrderActions::SettleDifference(TOnlineOrderScreenModel &model)
{
    TOMSOrderJson *selected = SelectedOrder(model);
    if (!selected || !model.Order)
        return;
    const std::unique_ptr<TOMSOrderJson> fresh = m_env.Queries->ReadOnlineOrder(selected->Id, selected->Platform);
    if (!fresh) {
        Refuse(core::Format("订单号[%s]不存在！", selected->DisplayOrderId));
        return;
    }
    // Stricter than for a quantity change: an order in status 23 with a courier being called may
    // be reweighed but is refused here.
    if (fresh->Status >= 20) {
        Refuse(core::Format("当前选择的单据状态为[%s]，不允许操作！", OmsOrderStatusName(fresh->Status)));
        return;
    }
    if (IsPickupOrder(*fresh) && !model.OpenedByScan && m_env.FetchOrderOnlyScanConsume) {
        Refuse("自提订单只允许扫码核销！");
        return;
    }
    const TOmsReceiptTill till = Till();
    // Covers all items, including those already received. Once the loop is through, each item has
    // a number and FindItem is set, which the weighing check further down relies on.
    for (const TOMSOrderItemJson &item : model.Order->OrderItems) {
        if (item.KivItemId.empty()) {
            Refuse(core::Format("商品[%s]无对应kiv商品编号，无法取货！", item.Title));
            return;
        }
        const std::optional<int> kivNum = item.KivItemNum();
        if (!kivNum) {
            Refuse("当前订单未匹配KIV商品，不允许操作！");
            return;
        }
        if (!till.FindItem || !till.FindItem(*kivNum)) {
            Refuse(core::Format("当前系统无匹配商品[%s]，无法取货！", item.Title));
            return;
        }
    }
    const core::TDateTime now = m_env.Now ? m_env.Now() : m_env.Queries->Today();
    // A fetch time of zero means no limit.
    if (fresh->FetchGoodsTime.Value() != 0 && now.Value() < fresh->FetchGoodsTime.Value()) {
        Refuse("当前选择的单据未到提货时间，不允许操作！");
        return;
    }
    if (Blocking(fresh->RefundStatus)) {
        Refuse(core::Format("当前选择的单据状态为[%s]，不允许操作！", OmsRefundStatusName(fresh->RefundStatus)));
        return;
    }
    // A settlement already started must not be started a second time.
    if (fresh->MoreRefundLessPayState == "in_progress") {
        Refuse("已生成多退少补单，如需取消请在APP或者Web端操作！");
        return;
    }
    if (m_env.OnlineOrderTesvarAddItemWeightFlag) {
        for (const TOMSOrderItemJson &item : model.Order->OrderItems) {
            // Only an open, paid-for settlement item that has not been adjusted is held to the
            // weighing rule; one already weighed on this screen passes.
            if (item.Received || item.IsGiveaway || item.RemainingNum() == 0 || !item.MoreRefundLessPay
                || item.Adjusted)
                continue;
            const auto pos = till.FindItem(item.KivItemNum().value_or(0));
            if (pos && pos->ItemWeightFlag) {
                Refuse(core::Format("当前系统商品[%s]多退少补商品必须称重！", item.Title));
                return;
            }
        }
    }
    // Asked after the checks, so the picker is not requested for an order that is going to be
    // refused.
    if (!ChoosePicker(model, *fresh))
        return;
    try {
        SettleDifferenceAfterChecks(model, *fresh);
    } catch (const std::exception &e) {
        if (m_env.Prompt)
            m_env.Prompt->systemBox("提示", core::Format("多退少补失败[%s]", e.what()), core::SystemIcon::Error);
    }
}

// Asks the platform what the settlement would be, has the user confirm it, then settles, reads the
// order back, waits for a payment if one is due, prints and refreshes the list. Exceptions are
// left to SettleDifference, which shows them.
void TOmsOrderActions::SettleDifferenceAfterChecks(TOnlineOrderScreenModel &model, const TOMSOrderJson &fresh)
{
    const TOnlineOrderEnv &env = m_env.Queries->Env();
    // A copy, because model.Order may be replaced by the order read back, while the calls and the
    // refresh still need this id, platform and the weighed quantities.
    const TOMSOrderJson shown = *model.Order;
    int code = 0;
    std::string message;
    env.Oms->QueryMoreRefundLessPay(env.BookCode, env.BranchNum, shown.Platform, shown.Id, model.PickerName,
                                    TOMSOrderJson::ItemsToJson(shown).dump(), code, message);
    if (message.empty()) {
        Refuse(message);
        return;
    }
    // In this case the text is only a notice and the settlement goes on without a question. In the
    // other cases a declined confirmation ends it before anything is settled.
    if (fresh.ShippingType == 3 && fresh.AutoCall && message.find('-') != std::string::npos)
        Refuse("订单已启用自动呼叫，如需提前核销，请多退少补后再操作取货结算");
    else if (!m_env.Prompt || !m_env.Prompt->confirm(message))
        return;

    bool needPrint = false;
    try {
        env.Oms->MoreRefundLessPay(env.BookCode, env.BranchNum, shown.Platform, shown.Id, PickerText(model),
                                   TOMSOrderJson::ItemsToJson(shown).dump(), needPrint);
    } catch (const services::ERpcOutcomeUnknown &) {
        // Started when the platform's state says so; it is never sent a second time.
        const std::unique_ptr<TOMSOrderJson> again = ReadQuietly(shown.Id, shown.Platform);
        // An unreadable order, or one in neither state, gives no proof that the settlement began,
        // so the original error is passed on.
        if (!again || (again->MoreRefundLessPayState != "in_progress" && again->MoreRefundLessPayState != "complete"))
            throw;
        // The lost reply would have carried this flag, so it is taken from the order.
        needPrint = again->NeedPrint;
    }

    // The read may yield nothing; the steps below then fall back to the shown order and a
    // difference of 0.
    std::unique_ptr<TOMSOrderJson> after = m_env.Queries->ReadOnlineOrder(shown.Id, shown.Platform);
    const double difference = after ? TOMSOrderJson::SumWeightDiffMoney(&after->OrderItems) : 0;
    // The platform may send the text "null" for a missing code, which counts as none.
    const bool hasCode = after && !after->ShareCode.empty() && after->ShareCode != "null";
    if (hasCode) {
        core::LogInfo(core::Format("生成销售单据[%s][%s]", after->DisplayOrderId, after->ShareCode));
        *model.Order = *after;
        // A false result is only logged; the steps below still run.
        if (!model.ShowPayQr(difference))
            core::LogError(core::Format("销售单据[%s][%s]不存在", after->DisplayOrderId, after->ShareCode));
    }
    // Code 888 skips the payment wait and gets its own closing message. Otherwise a completed
    // settlement is just reported, and one with a share code waits for the customer.
    if (code != 888) {
        if (after && after->MoreRefundLessPayState == "complete") {
            Refuse("多退少补提交成功！");
        } else if (hasCode) {
            if (!m_env.Prompt || !m_env.Prompt->confirm("多退少补提交成功，等待补差！"))
                return;
            const std::string text =
                core::Format("订单号：%s, 顾客支付中... 等待补差金额 %.2f;", after->DisplayOrderId, difference);
            // A payment that does not complete ends here, so no receipt is printed for it.
            if (!m_env.WaitComplete || !m_env.WaitComplete(text, after->DisplayOrderId))
                return;
            Refuse(core::Format("订单号：%s, 补款 %.2f已完成;", after->DisplayOrderId, difference));
        }
    }
    if (needPrint) {
        core::LogInfo(core::Format("生成销售单据[%s]", shown.DisplayOrderId));
        const TOMSOrderJson &source = after ? *after : shown;
        bool unmatched = false;
        // A null receipt means the build was refused and has shown its reason, so nothing is
        // printed.
        if (const auto receipt = BuildReceiptOrder(source, false, model.PickerName, unmatched, Till(), shown.Platform))
            PrintAfterSettling(source, *receipt);
    }
    if (code == 888)
        Refuse("核销成功！");
    model.FillOrderList();
    // Copies the reloaded order into the selected list entry, since the checks of the next action
    // read that entry and would otherwise see the old state.
    if (model.ShowOrder(shown.Id, shown.Platform))
        if (TOMSOrderJson *selected = SelectedOrder(model))
            *selected = *model.Order;
}

} // namespace sale::online
