/*
 * Settles an order in the till's database, as one transaction per attempt inside a loop that
 * starts again when another connection held a row. An attempt first stores the caller's order and
 * lines, then goes on with a clone of it: the payments are collected there, its type and state are
 * set, and it is written a second time before the stock moves. Errors while sharing out kit
 * discounts or moving stock are logged and the sale goes on; other exceptions roll the attempt
 * back and reach the loop. A step number follows the work so that the log shows how far it came.
 */
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/LocalPOSClientService.h"

#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/InventoryFBDao.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/DbFailureReason.h"
#include "localdb/orders/OrderServiceKit.h"
#include "localdb/orders/OrdersCommon.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "localdb/orders/PosOrderServiceSettings.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/ERemoteException.h"
#include "model/StateOps.h"
#include "model/items.h"
#include "paramdocs/states/DocStates.h"

#include <soci/soci.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace localdb {

namespace {

using orders::Now;
using orders::OrderReadStep;

// These texts are compared with values carried by the order records. They are data, so translating
// or rewording one would make its comparison fail.
constexpr const char *kMerchandiseDetailType = "商品项目";
constexpr const char *kCouponDetailType = "消费券";
constexpr const char *kChangeWallet = "零钱包";
constexpr const char *kCash = "现金";
constexpr const char *kStockLine = "Inventory";

// Throws a type the retry loop in DoPayment does not catch, so a refusal goes straight to the
// caller instead of being tried again.
[[noreturn]] void Refuse(const std::string &text)
{
    throw model::ERemoteException(text, "");
}


// Both parts are compared because a shift number alone does not name a shift: number 1 can occur
// on two business days.
bool ShiftDiffers(const model::TPayment &payment, const model::TPosOrder &order)
{
    return payment.ShiftTableBizday != order.ShiftTableBizDay || payment.ShiftTableNum != order.ShiftTableNum;
}

//! The stored line an order line stands for: same order and line number.
model::TPosOrderDetail *LineLike(model::TPosOrderDetailArray *lines, const model::TPosOrderDetail &stored)
{
    if (!lines)
        return nullptr;
    for (int i = 0; i < lines->Count(); ++i) {
        model::TPosOrderDetail *line = lines->GetItems(i);
        // The order numbers are trimmed first, so padding from the database does not make equal
        // numbers differ. The line returned still belongs to the array.
        if (TrimBlanks(line->OrderNo) == TrimBlanks(stored.OrderNo)
            && line->OrderDetailNum == stored.OrderDetailNum)
            return line;
    }
    return nullptr;
}

bool HasLineNumber(const model::TPosOrderDetailArray *lines, int num)
{
    if (lines)
        for (int i = 0; i < lines->Count(); ++i)
            if (lines->GetItems(i)->OrderDetailNum == num)
                return true;
    return false;
}

//! The transient fields of an order that a stored copy never carries.
void ResetTransientFields(model::TPosOrder &copy)
{
    // Applied to the clone only: the caller's order keeps these values, while the order handed
    // back shows them as zero, false or empty.
    copy.DefaultPointMultiple = 0;
    copy.OrderCouponDate = core::TDateTime();
    copy.BirthDate = core::TDateTime();
    copy.PackageFee = 0;
    copy.OrderCardMaxPresentMoney = 0;
    copy.OrderOriPaymentMoney = 0;
    copy.OnlineOrderPoint = 0;
    copy.OrderPayDiscount = 0;
    copy.CardBanlance = 0;
    copy.CardPoint = 0;
    copy.OrderDetailItemCount = 0;
    copy.OrderItemCount = 0;
    copy.UsedTicketNoDiscount = false;
    copy.HasCalcPayDiscount = false;
    copy.PosDepositToCenterAccount = false;
    copy.IgnoreShareDiscount = false;
    copy.EnableOpenCashBox = false;
    copy.OrderTaoXianDa = false;
    copy.OrderStockFlag = false;
    copy.OrderRePrintFlag = false;
    copy.SupportPaymentTypes.clear();
    copy.ExpectedDeliveryTime.clear();
    copy.OnlineOrderSeq.clear();
    copy.OriOrderNo.clear();
    copy.ChannelName.clear();
    copy.BranchName.clear();
    copy.ReSendFid.clear();
    copy.OrderOriPayment.clear();
    copy.OrderTimeChar.clear();
}

} // namespace

