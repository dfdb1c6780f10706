#include "services/rpc/PointJobs.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/MemberRpcService.h"

#include <chrono>
#include <exception>

namespace services::rpc {

namespace {

using namespace std::chrono_literals;

const char *FlagText(bool flag)
{
    return flag ? "-1" : "0";
}

//! Only the peer's own word refuses: a refusal that is not it (a transport's 4xx, a request that
//! never left the till) proves nothing, and is unknown; but a first send that never left stays the
//! refusal that needs no read-back (the operation is still owed). `sentBefore`: an earlier send may
//! have reached the peer, so what never left now proves nothing of it.
services::TPeerOutcome OnlyThePeersWordRefuses(services::TPeerOutcome outcome, bool peersWord, bool sentBefore)
{
    if (outcome.IsRefused() && !peersWord && (sentBefore || !outcome.NeverSent()))
        return services::TPeerOutcome::Unknown(outcome.Reason);
    return outcome;
}

//! The outcome of a call that raised.
services::TPeerOutcome FailedCall(const std::exception &error, bool sentBefore)
{
    return OnlyThePeersWordRefuses(services::TPeerOutcome::OfFailure(error), services::RefusedByThePeer(error),
                                   sentBefore);
}

//! The outcome of an attempt whose client could not be made: nothing was sent.
services::TPeerOutcome ClientNotMade(const std::exception &error, bool sentBefore)
{
    return OnlyThePeersWordRefuses(services::TPeerOutcome::NotSentRefusal(error.what()), false, sentBefore);
}

} // namespace

services::TPeerOutcome AddPointOutcome(IMemberRpcService &members,
                                       const std::string &bookCode,
                                       const model::TCustomerPointDTO &point,
                                       bool earned,
                                       bool sentBefore)
{
    try {
        members.AddPoint(bookCode, point, earned);
        return services::TPeerOutcome::Done({point.RefBillNo, point.PointValue, {}});
    } catch (const EPointBillBooked &held) {
        if (!sentBefore)
            return services::TPeerOutcome::Refused(
                core::Format("会员中心已有积分单据[%s]，本次积分未入账：%s", point.RefBillNo, std::string(held.what())));
        // an earlier send of this bill number was booked: its reply was the one lost
        core::LogInfo(core::Format("积分单据[%s]会员中心已入账，按已上传完成", point.RefBillNo));
        return services::TPeerOutcome::Done({point.RefBillNo, point.PointValue, {}});
    } catch (const std::exception &e) {
        // a request turned back by the transport, or one that never left the till, proves nothing
        // of an earlier send of the same number, whose outcome stays as unknown as it was
        return FailedCall(e, sentBefore);
    }
}

bool TRemoteVipPointService::Start(core::BackgroundJobs &jobs,
                                   const PointJobClients &clients,
                                   std::string bookCode,
                                   std::unique_ptr<model::TCustomerPointDTO> point,
                                   bool earned,
                                   PointPostingSettled settled,
                                   bool sentBefore)
{
    std::shared_ptr<const model::TCustomerPointDTO> owned(std::move(point));
    auto factory = clients.Members;
    return jobs.Submit("CRM积分", [factory, book = std::move(bookCode), owned, earned, settled = std::move(settled),
                                   sentBefore](core::JobContext &context) {
        std::unique_ptr<IMemberRpcService> members;
        services::TPeerOutcome outcome = services::TPeerOutcome::Unknown("");
        // whether a send of this movement may have reached the centre: its duplicate answer then
        // proves that send, and nothing but the centre's own word refuses it
        bool mayHaveLeft = sentBefore;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            if (attempt > 1 && !context.Sleep(3000ms)) {
                if (settled)
                    settled(std::nullopt);
                return;
            }
            if (attempt == 1)
                core::LogInfo(std::string("开始异步上传CRM积分：") + FlagText(earned));
            else
                core::LogInfo(core::Format("开始第[%d]次异步上传CRM积分", attempt));
            try {
                if (!members)
                    members = factory();
            } catch (const std::exception &e) {
                outcome = ClientNotMade(e, mayHaveLeft);
            }
            if (members)
                outcome = AddPointOutcome(*members, book, *owned, earned, mayHaveLeft);
            mayHaveLeft = mayHaveLeft || !outcome.NeverSent();
            if (outcome.IsDone()) {
                if (attempt == 1)
                    core::LogInfo(std::string("完成异步上传CRM积分：") + FlagText(earned));
                else
                    core::LogInfo(core::Format("完成第[%d]次异步上传CRM积分", attempt));
                break;
            }
            if (attempt == 1)
                core::LogError(core::Format("异步上传CRM积分错误[%s]", outcome.Reason));
            else
                core::LogError(core::Format("第[%d]次卡次异步上传CRM积分失败：", attempt) + outcome.Reason);
            // the centre's own refusal of this bill number: sending it again changes nothing (a
            // request that never left goes again, as a first send)
            if (outcome.IsRefused() && !outcome.NeverSent())
                break;
        }
        if (settled)
            settled(outcome);
    });
}

