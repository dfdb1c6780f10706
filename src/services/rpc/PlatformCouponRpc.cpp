/*
 * Calls the centre's coupon operations over JSON-RPC and works out what their answers mean for an
 * order. TPlatformCoupons builds each request, runs it through the caller provider and parses the
 * reply; the free functions below it turn answers and exceptions into outcomes. When a redemption
 * is answered with "spent already", RedemptionOutcome hands over to CheckedRedemptionRefusal,
 * which reads the coupon back and lets RedeemedUnder compare order numbers. The only mutable state
 * shared between calls is the remembered auth way, guarded by a mutex, filled by
 * IsMeituanRetailAuthWay and emptied by ForgetMeituanAuthWay.
 */
#include "services/rpc/PlatformCouponRpc.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "services/json/JsonValueForms.h"
#include "services/rpc/RpcRows.h"

#include <exception>
#include <mutex>

namespace services::rpc {

namespace {

using json::TTicketResult;
using TResult = std::unique_ptr<TTicketResult>;

class TPlatformCoupons final : public IPlatformCoupons
{
public:
    explicit TPlatformCoupons(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}

    TResult QueryTicket(const std::string &bookCode,
                        int branchNum,
                        const std::string &code,
                        const std::string &teamType) override
    {
        // No time-out of its own: the look-up waits as long as the caller is set to wait now.
        static const TRpcOperation op = Row(TJsonCallerKind::Crm, "BizJsonRPC.queryTicket",
                                            "BizJsonRPC.queryTicket RPC ERROR：", std::nullopt, std::nullopt);
        core::LogInfo(core::Format("Crovid开始在线查询%s编号%s", teamType, code));
        TResult result = RunRpc<TResult>(
            m_provider, op, ObjectParam(json::PlatformQueryRequest(bookCode, branchNum, code, teamType)),
            [](const IJsonRpcResult &r) {
                if (r.GetResult())
                    core::LogDebug(r.GetResult()->dump());
                return json::TTicketJsonResult::FromResult(r.GetResult());
            });
        // A null result is possible here, so it is tested before each use and logged with a fixed
        // word in place of a status message.
        if (result && result->TicketStatus)
            core::LogInfo(core::Format("完成在线查询%s编号%s状态可用", teamType, code));
        else
            core::LogInfo(core::Format("完成在线查询%s编号%s状态%s", teamType, code,
                                       result ? result->TicketStatusMsg : std::string("异常")));
        return result;
    }

    TResult CheckTicket(const std::string &bookCode,
                        int branchNum,
                        int grouponType,
                        const std::string &teamType,
                        const std::string &code) override
    {
        // Built on the first call and reused by later ones, so only values that are the same for
        // every call belong here; what varies goes into the parameters.
        static const TRpcOperation op = Row(TJsonCallerKind::Crm, "BizJsonRPC.checkTicket",
                                            "BizJsonRPC.checkTicket RPC ERROR：", 58000, 10000);
        core::LogInfo(core::Format("Crovid开始Check在线验证%s编号%s ", code, teamType));
        TResult result = RunRpc<TResult>(
            m_provider, op,
            ObjectParam(json::PlatformCheckRequest(bookCode, branchNum, code, teamType, grouponType)),
            [](const IJsonRpcResult &r) {
                if (r.GetResult())
                    core::LogDebug(r.GetResult()->dump());
                return json::TTicketJsonResult::FromResult(r.GetResult());
            });
        // Three cases: no result, a usable coupon, and a coupon that is not usable. In the last,
        // the log also names the related order number, the same field RedeemedUnder later uses to
        // tell whose redemption it is.
        if (!result)
            core::LogInfo(core::Format("完成Check在线验证%s编号%s失败", teamType, code));
        else if (result->TicketStatus)
            core::LogInfo(core::Format("完成Check在线验证%s编号%s, %s成功", teamType, code, result->TicketCode));
        else
            core::LogInfo(core::Format("完成Check在线验证%s编号%s, 券信息:%s, %s, %s", teamType, code,
                                       result->TicketCode, result->RelateOrderNo, result->OriginalCode));
        return result;
    }

