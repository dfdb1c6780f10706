// The upgrade of an IC member card whose sectors are still in an old format: the member centre
// records a replace-card document in which the old and the new card are the same card, then the
// card is written anew from the centre's data. The document is numbered before its first post
// and journalled, so a lost reply never records it twice; the card is written only while the
// same card lies on the reader, at most three times a round, and a write the cashier gives up
// on stays in the card journal until the card's next read.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "platform/Sleeper.h"

#include <functional>
#include <memory>
#include <string>

namespace cards {

namespace upgradetexts {
inline constexpr const char *kNoCardUser = "不存在会员卡[%s]，请核实原会员资料是否已导入！";
inline constexpr const char *kWrongState = "系统会员卡状态为[%s]，不允许升级！";
inline constexpr const char *kAsk = "确定要升级会员卡[%s]当前余额[%.2f]";
inline constexpr const char *kNumberFailed = "生成会员卡升级单据号失败！:%s";
inline constexpr const char *kRemoteFailed = "远程会员卡升级失败[%s]";
inline constexpr const char *kCardChanged = "写卡过程中不允许更换卡片！";
inline constexpr const char *kWriteFailed = "数据库升级成功，但卡片写入失败，点击确定后重新写卡";
inline constexpr const char *kChangedAfterFailure = "升级会员卡过程中，不允许更换卡片！";
inline constexpr const char *kDone = "会员卡升级成功！";
inline constexpr const char *kMemo = "会员卡升级";
} // namespace upgradetexts

//! The journal kinds of an upgrade: its replace document while the centre may not hold it
//! yet, and a card write the cashier gave up on.
inline constexpr const char *kUpgradeDocumentJournalKind = "upgradeReplace";
inline constexpr const char *kIcUpgradeJournalKind = "icUpgrade";

struct UpgradeParts
{
    IcCardParts Card;
    //! The waits between the document's read-backs. Null: real waits.
    platform::ISleeper *Sleeper = nullptr;
    //! The document number of the day. Null: the order service's.
    std::function<std::string()> NextReplaceKey;
};

//! The replace-card document of an upgrade: the card user's card as both the old and the new
//! card, without money.
std::unique_ptr<model::TReplaceCard> BuildUpgradeReplaceCard(const model::TCardUser &card);

//! Upgrades the card of that printed number lying on the reader with that serial (decimal
//! text); every outcome is shown to the cashier. Always 2.
int UpgradeMemberCard(const std::string &printedNum, const std::string &physicalNum, const UpgradeParts &parts);

//! Writes a card of an upgrade the cashier gave up on (the card journal's entry of the card);
//! true when the card was written and the entry removed, with the card user's numbers.
bool RewriteUpgradedCard(const platform::TCardData &card, const IcCardParts &parts, std::string &printedNum,
                         int &cardUserNum);

} // namespace cards
