#include "sale/coupons/CouponVerifier.h"

#include "calc/coupons/CouponRules.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "model/state.h"
#include "params/coupons/TicketParams.h"
#include "params/switches/SaleHelpers.h"
#include "platform/SettingsFile.h"
#include "services/json/JsonValueForms.h"

#include <algorithm>
#include <exception>

namespace sale::coupons {

namespace {

using services::json::TTicketResult;
using services::json::TrimText;

constexpr int kMobileCouponEnabledState = 1;
constexpr int kTimesGroupon = 3;
constexpr int kPickUpGroupon = 7;

bool Contains(const std::vector<std::string> &list, const std::string &text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

//! Joins the list unless empty or already there.
void Remember(std::vector<std::string> &list, const std::string &text)
{
    if (!text.empty() && !Contains(list, text))
        list.push_back(text);
}

bool HasAsciiLetter(const std::string &code)
{
    return std::any_of(code.begin(), code.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool IsTimesGroupon(int grouponType)
{
    return grouponType == kTimesGroupon || grouponType == kPickUpGroupon;
}

std::string DetectPlatform(const std::string &code, const TShareLinkPrefixes &prefixes)
{
    if (!prefixes.Douyin.empty() && code.find(prefixes.Douyin) != std::string::npos)
        return kPlatformDouyin;
    if (!prefixes.Kuaishou.empty() && code.find(prefixes.Kuaishou) != std::string::npos)
        return kPlatformKuaishou;
    if (!HasAsciiLetter(code))
        return kPlatformMeituan;
    return {};
}

bool ChecksExpiry(const std::string &platform)
{
    for (const char *p : {kPlatformDouyin, kPlatformMeituan, kPlatformKuaishou, kPlatformMobile, kPlatformAlipay})
        if (platform == p)
            return true;
    return false;
}

//! A date in 1970 stands for no date at all.
bool IsExpired(core::TDateTime validDate, core::TDateTime now)
{
    if (validDate.Value() == 0 || core::DecodeDate(validDate).year == 1970)
        return false;
    const core::TDateTime endOfDay = core::DateOf(validDate) + 1 - 1.0 / 86400000.0;
    return now > endOfDay;
}

std::string DateText(core::TDateTime value)
{
    return core::FormatDateTime("yyyy-mm-dd", value);
}

TVerifyResult RefusedResult()
{
    return {TVerifyOutcome::Refused, nullptr};
}

bool IsItemCoupon(const model::TTicketParam *param)
{
    return param && param->TicketCategory == kItemCouponCategory;
}

} // namespace

struct TCouponVerifier::Attempt
{
    bool Refused = false;
};

TShareLinkPrefixes ReadShareLinkPrefixes(const platform::SettingsFile &settings)
{
    TShareLinkPrefixes prefixes;
    if (const auto douyin = settings.Read("DouyinShareLinkPrefix"); douyin && !TrimText(*douyin).empty())
        prefixes.Douyin = TrimText(*douyin);
    if (const auto kuaishou = settings.Read("KuaishouShareLinkPrefix"); kuaishou && !TrimText(*kuaishou).empty())
        prefixes.Kuaishou = TrimText(*kuaishou);
    return prefixes;
}

std::string DefaultCouponCategory(bool cardDeposit)
{
    return cardDeposit ? kCardDepositCouponCategory : kShoppingCouponCategory;
}

TCouponVerifier::TCouponVerifier(TCouponVerifierEnv env)
    : m_env(std::move(env))
{
    if (!m_env.CheckOnline)
        m_env.CheckOnline = [] { return true; };
    if (!m_env.KuaishouPlatformType)
        m_env.KuaishouPlatformType = [] { return params::GetKuaishouPlatformType(); };
    if (!m_env.ForThisBranch)
        m_env.ForThisBranch = [branch = m_env.BranchNum](const model::TTicketSendDetail &coupon) {
            return calc::IsTicketForThisBranch(coupon, branch);
        };
}

void TCouponVerifier::Refuse(Attempt &attempt, const std::string &text)
{
    attempt.Refused = true;
    m_env.Prompt->message(text);
}

TVerifyResult TCouponVerifier::Verify(TCouponEntryState &state, const std::string &editText)
{
    const std::string code = TrimText(editText);
    if (code.empty() || !m_env.CheckOnline())
        return {};
    bool detected = false;
    if (state.Platform.empty()) {
        state.Platform = DetectPlatform(code, m_env.Prefixes);
        detected = !state.Platform.empty();
    }
    Attempt attempt;
    TVerifyResult result;
    try {
        result = Run(state, code, attempt);
    } catch (const std::exception &e) {
        core::LogError(std::string("电子券验证失败") + e.what());
        m_env.Prompt->message(core::Format("电子券验证: %s", e.what()));
        result = RefusedResult();
    }
    // The next code is detected afresh.
    if (detected)
        state.Platform.clear();
    return result;
}

std::unique_ptr<TTicketResult> TCouponVerifier::QueryPlatform(TCouponEntryState &state,
                                                              const std::string &code,
                                                              std::string &actionId,
                                                              Attempt &attempt)
{
    if (state.Platform != kPlatformMobile) {
        auto reply = m_env.QueryTicket(code, state.Platform);
        if (!reply)
            Refuse(attempt, core::Format("券号[%s]不存在！", code));
        return reply;
    }
    const auto coupon = m_env.ReadMobileCoupon(code);
    if (!coupon) {
        Refuse(attempt, core::Format("券号[%s]不存在！", code));
        return nullptr;
    }
    if (coupon->TicketSendDetailSource != kPlatformMobile) {
        Refuse(attempt, core::Format("券号[%s]不是中国移动券！", code));
        return nullptr;
    }
    const model::TState *couponState = coupon->PeekTicketSendDetailState();
    if (!couponState || couponState->Code != kMobileCouponEnabledState) {
        Refuse(attempt, core::Format("当前消费券状态为[%s]，不能使用！", couponState ? couponState->Name : std::string()));
        return nullptr;
    }
    if (!m_env.ForThisBranch(*coupon)) {
        Refuse(attempt, core::Format("消费券[%s]面值[%f]不允许在本店使用！", coupon->TicketSendDetailPrintNum,
                                     coupon->TicketSendDetailValue));
        return nullptr;
    }
    auto reply = std::make_unique<TTicketResult>();
    reply->TicketType = coupon->TicketSendDetailType;
    reply->TicketTypeId = kPlatformMobile;
    reply->TicketValue = coupon->TicketSendDetailValue;
    reply->TicketCode = coupon->TicketSendDetailBarCode;
    reply->TicketValidDate = coupon->TicketSendDetailValidDate;
    reply->OrderId = coupon->TicketSendDetailUuid;
    reply->TicketStatus = true;
    actionId = coupon->ActionId;
    return reply;
}

std::unique_ptr<model::TTicketParam> TCouponVerifier::ResolveType(const std::string &typeId,
                                                                  const std::string &name,
                                                                  const TCouponEntryState &state)
{
    std::unique_ptr<model::TTicketParam> type;
    if (!typeId.empty() && m_env.Chooser)
        type = calc::coupons::ChooseThirdCouponParam(typeId, state.Platform, DefaultCouponCategory(state.CardDeposit),
                                                     *m_env.Chooser, m_env.BranchNum);
    if (!type)
        if (const auto byName = params::FindTicketParamByName(name))
            type = model::CloneOf(*byName);
    return type;
}

TVerifyResult TCouponVerifier::Run(TCouponEntryState &state, const std::string &code, Attempt &attempt)
{
    const std::string &platform = state.Platform;
    if (platform.empty()) {
        Refuse(attempt, core::Format("电子券码[%s]获取失败，请选择对应平台再次扫入券码核销！", code));
        return RefusedResult();
    }
    if (Contains(state.Codes, code)) {
        Refuse(attempt, "当前券号已存在列表中");
        return RefusedResult();
    }
    if (platform == kPlatformDouyin && state.HasPlatformCoupon) {
        Refuse(attempt, "当前券已存在订单明细列表中，如要使用，请删除订单明细的抖音券！");
        return RefusedResult();
    }
    if (platform == kPlatformKuaishou) {
        if (state.HasPlatformCoupon) {
            Refuse(attempt, "当前券已存在订单明细列表中，如要使用，请删除订单明细的快手券！");
            return RefusedResult();
        }
        if (std::any_of(state.Rows.begin(), state.Rows.end(),
                        [](const TCouponRow &row) { return row.TeamType == kPlatformKuaishou; })) {
            Refuse(attempt, "快手券已存在订单明细列表中，如要使用，请删除列表中的快手券！");
            return RefusedResult();
        }
        if (m_env.KuaishouPlatformType() >= 2) {
            Refuse(attempt, "三方券码需要在小程序兑换成消费券后消费！");
            return RefusedResult();
        }
    }

    std::string actionId;
    std::unique_ptr<TTicketResult> reply = QueryPlatform(state, code, actionId, attempt);
    if (!reply)
        return RefusedResult();
    reply->TicketCode = code;
    if (reply->TicketStatus == false && platform != kPlatformDouyin) {
        Refuse(attempt, core::Format("券号[%s]异常[%s]，无法使用！", code, reply->TicketStatusMsg));
        return RefusedResult();
    }
    const core::TDateTime now = m_env.Clock ? m_env.Clock->Now() : core::SystemClock().Now();
    if (ChecksExpiry(platform) && IsExpired(reply->TicketValidDate, now)) {
        Refuse(attempt, core::Format("券号[%s]已过有效期[%s]，无法使用！", code, DateText(reply->TicketValidDate)));
        return RefusedResult();
    }
    const std::string category = DefaultCouponCategory(state.CardDeposit);
    std::unique_ptr<model::TTicketParam> candidate;
    if (platform == kPlatformKoubei || platform == kPlatformMeituan) {
        candidate = ResolveType(reply->TicketTypeId, reply->TicketType, state);
        if (!candidate) {
            core::LogError("coupon:" + reply->TicketType + "; id:" + reply->TicketTypeId);
            Refuse(attempt, core::Format("系统未设置消费券类型[%s]，请联系总部设置！", reply->TicketType));
            return RefusedResult();
        }
        reply->TicketMsg = candidate->TicketCategory;
        reply->TicketType = TrimText(candidate->TicketName);
    }

    auto addRow = [&](const TTicketResult &from, bool ticked) {
        state.Rows.push_back({from, platform, actionId, ticked});
    };
    TVerifyResult result{TVerifyOutcome::Added, nullptr};
    auto tickSingle = [&](bool itemChoice, const std::string &refNo) {
        state.CurrentRow = static_cast<int>(state.Rows.size()) - 1;
        if (state.Rows.size() != 1)
            return;
        state.Rows.front().Ticked = true;
        if (itemChoice && IsItemCoupon(candidate.get())) {
            candidate->TicketRefNo = refNo;
            result.ItemCoupon = std::move(candidate);
        }
    };

    if (!reply->Details.empty()) {
        // The type found for the reply named the reply only: each detail names its own.
        candidate.reset();
        bool usableSeen = false;
        for (TTicketResult &detail : reply->Details) {
            if (!detail.TicketStatus)
                continue;
            if (!usableSeen) {
                usableSeen = true;
                if (!detail.OrderId.empty() && Contains(state.OrderIds, detail.OrderId)
                    && (state.TypeIds.empty() || (!detail.TicketTypeId.empty() && Contains(state.TypeIds, detail.TicketTypeId)))) {
                    Refuse(attempt, "当前券号已存在列表中，请重新录入！");
                    return RefusedResult();
                }
            }
            if (!candidate) {
                candidate = ResolveType(detail.TicketTypeId, TrimText(detail.TicketMsg), state);
                if (!candidate) {
                    core::LogError("coupon:" + detail.TicketMsg + "; id:" + detail.TicketTypeId);
                    Refuse(attempt, core::Format("系统未设置消费券类型[%s]，请联系总部设置！", detail.TicketMsg));
                    return RefusedResult();
                }
                if (params::TicketParamExceptsBranch(*candidate, m_env.BranchNum)) {
                    Refuse(attempt, core::Format("消费券类型[%s]总部设置不允许在当前门店使用 ", candidate->TicketName));
                    return RefusedResult();
                }
                if (params::TicketParamAppliedElsewhere(*candidate, m_env.BranchNum)) {
                    Refuse(attempt, core::Format("消费券类型[%s]总部设置不允许在当前门店使用！", candidate->TicketName));
                    return RefusedResult();
                }
                if (platform == kPlatformDouyin && detail.TicketStartDate.Value() != 0
                    && core::DateOf(now) < core::DateOf(detail.TicketStartDate)) {
                    Refuse(attempt, core::Format("券号[%s]未到券有效期[%s]，无法使用！", detail.TicketCode,
                                                 DateText(detail.TicketStartDate)));
                    return RefusedResult();
                }
            }
            if (state.CardDeposit && platform == kPlatformDouyin && detail.GrouponType == kPickUpGroupon) {
                Refuse(attempt, "抖音提货券不支持卡存款功能！");
                return RefusedResult();
            }
            detail.TicketType = TrimText(candidate->TicketName);
            const int rows = IsTimesGroupon(detail.GrouponType) ? std::max(detail.TimeCount, 0) : 1;
            for (int i = 0; i < rows; ++i)
                addRow(detail, detail.GrouponType == kPickUpGroupon);
            Remember(state.OrderIds, detail.OrderId);
            Remember(state.TypeIds, detail.TicketTypeId);
        }
        state.Codes.push_back(code);
        tickSingle(!state.Rows.empty() && state.Rows.back().Reply.TimeCount == 0,
                   state.Rows.empty() ? std::string() : state.Rows.back().Reply.TicketCode);
        if (platform == kPlatformDouyin && !usableSeen) {
            result.Outcome = TVerifyOutcome::NoneUsable;
            m_env.Prompt->message("未查询到对应消费券，请核实券状态");
        }
        return result;
    }

    addRow(*reply, false);
    state.Codes.push_back(code);
    Remember(state.OrderIds, reply->OrderId);
    if (platform == kPlatformMeituan) {
        for (int i = 1; i < reply->Count; ++i)
            addRow(*reply, false);
        tickSingle(true, code);
    } else {
        state.CurrentRow = static_cast<int>(state.Rows.size()) - 1;
    }
    return result;
}

} // namespace sale::coupons