// A null pool is kept as null and resolved through PoolOrDefault when a settlement runs. The pool
// is a plain pointer that this class does not delete.
TLocalPosOrderService::TLocalPosOrderService(TShopDBPool *pool,
                                             std::shared_ptr<IOrderLineRecalc> recalc)
    : m_pool(pool)
    , m_recalc(std::move(recalc))
{}

std::unique_ptr<model::TPosOrder> TLocalPosOrderService::DoPayment(const model::TPosOrder *APosOrder)
{
    if (!APosOrder)
        Refuse("SavedOrder 为空");
    // The caller's record is completed in place, as the caller of a settlement expects of it
    // (its numbers are those of the stored order); the interface only promises not to keep it.
    model::TPosOrder &order = const_cast<model::TPosOrder &>(*APosOrder);
    const orders::TPosOrderServiceSettings settings = orders::PosOrderServiceSettings();

    // A row another connection holds (an upload marking the order or the shift) is waited for
    // up to the settings' time. The engine ends a wait whose holder commits with an update
    // conflict, and reports a wait that timed out alike: while time is left, the settlement starts again
    // in a fresh transaction and then finds the row free. The one value an attempt changes
    // that a second one would change again (a cash change the wallet took) is put back.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(settings.LockWaitSeconds, 0));
    // The change of each tender before the first attempt, by its index in the payment array.
    std::vector<double> changes;
    if (const model::TPaymentArray *tenders = order.PeekPaymentArray())
        for (int i = 0; i < tenders->Count(); ++i)
            changes.push_back(tenders->GetItems(i)->PaymentChange);
    // The first attempt may wait the full time of the settings; later ones get only what is left
    // until the deadline.
    int wait = settings.LockWaitSeconds;
    for (;;) {
        try {
            return SettleOnce(order, settings, wait);
        } catch (const soci::soci_error &e) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The error goes on to the caller when waiting is switched off (a setting of 0 or
            // less), when the time is used up, or when the failure has nothing to do with a held
            // row.
            if (settings.LockWaitSeconds <= 0 || left.count() <= 0 || !IsRowHeldFailure(e))
                throw;
            // Rounded up to whole seconds: 1200 ms left gives 2, and 1 ms gives 1. As at least 1
            // ms is left here, the wait never becomes 0.
            wait = static_cast<int>((left.count() + 999) / 1000);
            core::LogWarn(core::Format("单据[%s]结账等待的数据已被其他操作提交，重新结账", order.OrderNo));
            // With a cash change of 10.00 and a card change of 3.00, the failed attempt left 7.00
            // in the tender. Without putting 10.00 back, the next attempt would make it 4.00.
            if (model::TPaymentArray *tenders = order.PeekPaymentArray())
                for (int i = 0; i < tenders->Count() && i < static_cast<int>(changes.size()); ++i)
                    tenders->GetItems(i)->PaymentChange = changes[static_cast<std::size_t>(i)];
        }
    }
}

