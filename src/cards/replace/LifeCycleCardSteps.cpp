/*
 * Finishes on the IC card what a journal entry still owes it, as the card is read. The journal's
 * entries are matched by card serial, the first match is carried out on the reader, and the entry
 * is then removed or reduced according to its stage. A failure is noted on the entry and stops the
 * read, and the unchanged match lets a later read try again.
 */
#include "cards/replace/LifeCycleCardSteps.h"

#include "cards/replace/CardReplaceRun.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"

#include <cstdlib>
#include <stdexcept>

namespace cards {

namespace {

//! The entry of a renewal or a replacement the centre holds whose card step waits for the card
//! of that serial.
bool StepWaitsForCard(const params::TMoneyEntry &entry, const std::string &serial)
{
    // Serials are compared as decimal text, the form the caller builds with std::to_string. Only
    // the Central and Local stages pass, so an entry at any other stage never touches the card.
    if (entry.CardSerial != serial
        || (entry.Stage != params::TMoneyStage::Central && entry.Stage != params::TMoneyStage::Local))
        return false;
    if (entry.Kind == params::cardop::kRenewal)
        return entry.RecordAs<model::TRelatCard>(0) != nullptr;
    // Record 0 is the replacement and record 1 the new card user. WriteStep dereferences both
    // unchecked, so an entry lacking either must be turned away here.
    return entry.Kind == params::cardop::kReplace && entry.RecordAs<model::TReplaceCard>(0)
           && entry.RecordAs<model::TCardUser>(1);
}

//! Makes the step on the card; the resolution for the screen that read it.
IcReadResolution WriteStep(const params::TMoneyEntry &entry, const platform::TCardData &card,
                           const IcCardParts &parts)
{
    IcReadResolution result;
    if (entry.Kind == params::cardop::kRenewal) {
        const model::TRelatCard &renewal = *entry.RecordAs<model::TRelatCard>(0);
        auto service = parts.CardService();
        // The card was read earlier through another service object, so the serial is compared
        // again just before writing; otherwise a swapped card would receive this member's date.
        if (service->GetSerialNo() != card.SerialNo)
            throw std::runtime_error("读写器上的卡片已更换");
        service->SetDeadline(renewal.RelatCardNewDeadline);
        core::LogInfo(core::Format("续卡单据[%s]补写卡片有效期成功", entry.DocumentNum));
        result.PrintedNum = card.CenterData.PrintedNum;
        result.CardUserNum = card.CenterData.CardUserNum;
        return result;
    }
    const model::TReplaceCard &replacement = *entry.RecordAs<model::TReplaceCard>(0);
    const model::TCardUser &user = *entry.RecordAs<model::TCardUser>(1);
    const std::string shown = core::MaskPaymentCode(user.CardUserPrintedNum);
    if (user.CardUserStorage == kElectronicStorage) {
        MarkElectronicCarrier(parts.CardService, card.SerialNo, user.CardUserNum, user.CardUserCardType,
                              user.CardUserPrintedNum, user.CardUserPrintedNum);
        core::LogInfo(core::Format("换卡卡片[%s]补写电子卡标记成功", shown));
        result.What = IcReadResolution::Next::ReopenElectronic;
    } else {
        platform::TCardData whole = ReplacementCardData(user, std::atoi(replacement.SystemBookCode.c_str()),
                                                        user.CardUserPrintedNum, user.CardUserDeadline);
        // The card data is built from the member's record alone, so the serial has to come from
        // the card that was read.
        whole.SerialNo = card.SerialNo;
        auto service = parts.CardService();
        if (service->GetSerialNo() != card.SerialNo)
            throw std::runtime_error("读写器上的卡片已更换");
        service->WriteCardData(whole);
        core::LogInfo(core::Format("换卡卡片[%s]补写卡片成功", shown));
    }
    result.PrintedNum = user.CardUserPrintedNum;
    result.CardUserNum = user.CardUserNum;
    return result;
}

} // namespace

std::optional<IcReadResolution> WritePendingLifeCycleSteps(const platform::TCardData &card, const IcCardParts &parts)
{
    if (!parts.Journal || !parts.CardService)
        return std::nullopt;
    // A serial of 1234 becomes "1234"; the text is never empty, so an entry whose CardSerial was
    // cleared cannot match again.
    const std::string serial = std::to_string(card.SerialNo);
    for (params::TMoneyEntry &entry : ReadableCardOps(*parts.Journal)) {
        if (!StepWaitsForCard(entry, serial))
            continue;
        IcReadResolution result;
        try {
            result = WriteStep(entry, card, parts);
        } catch (const std::exception &e) {
            core::LogError(core::Format("卡操作[%s][%s]补写卡片失败：", entry.Kind, entry.DocumentNum) + e.what());
            parts.Journal->Note(entry, e.what());
            parts.Prompt->message(core::Format(entry.Kind == params::cardop::kRenewal ? "续卡写卡失败：%s"
                                                                                : "换卡写卡失败：#13#10 %s",
                                               e.what()));
            result.What = IcReadResolution::Next::Stop;
            return result;
        }
        // Journal updates stay outside the try, so a failure here is not reported to the cashier
        // as a failed card write.
        if (entry.Stage == params::TMoneyStage::Local) {
            parts.Journal->Remove(entry);
        } else {
            // the till's own copy is still the resolver's to store; the card is done
            entry.CardSerial.clear();
            // Only record 0 is kept; for a replacement this drops the card user, which only the
            // card step needed.
            entry.Records.resize(1);
            parts.Journal->Write(entry);
        }
        return result;
    }
    return std::nullopt;
}

} // namespace cards