bool RunThreeUploadAttempts(core::JobContext &context, const std::string &key, const std::function<void()> &call)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        core::LogInfo(core::Format("[%s]第[%d]次上传", key, attempt));
        try {
            call();
            core::LogInfo(core::Format("[%s]第[%d]次上传成功", key, attempt));
            return true;
        } catch (const std::exception &e) {
            core::LogError(core::Format("[%s]第[%d]次上传失败%s", key, attempt, e.what()));
        }
        if (attempt < 3 && !context.Sleep(1000ms))
            return false;
    }
    return false;
}

services::TPeerOutcome PartnerPointOutcome(IGiftRpcService &partner,
                                           const std::string &bookCode,
                                           const model::TVqdPointRequest &request)
{
    try {
        if (request.Money <= 0.001) {
            std::string status;
            partner.RefundPointV2(bookCode, request, status);
        } else {
            partner.PayPointV2(bookCode, request);
        }
        return services::TPeerOutcome::Done({request.PosOrderNo, request.Money, {}});
    } catch (const std::exception &e) {
        // a transport's refusal is no word of the programme: the request may have reached it (the
        // programme is never sent a request again after one that may have reached it)
        return FailedCall(e, false);
    }
}

bool TRemotePayPointService::Start(core::BackgroundJobs &jobs,
                                   const PointJobClients &clients,
                                   std::string bookCode,
                                   std::unique_ptr<model::TVqdPointRequest> request,
                                   PointPostingSettled settled)
{
    std::shared_ptr<const model::TVqdPointRequest> owned(std::move(request));
    auto factory = clients.Partner;
    return jobs.Submit("积分抵扣", [factory, book = std::move(bookCode), owned,
                                    settled = std::move(settled)](core::JobContext &context) {
        const std::string &key = owned->PosOrderNo;
        std::unique_ptr<IGiftRpcService> partner;
        services::TPeerOutcome outcome = services::TPeerOutcome::Unknown("");
        for (int attempt = 1; attempt <= 3; ++attempt) {
            if (attempt > 1 && !context.Sleep(1000ms)) {
                // the till closes between attempts: the request is still owed, as journaled
                if (settled)
                    settled(std::nullopt);
                return;
            }
            core::LogInfo(core::Format("[%s]第[%d]次上传", key, attempt));
            try {
                if (!partner)
                    partner = factory();
            } catch (const std::exception &e) {
                outcome = ClientNotMade(e, false);
            }
            if (partner)
                outcome = PartnerPointOutcome(*partner, book, *owned);
            if (outcome.IsDone()) {
                core::LogInfo(core::Format("[%s]第[%d]次上传成功", key, attempt));
                break;
            }
            core::LogError(core::Format("[%s]第[%d]次上传失败%s", key, attempt, outcome.Reason));
            // only a request that never left the till may go again: one the programme may hold
            // would be deducted twice
            if (!outcome.NeverSent())
                break;
        }
        if (settled)
            settled(outcome);
    });
}

void PointBalancePrefetch::Publish(int cardUserNum, double balance)
{
    std::lock_guard guard(m_lock);
    m_cardUserNum = cardUserNum;
    m_balance = balance;
    m_filled = true;
}

std::optional<double> PointBalancePrefetch::Take(int cardUserNum)
{
    std::lock_guard guard(m_lock);
    if (!m_filled || m_cardUserNum != cardUserNum)
        return std::nullopt;
    m_filled = false;
    m_cardUserNum = 0;
    const double balance = m_balance;
    m_balance = 0;
    return balance;
}

void PointBalancePrefetch::AddPoints(int cardUserNum, double points)
{
    std::lock_guard guard(m_lock);
    if (m_filled && m_cardUserNum == cardUserNum)
        m_balance += points;
}

PointBalancePrefetch &SharedPointBalancePrefetch()
{
    static PointBalancePrefetch prefetch;
    return prefetch;
}

bool TRemotePointService::Start(core::BackgroundJobs &jobs,
                                const PointJobClients &clients,
                                std::string bookCode,
                                int cardUserNum,
                                PointBalancePrefetch &prefetch)
{
    auto factory = clients.Cards;
    return jobs.Submit("会员积分读取", [factory, book = std::move(bookCode), cardUserNum, &prefetch](core::JobContext &) {
        core::LogInfo(core::Format("开始【异步消息】RPC远程读取会员积分%d", cardUserNum));
        try {
            const double balance = factory()->GetCardPointBalanceV2(book, cardUserNum);
            prefetch.Publish(cardUserNum, balance);
        } catch (const std::exception &e) {
            core::LogError(core::Format("【异步消息】RPC远程读取会员积分错误%d-%s", cardUserNum, e.what()));
        }
        core::LogInfo(core::Format("完成【异步消息】RPC远程读取会员积分%d", cardUserNum));
    });
}

} // namespace services::rpc