std::unique_ptr<model::TPosOrder> TLocalPosOrderService::SettleOnce(model::TPosOrder &order,
                                                                    const orders::TPosOrderServiceSettings &settings,
                                                                    int lockWaitSeconds)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    const std::string dbType = TShopDBPool::GetDBType();
    soci::session &connection = pool.GetConnection();
    TTransactionDesc desc = orders::OrderTransactionDesc();
    // Each attempt sets its own wait, since the time left shrinks from one to the next.
    desc.LockWaitSeconds = lockWaitSeconds;
    TLocalTransaction transaction(connection, desc);

    int step = 0;
    // Declared outside the try so that the handler can still log the order. It stays null until
    // SaveOrder has returned.
    std::unique_ptr<model::TPosOrder> settled;
    try {
        std::shared_ptr<IPosOrderFBDao> orderDao = CoPosOrderFBDao::Create(connection, dbType);
        std::shared_ptr<IPaymentFBDao> paymentDao = CoPaymentFBDao::Create(connection, dbType);
        std::shared_ptr<IShiftTableFBDao> shiftDao = CoShiftTableFBDao::Create(connection, dbType);
        const config::TTenantLists &lists = settings.TenantLists;

        // an old shift with too many orders must be handed over first
        const std::string today = core::FormatDateTime("yyyymmdd", Now());
        // The cheap tests come first, so the counting query runs only for a shift of another day
        // whose tenant is not exempt. A count of exactly 2000 still passes; 2001 is refused.
        if (order.ShiftTableBizDay != today
            && !lists.Contains(config::tenantlist::ShiftOrderLimitExemptTenants, order.SystemBookCode)
            && orderDao->CountByShiftTable(
                   order.SystemBookCode, order.BranchNum, order.ShiftTableBizDay, order.ShiftTableNum)
                   > kShiftOrderLimit)
            Refuse("当前班次单据数过多，请先交班！");

        // Points into the caller's order, so what the payment loop writes to a tender is seen by
        // the caller too.
        model::TPaymentArray *tenders = order.PeekPaymentArray();
        // Checked before the first write, so a second wallet tender is refused with nothing stored
        // yet.
        if (lists.Contains(config::tenantlist::SingleChangeWalletTenants, order.SystemBookCode) && tenders) {
            int wallets = 0;
            for (int i = 0; i < tenders->Count(); ++i)
                if (tenders->GetItems(i)->PaymentPayBy == kChangeWallet)
                    ++wallets;
            if (wallets > 1)
                Refuse("存在多次[零钱包]支付方式，请检查输入是否正确！");
        }

        step = 1;
        // A failure in here does not stop the sale. Lines handled before it keep their new values,
        // the rest go on as they came.
        try {
            if (model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray()) {
                for (int i = 0; i < lines->Count(); ++i) {
                    model::TPosOrderDetail &line = *lines->GetItems(i);
                    // Only a coupon line without a ticket uuid gets this channel and time; one
                    // that has a uuid keeps its own.
                    if (line.OrderDetailType == kCouponDetailType
                        && line.OrderDetailTicketUuid.empty()) {
                        line.OrderDetailCouponChannel = 1;
                        line.OrderDetailCouponDate = Now();
                    }
                    // Done before SaveOrder, so that the kit lines are stored with their shared
                    // amounts.
                    ApportionKitLines(line);
                }
            }
        } catch (const std::exception &e) {
            core::LogError(std::string("分摊金额计算异常: ") + e.what());
        }

        step = 2;
        try {
            // From here on the clone is the record being settled, and the caller's order serves
            // only as the source of the tenders. If the save throws, the clone stays null and the
            // outer handler has no order to dump.
            settled = SaveOrder(connection, order, true);
        } catch (const std::exception &) {
            core::LogError("SavedOrder 初始化:" + orders::OrderLogText(order));
            throw;
        }
        step = settled->OrderStep;

        step = 29;
        const model::TState *state = settled->PeekOrderState();
        step = 30;
        // The order must be made, ordered or reversed; one without any state is not payable. A
        // refusal here also rolls back what SaveOrder has just written.
        const bool payable = state
                             && (model::StateContains(*state, model::PosOrderStateMade())
                                 || model::StateContains(*state, *paramdocs::NewPosOrderStateOrdered())
                                 || model::StateContains(*state, model::PosOrderStateReversed()));
        step = 31;
        if (!payable) {
            step = 20;
            Refuse(core::Format("订单[%s]状态为[%s]，不能做支付操作",
                                settled->OrderNo,
                                state ? state->Name : std::string()));
        }
        step = 32;

        step = 33;
        // An order with OrderFlag set marks no shift at all: the same test guards the shifts of
        // its payments below.
        if (!settled->OrderFlag)
            shiftDao->UpdateNeedCarry(
                settled->SystemBookCode, settled->BranchNum, settled->ShiftTableNum, settled->ShiftTableBizDay);

        step = 34;
        double buyerSum = 0;
        bool online = false;
        if (tenders) {
            for (int i = 0; i < tenders->Count(); ++i) {
                model::TPayment &payment = *tenders->GetItems(i);
                // Taken from the stored order, because a new order gets its number only while it
                // is being saved.
                payment.OrderNo = settled->OrderNo;
                payment.PaymentSynchFlag = false;
                // Applied before the sum is built, so that the total uses the buyer money the rule
                // leaves in the payment.
                orders::ApplyBuyerMoneyRule(payment);
                buyerSum += payment.PaymentBuyerMoney;
                const orders::TOrderTenant tenant = orders::StoredTenant(payment.SystemBookCode, payment.BranchNum);
                payment.SystemBookCode = tenant.Book;
                payment.BranchNum = tenant.Branch;
                // The part of the change that went to the card is taken out of the cash change.
                // With 3.00 to the card, a cash change of 10.00 becomes 7.00, and one of 2.00
                // becomes 0. Up to 0.001 counts as no card change.
                if (settled->OrderCardChange > 0.001 && payment.PaymentPayBy == kCash)
                    payment.PaymentChange = std::fabs(payment.PaymentChange) > std::fabs(settled->OrderCardChange)
                                                ? payment.PaymentChange - settled->OrderCardChange
                                                : 0;
                // a number without a stored row (left by a settlement that was rolled back) is
                // inserted under that number, so that no payment of the order is lost
                orders::StorePayment(*paymentDao, payment);
                // One online tender is enough; the temporary payments are deleted once, after the
                // order itself is updated.
                if (core::IsOnlinePaymentType(payment.PaymentPayBy))
                    online = true;
                step = 40 + i;
                // Cloned after StorePayment, so the copy carries the payment as stored. Clone
                // hands out a base pointer, hence the cast; the array owns the copy, and the
                // tender stays with the caller.
                settled->GetPaymentArray()->Add(
                    std::unique_ptr<model::TPayment>(static_cast<model::TPayment *>(payment.Clone().release())));
                // The order's own shift is marked above. When an order made in shift 1 is paid in
                // shift 2, the second shift has to be marked as well.
                if (ShiftDiffers(payment, *settled)) {
                    core::LogInfo(core::Format("PosOrder[%s]营业日[%s]跟Payment营业日[%s]。",
                                               settled->OrderNo,
                                               settled->ShiftTableBizDay,
                                               payment.ShiftTableBizday));
                    if (!settled->OrderFlag)
                        shiftDao->UpdateNeedCarry(payment.SystemBookCode,
                                                  payment.BranchNum,
                                                  payment.ShiftTableNum,
                                                  payment.ShiftTableBizday);
                }
            }
        }
        // Without tenders the sum is 0, and so is the amount received.
        settled->OrderBuyerReceive = buyerSum;
        step = 35;

        // Types 0 and 5 are decided by the money: 25.00 or 0 gives 1, -25.00 gives 2 with a
        // reference bill and 4 without one. The tolerance keeps a rounding remainder such as
        // -0.00005 with the sales. Type 6 becomes 5 and is not decided again, as the switch runs
        // once. The stock step reads the result, so this must come before it.
        switch (settled->OrderTransactionType) {
        case 0:
        case 5:
            settled->OrderTransactionType = settled->OrderPaymentMoney > -0.0001 ? 1
                                            : !settled->OrderRefBillNo.empty() ? 2
                                                                               : 4;
            break;
        case 6:
            settled->OrderTransactionType = 5;
            break;
        default:
            break;
        }
        model::TState &settledState = *settled->GetOrderState();
        // The reversed state has to go when the order is completed. SaveOrder lets a completed
        // order be paid again while it is marked reversed, so leaving the mark would open the
        // order to a second settlement.
        model::RemoveState(settledState, model::PosOrderStateReversed());
        model::AddState(settledState, model::PosOrderStateCompleted());
        settled->OrderTime = Now();
        // The second write of the order: SaveOrder stored it before its payments were known, and
        // this one adds the received sum, the final type, the completed state and the settlement
        // time.
        orderDao->Update(*settled);

        // Part of the same transaction, so a settlement that fails later still has its temporary
        // payments.
        if (online)
            paymentDao->DeleteTempByOrderNo(settled->OrderNo);

        step = 40;
        // Comes last and reports its failures only in the log, so a stock problem does not undo
        // the payments. The step is passed by reference and keeps counting inside.
        UpdateInventoryForOrder(connection, *settled, true, step);

        transaction.Commit();
        return settled;
    } catch (const std::exception &e) {
        core::LogError("DoPayment ERROR  AOrderStep = " + std::to_string(step) + " ERROR: " + e.what());
        core::LogError("DoPayment1 ERROR  READ AOrderDetailStep = " + std::to_string(OrderReadStep().load())
                       + " ERROR: " + e.what());
        // Null for a failure before or during SaveOrder, such as the refusal of an overfull shift.
        if (settled) {
            settled->OrderStep = step;
            core::LogError("Ro ContentStr:" + orders::OrderDumpText(*settled));
        } else {
            core::LogError("SavedOrder 为空");
        }
        transaction.Rollback();
        // Thrown again unchanged, so that DoPayment still sees a soci_error and can tell whether
        // to start again.
        throw;
    }
}

