/*
 * Sends refunds to three partner programmes through one shared routine, with a table per programme
 * supplying its texts and its refund and pay-log calls. Refund sends once, and after a failure
 * waits, asks the pay log whether the refund was booked and sends again only if it does not show
 * one. Success passes through Refunded, which clears the message and forgets the journaled charge.
 * RefundHeld asks the same log without sending anything, and must build the same order reference
 * as the refund did to find it.
 */
#include "checkout/partners/PartnerRefunds.h"

#include "checkout/partners/PartnerChargeJournal.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <memory>

namespace checkout {

namespace {

using services::rpc::IGiftRpcService;
using services::rpc::TQelConsume;
using services::rpc::TQelConsumeRequst;

// Counts the first send too, so a refund goes out at most three times: once directly and twice
// from the retry loop.
constexpr int kPartnerAttempts = 3;

//! The texts and calls of one programme.
struct PartnerTexts
{
    const char *NoResult;
    const char *ErrorPrefix;
    const char *FailureLog;
    // Takes the attempt number, as does AttemptFailureLog; FailureLog has no placeholder and is
    // followed by the exception's class and text.
    const char *RetryLog;
    const char *AttemptFailureLog;
    // Pointers to members let the same code serve each programme. A further programme needs calls
    // with exactly these signatures.
    std::unique_ptr<TQelConsume> (IGiftRpcService::*Refund)(const std::string &,
                                                            const TQelConsumeRequst &);
    std::unique_ptr<TQelConsume> (IGiftRpcService::*PayLog)(const std::string &,
                                                            const std::string &,
                                                            bool);
};

// The entries are positional and must follow the field order of PartnerTexts. Being static, they
// can be held by reference for the whole refund.
const PartnerTexts &TextsOf(PartnerProgramme programme)
{
    static const PartnerTexts caltor{"Caltor会员退款结果未知",
                                     "Caltor会员退款错误：",
                                     "Caltor会员 退款失败",
                                     "开始第[%d]次Caltor会员退款",
                                     "第[%d]Caltor会员退款 失败：",
                                     &IGiftRpcService::RwCommonRefund,
                                     &IGiftRpcService::RwReadPayLog};
    static const PartnerTexts tenwick{"Tenwick餐卡退款结果未知",
                                      "Tenwick餐卡退款错误：",
                                      "Tenwick餐卡 退款失败",
                                      "开始第[%d]次Tenwick餐卡退款",
                                      "第[%d]Tenwick餐卡退款 失败：",
                                      &IGiftRpcService::QxnCommonRefund,
                                      &IGiftRpcService::QxnReadPayLog};
    static const PartnerTexts yorrel{"Yorrel支付 支付退款结果未知",
                                     "Yorrel支付退款错误：",
                                     "Yorrel支付 退款失败",
                                     "开始第[%d]次Yorrel支付退款",
                                     "第[%d]Yorrel支付退款 失败：",
                                     &IGiftRpcService::QelCommonRefund,
                                     &IGiftRpcService::QelReadPayLog};
    switch (programme) {
    case PartnerProgramme::CaltorMember:
        return caltor;
    case PartnerProgramme::TenwickMealCard:
        return tenwick;
    case PartnerProgramme::YorrelGiftCompany:
        break;
    }
    return yorrel;
}

// The pointer form of the cast gives null for a foreign exception instead of throwing, so such
// errors are logged under the general name.
std::string PartnerClassOf(const std::exception &e)
{
    const auto *own = dynamic_cast<const core::Exception *>(&e);
    return own ? own->ClassName() : "Exception";
}

// A null answer counts as not done, so callers may pass a reply unchecked.
bool PartnerDone(const std::unique_ptr<TQelConsume> &answer)
{
    return answer && answer->PayState == 1;
}

//! The programme's answer to one refund: done, or raised with its text (a refusal's text is
//! also handed back in `message`).
void SendPartnerRefund(IGiftRpcService &gift,
                       const PartnerTexts &texts,
                       const TQelConsumeRequst &request,
                       std::string &message)
{
    // Returning normally is the only sign of success. `message` is written only when the programme
    // answered with a refusal; a lost answer leaves its earlier content in place.
    const auto answer = (gift.*texts.Refund)(request.SystemBookCode, request);
    if (PartnerDone(answer))
        return;
    if (!answer)
        throw core::Exception(texts.NoResult);
    message = texts.ErrorPrefix + answer->Msg;
    throw core::Exception(message);
}

} // namespace

// The default factory is only stored here; a client is created when a refund or query calls it.
PartnerRefunds::PartnerRefunds(PartnerRefundPorts ports)
    : m_ports(std::move(ports))
{
    if (!m_ports.Gift)
        m_ports.Gift = [] { return services::rpc::CoGiftRpcService::Create(); };
}

// A gift company's tender holds the company name in PaymentAcctNO, so its reference has to come in
// as the bill number. For the other two it is read from PaymentAcctNO and `billNo` is ignored.
std::string PartnerRefundOrderRef(PartnerProgramme programme, const model::TPayment &payment, const std::string &billNo)
{
    return programme == PartnerProgramme::YorrelGiftCompany ? billNo : payment.PaymentAcctNO;
}

TQelConsumeRequst PartnerRefunds::RefundRequest(PartnerProgramme programme,
                                                const model::TPayment &payment,
                                                const std::string &billNo)
{
    TQelConsumeRequst request;
    request.SystemBookCode = payment.SystemBookCode;
    request.BranchNum = payment.BranchNum;
    // Without a session the shift day and salesperson keep their defaults, and the refund can
    // still be built.
    if (params::HasSession()) {
        const auto shift = params::Session().ActiveShift();
        request.ShiftBizDay = shift ? shift->ShiftTableBizday : std::string();
        const auto user = params::Session().ActiveUser();
        request.SaleMan = user ? user->AppUserName : std::string();
    }
    // The programme is given a positive sum whichever sign the tender carries: 25 and -25 both ask
    // for 25.
    request.UseMoney = std::fabs(payment.PaymentMoney);
    request.PayTime = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", payment.PaymentTime);
    request.PaymentLogId = payment.PaymentTransactionNo;
    request.PosOrderNo = PartnerRefundOrderRef(programme, payment, billNo);
    // PaymentBillNo means something different to each programme: it goes out as Id for the first
    // and as Credentials for the other two, where the gift company adds its own id from
    // PaymentAuditor.
    switch (programme) {
    case PartnerProgramme::CaltorMember:
        request.Id = payment.PaymentBillNo;
        request.CardType = payment.PaymentMemo == "会员卡" ? "Rw_MEMBER_CARD" : "Rw_ANONYMOUS_CARD";
        request.PosMachineNo = payment.PaymentMachine;
        break;
    case PartnerProgramme::TenwickMealCard:
        request.Credentials = payment.PaymentBillNo;
        break;
    case PartnerProgramme::YorrelGiftCompany:
        request.Credentials = payment.PaymentBillNo;
        request.Id = payment.PaymentAuditor;
        break;
    }
    return request;
}

bool PartnerRefunds::RefundRwMemberPayment(model::TPayment &payment, std::string &message)
{
    // The empty bill number is fine here and for the meal card, because their reference comes from
    // the tender itself.
    return Refund(PartnerProgramme::CaltorMember, {}, payment, message);
}

bool PartnerRefunds::RefundQxnMealCardPayment(model::TPayment &payment, std::string &message)
{
    return Refund(PartnerProgramme::TenwickMealCard, {}, payment, message);
}

bool PartnerRefunds::RefundQelPayment(const std::string &billNo,
                                      model::TPayment &payment,
                                      std::string &message)
{
    return Refund(PartnerProgramme::YorrelGiftCompany, billNo, payment, message);
}

// Clears the text an earlier refused attempt may have left. The money is already back, so a
// journal that fails to forget the charge is only logged; reporting failure would invite a second
// refund.
bool PartnerRefunds::Refunded(const model::TPayment &payment, std::string &message)
{
    message.clear();
    if (m_ports.Charges) {
        try {
            m_ports.Charges->Forget(payment);
        } catch (const std::exception &e) {
            core::LogError(std::string("第三方支付记录删除失败：") + e.what());
        }
    }
    return true;
}

services::EHeld PartnerRefunds::RefundHeld(PartnerProgramme programme,
                                           const std::string &billNo,
                                           const model::TPayment &payment)
{
    const PartnerTexts &texts = TextsOf(programme);
    const TQelConsumeRequst request = RefundRequest(programme, payment, billNo);
    // The session's book code wins; the tender's own is used when there is no session or its code
    // is empty.
    const std::string bookCode = params::HasSession() && !params::Session().BookCode().empty()
                                     ? params::Session().BookCode()
                                     : request.SystemBookCode;
    std::string why;
    const services::EHeld held = services::ReadBack(
        [&]() -> std::optional<bool> {
            const std::unique_ptr<IGiftRpcService> gift = m_ports.Gift();
            // The true asks for the order's refund instead of its payment, and the member pointer
            // picks the programme's own log.
            const auto log = (gift.get()->*texts.PayLog)(bookCode, request.PosOrderNo, true);
            // Kept apart from a log that answers "not done": without an answer the refund must
            // stay undecided.
            if (!log)
                return std::nullopt;
            // the programme's answer: its refund booked, or no booked refund of the order
            return PartnerDone(log);
        },
        &why);
    core::LogInfo(core::Format("第三方支付退款回查[%s]：%s", request.PosOrderNo,
                               held == services::EHeld::Held      ? std::string("已退款")
                               : held == services::EHeld::NotHeld ? std::string("未退款")
                                                                  : "无法确认 " + why));
    return held;
}

// Puts the reference in both places PartnerRefundOrderRef may read, so it is found for each
// programme. The bare tender has no book code, so the session has to supply it.
services::EHeld PartnerRefunds::RefundHeldUnder(PartnerProgramme programme, const std::string &orderRef)
{
    model::TPayment payment;
    payment.PaymentAcctNO = orderRef;
    return RefundHeld(programme, orderRef, payment);
}

// Pauses between attempts while RunUntil runs. If either port is absent there is no pause and the
// next attempt follows at once.
void PartnerRefunds::Wait()
{
    if (!m_ports.Scheduler || !m_ports.RunUntil)
        return;
    // The timer and the condition each hold a share of the flag, so it stays alive as long as
    // either callback does.
    auto due = std::make_shared<bool>(false);
    const auto timer = m_ports.Scheduler->After(kPartnerRefundRetryDelay, [due] { *due = true; });
    m_ports.RunUntil([due] { return *due; });
    m_ports.Scheduler->Cancel(timer);
}

// True means the refund was answered as done or found in the pay log. On false, `message` holds
// the last refusal's text, or is empty if no attempt was answered with one.
bool PartnerRefunds::Refund(PartnerProgramme programme,
                            const std::string &billNo,
                            model::TPayment &payment,
                            std::string &message)
{
    message.clear();
    const PartnerTexts &texts = TextsOf(programme);
    const TQelConsumeRequst request = RefundRequest(programme, payment, billNo);
    // Declared outside the try so that the retries can go on using the same client.
    std::unique_ptr<IGiftRpcService> gift;
    try {
        gift = m_ports.Gift();
        SendPartnerRefund(*gift, texts, request, message);
        return Refunded(payment, message);
    } catch (const std::exception &e) {
        core::LogError(texts.FailureLog + PartnerClassOf(e) + ":" + e.what());
    }
    // Creating the client failed, so nothing was sent and there is nothing to query or retry.
    if (!gift)
        return false;
    const std::string bookCode = params::HasSession() && !params::Session().BookCode().empty()
                                     ? params::Session().BookCode()
                                     : request.SystemBookCode;
    // Starts at 2 because the send above was the first, so the log speaks of attempts 2 and 3.
    for (int attempt = 2; attempt <= kPartnerAttempts; ++attempt) {
        Wait();
        try {
            // the programme may have booked the refund whose answer was lost: never send it twice
            if (PartnerDone((gift.get()->*texts.PayLog)(bookCode, request.PosOrderNo, true)))
                return Refunded(payment, message);
            core::LogInfo(core::Format(texts.RetryLog, attempt));
            SendPartnerRefund(*gift, texts, request, message);
            return Refunded(payment, message);
        } catch (const std::exception &e) {
            // A pay-log query that throws also lands here, skipping this attempt's send: while the
            // log cannot be read, the refund is not repeated.
            core::LogError(core::Format(texts.AttemptFailureLog, attempt) + e.what());
        }
    }
    return false;
}

} // namespace checkout
