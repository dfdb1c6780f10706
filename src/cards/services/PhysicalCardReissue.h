// Giving an electronic card user a physical card: on a magnetic till the new card's number is
// typed or swiped, on an IC till the initialised card on the reader is taken. Both send the
// replacement document to the member centre (and, on a till with its own database, keep it
// there too); the IC card is marked as the card user's only after the centre took it. A reply
// that is lost is settled by reading the card user back, so a replacement is never sent twice.
// A marking the reader would not take waits in the card journal and is made at the card's next
// read (or when the reissue is tried again), never onto another card.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "platform/Sleeper.h"
#include "platform/cards/ISmartCardService.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace cards {

namespace reissuetexts {
inline constexpr const char *kCaption = "卡号";
inline constexpr const char *kLabel = "请输入卡号：";
inline constexpr const char *kNotInitialised = "请先将卡片初始化！";
inline constexpr const char *kBadCard = "会员卡对应的卡存在异常，请使用新卡操作!";
inline constexpr const char *kDone = "卡片[%s]补发实体卡成功！";
inline constexpr const char *kPlaceCard = "请将卡片放在读写器上！";
inline constexpr const char *kReadFailed = "读卡失败，请检查卡片是否放置正确！";
inline constexpr const char *kBalance = "卡内余额[大于]0，请重新初始化";
inline constexpr const char *kWrongState = "消费卡处于[%s]状态，不能[发卡]";
inline constexpr const char *kMarkFailed = "补发实体卡，但清除卡片数据失败，请重新操作！";
inline constexpr const char *kKeyFailed = "生成换卡单据号失败！:%s";
inline constexpr const char *kSendFailed = "远程补发实体卡失败";
inline constexpr const char *kMemo = "补发实体卡";
} // namespace reissuetexts

//! The journal kind of a reissued IC card's marking that waits for the card's next read.
inline constexpr const char *kIcReissueJournalKind = "icReissue";

//! The wait before a lost reply is settled by reading the card user back.
inline constexpr std::chrono::milliseconds kReissueReadBackWait{3000};

struct ReissueParts
{
    core::IPrompt *Prompt = nullptr;
    //! IcCardEnabled; otherwise the till's cards are magnetic.
    bool IcMode = false;
    //! The card-number dialog ("卡号", "请输入卡号："): true with the number and its second number.
    std::function<bool(std::string &cardNumber, std::string &secondNumber)> InputCardNumber;
    //! The card service over the configured reader.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The replacement's day key; null: the order service's for table "REPLACE_CARD".
    std::function<std::string(const std::string &bizday)> NextReplaceKey;
    //! Keeps the replacement in the till's own database (local-data tills); null: not kept.
    std::function<void(const model::TReplaceCard &)> StoreLocally;
    //! The wait before a read-back; null: a real wait.
    platform::ISleeper *Sleeper = nullptr;
    //! The machine identifier written on the replacement.
    std::string MachineId;
    //! Where a marking the reader would not take waits for the card's next read; null: nowhere.
    const params::TMoneyJournal *Journal = nullptr;
};

//! The replacement document that gives `card` the new card (its card user number and numbers),
//! without its day key.
std::unique_ptr<model::TReplaceCard> BuildReissueReplaceCard(const model::TCardUser &card, int newCardUserNum,
                                                             const std::string &newPrintedNum,
                                                             const std::string &newPhysicalNum,
                                                             const std::string &machineId);

//! Reissues a physical card for the electronic card user; true when the new card is the card
//! user's (a magnetic card once the centre took it, an IC card once it is also marked).
bool ReissuePhysicalCard(const model::TCardUser &card, const ReissueParts &parts);

//! The marking of a reissued card that waits in the journal for this card: nothing when none
//! waits or another card now lies on the reader; ReopenElectronic with the card user's numbers
//! once written; Stop when the write failed again (the entry keeps waiting).
std::optional<IcReadResolution> RewriteReissuedCard(const platform::TCardData &card, const IcCardParts &parts);

} // namespace cards
