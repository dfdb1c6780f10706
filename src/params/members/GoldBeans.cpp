#include "params/members/GoldBeans.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "model/runtime/CloneOf.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <optional>
#include <string>

namespace params {

namespace {

std::string GoldBeanUserCode()
{
    const auto user = Session().ActiveUser();
    return user ? user->AppUserCode : std::string();
}

//! The till's branch and user of a bean movement on the order's business day.
void FillShopKeys(services::rpc::TJdShopKeys &keys, const model::TPosOrder &order, const std::string &buyerId)
{
    keys.BuyerId = buyerId;
    keys.ShopName = Session().BranchName();
    keys.ShopCode = Session().BranchNum();
    keys.UserCode = GoldBeanUserCode();
    keys.ShiftTableBizDay = order.ShiftTableBizDay;
}

std::string BookOf(const model::TPosOrder &order)
{
    return order.SystemBookCode.empty() ? Session().BookCode() : order.SystemBookCode;
}

} // namespace

void PayByJinDou(services::rpc::IGiftRpcService &gift, const model::TPosOrder &order, const std::string &buyerId,
                 std::string &result, double amount)
{
    services::rpc::TJdCardPayResponse payment;
    payment.PayIntegral = amount;
    FillShopKeys(payment, order, buyerId);
    payment.OrderId = order.OrderNo;
    // raised as the call raised it: its kind tells a refusal from a reply that never came
    gift.PayJinDou(BookOf(order), payment, result);
}

void RefundJinDou(services::rpc::IGiftRpcService &gift, const model::TPosOrder &order, const std::string &buyerId,
                  const std::string &refundedSaleId, std::string &result, double amount)
{
    services::rpc::TJdCardRefundResponse refund;
    refund.ChangeIntegral = amount;
    FillShopKeys(refund, order, buyerId);
    refund.OrderId = refundedSaleId;
    refund.ReturnNo = order.OrderNo;
    // raised as the call raised it: its kind tells a refusal from a reply that never came
    gift.RefundJinDou(BookOf(order), refund, result);
}

namespace {

constexpr const char *kNoBuyerOrBeans = "未录入金豆买家账号或金豆数量";

//! The tender takes the platform's bill and is stored: nothing is left to take.
void StoreBeansPaid(services::IPOSOrderService &orders, model::TPayment &payment, const std::string &bill)
{
    payment.PaymentBillNo = bill;
    payment.PaymentBalance = 0;
    orders.UpdatePayment(&payment);
}

//! One "金豆" tender taken at the platform under the order's number, on the money journal when
//! one is given.
class GoldBeanPayment
{
public:
    GoldBeanPayment(services::rpc::IGiftRpcService &gift, services::IPOSOrderService &orders,
                    const model::TPosOrder &order, model::TPayment &payment, const TMoneyJournal *journal,
                    core::TDateTime now)
        : m_gift(gift)
        , m_orders(orders)
        , m_order(order)
        , m_payment(payment)
        , m_journal(journal)
        , m_now(now)
    {}

    GoldBeanPayOutcome Run()
    {
        if (const std::optional<services::TPeerOutcome> earlier = EarlierOpen())
            return Told(*earlier);
        // a "金豆" tender typed with its money only (a payment type of that name taken by the
        // other-tender keys) names no buyer and no beans: sent, the platform would be asked for
        // nothing of nobody, so it is refused here and stays to be taken another way
        if (core::TrimControl(m_payment.PaymentAcctNO).empty() || m_payment.PaymentPoint <= 0) {
            core::LogError(core::Format("金豆支付未发送[单号=%s]：没有买家账号或金豆数量", m_order.OrderNo));
            return Told(services::TPeerOutcome::Refused(kNoBuyerOrBeans));
        }
        if (!OpenEntry())
            return Told(services::TPeerOutcome::Refused("金豆支付日志无法写入，未支付"));
        std::string bill;
        try {
            PayByJinDou(m_gift, m_order, m_payment.PaymentAcctNO, bill, m_payment.PaymentPoint);
        } catch (const std::exception &e) {
            const services::TPeerOutcome outcome = services::TPeerOutcome::OfFailure(e);
            core::LogError(std::string("金豆支付失败：") + e.what());
            if (outcome.IsRefused()) {
                Close();
                return Told(outcome);
            }
            return Told(LeaveUnknown(e.what()));
        }
        if (m_journal) {
            m_entry.PaymentRef = bill;
            try {
                m_journal->Mark(m_entry, TMoneyStage::Done);
            } catch (const std::exception &e) {
                core::LogError(std::string("金豆支付日志写入失败：") + e.what());
            }
        }
        try {
            StoreBeansPaid(m_orders, m_payment, bill);
        } catch (const std::exception &e) {
            // the beans are taken: the entry stays at done for the login to store the tender
            core::LogError(core::Format("金豆支付完成，但保存支付明细时发生错误[单号=%s]：%s", m_order.OrderNo, e.what()));
            return Told(services::TPeerOutcome::Done({bill, m_payment.PaymentMoney, {}}));
        }
        Close();
        return Told(services::TPeerOutcome::Done({bill, m_payment.PaymentMoney, {}}));
    }

private:
    GoldBeanPayOutcome Told(services::TPeerOutcome outcome) const
    {
        return {m_order.OrderNo, std::fabs(m_payment.PaymentMoney), std::move(outcome)};
    }

