// Small pieces the order service's operations share: the transaction every write runs in
// (waiting for a row an upload thread holds, as settlement does), the caller's record an
// operation completes in place, the tenant and branch practice orders are stored under, and
// the service's "now".
#pragma once

#include "core/TDateTime.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/OrdersCommon.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderServiceSettings.h"
#include "localdb/retail/RetailCommon.h"
#include "model/ERemoteException.h"
#include "model/runtime/CloneOf.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace localdb::orders {

//! The transaction the order service writes in: it waits for a row an upload thread holds.
inline TTransactionDesc OrderTransactionDesc()
{
    TTransactionDesc desc = TShopDBPool::NewTransactionDesc();
    desc.LockWaitSeconds = PosOrderServiceSettings().LockWaitSeconds;
    return desc;
}

//! Runs the work in one transaction of the order service: all of it is stored, or none of it
//! and the error goes on.
template <class Work>
decltype(auto) InOrderTransaction(soci::session &session, Work &&work)
{
    return WithTransaction(session, OrderTransactionDesc(), std::forward<Work>(work));
}

//! The record an operation works on; the caller's, which the operations complete in place
//! (numbers, times, states) as the till's callers expect. A missing record is refused.
template <class TRecord>
TRecord &CallersRecord(const TRecord *record)
{
    if (!record)
        throw model::ERemoteException(std::string("缺少") + TRecord::kClassInfo.Name + "参数", "");
    return const_cast<TRecord &>(*record);
}

//! Where the orders of a tenant and branch are stored: practice orders under the practice
//! tenant and branch 99.
struct TOrderTenant
{
    std::string Book;
    int Branch = 0;
};
inline TOrderTenant StoredTenant(const std::string &book, int branch)
{
    const retail::TRetailState &state = retail::RetailState();
    if (state.PracticeMode)
        return {state.PracticeTenantCode, TLocalPosOrderService::kPracticeBranch};
    return {book, branch};
}

//! The time the order tables are written with (the key generator's clock).
inline core::TDateTime Now()
{
    return OrdersNow(nullptr);
}

//! A buyer money of (nearly) 0, or above the payment money, is the payment money.
inline void ApplyBuyerMoneyRule(model::TPayment &payment)
{
    if (std::fabs(payment.PaymentBuyerMoney) < 0.0001
        || std::fabs(payment.PaymentBuyerMoney) - std::fabs(payment.PaymentMoney) > 0.0001)
        payment.PaymentBuyerMoney = payment.PaymentMoney;
}

//! Stores a payment: a new one numbered, a numbered one updated, or inserted under its number
//! when no row holds it (left by a write that was rolled back), so that no payment is lost.
inline void StorePayment(IPaymentFBDao &payments, model::TPayment &payment)
{
    if (TrimBlanks(payment.PaymentNo).empty() || payments.Update(payment) == 0)
        payments.Insert(payment);
}

using model::CloneOf;

} // namespace localdb::orders
