/*
 * Drives the history screen of the active shift: orders and card deposits are loaded, browsed,
 * searched, reprinted and handed back to the caller. Create fills both lists and must run before
 * Show, which displays the last entry of each. The shown order is m_current, a copy apart from the
 * list, and m_withLines is the same order with its lines when these can be had. Browsing and
 * searching replace m_current, after which DisplayOrder rebuilds the bill fields and
 * ApplyVisibility the button flags. RunFindPosHistory shows the whole sequence, from the rights
 * check to the result.
 */
#include "checkout/history/HistoryModel.h"

#include "calc/OrderUtils.h"
#include "calc/points/OrderPoints.h"
#include "checkout/ports/IPosClientReader.h"
#include "checkout/ports/IReceiptPrinting.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "config/TenantLists.h"
#include "core/DisplayDate.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "params/items/ItemLookup.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardLookups.h"
#include "params/retail/BranchMatrix.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "services/cards.h"
#include "services/json/order/PosOrderJson.h"
#include "services/posorder.h"
#include "services/retail/BizJsonRpcService.h"
#include "calc/coupons/PlatformCouponTrace.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace checkout {

namespace {

std::string TrimmedField(const std::string &text) { return std::string(core::TrimControl(text)); }

constexpr const char *kNoPrevious = "无上一张单据";
constexpr const char *kNoNext = "无下一张单据";
constexpr const char *kNoOrders = "无单据";
constexpr const char *kNotFound = "查无此单据";
constexpr const char *kOtherBranch = "非当前门店单据，不允许操作！";
constexpr const char *kEnterOrderNo = "请输入单据号！";
constexpr const char *kDepositOk = "成功";
constexpr const char *kDepositFailed = "失败";
constexpr const char *kCouponLine = "消费券";
constexpr const char *kTimeFormat = "yyyy-mm-dd hh:nn:ss";
// ReversePlatformCoupons looks for these names inside the line memos to tell the cashier which
// platforms are concerned; the question lists them in this order.
constexpr const char *kPlatformNames[] = {"抖音V2", "快手", "美团", "支付宝"};
constexpr double kSearchDays = 30;

// Only the letters a to z are changed, so digits and the bytes of UTF-8 Chinese characters pass
// through as they are.
std::string HistoryUpper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// This is how an external order number is recognised: "1234AB" is one, "1234A" is not. Searching
// and looking up both branch on it.
bool EndsWithTwoLetters(const std::string &text)
{
    return text.size() >= 2 && IsAsciiLetter(text[text.size() - 1]) && IsAsciiLetter(text[text.size() - 2]);
}

// An order without a state object has none of the states, so the answer is false.
bool HasState(const model::TPosOrder &order, const model::TState &state)
{
    const model::TState *own = order.PeekOrderState();
    return own && model::StateContains(*own, state);
}

bool IsCancelledLine(const model::TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    return state && model::StateContains(*state, model::PosOrderDetailStateCancel());
}

// Clone hands out a pointer to a base type, so ownership is released and taken up again under the
// order's own type.
std::unique_ptr<model::TPosOrder> CopyOrder(const model::TPosOrder &order)
{
    return std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(order.Clone().release()));
}

std::unique_ptr<model::TCardDeposit> CopyDeposit(const model::TCardDeposit &deposit)
{
    return std::unique_ptr<model::TCardDeposit>(static_cast<model::TCardDeposit *>(deposit.Clone().release()));
}

bool HasLines(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    return lines && lines->Count() > 0;
}

//! The first three characters, "****", then four from the eighth on.
std::string MaskPhone(const std::string &phone)
{
    // "13812345678" becomes "138****5678". A text of seven characters or fewer has nothing after
    // the stars: "12345" becomes "123****", and the size check keeps substr from being called
    // beyond the end.
    return phone.substr(0, 3) + "****" + (phone.size() > 7 ? phone.substr(7, 4) : std::string());
}

std::string HistoryMoney(double value) { return core::FormatFloat("0.00", value); }

params::ISessionState &Session() { return params::Session(); }

std::shared_ptr<const model::TPosSaleParam> SaleParam()
{
    return params::GetPosSaleParam();
}

bool ExtraOrderNo()
{
    const auto param = SaleParam();
    return param && param->POSPrintExtraOrderNo;
}

} // namespace

// Both lists start empty and not null, and later code replaces them only with another list, so
// their Count can be read without a check.
HistoryModel::HistoryModel(HistoryParts parts)
    : m_parts(std::move(parts))
    , m_orders(std::make_unique<model::TPosOrderArray>())
    , m_deposits(std::make_unique<model::TCardDepositArray>())
{}

// --- creating and showing ----------------------------------------------------------------

