#include "params/money/MoneyClosing.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "params/money/FindingChecks.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyJournalParts.h"
#include "params/money/OwedByTheCustomer.h"
#include "params/money/ReversalJournal.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "services/jsonrpc/JsonUtils.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace params {

namespace fs = std::filesystem;

namespace {

constexpr const char *kMovedText = "资金已发生";
constexpr const char *kNotMovedText = "资金未发生";
constexpr const char *kMovedName = "moved";
constexpr const char *kNotMovedName = "notMoved";

constexpr const char *kClosedByHandStepsDetail = "closedByHandSteps";
//! Shown while a closing asks the operation's peer and its road acts on the finding.
constexpr const char *kClosingAtWorkText = "正在向对方核实并按核实结果处理，请稍候……";
//! Told before a finding of an operation no read-back can ever check.
constexpr const char *kNoReadBackText = "对方无法查询：将按您的核实结果记录";
//! The characters the till's message box holds whole at 1024 pixels wide (three lines).
constexpr std::ptrdiff_t kMostInAMessageBox = 72;
//! The same of the question box, narrowed by its second key, and the longest number one of its
//! lines holds.
constexpr std::ptrdiff_t kMostInAQuestionBox = 60;
constexpr std::size_t kLongestNumberInAQuestion = 24;

//! The operation's kind, number and amount: what a question box has room for.
std::string ShortLine(const TOpenMoneyOp &op)
{
    TOpenMoneyOp brief = op;
    brief.CardShown.clear();
    brief.Time.clear();
    return MoneyOpLine(brief);
}

std::ptrdiff_t CharactersOf(const std::string &text)
{
    return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

//! The question that confirms a finding of the operation. A number too long to wrap (a pay
//! number of 32 characters) would run out of the question box: the operation is then named by its
//! kind and amount, as the chooser just above named it whole.
std::string ConfirmQuestion(const TOpenMoneyOp &op, EHandFinding finding)
{
    const std::string whole = core::Format("确认按[%s]手工关闭%s？", HandFindingText(finding), ShortLine(op));
    if (op.DocumentNum.size() <= kLongestNumberInAQuestion && CharactersOf(whole) <= kMostInAQuestionBox)
        return whole;
    TOpenMoneyOp brief = op;
    brief.DocumentNum.clear();
    return core::Format("确认按[%s]手工关闭%s？", HandFindingText(finding), ShortLine(brief));
}

double MoneyOf(const TOpenMoneyOp &op)
{
    return op.Money.value_or(0);
}

//! Where the closing of that step is kept among the entry's details: the entry's own member for
//! no step, else its step's member of kClosedByHandStepsDetail (made when `make`); null when none.
services::TJsonValue *ClosingSlot(services::TJsonValue &details, const std::string &step, bool make)
{
    if (step.empty()) {
        if (!make && (!details.contains(kClosedByHandDetail) || !details[kClosedByHandDetail].is_object()))
            return nullptr;
        return &details[kClosedByHandDetail];
    }
    if (!details.contains(kClosedByHandStepsDetail) || !details[kClosedByHandStepsDetail].is_object()) {
        if (!make)
            return nullptr;
        details[kClosedByHandStepsDetail] = services::TJsonValue::object();
    }
    services::TJsonValue &steps = details[kClosedByHandStepsDetail];
    if (!make && (!steps.contains(step) || !steps[step].is_object()))
        return nullptr;
    return &steps[step];
}

//! Adds the closing of that step to the entry's details.
void AddClosing(TMoneyEntry &entry, const std::string &step, EHandFinding finding, const std::string &closedBy,
                const std::string &time)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    *ClosingSlot(details, step, true) = {{"finding", finding == EHandFinding::Moved ? kMovedName : kNotMovedName},
                                         {"by", closedBy},
                                         {"time", time}};
    KeepMoneyDetails(entry, details);
}

//! Takes the closing of that step out of the entry's details (a road had no use for it).
void DropClosing(TMoneyEntry &entry, const std::string &step)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    if (step.empty())
        details.erase(kClosedByHandDetail);
    else if (details.contains(kClosedByHandStepsDetail) && details[kClosedByHandStepsDetail].is_object())
        details[kClosedByHandStepsDetail].erase(step);
    KeepMoneyDetails(entry, details);
}

//! Marks the closing of that step answered: a road took the finding once.
void MarkFindingAnswered(TMoneyEntry &entry, const std::string &step)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    services::TJsonValue *closing = ClosingSlot(details, step, false);
    if (!closing)
        return;
    (*closing)["answered"] = true;
    KeepMoneyDetails(entry, details);
}

//! Marks the closing of that step as one no road takes: it waits for the peer's own read-back,
//! which decides the entry whatever he found.
void MarkFindingWaiting(TMoneyEntry &entry, const std::string &step)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    services::TJsonValue *closing = ClosingSlot(details, step, false);
    if (!closing)
        return;
    (*closing)["answered"] = true;
    (*closing)["waits"] = true;
    KeepMoneyDetails(entry, details);
}

