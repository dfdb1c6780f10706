#include "cards/iccard/PendingDepositWrites.h"

#include "core/Format.h"
#include "params/members/CardOpJournal.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <exception>

namespace cards {

namespace {

constexpr double kCardMoneyTolerance = 0.01;

} // namespace

CardShows WhatTheCardShows(const platform::TCardData &card, const model::TCardDeposit &deposit)
{
    // every deposit counts on the card before its money is written
    if (card.TotalData.DepositCount < deposit.DepositCount)
        return CardShows::Nothing;
    const double balance = card.PurseData.Balance;
    if (std::fabs(balance - (deposit.DepositBalance + deposit.DepositMoney)) <= kCardMoneyTolerance)
        return CardShows::TheDeposit;
    // counted but not credited: the write was cut between the two blocks
    if (std::fabs(balance - deposit.DepositBalance) <= kCardMoneyTolerance)
        return CardShows::Nothing;
    return CardShows::SomethingElse;
}

namespace {

bool WaitsForCard(const params::TCardOpEntry &entry, const std::string &serial)
{
    return entry.Kind == params::cardop::kDeposit && entry.Stage == params::TCardOpStage::Local
           && entry.CardSerial == serial && entry.RecordAs<model::TCardDeposit>() != nullptr;
}

//! Keeps why the entry waits; a journal that cannot be written leaves the entry as it was.
void NoteQuietly(params::TCardOpEntry &entry, const params::TCardOpJournal &journal, const std::string &why)
{
    try {
        journal.Note(entry, why);
    } catch (const std::exception &) {
        // the next read notes it again
    }
}

//! The entry's card step done: a coupon the exchange still owes is issued by the journal's
//! resolver, anything else is finished.
void CardStepDone(params::TCardOpEntry &entry, const params::TCardOpJournal &journal)
{
    services::ILogContext &log = params::Session().Log();
    try {
        journal.Mark(entry, params::TCardOpStage::Card);
        if (entry.Records.size() > 1)
            (void)params::ResolveCardOp(entry, journal);
        else
            journal.Remove(entry);
    } catch (const std::exception &e) {
        // the card shows the deposit now: the next read finds it there and finishes the entry
        log.LogError(core::Format("存款[%s]补写卡完成，卡操作日志更新失败：%s", entry.DocumentNum, e.what()));
    }
}

} // namespace

std::optional<IcReadResolution> WritePendingDeposits(const platform::TCardData &card, const IcCardParts &parts)
{
    if (!parts.Journal || !parts.CardService)
        return std::nullopt;
    services::ILogContext &log = params::Session().Log();
    const std::string serial = std::to_string(card.SerialNo);
    bool written = false;
    for (params::TCardOpEntry &entry : ReadableCardOps(*parts.Journal)) {
        if (!WaitsForCard(entry, serial))
            continue;
        const model::TCardDeposit &deposit = *entry.RecordAs<model::TCardDeposit>();
        try {
            auto reader = parts.CardService();
            const platform::TCardData now = reader->ReadCardData(false);
            if (now.SerialNo != card.SerialNo)
                throw platform::ECardServiceError("存款过程中，不允许更换卡片！");
            switch (WhatTheCardShows(now, deposit)) {
            case CardShows::SomethingElse:
                // neither before nor after the deposit: written blindly it could credit twice
                log.LogError(core::Format("存款[%s]待补写卡，卡内余额[%.2f]与存款前余额[%.2f]不符，未补写",
                                          deposit.DepositFid, now.PurseData.Balance, deposit.DepositBalance));
                NoteQuietly(entry, *parts.Journal, "卡内余额与存款记录不符");
                continue;
            case CardShows::TheDeposit:
                log.LogInfo(core::Format("存款[%s]已在卡内，无需补写卡", deposit.DepositFid));
                break;
            case CardShows::Nothing:
                log.LogInfo(core::Format("开始补写卡存款[%s]", deposit.DepositFid));
                WriteDepositOnCard(*reader, deposit, now.IssueData.BranchNum);
                log.LogInfo(core::Format("完成补写卡存款[%s]", deposit.DepositFid));
                break;
            }
        } catch (const std::exception &e) {
            log.LogError(core::Format("存款[%s]补写卡失败：%s", deposit.DepositFid, e.what()));
            NoteQuietly(entry, *parts.Journal, e.what());
            if (parts.Prompt)
                parts.Prompt->message(core::Format("存款[%s]补写卡失败，请把卡片重新放到读卡器上！", deposit.DepositFid));
            IcReadResolution stop;
            stop.What = IcReadResolution::Next::Stop;
            return stop;
        }
        CardStepDone(entry, *parts.Journal);
        written = true;
    }
    if (!written)
        return std::nullopt;
    IcReadResolution result;
    result.PrintedNum = card.CenterData.PrintedNum;
    result.CardUserNum = card.CenterData.CardUserNum;
    return result;
}

} // namespace cards
