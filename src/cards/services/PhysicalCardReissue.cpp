#include "cards/services/PhysicalCardReissue.h"

#include "core/Format.h"
#include "core/SecretMask.h"
#include "core/TextUtils.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/StoredValueSave.h"
#include "params/payment/PaymentTypes.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"
#include "services/posorder.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace cards {

namespace {

//! Attempts of the IC card's marking before the cashier is told to do it again.
constexpr int kReissueMarkAttempts = 3;

std::string ReissueTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

services::ILogContext &ReissueLog()
{
    return params::Session().Log();
}

//! Numbers the replacement and sends it; true when the centre holds it. A lost reply is read
//! back by the card user: the replacement counts as done when the card user carries the new
//! printed number.
bool SendReplacement(model::TReplaceCard &replace, const model::TCardUser &card, const ReissueParts &parts)
{
    params::ISessionState &session = params::Session();
    core::IPrompt &prompt = *parts.Prompt;
    try {
        replace.ReplaceCardFid =
            parts.NextReplaceKey ? parts.NextReplaceKey(replace.ShiftTableBizday)
                                 : localdb::GetPOSOrderService(false)->GenerateBizdayKey(
                                       "REPLACE_CARD", "REPLACE_CARD_FID", session.BookCode(), session.BranchNum(),
                                       replace.ShiftTableBizday);
    } catch (const std::exception &e) {
        const auto *own = dynamic_cast<const core::Exception *>(&e);
        ReissueLog().LogError(core::Format("生成换卡单据号失败%s%s", own ? own->ClassName() : "Exception", e.what()));
        prompt.systemBox("错误", core::Format(reissuetexts::kKeyFailed, e.what()), core::SystemIcon::Error);
        return false;
    }
    try {
        params::RemoteReplaceCard(replace);
    } catch (const std::exception &e) {
        const std::string text = e.what();
        ReissueLog().LogError(std::string(reissuetexts::kSendFailed) + text);
        bool held = false;
        if (services::FailureOutcome(e) != services::EPeerOutcome::Refused) {
            platform::RealSleeper realSleeper;
            (parts.Sleeper ? *parts.Sleeper : static_cast<platform::ISleeper &>(realSleeper)).Sleep(kReissueReadBackWait);
            try {
                const auto back = params::RemoteReadCardUser(card.CardUserNum, reissuetexts::kMemo);
                held = back && ReissueTrimmed(back->CardUserPrintedNum) == replace.ReplaceCardNewPrintedNum;
            } catch (const std::exception &again) {
                ReissueLog().LogError(std::string(reissuetexts::kSendFailed) + again.what());
            }
        }
        if (!held) {
            prompt.systemBox("错误", std::string(reissuetexts::kSendFailed) + text, core::SystemIcon::Error);
            return false;
        }
        ReissueLog().LogInfo(core::Format("补发实体卡[%s]回读已完成", core::MaskPaymentCode(replace.ReplaceCardFid)));
    }
    if (session.IsLocalDataMode() && parts.StoreLocally) {
        try {
            parts.StoreLocally(replace);
        } catch (const std::exception &e) {
            // the centre holds it: the local copy comes with the next card download
            ReissueLog().LogError(std::string("补发实体卡本地保存失败") + e.what());
        }
    }
    return true;
}

//! Marks the card on the reader as the card user's, when it is still the card of that serial.
void MarkReissuedCard(platform::ISmartCardService &service, std::uint32_t serial, const model::TCardUser &user)
{
    if (service.GetSerialNo() != serial)
        throw std::runtime_error("读写器上的卡片已更换");
    service.SwitchToECard(user.CardUserNum, user.CardUserCardType);
}

bool ReissueMagnetic(const model::TCardUser &card, const ReissueParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    std::string number;
    std::string second;
    if (!parts.InputCardNumber || !parts.InputCardNumber(number, second))
        return false;
    number = ReissueTrimmed(number);
    second = ReissueTrimmed(second);
    if (number.empty()) {
        prompt.message(reissuetexts::kBadCard);
        return false;
    }
    // the new card is a physical card: it is found by its numbers, never refused for not being
    // an electronic card
    std::unique_ptr<model::TCardUser> fresh;
    try {
        fresh = second.empty() ? params::FindCardUserByPrintedNum(number, "")
                               : params::FindCardUserByPrintedNumPhysical(number, second);
    } catch (const std::exception &e) {
        prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
        return false;
    }
    if (!fresh) {
        prompt.message(reissuetexts::kNotInitialised);
        return false;
    }
    std::string refusal;
    if (!params::CheckCardUserState(fresh.get(), "发卡", refusal)) {
        prompt.systemBox("错误", refusal, core::SystemIcon::Error);
        return false;
    }
    auto replace = BuildReissueReplaceCard(card, fresh->CardUserNum, number, number, parts.MachineId);
    if (!SendReplacement(*replace, card, parts))
        return false;
    prompt.message(core::Format(reissuetexts::kDone, card.CardUserPrintedNum));
    return true;
}

bool ReissueIc(const model::TCardUser &card, const ReissueParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    if (!prompt.confirm(reissuetexts::kPlaceCard))
        return false;
    platform::TCardData data;
    try {
        data = parts.CardService()->ReadCardData(true);
    } catch (const std::exception &) {
        prompt.message(reissuetexts::kReadFailed);
        return false;
    }
    if (data.IssueData.State != platform::cardstate::Initialised) {
        prompt.message(core::Format(reissuetexts::kWrongState, platform::CardStateName(data.IssueData.State)));
        return false;
    }
    // a card holding money belongs to someone: only an empty initialised card may be given
    if (std::fabs(data.PurseData.Balance) >= 0.00005) {
        prompt.message(reissuetexts::kBalance);
        return false;
    }
    const std::string printed = ReissueTrimmed(data.CenterData.PrintedNum);
    if (printed.empty()) {
        prompt.message(reissuetexts::kBadCard);
        return false;
    }
    // the card user as the centre holds it once the card is its own
    std::unique_ptr<model::TCardUser> reissued(static_cast<model::TCardUser *>(card.Clone().release()));
    reissued->CardUserPrintedNum = printed;
    reissued->CardUserPhysicalNum = printed;
    const std::string serial = std::to_string(data.SerialNo);
    params::TMoneyEntry entry;
    const std::unique_ptr<model::TCardUser> waiting =
        WaitingCardWrite(parts.Journal, kIcReissueJournalKind, serial, entry);
    // a reissue of this card whose marking failed earlier: the centre holds it already
    if (!waiting || waiting->CardUserNum != card.CardUserNum) {
        auto replace = BuildReissueReplaceCard(card, data.CenterData.CardUserNum, printed, printed, parts.MachineId);
        if (!SendReplacement(*replace, card, parts))
            return false;
        entry = CardWriteEntry(kIcReissueJournalKind, serial, *reissued, params::Session().Now());
        if (parts.Journal)
            parts.Journal->Write(entry);
    }
    // the centre took the card: it is marked only when it is still the card that was read
    std::string failure;
    for (int attempt = 0; attempt < kReissueMarkAttempts; ++attempt) {
        try {
            MarkReissuedCard(*parts.CardService(), data.SerialNo, card);
            if (parts.Journal)
                parts.Journal->Remove(entry);
            prompt.message(core::Format(reissuetexts::kDone, card.CardUserPrintedNum));
            return true;
        } catch (const std::exception &e) {
            failure = e.what();
        }
    }
    ReissueLog().LogError(std::string("补发实体卡清除卡内数据失败") + failure);
    if (parts.Journal)
        parts.Journal->Note(entry, failure);
    prompt.message(reissuetexts::kMarkFailed);
    return false;
}

} // namespace

