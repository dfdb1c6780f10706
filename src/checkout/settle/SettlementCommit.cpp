/*
 * Settles one sale: the order is completed in memory, journaled, committed through the order
 * service, and then the services and the receipt that follow the commit are run. Run guards
 * against a second settlement, writes the journal entry before it touches the drawer or the store,
 * and hands the stored order to FinishStored. FinishStored walks the after-commit slots and notes
 * its progress in the same entry, so a run cut short can be taken up from the entry without
 * repeating what is done. The entry is the state both share: it must exist before the commit and
 * goes only at the end. The free functions answer what state an order is in and when the drawer
 * may open.
 */
#include "checkout/settle/SettlementCommit.h"

#include "calc/Apportion.h"
#include "calc/Predicates.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "calc/CalcSession.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IReceiptPrinting.h"
#include "checkout/session/CheckoutOperations.h"
#include "checkout/session/CheckoutRegistry.h"
#include "config/TenantLists.h"
#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/orders/DbFailureReason.h"
#include "localdb/orders/OrderNumberReservation.h"
#include "model/ERemoteException.h"
#include "model/StateOps.h"
#include "params/payment/PaymentRules.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "services/json/JsonLogMask.h"
#include "services/LocalServiceTexts.h"
#include "services/json/order/PosOrderJson.h"
#include "services/posorder.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

// Bookkeeping steps that are not slots are recorded in the entry's Done list under these names. An
// entry already journaled holds the old spelling, so a renamed key would make its step run again.
constexpr const char *kSaveMemberOnceKeys = "SaveMemberOncePromotionKeys";
constexpr const char *kWriteReturnLogs = "WriteReturnLogs";
//! The LED pole display with one row.
constexpr const char *kA280Display = "ACS-A280";

// Decides only whether extra trace lines are logged. The session is tested first because the
// tenant lists are read from it; without a session nothing is traced.
bool TraceTenant(const model::TPosOrder &order)
{
    return params::HasSession()
           && params::Session().TenantLists().Contains(config::tenantlist::SettleTraceTenants, order.SystemBookCode);
}


// Text of blanks only comes back empty, which IsSettledAlready uses to tell a missing order
// number. For " 12 " first is 1 and last is 2, so two characters are kept: "12".
std::string Trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}


// The session's clock is preferred, so the journal time comes from the same source as OrderTime.
// In the pattern "nn" stands for minutes, "mm" being the month.
std::string NowText()
{
    const core::TDateTime now = params::HasSession() ? params::Session().Now() : core::Now();
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
}

} // namespace

// Counts UTF-8 characters, not bytes, and so never cuts inside one. Bytes of the form 10xxxxxx
// continue a character and are not counted. With "收款A" and a count of 2 the third character starts
// at byte 6, so the first 6 bytes, "收款", are returned; shorter text comes back whole.
std::string FirstCharacters(const std::string &text, std::size_t count)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == count)
                return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

// There is no default branch, which lets a compiler warn when a new point has no name here; a
// value outside the enumeration gives an empty string.
const char *SettlePointName(SettlePoint point)
{
    switch (point) {
    case SettlePoint::PaymentBuilt:
        return "payment-built";
    case SettlePoint::NumbersReserved:
        return "numbers";
    case SettlePoint::JournalWritten:
        return "journal";
    case SettlePoint::DrawerOpened:
        return "drawer";
    case SettlePoint::Committed:
        return "committed";
    case SettlePoint::ServiceBegun:
        return "service-begun";
    case SettlePoint::ServiceDone:
        return "service-done";
    case SettlePoint::Printed:
        return "printed";
    case SettlePoint::JournalDeleted:
        return "deleted";
    }
    return "";
}

// The specific database reason wins; the translated exception text is the fallback when no such
// reason is found.
std::string SettleFailureReason(const std::exception &error)
{
    const std::string reason = localdb::DbFailureReason(error);
    return reason.empty() ? core::TranslateDbErrorText(error.what()) : reason;
}

// The JSON is masked before it is dumped, on one line. The replace handler matters because this is
// called while a failed commit is being handled: invalid UTF-8 in an order would otherwise throw
// there, before the cashier is told.
std::string OrderLogText(model::TPosOrder &order)
{
    return services::json::MaskedForLog(services::json::TPosOrderJson::ToJson(order, false))
        .dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
}

