#include "cards/detail/DepositCouponCancel.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "platform/Sleeper.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <chrono>
#include <exception>

namespace cards {

namespace {

using namespace std::chrono_literals;

constexpr int kCentreAttempts = 3;
constexpr std::int64_t kMeituanCancelWindowMs = 10 * 60 * 1000;

bool Contains(const std::string &text, const char *word)
{
    return text.find(word) != std::string::npos;
}

void Warn(const DepositCouponCancelParts &parts, const std::string &text)
{
    parts.Prompt->systemBox("警告", text, core::SystemIcon::Warning);
}

//! The platform named by the memo (empty for the member programme's own coupon and for none).
const char *PlatformOf(const std::string &memo)
{
    if (Contains(memo, "抖音"))
        return "抖音V2";
    if (Contains(memo, "美团"))
        return "美团";
    if (Contains(memo, "支付宝"))
        return "支付宝";
    if (Contains(memo, "快手"))
        return "快手";
    return "";
}

DepositCouponCancel ReverseOwnCoupon(const model::TCardDeposit &deposit,
                                     const std::string &reverseNo,
                                     const DepositCouponCancelParts &parts)
{
    model::TPosOrderDetail line;
    line.BranchNum = deposit.BranchNum;
    line.SystemBookCode = deposit.SystemBookCode;
    line.OrderDetailTicketUuid = deposit.DepositBillref;
    line.OrderDetailType = "消费券";
    const std::string shown = core::MaskPaymentCode(deposit.DepositBillref);
    std::string failure;
    for (int attempt = 1; attempt <= kCentreAttempts; ++attempt) {
        if (attempt > 1 && parts.Sleeper)
            parts.Sleeper->Sleep(1000ms);
        try {
            core::LogInfo(core::Format("消费券[%s]远程第[%d]次远程反核销", shown, attempt));
            parts.AntiUseTicket(reverseNo, line);
            core::LogInfo(core::Format("消费券[%s]远程第[%d]次远程反销成功", shown, attempt));
            return DepositCouponCancel::Cancelled;
        } catch (const std::exception &e) {
            failure = e.what();
            core::LogError(core::Format("消费券[%s]远程第[%d]次使用失败%s", shown, attempt, failure));
        }
    }
    parts.Prompt->systemBox("提示",
                            core::Format("远程消费券[%s]使用失败，请登录后台手工核销！\r\n%s",
                                         deposit.DepositBillref, failure),
                            core::SystemIcon::Information);
    return DepositCouponCancel::HandedOver;
}

} // namespace

DepositCouponCancelParts DepositCouponCancelOver(const DepositCouponClients &clients,
                                                 core::IPrompt &prompt,
                                                 const core::IClock &clock,
                                                 platform::ISleeper &sleeper,
                                                 const std::string &bookCode,
                                                 int branchNum)
{
    DepositCouponCancelParts parts;
    parts.Prompt = &prompt;
    parts.Clock = &clock;
    parts.Sleeper = &sleeper;
    parts.BookCode = bookCode;
    parts.BranchNum = branchNum;
    const auto platforms = clients.Platforms;
    const auto issuers = clients.Issuers;
    parts.IsMeituanRetailAuthWay = [platforms] { return services::rpc::IsMeituanRetailAuthWay(*platforms); };
    parts.CancelPlatformCoupon = [platforms, bookCode, branchNum](const std::string &code,
                                                                  const std::string &platform, int grouponType) {
        platforms->CancelConsumeTicket(bookCode, branchNum, code, platform, grouponType, "");
    };
    parts.QueryPlatformCouponCancellable = [platforms, bookCode, branchNum](const std::string &code,
                                                                            const std::string &platform) {
        return platforms->QueryConsumedTicket(bookCode, branchNum, code, platform);
    };
    parts.AntiUseTicket = [issuers, bookCode, branchNum](const std::string &orderNo,
                                                         const model::TPosOrderDetail &line) {
        issuers->AntiUsedTicket(bookCode, orderNo, line, branchNum);
    };
    return parts;
}

bool NamesPlatformCoupon(const std::string &memo)
{
    return *PlatformOf(memo) != '\0' || Contains(memo, "储值券");
}

DepositCouponCancel CancelDepositCoupon(const model::TCardDeposit &deposit,
                                        const std::string &reverseNo,
                                        const DepositCouponCancelParts &parts)
{
    const std::string &memo = deposit.DepositMemo;
    const std::string platform = PlatformOf(memo);
    if (platform.empty())
        return Contains(memo, "储值券") ? ReverseOwnCoupon(deposit, reverseNo, parts)
                                        : DepositCouponCancel::NotPlatform;
    const std::string &code = deposit.DepositBillref;
    try {
        if (platform == "美团") {
            if (parts.IsMeituanRetailAuthWay && parts.IsMeituanRetailAuthWay()) {
                // The retail way lets a redemption be taken back for ten minutes only.
                if (core::MillisecondsBetween(parts.Clock->Now(), deposit.DepositDate) >= kMeituanCancelWindowMs) {
                    parts.Prompt->message("美团券不允许撤销，已超过反核销时间！");
                    return DepositCouponCancel::Refused;
                }
            } else if (!parts.QueryPlatformCouponCancellable(code, platform)) {
                Warn(parts, core::Format("第三方券退券失败：%s!", std::string("美团券不支持退款")));
                return DepositCouponCancel::Refused;
            }
            parts.CancelPlatformCoupon(code, platform, 1);
        } else {
            parts.CancelPlatformCoupon(code, platform, 0);
        }
    } catch (const std::exception &e) {
        Warn(parts, core::Format("第三方券退券失败：%s", std::string(e.what())));
        return DepositCouponCancel::Refused;
    }
    return DepositCouponCancel::Cancelled;
}

} // namespace cards