std::unique_ptr<model::TReplaceCard> BuildReissueReplaceCard(const model::TCardUser &card, int newCardUserNum,
                                                             const std::string &newPrintedNum,
                                                             const std::string &newPhysicalNum,
                                                             const std::string &machineId)
{
    params::ISessionState &session = params::Session();
    auto replace = std::make_unique<model::TReplaceCard>();
    replace->ReplaceInitCardNum = newCardUserNum;
    replace->ReplaceCardCustNum = card.CardUserNum;
    replace->SystemBookCode = session.BookCode();
    replace->BranchNum = session.BranchNum();
    replace->ReplaceCardBranchName = session.BranchName();
    replace->ReplaceCardCustName = card.CardUserCustName;
    replace->ReplaceCardCardType = card.CardUserCardType;
    replace->ReplaceCardOldPrintedNum = card.CardUserPrintedNum;
    replace->ReplaceCardOldPhysicalNum = card.CardUserPhysicalNum;
    replace->ReplaceCardOldDeadline = card.CardUserDeadline;
    replace->ReplaceCardNewDeadline = card.CardUserDeadline;
    replace->ReplaceCardNewPrintedNum = newPrintedNum;
    replace->ReplaceCardNewPhysicalNum = newPhysicalNum;
    replace->ReplaceCardMachine = machineId;
    const auto user = session.ActiveUser();
    replace->ReplaceCardOperator = user ? user->AppUserName : std::string();
    replace->ReplaceCardMoney = 0;
    replace->ReplaceCardPaymentType = 1;
    if (const auto account = params::FindBranchCashAccount())
        replace->AccountBankNum = account->AccountBankNum;
    if (const auto shift = session.ActiveShift()) {
        replace->ShiftTableBizday = shift->ShiftTableBizday;
        replace->ShiftTableNum = shift->ShiftTableNum;
    }
    replace->ReplaceCardMemo = reissuetexts::kMemo;
    return replace;
}

bool ReissuePhysicalCard(const model::TCardUser &card, const ReissueParts &parts)
{
    return parts.IcMode ? ReissueIc(card, parts) : ReissueMagnetic(card, parts);
}

std::optional<IcReadResolution> RewriteReissuedCard(const platform::TCardData &card, const IcCardParts &parts)
{
    params::TMoneyEntry entry;
    const std::unique_ptr<model::TCardUser> user =
        WaitingCardWrite(parts.Journal, kIcReissueJournalKind, std::to_string(card.SerialNo), entry);
    if (!user)
        return std::nullopt;
    IcReadResolution result;
    try {
        auto service = parts.CardService();
        if (service->GetSerialNo() != card.SerialNo)
            return std::nullopt; // another card now lies on the reader: it is never written
        MarkReissuedCard(*service, card.SerialNo, *user);
        parts.Journal->Remove(entry);
        ReissueLog().LogInfo(core::Format("补发实体卡[%s]补写卡片成功", core::MaskPaymentCode(user->CardUserPrintedNum)));
        result.What = IcReadResolution::Next::ReopenElectronic;
        result.PrintedNum = user->CardUserPrintedNum;
        result.CardUserNum = user->CardUserNum;
    } catch (const std::exception &e) {
        ReissueLog().LogError(std::string("补发实体卡清除卡内数据失败") + e.what());
        parts.Journal->Note(entry, e.what());
        parts.Prompt->message(reissuetexts::kMarkFailed);
        result.What = IcReadResolution::Next::Stop;
    }
    return result;
}

} // namespace cards
