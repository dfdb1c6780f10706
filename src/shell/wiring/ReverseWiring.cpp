/*
 * Gives the reversal of a settled order its outside world: one object answers for the tender
 * channels and a set of ports covers cards, points, coupons and uploads. What needs the checkout
 * asks for it at the time of use, so the wiring can be built before the checkout exists. Answers
 * about money keep three cases apart: done, refused and unknown. Unknown means the money may
 * already have moved, so the earlier attempt has to be settled before anything is sent again.
 */
#include "shell/wiring/ReverseWiring.h"

#include "calc/CalcSession.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardRemote.h"
#include "params/members/CoinWallet.h"
#include "params/members/MemberPoints.h"
#include "params/members/PointPostings.h"
#include "params/payment/OnlineChannel.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/cards/ISmartCardService.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/rpc/RpcRows.h"
#include "services/upload/UploadJobs.h"
#include "shell/RetailRpcWrappers.h"
#include "shell/wiring/CouponWiring.h"
#include "shell/wiring/MarketActionWiring.h"
#include "shell/wiring/MemberPointsWiring.h"
#include "shell/wiring/MessageLoopWait.h"
#include "shell/wiring/PaymentWiring.h"
#include "shell/wiring/QzqzCardWiring.h"

namespace shell {
namespace {

//! A channel that answers only yes or no: its no is its refusal.
services::TPeerOutcome Answer(bool done, std::string text)
{
    return done ? services::TPeerOutcome::Done({}) : services::TPeerOutcome::Refused(std::move(text));
}

// Each method fetches the checkout anew and has its own answer for a missing one. The prompt is
// held by reference and must outlive the object.
class TTillReverseChannels final : public sale::IReverseChannels
{
public:
    TTillReverseChannels(std::function<TTillCheckout *()> checkout,
                         std::function<services::TPeerOutcome(model::TPosOrder &)> cardDebits,
                         core::IPrompt &prompt)
        : m_checkout(std::move(checkout))
        , m_cardDebits(std::move(cardDebits))
        , m_prompt(prompt)
    {}

