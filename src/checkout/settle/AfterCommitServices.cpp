/*
 * Keeps a fixed table of named services to run around the storing of an order, each with a test
 * for whether an order needs it. The constructor lays out every slot and check without a callable;
 * the Register methods then fill them by name. MissingServiceFor compares the table with an order
 * and names the first needed check or money-moving service that cannot run. The names are fixed in
 * the constructor, so registering an unknown one throws instead of adding an entry.
 */
#include "checkout/settle/AfterCommitServices.h"

#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "core/Exception.h"
#include "model/sales.h"
#include "params/payment/PaymentRules.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

bool HasPointPayment(const model::TPosOrder &order)
{
    return calc::HasPaymentType(order, "积分消费") || calc::HasPaymentType(order, "积分抵扣");
}

bool MovesWallet(const model::TPosOrder &order)
{
    // The wallet moves when it pays or when change goes through OrderCardChange, in either
    // direction: -0.50 counts as well as 0.50, while 0.001 or less is taken as rounding noise.
    return calc::HasPaymentType(order, "零钱包") || std::fabs(order.OrderCardChange) > 0.001;
}

//! A "金豆" tender whose beans were not taken yet.
bool HasUnpaidGoldBeans(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &payment = *(*payments)[i];
        // A balance above zero marks beans still to be taken; a gold-bean payment with balance 0
        // needs no further call.
        if (payment.PaymentPayBy == "金豆" && payment.PaymentBalance > 0.0001)
            return true;
    }
    return false;
}

//! The recognition report is wired only where recognition is configured: until then no sale
//! needs it, so a till without recognition has nothing to skip (its wiring brings its own test).
bool NeverWithoutRecognition(const model::TPosOrder &)
{
    return false;
}

bool HasCustomer(const model::TPosOrder &order)
{
    // A customer id of "0" counts as no customer, just like an empty one.
    return !order.CustomerId.empty() && order.CustomerId != "0";
}

} // namespace

AfterCommitServices::AfterCommitServices()
{
    // The third argument says whether the service moves money or points, and only slots with true
    // there can be reported by MissingServiceFor. The false inside the slot is its Repeatable
    // flag, which Register overwrites.
    auto add = [this](const char *name, const char *label, bool moves, SlotNeeds needs) {
        m_slots.push_back(AfterCommitSlot{name, label, moves, false, std::move(needs), {}, {}});
    };
    add(service::DeductGiftCardPayments, "礼品卡扣款", true,
        [](const model::TPosOrder &o) { return calc::HasPaymentType(o, "礼品卡"); });
    add(service::WriteOffOrderCoupons, "消费券核销", true,
        [](const model::TPosOrder &o) { return calc::HasCouponLine(o); });
    add(service::ReportSettledOrderToPaymentBox, "支付盒子上报", false, {});
    add(service::ReportOrderAiItems, "AI商品上报", false, NeverWithoutRecognition);
    add(service::ShowCardConsumeForm, "储值卡扣款", true,
        [](const model::TPosOrder &o) { return calc::HasStoredValueCardPayment(o); });
    add(service::SaveQzqzCardConsumes, "合作储值卡扣款", true,
        [](const model::TPosOrder &o) { return params::OrderHasPartnerStoredCardPayment(o); });
    add(service::PayJdBeans, "金豆支付", true, HasUnpaidGoldBeans);
    add(service::SendConsumeMarketTickets, "消费送券", false, {});
    add(service::RemoteSetCustomerEnableCoinWallet, "开启零钱包", false, HasCustomer);
    add(service::PostOrderPointPayments, "积分支付", true, HasPointPayment);
    add(service::PostOrderCoinWallet, "零钱包", true, MovesWallet);
    add(service::PrintOrderItemLabels, "商品标签", false, {});
    add(service::ReadCustomerPointBalance, "会员积分余额", false, HasCustomer);
    add(service::PostOrderPointsToCustomer, "会员积分", true, [](const model::TPosOrder &o) {
        // Points may be given or taken back, so the size counts and not the sign: -5 points need
        // posting, 0 points do not.
        return HasCustomer(o) && std::fabs(o.OrderPoint) > 0.001;
    });
    add(service::StartPosOrderUpload, "单据上传", false, {});

    // MissingServiceFor calls a check's need test without looking whether it is set, so every
    // check added here must bring one.
    m_checks.push_back(Check{precheck::CheckOrderCouponsRemote, "消费券校验",
                             [](const model::TPosOrder &o) { return calc::HasCouponLine(o); }, {}});
    m_checks.push_back(Check{precheck::CheckOrderPointBalance, "积分校验", HasPointPayment, {}});
}

AfterCommitSlot &AfterCommitServices::Slot(const std::string &name)
{
    for (AfterCommitSlot &slot : m_slots)
        if (slot.Name == name)
            return slot;
    throw core::Exception("未知的结账服务：" + name);
}

void AfterCommitServices::Register(const std::string &name, SlotRun run, bool repeatable, SlotNeeds needs)
{
    AfterCommitSlot &slot = Slot(name);
    slot.Run = std::move(run);
    slot.Repeatable = repeatable;
    // An empty test keeps the one laid out in the constructor, so a caller replaces it only by
    // passing its own.
    if (needs)
        slot.Needs = std::move(needs);
}

void AfterCommitServices::RegisterWhenReady(const std::string &name, SlotRun run, bool repeatable, SlotReady ready)
{
    // Register runs first, so an unknown name throws before anything is changed; it does not touch
    // Ready, which is set afterwards.
    Register(name, std::move(run), repeatable);
    Slot(name).Ready = std::move(ready);
}

void AfterCommitServices::RegisterCheck(const std::string &name, PreCommitCheck check)
{
    for (Check &known : m_checks)
        if (known.Name == name) {
            known.Run = std::move(check);
            return;
        }
    throw core::Exception("未知的结账校验：" + name);
}

const AfterCommitSlot *AfterCommitServices::Find(const std::string &name) const
{
    for (const AfterCommitSlot &slot : m_slots)
        if (slot.Name == name)
            return &slot;
    return nullptr;
}

bool AfterCommitServices::IsRegistered(const std::string &name) const
{
    const AfterCommitSlot *slot = Find(name);
    // Having a slot is not enough, as all known names have one from the start; it must also be
    // able to run.
    return slot && slot->CanRun();
}

const PreCommitCheck *AfterCommitServices::FindCheck(const std::string &name) const
{
    for (const Check &known : m_checks)
        if (known.Name == name)
            return known.Run ? &known.Run : nullptr;
    return nullptr;
}

bool AfterCommitServices::FirstSkipOf(const std::string &name) const
{
    std::lock_guard lock(m_skippedLock);
    // insert reports true only when the name was not in the set, so the first call for a name
    // answers true and later ones false, also across threads.
    return m_skipped.insert(name).second;
}

std::string AfterCommitServices::MissingServiceFor(const model::TPosOrder &order) const
{
    // Checks come before slots, so an order with a coupon line and no coupon check registered gets
    // that check's label even if the write-off service is missing too. An empty text means nothing
    // needed is missing.
    for (const Check &known : m_checks)
        if (!known.Run && known.Needs(order))
            return known.Label;
    for (const AfterCommitSlot &slot : m_slots)
        if (slot.MovesMoneyOrPoints && !slot.CanRun() && slot.IsNeededBy(order))
            return slot.Label;
    return {};
}

} // namespace checkout
