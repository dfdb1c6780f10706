// Undoing orders: anti-settlement takes a settled order back so that it can be corrected and
// settled again (keeping the order as it was in an anti-settlement record, its payments
// deleted, the prices from before the promotions restored, the stock given back); voiding
// cancels an order that was never paid. Each runs in one transaction; the anti-settlement's
// also marks the order's reverse-settlement journal saved.
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/OrderServiceKit.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/OrderLineRecalc.h"
#include "localdb/orders/OrderXml.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/ERemoteException.h"
#include "model/StateOps.h"
#include "services/LocalServiceTexts.h"

#include <soci/soci.h>

#include <cmath>

namespace localdb {

namespace {

constexpr const char *kReversalDbType = "Firebird";
// Compared as text with OrderDetailType, so it must equal the stored type name exactly; lines of
// another type keep their prices in RestoreLinePrices.
constexpr const char *kMerchandiseLine = "商品项目";

std::string StateName(const model::TPosOrder &order)
{
    const model::TState *state = order.PeekOrderState();
    // An order without a state gives an empty name, so the refusal messages can be built for it
    // too.
    return state ? state->Name : std::string();
}

bool HasState(const model::TPosOrder &order, const model::TState &member)
{
    const model::TState *state = order.PeekOrderState();
    // An order without a state has no member, so AntiPay refuses it as not completed.
    return state && model::StateContains(*state, member);
}

} // namespace

// Makes the line sell at the given price without a discount. The line money stays unrounded and
// only the payment money is rounded, half up to the fen: price 2.5 and amount 1.25 give money
// 3.125, and with no append money a payment of 3.13.
void BackToPrice(model::TPosOrderDetail &line, double price)
{
    line.OrderDetailPrice = price;
    line.OrderDetailMoney = price * line.OrderDetailAmount;
    line.OrderDetailPaymentMoney =
        core::RoundMoney("四舍五入", "分", line.OrderDetailMoney + line.OrderDetailAppendMoney);
    line.OrderDetailDiscount = 0;
    // RestoreLinePrices takes a non-empty memo as the sign of a promotion price, so the memo has
    // to go together with that price.
    line.OrderDetailMemo.clear();
}

// Throws when the shift does not exist or is already closed, and returns normally only for an open
// one. AntiPay calls it first, before it reads or changes the order.
void TLocalPosOrderService::CheckShiftOpen(const std::string &book,
                                           int branchNum,
                                           const std::string &bizday,
                                           int shiftNum)
{
    const orders::TOrderTenant tenant = orders::StoredTenant(book, branchNum);
    // Read takes the shift number before the business day, the reverse of this method's own
    // parameters.
    std::unique_ptr<model::TShiftTable> shift =
        CoShiftTableFBDao::Create(PoolOrDefault(m_pool).GetConnection(), kReversalDbType)
            ->Read(tenant.Book, tenant.Branch, shiftNum, bizday);
    if (!shift)
        throw model::ERemoteException(
            core::Format("当前登录帐套分店交班表[%s][%d]不存在", bizday, shiftNum), "");
    if (shift->ShiftTableClosed)
        throw model::ERemoteException(
            core::Format("当前登录帐套分店交班表[%s][%d]已交班", bizday, shiftNum), "");
}

// Throws for a closed or unknown shift, an unknown order or one that is not completed. On success
// the result is the order read back, with its payments emptied and the reversal record attached;
// it is null if the order cannot be read back.
std::unique_ptr<model::TPosOrder> TLocalPosOrderService::AntiPay(const model::TPosOrder *APosOrder,
                                                                 const model::TInvoiceChange *AInvoiceChange)
{
    const model::TPosOrder &given = orders::CallersRecord(APosOrder);
    // The record is filled in below although it arrives as a pointer to const, so the caller sees
    // the changes in its own object.
    model::TInvoiceChange &change = orders::CallersRecord(AInvoiceChange);
    CheckShiftOpen(given.SystemBookCode, given.BranchNum, given.ShiftTableBizDay,
                   given.ShiftTableNum);

    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    auto orderDao = CoPosOrderFBDao::Create(session, kReversalDbType);
    std::unique_ptr<model::TPosOrder> stored = orderDao->Read(given.OrderNo);
    if (!stored)
        throw model::ERemoteException(
            core::Format("订单[%s]不存在，不能做反结账操作", given.OrderNo), "");

    orders::InOrderTransaction(session, [&] {
        // The stored state decides, not the caller's copy. Completed is removed further down, so a
        // second reversal is refused until the order has been settled again.
        if (!HasState(*stored, model::PosOrderStateCompleted()))
            throw model::ERemoteException(
                core::Format(services::kAntiPayRefusedFormat, stored->OrderNo, StateName(*stored)),
                "");

        // the order as the caller shows it, kept with the reversal
        change.InvoiceChangeContent = TPosOrderHelper::PosOrderToXml(given);
        change.InvoiceChangeDate = orders::Now();
        change.InvoiceChangeSynchFlag = false;
        change.InvoiceChangeMoney = given.OrderPaymentMoney;
        // The record is filed under the converted book and branch, so this has to happen before
        // the insert.
        const orders::TOrderTenant tenant =
            orders::StoredTenant(change.SystemBookCode, change.BranchNum);
        change.SystemBookCode = tenant.Book;
        change.BranchNum = tenant.Branch;
        change.OrderNo = stored->OrderNo;
        CoInvoiceChangeFBDao::Create(session, kReversalDbType)->Insert(change);

        auto payments = CoPaymentFBDao::Create(session, kReversalDbType);
        auto shifts = CoShiftTableFBDao::Create(session, kReversalDbType);
        if (const model::TPaymentArray *list = stored->PeekPaymentArray())
            for (int i = 0; i < list->Count(); ++i) {
                const model::TPayment &payment = *list->GetItems(i);
                payments->Delete(payment);
                // The shift comes from the payment and not from the order, since each payment
                // carries its own shift number and day.
                shifts->UpdateNeedCarry(payment.SystemBookCode, payment.BranchNum,
                                        payment.ShiftTableNum, payment.ShiftTableBizday);
            }

        RestoreLinePrices(session, *stored);
        int step = 0;
        UpdateInventoryForOrder(session, *stored, false, step);

        // The state is edited in place below, so the order first gets a copy and the state object
        // it was read with stays unchanged. The pointer cannot be null here, because the completed
        // check has already found a state.
        stored->SetOrderState(model::CopyState(*stored->GetOrderState()));
        model::TState &state = *stored->GetOrderState();
        model::RemoveState(state, model::PosOrderStateCompleted());
        model::AddState(state, model::PosOrderStateReversed());
        stored->OrderMgrDiscountMoney = 0;
        stored->OrderPoint = -given.OrderPoint;
        stored->OrderCommission = 0;
        // With the payments deleted the whole amount is open again: an order over 58.00 gets a
        // balance of 58.00.
        stored->OrderBalance = stored->OrderPaymentMoney;
        stored->OrderSynchFlag = false;
        stored->OrderMemo = given.OrderMemo;
        stored->OrderSource.clear();
        stored->TotalCouponSaleShareDiscount = 0;
        stored->OrderTransactionType = 5;
        orderDao->Update(*stored);
    });

    // Runs after the transaction body, so it reads the order as the update wrote it.
    std::unique_ptr<model::TPosOrder> reversed = Refresh(&given);
    if (!reversed)
        return nullptr;
    // the caller's record takes the place of the copy read back with the order
    model::TInvoiceChangeArray &changes = *reversed->GetInvoiceChangeArray();
    // Counts down because a deletion shifts the entries behind it; counting up would skip the one
    // that moves into the gap.
    for (int i = changes.Count() - 1; i >= 0; --i)
        if (changes.GetItems(i)->InvoiceChangeNo == change.InvoiceChangeNo)
            changes.Delete(i);
    // A clone goes into the list, so the returned order and the caller do not share one record.
    changes.Add(orders::CloneOf(change));
    reversed->GetPaymentArray()->Clear();
    return reversed;
}

// The branches exclude one another and the first that matches decides: customised package,
// promotion price, discount policy, then lines without a policy, which only lose the promotion
// flag.
void TLocalPosOrderService::RestoreLinePrices(soci::session &session, model::TPosOrder &order)
{
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return;
    auto lineDao = CoPosOrderDetailFBDao::Create(session, kReversalDbType);
    for (int i = 0; i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *lines->GetItems(i);
        line.OrderDetailCommission = 0;
        line.CouponSaleShareDiscount = 0;
        if (line.OrderDetailType != kMerchandiseLine)
            continue;
        if (!line.CustomizePackageNo.empty() && line.CustomizePackageGroupNum != 0) {
            // a customised package: its price stands, its money follows price and quantity
            BaseUnitQuantity(session, order.SystemBookCode, line);
            line.OrderDetailOnlinePrice = line.OrderDetailPrice;
            RequireOrderLineRecalc(m_recalc).RecalcPosOrderDetail(line, true);
        } else if (!line.OrderDetailMemo.empty() && !line.OrderDetailPolicyPromotionQuantityFlag) {
            // a promotion price; lines of discount flags 9 and 10 keep theirs
            if (line.OrderDetailDiscountFlag == 9 || line.OrderDetailDiscountFlag == 10)
                continue;
            // The promotion flag is cleared only when no policy is named; a line that names one
            // keeps it.
            BackToPrice(line, line.OrderDetailStdPrice);
            if (line.OrderDetailPolicyFid.empty())
                line.OrderDetailPolicyPromotionFlag = false;
        } else if (line.OrderDetailPolicyDiscountFlag && !line.OrderDetailPolicyFid.empty()) {
            // a discount policy: the member price where it is below the standard price
            const bool memberPrice =
                line.OrderDetailStdPrice - line.OrderDetailMemberPrice > 0.0001;
            // Standard 10.00 and member 9.00 give 9.00, while equal prices give the standard
            // price. The margin of 0.0001 keeps a rounding error in the doubles from counting as a
            // difference.
            BackToPrice(line, memberPrice ? line.OrderDetailMemberPrice : line.OrderDetailStdPrice);
            line.OrderDetailPolicyDiscountFlag = false;
            RequireOrderLineRecalc(m_recalc).RecalcPosOrderDetail(line, true);
        } else if (line.OrderDetailPolicyFid.empty()) {
            line.OrderDetailPolicyPromotionFlag = false;
        }
        // the kit lines' prices from before settlement shared the line's discount over them
        if (model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList())
            for (int k = 0; k < kits->Count(); ++k) {
                model::TPosOrderKitDetail &kit = *kits->GetItems(k);
                // The price goes first because the money is worked out from it: a last standard
                // price of 10.00 and amount 2 give money 20.00.
                kit.OrderKitDetailStdPrice = kit.OrderKitDetailLastStdPrice;
                kit.OrderKitDetailMoney = kit.OrderKitDetailStdPrice * kit.OrderKitDetailAmount;
            }
        BaseUnitQuantity(session, order.SystemBookCode, line);
        lineDao->Update(line);
    }
}

std::unique_ptr<model::TPosOrder> TLocalPosOrderService::DoVoid(const model::TPosOrder *APosOrder)
{
    return VoidOrder(orders::CallersRecord(APosOrder), false);
}

// Differs from DoVoid only in that a refusal is also written to the log before it is thrown.
std::unique_ptr<model::TPosOrder> TLocalPosOrderService::DoVoidV2(const model::TPosOrder *APosOrder)
{
    return VoidOrder(orders::CallersRecord(APosOrder), true);
}

std::unique_ptr<model::TPosOrder> TLocalPosOrderService::VoidOrder(model::TPosOrder &order,
                                                                   bool logRefusal)
{
    // Always throws, so the code after a call to it runs only when that refusal did not apply.
    auto refuse = [&](const std::string &text) {
        if (logRefusal)
            core::LogError(text);
        throw model::ERemoteException(text, "");
    };
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return orders::InOrderTransaction(session, [&] {
        auto orderDao = CoPosOrderFBDao::Create(session, kReversalDbType);
        // a settled order is never cancelled, whatever the caller's copy says
        if (!order.OrderNo.empty())
            if (std::unique_ptr<model::TPosOrder> stored = orderDao->ReadState(order.OrderNo))
                if (HasState(*stored, model::PosOrderStateCompleted())
                    && !HasState(*stored, model::PosOrderStateReversed()))
                    refuse(core::Format(services::kVoidRefusedStateFormat, stored->OrderNo,
                                        StateName(*stored)));

        order.OrderTime = orders::Now();
        // The save comes before the payment check, which looks payments up by the saved order's
        // number.
        std::unique_ptr<model::TPosOrder> saved = SaveOrder(session, order, false);
        const model::TPaymentArray *carried = saved->PeekPaymentArray();
        // Payments count whether the saved order carries them or only the table holds them; the
        // table is queried only if the order carries none.
        if ((carried && carried->Count() > 0)
            || CoPaymentFBDao::Create(session, kReversalDbType)
                       ->FindByOrderNo(saved->OrderNo)
                       ->Count()
                   > 0)
            refuse(core::Format(services::kVoidRefusedPaidFormat, saved->OrderNo, StateName(*saved)));

        if (model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
            for (int i = 0; i < lines->Count(); ++i)
                lines->GetItems(i)->OrderDetailCommission = 0;
        if (!HasState(*saved, model::PosOrderStateMade())
            && !HasState(*saved, model::PosOrderStateReversed()))
            refuse(core::Format(services::kVoidRefusedStateFormat, saved->OrderNo, StateName(*saved)));
        model::TState &state = *order.GetOrderState();
        model::RemoveState(state, model::PosOrderStateReversed());
        model::AddState(state, model::PosOrderStateCancelled());
        order.OrderCommission = 0;
        // The save above ran before the cancelled state was set, so this second write is what
        // stores it.
        orderDao->Update(order);
        return saved;
    });
}

} // namespace localdb