// Inserts or updates depending on whether the order's number is found in the database, and notes
// its progress in OrderStep: 3 and 4 for an order without a number, 5, 71 and 6 for a number that
// is not stored, 7 to 10 for a stored order. It needs the caller's transaction, as the order and
// its lines are separate statements.
std::unique_ptr<model::TPosOrder>
TLocalPosOrderService::SaveOrder(soci::session &connection, model::TPosOrder &order, bool paying)
{
    const std::string dbType = TShopDBPool::GetDBType();
    // Written back into the order before anything else, so that the tenant list, the row, the
    // lines and later the shift mark all use the same book and branch.
    const orders::TOrderTenant tenant = orders::StoredTenant(order.SystemBookCode, order.BranchNum);
    order.SystemBookCode = tenant.Book;
    order.BranchNum = tenant.Branch;
    // Cleared before either write, so the card user of a listed tenant reaches neither an inserted
    // nor an updated row.
    if (orders::PosOrderServiceSettings().TenantLists.Contains(config::tenantlist::CardUserNotStoredTenants,
                                                               order.SystemBookCode))
        order.OrderCardUser.clear();

    std::shared_ptr<IPosOrderFBDao> orderDao = CoPosOrderFBDao::Create(connection, dbType);
    std::shared_ptr<IPosOrderDetailFBDao> lineDao = CoPosOrderDetailFBDao::Create(connection, dbType);
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();

    std::unique_ptr<model::TPosOrder> stored;
    if (!TrimBlanks(order.OrderNo).empty())
        stored = orderDao->ReadState(order.OrderNo);
    if (TrimBlanks(order.OrderNo).empty() || !stored) {
        // A number without a stored row can be left over from an attempt that was rolled back. The
        // order is then inserted again instead of being treated as an update.
        const bool numbered = !TrimBlanks(order.OrderNo).empty();
        order.OrderStep = numbered ? 5 : 3;
        order.OrderOperateTime = Now();
        order.OrderSynchFlag = false;
        // Must run before the lines are inserted, because they take over the order number as it
        // stands after this call.
        orderDao->Insert(order);
        if (numbered)
            order.OrderStep = 71;
        InsertOrderLines(connection, order.SystemBookCode, lines, order.OrderNo);
        order.OrderStep = numbered ? 6 : 4;
    } else {
        const model::TState *storedState = stored->PeekOrderState();
        // Judged by the stored state, not by what the caller's record claims. A completed order
        // that was reversed may be paid again, and a save without payment skips the test.
        if (paying && storedState && model::StateContains(*storedState, model::PosOrderStateCompleted())
            && !model::StateContains(*storedState, model::PosOrderStateReversed())) {
            core::LogInfo("exception_json:" + orders::OrderLogText(order));
            Refuse("账单已结账，不允许重复结账！");
        }
        order.OrderStep = 7;
        // stored lines the order still has are updated, the others deleted with their kit lines
        if (model::TPosOrderDetailArray *storedLines = stored->PeekPosOrderDetailArray()) {
            for (int i = 0; i < storedLines->Count(); ++i) {
                model::TPosOrderDetail &storedLine = *storedLines->GetItems(i);
                if (model::TPosOrderDetail *line = LineLike(lines, storedLine)) {
                    // Worked out again before the update, since the amount or the grade may have
                    // changed since the line was stored.
                    BaseUnitQuantity(connection, order.SystemBookCode, *line);
                    lineDao->Update(*line);
                } else {
                    lineDao->Delete(storedLine);
                }
            }
        }
        order.OrderStep = 8;
        if (lines) {
            for (int i = 0; i < lines->Count(); ++i) {
                model::TPosOrderDetail &line = *lines->GetItems(i);
                // Zero marks a line that has not been numbered yet; it only needs the order's
                // number before it is inserted.
                if (line.OrderDetailNum == 0) {
                    line.OrderNo = order.OrderNo;
                } else if (HasLineNumber(stored->PeekPosOrderDetailArray(), line.OrderDetailNum)) {
                    continue;
                } else {
                    // a number the stored order does not know: stored under it, not dropped,
                    // so that the stored order, its stock and its receipt agree
                    core::LogWarn(core::Format("单据[%s]明细[%d]未保存过，按原行号保存",
                                               order.OrderNo,
                                               line.OrderDetailNum));
                    line.OrderNo = order.OrderNo;
                }
                BaseUnitQuantity(connection, order.SystemBookCode, line);
                lineDao->Insert(line);
            }
        }
        order.OrderStep = 9;
        // A time of zero means it was never set. A time already there is kept, whereas the insert
        // path sets it anew.
        if (std::fabs(order.OrderOperateTime.Value()) <= 1E-12)
            order.OrderOperateTime = Now();
        // A changed order counts as not synchronised, even if an earlier state of it was.
        order.OrderSynchFlag = false;
        orderDao->Update(order);
        order.OrderStep = 10;
    }

    core::LogDebug("开始刷新Clone单据");
    // Cloned after all writes, so the copy includes the numbers and times filled in on the way.
    // The result of Clone is a base pointer, and the cast copy is owned by the caller.
    std::unique_ptr<model::TPosOrder> copy(static_cast<model::TPosOrder *>(order.Clone().release()));
    ResetTransientFields(*copy);
    // SettleOnce adds each payment to the copy once it is stored; payments left in here would be
    // listed twice. The coupon flags are cleared in the copy alone.
    if (paying) {
        if (model::TPaymentArray *payments = copy->PeekPaymentArray())
            payments->Clear();
        if (model::TPosOrderDetailArray *copyLines = copy->PeekPosOrderDetailArray())
            for (int i = 0; i < copyLines->Count(); ++i)
                copyLines->GetItems(i)->OrderDetailCouponFlag = 0;
    }
    core::LogDebug("完成刷新Clone单据");
    return copy;
}