    //! An earlier payment of this order left open: the platform answers no read-back, so one whose
    //! outcome was never learnt is never sent again (a person checks it at the platform); one the
    //! platform answered is stored now.
    std::optional<services::TPeerOutcome> EarlierOpen()
    {
        if (!m_journal)
            return std::nullopt;
        try {
            m_entry = TMoneyJournal::Read(m_journal->FileOf(kGoldBeanPayJournalKind, m_order.OrderNo));
        } catch (const std::exception &) {
            return std::nullopt; // none (an unreadable one is moved and named by the login)
        }
        m_open = true;
        if (m_entry.Stage == TMoneyStage::Done && !m_entry.PaymentRef.empty()) {
            StoreBeansPaid(m_orders, m_payment, m_entry.PaymentRef);
            Close();
            return services::TPeerOutcome::Done({m_entry.PaymentRef, m_payment.PaymentMoney, {}});
        }
        if (MayHaveMoved(m_entry.Stage))
            return services::TPeerOutcome::Unknown(m_entry.LastError.empty() ? "金豆支付结果未确认" : m_entry.LastError);
        return std::nullopt;
    }

    bool OpenEntry()
    {
        if (!m_journal)
            return true;
        if (!m_open) {
            m_entry.Kind = kGoldBeanPayJournalKind;
            m_entry.KindText = "金豆支付";
            m_entry.DocumentNum = m_order.OrderNo;
            m_entry.Peer = "金豆平台";
            m_entry.Amount = std::fabs(m_payment.PaymentMoney);
            m_entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_now);
            m_entry.Records.clear();
            m_entry.Records.push_back(model::CloneOf(m_payment));
            m_open = true;
        }
        m_entry.Stage = TMoneyStage::InFlight;
        m_entry.LastError.clear();
        try {
            m_journal->Write(m_entry);
            return true;
        } catch (const std::exception &e) {
            core::LogError(std::string("金豆支付日志写入失败：") + e.what());
            return false;
        }
    }

    void Close()
    {
        if (m_journal && m_open)
            m_journal->Remove(m_entry);
    }

    services::TPeerOutcome LeaveUnknown(const std::string &reason)
    {
        if (m_journal && m_open) {
            m_entry.Stage = TMoneyStage::Unknown;
            try {
                NoteCheckedByHand(m_entry, *m_journal, reason);
            } catch (const std::exception &e) {
                core::LogError(std::string("金豆支付日志写入失败：") + e.what());
            }
        }
        return services::TPeerOutcome::Unknown(reason);
    }

    services::rpc::IGiftRpcService &m_gift;
    services::IPOSOrderService &m_orders;
    const model::TPosOrder &m_order;
    model::TPayment &m_payment;
    const TMoneyJournal *m_journal;
    core::TDateTime m_now;
    TMoneyEntry m_entry;
    bool m_open = false;
};

} // namespace

GoldBeanPayOutcome PayJdBeans(services::rpc::IGiftRpcService &gift, services::IPOSOrderService &orders,
                              model::TPosOrder &order, const TMoneyJournal *journal, core::TDateTime now)
{
    GoldBeanPayOutcome last{order.OrderNo, 0, services::TPeerOutcome::Done({})};
    model::TPaymentArray *payments = order.GetPaymentArray();
    for (int i = 0; i < payments->Count(); ++i) {
        model::TPayment &payment = *payments->GetItems(i);
        if (payment.PaymentPayBy != "金豆" || payment.PaymentBalance <= 0.0001)
            continue;
        last = GoldBeanPayment(gift, orders, order, payment, journal, now).Run();
        // what did not go through stops the rest: tenders paid before stay paid
        if (!last.Outcome.IsDone())
            return last;
    }
    return last;
}

TMoneyResolution ResolveGoldBeanPay(TMoneyEntry &entry, const TMoneyJournal &journal,
                                    services::IPOSOrderService &orders)
{
    if (entry.Stage == TMoneyStage::Done && !entry.PaymentRef.empty()) {
        const auto *kept = entry.RecordAs<model::TPayment>(0);
        if (!kept) {
            NoteCheckedByHand(entry, journal, "金豆支付记录不完整");
            return TMoneyResolution::Pending;
        }
        // the platform answered its bill before the till stopped: the tender is stored paid
        auto payment = model::CloneOf(*kept);
        StoreBeansPaid(orders, *payment, entry.PaymentRef);
        return TMoneyResolution::Completed;
    }
    if (!MayHaveMoved(entry.Stage))
        return TMoneyResolution::Done; // numbered or refused: nothing was taken
    // the platform answers no read-back of a payment: a person checks it there
    if (!CheckedByHand(entry))
        NoteCheckedByHand(entry, journal, entry.LastError.empty() ? "金豆平台无法查询支付结果" : entry.LastError);
    return TMoneyResolution::Pending;
}

std::unique_ptr<services::rpc::TVqbPointResponse> QueryVqdQualifications(services::rpc::IGiftRpcService &gift,
                                                                         const model::TPosOrder &order,
                                                                         const std::string &customerId, double amount)
{
    model::TVqdPointRequest request;
    request.CustomerId = customerId;
    request.Money = amount;
    request.ShiftBizDay = order.ShiftTableBizDay;
    return gift.Qualifications(BookOf(order), request);
}

} // namespace params