void HistoryModel::Create()
{
    // Positions are 1-based: the count stands for the last entry, 0 for before the first and count
    // + 1 for past the last. An index into the list is the position minus 1.
    m_orderPos = -1;
    const std::shared_ptr<const model::TShiftTable> shift = Session().ActiveShift();
    if (shift) {
        // Without an active shift, or when the service answers null, m_orders keeps the list it
        // had.
        if (auto found = m_parts.Orders.FindByShiftTableNoDetail(shift->BookCode, shift->BranchNum,
                                                                 shift->ShiftTableBizday, shift->ShiftTableNum))
            m_orders = std::move(found);
    }
    m_orderPos = m_orders->Count();
    m_abnormalOrders = 0;
    for (int i = 0; i < m_orders->Count(); ++i)
        if (HasState(*(*m_orders)[i], model::PosOrderStateCancelled()))
            ++m_abnormalOrders;

    m_depositPos = -1;
    std::vector<std::unique_ptr<model::TCardDeposit>> merged;
    m_tempDeposits = 0;
    if (shift && m_parts.Deposits) {
        // Copies a list into merged, stamps each deposit with the given state text and answers how
        // many there were; a null list gives 0. IsAbnormalDeposit later compares this very text,
        // so the stamp is what tells failed deposits from good ones.
        const auto take = [&merged](std::unique_ptr<model::TCardDepositArray> list, const char *state) {
            int n = 0;
            for (int i = 0; list && i < list->Count(); ++i) {
                auto deposit = CopyDeposit(*(*list)[i]);
                deposit->DepositState = state;
                merged.push_back(std::move(deposit));
                ++n;
            }
            return n;
        };
        take(m_parts.Deposits->FindByShiftTable(shift->BookCode, shift->BranchNum, shift->ShiftTableBizday,
                                                shift->ShiftTableNum),
             kDepositOk);
        m_tempDeposits = take(m_parts.Deposits->FindTmpByShiftTable(shift->BookCode, shift->BranchNum,
                                                                    shift->ShiftTableBizday, shift->ShiftTableNum),
                              kDepositFailed);
    }
    // The confirmed deposits were added first and the sort is stable, so with equal dates a
    // confirmed deposit stays ahead of a failed one.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto &a, const auto &b) { return a->DepositDate < b->DepositDate; });
    m_deposits = std::make_unique<model::TCardDepositArray>();
    for (auto &deposit : merged)
        m_deposits->Add(std::move(deposit));
    m_depositPos = m_deposits->Count();
}

void HistoryModel::Show()
{
    m_resultKind = ResultView;
    m_remoteReread = false;
    m_mode = AllBills;
    m_page = Page::Bills;
    // Create left each position at its list's count, so the newest entry in list order is shown.
    // With an empty list the position is 0 and the fields stay untouched.
    if (m_orderPos > 0)
        ShowOrderAt(m_orderPos);
    if (m_depositPos > 0) {
        m_currentDeposit = CopyDeposit(*(*m_deposits)[m_depositPos - 1]);
        DisplayDeposit(*m_currentDeposit);
    }
    ApplyVisibility();
}

// With the extra order number switched on, this label and the next one change places. DisplayOrder
// swaps the two values by the same switch, so labels and values have to be changed together.
std::string HistoryModel::OrderNoLabel() const { return ExtraOrderNo() ? "外部流水号" : "单据号(F1)"; }

std::string HistoryModel::ExternalNoLabel() const { return ExtraOrderNo() ? "单据号" : "外部流水号"; }

std::string HistoryModel::AbnormalBillsCaption() const
{
    return m_abnormalOrders > 0 ? core::Format("异常账单(%d)", m_abnormalOrders) : std::string("异常账单");
}

std::string HistoryModel::AbnormalDepositsCaption() const
{
    return m_tempDeposits > 0 ? core::Format("异常存款(%d)", m_tempDeposits) : std::string("异常存款");
}

// --- displaying ----------------------------------------------------------------------------

bool HistoryModel::IsAbnormalOrder(int position) const
{
    // The position must lie between 1 and the count; nothing is checked here, and the callers keep
    // to that range.
    return HasState(*(*m_orders)[position - 1], model::PosOrderStateCancelled());
}

bool HistoryModel::IsAbnormalDeposit(int position) const
{
    return (*m_deposits)[position - 1]->DepositState == kDepositFailed;
}

void HistoryModel::ShowOrderAt(int position)
{
    m_orderPos = position;
    // A copy is shown because m_current may be replaced by the server's order or moved out by
    // TakeResult, while the list must stay whole for browsing.
    m_current = CopyOrder(*(*m_orders)[position - 1]);
    DisplayOrder(true);
    ApplyVisibility();
}

PaidButtonState HistoryModel::PaidButton() const
{
    if (!m_parts.SettlePaid || m_page != Page::Bills || !m_current)
        return {};
    // The order with lines is preferred; m_withLines is null when the order could not be read, and
    // then the plain order decides.
    return PaidButtonFor(m_withLines ? m_withLines.get() : m_current.get());
}

bool HistoryModel::Paid()
{
    const PaidButtonState button = PaidButton();
    if (!button.Visible)
        return false;
    // Only a success ends here. After a refused payment that is not a write-off nothing was
    // changed in the display, so nothing is shown again.
    if (m_parts.SettlePaid(m_withLines ? m_withLines.get() : m_current.get(), button.WriteOff))
        return true;
    // a write-off stores the coupons' states: the order shows again as it is stored now
    if (button.WriteOff) {
        // If the order cannot be read, the copy already held is shown instead. The number field
        // keeps its text because DisplayOrder gets false.
        if (auto stored = m_parts.Orders.Read(m_current->OrderNo))
            m_current = std::move(stored);
        DisplayOrder(false);
    }
    return false;
}

bool HistoryModel::DepositPayVisible() const
{
    return m_parts.SettleDeposit && m_page == Page::Deposits && m_currentDeposit
           && m_currentDeposit->DepositState == kDepositFailed;
}

void HistoryModel::DepositPay()
{
    // m_browsing is false while a settlement is running, so a second start during that time is
    // ignored.
    if (!DepositPayVisible() || !m_browsing)
        return;
    // SettleDeposit is given this switch to stop Up and Down while it works; the change is also
    // reported through m_browsingChanged if that is set.
    const auto enableBrowsing = [this](bool on) {
        m_browsing = on;
        if (m_browsingChanged)
            m_browsingChanged();
    };
    const bool settled = m_parts.SettleDeposit(*m_currentDeposit, enableBrowsing);
    // whatever way the run ended, the screen browses again
    if (!m_browsing)
        enableBrowsing(true);
    if (settled)
        DisplayDeposit(*m_currentDeposit);
}