// Amounts up to 0.001 count as nothing, so an online payment row of 0.00 does not qualify; nor
// does a negative one or an order without payments.
bool HoldsConfirmedOnlinePayment(const model::TPosOrder &order)
{
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (core::IsOnlinePaymentType(payments->GetItems(i)->PaymentPayBy)
                && payments->GetItems(i)->PaymentMoney > 0.001)
                return true;
    return false;
}

// Completed alone is not enough: an order that is completed and also reversed is not settled, and
// one without a state is not either.
bool IsSettledOrder(const model::TPosOrder &order)
{
    const model::TState *state = order.PeekOrderState();
    return state && model::StateContains(*state, model::PosOrderStateCompleted())
           && !model::StateContains(*state, model::PosOrderStateReversed());
}

bool IsVoidedOrder(const model::TPosOrder &order)
{
    const model::TState *state = order.PeekOrderState();
    return state && model::StateContains(*state, model::PosOrderStateCancelled());
}

// The order in memory is asked first, which saves the read; then the stored one, which may have
// been settled while this copy was not. An order without a number cannot be stored yet. A failing
// read is not caught here: the caller must treat it as "cannot tell", as Run does.
bool IsSettledAlready(services::IPOSOrderService &orders, const model::TPosOrder &order)
{
    if (IsSettledOrder(order))
        return true;
    if (Trimmed(order.OrderNo).empty())
        return false;
    std::unique_ptr<model::TPosOrder> stored = orders.Read(order.OrderNo);
    return stored && IsSettledOrder(*stored);
}

bool OpensDrawerBeforeCommit(const model::TPosOrder &order)
{
    // a sale of nothing to pay settled in cash moved no money: the drawer stays shut
    if (params::OrderTakesOnlyEmptyCash(order))
        return false;
    // Once any payment type controls the drawer, the order's own flag decides, here and in
    // OpensDrawerAfterCardDebit alike. Otherwise a sale with any stored value card payment keeps
    // the drawer shut until the card is debited.
    if (params::AnyPaymentTypeControlsCashDrawer())
        return order.EnableOpenCashBox;
    return !calc::HasStoredValueCardPayment(order) && !calc::IsAllStoredValueCardPayment(order);
}

// The second chance for the drawer, after the card debit. Without drawer control by payment type,
// a sale paid half by card and half in cash gives false before the commit and true here; one paid
// wholly by card gives false in both.
bool OpensDrawerAfterCardDebit(const model::TPosOrder &order)
{
    if (params::AnyPaymentTypeControlsCashDrawer())
        return order.EnableOpenCashBox;
    return !calc::IsAllStoredValueCardPayment(order);
}

SettlementCommit::SettlementCommit(SettlementParts parts)
    : m_parts(std::move(parts))
{}

// The observer is optional; without one the points pass silently.
void SettlementCommit::Reach(SettlePoint point, const std::string &orderNo, const std::string &detail)
{
    if (m_parts.Observer)
        m_parts.Observer->Reached(point, orderNo, detail);
}

void SettlementCommit::WriteJournal(const SettleJournalEntry &entry)
{
    m_parts.Journal.Write(entry);
}

