/*
 * Carries out the cashier's actions on a shown online order: taking it over, ticking items as
 * handed out, reprinting, reporting the packing done. Run picks the action by name and turns an
 * exception into a message. A take-over puts a pending entry before the platform is told; if the
 * answer is lost, ResolvePending or OrderShown finds that entry later and settles it from the
 * order's own status. Both ways end in CompleteTakeOver, which removes the entry and prints. The
 * picker on the screen model is shared state: it goes into the platform calls and onto the
 * receipt.
 */
#include "sale/online/OmsOrderActions.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/documents/PendingDocumentStore.h"
#include "sale/LargeOrderEnd.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/jsonrpc/HttpPost.h"

#include <nlohmann/json.hpp>

namespace sale::online {

namespace {

using services::json::OmsOrderStatusName;
using services::json::OmsRefundStatusName;
using services::json::TOMSOrderItemJson;

constexpr const char *kStatusRefusal = "当前选择的单据状态为[%s]，不允许操作！";
// Used when neither the verification's answer nor a new read tells what happened. The pending
// entry is still in place whenever this text is shown.
constexpr const char *kOutcomeUnknownText = "订单核销结果未知，请刷新订单确认后再操作！";

// Platforms whose pickup orders ask for a picker when none is set yet and
// PosFetchOrderCheckPickOperator is on.
bool PickerPlatform(int platform)
{
    return platform == 58 || platform == 75 || platform == 76 || platform == 80;
}

// These refund states stop both a take-over and a tick; RefundRefusal adds state 14 for the
// take-over.
bool RefundBlocks(int refundStatus)
{
    return refundStatus == 7 || refundStatus == 9 || refundStatus == 21;
}

//! Marks an action as running for as long as it runs, on every way out.
class TRunningMark
{
public:
    // The set holds a name once, so two marks with the same name must not nest: the inner one's
    // end would clear the outer one's. OrderShown therefore asks Running before it marks
    // actPayment.
    TRunningMark(std::set<std::string> &running, std::string action)
        : m_running(running)
        , m_action(std::move(action))
    {
        m_running.insert(m_action);
    }
    ~TRunningMark() { m_running.erase(m_action); }
    TRunningMark(const TRunningMark &) = delete;
    TRunningMark &operator=(const TRunningMark &) = delete;

private:
    std::set<std::string> &m_running;
    std::string m_action;
};

} // namespace

// Items are told apart by address, so item must be an element of order.OrderItems; a copy would
// meet its own original, still open, and the answer would be false. Received items and those with
// nothing remaining do not count: with A received, B at 0 remaining and C open, C is the last one.
bool IsLastOpenItem(const TOMSOrderJson &order, const TOMSOrderItemJson &item)
{
    for (const TOMSOrderItemJson &other : order.OrderItems)
        if (&other != &item && !other.Received && other.RemainingNum() > 0)
            return false;
    return true;
}

TOmsOrderActions::TOmsOrderActions(TOmsActionsEnv env)
    : m_env(std::move(env))
{}

TOmsReceiptTill TOmsOrderActions::Till() const
{
    // The environment's prompt replaces whatever prompt the Till callback put in.
    TOmsReceiptTill till = m_env.Till ? m_env.Till() : TOmsReceiptTill{};
    till.Prompt = m_env.Prompt;
    return till;
}

// Gives false so that a check can show its text and fail in one statement. TickItem and
// PackingDone also show their success texts through it and ignore the result.
bool TOmsOrderActions::Refuse(const std::string &text)
{
    if (m_env.Prompt)
        m_env.Prompt->message(text);
    return false;
}

// ResolvePending and OrderShown cut the name out again at the first semicolon, so this form and
// their parsing must change together. An empty phone gives "A;", and with no picker at all the
// text is ";".
std::string TOmsOrderActions::PickerText(const TOnlineOrderScreenModel &model) const
{
    return model.PickerName + ";" + model.PickerPhone;
}

// Matches by Id, because model.Order is a different object from the row in the list. The pointer
// leads into model.Shown and is good only until that list is replaced, so look it up again after a
// reload.
TOMSOrderJson *TOmsOrderActions::SelectedOrder(TOnlineOrderScreenModel &model)
{
    if (!model.Order)
        return nullptr;
    for (TOMSOrderJson &order : model.Shown)
        if (order.Id == model.Order->Id)
            return &order;
    return nullptr;
}

// Null means that the order's state could not be learned, not that the order is gone. Callers then
// treat the outcome as still unknown, which is why the error goes to the log and not to a box.
std::unique_ptr<TOMSOrderJson> TOmsOrderActions::ReadQuietly(const std::string &id, int platform)
{
    try {
        return m_env.Queries->ReadOnlineOrderOrThrow(id, platform);
    } catch (const std::exception &e) {
        core::LogError(core::Format("订单[%s]读取失败：%s", id, e.what()));
        return nullptr;
    }
}

// Gives 3 after a take-over when the list held just one order, otherwise 0, also for refusals,
// failures and an action already running.
int TOmsOrderActions::Run(TOnlineOrderScreenModel &model, const std::string &action)
{
    if (Running(action))
        return 0;
    try {
        if (action == "actPayment") {
            TRunningMark mark(m_running, action);
            TOMSOrderJson *selected = SelectedOrder(model);
            if (!selected)
                return 0;
            // after the copies below and the receipts are gone
            TLargeOrderEnd large(static_cast<int>(selected->OrderItems.size()), m_env.ReturnFreeHeap);
            // A copy, because ResolvePending may overwrite it with a newer read while the row in
            // the list stays as it was. It is declared after large and so destroyed before it.
            TOMSOrderJson order = *selected;
            if (!TakeOverOrder(model, order))
                return 0;
            // Reached only when the take-over went through; a refusal returns above.
            large.Ended();
            int result = 0;
            AfterTakeOver(model, result);
            return result;
        }
        if (action == "actPrint") {
            TRunningMark mark(m_running, action);
            Reprint(model);
        } else if (action == "actPack") {
            TRunningMark mark(m_running, action);
            PackingDone(model);
        } else if (action == "actCalc" || action == "actCalc1") {
            TRunningMark mark(m_running, action);
            ChangeQuantity(model, action == "actCalc" ? EOmsQuantityWay::Weigh : EOmsQuantityWay::Add,
                           model.SelectedItemRow);
        } else if (action.rfind("quantity:", 0) == 0) {
            TRunningMark mark(m_running, "quantity");
            // The number follows the 9 characters of "quantity:", so "quantity:4" works on row 4;
            // "tick:" below is cut the same way after 5. Text that is no number makes stoi throw,
            // which ends in the handler below.
            ChangeQuantity(model, EOmsQuantityWay::Type, std::stoi(action.substr(9)));
        } else if (action == "actMoreRefound") {
            TRunningMark mark(m_running, action);
            SettleDifference(model);
        } else if (action == "btnEmployee") {
            ChooseSalesperson(model);
        } else if (action.rfind("tick:", 0) == 0) {
            TRunningMark mark(m_running, "tick");
            TickItem(model, std::stoi(action.substr(5)));
        } else if (m_env.Prompt) {
            m_env.Prompt->message(action + "接口尚未实现！");
        }
    } catch (const std::exception &e) {
        // Every failure ends at the action: the screen stays on the last shown order.
        core::LogError(e.what());
        if (m_env.Prompt)
            m_env.Prompt->message(e.what());
    }
    return 0;
}

void TOmsOrderActions::AfterTakeOver(TOnlineOrderScreenModel &model, int &result)
{
    if (model.Shown.size() == 1) {
        result = 3;
        return;
    }
    // Copies, because ShowOrder may replace the object that model.Order holds. The row in the list
    // is then overwritten with the reloaded order before the list is filled again.
    const std::string id = model.Order ? model.Order->Id : std::string();
    const int platform = model.Order ? model.Order->Platform : 0;
    if (id.empty() || !model.ShowOrder(id, platform))
        return;
    if (TOMSOrderJson *selected = SelectedOrder(model))
        *selected = *model.Order;
    model.FillOrderList();
}

// Finishes a take-over whose answer was lost, as soon as the order is shown with a status above
// 18, which this code takes as proof that it was carried out. At 18 or below the entry stays for
// ResolvePending. The actPayment test keeps this out of a take-over still under way, which
// completes the order itself.
void TOmsOrderActions::OrderShown(TOnlineOrderScreenModel &model)
{
    if (!m_env.Pending || !model.Order || model.Order->Status <= 18 || Running("actPayment"))
        return;
    const std::optional<params::TPendingDocument> entry = m_env.Pending->Find(kOmsPendingVerify, model.Order->Id);
    if (!entry)
        return;
    TRunningMark mark(m_running, "actPayment");
    TLargeOrderEnd large(static_cast<int>(model.Order->OrderItems.size()), m_env.ReturnFreeHeap);
    const TOMSOrderJson fresh = *model.Order;
    const std::string picker = entry->Document.value("picker", std::string());
    // The receipt is to name the picker stored with the entry, so that name stands in for the one
    // on the screen during CompleteTakeOver. "A;1" gives "A"; without a semicolon the whole text
    // is kept.
    const std::string savedName = model.PickerName;
    model.PickerName = picker.substr(0, picker.find(';'));
    CompleteTakeOver(model, fresh);
    large.Ended();
    model.PickerName = savedName;
}

bool TOmsOrderActions::CompleteTakeOver(TOnlineOrderScreenModel &model, const TOMSOrderJson &fresh)
{
    // Removed before the receipt is built and printed: the platform already has the order, and
    // trouble with the paper must not leave an entry that would complete it a second time.
    if (m_env.Pending)
        m_env.Pending->Remove(kOmsPendingVerify, fresh.Id);
    core::LogInfo(core::Format("完成核销单据[%s]", fresh.DisplayOrderId));
    bool unmatched = false;
    const TOMSOrderJson *selected = SelectedOrder(model);
    // The platform comes from the list's row if the order is still there, else from the order
    // passed in. A null receipt only skips the printing; the take-over still counts as done.
    const std::unique_ptr<model::TPosOrder> receipt =
        BuildReceiptOrder(fresh, false, model.PickerName, unmatched, Till(), selected ? selected->Platform : fresh.Platform);
    if (receipt)
        PrintAfterSettling(fresh, *receipt);
    if (m_env.Prompt)
        m_env.Prompt->message(IsPickupOrder(fresh) ? "订单核销成功！" : "订单发货成功！");
    return true;
}

// False means stop, with the refusal already shown. True with done set means the earlier take-over
// was finished here. True without done lets the caller go on, and if there was an entry, order now
// holds the newer read.
bool TOmsOrderActions::ResolvePending(TOnlineOrderScreenModel &model, TOMSOrderJson &order, bool &done)
{
    done = false;
    if (!m_env.Pending)
        return true;
    const std::optional<params::TPendingDocument> entry = m_env.Pending->Find(kOmsPendingVerify, order.Id);
    if (!entry)
        return true;
    // A take-over whose answer was lost: the order itself says what became of it, and no
    // second verification goes out before a read shows it still waiting.
    const std::unique_ptr<TOMSOrderJson> fresh = ReadQuietly(order.Id, order.Platform);
    if (!fresh)
        return Refuse(kOutcomeUnknownText);
    if (fresh->Status > 18) {
        const std::string picker = entry->Document.value("picker", std::string());
        // A picker already set on the screen wins over the stored one. Unlike in OrderShown, the
        // name taken from the entry stays on the model.
        if (model.PickerName.empty())
            model.PickerName = picker.substr(0, picker.find(';'));
        done = CompleteTakeOver(model, *fresh);
        return true;
    }
    // The status is still 18 or less on this later attempt, so the entry is dropped to let a new
    // verification go out, and the caller's checks run on the data just read.
    m_env.Pending->Remove(kOmsPendingVerify, order.Id);
    order = *fresh;
    return true;
}

// Empty text means no objection. State 14 is refused on platform 2 but passes on platform 1, while
// 7 is refused on both.
std::string TOmsOrderActions::RefundRefusal(const TOMSOrderJson &order) const
{
    if (RefundBlocks(order.RefundStatus) || (order.RefundStatus == 14 && order.Platform != 1))
        return core::Format(kStatusRefusal, OmsRefundStatusName(order.RefundStatus));
    return {};
}

// False only when a picker had to be chosen and none was, which includes a missing SelectWaiter. A
// name already on the model is kept without asking; in the other cases an empty name falls back to
// the environment's user.
bool TOmsOrderActions::ChoosePicker(TOnlineOrderScreenModel &model, const TOMSOrderJson &fresh)
{
    if (m_env.PosFetchOrderCheckPickOperator && IsPickupOrder(fresh) && model.PickerName.empty()
        && PickerPlatform(fresh.Platform)) {
        const std::optional<TOmsPicker> chosen = m_env.SelectWaiter ? m_env.SelectWaiter() : std::nullopt;
        if (!chosen)
            return false;
        model.PickerName = chosen->Name;
        model.PickerPhone = chosen->Phone;
    }
    if (model.PickerName.empty()) {
        model.PickerName = m_env.UserName;
        model.PickerPhone = m_env.UserPhone;
    }
    return true;
}

// The checks run in two rounds: first on the listed order, so that plain refusals need no further
// read, then on a fresh read, because the list may be out of date. After them come the picker, the
// receipt, the pending entry and the verification, in that order.
bool TOmsOrderActions::TakeOverOrder(TOnlineOrderScreenModel &model, TOMSOrderJson &order)
{
    bool done = false;
    if (!ResolvePending(model, order, done))
        return false;
    if (done)
        return true;

    // A FetchGoodsTime of 0 sets no limit. The time of day counts here: with 10:00 set, 9:59 on
    // the same day is refused, whereas TickItem compares dates only.
    const core::TDateTime now = m_env.Now ? m_env.Now() : m_env.Queries->Today();
    if (order.FetchGoodsTime.Value() != 0 && now.Value() < order.FetchGoodsTime.Value())
        return Refuse("当前选择的单据未到提货时间，不允许操作！");
    if (order.Status > 18)
        return Refuse(core::Format(kStatusRefusal, OmsOrderStatusName(order.Status)));
    if (const std::string refusal = RefundRefusal(order); !refusal.empty())
        return Refuse(refusal);
    if (order.Platform >= 1 && order.Platform <= 8)
        return Refuse(core::Format("当前单据所在平台[%s]不允许操作！", order.PlatformStr));
    if (order.IsOvertimed)
        return Refuse("订单已超期，不允许操作！");
    if (m_env.CheckOnline && !m_env.CheckOnline())
        return false;
    std::unique_ptr<TOMSOrderJson> fresh = m_env.Queries->ReadOnlineOrder(order.Id, order.Platform);
    if (!fresh)
        return Refuse(core::Format("订单号[%s]不存在！", order.DisplayOrderId));
    if (fresh->Status > 18)
        return Refuse(core::Format(kStatusRefusal, OmsOrderStatusName(fresh->Status)));
    if (fresh->Platform == 3 || fresh->Platform == 4)
        return Refuse(core::Format("当前单据所在的平台[%s]不允许操作！", order.PlatformStr));
    if (const std::string refusal = RefundRefusal(*fresh); !refusal.empty())
        return Refuse(refusal);
    if (fresh->IsOvertimed)
        return Refuse("订单已超期，不允许操作！");
    if (IsPickupOrder(*fresh) && !model.OpenedByScan && m_env.FetchOrderOnlyScanConsume)
        return Refuse("自提订单只允许扫码核销！");
    if (!fresh->Deliverable)
        return Refuse("当前选择的单据不允许结算操作！");
    if (!m_env.Queries->PickupWindowOpen(*fresh, false))
        return false;
    if (!m_env.Queries->AllowedAtThisBranch(*fresh))
        return Refuse("该活动本店没有参与，不能在本店核销。");
    // 0 and -1 are not store numbers. They are ruled out before the comparison with this branch,
    // or they would reach SwitchStoreIfAllowed as if they were another store.
    if (fresh->KivStoreId == 0)
        return Refuse("该活动本店未参与");
    if (fresh->KivStoreId == -1)
        return Refuse("门店未匹配");
    const int branch = m_env.Queries->Env().BranchNum;
    if (fresh->KivStoreId != branch && !m_env.Queries->SwitchStoreIfAllowed(*fresh))
        return false;

    // Asked after the checks, so that the cashier does not choose a picker for an order that is
    // then refused.
    if (!ChoosePicker(model, *fresh))
        return false;

    std::unique_ptr<model::TPosOrder> receipt;
    try {
        core::LogInfo(core::Format("生成销售单据[%s]", fresh->DisplayOrderId));
        bool unmatched = false;
        // Built before anything is sent, so an order that cannot become a receipt stops here with
        // the platform untouched and no entry put. The printed receipt is built anew in
        // CompleteTakeOver.
        receipt = BuildReceiptOrder(*fresh, false, model.PickerName, unmatched, Till(), order.Platform);
        if (!receipt)
            return false;
        core::LogInfo(core::Format("远程核销单据[%s]", fresh->DisplayOrderId));
        // Kept before it goes out, so that a lost answer (or a crash) never takes it over twice.
        const nlohmann::json acceptance = {{"orderId", fresh->Id},
                                           {"platform", fresh->Platform},
                                           {"picker", PickerText(model)},
                                           {"number", fresh->DisplayOrderId}};
        if (m_env.Pending)
            m_env.Pending->Put(kOmsPendingVerify, fresh->Id, acceptance, params::PendingDocumentStore::kSending);
        try {
            m_env.Queries->Env().Oms->VerifyOrder(m_env.Queries->Env().BookCode, branch, fresh->Id, fresh->Platform,
                                                  PickerText(model));
        } catch (const std::exception &e) {
            // A failure with a known outcome goes to the outer handler, which removes the entry so
            // that the cashier can try again. Only an unknown outcome keeps it.
            if (!services::TPeerOutcome::OfFailure(e).IsUnknown())
                throw;
            core::LogWarn(core::Format("远程核销单据[%s]结果未知：%s", fresh->DisplayOrderId, e.what()));
            // Same key and content as before; only the state changes, from sending to unknown.
            if (m_env.Pending)
                m_env.Pending->Put(kOmsPendingVerify, fresh->Id, acceptance, params::PendingDocumentStore::kUnknown);
            const std::unique_ptr<TOMSOrderJson> read = ReadQuietly(fresh->Id, fresh->Platform);
            if (read && read->Status > 18)
                return CompleteTakeOver(model, *read);
            // A read that shows the order still waiting right after a lost answer proves nothing:
            // the platform may yet carry the verification out. The acceptance stays; the next
            // take-over reads the order again before it sends anything.
            return Refuse(kOutcomeUnknownText);
        }
    } catch (const std::exception &e) {
        if (m_env.Pending)
            m_env.Pending->Remove(kOmsPendingVerify, fresh->Id);
        core::LogError(std::string("单据结算失败") + e.what());
        if (m_env.Prompt)
            m_env.Prompt->message(core::Format("单据结算失败！\r\n%s", e.what()));
        return false;
    }
    // Stands outside the try block: the platform has accepted by now, so an error from here on
    // must not be reported as a failed settlement. It goes to Run's handler instead.
    return CompleteTakeOver(model, *fresh);
}

void TOmsOrderActions::IncreasePrintCount(int platform, const std::string &orderNumber)
{
    const TOnlineOrderEnv &env = m_env.Queries->Env();
    try {
        // The key joins platform and order number, so platform 58 and number 1001 give "58_1001".
        // Failures other than an unknown outcome pass to the caller.
        env.Oms->IncrPrintCount(env.BookCode, std::to_string(platform) + "_" + orderNumber);
    } catch (const services::ERpcOutcomeUnknown &e) {
        // Not sent again: a count one short misleads nobody, a doubled one would.
        core::LogWarn(core::Format("打印次数[%d_%s]结果未知：%s", platform, orderNumber, e.what()));
    }
}

// The order is already settled when this runs, so a printing error is logged and shown but not
// passed on as a failure of the action.
void TOmsOrderActions::PrintAfterSettling(const TOMSOrderJson &order, const model::TPosOrder &receipt)
{
    // With the question switched on, a missing prompt counts as a no.
    if (m_env.ShowPrintTips && (!m_env.Prompt || !m_env.Prompt->confirm("确实要打印单据么？")))
        return;
    try {
        if (m_env.PrintReceipt)
            m_env.PrintReceipt(receipt, OmsReceiptDiscounts(order));
        IncreasePrintCount(order.Platform, order.DisplayOrderId);
    } catch (const std::exception &e) {
        core::LogError(std::string("支付操作完成，打印单据时发生错误") + e.what());
        if (m_env.Prompt)
            m_env.Prompt->systemBox("警告", core::Format("支付操作完成，打印单据时发生错误：%s", e.what()),
                                    core::SystemIcon::Warning);
    }
}

void TOmsOrderActions::TickItem(TOnlineOrderScreenModel &model, int row)
{
    // the last item handed out ends the order: after its receipt is gone
    TLargeOrderEnd large(model.Order ? static_cast<int>(model.Order->OrderItems.size()) : 0, m_env.ReturnFreeHeap);
    // The grid shows the items' own state again whatever the answer.
    struct TRefill
    {
        TOnlineOrderScreenModel &Model;
        // Done in a destructor so that each early return below also redraws the grid, taking back
        // a tick that was refused.
        ~TRefill() { Model.FillItemGrid(); }
    } refill{model};
    if (row < 0 || row >= static_cast<int>(model.ItemRows.size()) || !model.Order)
        return;
    if (!model.ItemRows[static_cast<std::size_t>(row)].HasTickBox)
        return;
    // A grid row is not an item index: the row's Item field gives the place in OrderItems. Both
    // numbers are checked against their own list before use.
    const int index = model.ItemRows[static_cast<std::size_t>(row)].Item;
    if (index < 0 || index >= static_cast<int>(model.Order->OrderItems.size()))
        return;
    TOMSOrderJson &order = *model.Order;
    const TOMSOrderItemJson &item = order.OrderItems[static_cast<std::size_t>(index)];
    // The wanted state is the opposite of the one the row holds. Unticking changes nothing; for a
    // received item it also says why.
    const bool ticking = !model.ItemRows[static_cast<std::size_t>(row)].Ticked;
    if (!ticking) {
        if (item.Received)
            Refuse(core::Format("商品[%s]已标记提货,不允许操作！", item.Title));
        return;
    }
    const TOnlineOrderEnv &env = m_env.Queries->Env();
    if (IsPickupOrder(order) && !model.OpenedByScan && m_env.FetchOrderOnlyScanConsume) {
        Refuse("自提订单只允许扫码核销！");
        return;
    }
    // The limit differs from the take-over's: at status 19 items can still be ticked, though the
    // order can no longer be taken over.
    if (order.Status >= 20) {
        Refuse(core::Format(kStatusRefusal, OmsOrderStatusName(order.Status)));
        return;
    }
    // Ticking does not offer to switch the store as the take-over does.
    if (order.KivStoreId != env.BranchNum) {
        Refuse("当前选择的单据门店不一致，不允许操作！");
        return;
    }
    if (RefundBlocks(order.RefundStatus)) {
        Refuse(core::Format(kStatusRefusal, OmsRefundStatusName(order.RefundStatus)));
        return;
    }
    if (order.IsOvertimed) {
        Refuse("订单已超期，不允许操作！");
        return;
    }
    const core::TDateTime today = m_env.Queries->Today();
    // Whole days are compared here and for the end below, and 0 sets no limit. A begin of today
    // 15:00 already allows 9:00, and an end of today 10:00 still allows 18:00.
    if (order.FetchBeginTime.Value() != 0 && core::DateOf(today).Value() < core::DateOf(order.FetchBeginTime).Value()) {
        core::LogWarn(core::Format("订单未到提货时间[%s]", core::FormatDateTime("yyyy-mm-dd hh:nn:ss", order.FetchBeginTime)));
        Refuse("订单未到提货时间！");
        return;
    }
    if (order.FetchEndTime.Value() != 0 && core::DateOf(today).Value() > core::DateOf(order.FetchEndTime).Value()) {
        core::LogWarn(core::Format("单据已过提货时间[%s]", core::FormatDateTime("yyyy-mm-dd hh:nn:ss", order.FetchEndTime)));
        Refuse("群订单已过提货时间！");
        return;
    }
    if (item.RemainingNum() == 0) {
        Refuse("商品购买数量为0，不允许操作！");
        return;
    }
    const std::optional<int> kivNum = item.KivItemNum();
    if (!kivNum) {
        Refuse("当前订单未匹配KIV商品，不允许操作！");
        return;
    }
    const TOmsReceiptTill till = Till();
    if (!till.FindItem || !till.FindItem(*kivNum)) {
        Refuse("当前商品未匹配，不允许操作！");
        return;
    }
    if (item.MoreRefundLessPay) {
        Refuse(core::Format("商品[%s]是多退少补商品,不允许操作！", item.Title));
        return;
    }
    if (item.Presale && item.FetchGoodsTime.Value() != 0
        && core::DateOf(today).Value() < core::DateOf(item.FetchGoodsTime).Value()) {
        Refuse(core::Format("商品[%s]是预售商品,不允许操作！", item.Title));
        return;
    }
    if (item.Received) {
        Refuse(core::Format("商品[%s]已标记提货,不允许操作！", item.Title));
        return;
    }
    if (!m_env.Prompt || !m_env.Prompt->confirm(core::Format("商品[%s]确定标记提货?", item.Title)))
        return;
    // With the setting on, the picker is asked for at the last open item, the tick that can end
    // the order. Earlier ticks send the picker as it stands, possibly just ";". With it off, an
    // empty name becomes the environment's user.
    if (m_env.PosFetchOrderCheckPickOperator) {
        if (IsPickupOrder(order) && model.PickerName.empty() && PickerPlatform(order.Platform)
            && IsLastOpenItem(order, item)) {
            const std::optional<TOmsPicker> chosen = m_env.SelectWaiter ? m_env.SelectWaiter() : std::nullopt;
            if (!chosen)
                return;
            model.PickerName = chosen->Name;
            model.PickerPhone = chosen->Phone;
        }
    } else if (model.PickerName.empty()) {
        model.PickerName = m_env.UserName;
        model.PickerPhone = m_env.UserPhone;
    }

    // Copies, because order and item refer into model.Order, which ShowOrder may replace below.
    const std::string orderId = order.Id;
    const int platform = order.Platform;
    const int itemId = item.Id;
    const std::string title = item.Title;
    std::unique_ptr<TOMSOrderJson> answer;
    try {
        try {
            answer = env.Oms->MarkPickup(env.BookCode, env.BranchNum, orderId, std::to_string(itemId), PickerText(model));
        } catch (const services::ERpcOutcomeUnknown &) {
            // The mark is done when the order read again has the item received.
            std::unique_ptr<TOMSOrderJson> read = ReadQuietly(orderId, platform);
            bool received = false;
            if (read)
                for (const TOMSOrderItemJson &other : read->OrderItems)
                    received = received || (other.Id == itemId && other.Received);
            // A failed read lands here too. The original error goes on to the outer handler, so
            // the cashier sees a failure and the item is not marked.
            if (!received)
                throw;
            answer = std::move(read);
        }
    } catch (const std::exception &e) {
        if (m_env.Prompt)
            m_env.Prompt->systemBox("提示", core::Format("标记提货失败[%s]", e.what()), core::SystemIcon::Error);
        return;
    }
    // Set before the reload, whose result is not looked at, so the item counts as received even if
    // the order could not be read again.
    model.Order->OrderItems[static_cast<std::size_t>(index)].Received = true;
    const std::string pickerName = model.PickerName;
    const std::string pickerPhone = model.PickerPhone;
    model.ShowOrder(orderId, platform);
    // The picker serves the whole handing out of this order.
    model.PickerName = pickerName;
    model.PickerPhone = pickerPhone;
    // The answer says whether this tick completed the order; only then is a receipt printed. The
    // order is tested again because the reload has run in between.
    if (answer && answer->IsShipped && model.Order) {
        bool unmatched = false;
        const TOMSOrderJson shown = *model.Order;
        if (const auto receipt = BuildReceiptOrder(shown, false, pickerName, unmatched, till, shown.Platform))
            PrintAfterSettling(shown, *receipt);
        large.Ended();
        Refuse("提货成功！");
    }
}

void TOmsOrderActions::Reprint(TOnlineOrderScreenModel &model)
{
    TOMSOrderJson *selected = SelectedOrder(model);
    if (!selected)
        return;
    if (selected->IsOvertimed) {
        Refuse("订单已超期，不允许操作！");
        return;
    }
    // Read again so that the paper shows the order's present state and not the list's.
    const std::unique_ptr<TOMSOrderJson> fresh = m_env.Queries->ReadOnlineOrder(selected->Id, selected->Platform);
    if (!fresh)
        return;
    std::string titles;
    bool unmatched = false;
    const std::unique_ptr<model::TPosOrder> receipt = BuildPrintOrder(*fresh, true, titles, unmatched, Till());
    if (!receipt)
        return;
    const char *choice = "\r\n【取消】不打印，【确定】打印";
    // Both questions can come up for one order. A no to either, or a missing prompt where one is
    // due, ends the reprint before anything is printed or counted.
    if (unmatched && !titles.empty()
        && (!m_env.Prompt || !m_env.Prompt->confirm(core::Format("无法匹配到以下商品：%s ", titles) + choice)))
        return;
    if (m_env.AnyCardTypeTenant
        && (!m_env.Prompt
            || !m_env.Prompt->confirm(core::Format("单据[%s]状态[%s]，是否要打印？", fresh->DisplayOrderId,
                                                   OmsOrderStatusName(fresh->Status))
                                      + choice)))
        return;
    try {
        if (m_env.PrintReceipt)
            m_env.PrintReceipt(*receipt, OmsReceiptDiscounts(*fresh));
        IncreasePrintCount(selected->Platform, selected->DisplayOrderId);
    } catch (const std::exception &e) {
        if (m_env.Prompt)
            m_env.Prompt->systemBox("警告", core::Format("打印单据时发生错误：%s", e.what()), core::SystemIcon::Warning);
    }
}

void TOmsOrderActions::PackingDone(TOnlineOrderScreenModel &model)
{
    TOMSOrderJson *selected = SelectedOrder(model);
    if (!selected)
        return;
    const TOMSOrderJson &order = *selected;
    const TOnlineOrderEnv &env = m_env.Queries->Env();
    using C = EOmsOrderCheck;
    if (OrderRefused(order, {C::Status, C::Store, C::Refund, C::Parcel}, "快递单据不支持打包完成操作！"))
        return;
    // Exactly 18 is needed: 17 and 19 are both turned away here, whatever the checks above let
    // through.
    if (order.Status != 18) {
        Refuse("当前选择的单据不允许打包完成操作！");
        return;
    }
    if (!m_env.Prompt || !m_env.Prompt->confirm(core::Format("当前单据[%s]，请确认是否打包完成？", order.DisplayOrderId)))
        return;
    try {
        try {
            env.Oms->SendDeliveryNotice(env.BookCode, order.DisplayOrderId, m_env.UserName);
        } catch (const services::ERpcOutcomeUnknown &) {
            // The notice is sent when the order read again carries its record.
            const std::unique_ptr<TOMSOrderJson> read = ReadQuietly(order.Id, order.Platform);
            // Without a read, or without the record in it, the unknown outcome is reported as an
            // error rather than as success.
            if (!read || !read->SendDeliveryNoticeRecord)
                throw;
        }
    } catch (const std::exception &e) {
        if (m_env.Prompt)
            m_env.Prompt->systemBox("提示", core::Format("打包发送错误：%s", e.what()), core::SystemIcon::Information);
        return;
    }
    // selected leads into model.Shown, so the row in the list carries the record at once, without
    // a reload.
    selected->SendDeliveryNoticeRecord = true;
    Refuse("打包完成！");
}

// A person chosen here is on the model before a take-over or tick, so ChoosePicker and TickItem
// neither ask nor fall back to the user. Cancelling leaves the earlier choice in place.
void TOmsOrderActions::ChooseSalesperson(TOnlineOrderScreenModel &model)
{
    const std::optional<TOmsPicker> chosen = m_env.SelectWaiter ? m_env.SelectWaiter() : std::nullopt;
    if (!chosen)
        return;
    model.PickerName = chosen->Name;
    model.PickerPhone = chosen->Phone;
    // The header leaves out the semicolon when there is no phone: "A", where PickerText would give
    // "A;".
    model.Header.Waiter = chosen->Phone.empty() ? chosen->Name : chosen->Name + ";" + chosen->Phone;
}

} // namespace sale::online