//! Whether the entry's (first) finding waited for its read-back, which settled the entry since.
bool FindingWaited(const TMoneyEntry &entry)
{
    if (entry.Details.find(kClosedByHandDetail) == std::string::npos)
        return false;
    const services::TJsonValue details = MoneyDetailsOf(entry);
    const auto own = details.find(kClosedByHandDetail);
    if (own == details.end() || !own->is_object())
        return false;
    const auto waits = own->find("waits");
    return waits != own->end() && waits->is_boolean() && waits->get<bool>();
}

//! Whether that step's finding waits for the read-back since before the business day of `now`
//! began: a wait that outlived its day, which a manager may end for good.
bool WaitedPastItsDay(const TMoneyEntry &entry, const std::string &step, core::TDateTime now)
{
    if (entry.Details.find(kClosedByHandDetail) == std::string::npos)
        return false;
    services::TJsonValue details = MoneyDetailsOf(entry);
    const services::TJsonValue *closing = ClosingSlot(details, step, false);
    if (!closing || !closing->is_object())
        return false;
    const auto waits = closing->find("waits");
    const auto time = closing->find("time");
    if (waits == closing->end() || !waits->is_boolean() || !waits->get<bool>() || time == closing->end()
        || !time->is_string())
        return false;
    const std::string given = time->get<std::string>();
    // a time that cannot be read is an old wait: it may be ended too
    return given.size() < 10 || given.substr(0, 10) < core::FormatDateTime("yyyy-mm-dd", now);
}

//! What the peer last answered of the entry, as its journal keeps it.
std::string LastPeerAnswer(const TMoneyEntry &entry)
{
    if (entry.LastError.empty() || entry.LastError == kNotMovedWaitsForItsReadBackText)
        return "无应答";
    return entry.LastError;
}

//! What the manager is told before he ends a wait past its day.
std::string ClosesForGoodNote(const fs::path &file)
{
    std::string peer = "无应答";
    try {
        peer = LastPeerAnswer(TMoneyJournal::Read(file));
    } catch (const std::exception &) {
        // gone or unreadable meanwhile: the closing finds it so
    }
    return core::Format("该操作按[%s]核实后等待对方查询已超过营业日，对方最近应答：%s。\n%s：记录另存备查，"
                        "解除对会员卡及原单的限制；%s",
                        kNotMovedText, peer, kNotMovedText, kCheckedOnceThePeerAnswersText);
}

//! A road took the closing's finding.
bool AnsweredClosing(const services::TJsonValue &closing)
{
    const auto answered = closing.find("answered");
    return answered != closing.end() && answered->is_boolean() && answered->get<bool>();
}

std::optional<services::EHeld> FindingOfClosing(const services::TJsonValue &closing)
{
    if (!closing.is_object())
        return std::nullopt;
    const auto finding = closing.find("finding");
    const std::string found = finding != closing.end() && finding->is_string() ? finding->get<std::string>() : "";
    if (found == kMovedName)
        return services::EHeld::Held;
    if (found == kNotMovedName)
        return services::EHeld::NotHeld;
    return std::nullopt;
}

std::optional<THandFinding> FindingOf(const std::string &step, const services::TJsonValue &closing)
{
    const std::optional<services::EHeld> found = FindingOfClosing(closing);
    if (!found)
        return std::nullopt;
    const auto by = closing.find("by");
    return THandFinding{step, *found, AnsweredClosing(closing),
                        by != closing.end() && by->is_string() ? by->get<std::string>() : std::string()};
}

const THandFinding *FindingOfStep(const std::vector<THandFinding> &findings, const std::string &step)
{
    for (const THandFinding &finding : findings)
        if (finding.Step == step)
            return &finding;
    return nullptr;
}

//! Every open operation of the journal with its step, as a finding is offered for it: the steps
//! its kind offers one by one, else as the login names it.
std::vector<TOpenMoneyOp> OpenStepsOf(const TMoneyJournal &journal)
{
    std::vector<TOpenMoneyOp> steps;
    for (TOpenMoneyOp &op : OpenMoneyOps(journal)) {
        const THandFindingSteps ofKind = op.JournalFile.empty() ? THandFindingSteps() : HandFindingStepsOf(op.Kind);
        if (!ofKind) {
            steps.push_back(std::move(op));
            continue;
        }
        // an entry named as one line: its steps follow that line once, whatever it names
        if (!steps.empty() && steps.back().JournalFile == op.JournalFile)
            continue;
        try {
            for (TOpenMoneyOp &step : ofKind(TMoneyJournal::Read(op.JournalFile))) {
                step.JournalFile = op.JournalFile;
                steps.push_back(std::move(step));
            }
        } catch (const std::exception &) {
            // gone or unreadable meanwhile: nothing a person can close
        }
    }
    return steps;
}

