/*
 * Decides whether a hint window is due for a member, writes its texts and picks a voice file.
 * AnalyseCustomer reads the analysis and the settings, each from a supplied function or the member
 * centre, gets the enterprise-chat status, counts the due hints and fills the view if there is at
 * least one. Failures in these reads are caught and treated as missing data. The voice file is
 * independent of the window, so a decision can carry a voice prompt with ShowWindow false.
 * ShowCustomerAnalysis passes the voice file out and calls run only when a window is due.
 */
#include "cards/hints/CustomerAnalysisModel.h"

#include "core/Format.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberPoints.h"
#include "params/members/MemberPrices.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <exception>

namespace cards {

namespace {

constexpr int kBirthdayWindowDays = 30;
constexpr std::size_t kHintChars = 35;
constexpr std::size_t kLabelChars = 80;
constexpr int kPaidLevelRank = 11;

//! The first `count` characters of a UTF-8 text (whole characters).
std::string FirstChars(const std::string &text, std::size_t count, bool &cut)
{
    std::size_t chars = 0;
    std::size_t at = 0;
    while (at < text.size() && chars < count) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte tells the length of the character: 生 starts with 0xE7, which is below
        // 0xF0, so it takes three bytes.
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ++chars;
    }
    cut = at < text.size();
    // A text that ends inside a character can carry the position past its end; the minimum brings
    // it back.
    return text.substr(0, std::min(at, text.size()));
}

std::string CutText(const std::string &text, std::size_t keep)
{
    bool cut = false;
    const std::string head = FirstChars(text, keep, cut);
    // The dots come on top of the kept characters: with keep at 35, a text of 36 becomes 35 plus
    // "...", while one of 35 stays whole.
    return cut ? head + "..." : head;
}

} // namespace

std::string WecomVoiceFile(const std::string &status, bool altVoice)
{
    // The status is matched as a whole text, so any other wording falls through to the empty name.
    if (status == hinttexts::kNotFriend)
        return altVoice ? "JoinWeComAlt.MP3" : "JoinWeCom.MP3";
    if (status == hinttexts::kNotInGroup)
        return altVoice ? "JoinWeGroupAlt.MP3" : "JoinWeGroup.MP3";
    if (status == hinttexts::kNeither)
        return altVoice ? "JoinWeGroupAnComAlt.MP3" : "JoinWeGroupAnCom.MP3";
    return "";
}