void HistoryModel::DisplayOrder(bool rewriteNumber)
{
    const model::TPosOrder &order = *m_current;
    const bool extra = ExtraOrderNo();
    // With false the number field keeps what was typed or what Search put there, for example an
    // external number the cashier searched by. The other number field is written in both cases.
    if (rewriteNumber)
        m_bill.PosOrder = extra ? order.OrderExternalNo : order.OrderNo;
    m_bill.ExternalNo = extra ? order.OrderNo : order.OrderExternalNo;
    m_bill.Money = HistoryMoney(order.OrderPaymentMoney - order.OrderMgrDiscountMoney);
    m_bill.Charge = HistoryMoney(order.OrderChange);
    m_bill.CardChange = HistoryMoney(order.OrderCardChange);
    // Worked through: a payment of 95 with a manager discount of 5, change of 10 and no card
    // change shows 90 as Money and 100 as Paid.
    m_bill.Paid = HistoryMoney(order.OrderChange + order.OrderPaymentMoney + order.OrderCardChange - order.OrderMgrDiscountMoney);
    const model::TState *state = order.PeekOrderState();
    m_bill.State = state ? state->Name : std::string();
    // The amount is red unless the state contains completed or its code is exactly that of the
    // made state. An order without a state is therefore red as well.
    m_bill.MoneyRed = !(HasState(order, model::PosOrderStateCompleted())
                        || (state && state->Code == model::PosOrderStateMade().Code));
    const auto param = SaleParam();
    // The phone is hidden only when the sale parameter asks for it and the main-screen check holds
    // too. The mask goes into the bill field; the order keeps the full number.
    m_bill.Phone = order.OrderCardPhone;
    if (param && param->HideCenterFourPhoneNum && !m_bill.Phone.empty() && params::IsPromotionTipOnMainScreen())
        m_bill.Phone = MaskPhone(m_bill.Phone);
    m_bill.OrderTime = order.OrderTime == core::TDateTime() ? std::string() : core::FormatDateTime(kTimeFormat, order.OrderTime);

    // An order from the list may come without lines and is then read by its number. That read can
    // fail, so m_withLines may be null after this, and its users check for it.
    m_withLines = HasLines(order) ? CopyOrder(order) : m_parts.Orders.Read(order.OrderNo);
    if (m_remoteReread && m_parts.RemoteReadPosOrder) {
        // After a phone search the retail server holds the orders: its copy has the lines.
        if (auto remote = m_parts.RemoteReadPosOrder(Session().BookCode(), HistoryUpper(order.OrderNo))) {
            // The copy has to come before the move, which empties remote. The move also frees the
            // order that the reference named order points to, so that reference must not be used
            // after the next line.
            m_withLines = CopyOrder(*remote);
            m_current = std::move(remote);
        }
    }
}

// The Money field doubles as the place for notices such as "无单据". The number field is wiped with
// the rest, so a caller that wants to keep it has to save it first. m_current is left to the
// caller.
void HistoryModel::ClearBill(const std::string &moneyText)
{
    m_bill = BillFields();
    m_bill.Money = moneyText;
    m_withLines.reset();
}

void HistoryModel::ApplyVisibility()
{
    const model::TPosOrder *order = m_current.get();
    const bool cancelled = order && HasState(*order, model::PosOrderStateCancelled());
    // A cancelled order can be copied but not returned; other orders can be returned if the
    // cashier has the right. Without any order cancelled is false, so the return flag then depends
    // on the right alone.
    m_returnVisible = !cancelled && Session().HasPrivilege("退货", "查询");
    m_copyVisible = cancelled;
    // Coupons are looked for in the order with lines, since the listed order may have none; only a
    // cancelled order offers the reversal.
    m_reverseVisible = cancelled && params::OrderHasPlatformCoupon(m_withLines ? m_withLines.get() : order);
}

std::vector<std::vector<std::string>> HistoryModel::LineRows() const
{
    std::vector<std::vector<std::string>> rows;
    const model::TPosOrderDetailArray *lines = m_withLines ? m_withLines->PeekPosOrderDetailArray() : nullptr;
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        // An exchange line shows its verification count where others show money: with a count of 3
        // the money and payment cells read "3" and the discount cell "0.00".
        const bool exchange = line.OrderDetailType == "次卡兑换";
        std::string points;
        // The points cell stays blank for a line without an item number. With a number, an item
        // that cannot be found gives "否", the same as an item without points.
        if (line.ItemNum != 0) {
            const params::TPosItemPtr item = params::FindPosItemByNum(line.ItemNum);
            points = item && calc::IsDetailPointActive(line, item.get()) ? "是" : "否";
        }
        rows.push_back({std::to_string(i + 1), params::GetOrderDetailDisplayName(line),
                        core::FormatFloat("0.00#", line.OrderDetailAmount), core::Format("%.2f", line.OrderDetailPrice),
                        exchange ? std::to_string(line.CouponDetailVerificationCount)
                                 : core::Format("%.2f", line.OrderDetailMoney),
                        exchange ? core::Format("%.2f", 0.0) : core::Format("%.2f", line.OrderDetailDiscount),
                        exchange ? std::to_string(line.CouponDetailVerificationCount)
                                 : core::Format("%.2f", line.OrderDetailPaymentMoney),
                        points, line.OrderDetailMemo});
    }
    // The grid gets one blank row of nine cells rather than none; the number must match the cells
    // pushed above.
    if (rows.empty())
        rows.push_back(std::vector<std::string>(9));
    return rows;
}

std::vector<std::vector<std::string>> HistoryModel::PaymentRows() const
{
    std::vector<std::vector<std::string>> rows;
    const model::TPaymentArray *payments = m_withLines ? m_withLines->PeekPaymentArray() : nullptr;
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &p = *(*payments)[i];
        rows.push_back({std::to_string(i + 1), p.PaymentPayBy, core::Format("%.2f", p.PaymentMoney), p.PaymentBillNo,
                        p.PaymentMemo});
    }
    // As with the lines, an empty list gives one blank row, here with the five payment cells.
    if (rows.empty())
        rows.push_back(std::vector<std::string>(5));
    return rows;
}

