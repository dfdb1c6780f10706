/*
 * Walks the order's lines and asks the coupon centre about each one that IsCheckedHere keeps,
 * stopping at the first coupon that cannot be used. The reason is logged and shown through the
 * prompt before false is returned, so the caller need not explain it again. The order itself is
 * only read.
 */
#include "calc/coupons/RemoteCouponCheck.h"

#include "calc/LineKinds.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "services/rpc/CouponIssuerRpc.h"

#include <cmath>
#include <exception>

namespace calc::coupons {

namespace {

constexpr const char *kOwnChecks[] = {"大众点评", "糯米", "口碑", "微信代金券", "全渠道会员"};
constexpr const char *kPlatforms[] = {"抖音V2", "快手", "支付宝", "美团"};

// The two lists match differently: kOwnChecks wants the whole memo, kPlatforms is content with a
// part of it. So "美团券" is passed over here, while "口碑券" still goes to the centre.
bool IsCheckedHere(const model::TPosOrderDetail &line)
{
    if (!IsCouponLine(line) || StateCode(line) != linestate::kSale || line.OrderDetailTicketUuid.empty())
        return false;
    for (const char *memo : kOwnChecks)
        if (line.OrderDetailMemo == memo)
            return false;
    for (const char *platform : kPlatforms)
        if (line.OrderDetailMemo.find(platform) != std::string::npos)
            return false;
    return true;
}

// Cuts the time of day off, so that a coupon is good through its whole last day: 45000.0 against a
// clock of 45000.6 compares as 45000 with 45000.
double Day(core::TDateTime time)
{
    return std::floor(time.Value());
}

} // namespace

bool CheckOrderCouponsRemote(const model::TPosOrder &order,
                             core::IPrompt &prompt,
                             services::rpc::ICouponIssuers &centre,
                             const core::IClock &clock)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return true;
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail *line = lines->GetItems(i);
        if (!line || !IsCheckedHere(*line))
            continue;
        std::optional<services::rpc::TCentreTicket> ticket;
        try {
            // A failed read blocks the coupon, unlike an empty answer, which lets the line pass.
            ticket = centre.ReadDetailByUUid(order.SystemBookCode, line->OrderDetailTicketUuid);
        } catch (const std::exception &e) {
            core::LogError(core::Format("消费券[%s]远程校验失败%s", line->OrderDetailMemo, e.what()));
            prompt.message(core::Format("消费券[%s]远程校验失败%s，请稍后再试！", line->OrderDetailMemo, e.what()));
            return false;
        }
        if (!ticket)
            continue;
        if (ticket->StateCode != 1) {
            core::LogWarn(core::Format("消费券[%s]远程校验失败：状态为[%s]", ticket->PrintNum, ticket->StateName));
            prompt.message(core::Format("消费券[%s]状态为[%s]，不能使用！", ticket->PrintNum, ticket->StateName));
            return false;
        }
        if (Day(ticket->ValidDate) < Day(clock.Now())) {
            core::LogWarn(core::Format("消费券[%s]远程校验失败：已过有效期", ticket->PrintNum));
            prompt.message(core::Format("消费券[%s]已过有效期，不能使用！", ticket->PrintNum));
            return false;
        }
    }
    return true;
}

} // namespace calc::coupons