CustomerAnalysisDecision AnalyseCustomer(const model::TCustomerDTO &member, int levelRank,
                                         const CustomerAnalysisParts &parts)
{
    CustomerAnalysisDecision decision;
    const std::string customerId = std::to_string(member.CustomerId);
    // This time serves the expiry and the days since the last visit; the birthday functions below
    // are not given it.
    const core::TDateTime now = parts.Clock ? parts.Clock() : params::Session().Now();
    std::unique_ptr<model::TCustomerAnalyseInfo> info;
    try {
        info = parts.ReadInfo ? parts.ReadInfo(customerId) : params::RemoteReadCustomerAnalyseInfo(customerId);
    } catch (const std::exception &e) {
        params::Session().Log().LogWarn(std::string("读取会员分析失败") + e.what());
    }
    // a member the centre has no analysis of is shown as one without visits or labels
    if (!info)
        info = std::make_unique<model::TCustomerAnalyseInfo>();
    std::unique_ptr<model::TPosCustomerAnalyse> settings;
    try {
        settings = parts.ReadSettings ? parts.ReadSettings() : params::GetCustomerAnalyseConfig();
    } catch (const std::exception &) {
        // Without settings no window can be shown, but the status step still runs and may set the
        // voice file.
        settings.reset();
    }

    std::string status;
    bool wecomAsked = false;
    // Sets status and voice file, and is called at most once, tracked by wecomAsked. Tenants
    // without paid membership and members without level leave both empty.
    auto wecomStep = [&] {
        wecomAsked = true;
        if (!parts.PaidMemberTenant || levelRank == kNoLevelRank)
            return;
        // This rank is never looked up, so its status stays empty; the most it gets is a fixed
        // voice file.
        if (levelRank == kPaidLevelRank) {
            if (parts.AltVoiceTenant)
                decision.VoiceFile = "PaidMemberWeComAlt.MP3";
            return;
        }
        if (!parts.CheckWecom)
            return;
        try {
            const auto answer = parts.CheckWecom(customerId);
            // An answer not marked for display counts as no status.
            if (answer && answer->Display) {
                status = answer->ErrorMessage;
                decision.VoiceFile = WecomVoiceFile(status, parts.AltVoiceTenant);
            }
        } catch (const std::exception &e) {
            params::Session().Log().LogWarn(std::string("读取企业微信状态失败") + e.what());
        }
    };

    const bool birthday = params::IsMemberBirthday(&member);
    const int daysToBirthday = params::DaysToBirthday(&member);
    // The limit is included: 30 days ahead counts as near, 31 does not.
    const bool nearBirthday = daysToBirthday <= kBirthdayWindowDays;
    // With the analysis off or unread and neither a birthday nor labels to show, only a chat
    // status keeps the evaluation going. The early return still carries any voice file already
    // set.
    if ((!settings || !settings->EnableCustomerAnalyse) && !birthday && !nearBirthday && info->ContainLabels.empty()) {
        wecomStep();
        if (status.empty())
            return decision;
    }
    // Skipped if the branch above has asked already, which saves a second request.
    if (!wecomAsked)
        wecomStep();
    if (!settings)
        return decision;
    // Only zero or not zero matters, so a birthday that also counts as near may add two.
    int hints = 0;
    if (birthday && settings->OnTheBirthDayNotice)
        ++hints;
    if (nearBirthday && settings->DayBeforeBirthdayNotice)
        ++hints;
    // Paid-member tenants rely on the status just obtained, the others on the flag in the
    // analysis. The view below makes the same choice.
    if (settings->WecomGroupNotice && (parts.PaidMemberTenant ? !status.empty() : info->IfJoinWeCom))
        ++hints;
    if (info->Show && settings->NoConsumeNotice)
        ++hints;
    if (!info->ContainLabels.empty() && settings->LabelNotice)
        ++hints;
    if (hints == 0)
        return decision;

    CustomerAnalysisView &view = decision.View;
    std::string hint;
    // At most one birthday text is used, with the day itself ahead of the countdown.
    if (birthday && settings->OnTheBirthDayNotice)
        hint = "温馨提示：今天是该会员生日！";
    else if (nearBirthday && settings->DayBeforeBirthdayNotice)
        hint = core::Format("温馨提示：距离该会员生日还有%d天！", daysToBirthday);
    // The prefix 温馨提示 belongs to the first hint only; later ones are appended without it.
    if (info->Show && settings->NoConsumeNotice)
        hint = hint.empty() ? std::string("温馨提示：该会员已经很久没来了") : hint + " 该会员已经很久没来了!";
    if (!info->ContainLabels.empty() && settings->LabelNotice)
        hint = hint.empty() ? "温馨提示：" + info->ContainLabels : hint + info->ContainLabels;
    // Stays false when the enterprise-chat notice alone made the window due.
    view.HintVisible = !hint.empty();
    view.Hint = CutText(hint, kHintChars);

    const core::TDateTime deadline = member.LevelDeadline;
    if (deadline.Value() != 0) {
        // Whole dates are compared, so the deadline day still counts as valid: a deadline of 10
        // May shows 已过期 from 11 May on.
        const bool past = core::DateOf(now).Value() > core::DateOf(deadline).Value();
        view.PaidState = core::Format("付费会员：%s", past ? "已过期" : "未到期");
        view.PaidUntil = core::Format("到期时间：%s", core::FormatDateTime("yyyy-mm-dd", deadline));
    } else {
        // A deadline of zero means none is set and is shown as permanent.
        view.PaidState = core::Format("付费会员：%s", "未到期");
        view.PaidUntil = core::Format("到期时间：%s", "永久有效");
    }
    if (settings->WecomGroupNotice) {
        if (parts.PaidMemberTenant) {
            view.WecomVisible = !status.empty();
            view.WecomText = "温馨提示：" + status;
        } else {
            view.WecomVisible = info->IfJoinWeCom;
            view.WecomText = hinttexts::kWecomHint;
        }
    }
    view.ConsumeCount = core::Format("累计消费次数：%d次", info->ConsumeCount);
    // Counts full 24-hour spans, not calendar days: a visit at 20:00 yesterday gives 0 at 10:00
    // today. A zero date also gives 0.
    const int days = info->LastConsumeDate.Value() == 0
                         ? 0
                         : static_cast<int>(std::floor(now.Value() - info->LastConsumeDate.Value()));
    view.DaysSinceLast = core::Format("上次消费距今天数：%d天", days);
    view.AvgPrice = core::Format("客单价：%.2f元", info->AvgPrice);
    view.Labels = core::Format("该会员标签：%s", CutText(info->CustomerProperties, kLabelChars));
    decision.ShowWindow = true;
    return decision;
}

bool ShowCustomerAnalysis(std::string &voiceFile, int levelRank, const model::TCustomerDTO &member,
                          const CustomerAnalysisParts &parts,
                          const std::function<bool(const CustomerAnalysisView &)> &run)
{
    const CustomerAnalysisDecision decision = AnalyseCustomer(member, levelRank, parts);
    voiceFile = decision.VoiceFile;
    // False means either that no window was due or that run returned false; run is not called in
    // the first case.
    return decision.ShowWindow && run(decision.View);
}

} // namespace cards
