#include "cards/detail/DepositCouponCancel.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "params/money/MoneyJournal.h"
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
        return services::rpc::CancelRedemption(*platforms, bookCode, branchNum, code, platform, grouponType, "");
    };
    parts.ReadBackCancel = [platforms, bookCode, branchNum](const params::TMoneyEntry &entry, std::string &why) {
        return ReadBackDepositCouponCancel(entry, *platforms, bookCode, branchNum, why);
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

std::string DepositCouponPlatform(const std::string &memo)
{
    return PlatformOf(memo);
}

namespace {

constexpr const char *kCancelPlatform = "couponPlatform";
constexpr const char *kCancelGrouponType = "couponGrouponType";
constexpr const char *kCancelRedeemedUnder = "couponRedeemedUnder";

//! The groupon type the cancel sends for the platform.
int GrouponTypeOf(const std::string &platform)
{
    return platform == "美团" ? 1 : 0;
}

} // namespace

void NoteDepositCouponCancel(params::TMoneyEntry &entry, const model::TCardDeposit &deposit)
{
    nlohmann::json details = entry.Details.empty() ? nlohmann::json::object() : nlohmann::json::parse(entry.Details);
    const std::string platform = PlatformOf(deposit.DepositMemo);
    details[kCancelPlatform] = platform;
    details[kCancelGrouponType] = GrouponTypeOf(platform);
    details[kCancelRedeemedUnder] = deposit.DepositFid;
    entry.Details = details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

services::EHeld ReadBackDepositCouponCancel(const params::TMoneyEntry &entry, services::rpc::IPlatformCoupons &platforms,
                                            const std::string &bookCode, int branchNum, std::string &why)
{
    std::string platform;
    std::string redeemedUnder;
    int grouponType = 0;
    try {
        const nlohmann::json details = nlohmann::json::parse(entry.Details.empty() ? "{}" : entry.Details);
        platform = details.value(kCancelPlatform, std::string());
        redeemedUnder = details.value(kCancelRedeemedUnder, std::string());
        grouponType = details.value(kCancelGrouponType, 0);
    } catch (const std::exception &) {
        // an entry whose details cannot be read proves nothing
    }
    if (platform.empty() || redeemedUnder.empty() || entry.PaymentRef.empty()) {
        why = "第三方券退券无法回查";
        return services::EHeld::CannotTell;
    }
    std::unique_ptr<services::json::TTicketResult> checked;
    try {
        checked = platforms.CheckTicket(bookCode, branchNum, grouponType, platform, entry.PaymentRef);
    } catch (const std::exception &e) {
        why = e.what();
        return services::EHeld::CannotTell;
    }
    switch (services::rpc::RedeemedUnder(checked.get(), redeemedUnder)) {
    case services::EHeld::Held:
        // still redeemed for the deposit: the cancel never went through
        return services::EHeld::NotHeld;
    case services::EHeld::NotHeld:
        return services::EHeld::Held;
    case services::EHeld::CannotTell:
        break;
    }
    why = "第三方券状态无法确认";
    return services::EHeld::CannotTell;
}

services::TPeerOutcome CancelDepositCouponAgain(const params::TMoneyEntry &entry,
                                                services::rpc::IPlatformCoupons &platforms,
                                                const std::string &bookCode, int branchNum)
{
    std::string platform;
    int grouponType = 0;
    try {
        const nlohmann::json details = nlohmann::json::parse(entry.Details.empty() ? "{}" : entry.Details);
        platform = details.value(kCancelPlatform, std::string());
        grouponType = details.value(kCancelGrouponType, 0);
    } catch (const std::exception &) {
        // an entry whose details cannot be read names no platform: nothing is sent
    }
    if (platform.empty() || entry.PaymentRef.empty())
        return services::TPeerOutcome::Refused("第三方券退券信息不完整");
    return services::rpc::CancelRedemption(platforms, bookCode, branchNum, entry.PaymentRef, platform, grouponType, "");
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
        }
    } catch (const std::exception &e) {
        // the check before the cancel: nothing was cancelled
        Warn(parts, core::Format("第三方券退券失败：%s", std::string(e.what())));
        return DepositCouponCancel::Refused;
    }
    const services::TPeerOutcome cancelled = parts.CancelPlatformCoupon(code, platform, GrouponTypeOf(platform));
    if (cancelled.IsDone())
        return DepositCouponCancel::Cancelled;
    if (cancelled.IsRefused()) {
        Warn(parts, core::Format("第三方券退券失败：%s", cancelled.Reason));
        return DepositCouponCancel::Refused;
    }
    core::LogError(core::Format("第三方券[%s]退券结果未知：%s", core::MaskPaymentCode(code), cancelled.Reason));
    return DepositCouponCancel::Unknown;
}

} // namespace cards