// --- lists and browsing ------------------------------------------------------------------

void HistoryModel::ChooseList(ListMode mode)
{
    m_mode = mode;
    m_resultKind = ResultView;
    // The chosen list is shown without the extra read from the retail server that a phone search
    // had switched on.
    m_remoteReread = false;
    if (mode == AllBills || mode == AbnormalBills) {
        m_page = Page::Bills;
        const int count = m_orders->Count();
        // With an empty list neither the position nor the displayed bill changes; only the mode,
        // the page and the flags do.
        if (count > 0) {
            m_orderPos = count;
            if (mode == AllBills) {
                ShowOrderAt(count);
            } else {
                // The search runs backwards from the last entry, so the latest abnormal order in
                // list order is shown. If there is none, position 0 makes the next step down start
                // at the first entry.
                int found = count;
                while (found > 0 && !IsAbnormalOrder(found))
                    --found;
                if (found > 0) {
                    ShowOrderAt(found);
                } else {
                    m_orderPos = 0;
                    m_current.reset();
                    ClearBill(kNoOrders);
                }
            }
        }
    } else {
        m_page = Page::Deposits;
        // Same course as for the orders, with the failed deposits as the abnormal ones and the
        // notice going into the deposit number field.
        const int count = m_deposits->Count();
        if (count > 0) {
            m_depositPos = count;
            if (mode == AllDeposits) {
                ShowDepositAt(count);
            } else {
                int found = count;
                while (found > 0 && !IsAbnormalDeposit(found))
                    --found;
                if (found > 0) {
                    ShowDepositAt(found);
                } else {
                    m_depositPos = 0;
                    m_currentDeposit.reset();
                    ClearDeposit(kNoOrders);
                }
            }
        }
    }
    ApplyVisibility();
}

void HistoryModel::OpenRepair()
{
    if (m_parts.OpenRepair)
        m_parts.OpenRepair();
}

void HistoryModel::Up()
{
    // Browsing is off while a deposit is being settled, so that the current deposit is not
    // replaced under the running settlement.
    if (!m_browsing)
        return;
    if (m_page == Page::Deposits)
        BrowseDeposits(true);
    else
        BrowseOrders(true);
}

void HistoryModel::Down()
{
    if (!m_browsing)
        return;
    if (m_page == Page::Deposits)
        BrowseDeposits(false);
    else
        BrowseOrders(false);
}

//! One step up or down a list of count entries from position (1-based; 0 before the first,
//! count + 1 past the last), skipping the ordinary entries when only abnormal ones count.
//! Answers the position to show, or 0 when there is none (position then stays where the next
//! step starts from).
static int StepThroughList(int &position, int count, bool up, bool abnormalOnly,
                    const std::function<bool(int)> &isAbnormal)
{
    // Take 5 entries with 2 and 5 abnormal, standing at 5. Up moves position to 4, finds 2 and
    // answers it; the caller stores 2 as the new position. Up again finds nothing, sets position
    // to 0 and answers 0, and a step down from there finds 2 once more.
    if (up) {
        if (position < 1)
            return 0;
        --position;
        if (position < 1)
            return 0;
        int at = position;
        while (abnormalOnly && at > 0 && !isAbnormal(at))
            --at;
        if (at < 1) {
            // nothing abnormal before: the next step down starts from the first entry again
            position = 0;
            return 0;
        }
        return at;
    }
    if (position > count)
        return 0;
    // A step down from the last entry leaves position at count + 1, so the next step up shows the
    // last entry again. Further steps down are stopped by the check above and do not move it on.
    ++position;
    if (position > count)
        return 0;
    int at = position;
    while (abnormalOnly && at <= count && !isAbnormal(at))
        ++at;
    if (at > count) {
        // The scan ran through to the last entry without a hit, so that entry is not abnormal. A
        // step up from here begins one before it and so skips nothing that counts.
        position = count;
        return 0;
    }
    return at;
}

void HistoryModel::BrowseOrders(bool up)
{
    // The step changes m_orderPos itself through the reference, even when it answers 0; that keeps
    // the way back open after the end of the list was reached.
    const int at = StepThroughList(m_orderPos, m_orders->Count(), up, m_mode == AbnormalBills,
                                   [this](int position) { return IsAbnormalOrder(position); });
    if (at > 0)
        return ShowOrderAt(at);
    // At an end of the list no order is current, so the buttons that need one must be worked out
    // again.
    m_current.reset();
    ClearBill(up ? kNoPrevious : kNoNext);
    ApplyVisibility();
}

void HistoryModel::BrowseDeposits(bool up)
{
    const int at = StepThroughList(m_depositPos, m_deposits->Count(), up, m_mode == AbnormalDeposits,
                                   [this](int position) { return IsAbnormalDeposit(position); });
    if (at > 0)
        return ShowDepositAt(at);
    m_currentDeposit.reset();
    ClearDeposit(up ? kNoPrevious : kNoNext);
}

// --- deposits --------------------------------------------------------------------------------

void HistoryModel::ShowDepositAt(int position)
{
    m_depositPos = position;
    m_currentDeposit = CopyDeposit(*(*m_deposits)[position - 1]);
    DisplayDeposit(*m_currentDeposit);
}