//! The step of the journal file that op names, as the journal holds it now; none once it is
//! settled or no longer offered.
std::optional<TOpenMoneyOp> OpenStep(const TMoneyJournal &journal, const TOpenMoneyOp &op)
{
    for (TOpenMoneyOp &open : OpenStepsOf(journal))
        if (open.JournalFile == op.JournalFile && open.Step == op.Step
            && (!op.Step.empty() || open.DocumentNum == op.DocumentNum))
            return std::move(open);
    return std::nullopt;
}

//! Logs the finding (the application's log and the till's operation log) with the operation's
//! number and amount: `what` tells what it did.
void LogFinding(const TMoneyEntry &entry, const TOpenMoneyOp &op, EHandFinding finding, const std::string &closedBy,
                const std::string &what)
{
    const std::string line = MoneyOpLine(op);
    Session().Log().LogWarn(core::Format("资金操作%s已由[%s]%s，核实结果：%s", line, closedBy, what, HandFindingText(finding)));
    try {
        WriteRetailPosLog("支付结果调整", 0, "", MoneyOf(op),
                          core::Format("%s未完成资金操作%s，核实结果：%s", what, line, HandFindingText(finding)),
                          closedBy, entry.DocumentNum, 0, 0, 0);
    } catch (const std::exception &e) {
        // the finding stands: the entry keeps it and the log above names it
        Session().Log().LogError(core::Format("资金操作[%s]手工关闭的操作日志保存失败：%s", entry.DocumentNum, e.what()));
    }
}

//! Keeps the closed entry in kClosedByHandFolder (under its journal file's name).
void KeepClosedRecord(const TMoneyJournal &journal, const TMoneyEntry &entry)
{
    const fs::path folder = journal.Folder() / kClosedByHandFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    fs::permissions(folder, fs::perms::owner_all, error);
    core::WriteFileAtomically(folder / TMoneyJournal::FileNameOf(entry.Kind, entry.DocumentNum),
                              TMoneyJournal::Encode(entry), fs::perms::owner_read | fs::perms::owner_write);
}

//! Keeps the closed entry in kClosedByHandFolder and takes it out of the journal (when it is
//! still there).
void KeepClosed(const TMoneyJournal &journal, const TMoneyEntry &entry)
{
    // the record is kept first, then taken out of the journal: a stop between the two leaves it
    // open (named again, and closed again over the same kept copy), never lost
    KeepClosedRecord(journal, entry);
    journal.Remove(entry);
}

//! The operation of that step of the entry as a finding of it is offered (its line, its money and
//! whether its road reads it back by itself); none when the entry names no such step.
std::optional<TOpenMoneyOp> OpOfStep(const TMoneyEntry &entry, const std::string &step)
{
    std::vector<TOpenMoneyOp> ops;
    if (const THandFindingSteps steps = HandFindingStepsOf(entry.Kind)) {
        // (as the closing offers them)
        ops = steps(entry);
    } else {
        ops = NamedOpsOf(entry);
    }
    for (TOpenMoneyOp &op : ops)
        if (op.Step == step)
            return std::move(op);
    if (step.empty() && !ops.empty())
        return std::move(ops.front());
    return std::nullopt;
}

} // namespace

void KeepWhatAFindingSettled(const TMoneyJournal &journal, const TMoneyEntry &before, const TMoneyEntry &after,
                             const services::TStandInAnswer &answer, TFindingsTaken *taken)
{
    try {
        for (const THandFinding &kept : HandFindingsOf(before)) {
            if (kept.Answered)
                continue;
            const std::optional<int> at = answer.TakenAt(kept.Step);
            if (!at)
                continue;
            if (taken)
                taken->At[kept.Step] = *at;
            // his word that the money moved settled what a read-back will tell once the peer
            // answers: checked then (a finding of nothing moved was made true at the peer by its
            // road's not-held path, or waits for its read-back on the entry itself)
            if (kept.Found != services::EHeld::Held)
                continue;
            const std::optional<TOpenMoneyOp> op = OpOfStep(before, kept.Step);
            if (op && op->ReadBackByItself)
                KeepFindingCheck(journal, before, *op, EHandFinding::Moved, *at, kept.By);
        }
        KeepClosedRecord(journal, after);
    } catch (const std::exception &e) {
        Session().Log().LogError(core::Format("资金操作[%s]手工关闭记录保存失败：%s", after.DocumentNum, e.what()));
    }
}

