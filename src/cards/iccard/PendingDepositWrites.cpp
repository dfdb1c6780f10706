#include "cards/iccard/PendingDepositWrites.h"

#include "core/Format.h"
#include "params/money/MoneyJournal.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <string>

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

CardShows WhatTheCardShows(const platform::TCardData &card, const model::TCardConsume &consume)
{
    const double balance = card.PurseData.Balance;
    if (std::fabs(balance - (consume.ConsumeBalance - consume.ConsumeMoney)) <= kCardMoneyTolerance)
        return CardShows::TheDeposit;
    if (std::fabs(balance - consume.ConsumeBalance) <= kCardMoneyTolerance)
        return CardShows::Nothing;
    return CardShows::SomethingElse;
}

namespace {

bool WaitsForCard(const params::TMoneyEntry &entry, const std::string &serial)
{
    return entry.Kind == params::cardop::kDeposit && entry.Stage == params::TMoneyStage::Local
           && entry.CardSerial == serial && entry.RecordAs<model::TCardDeposit>() != nullptr;
}

//! Keeps why the entry waits; a journal that cannot be written leaves the entry as it was.
void NoteQuietly(params::TMoneyEntry &entry, const params::TMoneyJournal &journal, const std::string &why)
{
    try {
        journal.Note(entry, why);
    } catch (const std::exception &) {
        // the next read notes it again
    }
}

//! The entry's card step done: the journal's resolver finishes the deposit, sending what its
//! screen had not sent after it (a coupon the exchange still owes, the deposit's coupons, the
//! issue log of a card its first deposit issues); without a resolver it is finished here.
void CardStepDone(params::TMoneyEntry &entry, const params::TMoneyJournal &journal)
{
    services::ILogContext &log = params::Session().Log();
    try {
        journal.Mark(entry, params::TMoneyStage::Card);
        const std::vector<std::string> resolved = params::RegisteredMoneyKinds();
        if (entry.Records.size() > 1 || std::binary_search(resolved.begin(), resolved.end(), entry.Kind))
            (void)params::ResolveMoneyOp(entry, journal);
        else
            journal.Remove(entry);
    } catch (const std::exception &e) {
        // the card shows the deposit now: the next read finds it there and finishes the entry
        log.LogError(core::Format("存款[%s]补写卡完成，卡操作日志更新失败：%s", entry.DocumentNum, e.what()));
    }
}

} // namespace

namespace {

//! How one kind of waiting card step is settled from what the card shows.
template <typename TRecord>
struct WaitingCardStep
{
    //! "存款" or "消费", for the log and the cashier.
    const char *What;
    std::function<bool(const params::TMoneyEntry &entry, const std::string &serial)> Waits;
    std::function<std::string(const TRecord &record)> Number;
    //! The balance the card showed before the step, for the log.
    std::function<double(const TRecord &record)> BalanceBefore;
    std::function<CardShows(const platform::TCardData &now, const TRecord &record)> Shows;
    std::function<void(platform::ISmartCardService &reader, const TRecord &record, const platform::TCardData &now)> Write;
    std::function<void(params::TMoneyEntry &entry, const params::TMoneyJournal &journal)> Done;
};

template <typename TRecord>
std::optional<IcReadResolution> SettleWaitingCardSteps(const platform::TCardData &card, const IcCardParts &parts,
                                                       const WaitingCardStep<TRecord> &step)
{
    if (!parts.Journal || !parts.CardService)
        return std::nullopt;
    services::ILogContext &log = params::Session().Log();
    const std::string serial = std::to_string(card.SerialNo);
    bool settled = false;
    for (params::TMoneyEntry &entry : ReadableCardOps(*parts.Journal)) {
        const TRecord *record = entry.RecordAs<TRecord>();
        if (!record || !step.Waits(entry, serial))
            continue;
        const std::string number = step.Number(*record);
        try {
            auto reader = parts.CardService();
            const platform::TCardData now = reader->ReadCardData(false);
            if (now.SerialNo != card.SerialNo)
                throw platform::ECardServiceError(core::Format("%s过程中，不允许更换卡片！", step.What));
            switch (step.Shows(now, *record)) {
            case CardShows::SomethingElse:
                // neither before nor after the step: written blindly it could move the money twice
                log.LogError(core::Format("%s[%s]待补写卡，卡内余额[%.2f]与%s前余额[%.2f]不符，未补写", step.What, number,
                                          now.PurseData.Balance, step.What, step.BalanceBefore(*record)));
                NoteQuietly(entry, *parts.Journal, core::Format("卡内余额与%s记录不符", step.What));
                continue;
            case CardShows::TheDeposit:
                log.LogInfo(core::Format("%s[%s]已在卡内，无需补写卡", step.What, number));
                break;
            case CardShows::Nothing:
                log.LogInfo(core::Format("开始补写卡%s[%s]", step.What, number));
                step.Write(*reader, *record, now);
                log.LogInfo(core::Format("完成补写卡%s[%s]", step.What, number));
                break;
            }
        } catch (const std::exception &e) {
            log.LogError(core::Format("%s[%s]补写卡失败：%s", step.What, number, e.what()));
            NoteQuietly(entry, *parts.Journal, e.what());
            if (parts.Prompt)
                parts.Prompt->message(core::Format("%s[%s]补写卡失败，请把卡片重新放到读卡器上！", step.What, number));
            IcReadResolution stop;
            stop.What = IcReadResolution::Next::Stop;
            return stop;
        }
        step.Done(entry, *parts.Journal);
        settled = true;
    }
    if (!settled)
        return std::nullopt;
    IcReadResolution result;
    result.PrintedNum = card.CenterData.PrintedNum;
    result.CardUserNum = card.CenterData.CardUserNum;
    return result;
}

} // namespace