void TLocalPosOrderService::InsertOrderLines(soci::session &connection,
                                             const std::string &book,
                                             model::TPosOrderDetailArray *lines,
                                             const std::string &orderNo)
{
    if (!lines)
        return;
    std::shared_ptr<IPosOrderDetailFBDao> lineDao =
        CoPosOrderDetailFBDao::Create(connection, TShopDBPool::GetDBType());
    for (int i = 0; i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *lines->GetItems(i);
        line.OrderNo = orderNo;
        // The position replaces any number the line came with: lines numbered 4 and 9 are stored
        // as 1 and 2. The change is made in the caller's lines, so they match the stored rows
        // afterwards.
        line.OrderDetailNum = i + 1;
        BaseUnitQuantity(connection, book, line);
        lineDao->Insert(line);
    }
}

void TLocalPosOrderService::BaseUnitQuantity(soci::session &connection,
                                             const std::string &book,
                                             model::TPosOrderDetail &line)
{
    // The plain amount is the fallback for a line without a grade, a grade that is not found, or a
    // rate of 0.0001 or less. Otherwise 3 units at a rate of 12 give 36. It starts from the amount
    // and not from the previous result, so calling it again does not multiply twice.
    line.OrderDetailOnlineQty = line.OrderDetailAmount;
    if (line.ItemGradeNum == 0)
        return;
    std::shared_ptr<IPosItemFBDao> items = CoPosItemFBDao::Create(connection, TShopDBPool::GetDBType());
    std::shared_ptr<const model::TPosItemGrade> grade =
        items->ReadCachedItemGrade(book, line.ItemNum, line.ItemGradeNum);
    if (grade && grade->ItemGradeRate > 0.0001)
        line.OrderDetailOnlineQty = line.OrderDetailAmount * grade->ItemGradeRate;
}