    // Turns the terminal's answer into one of three outcomes. Only a plain refusal carries the
    // terminal's own message to the caller; an unknown result logs that message and instead gives
    // the cashier the amount to look for on the slip.
    services::TPeerOutcome ReverseBankCard(model::TPosOrder &order,
                                         const std::string &bankType) override
    {
        TTillCheckout *till = Till();
        if (!till)
            return Absent();
        const params::TTerminalAnswer answer =
            till->BankTerminal().RunOrder(order, 3, bankType, nullptr);
        if (answer.Outcome.IsDone()) {
            services::TPeerProof proof;
            // The trace numbers of the answered lines are joined by commas as the proof, and lines
            // without one are skipped so no empty entry appears: "12", "" and "15" become "12,15".
            for (const params::TTerminalLine &line : answer.AnsweredLines)
                if (!line.TraceNo.empty())
                    proof.Number += (proof.Number.empty() ? "" : ",") + line.TraceNo;
            return services::TPeerOutcome::Done(std::move(proof));
        }
        if (answer.Outcome.IsUnknown()) {
            // journaled in flight by the reversal: the next one asks the slip before sending again
            core::LogError(core::Format("单据[%s]银行卡撤销结果未知：%s", order.OrderNo, answer.Message));
            return services::TPeerOutcome::Unknown(
                core::Format("银行卡撤销结果未知，金额[%.2f]元，请核对终端签购单", BankCardMoney(order)));
        }
        return services::TPeerOutcome::Refused(answer.Message);
    }
    bool BankCardReversed(const model::TPosOrder &order) override
    {
        // a reversal whose answer never came: the cashier reads the terminal's slip; only one the
        // slip shows not reversed is sent again
        const bool reversed = m_prompt.confirm(core::Format(
            "单据[%s]银行卡撤销结果未知，金额[%.2f]元。\r\n请核对终端签购单：已撤销按【是】，未撤销按【否】重新撤销。",
            order.OrderNo, BankCardMoney(order)));
        // The cashier's word alone decides whether the card is charged back again, so the answer
        // is logged in both cases.
        core::LogInfo(core::Format("单据[%s]银行卡撤销结果未知，收银员按签购单确认%s", order.OrderNo,
                                   reversed ? "已撤销" : "未撤销"));
        return reversed;
    }
    // Empty without a checkout or without a number source; a refund sent under an empty number
    // could not be asked for later.
    std::string NewRefundNo(const std::string &payNo) override
    {
        TTillCheckout *till = Till();
        return till ? till->IssueRefundNo(payNo) : std::string();
    }
    services::TPeerOutcome RefundOnline(model::TPosOrder &order,
                                      const sale::TReverseOnlineRefund &refund) override
    {
        TTillCheckout *till = Till();
        if (!till)
            return Absent();
        params::OnlinePayQueries queries(till->OnlinePay());
        return ReverseOnlineRefund(queries, order, refund);
    }
    // Asks after a refund that was sent earlier. A missing checkout is unknown here and not a
    // refusal as elsewhere: nothing was asked, so nothing may be concluded about whether the money
    // went back.
    services::TPeerOutcome ReadBackOnlineRefund(const sale::TReverseOnlineRefund &refund) override
    {
        TTillCheckout *till = Till();
        if (!till)
            return services::TPeerOutcome::Unknown("收银结算未启动");
        params::OnlinePayQueries queries(till->OnlinePay());
        return queries.ReadBackRefund(refund.PayNo, refund.RefundNo);
    }
    bool SendingAgainSettlesOnlineRefund() override
    {
        TTillCheckout *till = Till();
        return till && params::OnlinePayQueries(till->OnlinePay()).RefundsByCancelOnce();
    }
    // Only the yes or no is passed on; the refunded amount that the query fills in is dropped.
    // Without a checkout the answer is false, meaning not confirmed.
    bool IsOnlinePaymentRefunded(const model::TPosOrder &order, const std::string &payNo) override
    {
        TTillCheckout *till = Till();
        if (!till)
            return false;
        params::OnlinePayQueries queries(till->OnlinePay());
        double refunded = 0;
        return queries.QueryOnlineRefundDone(order, refunded, payNo);
    }
    // Any kind other than Yorrel goes to the meal card refund, so a new partner kind needs its own
    // branch here. These partners answer only yes or no, so a failure comes back as a refusal with
    // their message.
    services::TPeerOutcome RefundPartner(model::TPosOrder &order,
                                       model::TPayment &payment,
                                       sale::EReversePartner kind) override
    {
        TTillCheckout *till = Till();
        if (!till)
            return Absent();
        std::string message;
        const bool done = kind == sale::EReversePartner::Yorrel
                              ? till->Partners().RefundQelPayment(order.OrderNo, payment, message)
                              : till->Partners().RefundQxnMealCardPayment(payment, message);
        return Answer(done, message);
    }
    // A reversal has no returning order, hence the null. The amount returned is not needed and is
    // dropped, while sentBefore is handed through so that a repeat is known as one.
    services::TPeerOutcome RefundExchangeCard(model::TPosOrder &order, bool sentBefore) override
    {
        double returned = 0;
        try {
            return TillReturnExchangeCardConsume(order, nullptr, returned, sentBefore);
        } catch (const std::exception &e) {
            // a raised call is classified as every call through a peer is
            return services::TPeerOutcome::OfFailure(e);
        }
    }
    // The debits are reversed by the function given at construction. An empty function is answered
    // as a refusal, because calling it would throw.
    services::TPeerOutcome ReverseCardDebits(model::TPosOrder &order) override
    {
        if (!m_cardDebits)
            return Absent();
        try {
            return m_cardDebits(order);
        } catch (const std::exception &e) {
            // a raised call is classified as every call through a peer is
            return services::TPeerOutcome::OfFailure(e);
        }
    }
    // Without a checkout this is false and cardState keeps the value the caller gave it.
    bool RunRefund(const model::TPosOrder &original,
                   model::TPosOrder &refundOrder,
                   int &cardState) override
    {
        TTillCheckout *till = Till();
        return till && till->Entry().RunRefund(original, refundOrder, nullptr, cardState, true);
    }

private:
    TTillCheckout *Till() { return m_checkout ? m_checkout() : nullptr; }
    static services::TPeerOutcome Absent() { return Answer(false, "收银结算未启动"); }
    // The amount shown to the cashier for comparison with the slip. It adds only the two tender
    // kinds that are named here: 100.00 on 银联卡, 50.00 on 万商通联 and 20.00 in cash give 150.00. An
    // order without tenders gives 0.
    static double BankCardMoney(const model::TPosOrder &order)
    {
        double money = 0;
        if (const model::TPaymentArray *payments = order.PeekPaymentArray())
            for (int i = 0; i < payments->Count(); ++i) {
                const model::TPayment &payment = *payments->GetItems(i);
                if (payment.PaymentPayBy == "银联卡" || payment.PaymentPayBy == "万商通联")
                    money += payment.PaymentMoney;
            }
        return money;
    }