void HistoryModel::DisplayDeposit(const model::TCardDeposit &deposit)
{
    // The fields are built aside and moved in at the end, so m_deposit does not hold a mixture of
    // two deposits.
    DepositFields f;
    f.Fid = deposit.DepositFid;
    f.Operator = deposit.DepositOperator;
    f.PrintedNum = deposit.DepositPrintedNum;
    f.CardName = deposit.DepositCustName;
    f.Phone = deposit.DepositOperatePhone;
    f.State = deposit.DepositState;
    f.PaymentType = deposit.DepositPaymentTypeName;
    f.Cash = deposit.DepositCash;
    f.Money = deposit.DepositMoney;
    f.Invoice = deposit.DepositInvoice;
    f.Date = core::DisplayDateTime(kTimeFormat, deposit.DepositDate);
    // Hiding needs the main-screen check as well as the parameter of the field. HideFame covers
    // both the name and the phone, while the card number has its own switch and is masked only
    // when longer than 4 characters. The deposit itself is const here and keeps its full values
    // for settling and printing.
    if (params::IsPromotionTipOnMainScreen()) {
        const auto param = SaleParam();
        if (param && param->HideCenterThreeCardNum && f.PrintedNum.size() > 4)
            f.PrintedNum = params::MaskMiddleThree(f.PrintedNum);
        if (param && param->HideFame && !f.CardName.empty())
            f.CardName = params::GetLeadingChar(f.CardName) + "**";
        if (param && param->HideFame && !f.Phone.empty())
            f.Phone = MaskPhone(f.Phone);
    }
    m_deposit = std::move(f);
}

void HistoryModel::ClearDeposit(const std::string &fidText)
{
    // The deposit number field carries the notice, as the Money field does for bills.
    m_deposit = DepositFields();
    m_deposit.Fid = fidText;
}

void HistoryModel::SearchDepositTyped()
{
    const std::string text = TrimmedField(m_deposit.Fid);
    if (!text.empty())
        LookUpDeposit(text, false);
}

void HistoryModel::InputDepositFid()
{
    const std::optional<std::string> text = m_parts.Prompt.inputCode("请输入存款流水号：", m_deposit.Fid, false);
    if (!text)
        return;
    // The field keeps the text as entered; only the search uses the trimmed form.
    m_deposit.Fid = *text;
    LookUpDeposit(TrimmedField(*text), true);
}

void HistoryModel::LookUpDeposit(const std::string &text, bool makeCurrent)
{
    // Deposits are looked up on the server only, and a missing reader counts as not found. In that
    // case the displayed deposit and m_currentDeposit both stay.
    std::unique_ptr<model::TCardDeposit> found =
        m_parts.RemoteReadCardDeposit ? m_parts.RemoteReadCardDeposit(Session().BookCode(), text) : nullptr;
    if (!found) {
        m_parts.Prompt.message("查询不对对应单据号，请输入正确流水号！");
        return;
    }
    // The display comes first because the move below leaves found null. Without makeCurrent the
    // deposit is shown but does not become the one held in m_currentDeposit.
    DisplayDeposit(*found);
    if (makeCurrent)
        m_currentDeposit = std::move(found);
}

// --- searching ------------------------------------------------------------------------------

bool HistoryModel::RemoteAllowed() const
{
    // The server is an additional source only when the till works on local data and is online at
    // the moment.
    return Session().IsLocalDataMode() && Session().IsOnline();
}

bool HistoryModel::OwnBranch(const model::TPosOrder &order) const
{
    return order.SystemBookCode == Session().BookCode() && order.BranchNum == Session().BranchNum();
}

std::unique_ptr<model::TPosOrder> HistoryModel::ReadWithRemote(const std::string &orderNo)
{
    // The local store has priority. The server is asked only when the order is not there, and a
    // null answer means that neither source had it.
    std::unique_ptr<model::TPosOrder> order = m_parts.Orders.Read(orderNo);
    if (!order && RemoteAllowed() && m_parts.RemoteReadPosOrder)
        order = m_parts.RemoteReadPosOrder(Session().BookCode(), orderNo);
    return order;
}

void HistoryModel::SearchTyped()
{
    const std::string text = TrimmedField(m_bill.PosOrder);
    if (!text.empty())
        Search(text);
}

void HistoryModel::InputOrderNo()
{
    const std::optional<std::string> text = m_parts.Prompt.inputCode("请输入单据号/手机号码：", m_bill.PosOrder, false);
    if (!text)
        return;
    m_bill.PosOrder = *text;
    Search(TrimmedField(*text));
}

std::unique_ptr<model::TPosOrder> HistoryModel::FindByText(const std::string &t, bool &byNumber)
{
    // The order of the tests below decides what a text is, since several can fit. "123PAY" also
    // ends in two letters, so the payment-number test must come before the external-number test.
    // byNumber tells Search to replace the typed text with the order's own number.
    byNumber = false;
    const std::string &book = Session().BookCode();
    const int branch = Session().BranchNum();
    const core::TDateTime now = m_parts.Now ? m_parts.Now() : core::Now();
    // For tenants on this list a text of more than 20 characters is not searched at all, so it
    // ends as not found.
    if (t.size() > 20 && Session().TenantLists().Contains(config::tenantlist::TenantsNoLongNumberSearch, book))
        return nullptr;
    if (t.size() > 25 || (t.size() >= 3 && HistoryUpper(t.substr(t.size() - 3)) == "PAY")) {
        byNumber = true;
        return m_parts.Orders.ReadTransferNo(t);
    }
    if (EndsWithTwoLetters(t)) {
        // The current branch's own store is tried first, then the server for the last 30 days. Of
        // several hits the last one is taken.
        std::unique_ptr<model::TPosOrderArray> found = m_parts.Orders.FindByExternalNo(book, branch, t);
        if ((!found || found->Count() == 0) && RemoteAllowed() && m_parts.Biz)
            found = m_parts.Biz->FindOrderByExternalNoV2(book, branch, t, now - kSearchDays, now);
        if (!found || found->Count() == 0)
            return nullptr;
        return CopyOrder(*(*found)[found->Count() - 1]);
    }
    // Any text of eleven characters that got this far is treated as a phone number, even one that
    // begins with the book code.
    if (t.size() == 11) {
        m_orderPos = -1;
        m_remoteReread = true;
        std::unique_ptr<model::TPosOrderArray> found =
            m_parts.Biz ? m_parts.Biz->FindOrderByPhone(book, branch, t, now - kSearchDays, now) : nullptr;
        // The hits replace the list of the shift, so Up and Down now browse the orders of this
        // phone. An empty list is used when the service is missing or answers null, which keeps
        // m_orders non-null.
        m_orders = found ? std::move(found) : std::make_unique<model::TPosOrderArray>();
        if (m_orders->Count() == 0) {
            m_orderPos = 0;
            return nullptr;
        }
        // the display reads it again from the retail server
        m_orderPos = 1;
        byNumber = true;
        return CopyOrder(*(*m_orders)[0]);
    }
    // A number that does not begin with the tenant's book code cannot be an order number of this
    // tenant and is tried as a transfer number.
    if (t.compare(0, book.size(), book) != 0) {
        byNumber = true;
        return m_parts.Orders.ReadTransferNo(t);
    }
    // What remains is an order number. It is looked up in capitals, so lower-case typing finds it
    // too.
    return ReadWithRemote(HistoryUpper(t));
}

