#include "params/money/ReversalJournal.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "localdb/orders/ReverseJournal.h"
#include "model/StateOps.h"
#include "model/sales.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyClosing.h"
#include "services/jsonrpc/JsonUtils.h"
#include "services/posorder.h"

#include <cmath>
#include <map>

namespace params {

namespace fs = std::filesystem;

namespace {

//! The peer named in a reversal's entry: each step names its own channel.
constexpr const char *kReversalPeer = "反结账";
//! The entry's detail of the order's cash, handed back once the reversal is stored.
constexpr const char *kCashDetail = "cash";

TMoneyStage ReversalStageByName(const std::string &name)
{
    for (TMoneyStage stage : {TMoneyStage::InFlight, TMoneyStage::Done, TMoneyStage::Refused, TMoneyStage::Unknown,
                              TMoneyStage::Central, TMoneyStage::Local, TMoneyStage::Card})
        if (MoneyStageName(stage) == name)
            return stage;
    if (name == MoneyStageName(TMoneyStage::Numbered))
        return TMoneyStage::Numbered;
    throw EMoneyJournalUnreadable("反结账日志阶段未知：" + name);
}

TReversalStep StepOfRecord(const model::TReverseStep &record)
{
    return {record.ReverseChannel, record.TenderName, record.PayNo,
            record.RefundRef,      record.ReverseAmount, ReversalStageByName(record.StepStage)};
}

void FillRecord(model::TReverseStep &record, const TReversalStep &step)
{
    record.ReverseChannel = step.Channel;
    record.TenderName = step.Tender;
    record.PayNo = step.PayNo;
    record.RefundRef = step.RefundRef;
    record.ReverseAmount = step.Amount;
    record.StepStage = MoneyStageName(step.Stage);
}

//! The entry's stage and amount as its steps leave them: unknown or in flight while a step's
//! money may be moving, done once every step sent is done, numbered while nothing moved.
void FollowSteps(TMoneyEntry &entry)
{
    bool moving = false;
    bool unknown = false;
    bool done = false;
    double amount = 0;
    for (const TReversalStep &step : TReversalJournal::StepsOf(entry)) {
        if (MayHaveMoved(step.Stage)) {
            moving = true;
            unknown = unknown || step.Stage == TMoneyStage::Unknown;
        } else if (step.Stage == TMoneyStage::Done) {
            done = true;
        } else {
            continue;
        }
        amount += std::fabs(step.Amount);
    }
    entry.Stage = unknown  ? TMoneyStage::Unknown
                  : moving ? TMoneyStage::InFlight
                  : done   ? TMoneyStage::Done
                           : TMoneyStage::Numbered;
    entry.Amount = moving || done ? std::optional<double>(amount) : std::nullopt;
}

std::optional<TMoneyEntry> ReadEntry(const TMoneyJournal &journal, const std::string &orderNo)
{
    const fs::path file = journal.FileOf(moneykind::kReversal, orderNo);
    std::error_code error;
    if (!fs::exists(file, error))
        return std::nullopt;
    TMoneyEntry entry = TMoneyJournal::Read(file);
    if (entry.Kind != moneykind::kReversal || entry.DocumentNum != orderNo)
        throw EMoneyJournalUnreadable("反结账日志单号不符");
    return entry;
}

TMoneyEntry NewEntry(const std::string &orderNo, const std::string &time)
{
    TMoneyEntry entry;
    entry.Kind = moneykind::kReversal;
    entry.DocumentNum = orderNo;
    entry.Peer = kReversalPeer;
    entry.Stage = TMoneyStage::Numbered;
    entry.Time = time;
    return entry;
}

//! The step's name among the reversal's steps, as a person's finding is given to it.
std::string ReversalStepKey(const model::TReverseStep &record)
{
    return record.ReverseChannel + "/" + record.RefundRef;
}

//! A step whose money may have moved and whose refund the till can read back: what a person's
//! finding can answer.
bool StepForAFinding(const model::TReverseStep &record)
{
    return !record.PayNo.empty() && !record.RefundRef.empty() && MayHaveMoved(ReversalStageByName(record.StepStage));
}

std::string JournalTimeText(core::TDateTime at)
{
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", at);
}

} // namespace

TReversalJournal::TReversalJournal(const fs::path &programDir)
    : m_journal(programDir)
{}

std::vector<TReversalStep> TReversalJournal::StepsOf(const TMoneyEntry &entry)
{
    std::vector<TReversalStep> steps;
    for (std::size_t i = 0; i < entry.Records.size(); ++i)
        if (const auto *record = entry.RecordAs<model::TReverseStep>(i))
            steps.push_back(StepOfRecord(*record));
    return steps;
}

void TReversalJournal::Open(const std::string &orderNo, const std::string &time, double cash) const
{
    if (ReadEntry(m_journal, orderNo))
        return;
    TMoneyEntry entry = NewEntry(orderNo, time);
    // kept even when none: a reversal with no cash share has nothing to hand back
    services::TJsonValue details = services::TJsonValue::object();
    details[kCashDetail] = cash;
    entry.Details = details.dump();
    m_journal.Write(entry);
}

TReversalGivenBack ReversalGivenBack(const TMoneyEntry &entry)
{
    TReversalGivenBack given;
    for (std::size_t i = 0; i < entry.Records.size(); ++i) {
        const auto *record = entry.RecordAs<model::TReverseStep>(i);
        if (!record)
            continue;
        const TReversalStep step = StepOfRecord(*record);
        if (step.Stage == TMoneyStage::Refused || step.Stage == TMoneyStage::Numbered)
            continue;
        // a step done on a manager's finding alone: no answer of its channel proved it yet
        const bool onAPersonsWord = step.Stage == TMoneyStage::Done
                                    && HandFindingOf(entry, ReversalStepKey(*record)) == services::EHeld::Held;
        std::string &list = onAPersonsWord                  ? given.OnAPersonsWord
                            : step.Stage == TMoneyStage::Done ? given.Proven
                                                              : given.NotKnown;
        list += core::Format("%s%s %.2f", list.empty() ? "" : "，", step.Tender.empty() ? step.Channel : step.Tender,
                             std::fabs(step.Amount));
    }
    return given;
}

TOpenMoneyOp UnfinishedReversalOp(const TMoneyEntry &entry)
{
    TOpenMoneyOp op = MoneyOpOf(entry);
    op.KindText = "反结账未完成";
    op.Heading = kUnfinishedReversalHeading;
    const TReversalGivenBack given = ReversalGivenBack(entry);
    // the cash share to hand back; none known (an entry of an older till): it may have one
    std::optional<double> cash;
    if (!entry.Details.empty()) {
        const services::TJsonValue details = services::TJsonValue::parse(entry.Details, nullptr, false);
        if (details.is_object() && details.contains(kCashDetail) && details[kCashDetail].is_number())
            cash = details[kCashDetail].get<double>();
    }
    std::vector<std::string> parts;
    if (!given.Proven.empty())
        parts.push_back("已退回：" + given.Proven);
    if (!given.OnAPersonsWord.empty())
        parts.push_back(kGivenBackOnAPersonsWordText + given.OnAPersonsWord);
    if (!given.NotKnown.empty())
        parts.push_back("退回结果待核实：" + given.NotKnown);
    if (!cash)
        parts.push_back("现金尚未退还");
    else if (std::fabs(*cash) > 0.001)
        parts.push_back(core::Format("现金[%.2f]尚未退还顾客", *cash));
    op.Note.clear();
    for (const std::string &part : parts)
        op.Note += (op.Note.empty() ? "（" : "；") + part;
    if (!op.Note.empty())
        op.Note += "）";
    bool forAFinding = false;
    for (std::size_t i = 0; i < entry.Records.size(); ++i)
        if (const auto *record = entry.RecordAs<model::TReverseStep>(i))
            forAFinding = forAFinding || StepForAFinding(*record);
    // what went back is the channels' word: only the reversal done again finishes it
    if (!forAFinding)
        op.NotForAFinding = "（请在【交易查询】中打开原单再次【反结账】完成）";
    return op;
}

namespace {

//! The steps of a reversal a person's finding is offered for, one by one: each whose refund may
//! have moved, named by its tender, refund number and money.
std::vector<TOpenMoneyOp> ReversalStepsForAFinding(const TMoneyEntry &entry)
{
    std::vector<TOpenMoneyOp> steps;
    for (std::size_t i = 0; i < entry.Records.size(); ++i) {
        const auto *record = entry.RecordAs<model::TReverseStep>(i);
        if (!record || !StepForAFinding(*record))
            continue;
        TOpenMoneyOp op;
        op.Kind = entry.Kind;
        op.KindText = "反结账" + (record->TenderName.empty() ? record->ReverseChannel : record->TenderName) + "退款";
        op.DocumentNum = entry.DocumentNum;
        op.Stage = ReversalStageByName(record->StepStage);
        op.Time = entry.Time;
        op.Money = std::fabs(record->ReverseAmount);
        op.Note = core::Format("（退款号[%s]）", record->RefundRef);
        op.Step = ReversalStepKey(*record);
        steps.push_back(std::move(op));
    }
    return steps;
}

//! The journal names an open reversal as a reversal to finish, never as one not to repeat.
const bool kReversalNamerRegistered = [] {
    RegisterMoneyOpenNamer(moneykind::kReversal,
                           [](const TMoneyEntry &entry) { return std::vector<TOpenMoneyOp>{UnfinishedReversalOp(entry)}; });
    RegisterHandFindingSteps(moneykind::kReversal, ReversalStepsForAFinding);
    // a channel's refund, once sent, is taken back by no one: a finding that it was not given
    // waits for the channel's refund query (the sale is reversed again only on its answer)
    RegisterNotMovedWaitsForItsReadBack(moneykind::kReversal);
    // (not moved: the waiting text of the mechanism)
    RegisterHandFindingEffect(moneykind::kReversal, [](const TMoneyEntry &, EHandFinding finding) {
        return finding == EHandFinding::Moved
                   ? std::string("按已退回处理，在【交易查询】中打开原单再次【反结账】时完成反结账（原单班次已交班的，"
                                 "计入届时的当前班次）；该笔退款届时按原退款单号向支付平台再次核实，未退回的按原退款"
                                 "单号退回，不会重复退款。支付平台确认前，该笔退款不按已退回告知。")
                   : std::string();
    });
    return true;
}();

} // namespace

void TReversalJournal::Mark(const std::string &orderNo, const TReversalStep &step) const
{
    std::optional<TMoneyEntry> entry = ReadEntry(m_journal, orderNo);
    if (!entry)
        entry = NewEntry(orderNo, JournalTimeText(core::Now()));
    model::TReverseStep *record = nullptr;
    for (std::size_t i = 0; i < entry->Records.size() && !record; ++i)
        if (auto *held = entry->RecordAs<model::TReverseStep>(i); held && held->ReverseChannel == step.Channel)
            record = held;
    if (!record) {
        auto added = std::make_unique<model::TReverseStep>();
        record = added.get();
        entry->Records.push_back(std::move(added));
    } else if (record->StepStage == MoneyStageName(TMoneyStage::Done) && step.Stage != TMoneyStage::Done) {
        return;
    }
    TReversalStep kept = step;
    // a reference the channel answered or the refund's own number is never cleared by a mark
    if (kept.RefundRef.empty())
        kept.RefundRef = record->RefundRef;
    FillRecord(*record, kept);
    FollowSteps(*entry);
    entry->LastError.clear();
    m_journal.Write(*entry);
}

void TReversalJournal::MarkDone(const std::string &orderNo, const std::string &channel) const
{
    for (TReversalStep step : Find(orderNo))
        if (step.Channel == channel) {
            step.Stage = TMoneyStage::Done;
            Mark(orderNo, step);
            return;
        }
}

std::vector<TReversalStep> TReversalJournal::Find(const std::string &orderNo) const
{
    const std::optional<TMoneyEntry> entry = ReadEntry(m_journal, orderNo);
    return entry ? StepsOf(*entry) : std::vector<TReversalStep>();
}

bool TReversalJournal::GivenBackOnAPersonsWord(const std::string &orderNo, const std::string &channel) const
{
    std::optional<TMoneyEntry> entry;
    try {
        entry = ReadEntry(m_journal, orderNo);
    } catch (const std::exception &e) {
        // unreadable: taken as his word, which the send under its number proves either way
        core::LogError(core::Format("反结账单据[%s]资金日志读取失败：%s", orderNo, e.what()));
        return true;
    }
    if (!entry)
        return false;
    for (std::size_t i = 0; i < entry->Records.size(); ++i)
        if (const auto *record = entry->RecordAs<model::TReverseStep>(i); record && record->ReverseChannel == channel)
            return HandFindingOf(*entry, ReversalStepKey(*record)) == services::EHeld::Held;
    return false;
}

TReversalGivenBack TReversalJournal::GivenBack(const std::string &orderNo) const
{
    const std::optional<TMoneyEntry> entry = ReadEntry(m_journal, orderNo);
    return entry ? ReversalGivenBack(*entry) : TReversalGivenBack{};
}

bool TReversalJournal::IsOpen(const std::string &orderNo) const
{
    std::error_code error;
    return !orderNo.empty() && fs::exists(m_journal.FileOf(moneykind::kReversal, orderNo), error);
}

namespace {

//! Writes the entry's steps as the table's record of the stored reversal.
void RecordStoredReversal(const TMoneyEntry &entry, localdb::TShopDBPool *pool)
{
    std::vector<localdb::TReverseJournalRow> rows;
    for (const TReversalStep &step : TReversalJournal::StepsOf(entry)) {
        localdb::TReverseJournalRow row;
        row.OrderNo = entry.DocumentNum;
        row.Channel = step.Channel;
        row.TenderName = step.Tender;
        row.PayNo = step.PayNo;
        row.RefundRef = step.RefundRef;
        row.Amount = step.Amount;
        rows.push_back(std::move(row));
    }
    const core::TDateTime now = core::Now();
    const std::optional<core::TDateTime> opened = core::TryStrToDateTime(entry.Time);
    localdb::TReverseJournal(pool).Record(entry.DocumentNum, rows, opened.value_or(now), now);
}

} // namespace

void TReversalJournal::Finish(const std::string &orderNo, localdb::TShopDBPool *pool) const
{
    const std::optional<TMoneyEntry> entry = ReadEntry(m_journal, orderNo);
    if (!entry)
        return;
    // the record first: a stop before the removal finishes the entry again, never loses it
    RecordStoredReversal(*entry, pool);
    m_journal.Remove(*entry);
}

const TReversalStep *FindReversalStep(const std::vector<TReversalStep> &steps, const std::string &channel)
{
    for (const TReversalStep &step : steps)
        if (step.Channel == channel)
            return &step;
    return nullptr;
}

bool OrderStoredReversed(services::IPOSOrderService &orders, const std::string &orderNo)
{
    const std::unique_ptr<model::TPosOrder> stored = orders.Read(orderNo);
    const model::TState *state = stored ? stored->PeekOrderState() : nullptr;
    if (!state)
        return false;
    if (model::StateContains(*state, model::PosOrderStateReversed()))
        return true;
    // a reversal finished after its shift was closed is its order's refund, stored in the shift
    // open then (while the order's reversal is open, nothing else returns it)
    return model::StateContains(*state, model::PosOrderStateCompleted())
           && orders.CheckByRefBill(stored->SystemBookCode, stored->BranchNum, orderNo);
}

TMoneyResolver ReversalResolver(TReversalReadBack readBack,
                                std::function<bool(const std::string &orderNo)> storedReversed,
                                localdb::TShopDBPool *pool)
{
    return [readBack = std::move(readBack), storedReversed = std::move(storedReversed),
            pool](TMoneyEntry &entry, const TMoneyJournal &journal) {
        if (storedReversed && storedReversed(entry.DocumentNum)) {
            core::LogInfo(core::Format("反结账单据[%s]已保存，反结账日志完成", entry.DocumentNum));
            RecordStoredReversal(entry, pool);
            // what went back is the stored reversal's: the cashier is told it was completed
            return TMoneyResolution::Completed;
        }
        bool changed = false;
        for (std::size_t i = 0; i < entry.Records.size(); ++i) {
            auto *record = entry.RecordAs<model::TReverseStep>(i);
            if (!record || !readBack || record->PayNo.empty() || record->RefundRef.empty()
                || !MayHaveMoved(ReversalStageByName(record->StepStage)))
                continue;
            // a manager's finding (the closing by hand) of this step answers for its read-back
            // that cannot tell
            const services::TStandInStep asked(ReversalStepKey(*record));
            const services::TPeerOutcome seen = services::WithStandIn(readBack(record->PayNo, record->RefundRef));
            if (seen.IsUnknown())
                continue;
            core::LogInfo(core::Format("反结账单据[%s]%s退款[%s]回查%s", entry.DocumentNum, record->ReverseChannel,
                                       record->RefundRef, std::string(seen.IsDone() ? "已退款" : "未退款")));
            record->StepStage = MoneyStageName(seen.IsDone() ? TMoneyStage::Done : TMoneyStage::Refused);
            changed = true;
        }
        if (changed) {
            FollowSteps(entry);
            journal.Write(entry);
        }
        // nothing went back (nothing sent, or every step certainly refused): the order is as it
        // was, and a new reversal of it starts from its checks
        if (entry.Stage == TMoneyStage::Numbered)
            return TMoneyResolution::Done;
        return TMoneyResolution::Pending;
    };
}

int AdoptOlderReversals(const TMoneyJournal &journal, localdb::TShopDBPool *pool)
{
    localdb::TReverseJournal table(pool);
    const std::vector<localdb::TReverseJournalRow> rows = table.Unfinished();
    if (rows.empty())
        return 0;
    std::vector<std::string> orders;
    std::map<std::string, TMoneyEntry> entries;
    for (const localdb::TReverseJournalRow &row : rows) {
        auto found = entries.find(row.OrderNo);
        if (found == entries.end()) {
            orders.push_back(row.OrderNo);
            found = entries.emplace(row.OrderNo, NewEntry(row.OrderNo, JournalTimeText(row.OpenedTime))).first;
        }
        if (row.Channel == localdb::kReverseOrderRow)
            continue;
        auto record = std::make_unique<model::TReverseStep>();
        FillRecord(*record, {row.Channel, row.TenderName, row.PayNo, row.RefundRef, row.Amount,
                             row.State == localdb::kReverseDone ? TMoneyStage::Done : TMoneyStage::InFlight});
        found->second.Records.push_back(std::move(record));
    }
    int written = 0;
    for (const std::string &orderNo : orders) {
        std::error_code error;
        // an entry the journal holds already was written after the table's rows: it is kept
        if (fs::exists(journal.FileOf(moneykind::kReversal, orderNo), error))
            continue;
        TMoneyEntry &entry = entries.at(orderNo);
        FollowSteps(entry);
        journal.Write(entry);
        ++written;
        core::LogInfo(core::Format("反结账单据[%s]的反结账记录已转入资金日志", orderNo));
    }
    journal.SyncFolder();
    // every entry is on disk before any row goes: a stop in between adopts nothing twice
    table.Forget(orders);
    return written;
}

TMoneyRoad ReversalsRoad(fs::path programDir, localdb::TShopDBPool *pool)
{
    TMoneyRoad road;
    road.Resolve = [programDir = std::move(programDir), pool] {
        const TMoneyJournal journal(programDir);
        if (AdoptOlderReversals(journal, pool) == 0)
            return;
        for (const fs::path &file : journal.Files()) {
            TMoneyEntry entry;
            try {
                entry = TMoneyJournal::Read(file);
            } catch (const std::exception &) {
                continue; // moved aside and named by the journal's resolve
            }
            if (entry.Kind == moneykind::kReversal)
                (void)ResolveMoneyOp(entry, journal);
        }
    };
    return road;
}

} // namespace params