    // A function and not a pointer, so a checkout created or replaced later is found. It may be
    // empty or answer null, and Till turns both into null.
    std::function<TTillCheckout *()> m_checkout;
    std::function<services::TPeerOutcome(model::TPosOrder &)> m_cardDebits;
    core::IPrompt &m_prompt;
};

} // namespace

// Sends one online refund under the number already fixed in the request. That number must stay the
// same on a repeat, because it is what the payment service is asked about. A refusal returns the
// channel's error to the caller; any outcome other than done or refused is treated as unknown.
services::TPeerOutcome ReverseOnlineRefund(params::OnlinePayQueries &queries,
                                         model::TPosOrder &order,
                                         const sale::TReverseOnlineRefund &refund)
{
    std::string error, info;
    const services::EPeerOutcome outcome = params::PayOrderByOnlineChannel(
        queries, order, params::kOnlineChannelRefund, refund.Tender, error, info, refund.RefundNo);
    if (outcome == services::EPeerOutcome::Done)
        return Answer(true, {});
    if (outcome == services::EPeerOutcome::Refused) {
        core::LogError(core::Format("单据[%s]%s退款[%s]被拒绝：%s", order.OrderNo, refund.Tender, refund.RefundNo, error));
        return Answer(false, error);
    }
    // The refund may have been booked. It stays journaled under its number, which the next
    // reversal asks the payment service for before sending again.
    core::LogError(core::Format("单据[%s]%s退款[%s]未确认：%s", order.OrderNo, refund.Tender, refund.RefundNo, error));
    return services::TPeerOutcome::Unknown(
        core::Format("退款结果未确认，金额[%.2f]元，再次反结账时按原退款单号查询", refund.Amount));
}

std::unique_ptr<sale::IReverseChannels>
MakeTillReverseChannels(std::function<TTillCheckout *()> checkout,
                        std::function<services::TPeerOutcome(model::TPosOrder &)> cardDebits,
                        core::IPrompt &prompt)
{
    return std::make_unique<TTillReverseChannels>(std::move(checkout), std::move(cardDebits), prompt);
}

// Builds the ports around the tender channels. The prompt is captured by reference, so the ports
// must not outlive it; the checkout function is copied into those that need it.
sale::TReversePorts TillReversePorts(std::function<TTillCheckout *()> checkout,
                                     core::IPrompt &prompt)
{
    sale::TReversePorts ports;
    // Null when the till is offline, without trying the call; the same null can also come from the
    // remote read itself.
    ports.RemoteReadPosOrder =
        [](const model::TPosOrder &order) -> std::unique_ptr<model::TPosOrder> {
        if (!params::Session().IsOnline())
            return nullptr;
        core::LogInfo(core::Format("开始获取单据信息%s", order.OrderNo));
        auto remote = services::rpc::CoKivRetailRpcService::Create()->ReadPosOrder(
            order.SystemBookCode, order.OrderNo);
        core::LogInfo(core::Format("完成获取单据信息%s", order.OrderNo));
        return remote;
    };
    ports.IsGiftCardUsable = params::IsGiftCardUnlocked;
    ports.HasGiftCardConsumeRecords = TillHasGiftCardConsumeRecords;
    // Probes the reader by creating a card service and dropping it at once. A missing factory, a
    // null service and an exception all mean that no reader answers, so a broken connection does
    // not break off the reversal here.
    ports.CardReaderAnswers = [] {
        try {
            return platform::HasCardServiceFactory()
                   && platform::CardServiceFactory().CreateCardService() != nullptr;
        } catch (const std::exception &e) {
            core::LogWarn(std::string("读卡器连接失败：") + e.what());
            return false;
        }
    };
    // True also for an order without tenders, where there is nothing to cancel.
    ports.CancelQzqzCardConsumes = [](model::TPosOrder &order) {
        if (model::TPaymentArray *tenders = order.PeekPaymentArray())
            CancelQzqzCardConsumes(*tenders);
        return true;
    };
    // The job runner belongs to the checkout, so it is looked up at each use. Null stands for no
    // checkout function, no checkout or no runner, and each port below decides for itself what
    // that means.
    auto jobsOf = [checkout]() -> core::BackgroundJobs * {
        TTillCheckout *till = checkout ? checkout() : nullptr;
        return till ? till->Jobs() : nullptr;
    };
    // Without the job runner nothing is posted and the answer is false, so the caller does not
    // take the point payments as reversed.
    ports.ReversePointPayments = [jobsOf](model::TPosOrder &order) {
        core::BackgroundJobs *jobs = jobsOf();
        if (!jobs)
            return false;
        params::PostOrderPointPayments(order, true, MemberPointPorts(*jobs));
        return true;
    };
    ports.ReverseCoinWallet = [](model::TPosOrder &order) {
        PostTillCoinWallet(order, true, [] { return platform::MachineId(); });
        return true;
    };
    ports.RefundGiftCards = [&prompt](model::TPosOrder &order) {
        return RunGiftCardPayments(order, true, prompt, false, nullptr);
    };
    // The order arrives constant, while the clone can be changed by the upload without touching
    // the caller's order.
    ports.StartPosOrderUpload = [](const model::TPosOrder &order) {
        std::unique_ptr<model::TPosOrder> copy = model::CloneOf(order);
        services::upload::StartPosOrderUpload(*copy, true, false);
    };
    ports.StartAntiPosOrderUpload = [](const model::TPosOrder &reversed) {
        services::upload::StartAntiPosOrderUpload(reversed);
    };
    // Throws when the coupons are not fully cancelled, unlike the refund's port of the same name,
    // which only logs. The steps that the caller has after this one do not run then.
    ports.CancelCoupons = [&prompt](model::TPosOrder &order) {
        if (!CancelOrderCoupons(order, "", prompt))
            throw core::Exception("消费券反核销未完成");
    };
    // Silently does nothing without a job runner; the caller gets no sign that the tickets were
    // left alone.
    ports.RevokeOrderMarketTickets = [jobsOf, &prompt](model::TPosOrder &order) {
        if (core::BackgroundJobs *jobs = jobsOf())
            RevokeTillOrderMarketTickets(order, prompt, *jobs, platform::MachineId());
    };
    // The keys are reached through the calculation session, so without one the step is skipped.
    ports.DeleteMemberOncePromotionKeys = [](const model::TPosOrder &order) {
        if (calc::HasCalcSession())
            calc::TMemberOncePromotions(calc::CalcSession()).DeleteMemberOncePromotionKeys(order);
    };
    ports.RedFlushEInvoice = [](const model::TPosOrder &order) {
        const std::unique_ptr<services::IJsonCallerProvider> callers =
            services::rpc::HostCallerProvider();
        RequestInvoiceRedFlush(*callers, params::Session().BookCode(), order.OrderNo);
    };
    // Does nothing without a job runner or when the customer's level has no point rule; in both
    // cases the order's card points stay as they were.
    ports.ReversePointsToCustomer = [jobsOf](model::TPosOrder &order) {
        core::BackgroundJobs *jobs = jobsOf();
        if (!jobs || !params::HasVipPointRule(order.CustomerLevel))
            return;
        params::PostOrderPointsToCustomer(order, true, order.OrderNo, MemberPointPorts(*jobs));
        // Read after the posting call, because reading first would put the balance from before the
        // reversal on the order. An order without a customer id keeps its old value.
        if (!order.CustomerId.empty())
            order.CardPoint = params::ReadCustomerPoint(order.CustomerId);
    };
    ports.MachineId = [] { return platform::MachineId(); };
    return ports;
}

} // namespace shell