void HistoryModel::Search(const std::string &text)
{
    bool byNumber = false;
    std::unique_ptr<model::TPosOrder> found = FindByText(text, byNumber);
    if (!found) {
        m_current.reset();
        // ClearBill wipes the number field, so the typed text is saved and put back for the
        // cashier to correct.
        const std::string typed = m_bill.PosOrder;
        ClearBill(kNotFound);
        m_bill.PosOrder = typed;
        ApplyVisibility();
        return;
    }
    // A foreign order is refused before m_current is touched, so the bill shown so far stays on
    // the screen.
    if (!OwnBranch(*found)) {
        m_parts.Prompt.message(kOtherBranch);
        return;
    }
    // A number found by transfer number or phone takes the field; a typed order or external
    // number stays as typed.
    if (byNumber)
        m_bill.PosOrder = found->OrderNo;
    m_current = std::move(found);
    DisplayOrder(false);
    ApplyVisibility();
}

// --- the hand-back -------------------------------------------------------------------------

std::unique_ptr<model::TPosOrder> HistoryModel::LookUp(const std::string &text, bool forCopy)
{
    const std::string &book = Session().BookCode();
    const int branch = Session().BranchNum();
    if (EndsWithTwoLetters(text)) {
        // A copy is made from the local store alone: with forCopy the server is not asked, neither
        // here nor in the last line of the method.
        std::unique_ptr<model::TPosOrderArray> found = m_parts.Orders.FindByExternalNo(book, branch, text);
        if ((!found || found->Count() == 0) && !forCopy && RemoteAllowed() && m_parts.Biz)
            found = m_parts.Biz->FindOrderByExternalNo(book, branch, text);
        if (!found || found->Count() == 0)
            return nullptr;
        const model::TPosOrder &last = *(*found)[found->Count() - 1];
        // For a copy the order is read again by its number instead of using the entry from the
        // search. Otherwise a clone is returned, because last belongs to found and goes away with
        // it.
        return forCopy ? m_parts.Orders.Read(last.OrderNo) : CopyOrder(last);
    }
    return forCopy ? m_parts.Orders.Read(text) : ReadWithRemote(text);
}

bool HistoryModel::Select(ResultKind kind)
{
    if (m_page == Page::Deposits) {
        if (kind == ResultReturn) {
            m_parts.Prompt.message("卡存款退款，请到卡明细页面操作处理！");
            return false;
        }
        if (kind == ResultCopy) {
            m_parts.Prompt.message("卡存款，无法支持复制功能！");
            return false;
        }
        // Leaving the deposit page with a plain view is a success without an order; the caller
        // gets null and the kind ResultView.
        m_current.reset();
        m_resultKind = ResultView;
        return true;
    }
    const std::string text = TrimmedField(m_bill.PosOrder);
    if (text.empty()) {
        m_parts.Prompt.message(kEnterOrderNo);
        return false;
    }
    if (kind == ResultCopy)
        core::LogInfo("复制单据：" + text);
    // The order is looked up afresh from the number field, not taken from the display. The answer
    // is true even if nothing was found; m_current is then null and ResultOrderNo falls back to
    // the typed text.
    m_current = LookUp(text, kind == ResultCopy);
    m_resultKind = kind;
    return true;
}

// m_current is null afterwards, so ResultOrderNo has to be asked before this call if the order's
// own number is wanted.
std::unique_ptr<model::TPosOrder> HistoryModel::TakeResult() { return std::move(m_current); }

std::string HistoryModel::ResultOrderNo() const
{
    return m_current ? m_current->OrderNo : TrimmedField(m_bill.PosOrder);
}

// --- printing --------------------------------------------------------------------------------

void HistoryModel::Reprint()
{
    if (m_page == Page::Deposits) {
        std::string authoriser;
        // The privilege check stands last in the condition, so it runs only when there is a
        // printable deposit: one that did not fail, with a printer callback set.
        if (m_currentDeposit && m_currentDeposit->DepositState != kDepositFailed && m_parts.PrintDepositReceipt
            && params::CheckPrivilege("重打帐单", authoriser, "查询"))
            m_parts.PrintDepositReceipt(*m_currentDeposit);
        return;
    }
    PrintOrder(false);
}

void HistoryModel::PrintInvoice()
{
    if (m_page == Page::Bills)
        PrintOrder(true);
}