void LogFindingsTakenAfterAStop(const TMoneyEntry &before, const services::TStandInAnswer &answer)
{
    try {
        for (const THandFinding &kept : HandFindingsOf(before))
            if (!kept.Answered && answer.TakenFor(kept.Step))
                LogFinding(before, OpOfStep(before, kept.Step).value_or(MoneyOpOf(before)),
                           kept.Found == services::EHeld::Held ? EHandFinding::Moved : EHandFinding::NotMoved, kept.By,
                           "手工关闭（关闭中断，登录时按核实结果处理）");
    } catch (const std::exception &e) {
        Session().Log().LogError(core::Format("资金操作[%s]核实结果记录失败：%s", before.DocumentNum, e.what()));
    }
}

std::optional<THandFinding> WaitingFindingOf(const TMoneyEntry &entry)
{
    if (entry.Details.find(kClosedByHandDetail) == std::string::npos)
        return std::nullopt;
    services::TJsonValue details = MoneyDetailsOf(entry);
    for (const THandFinding &finding : HandFindingsOf(entry)) {
        const services::TJsonValue *closing = ClosingSlot(details, finding.Step, false);
        if (finding.Found == services::EHeld::NotHeld && closing && closing->value("waits", false)
            && !closing->value("peerAnswered", false))
            return finding;
    }
    return std::nullopt;
}

void NameAWaitingFindingAnsweredOtherwise(const TMoneyJournal &journal, const TMoneyEntry &entry,
                                          const THandFinding &finding, bool settled)
{
    try {
        const TOpenMoneyOp op = OpOfStep(entry, finding.Step).value_or(MoneyOpOf(entry));
        NameAFindingThePeerAnsweredOtherwise(MoneyOpLine(op), op.Money, finding.By, finding.Found, entry, settled,
                                             op.NotForAFinding);
        if (settled)
            return;
        const fs::path file = journal.FileOf(entry.Kind, entry.DocumentNum);
        if (!fs::exists(file))
            return;
        TMoneyEntry kept = TMoneyJournal::Read(file);
        services::TJsonValue details = MoneyDetailsOf(kept);
        if (services::TJsonValue *closing = ClosingSlot(details, finding.Step, false)) {
            (*closing)["peerAnswered"] = true;
            KeepMoneyDetails(kept, details);
            journal.Write(kept);
        }
    } catch (const std::exception &e) {
        Session().Log().LogError(core::Format("资金操作[%s]核实结果不符的记录失败：%s", entry.DocumentNum, e.what()));
    }
}

const char *HandFindingText(EHandFinding finding)
{
    return finding == EHandFinding::Moved ? kMovedText : kNotMovedText;
}

std::vector<THandFinding> HandFindingsOf(const TMoneyEntry &entry)
{
    // only an entry a manager closed carries the member: no other entry's details are parsed
    if (entry.Details.find(kClosedByHandDetail) == std::string::npos)
        return {};
    const services::TJsonValue details = MoneyDetailsOf(entry);
    std::vector<THandFinding> findings;
    if (const auto own = details.find(kClosedByHandDetail); own != details.end())
        if (std::optional<THandFinding> finding = FindingOf({}, *own))
            findings.push_back(std::move(*finding));
    if (const auto steps = details.find(kClosedByHandStepsDetail); steps != details.end() && steps->is_object())
        for (const auto &[step, closing] : steps->items())
            if (std::optional<THandFinding> finding = FindingOf(step, closing))
                findings.push_back(std::move(*finding));
    return findings;
}

std::optional<services::EHeld> HandFindingToAnswer(const TMoneyEntry &entry)
{
    for (const THandFinding &finding : HandFindingsOf(entry))
        if (!finding.Answered)
            return finding.Found;
    return std::nullopt;
}

std::optional<services::EHeld> HandFindingOf(const TMoneyEntry &entry)
{
    const std::vector<THandFinding> findings = HandFindingsOf(entry);
    return findings.empty() ? std::nullopt : std::optional(findings.front().Found);
}

std::optional<services::EHeld> HandFindingOf(const TMoneyEntry &entry, const std::string &step)
{
    const std::vector<THandFinding> findings = HandFindingsOf(entry);
    const THandFinding *finding = FindingOfStep(findings, step);
    return finding ? std::optional(finding->Found) : std::nullopt;
}

bool HandFindingAnswered(const TMoneyEntry &entry)
{
    const std::vector<THandFinding> findings = HandFindingsOf(entry);
    return !findings.empty() && findings.front().Answered;
}

bool HandFindingAnswered(const TMoneyEntry &entry, const std::string &step)
{
    const std::vector<THandFinding> findings = HandFindingsOf(entry);
    const THandFinding *finding = FindingOfStep(findings, step);
    return finding && finding->Answered;
}

void KeepHandFindingAnswered(const TMoneyJournal &journal, const fs::path &file, const std::string &step)
{
    try {
        TMoneyEntry kept = TMoneyJournal::Read(file);
        MarkFindingAnswered(kept, step);
        journal.Write(kept);
    } catch (const std::exception &e) {
        Session().Log().LogError(core::Format("资金操作[%s]核实结果标记失败：%s", file.filename().string(), e.what()));
    }
}

