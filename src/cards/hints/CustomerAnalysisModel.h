// The member hints of the sale screen ("提示框"): once a member is entered, its analysis and the
// member centre's hint settings decide whether the cashier sees a small window with the
// birthday, a long absence, matching labels, the enterprise-chat status and the paid
// membership's expiry, and which voice prompt invites the member to the tenant's enterprise
// chat.
#pragma once

#include "core/TDateTime.h"
#include "model/memberdto.h"

#include <functional>
#include <memory>
#include <string>

namespace cards {

namespace hinttexts {
inline constexpr const char *kCaption = "提示框";
inline constexpr const char *kNotFriend = "您还不是企微好友";
inline constexpr const char *kNotInGroup = "您还未加入企业微信群";
inline constexpr const char *kNeither = "您还不是企微好友,也未加入企业微信群";
inline constexpr const char *kWecomHint = "温馨提示：客户未加入企业微信群，建议添加";
} // namespace hinttexts

//! The level rank of a member without level.
inline constexpr int kNoLevelRank = -1;

struct CustomerAnalysisParts
{
    //! The member's analysis; null: the member centre's.
    std::function<std::unique_ptr<model::TCustomerAnalyseInfo>(const std::string &customerId)> ReadInfo;
    //! The hint settings (null answer: none); null: the member centre's.
    std::function<std::unique_ptr<model::TPosCustomerAnalyse>()> ReadSettings;
    //! The member's enterprise-chat state; null: not asked.
    std::function<std::unique_ptr<model::TWecomCustomerDTO>(const std::string &customerId)> CheckWecom;
    //! IsTenantPaidMemberLevel; AltVoicePromptTenants.
    bool PaidMemberTenant = false;
    bool AltVoiceTenant = false;
    //! Null: the session's clock.
    std::function<core::TDateTime()> Clock;
};

//! What the window shows.
struct CustomerAnalysisView
{
    bool HintVisible = false;
    std::string Hint;
    std::string PaidState;
    std::string PaidUntil;
    bool WecomVisible = false;
    std::string WecomText;
    std::string ConsumeCount;
    std::string AvgPrice;
    std::string DaysSinceLast;
    std::string Labels;
};

struct CustomerAnalysisDecision
{
    bool ShowWindow = false;
    std::string VoiceFile;
    CustomerAnalysisView View;
};

//! The voice prompt of an enterprise-chat status text (empty when none fits).
std::string WecomVoiceFile(const std::string &status, bool altVoice);

//! The decision and the window's texts for the member.
CustomerAnalysisDecision AnalyseCustomer(const model::TCustomerDTO &member, int levelRank,
                                         const CustomerAnalysisParts &parts);

//! Shows the window over `run` (true when closed with OK) when a hint is due; the voice file is
//! set whatever the result.
bool ShowCustomerAnalysis(std::string &voiceFile, int levelRank, const model::TCustomerDTO &member,
                          const CustomerAnalysisParts &parts,
                          const std::function<bool(const CustomerAnalysisView &)> &run);

} // namespace cards