void HistoryModel::PrintOrder(bool invoice)
{
    const std::string text = TrimmedField(m_bill.PosOrder);
    if (text.empty()) {
        m_parts.Prompt.message(kEnterOrderNo);
        return;
    }
    // The order is looked up by the number field, so a typed number prints without having been
    // searched first. An unknown number ends here without a message.
    std::unique_ptr<model::TPosOrder> order = LookUp(text, false);
    if (!order)
        return;
    if (!OwnBranch(*order)) {
        m_parts.Prompt.message(kOtherBranch);
        return;
    }
    std::string authoriser;
    if (!params::CheckPrivilege("重打帐单", authoriser, "查询"))
        return;
    // Only completed orders are printed; others end here silently, after the rights check.
    if (!HasState(*order, model::PosOrderStateCompleted()))
        return;
    if (invoice) {
        // An order without a positive payment needs a closer look. At -5.00 it is refused at once;
        // at 0.00 it passes only if the branch matrix counts coupon amounts into the invoice, and
        // a missing matrix means refusal.
        if (order->OrderPaymentMoney < 0.001) {
            bool refuse = order->OrderPaymentMoney < -0.001;
            if (!refuse) {
                const auto matrix = params::GetBranchMatrix();
                refuse = !matrix || matrix->CouponIncludeCouponTotalMoneyType != "包含三方券以及内部券金额";
            }
            if (refuse) {
                m_parts.Prompt.message("本单不支持开发票！");
                return;
            }
        }
        core::LogInfo("单据开票：" + order->OrderNo);
        // The returned address is what the text message below carries, so the picture has to be
        // made before the phone number is asked for.
        const std::string address = m_parts.Receipts.MakeInvoiceQrPicture(*order);
        if (Session().TenantLists().Contains(config::tenantlist::StoreDataPreload, Session().BookCode())) {
            const std::optional<std::string> phone =
                m_parts.Prompt.inputText("请输入手机号码：", order->OrderCardPhone, true);
            // Cancelling the phone question cancels the printing as well, since the receipt comes
            // after this block.
            if (!phone)
                return;
            // A failed message must not stop the receipt: the error is logged with the number
            // masked and printing goes on. A missing sender is thrown as an error to take the same
            // path.
            try {
                if (!m_parts.SendMessageByTemplate)
                    throw std::runtime_error("SendMessageByTemplate");
                m_parts.SendMessageByTemplate(*phone, "10114", core::FormatDateTime(kTimeFormat, order->OrderTime),
                                              address, HistoryMoney(order->OrderPaymentMoney - order->OrderMgrDiscountMoney));
            } catch (const std::exception &e) {
                core::LogError(core::Format("发送发票短信错误[%s][%s]", core::MaskPaymentCode(*phone),
                                            std::string(e.what())));
            }
        }
    } else {
        core::LogInfo("重打单据：" + order->OrderNo);
    }
    // The flag is set on the order read for this print, before the receipt methods get it; nothing
    // here saves the order.
    order->OrderRePrintFlag = true;
    if (!order->ClientFid.empty() && m_parts.Clients)
        order->SetPosClient(m_parts.Clients->GetPosClient(order->SystemBookCode, order->BranchNum, order->ClientFid));
    if (invoice)
        m_parts.Receipts.PrintInvoiceReceipt(*order);
    else
        m_parts.Receipts.PrintPosOrderReceipt(*order);
}

// --- platform coupons ------------------------------------------------------------------------

bool HistoryModel::CancelTicket(const model::TPosOrderDetail &line, const std::string &platform, const std::string &orderNo)
{
    // Without the coupon service the reversal counts as failed, so the caller stops and does not
    // mark the line as reversed.
    if (!m_parts.Coupons) {
        m_parts.Prompt.message("反核销失败：IPlatformCoupons");
        return false;
    }
    const services::TPeerOutcome cancelled = calc::coupons::CancelTracedRedemption(
        *m_parts.Coupons, m_parts.CouponTrace, Session().BookCode(), Session().BranchNum(),
        {line.OrderDetailTicketUuid, platform, 1, line.OrderDetailMoney, true}, orderNo);
    // Any outcome other than done is shown with its reason and answered with false; callers may
    // change the line only after true.
    if (cancelled.IsDone())
        return true;
    m_parts.Prompt.message("反核销失败：" + cancelled.Reason);
    return false;
}