void TLocalPosOrderService::ApportionKitLines(model::TPosOrderDetail &line)
{
    model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList();
    // The payment money is the divisor below, so a line with practically none is left alone, as
    // are lines of other types or without kit lines.
    if (line.OrderDetailType != kMerchandiseDetailType || !kits || kits->Count() == 0
        || std::fabs(line.OrderDetailPaymentMoney) < 0.001)
        return;
    for (int i = 0; i < kits->Count(); ++i) {
        model::TPosOrderKitDetail &kit = *kits->GetItems(i);
        // The discount is shared by payment money, rounded half up to the fen. For a line paid
        // 80.00 with a discount of 20.00, a kit line paid 50.00 gets 50 / 80 * 20 = 12.50, so its
        // money becomes 62.50; with an amount of 2 its price is 31.25.
        kit.OrderKitDetailDiscount = core::RoundMoney(
            "四舍五入", "分", kit.OrderKitDetailPaymentMoney / line.OrderDetailPaymentMoney * line.OrderDetailDiscount);
        kit.OrderKitDetailMoney = kit.OrderKitDetailPaymentMoney + kit.OrderKitDetailDiscount;
        // Keeps the price from before the next step replaces it, so the two must stay in this
        // order.
        kit.OrderKitDetailLastStdPrice = kit.OrderKitDetailStdPrice;
        // A kit line with practically no amount keeps its price, as the division would have no
        // usable result.
        if (std::fabs(kit.OrderKitDetailAmount) >= 0.0001)
            kit.OrderKitDetailStdPrice = kit.OrderKitDetailMoney / kit.OrderKitDetailAmount;
    }
}