    TResult ConsumeTicket(const json::TPlatformCoupon &request) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Crm, "BizJsonRPC.consumeTicket",
                                            "PlatformCoupon.consumeTicket RPC ERROR：", 58000, 10000);
        // Built once and kept, so the body logged is the very body sent.
        const TJsonValue body = json::TPlatformCouponJson::ToConsumeV2Json(request);
        core::LogDebug(body.dump());
        TResult result = RunRpc<TResult>(m_provider, op, ObjectParam(body), [](const IJsonRpcResult &r) {
            if (r.GetResult())
                core::LogDebug(r.GetResult()->dump());
            return json::TTicketJsonResult::FromResult(r.GetResult());
        });
        if (!result)
            core::LogInfo(core::Format("Crovid完成在线验证%s编号V2 %s 失败", request.TeamType, request.Barcode));
        else if (result->TicketStatus)
            core::LogInfo(core::Format("Crovid完成在线验证%s编号V2 %s, %s  成功", request.TeamType,
                                       request.Barcode, result->TicketCode));
        else
            core::LogInfo(core::Format("Crovid完成在线验证%s编号V2 %s, %s 失败：%s", request.TeamType,
                                       request.Barcode, result->TicketCode, result->TicketStatusMsg));
        return result;
    }

    // The reply's content is ignored and nothing is returned, so a caller can learn of a failure
    // only through an exception.
    void UpdateConsumedTicket(const json::TPlatformCoupon &coupon) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Crm, "BizJsonRPC.updateConsumedTicket",
                                            "updateConsumedTicket RPC ERROR：", 58000, 10000);
        RunRpcOperation(m_provider, op, ObjectParam(json::TPlatformCouponJson::ToJson(coupon)),
                        [](const IJsonRpcResult &) {});
    }

    void CancelConsumeTicket(const std::string &bookCode,
                             int branchNum,
                             const std::string &code,
                             const std::string &teamType,
                             int grouponType,
                             const std::string &relateOrderNo) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Crm, "BizJsonRPC.cancelConsumeTicket",
                                            "cancelTicket RPC ERROR：", 58000, 10000);
        // A redeemed coupon's code is the customer's voucher: its last four characters only.
        const std::string shown = core::MaskPaymentCode(code);
        core::LogInfo(core::Format("Crovid开始撤销%s编号V2 %s", teamType, shown));
        TJsonValue request = json::PlatformCheckRequest(bookCode, branchNum, code, teamType, grouponType);
        // The key is added only for a non-blank order number; an absent key and an empty one are
        // different requests.
        if (!json::TrimText(relateOrderNo).empty())
            request["relateOrderNo"] = json::TrimText(relateOrderNo);
        // Nothing is caught here: an exception skips the success line below and reaches the
        // caller, and CancelRedemption depends on that to tell a failed cancel from a done one.
        RunRpcOperation(m_provider, op, ObjectParam(request), [](const IJsonRpcResult &) {});
        core::LogInfo(core::Format("完成在线撤销%s编号%s成功", teamType, shown));
    }

    bool QueryConsumedTicket(const std::string &bookCode,
                             int branchNum,
                             const std::string &code,
                             const std::string &teamType) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Crm, "BizJsonRPC.queryConsumedTicket",
                                            "queryConsumedTicket RPC ERROR：", 58000, 10000);
        // The code is the customer's voucher: only its last four characters reach the log.
        const std::string shown = core::MaskPaymentCode(code);
        core::LogInfo(core::Format("Crovid开始查询%s券编号 %s", teamType, shown));
        const TResult answer = RunRpc<TResult>(
            m_provider, op, ObjectParam(json::PlatformQueryRequest(bookCode, branchNum, code, teamType)),
            [](const IJsonRpcResult &r) {
                if (r.GetJson())
                    core::LogDebug(r.GetJson()->dump());
                return json::TTicketJsonResult::FromResult(r.GetResult());
            });
        // False covers both a missing answer and a coupon that cannot be cancelled, so it does not
        // prove the second.
        const bool cancellable = answer && answer->CouponCancelStatus;
        core::LogInfo(core::Format(cancellable ? "完成在线查询%s编号%s状态可撤销" : "完成在线查询%s编号%s状态异常",
                                   teamType, shown));
        return cancellable;
    }

    std::string GetMeiTuanAuthWay() override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Crm, "BizJsonRPC.getMeiTuanAuthWay",
                                            "getMeiTuanAuthWay RPC ERROR：", 30000, 30000);
        // Failures stop here and become an empty string, which IsMeituanRetailAuthWay takes as
        // "not retail" and as "not known yet".
        try {
            return RunRpc<std::string>(m_provider, op, TRpcParams(), [](const IJsonRpcResult &r) {
                // The inner parentheses are needed, as + binds tighter than ?: and would otherwise
                // join the label to the condition.
                core::LogDebug("MeiTuanAuthWay:" + (r.GetJson() ? r.GetJson()->dump() : std::string()));
                // The text lies one level down, in a "result" member of the result object itself.
                return json::ReadText(json::Member(r.GetResult(), "result"));
            });
        } catch (const std::exception &e) {
            core::LogError(std::string("getMeiTuanAuthWay RPC ERROR：") + e.what());
            return {};
        }
    }