void HistoryModel::ReversePlatformCoupons()
{
    if (m_page != Page::Bills || !m_current)
        return;
    // With the extra order number on, the two fields hold each other's values, so the order's own
    // number is found in ExternalNo.
    const std::string number = TrimmedField(ExtraOrderNo() ? m_bill.ExternalNo : m_bill.PosOrder);
    if (number.empty()) {
        m_parts.Prompt.message(kEnterOrderNo);
        return;
    }
    // The order is read again by its number, so the check and the steps below work on what is
    // stored and not on the displayed copy.
    std::unique_ptr<model::TPosOrder> stored = ReadWithRemote(number);
    if (!stored || !params::OrderHasReversiblePlatformCoupon(stored.get())) {
        m_parts.Prompt.message("第三方券未被核销，无需反核销");
        return;
    }
    model::TPosOrderDetailArray &storedLines = *stored->GetPosOrderDetailArray();
    // Each platform is named once however many of its coupons the order has, because the inner
    // loop stops at the first hit. Two platforms give "抖音V2,美团". Cancelled lines and lines without
    // a ticket id do not count.
    std::string platforms;
    for (const char *name : kPlatformNames) {
        for (int i = 0; i < storedLines.Count(); ++i) {
            const model::TPosOrderDetail &line = *storedLines[i];
            if (line.OrderDetailType == kCouponLine && !IsCancelledLine(line) && !line.OrderDetailTicketUuid.empty()
                && line.OrderDetailMemo.find(name) != std::string::npos) {
                platforms += (platforms.empty() ? "" : ",") + std::string(name);
                break;
            }
        }
    }
    if (!m_parts.Prompt.confirm(core::Format("反核销后，此单据将无法结账。是否需要反核销[%s]券?", platforms)))
        return;

    const std::string orderNo = stored->OrderNo;
    const core::TDateTime now = m_parts.Now ? m_parts.Now() : core::Now();
    const auto log = [&] {
        params::WriteRetailPosLog("反核销电子券", 0, calc::GetOrderItemsText(*stored), 0, stored->OrderMemo, "",
                                  orderNo, 0, 0, 0);
    };
    std::unique_ptr<model::TPaymentArray> temps = m_parts.Orders.GetTempPayment(orderNo);
    // With exactly one temporary payment the order kept with it is worked through, and the result
    // is written back there. In every other case the stored order's own lines are used.
    if (temps && temps->Count() == 1) {
        const model::TPayment &temp = *(*temps)[0];
        // The order text kept in the payment comes first; the snapshot is read only when that text
        // is empty.
        const std::string text =
            !temp.PaymentPosOrder.empty() ? temp.PaymentPosOrder : m_parts.Snapshots.ReadText(orderNo);
        std::unique_ptr<model::TPosOrder> pending =
            text.empty() ? nullptr : services::json::TPosOrderJson::FromSnapshotText(text);
        if (pending) {
            model::TPosOrderDetailArray &lines = *pending->GetPosOrderDetailArray();
            // What was reversed is stored back with the pending order, also when a coupon
            // fails, so that a second attempt does not cancel those coupons again.
            const auto storeBack = [&] {
                m_parts.Orders.UpdateTempPayment(temp.PaymentNo,
                                                 services::json::TPosOrderJson::ToJson(*pending, true).dump());
            };
            for (int i = 0; i < lines.Count(); ++i) {
                model::TPosOrderDetail &line = *lines[i];
                const std::string platform = params::GetPlatformNameFromMemo(line.OrderDetailMemo);
                if (line.OrderDetailType != kCouponLine || platform.empty())
                    continue;
                // A state other than 0 means the platform is not asked again for this coupon; only
                // the line's state and memo are set and passed to the order service.
                if (line.OrderDetailCouponState != 0) {
                    line.OrderDetailCouponState = 1;
                    line.OrderDetailMemo = platform;
                    m_parts.Orders.UnUpdateCouponDetail(&line);
                    continue;
                }
                // The first failure ends the run. storeBack keeps the lines done so far at state
                // 1, so the next attempt takes the branch above for them.
                if (!CancelTicket(line, platform, orderNo)) {
                    storeBack();
                    return;
                }
                line.OrderDetailCouponState = 1;
                line.OrderDetailMemo = platform;
                line.OrderDetailCouponDate = now;
                log();
                // The pending order and the stored order are separate objects, so the stored lines
                // of the same coupon are found by the ticket id and passed on themselves.
                for (int s = 0; s < storedLines.Count(); ++s)
                    if (storedLines[s]->OrderDetailTicketUuid == line.OrderDetailTicketUuid)
                        m_parts.Orders.UnUpdateCouponDetail(storedLines[s]);
            }
            for (int i = 0; i < lines.Count(); ++i) {
                model::TPosOrderDetail &line = *lines[i];
                const std::string platform = params::GetPlatformNameFromMemo(line.OrderDetailMemo);
                if (line.OrderDetailType == kCouponLine && !platform.empty()) {
                    line.OrderDetailCouponState = 1;
                    line.OrderDetailMemo = platform;
                }
            }
            storeBack();
        }
    } else {
        for (int i = 0; i < storedLines.Count(); ++i) {
            model::TPosOrderDetail &line = *storedLines[i];
            const std::string platform = params::GetPlatformNameFromMemo(line.OrderDetailMemo);
            // Lines with a state other than 0 are passed over, so repeating the action after a
            // failure goes on with the coupons still open.
            if (line.OrderDetailType != kCouponLine || platform.empty() || line.OrderDetailCouponState != 0)
                continue;
            if (!CancelTicket(line, platform, orderNo))
                return;
            line.OrderDetailCouponState = 1;
            line.OrderDetailMemo = platform;
            line.OrderDetailCouponDate = now;
            // Each line is passed to the order service right after its coupon was cancelled, not
            // at the end, so a failure at the third coupon does not lose the first two.
            m_parts.Orders.UnUpdateCouponDetail(&line);
            log();
        }
    }
    // The number field may name another order than the one shown, so the bill is built again only
    // when both are the same.
    if (m_current && m_current->OrderNo == orderNo)
        DisplayOrder(false);
    ApplyVisibility();
    m_parts.Prompt.message("第三方券反核销成功");
}

bool RunFindPosHistory(HistoryParts parts,
                       const std::function<bool(HistoryModel &model)> &run,
                       std::unique_ptr<model::TPosOrder> &order,
                       int &kind,
                       std::string &orderNo)
{
    // The result is cleared first, so a refused right or a closed dialog leaves order null. kind
    // and orderNo are written only on success; on false the caller must not read them as a result.
    order.reset();
    std::string authoriser;
    if (!params::CheckPrivilege("交易查询", authoriser, "查询"))
        return false;
    HistoryModel model(std::move(parts));
    model.Create();
    model.Show();
    // run shows the dialog on the prepared model and answers whether a result was chosen; an empty
    // callback counts as cancelled.
    if (!run || !run(model))
        return false;
    kind = model.ResultKindValue();
    // The number must be read before TakeResult moves the order out, or it would come from the
    // typed field instead of the order.
    orderNo = model.ResultOrderNo();
    order = model.TakeResult();
    return true;
}

} // namespace checkout