void TLocalPosOrderService::UpdateInventoryForOrder(soci::session &connection,
                                                    model::TPosOrder &order,
                                                    bool settle,
                                                    int &step)
{
    // Either every line's stock moves or none does: the adjustment runs in a savepoint of the
    // settlement's transaction, and a failure goes back to it without failing the sale. Both
    // savepoint statements are the session's prepared ones, as every settlement runs them.
    RunWrite(connection, "SAVEPOINT ORDER_STOCK", {});
    // The savepoint is set before the try: if that fails there is nothing to go back to, and the
    // error is raised to the caller.
    try {
        std::shared_ptr<IInventoryDao> stock = CoInventoryDao::Create(connection, TShopDBPool::GetDBType());
        // a reversal gives back what the settlement took: the same lines take part both ways
        const bool allLines = order.OrderTransactionType == 3 || order.OrderTransactionType == 5;
        step = 50;
        if (model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray()) {
            for (int i = 0; i < lines->Count(); ++i) {
                step += i;
                model::TPosOrderDetail &line = *lines->GetItems(i);
                // Types 3 and 5 move every line that has an item, the others only lines marked for
                // stock. In a settlement the type is already the final one: an order that came in
                // as 6 arrives here as 5, and one that came in as 5 arrives as 1, 2 or 4.
                if (line.ItemNum == 0 || (!allLines && line.OrderDetailAiInfo != kStockLine))
                    continue;
                BaseUnitQuantity(connection, order.SystemBookCode, line);
                const model::TState *lineState = line.PeekOrderDetailState();
                // A cancelled line sold nothing, so it leaves the stock alone.
                if (lineState && model::StateContains(*lineState, model::PosOrderDetailStateCancel()))
                    continue;
                // Read anew for each line, so two lines of the same item add up: 20 in stock less
                // 5 gives 15, and less 3 more gives 12. An item without a row in this storehouse
                // is passed over and no row is created.
                std::unique_ptr<model::TInventory> row =
                    stock->ReadByStorehouseAndItem(order.StorehouseNum, line.ItemNum);
                if (!row)
                    continue;
                const bool isReturn =
                    lineState && model::StateContains(*lineState, model::PosOrderDetailStateReturn());
                const double quantity = line.OrderDetailOnlineQty;
                // With 20 in stock and a quantity of 5, settling a sale gives 15 and settling a
                // return 25. With settle false the signs swap: the sale gives 25 and the return
                // 15.
                row->InventoryAmount += (isReturn == settle) ? quantity : -quantity;
                stock->Update(*row);
            }
        }
        step = 90;
        // Ends the savepoint only. The new quantities become permanent with the commit of the
        // surrounding transaction.
        RunWrite(connection, "RELEASE SAVEPOINT ORDER_STOCK", {});
    } catch (const std::exception &e) {
        // Guarded by its own try, because an exception leaving this handler would fail the sale
        // that the savepoint is meant to spare.
        try {
            connection << "ROLLBACK TO SAVEPOINT ORDER_STOCK";
        } catch (...) {
            // the adjustment's own error is the one logged
        }
        // Not raised again: the caller goes on to commit the sale, with the stock rows as they
        // were before.
        core::LogError("UpdateInventoryForOrder ERROR  AOrderStep = " + std::to_string(step)
                       + " ERROR: " + e.what());
    }
}

void RegisterLocalOrderServices()
{
    // Registered through a creator function because the order service takes an argument: the
    // recalculation is looked up when a service is created, not when it is registered. The null
    // pool selects the process-wide one. The client service needs no such argument and is
    // registered by its class.
    RegisterLocalService<services::IPOSOrderService>([] {
        return std::make_shared<TLocalPosOrderService>(nullptr, RegisteredOrderLineRecalc());
    });
    RegisterLocalClass<services::IPOSClientService, TLocalPOSClientService>();
}

// Withdraws both interfaces registered above; a service added there needs its counterpart here.
void UnregisterLocalOrderServices()
{
    UnregisterLocalService<services::IPOSOrderService>();
    UnregisterLocalService<services::IPOSClientService>();
}

} // namespace localdb
