#include "params/money/FindingChecks.h"

#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyJournalParts.h"
#include "params/money/OwedByTheCustomer.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "services/jsonrpc/JsonUtils.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

namespace params {

namespace fs = std::filesystem;

namespace {

constexpr const char *kChecksFolder = "checking";
constexpr const char *kCheckExtension = ".finding";
//! The member of an entry's details that marks it as following a peer's answer that differed
//! from a person's finding (the entry a check put back into the journal).
constexpr const char *kFollowedDetail = "findingFollowed";
//! The members of an entry's details that keep the findings given for it (and the mark above:
//! a copy is the operation as the finding met it).
constexpr const char *kFindingMembers[] = {kClosedByHandDetail, "closedByHandSteps", kFollowedDetail};

constexpr const char *kDifferedHeading = "以下操作经对方核实与人工核实结果不符，系统已按对方结果处理：";
constexpr const char *kDifferedOpenHeading = "以下操作经对方核实与人工核实结果不符，系统正在按对方结果处理：";

thread_local TNamingFindingChecks *t_naming = nullptr;

//! The journal whose entries are the checks' copies (never the till's open operations).
TMoneyJournal ChecksJournal(const TMoneyJournal &journal)
{
    return TMoneyJournal(FindingChecksFolder(journal));
}

const char *FoundText(services::EHeld found)
{
    return found == services::EHeld::Held ? "资金已发生" : "资金未发生";
}

services::EHeld FoundOf(const services::TJsonValue &check)
{
    return check.value("found", std::string()) == "moved" ? services::EHeld::Held : services::EHeld::NotHeld;
}

//! The check's members, as a check entry's details or an older till's file hold them; raises for
//! a check that is cut, foreign or names its copy by a path.
services::TJsonValue CheckedCheck(services::TJsonValue check)
{
    if (!check.is_object() || !check.contains("entry") || !check["entry"].is_string() || !check.contains("readBack")
        || !check["readBack"].is_number_integer())
        throw std::runtime_error("核实记录不完整");
    // the copy's name is a file of the checks' own journal, never a path elsewhere
    const fs::path entry = check["entry"].get<std::string>();
    if (entry.empty() || entry != entry.filename() || entry == "." || entry == "..")
        throw std::runtime_error("核实记录不完整");
    return check;
}

services::TJsonValue ReadOlderCheck(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return CheckedCheck(services::TJsonValue::parse(text, nullptr, false));
}

//! The check's entry of the journal: under the operation's number (and its kind, where another
//! kind's check holds that number already).
TMoneyEntry CheckEntryOf(const TMoneyJournal &journal, const std::string &documentNum, const std::string &kind,
                         const services::TJsonValue &check)
{
    TMoneyEntry entry;
    entry.Kind = kFindingCheckKind;
    entry.DocumentNum = documentNum;
    entry.Time = check.value("time", std::string());
    if (check.contains("money") && check["money"].is_number())
        entry.Amount = check["money"].get<double>();
    KeepMoneyDetails(entry, check);
    std::error_code error;
    const fs::path own = journal.FileOf(kFindingCheckKind, documentNum);
    if (fs::exists(own, error)) {
        try {
            if (MoneyDetailsOf(TMoneyJournal::Read(own)).value("entry", std::string()) != check["entry"].get<std::string>())
                entry.DocumentNum = documentNum + "#" + kind;
        } catch (const std::exception &) {
            entry.DocumentNum = documentNum + "#" + kind;
        }
    }
    return entry;
}

void RemoveFile(const fs::path &file)
{
    std::error_code error;
    fs::remove(file, error);
}

//! Puts the copy, as its road left it on the peer's answer, back into the journal as the
//! operation's own entry, marked as following that answer (unless all that is left of it is a
//! person's: money the customer owes, named as such and counted by no check); false when the
//! journal holds another entry under its name (tried again at the next login). The copy goes only
//! once it is there.
bool PutBackIntoTheJournal(const TMoneyJournal &journal, const TMoneyJournal &copies, TMoneyEntry &copy,
                           const services::TJsonValue &check, bool following = true)
{
    const fs::path own = journal.FileOf(copy.Kind, copy.DocumentNum);
    std::error_code error;
    if (fs::exists(own, error)) {
        // put back by an earlier login that stopped before its copy went
        try {
            const TMoneyEntry there = TMoneyJournal::Read(own);
            if (FollowedFindingOf(there) || (!following && OwedByTheCustomer(there))) {
                copies.Remove(copy);
                return true;
            }
        } catch (const std::exception &) {
            // the journal's resolve moves an unreadable file aside; tried again then
        }
        return false;
    }
    if (following) {
        services::TJsonValue details = MoneyDetailsOf(copy);
        details[kFollowedDetail] = {{"step", check.value("step", std::string())},
                                    {"found", check.value("found", std::string())},
                                    {"by", check.value("by", std::string())}};
        KeepMoneyDetails(copy, details);
    }
    journal.Write(copy);
    copies.Remove(copy);
    Session().Log().LogWarn(core::Format("资金操作%s按对方结果处理未完成，已列入未完成的资金操作",
                                         check.value("line", std::string())));
    return true;
}

std::vector<fs::path> OlderCheckFiles(const TMoneyJournal &journal)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(FindingChecksFolder(journal), error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == kCheckExtension)
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

//! What its namer says finishes the operation now that no finding changes it, without its
//! brackets; empty where nothing but the till's own reading finishes it.
std::string WhatFinishesIt(const TMoneyEntry &entry)
{
    constexpr std::string_view kOpen = "（";
    constexpr std::string_view kClose = "）";
    for (const TOpenMoneyOp &op : NamedOpsOf(entry)) {
        std::string_view rule = op.NotForAFinding;
        if (rule.empty())
            continue;
        if (rule.substr(0, kOpen.size()) == kOpen && rule.size() >= kOpen.size() + kClose.size()
            && rule.substr(rule.size() - kClose.size()) == kClose)
            rule = rule.substr(kOpen.size(), rule.size() - kOpen.size() - kClose.size());
        return std::string(rule);
    }
    return {};
}

} // namespace

TNamingFindingChecks::TNamingFindingChecks()
    : m_outer(std::exchange(t_naming, this))
{}

TNamingFindingChecks::~TNamingFindingChecks()
{
    t_naming = m_outer;
}

TNamingFindingChecks *TNamingFindingChecks::Living()
{
    return t_naming;
}

void TNamingFindingChecks::Add(const std::string &line, bool done)
{
    (done ? m_done : m_open).push_back(line);
}

std::string TNamingFindingChecks::Text() const
{
    std::string text;
    for (const auto &[heading, lines] : {std::pair{kDifferedHeading, &m_done}, std::pair{kDifferedOpenHeading, &m_open}}) {
        if (lines->empty())
            continue;
        text += (text.empty() ? "" : "\n") + std::string(heading);
        for (const std::string &line : *lines)
            text += "\n" + line;
    }
    return text;
}

std::string NameAFindingThePeerAnsweredOtherwise(const std::string &line, std::optional<double> money,
                                                 const std::string &by, services::EHeld found,
                                                 const TMoneyEntry &entry, bool settled, const std::string &next)
{
    const services::EHeld peer = found == services::EHeld::Held ? services::EHeld::NotHeld : services::EHeld::Held;
    // what the road did on the peer's answer: its note, or why it is still to finish (its last
    // error is of this run: the check clears the one before; the wait his finding began is over,
    // the peer answered)
    std::string done = CompletedNoteOf(entry);
    if (done.empty() && entry.LastError != kNotMovedWaitsForItsReadBackText)
        done = entry.LastError;
    // what finishes it now, as the list of open operations names it (a refund given back finished
    // by the return done again, a reversal by the reversal done again)
    const std::string finishing = settled || !next.empty() ? next : WhatFinishesIt(entry);
    if (!settled && !finishing.empty())
        done += (done.empty() ? "" : "，") + finishing;
    else if (!settled)
        done += (done.empty() ? "" : "，") + std::string("系统将继续核实");
    const std::string told = core::Format("%s：[%s]核实为%s，对方核实为%s%s", line, by, FoundText(found),
                                          FoundText(peer), done.empty() ? "" : "；" + done);
    const char *handled = settled ? "已按对方结果处理" : "正在按对方结果处理";
    Session().Log().LogWarn(core::Format("资金操作%s的人工核实结果与对方不符，%s", line, handled));
    try {
        WriteRetailPosLog("支付结果调整", 0, "", money.value_or(0),
                          core::Format("资金操作%s经对方核实为%s（[%s]核实为%s），%s", line, FoundText(peer), by,
                                       FoundText(found), handled),
                          by, entry.DocumentNum, 0, 0, 0);
    } catch (const std::exception &e) {
        Session().Log().LogError(core::Format("资金操作[%s]核实调整的操作日志保存失败：%s", entry.DocumentNum, e.what()));
    }
    if (t_naming)
        t_naming->Add(told, settled);
    return told;
}

std::optional<TFollowedFinding> FollowedFindingOf(const TMoneyEntry &entry)
{
    // only an entry a check put back carries the member: no other entry's details are parsed
    if (entry.Details.find(kFollowedDetail) == std::string::npos)
        return std::nullopt;
    const services::TJsonValue details = MoneyDetailsOf(entry);
    const auto followed = details.find(kFollowedDetail);
    if (followed == details.end() || !followed->is_object())
        return std::nullopt;
    return TFollowedFinding{followed->value("step", std::string()), FoundOf(*followed)};
}

fs::path FindingChecksFolder(const TMoneyJournal &journal)
{
    return journal.Folder() / kClosedByHandFolder / kChecksFolder;
}

void KeepFindingCheck(const TMoneyJournal &journal, const TMoneyEntry &before, const TOpenMoneyOp &op,
                      EHandFinding finding, int readBack, const std::string &foundBy)
{
    try {
        TMoneyEntry copy = TMoneyJournal::Decode(TMoneyJournal::Encode(before));
        services::TJsonValue details = MoneyDetailsOf(copy);
        for (const char *member : kFindingMembers)
            details.erase(member);
        KeepMoneyDetails(copy, details);
        const fs::path folder = FindingChecksFolder(journal);
        std::error_code error;
        fs::create_directories(folder, error);
        fs::permissions(folder, fs::perms::owner_all, error);
        services::TJsonValue check = services::TJsonValue::object();
        check["entry"] = journal.FileOf(before.Kind, before.DocumentNum).filename().string();
        check["step"] = op.Step;
        check["readBack"] = readBack;
        check["found"] = finding == EHandFinding::Moved ? "moved" : "notMoved";
        check["by"] = foundBy;
        check["time"] = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", Session().Now());
        check["line"] = MoneyOpLine(op);
        if (op.Money)
            check["money"] = *op.Money;
        // the copy first: a check always has its copy (a check without one is over)
        ChecksJournal(journal).Write(copy);
        journal.Write(CheckEntryOf(journal, before.DocumentNum, before.Kind, check));
    } catch (const std::exception &e) {
        Session().Log().LogError(
            core::Format("资金操作%s的核实结果待对方确认记录保存失败：%s", MoneyOpLine(op), e.what()));
    }
}

void TakeUpOlderFindingChecks(const TMoneyJournal &journal)
{
    for (const fs::path &file : OlderCheckFiles(journal)) {
        try {
            const services::TJsonValue check = ReadOlderCheck(file);
            const std::string copyName = check["entry"].get<std::string>();
            std::string documentNum = copyName;
            std::string kind;
            try {
                const TMoneyEntry copy = TMoneyJournal::Read(FindingChecksFolder(journal) / copyName);
                documentNum = copy.DocumentNum;
                kind = copy.Kind;
            } catch (const std::exception &) {
                // its copy went with the check settled at an earlier login: the entry ends at once
            }
            journal.Write(CheckEntryOf(journal, documentNum, kind, check));
            RemoveFile(file);
        } catch (const std::exception &e) {
            // left where it is, and logged
            Session().Log().LogError(core::Format("核实记录[%s]处理失败：%s", file.filename().string(), e.what()));
        }
    }
}

std::size_t FindingChecksKept(const TMoneyJournal &journal)
{
    std::size_t kept = OlderCheckFiles(journal).size() + journal.FilesOf(kFindingCheckKind).size();
    for (const fs::path &file : journal.Files()) {
        try {
            if (FollowedFindingOf(TMoneyJournal::Read(file)))
                ++kept;
        } catch (const std::exception &) {
            // unreadable: the resolve moves it aside
        }
    }
    return kept;
}

TMoneyResolution ResolveFindingCheck(TMoneyEntry &entry, const TMoneyJournal &journal)
{
    const services::TJsonValue check = CheckedCheck(MoneyDetailsOf(entry));
    const TMoneyJournal copies = ChecksJournal(journal);
    const fs::path copyFile = copies.Folder() / check["entry"].get<std::string>();
    std::error_code missing;
    if (!fs::exists(copyFile, missing))
        return TMoneyResolution::Done; // its road settled it at an earlier login that stopped before this entry went
    TMoneyEntry copy = TMoneyJournal::Read(copyFile);
    // a check whose peer answered at an older till's login: what is left of that answer is an
    // open operation of the journal
    if (check.value("peerAnswered", false))
        return PutBackIntoTheJournal(journal, copies, copy, check) ? TMoneyResolution::Done
                                                                              : TMoneyResolution::Pending;
    // the check is the login's (where the cashier is told what differed)
    if (!t_naming)
        return TMoneyResolution::Pending;
    // (what the road notes now is of this read-back, not of the one his finding answered)
    copy.LastError.clear();
    const std::string line = check.value("line", std::string());
    const std::string by = check.value("by", std::string());
    const services::EHeld found = FoundOf(check);
    std::optional<services::EHeld> seen;
    TMoneyResolution resolved;
    {
        // the check sees the read-back his finding stood in for
        services::TFindingCheck watch(check.value("step", std::string()), check["readBack"].get<int>(), found);
        const TCompletedNotNamed differenceNamedInstead;
        StartMoneyResolvePass();
        resolved = ResolveMoneyOp(copy, copies);
        seen = watch.Seen();
    }
    if (seen && *seen == found) {
        // the peer holds what he found: nothing more to do
        copies.Remove(copy);
        Session().Log().LogInfo(core::Format("资金操作%s经对方核实与[%s]的核实结果一致", line, by));
        return TMoneyResolution::Done;
    }
    if (seen && *seen != services::EHeld::CannotTell) {
        // the peer answered otherwise: named once, at this login; what the road could not finish
        // of that answer is an open operation from now on
        std::optional<double> money;
        if (check.contains("money") && check["money"].is_number())
            money = check["money"].get<double>();
        // money the customer owes is a person's to collect: the till did all it can of the answer
        // (kept owed, named at every login until a manager closes it)
        const bool owed = !IsSettled(resolved) && OwedByTheCustomer(copy);
        NameAFindingThePeerAnsweredOtherwise(line, money, by, found, copy, IsSettled(resolved) || owed);
        if (IsSettled(resolved) || PutBackIntoTheJournal(journal, copies, copy, check, !owed))
            return TMoneyResolution::Done;
        services::TJsonValue answered = MoneyDetailsOf(entry);
        answered["peerAnswered"] = true;
        KeepMoneyDetails(entry, answered);
        journal.Write(entry);
        return TMoneyResolution::Pending;
    }
    if (IsSettled(resolved)) {
        Session().Log().LogInfo(core::Format("资金操作%s已由对方查询结果完成核实", line));
        return TMoneyResolution::Done;
    }
    return TMoneyResolution::Pending;
}

bool MarkedToSendAgain(const TMoneyEntry &entry, const char *mark)
{
    return MoneyDetailsOf(entry).value(mark, false);
}

TMoneyResolution SendAgainUnderItsNumber(TMoneyEntry &entry, const TMoneyJournal &journal, const TSendAgain &again)
{
    if (!MarkedToSendAgain(entry, again.Mark)) {
        services::TJsonValue details = MoneyDetailsOf(entry);
        details[again.Mark] = true;
        KeepMoneyDetails(entry, details);
        journal.Mark(entry, TMoneyStage::InFlight);
    }
    const auto leftForAPerson = [&](const std::string &why) {
        entry.LastError = again.LeftForAPerson(why);
        Session().Log().LogError(entry.LastError);
        return TMoneyResolution::Done;
    };
    if (!again.Send)
        return leftForAPerson(again.NoWay);
    try {
        again.Send();
    } catch (const std::exception &e) {
        if (services::TPeerOutcome::OfFailure(e).IsRefused())
            return leftForAPerson(e.what());
        journal.Note(entry, again.NotLearnt + e.what());
        return TMoneyResolution::Pending;
    }
    Session().Log().LogInfo(again.Done);
    AddCompletedNote(entry, again.Done);
    return TMoneyResolution::Done;
}

void ResolveFindingChecks(const TMoneyJournal &journal)
{
    for (const fs::path &file : journal.FilesOf(kFindingCheckKind)) {
        try {
            TMoneyEntry entry = TMoneyJournal::Read(file);
            (void)ResolveMoneyOp(entry, journal);
        } catch (const std::exception &e) {
            // the check stays for the next login
            Session().Log().LogError(core::Format("核实记录[%s]处理失败：%s", file.filename().string(), e.what()));
        }
    }
}

std::string CheckFindingsAgainstTheirPeers(const TMoneyJournal &journal)
{
    TakeUpOlderFindingChecks(journal);
    TNamingFindingChecks naming;
    ResolveFindingChecks(journal);
    return naming.Text();
}

} // namespace params