private:
    // Held by reference and not owned: the provider must outlive this object.
    IJsonCallerProvider &m_provider;
};

// Guards `g_authWay`, where an empty string means that no answer is remembered.
std::mutex g_authWayLock;
std::string g_authWay;

//! The platform's words for a coupon spent already, and for a cancel made already: the only
//! places the till reads the centre's texts; everything else is decided from what these mean.
constexpr const char *kWrittenOffText = "券码已核销";
// Both texts are searched for as exact substrings, so words around them do no harm, but one
// changed character inside turns an already-made redemption or cancel into a plain refusal.
constexpr const char *kCancelledAlreadyText = "券核销已被撤销，请勿重复撤销";

bool SaysWrittenOff(const TTicketResult &answer)
{
    if (answer.TicketStatusMsg.find(kWrittenOffText) != std::string::npos)
        return true;
    // The detail's text counts only when there is exactly one detail. With two, one spent coupon
    // says nothing about the other, so the answer as a whole is not taken as spent.
    return answer.Details.size() == 1 && !answer.Details[0].TicketStatus
           && answer.Details[0].TicketStatusMsg.find(kWrittenOffText) != std::string::npos;
}

} // namespace

// Tells from a check whether the coupon was redeemed under `ownNumber`. Only the number from the
// answer is trimmed: " A17 " matches "A17", but an `ownNumber` with spaces around it would never
// match.
EHeld RedeemedUnder(const TTicketResult *checked, const std::string &ownNumber)
{
    if (!checked)
        return EHeld::CannotTell;
    // A coupon that is still usable has been redeemed by nobody, so no order number needs
    // comparing.
    if (checked->TicketStatus)
        return EHeld::NotHeld;
    const std::string holder = json::TrimText(checked->RelateOrderNo);
    // Not usable and no order named: it may be our redemption or another's, so neither is claimed.
    if (holder.empty())
        return EHeld::CannotTell;
    return holder == ownNumber ? EHeld::Held : EHeld::NotHeld;
}

TPeerOutcome RedemptionOutcome(const TTicketResult *answer,
                               const std::string &ownNumber,
                               const std::function<std::unique_ptr<TTicketResult>()> &readBack)
{
    if (!answer)
        return TPeerOutcome::Unknown({}); // no answer: the cashier is asked to try again
    // Has to precede the test of `TicketStatus`: an answer without a status would otherwise fall
    // through and be reported as a refusal, though the coupon may have been redeemed.
    if (!answer->HasStatus)
        return TPeerOutcome::Unknown(answer->TicketStatusMsg);
    if (answer->TicketStatus)
        return TPeerOutcome::Done({ownNumber, std::nullopt, answer->TicketCode});
    // Without a `readBack` function even a "spent already" answer stays a refusal, as there is no
    // way to learn whose redemption it was.
    if (!SaysWrittenOff(*answer) || !readBack)
        return TPeerOutcome::Refused(answer->TicketStatusMsg);
    // Spent already: our own earlier send of this number, or another order's use of the coupon.
    return CheckedRedemptionRefusal(answer->TicketStatusMsg, ownNumber, readBack);
}