// Turns the open order into the completed one that is journaled and stored. It changes the
// caller's object before anything is saved, so Run takes a copy of the order state, the line
// states and the memo first. A further change that must not outlive a failed commit has to be
// added to that copy too.
void SettlementCommit::CompleteInMemory(model::TPosOrder &order)
{
    params::ISessionState *session = params::HasSession() ? &params::Session() : nullptr;
    order.OrderTime = session ? session->Now() : core::Now();
    order.OrderMachine = Trimmed(m_parts.MachineId ? m_parts.MachineId() : platform::MachineId());
    if (session)
        if (auto user = session->ActiveUser())
            order.OrderPayee = user->AppUserName;
    order.OrderTotalInvoice = 0;
    // The state is copied, changed and set as a whole; an order without one starts from "made",
    // and completed is added to what is there rather than replacing it.
    std::unique_ptr<model::TState> state =
        order.PeekOrderState() ? model::CopyState(*order.PeekOrderState()) : model::CopyState(model::PosOrderStateMade());
    model::AddState(*state, model::PosOrderStateCompleted());
    order.SetOrderState(std::move(state));
    // Each line loses its "订购" state, as the goods are now sold. Lines without a state are left
    // without one.
    if (model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray()) {
        const std::unique_ptr<model::TState> ordered = model::MakeState(16, "订购");
        for (int i = 0; i < lines->Count(); ++i) {
            model::TPosOrderDetail &line = *lines->GetItems(i);
            if (!line.PeekOrderDetailState())
                continue;
            std::unique_ptr<model::TState> lineState = model::CopyState(*line.PeekOrderDetailState());
            model::RemoveState(*lineState, *ordered);
            line.SetOrderDetailState(std::move(lineState));
        }
    }
    // The note is appended to the memo, so a second completion without restoring the memo would
    // add it twice. The limit is 200 characters, not bytes, and cuts from the end, so a long memo
    // can push the note out.
    if (std::fabs(order.OrderPayDiscount) > 0.001) {
        const std::string note = core::Format("[支付折扣%f]", order.OrderPayDiscount);
        order.OrderMemo = order.OrderMemo.empty() ? note : order.OrderMemo + ";" + note;
        order.OrderMemo = FirstCharacters(order.OrderMemo, 200);
    }
    calc::RecalcOrderShareDiscount(order, false);
    // The sale is booked on the shift open now, replacing the one the order carried; without a
    // session or an open shift the order's own values stay.
    if (session)
        if (auto shift = session->ActiveShift()) {
            order.ShiftTableNum = shift->ShiftTableNum;
            order.ShiftTableBizDay = shift->ShiftTableBizday;
        }
}

// Null means "not found completed", which includes a read that failed, since that is only logged.
// Unlike IsSettledOrder this looks at the completed state alone, so a reversed order is still
// returned.
std::unique_ptr<model::TPosOrder> SettlementCommit::StoredCompleted(const std::string &orderNo)
{
    try {
        std::unique_ptr<model::TPosOrder> stored = m_parts.Orders.Read(orderNo);
        if (stored && stored->PeekOrderState()
            && model::StateContains(*stored->PeekOrderState(), model::PosOrderStateCompleted()))
            return stored;
    } catch (const std::exception &e) {
        core::LogError(std::string("读取单据失败：") + e.what());
    }
    return nullptr;
}

// Drawer and display are tried separately, so a drawer that fails does not keep the change from
// being shown, and neither failure stops the settlement.
void SettlementCommit::OpenDrawerAndShowChange(const SettleRequest &request)
{
    try {
        if (request.OpenDrawer)
            m_parts.Devices.OpenCashDrawer();
    } catch (const std::exception &e) {
        core::LogError(std::string("打开钱箱失败：") + e.what());
    }
    try {
        m_parts.Devices.ShowChange(request.ShownChange);
        m_parts.Devices.ShowPaidChange(request.ShownChange, request.Received);
        // The change is sent once more so that it is the last thing a display with a single row
        // receives; with no change to give, this is skipped.
        if (request.ChangeLastOnA280 && request.ShownChange > 0.001
            && m_parts.Devices.PoleDisplayType() == kA280Display)
            m_parts.Devices.ShowChange(request.ShownChange);
    } catch (const std::exception &e) {
        core::LogError(std::string("客显显示失败：") + e.what());
    }
}