void KeepFindingGivenOnTheRoad(const TMoneyJournal &journal, TMoneyEntry &entry, EHandFinding finding,
                               const std::string &givenBy, const std::string &step)
{
    AddClosing(entry, step, finding, givenBy, core::FormatDateTime("yyyy-mm-dd hh:nn:ss", Session().Now()));
    MarkFindingAnswered(entry, step);
    journal.Write(entry);
    LogFinding(entry, MoneyOpOf(entry), finding, givenBy, "核实");
}

void KeepHandFindings(const TMoneyEntry &from, TMoneyEntry &to)
{
    if (from.Details.find(kClosedByHandDetail) == std::string::npos)
        return;
    const services::TJsonValue kept = MoneyDetailsOf(from);
    services::TJsonValue details = MoneyDetailsOf(to);
    for (const char *member : {kClosedByHandDetail, kClosedByHandStepsDetail})
        if (const auto found = kept.find(member); found != kept.end())
            details[member] = *found;
    KeepMoneyDetails(to, details);
}

std::vector<TOpenMoneyOp> HandClosableMoneyOps(const TMoneyJournal &journal)
{
    std::vector<TOpenMoneyOp> ops = OpenStepsOf(journal);
    const core::TDateTime now = Session().Now();
    std::erase_if(ops, [now](TOpenMoneyOp &op) {
        if (op.JournalFile.empty() || !op.NotForAFinding.empty())
            return true;
        try {
            // a finding a road took waits for the road's own read-back; where what it left only a
            // person can settle (the road found it refused since), his finding of it is asked again
            const TMoneyEntry entry = TMoneyJournal::Read(op.JournalFile);
            if (!op.ReadBackByItself || !HandFindingAnswered(entry, op.Step))
                return false;
            // a wait for a read-back that never answers is not for good: past its day, a manager
            // may end it
            op.ClosesForGood = WaitedPastItsDay(entry, op.Step, now);
            return !op.ClosesForGood;
        } catch (const std::exception &) {
            return true; // gone or unreadable meanwhile: nothing a person can close
        }
    });
    return ops;
}

EHandClosed CloseMoneyOpByHand(const TMoneyJournal &journal, const fs::path &file, EHandFinding finding,
                               const std::string &closedBy, std::string *told)
{
    for (const TOpenMoneyOp &op : HandClosableMoneyOps(journal))
        if (op.JournalFile == file)
            return CloseMoneyOpByHand(journal, op, finding, closedBy, told);
    if (told)
        told->clear();
    return EHandClosed::NotOpen;
}