// Settles a refusal by looking at the coupon again: held under our number is a success after all,
// held by another order or still usable keeps the refusal, and anything unclear is unknown.
TPeerOutcome CheckedRedemptionRefusal(const std::string &refusal,
                                      const std::string &ownNumber,
                                      const std::function<std::unique_ptr<TTicketResult>()> &readBack)
{
    // Declared outside the lambda because the ticket code is needed from it after the read-back
    // has ended.
    std::unique_ptr<TTicketResult> checked;
    std::string why;
    const EHeld held = ReadBack(
        [&]() -> std::optional<bool> {
            checked = readBack();
            const EHeld own = RedeemedUnder(checked.get(), ownNumber);
            // An empty optional stands for "cannot tell"; returning false instead would turn a
            // failed look-up into a firm refusal.
            if (own == EHeld::CannotTell)
                return std::nullopt;
            return own == EHeld::Held;
        },
        &why);
    // `checked` is not null here, since RedeemedUnder never answers Held for a null ticket. If the
    // check gives no ticket code, the original code is reported instead.
    if (held == EHeld::Held)
        return TPeerOutcome::Done({ownNumber, std::nullopt, checked->TicketCode.empty() ? checked->OriginalCode
                                                                                          : checked->TicketCode});
    if (held == EHeld::NotHeld)
        return TPeerOutcome::Refused(refusal);
    return TPeerOutcome::Unknown(why);
}

TPeerOutcome CancelRedemption(IPlatformCoupons &platforms,
                              const std::string &bookCode,
                              int branchNum,
                              const std::string &code,
                              const std::string &teamType,
                              int grouponType,
                              const std::string &relateOrderNo)
{
    try {
        platforms.CancelConsumeTicket(bookCode, branchNum, code, teamType, grouponType, relateOrderNo);
    } catch (const std::exception &e) {
        TPeerOutcome outcome = TPeerOutcome::OfFailure(e);
        // A cancel made earlier counts as done, so repeating one is harmless to the caller. The
        // text is trusted only on a refusal; a failure with an unknown outcome stays unknown.
        if (outcome.IsRefused() && outcome.Reason.find(kCancelledAlreadyText) != std::string::npos) {
            core::LogInfo(core::Format("%s编号%s的核销已撤销", teamType, core::MaskPaymentCode(code)));
            return TPeerOutcome::Done({relateOrderNo, std::nullopt, {}});
        }
        return outcome;
    }
    return TPeerOutcome::Done({relateOrderNo, std::nullopt, {}});
}

// Answers from the remembered text when there is one, and asks the centre otherwise.
bool IsMeituanRetailAuthWay(IPlatformCoupons &platforms)
{
    {
        std::lock_guard<std::mutex> guard(g_authWayLock);
        if (!g_authWay.empty())
            return g_authWay.find("RETAIL") != std::string::npos;
    }
    // Asked with the lock released, so other threads are not held up by a remote call. Two first
    // callers may therefore both ask, and the later store stays.
    const std::string answer = platforms.GetMeiTuanAuthWay();
    std::lock_guard<std::mutex> guard(g_authWayLock);
    // An empty answer is stored too, but it reads as "nothing remembered", so a failed query is
    // tried again on the next call.
    g_authWay = answer;
    return answer.find("RETAIL") != std::string::npos;
}

// Makes the next IsMeituanRetailAuthWay ask the centre again. A query already under way can still
// store its answer after this.
void ForgetMeituanAuthWay()
{
    std::lock_guard<std::mutex> guard(g_authWayLock);
    g_authWay.clear();
}

// The caller owns the returned object and must keep `provider` alive for as long as it is used.
std::unique_ptr<IPlatformCoupons> CoPlatformCoupons::Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TPlatformCoupons>(provider);
}

} // namespace services::rpc