// Returns Refused for a sale settled already, Failed or FailedRemote when nothing is known to be
// stored, and otherwise what FinishStored reports. The caller's order keeps its completed state
// only when the sale was stored or is kept for the retry.
CommitResult SettlementCommit::Run(model::TPosOrder &order, const SettleRequest &request)
{
    CommitResult result;
    // A settled sale is never settled again: the order service would refuse the commit, and
    // everything before and after it (the drawer, the services that move money, the receipt)
    // must not happen a second time either.
    try {
        if (IsSettledAlready(m_parts.Orders, order)) {
            core::LogWarn(core::Format("单据[%s]已结账，拒绝重复结账", order.OrderNo));
            m_parts.Prompt.message(services::kOrderAlreadySettled);
            result.Status = CommitStatus::Refused;
            return result;
        }
    } catch (const std::exception &e) {
        // When it cannot be established whether the sale is settled, it is not settled: nothing
        // has been changed, journaled or opened at this point.
        core::LogError(request.FailureText + e.what());
        m_parts.Prompt.systemBox("错误", request.FailureText + SettleFailureReason(e), core::SystemIcon::Error);
        result.Status = CommitStatus::Failed;
        return result;
    }
    // CompleteInMemory overwrites both with the active shift's, so they are kept for a request
    // that wants the order left on its own shift.
    const int ownShift = order.ShiftTableNum;
    const std::string ownBizDay = order.ShiftTableBizDay;
    // what completing the order changes, put back when nothing was stored: the mended sale then
    // settles once instead of being refused as settled already
    struct Unsettled
    {
        std::unique_ptr<model::TState> State;
        std::string Memo;
        std::vector<std::unique_ptr<model::TState>> LineStates;
    } before;
    if (order.PeekOrderState())
        before.State = model::CopyState(*order.PeekOrderState());
    before.Memo = order.OrderMemo;
    if (const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i) {
            const model::TState *lineState = lines->GetItems(i)->PeekOrderDetailState();
            // A line without a state gets a null placeholder, which keeps the saved list in step
            // with the line numbers putBack goes by.
            before.LineStates.push_back(lineState ? model::CopyState(*lineState) : nullptr);
        }
    // Sets copies, leaving the saved states intact. An order that had no state becomes "made";
    // lines that had none are passed over, as CompleteInMemory did not touch them.
    auto putBack = [&] {
        if (before.State)
            order.SetOrderState(model::CopyState(*before.State));
        else
            order.SetOrderState(model::CopyState(model::PosOrderStateMade()));
        order.OrderMemo = before.Memo;
        if (model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
            for (int i = 0; i < lines->Count() && i < static_cast<int>(before.LineStates.size()); ++i)
                if (before.LineStates[i])
                    lines->GetItems(i)->SetOrderDetailState(model::CopyState(*before.LineStates[i]));
    };
    // Must come after the copy above and before the journal is written, so that the journaled
    // order is already the completed one.
    CompleteInMemory(order);
    if (request.KeepOrderShift) {
        order.ShiftTableNum = ownShift;
        order.ShiftTableBizDay = ownBizDay;
    }

    // Numbers and the journal: a failure here leaves nothing of the sale stored or opened.
    SettleJournalEntry entry;
    // Numbers come first because the entry is filed under the order number. The shift is copied
    // into the entry only now, after KeepOrderShift has been applied.
    try {
        if (m_parts.ReserveNumbers)
            m_parts.ReserveNumbers(order);
        else
            localdb::ReserveOrderNumbers(order);
        Reach(SettlePoint::NumbersReserved, order.OrderNo);
        entry.OrderNo = order.OrderNo;
        entry.ExternalNo = order.OrderExternalNo;
        entry.ShiftNum = order.ShiftTableNum;
        entry.BizDay = order.ShiftTableBizDay;
        entry.Time = NowText();
        entry.StoreChangeToWallet = request.StoreChangeToWallet;
        // The entry owns a copy of its own, so later changes to the caller's order do not reach
        // the journaled one. Clone hands over a base pointer, hence the release and cast.
        entry.Order.reset(static_cast<model::TPosOrder *>(order.Clone().release()));
        WriteJournal(entry);
        Reach(SettlePoint::JournalWritten, order.OrderNo);
    } catch (const std::exception &e) {
        putBack();
        core::LogError(request.FailureText + e.what());
        m_parts.Prompt.systemBox("错误", request.FailureText + SettleFailureReason(e),
                                 core::SystemIcon::Error);
        result.Status = CommitStatus::Failed;
        return result;
    }

    // The journal is on record before the drawer opens, so a till that stops from here on still
    // has the sale to recover.
    OpenDrawerAndShowChange(request);
    Reach(SettlePoint::DrawerOpened, order.OrderNo);

    std::unique_ptr<model::TPosOrder> saved;
    try {
        saved = m_parts.Orders.DoPayment(&order);
    } catch (const std::exception &e) {
        // A commit that raised may still have been stored (the answer was lost after it). A
        // refusal of the order service is its answer: nothing of this commit was stored, and a
        // completed sale under the number (drawn twice after a restored counter) is another's.
        const auto *remote = dynamic_cast<const model::ERemoteException *>(&e);
        if (!remote)
            saved = StoredCompleted(order.OrderNo);
        // Neither putBack nor the failed stage is applied here: the order stays completed and the
        // entry keeps its stage, so that RetryTakenPayments finds it as an open intent.
        if (!saved && request.MoneyTaken) {
            // The money is taken: the sale is stored by the retry, never given up.
            entry.MoneyTaken = true;
            entry.Error = SettleFailureReason(e);
            core::LogError(std::string("支付后结账失败：") + e.what());
            core::LogError("付款方式：" + DescribeOrderPayments(order));
            try {
                WriteJournal(entry);
            } catch (const std::exception &journalError) {
                core::LogError(std::string("结账日志写入失败：") + journalError.what());
            }
            const auto *remoteError = dynamic_cast<const model::ERemoteException *>(&e);
            // No prompt is shown on this path; the text goes back in Warnings for the caller to
            // show, the service's own message first when it has one.
            result.Warnings.push_back(remoteError && !remoteError->AddonMessage().empty() ? remoteError->AddonMessage()
                                                                                          : entry.Error);
            result.Status = remoteError ? CommitStatus::FailedRemote : CommitStatus::Failed;
            result.KeptForRetry = true;
            return result;
        }
        // Nobody's money is at stake, so the order is put back to be settled again and the entry
        // is marked failed with its reason. A refusal by the service is shown as information in
        // its own words, other errors as an error with the order logged.
        if (!saved) {
            putBack();
            entry.Stage = JournalStage::Failed;
            entry.Error = SettleFailureReason(e);
            try {
                WriteJournal(entry);
            } catch (const std::exception &journalError) {
                core::LogError(std::string("结账日志写入失败：") + journalError.what());
            }
            if (remote) {
                const std::string text = remote->AddonMessage().empty() ? std::string(e.what()) : remote->AddonMessage();
                m_parts.Prompt.systemBox("提示", text, core::SystemIcon::Information);
                result.Status = CommitStatus::FailedRemote;
            } else {
                core::LogError("PosOrder：" + OrderLogText(order));
                core::LogError(request.FailureText + e.what());
                core::LogError("付款方式：" + DescribeOrderPayments(order));
                m_parts.Prompt.systemBox("错误", request.FailureText + SettleFailureReason(e),
                                         core::SystemIcon::Error);
                result.Status = CommitStatus::Failed;
            }
            return result;
        }
        core::LogWarn(core::Format("单据[%s]结账返回错误，但已保存完成：%s", order.OrderNo, e.what()));
    }
    Reach(SettlePoint::Committed, order.OrderNo);
    // The journal keeps its file and number: a sale stored under another number (a clash at
    // the insert) is still found by its external number.
    if (saved->OrderNo == entry.OrderNo)
        entry.Order.reset(static_cast<model::TPosOrder *>(saved->Clone().release()));
    if (m_parts.Registry && HoldsConfirmedOnlinePayment(*saved)) {
        // the pending payment of this sale, and of no other, is settled with it; a sale taken
        // another way leaves it open until the service is read back
        m_parts.Registry->ClearPendingAppealOrderNo(order.OrderNo);
        // The stored sale can carry another number than the one in memory, so the pending payment
        // is cleared under both.
        m_parts.Registry->ClearPendingAppealOrderNo(saved->OrderNo);
    }
    return FinishStored(entry, std::move(saved), request);
}

// Drops the entry of a sale that needs no recovery any more. An empty number is ignored, and a
// failing removal is only logged.
void SettlementCommit::DiscardFailed(const std::string &orderNo)
{
    if (orderNo.empty())
        return;
    try {
        m_parts.Journal.Remove(orderNo);
    } catch (const std::exception &e) {
        core::LogError(std::string("结账日志删除失败：") + e.what());
    }
}

// Takes a stored sale to its end. Nothing here undoes the commit: failures of services, devices or
// printing become warnings or log lines. Steps listed in the entry's Done are skipped, which makes
// it fit for a fresh entry and for one left by a stop.
CommitResult SettlementCommit::FinishStored(SettleJournalEntry &entry,
                                            std::unique_ptr<model::TPosOrder> saved,
                                            const SettleRequest &request)
{
    CommitResult result;
    result.Status = CommitStatus::Settled;
    // The reference stays valid when `saved` is moved into the result, since only the pointer
    // moves. Messages use the stored number, while the journal is addressed by entry.OrderNo,
    // which may differ.
    model::TPosOrder &order = *saved;
    const std::string orderNo = order.OrderNo;
    const bool trace = TraceTenant(order);
    bool drawerOpened = request.OpenDrawer;

    // A failing write is only logged, because the sale is already stored and must be finished
    // regardless.
    auto journal = [&] {
        try {
            WriteJournal(entry);
        } catch (const std::exception &e) {
            core::LogError(std::string("结账日志写入失败：") + e.what());
        }
    };
    auto warn = [&](const std::string &text) {
        result.Warnings.push_back(text);
        m_parts.Prompt.message(text);
    };

    AfterCommitCall call{order, request.CheckoutOrder, m_parts.Prompt, entry.StoreChangeToWallet, request.CheckoutOrder == nullptr, true};
    call.CardDebit = request.CardDebit.get();

    for (const AfterCommitSlot &slot : m_parts.Services.Slots()) {
        // The choice is read from the entry, not the request, so a resumed run follows what was
        // journaled at the checkout.
        if (slot.Name == service::RemoteSetCustomerEnableCoinWallet && !entry.StoreChangeToWallet)
            continue;
        if (slot.Name == service::SendConsumeMarketTickets && trace)
            core::LogInfo("开始应用结账活动");
        // The order of these tests matters: done or not needed comes first, so that a missing
        // service is reported only when this sale needs it.
        if (entry.IsDone(slot.Name) || !slot.IsNeededBy(order)) {
            // nothing to do
        } else if (!slot.CanRun()) {
            // A service that moves money or points is named to the cashier for every sale; another
            // is logged only at its first skip.
            if (slot.MovesMoneyOrPoints)
                warn(core::Format("单据[%s]的[%s]未完成，请核对！", orderNo, slot.Label));
            else if (m_parts.Services.FirstSkipOf(slot.Name))
                core::LogWarn(core::Format("结账服务[%s]未接入，已跳过", slot.Name));
        } else if (entry.HasBegun(slot.Name) && !slot.Repeatable) {
            // Begun without Done means a stop fell between the two journal writes below, and
            // whether the service took effect is unknown. A repeatable slot is simply run again;
            // this one is named to the cashier and marked done, because running it twice could
            // debit twice.
            warn(core::Format("单据[%s]的[%s]在结账中断时已开始，请核对是否已完成！", orderNo, slot.Label));
            entry.Done.push_back(slot.Name);
            journal();
        } else {
            if (slot.Name == service::ShowCardConsumeForm && trace)
                core::LogInfo(core::Format("开始消费卡扣款，单据号%s", orderNo));
            // Begun is journaled before the service runs. Written afterwards, a stop during a card
            // debit would look like one never started, and the next run would debit again.
            if (!entry.HasBegun(slot.Name))
                entry.Begun.push_back(slot.Name);
            journal();
            Reach(SettlePoint::ServiceBegun, orderNo, slot.Name);
            SlotResult outcome;
            try {
                outcome = slot.Run(call);
            } catch (const std::exception &e) {
                outcome = {SlotOutcome::Failed, e.what()};
            }
            // Marked done even when the outcome is a failure: it is reported below, and a later
            // run does not try it again.
            entry.Done.push_back(slot.Name);
            journal();
            Reach(SettlePoint::ServiceDone, orderNo, slot.Name);
            if (slot.Name == service::ShowCardConsumeForm && trace)
                core::LogInfo(core::Format("完成消费卡扣款，单据号%s", orderNo));
            if (outcome.Outcome == SlotOutcome::Reversed) {
                // the card debit reversed the stored order itself: nothing more to settle
                if (!outcome.Message.empty())
                    m_parts.Prompt.message(outcome.Message);
                DiscardFailed(entry.OrderNo);
                Reach(SettlePoint::JournalDeleted, orderNo);
                result.Status = CommitStatus::Reversed;
                result.Saved = std::move(saved);
                return result;
            }
            if (outcome.Outcome == SlotOutcome::Failed) {
                core::LogError(core::Format("单据[%s]%s失败：%s", orderNo, slot.Label, outcome.Message));
                // A message the service has already shown is only collected; one meant to stand as
                // it is goes out unchanged; the others get the name of the step in front.
                if (outcome.MessageShown)
                    result.Warnings.push_back(outcome.Message);
                else if (outcome.MessageAsIs)
                    warn(outcome.Message);
                else if (slot.Name == service::ShowCardConsumeForm || slot.Name == service::SaveQzqzCardConsumes)
                    warn(core::Format("消费卡扣款错误：%s", "消费卡扣款失败：" + outcome.Message));
                else
                    warn(core::Format("%s失败：%s", slot.Label, outcome.Message));
            } else if (slot.Name == service::ShowCardConsumeForm && !drawerOpened && !call.Recovery
                       && OpensDrawerAfterCardDebit(order)) {
                if (trace)
                    core::LogInfo("开始打开钱箱");
                // Reached when the debit did not fail, the drawer has not been opened for this
                // request and the run is not a recovery.
                try {
                    m_parts.Devices.OpenCashDrawer();
                    drawerOpened = true;
                } catch (const std::exception &e) {
                    core::LogError(std::string("打开钱箱失败：") + e.what());
                }
                if (trace)
                    core::LogInfo("完成打开钱箱");
            }
        }

        // the calculation's own bookkeeping, run in its place in the order
        if (slot.Name == service::WriteOffOrderCoupons && !entry.IsDone(kSaveMemberOnceKeys)) {
            // Runs when the loop reaches this slot, whether or not the slot itself had work.
            // Without a calculation session nothing is saved, yet the step counts as done; the
            // mark reaches the file with the next journal write.
            if (calc::HasCalcSession())
                calc::CalcSession().MemberOnce().SaveMemberOncePromotionKeys(order);
            entry.Done.push_back(kSaveMemberOnceKeys);
        }
        if (slot.Name == service::SendConsumeMarketTickets) {
            if (!entry.IsDone(kWriteReturnLogs)) {
                try {
                    params::WriteReturnLogs(&order);
                } catch (const std::exception &e) {
                    core::LogError(std::string("退货日志写入失败：") + e.what());
                }
                entry.Done.push_back(kWriteReturnLogs);
            }
            if (trace)
                core::LogInfo("完成应用结账活动");
        }
        if (slot.Name == service::StartPosOrderUpload && trace)
            core::LogInfo("读取账单积分信息");
    }

    // Runs after all slots and before the receipt; an exception from it is logged and does not
    // hold back the printing.
    if (request.BeforeReceipt)
        try {
            request.BeforeReceipt(order);
        } catch (const std::exception &e) {
            core::LogError(std::string("结账提示失败：") + e.what());
        }
    if (!entry.Printed) {
        bool print = call.PrintAllowed && request.Print;
        if (request.Reprint)
            order.OrderRePrintFlag = true;
        // The cashier is asked only when a receipt would be printed at all.
        if (print && request.AskBeforePrinting)
            print = m_parts.Prompt.confirm("确实要打印单据么？");
        if (print) {
            try {
                m_parts.Receipts.PrintPosOrderReceipt(order);
                result.Printed = true;
            } catch (const std::exception &e) {
                if (request.PrintFailureInWarningBox) {
                    core::LogError(std::string("支付操作完成，打印单据时发生错误") + e.what());
                    const std::string text = core::Format("支付操作完成，打印单据时发生错误：%s", std::string(e.what()));
                    result.Warnings.push_back(text);
                    m_parts.Prompt.systemBox("警告", text, core::SystemIcon::Warning);
                } else {
                    const std::string text = core::Format("支付操作完成，打印单据时发生错误：%s",
                                                          std::string("结账支付操作完成，打印单据时发生错误") + e.what());
                    result.Warnings.push_back(text);
                    m_parts.Prompt.message(text, true);
                }
            }
        }
        // Says that the receipt step is over, not that paper came out: it is also set when the
        // cashier declined or the printer failed. result.Printed tells whether printing succeeded.
        entry.Printed = true;
        journal();
        Reach(SettlePoint::Printed, orderNo);
    }
    try {
        m_parts.Devices.ReshowCustomerScreen();
    } catch (const std::exception &e) {
        core::LogError(std::string("客显刷新失败：") + e.what());
    }
    // Last of all, because the entry is what lets a stopped run be resumed. Should the removal
    // fail, the entry left behind lists its finished steps and the receipt, so another pass skips
    // them.
    try {
        m_parts.Journal.Remove(entry.OrderNo);
        Reach(SettlePoint::JournalDeleted, orderNo);
    } catch (const std::exception &e) {
        core::LogError(std::string("结账日志删除失败：") + e.what());
    }
    // Any warning collected on the way lowers the status, though the sale itself is stored.
    if (!result.Warnings.empty())
        result.Status = CommitStatus::SettledWithWarning;
    result.Saved = std::move(saved);
    return result;
}

} // namespace checkout