EHandClosed CloseMoneyOpByHand(const TMoneyJournal &journal, const TOpenMoneyOp &asked, EHandFinding finding,
                               const std::string &closedBy, std::string *told)
{
    if (told)
        told->clear();
    const fs::path &file = asked.JournalFile;
    const std::optional<TOpenMoneyOp> open = OpenStep(journal, asked);
    if (!open || !open->NotForAFinding.empty())
        return EHandClosed::NotOpen;
    const TOpenMoneyOp &op = *open;
    const std::string line = MoneyOpLine(op);
    TMoneyEntry entry = TMoneyJournal::Read(file);
    StartMoneyResolvePass();
    // what the till can still settle by itself is settled by it, never by a person's word: the
    // whole entry, or the step he was asked about
    if (IsSettled(ResolveMoneyOp(entry, journal)) || !fs::exists(file)) {
        Session().Log().LogInfo(core::Format("资金操作%s手工关闭前已核实完成", line));
        return EHandClosed::SettledByReadBack;
    }
    const std::optional<TOpenMoneyOp> still = OpenStep(journal, op);
    if (!still || !still->NotForAFinding.empty()) {
        Session().Log().LogInfo(core::Format("资金操作%s手工关闭前已核实", line));
        if (told && still)
            *told = still->NotForAFinding;
        return EHandClosed::SettledByReadBack;
    }
    // the resolver may have noted or marked it: the finding goes onto the entry as it is now, and
    // is kept before the road acts on it, so a stop from here on leaves it open with the finding,
    // which every later resolve takes as the read-back's answer of that step
    entry = TMoneyJournal::Read(file);
    // the entry as his finding meets it: what a check of the finding runs its road over again,
    // once the peer can answer
    const TMoneyEntry beforeTheFinding = TMoneyJournal::Decode(TMoneyJournal::Encode(entry));
    const std::string time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", Session().Now());
    if (finding == EHandFinding::NotMoved && HandFindingAnswered(entry, op.Step)
        && WaitedPastItsDay(entry, op.Step, Session().Now())) {
        // a finding of nothing moved that waited past its day for a read-back that never
        // answered: ended for good on his word, with what the peer last answered; the entry is
        // kept aside (nothing deleted) and no longer holds the card or the original
        const std::string peer = LastPeerAnswer(entry);
        AddClosing(entry, op.Step, finding, closedBy, time);
        services::TJsonValue details = MoneyDetailsOf(entry);
        if (services::TJsonValue *closing = ClosingSlot(details, op.Step, false)) {
            (*closing)["forGood"] = true;
            (*closing)["peer"] = peer;
        }
        KeepMoneyDetails(entry, details);
        LogFinding(entry, op, finding, closedBy, core::Format("到期手工关闭（对方最近应答：%s）", peer));
        // ended for good, the peer's later answer is still carried out: the read-back his first
        // finding waited for is checked at every login, silent while it cannot tell or agrees
        KeepFindingCheck(journal, beforeTheFinding, op, finding, 0, closedBy);
        KeepClosed(journal, entry);
        if (told)
            *told = core::Format("对方最近应答：%s；记录已另存备查，%s", peer, kCheckedOnceThePeerAnswersText);
        return EHandClosed::Closed;
    }
    AddClosing(entry, op.Step, finding, closedBy, time);
    if (finding == EHandFinding::NotMoved && still->ReadBackByItself && NotMovedWaitsForItsReadBack(entry)) {
        // nothing at the peer can make "not moved" true, and its read-back will tell: the finding
        // is kept, answered, for no road to take; the entry settles by what its peer answers
        MarkFindingWaiting(entry, op.Step);
        journal.Note(entry, kNotMovedWaitsForItsReadBackText);
        LogFinding(entry, op, finding, closedBy, "核实");
        if (told)
            *told = kNotMovedWaitsForItsReadBackText;
        Session().Log().LogWarn(core::Format("资金操作%s的[%s]待对方查询确认后处理", line, HandFindingText(finding)));
        return EHandClosed::FindingKept;
    }
    // the finding is kept on the entry before its road acts: a stop from here on leaves it for the
    // next resolve, which takes it as this resolve does (each finding kept and not yet taken
    // answers the read-back of its own step that cannot tell), and keeps the closed record and
    // the check of a finding that the money moved before the entry goes
    journal.Write(entry);
    TFindingsTaken taken;
    StartMoneyResolvePass();
    const TMoneyResolution resolved = ResolveMoneyOpTaking(entry, journal, taken);
    const bool takenForIt = taken.At.count(op.Step) > 0;
    if (told) {
        *told = CompletedNoteOf(entry);
        // what the road did for the finding, when it booked or finished the operation
        if (resolved == TMoneyResolution::Completed)
            *told = std::string("系统已按核实结果完成该操作的记录") + (told->empty() ? "。" : "；" + *told);
    }
    if (IsSettled(resolved)) {
        LogFinding(entry, op, finding, closedBy, "手工关闭");
        if (takenForIt && finding == EHandFinding::Moved && still->ReadBackByItself && told) {
            // after what was done, a sentence of its own
            if (!told->empty() && !told->ends_with("。"))
                *told += "。";
            *told += kCheckedOnceThePeerAnswersText;
        }
        return EHandClosed::Closed;
    }
    if (takenForIt) {
        // the road took the finding, and what it does after it waits for its peer (or for the
        // cashier): the finding is marked answered (no later resolve takes it again) and the rest
        // is finished by the next resolve as the road's own read-backs find it
        LogFinding(entry, op, finding, closedBy, "核实");
        // what finishes it now, where that is the cashier's (the return done again)
        if (const std::optional<TOpenMoneyOp> left = OpenStep(journal, op); told && told->empty() && left)
            *told = left->NotForAFinding;
        Session().Log().LogWarn(core::Format("资金操作%s已按核实结果（%s）处理，待完成：%s", line,
                                             HandFindingText(finding), entry.LastError));
        return EHandClosed::FindingKept;
    }
    // a road with no use for a finding of it: what is owed stays owed, under its own rule, and
    // nothing of the finding is kept to answer a later read-back
    try {
        TMoneyEntry now = TMoneyJournal::Read(file);
        DropClosing(now, op.Step);
        journal.Write(now);
    } catch (const std::exception &e) {
        Session().Log().LogError(core::Format("资金操作%s核实结果撤回失败：%s", line, e.what()));
    }
    const std::optional<TOpenMoneyOp> left = OpenStep(journal, op);
    if (!left || !left->NotForAFinding.empty()) {
        // its own peer answered the step meanwhile: his word was not needed
        Session().Log().LogInfo(core::Format("资金操作%s手工关闭时已核实", line));
        if (told)
            *told = left ? left->NotForAFinding : std::string();
        return EHandClosed::SettledByReadBack;
    }
    Session().Log().LogWarn(core::Format("资金操作%s没有按核实结果的处理，仍未完成", line));
    if (told)
        *told = "（系统将继续核实）";
    return EHandClosed::NotForAFinding;
}