std::optional<IcReadResolution> WritePendingDeposits(const platform::TCardData &card, const IcCardParts &parts)
{
    WaitingCardStep<model::TCardDeposit> step;
    step.What = "存款";
    step.Waits = WaitsForCard;
    step.Number = [](const model::TCardDeposit &d) { return d.DepositFid; };
    step.BalanceBefore = [](const model::TCardDeposit &d) { return d.DepositBalance; };
    step.Shows = [](const platform::TCardData &now, const model::TCardDeposit &d) { return WhatTheCardShows(now, d); };
    step.Write = [](platform::ISmartCardService &reader, const model::TCardDeposit &d, const platform::TCardData &now) {
        WriteDepositOnCard(reader, d, now.IssueData.BranchNum);
    };
    step.Done = CardStepDone;
    return SettleWaitingCardSteps(card, parts, step);
}

std::optional<IcReadResolution> WritePendingConsumes(const platform::TCardData &card, const IcCardParts &parts)
{
    WaitingCardStep<model::TCardConsume> step;
    step.What = "消费";
    step.Waits = [](const params::TMoneyEntry &entry, const std::string &serial) {
        return entry.Kind == kIcConsumeJournalKind && entry.CardSerial == serial;
    };
    step.Number = [](const model::TCardConsume &c) { return c.ConsumeFid; };
    step.BalanceBefore = [](const model::TCardConsume &c) { return c.ConsumeBalance; };
    step.Shows = [](const platform::TCardData &now, const model::TCardConsume &c) { return WhatTheCardShows(now, c); };
    step.Write = [](platform::ISmartCardService &reader, const model::TCardConsume &c, const platform::TCardData &) {
        if (c.ConsumeMoney >= 0 && c.ConsumeInvoice >= 0)
            reader.Consume(c.ConsumeMoney, c.ConsumeInvoice, c.ConsumePoint);
        else
            reader.AntiConsume(-c.ConsumeMoney, -c.ConsumeInvoice, -c.ConsumePoint);
    };
    step.Done = [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
        try {
            journal.Remove(entry);
        } catch (const std::exception &e) {
            // the card shows the debit now: the next read finds it there and drops the entry
            params::Session().Log().LogError(
                core::Format("消费[%s]补写卡完成，卡操作日志更新失败：%s", entry.DocumentNum, e.what()));
        }
    };
    return SettleWaitingCardSteps(card, parts, step);
}

} // namespace cards
