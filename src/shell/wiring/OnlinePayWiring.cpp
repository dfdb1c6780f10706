/*
 * Joins screens and hooks of the till to the online-pay queries and the payment worker through
 * small adapters. Each adapter keeps a maker function and calls it when an operation needs the
 * services, so nothing is read from the session at construction. Queries build a short-lived query
 * object on those services, and most of them turn an exception into an outcome. Payments go
 * through one shared helper, which clones the order, starts the adapter's own worker and returns
 * at once; the result comes later, reshaped into the caller's answer type by a lambda.
 */
#include "shell/wiring/OnlinePayWiring.h"

#include "checkout/api/CheckoutEntry.h"
#include "checkout/online/OnlinePaymentWorker.h"
#include "core/Logging.h"
#include "model/runtime/CloneOf.h"
#include "params/payment/PseudoOrders.h"
#include "params/payment/WechatShoppingReceipt.h"

#include <exception>
#include <utility>

namespace shell {

namespace {

//! The shift's cash not paid because the code the customer scans could not be made.
constexpr const char *kNoScanCodeText = "在线支付生成支付码失败";

} // namespace

// The closure keeps the address of the refund numbers, not a copy, so they must outlive the
// returned maker and every adapter that holds a copy of it. The services are built anew at each
// call.
OnlinePayServicesMaker TillOnlinePayServicesMaker(services::allpay::TRefundNumbers &refundNumbers)
{
    services::allpay::TRefundNumbers *numbers = &refundNumbers;
    return [numbers] { return params::TillOnlinePayServices(*numbers); };
}

namespace {

//! The appeal of a pay number through the queries the maker gives; a failure to make them is
//! the appeal's own failure text.
params::TOnlinePayAppealResult OnlinePayWiringAppeal(const OnlinePayServicesMaker &services,
                                            const std::string &payNo,
                                            const std::string &operatorName)
{
    // Making the services sits inside the try as well, so a missing session and a failed query
    // reach the caller the same way: an appeal whose Outcome tells the failure and whose other
    // fields keep their defaults.
    try {
        params::OnlinePayQueries queries(services());
        return queries.QueryOnlinePayAppeal(payNo, operatorName, false, {});
    } catch (const std::exception &error) {
        params::TOnlinePayAppealResult failed;
        failed.Outcome = params::OnlineQueryFailure(error);
        return failed;
    }
}

} // namespace

TTillOnlinePayAppeal::TTillOnlinePayAppeal(OnlinePayServicesMaker services)
    : m_services(std::move(services))
{}

checkout::OnlinePayAppealAnswer
TTillOnlinePayAppeal::QueryOnlinePayAppeal(const std::string &payNo, const std::string &expectedOperator)
{
    const params::TOnlinePayAppealResult appeal = OnlinePayWiringAppeal(m_services, payNo, expectedOperator);
    // The answer is filled by position, and the reports type further down takes the same values
    // with the outcome third instead of first. Reordering the fields of either struct means
    // changing its return line too.
    return {appeal.Outcome, appeal.Amount(), appeal.ReceiptAmount, appeal.TransactionNo, appeal.ChannelName};
}

TTillOnlinePayQuery::TTillOnlinePayQuery(OnlinePayServicesMaker services)
    : m_services(std::move(services))
{}

// The order belongs to the interface but plays no part here; the pay number and the operator name
// alone go into the query.
reports::TOnlinePayAppeal TTillOnlinePayQuery::QueryOnlinePayAppeal(const std::string &payNo,
                                                                    const model::TPosOrder &,
                                                                    const std::string &operatorName)
{
    const params::TOnlinePayAppealResult appeal = OnlinePayWiringAppeal(m_services, payNo, operatorName);
    return {appeal.Amount(), appeal.ReceiptAmount, appeal.Outcome, appeal.TransactionNo, appeal.ChannelName};
}

// A bool has no room for a failure text, so exceptions from the maker or the query pass through to
// the caller, who must be ready to catch them. The two methods that follow return an outcome
// instead.
bool TTillOnlinePayQuery::QueryOnlinePayOrder(const model::TPosOrder &order, const std::string &layawayNo)
{
    params::OnlinePayQueries queries(m_services());
    return queries.QueryOnlinePayOrder(order, layawayNo);
}

services::TPeerOutcome TTillOnlinePayQuery::CheckOnlinePayResult(const std::string &payNo)
{
    try {
        params::OnlinePayQueries queries(m_services());
        return queries.CheckOnlinePayResult(payNo);
    } catch (const std::exception &error) {
        return params::OnlineQueryFailure(error);
    }
}

services::TPeerOutcome TTillOnlinePayQuery::ReadBackPaymentMadeIn(const std::string &payNo,
                                                                  const std::optional<std::string> &mode)
{
    try {
        params::OnlinePayQueries queries(m_services());
        return queries.ReadBackPaymentMadeIn(payNo, mode, std::string());
    } catch (const std::exception &error) {
        return params::OnlineQueryFailure(error);
    }
}

std::string TTillOnlinePayQuery::PaymentMode()
{
    const params::TOnlinePayServices till = m_services();
    // The mode reader may be unset in the services; the mode is then empty. An exception from the
    // maker itself is not caught here.
    return till.AlipayType ? till.AlipayType() : std::string();
}

TWechatReceiptPost::TWechatReceiptPost(core::BackgroundJobs &jobs, OnlinePayServicesMaker services)
    : m_jobs(jobs)
    , m_services(std::move(services))
{}

void TWechatReceiptPost::WechatReceiptPrinted(const model::TPosOrder &order)
{
    // The receipt is already printed when this hook runs, so a failure to make the services or to
    // hand over the job is logged and goes no further. The caller gets no sign of it.
    try {
        params::PostWechatShoppingReceipt(m_jobs, params::OnlinePayQueries(m_services()), order);
    } catch (const std::exception &error) {
        core::LogError(std::string("支付聚合电子小票异常[") + error.what() + "]");
    }
}

namespace {

//! Starts the pseudo order's payment on the worker (made on first use); its result is handed
//! over on the worker's thread. False with `error` when it did not start.
bool StartPseudoOrderPayment(std::unique_ptr<checkout::OnlinePaymentWorker> &worker,
                             const OnlinePayServicesMaker &makeServices,
                             core::IDispatcher &dispatcher,
                             std::atomic<bool> *initialised,
                             const model::TPosOrder &order,
                             const std::string &payType,
                             checkout::OnlinePaymentWorker::TReceiver receiver,
                             std::string &error)
{
    try {
        const params::TOnlinePayServices services = makeServices();
        // The worker is kept in the adapter and reused. It is built with the services of the first
        // payment; those made for later payments supply just the mode and the device serial of the
        // request.
        if (!worker)
            worker = std::make_unique<checkout::OnlinePaymentWorker>(services, dispatcher, initialised);
        checkout::TOnlinePayRequest request;
        // The request owns its own copy, because the payment goes on after this call has returned
        // and the caller's order may be gone by then. Clone hands back a more general pointer,
        // hence the release and the cast; the cast relies on the clone of a TPosOrder being one
        // too.
        request.Order.reset(static_cast<model::TPosOrder *>(order.Clone().release()));
        request.PayTypeName = payType;
        request.Mode = services.AlipayType ? services.AlipayType() : std::string();
        // in Ruyi mode the device takes the money: the payment names it, as the sale's does
        request.RuyiSerial = services.RuyiSerial ? services.RuyiSerial() : std::string();
        worker->StartUnposted(std::move(request), std::move(receiver));
        // True means that the payment was started, not that it was paid; success or refusal is
        // known only when the receiver is called.
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

} // namespace

// The dispatcher and the flag are held by reference and by pointer, so both must outlive this
// object and its worker.
TTillShiftIncomePayment::TTillShiftIncomePayment(std::function<checkout::ICheckoutEntry *()> entry,
                                                 OnlinePayServicesMaker services,
                                                 core::IDispatcher &dispatcher,
                                                 std::atomic<bool> *aggregatedPayInitialised)
    : m_entry(std::move(entry))
    , m_services(std::move(services))
    , m_dispatcher(dispatcher)
    , m_initialised(aggregatedPayInitialised)
{}

// Defined here because the header only forward-declares the worker, and destroying the unique_ptr
// needs the complete type.
TTillShiftIncomePayment::~TTillShiftIncomePayment() = default;

std::optional<reports::IShiftIncomePayment::PayCode> TTillShiftIncomePayment::InputOnlinePayCode(double amount)
{
    // The entry is asked for at each use and not stored, since it may not exist yet or may change.
    // No entry and a dialog that gives no code look the same to the caller: nullopt.
    checkout::ICheckoutEntry *entry = m_entry ? m_entry() : nullptr;
    if (entry == nullptr)
        return std::nullopt;
    PayCode code;
    if (!entry->InputOnlinePayCode(code.Code, code.PayType, false, true, amount))
        return std::nullopt;
    return code;
}

std::unique_ptr<model::TPosOrder> TTillShiftIncomePayment::BuildShiftIncomeOrder(const model::TShiftTable &shift,
                                                                                 const std::string &payType,
                                                                                 const std::string &code)
{
    return params::BuildShiftIncomePayOrder(params::TillPseudoOrderContext(), shift, payType, code);
}

bool TTillShiftIncomePayment::Start(const model::TPosOrder &order,
                                    const std::string &payType,
                                    std::function<void(reports::TOnlinePayResult)> done,
                                    std::string &error)
{
    // where the customer scans, the code the payment waits for is made and shown first (the
    // cashier is told why when it cannot be)
    try {
        // The scan code has to exist before the worker starts, as the payment waits for the
        // customer to scan it. If this step fails, no payment is started and `error` holds either
        // the fixed text or the exception's own.
        const params::TOnlinePayServices services = m_services();
        if (params::OnlinePayQueries(services).CustomerScans()) {
            checkout::ICheckoutEntry *entry = m_entry ? m_entry() : nullptr;
            // The entry takes an order it may change while this one is const, so it works on a
            // clone. Whatever it writes there is dropped, and the worker is given the original
            // order.
            std::unique_ptr<model::TPosOrder> shown = model::CloneOf(order);
            if (entry == nullptr || !entry->CreateCustomerScanCode(*shown, payType)) {
                error = kNoScanCodeText;
                return false;
            }
        }
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
    return StartPseudoOrderPayment(m_worker, m_services, m_dispatcher, m_initialised, order, payType,
                                   [done = std::move(done)](checkout::TOnlinePayResult result) {
            // Runs on the worker's thread, so `done` must move to the screen's thread itself
            // before touching any window. It is called unchecked and must not be empty.
            reports::TOnlinePayResult answer;
            answer.Success = result.Success();
            answer.Message = result.Message;
            answer.Code = result.Code;
            // An unknown outcome is passed on separately from Success, so that the shift close can
            // tell a payment that may have gone through from one that was refused.
            answer.Unknown = result.Outcome == services::EPeerOutcome::Unknown;
            answer.NotSent = result.NotSent;
            // The result may come without an order or with no payments in it; the channel then
            // stays at its default. Otherwise the first payment names it.
            if (result.Order && result.Order->GetPaymentArray()->Count() > 0)
                answer.Channel = result.Order->GetPaymentArray()->GetItems(0)->PaymentPayBy;
            done(std::move(answer));
        },
        error);
}

TTillCardOnlinePayments::TTillCardOnlinePayments(std::function<checkout::ICheckoutEntry *()> entry,
                                                 OnlinePayServicesMaker services,
                                                 core::IDispatcher &dispatcher,
                                                 std::atomic<bool> *aggregatedPayInitialised,
                                                 Box box)
    : m_entry(std::move(entry))
    , m_services(std::move(services))
    , m_dispatcher(dispatcher)
    , m_initialised(aggregatedPayInitialised)
    , m_box(std::move(box))
{}

TTillCardOnlinePayments::~TTillCardOnlinePayments() = default;

std::optional<cards::TCardOnlinePayCode> TTillCardOnlinePayments::InputOnlinePayCode(double amount)
{
    checkout::ICheckoutEntry *entry = m_entry ? m_entry() : nullptr;
    if (entry == nullptr)
        return std::nullopt;
    cards::TCardOnlinePayCode code;
    // The third and fourth arguments differ from the shift's call, which passes false and true:
    // here the fourth follows whether a payment box is configured at this moment.
    if (!entry->InputOnlinePayCode(code.Code, code.PayTypeName, true, PaymentBoxConfigured(), amount))
        return std::nullopt;
    return code;
}

bool TTillCardOnlinePayments::PaymentBoxConfigured()
{
    // An unset callback counts as no box, so a till without one can pass an empty Box.
    return m_box.Configured && m_box.Configured();
}

void TTillCardOnlinePayments::ClosePaymentBoxPages()
{
    if (m_box.CloseAllPages)
        m_box.CloseAllPages();
}

std::string TTillCardOnlinePayments::PaymentMode()
{
    const params::TOnlinePayServices services = m_services();
    return services.AlipayType ? services.AlipayType() : std::string();
}

bool TTillCardOnlinePayments::CreateCustomerScanCode(model::TPosOrder &order, const std::string &payTypeName)
{
    checkout::ICheckoutEntry *entry = m_entry ? m_entry() : nullptr;
    // The caller's own order is handed over, so changes made by the entry stay in it, unlike in
    // the shift's Start, which works on a clone. False covers both a missing entry and a code that
    // could not be made.
    return entry != nullptr && entry->CreateCustomerScanCode(order, payTypeName);
}

// Makes no customer-scan code itself, unlike the shift's Start; a caller that needs one shown
// calls CreateCustomerScanCode beforehand.
bool TTillCardOnlinePayments::PayPseudoOrderOnline(const model::TPosOrder &order,
                                                   const std::string &payTypeName,
                                                   std::function<void(cards::TCardOnlinePayAnswer)> done,
                                                   std::string &error)
{
    return StartPseudoOrderPayment(m_worker, m_services, m_dispatcher, m_initialised, order, payTypeName,
                                   [done = std::move(done)](checkout::TOnlinePayResult result) {
            cards::TCardOnlinePayAnswer answer;
            answer.Paid = result.Success();
            answer.Outcome = result.Outcome;
            answer.NotSent = result.NotSent;
            answer.Code = result.Code;
            answer.Message = result.Message;
            answer.TransactionNo = result.TransactionNo;
            if (result.Order && result.Order->GetPaymentArray()->Count() > 0) {
                const model::TPayment *first = result.Order->GetPaymentArray()->GetItems(0);
                // Tells a received amount of 0 from a result that carried no payment at all, where
                // Received means nothing.
                answer.HasReceived = true;
                answer.Received = first->PaymentReceiptMoney;
                answer.PayBy = first->PaymentPayBy;
                // The first payment's identifier wins over the result's number when it has one:
                // with "A1" in the result and "B2" in the payment the answer holds "B2", and with
                // an empty payment identifier it stays "A1".
                if (!first->PaymentUuid.empty())
                    answer.TransactionNo = first->PaymentUuid;
            }
            done(std::move(answer));
        },
        error);
}

cards::TCardOnlinePayAppeal TTillCardOnlinePayments::QueryOnlinePayAppeal(const std::string &payNo,
                                                                         const std::string &operatorName)
{
    // Goes through a temporary appeal adapter on a copy of the maker, so a failure arrives here as
    // an Outcome and not as an exception. The appeal's own amount is left out; the received money
    // is what the card screens get.
    const checkout::OnlinePayAppealAnswer found = TTillOnlinePayAppeal(m_services).QueryOnlinePayAppeal(payNo, operatorName);
    cards::TCardOnlinePayAppeal appeal;
    appeal.Outcome = found.Outcome;
    appeal.Channel = found.Channel;
    appeal.TransactionNo = found.TransactionNo;
    appeal.Received = found.ReceivedMoney;
    return appeal;
}

} // namespace shell