std::vector<TMoneyEntry> ClosedByHandEntries(const TMoneyJournal &journal)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(journal.Folder() / kClosedByHandFolder, error), end; !error && it != end;
         it.increment(error))
        if (it->path().extension() == TMoneyJournal::Extension())
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    std::vector<TMoneyEntry> entries;
    for (const fs::path &file : files) {
        try {
            entries.push_back(TMoneyJournal::Read(file));
        } catch (const std::exception &) {
            // a kept record that cannot be read closes nothing and reopens nothing
        }
    }
    return entries;
}

namespace {

//! Why an operation still open after the closing cannot be closed now, after its line.
std::string WhyStillOpen(const TOpenMoneyOp &op, const std::vector<TOpenMoneyOp> &closable)
{
    if (!op.NotForAFinding.empty())
        return op.NotForAFinding;
    if (op.JournalFile.empty()) {
        // a sale's own payment is read back with its sale, and settled by it
        if (op.Kind == moneyroad::kOnlinePayments || op.Kind == moneykind::kOnlinePay || op.Kind == moneyroad::kSettlement
            || op.Kind == moneykind::kSettle)
            return "（销售单自身的付款，随该销售单核实或撤销，不能手工关闭）";
        return "（由其原操作核实，请在原操作界面处理，不能手工关闭）";
    }
    // an entry named as one line offers its steps one by one: still closable while one is
    const bool stepsOfItsOwn = static_cast<bool>(HandFindingStepsOf(op.Kind));
    if (std::any_of(closable.begin(), closable.end(), [&](const TOpenMoneyOp &left) {
            return left.JournalFile == op.JournalFile && (stepsOfItsOwn || left.Step == op.Step);
        }))
        return "（未手工关闭）";
    try {
        const TMoneyEntry entry = TMoneyJournal::Read(op.JournalFile);
        const std::optional<services::EHeld> found = stepsOfItsOwn ? HandFindingOf(entry) : HandFindingOf(entry, op.Step);
        if (found)
            return core::Format("（已按[%s]核实，待对方应答后由系统完成）",
                                *found == services::EHeld::Held ? kMovedText : kNotMovedText);
    } catch (const std::exception &) {
        // named as one left open below
    }
    return "（未手工关闭）";
}

//! What the manager is told last: what is still open on every road, and why.
std::string StillOpenText(const TMoneyJournal &journal)
{
    const std::vector<TOpenMoneyOp> open = OpenMoneyOpsOfAllRoads(journal);
    const std::vector<TOpenMoneyOp> closable = HandClosableMoneyOps(journal);
    std::string text;
    for (const TOpenMoneyOp &op : open)
        text += "\n" + MoneyOpLine(op) + WhyStillOpen(op, closable);
    // an entry a finding was taken for whose road names nothing while it waits for a later step of
    // its own (the shift's cash found paid, kept for its shift's close) is still open too
    for (const fs::path &file : journal.Files()) {
        if (std::any_of(open.begin(), open.end(), [&file](const TOpenMoneyOp &op) { return op.JournalFile == file; }))
            continue;
        try {
            const TMoneyEntry entry = TMoneyJournal::Read(file);
            // (a finding that waited for the read-back settled nothing: the read-back did)
            if (const std::optional<services::EHeld> found = HandFindingOf(entry))
                text += "\n" + MoneyOpLine(MoneyOpOf(entry))
                        + (FindingWaited(entry) ? std::string("（已由系统核实，待其后续步骤由系统完成）")
                                                : core::Format("（已按[%s]核实，待其后续步骤由系统完成）",
                                                               *found == services::EHeld::Held ? kMovedText
                                                                                               : kNotMovedText));
        } catch (const std::exception &) {
            // unreadable: the next resolve moves it aside and names it
        }
    }
    if (text.empty())
        return "未完成的资金操作已全部处理。";
    return "以下资金操作仍未完成：" + text;
}

} // namespace

void OfferClosingByHand(const TMoneyJournal &journal, core::IPrompt &prompt, IAuthorizer *authorizer)
{
    try {
        const std::vector<TOpenMoneyOp> closable = HandClosableMoneyOps(journal);
        if (closable.empty())
            return;
        if (!prompt.confirm(core::Format("以上未完成的资金操作如已人工核实，可由有[%s]权限的管理员授权后手工关闭。"
                                         "是否手工关闭？",
                                         kHandClosingRight)))
            return;
        if (!authorizer) {
            prompt.message("没有可用的管理员授权，无法手工关闭！");
            return;
        }
        const std::shared_ptr<const model::TAppUser> manager =
            authorizer->RequestTempAuthorization(kHandClosingRight, kHandClosingAction);
        if (!manager)
            return;
        // each in turn (an entry of several steps step by step), named in its chooser's caption:
        // nothing to type, nothing to pick by place; his finding is of that step and no other
        for (const TOpenMoneyOp &op : closable) {
            if (!fs::exists(op.JournalFile))
                continue;
            const std::string named = ShortLine(op);
            // what each finding will make the till do, told under the findings, one line each (past
            // its day, "not moved" ends the wait for good, as the line before them says)
            std::string note;
            if (op.ClosesForGood) {
                if (const std::string moved = HandFindingEffectOfFile(op.JournalFile, EHandFinding::Moved,
                                                                      op.ReadBackByItself);
                    !moved.empty())
                    note = std::string(kMovedText) + "：" + moved;
            } else {
                note = HandFindingEffectsNote(op.JournalFile, op.ReadBackByItself);
            }
            // no read-back of any kind will ever check it: his finding is final (of what the
            // customer owes, what he finds is whether it was collected)
            if (!op.ReadBackByItself)
                note = std::string(op.Heading == kOwedByTheCustomerHeading ? kOwedByTheCustomerClosingText
                                                                           : kNoReadBackText)
                       + (note.empty() ? "" : "\n" + note);
            if (op.ClosesForGood)
                note = ClosesForGoodNote(op.JournalFile) + (note.empty() ? "" : "\n" + note);
            const std::optional<std::string> found =
                prompt.chooseTextWithNote("手工关闭" + named, {kMovedText, kNotMovedText}, note);
            if (!found)
                continue;
            const EHandFinding finding = *found == kMovedText ? EHandFinding::Moved : EHandFinding::NotMoved;
            if (!prompt.confirm(ConfirmQuestion(op, finding)))
                continue;
            std::string left;
            const auto withLeft = [&left](std::string text) {
                return left.empty() ? text : text + "\n" + left;
            };
            // what is left for him may run to several lines: a text longer than the message box
            // holds goes to the box that holds a long text
            const auto tell = [&prompt](const std::string &text) {
                if (CharactersOf(text) <= kMostInAMessageBox)
                    prompt.message(text);
                else
                    prompt.longMessage(text);
            };
            EHandClosed closed = EHandClosed::NotOpen;
            {
                // the read-back and what the road then does go to its peers, which may be slow
                // to answer: the manager sees the closing at work, never a question left standing
                // (named by its kind and amount: a long number would run out of the window)
                TOpenMoneyOp brief = op;
                brief.DocumentNum.clear();
                const std::unique_ptr<core::IProgress> working = prompt.progress("手工关闭" + ShortLine(brief), 1);
                if (working)
                    working->set(0, kClosingAtWorkText);
                closed = CloseMoneyOpByHand(journal, op, finding, manager->AppUserName, &left);
            }
            switch (closed) {
            case EHandClosed::Closed:
                tell(withLeft(
                    core::Format("%s已由[%s]手工关闭（%s）。", named, manager->AppUserName, HandFindingText(finding))));
                break;
            case EHandClosed::FindingKept: {
                // what is left waits for the centre, or (told after it) for the cashier's own key;
                // one its peer refused again is a person's to find again, never the system's
                const std::vector<TOpenMoneyOp> again = HandClosableMoneyOps(journal);
                const bool offeredAgain = std::any_of(again.begin(), again.end(), [&op](const TOpenMoneyOp &o) {
                    return o.JournalFile == op.JournalFile && o.Step == op.Step;
                });
                if (offeredAgain)
                    tell(withLeft(core::Format("%s已按[%s]核实，对方仍未完成，需再次人工核实。", named,
                                               HandFindingText(finding))));
                else if (left.empty() && op.Kind == moneykind::kReversal)
                    // a reversal is finished by the cashier's reversal done again, never by itself
                    tell(core::Format("%s已按[%s]核实，请在【交易查询】中打开原单再次【反结账】完成。", named,
                                      HandFindingText(finding)));
                else
                    tell(left.empty() ? core::Format("%s已按[%s]核实，暂时无法完成，中心应答后由系统完成。", named,
                                                     HandFindingText(finding))
                                      : withLeft(core::Format("%s已按[%s]核实。", named, HandFindingText(finding))));
                break;
            }
            case EHandClosed::SettledByReadBack:
                tell(withLeft(core::Format("%s已由系统核实完成，无需手工关闭。", named)));
                break;
            case EHandClosed::NotForAFinding:
                tell(withLeft(core::Format("%s不能按核实结果手工关闭，仍未完成：", named)));
                break;
            case EHandClosed::NotOpen:
                prompt.message(core::Format("%s已不在未完成的资金操作中。", named));
                break;
            }
        }
        prompt.longMessage(StillOpenText(journal));
    } catch (const std::exception &e) {
        Session().Log().LogError(std::string("资金操作手工关闭失败：") + e.what());
        prompt.message("手工关闭失败，资金操作仍未完成，请稍后再试！");
    }
}

} // namespace params
