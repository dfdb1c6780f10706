#include "params/money/FindingChecks.h"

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
#include <system_error>

namespace params {

namespace fs = std::filesystem;

namespace {

constexpr const char *kChecksFolder = "checking";
constexpr const char *kCheckExtension = ".finding";
//! The members of an entry's details that keep the findings given for it.
constexpr const char *kFindingMembers[] = {kClosedByHandDetail, "closedByHandSteps"};

constexpr const char *kDifferedHeading = "以下操作经对方核实与人工核实结果不符，系统已按对方结果处理：";

//! The journal whose entries are the checks' copies (never the till's open operations).
TMoneyJournal ChecksJournal(const TMoneyJournal &journal)
{
    return TMoneyJournal(FindingChecksFolder(journal));
}

fs::path CheckFileOf(const TMoneyJournal &journal, const std::string &entryFileName)
{
    return FindingChecksFolder(journal) / (entryFileName + kCheckExtension);
}

const char *FoundText(services::EHeld found)
{
    return found == services::EHeld::Held ? "资金已发生" : "资金未发生";
}

services::TJsonValue ReadCheck(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    services::TJsonValue check = services::TJsonValue::parse(text, nullptr, false);
    if (!check.is_object() || !check.contains("entry") || !check["entry"].is_string() || !check.contains("readBack")
        || !check["readBack"].is_number_integer())
        throw std::runtime_error("核实记录不完整");
    // the copy's name is a file of the checks' own journal, never a path elsewhere
    const fs::path entry = check["entry"].get<std::string>();
    if (entry.empty() || entry != entry.filename() || entry == "." || entry == "..")
        throw std::runtime_error("核实记录不完整");
    return check;
}

void WriteCheck(const fs::path &file, const services::TJsonValue &check)
{
    core::WriteFileAtomically(file, check.dump(), fs::perms::owner_read | fs::perms::owner_write);
}

void RemoveCheck(const fs::path &file)
{
    std::error_code error;
    fs::remove(file, error);
}

//! Names the difference once: the application's log, the operation log, and the line the cashier
//! is told.
std::string NameTheDifference(const services::TJsonValue &check, const TMoneyEntry &entry, bool settled)
{
    const std::string line = check.value("line", std::string());
    const std::string by = check.value("by", std::string());
    const services::EHeld found = check.value("found", std::string()) == "moved" ? services::EHeld::Held
                                                                                 : services::EHeld::NotHeld;
    const services::EHeld peer = found == services::EHeld::Held ? services::EHeld::NotHeld : services::EHeld::Held;
    // what the road did on the peer's answer: its note, or why it is still to finish
    // (its last error is of this run: the check clears the one before)
    std::string done = CompletedNoteOf(entry);
    if (done.empty())
        done = entry.LastError;
    if (!settled)
        done += (done.empty() ? "" : "，") + std::string("系统将继续核实");
    const std::string told = core::Format("%s：[%s]核实为%s，对方核实为%s%s", line, by, FoundText(found),
                                          FoundText(peer), done.empty() ? "" : "；" + done);
    Session().Log().LogWarn(core::Format("资金操作%s的人工核实结果与对方不符，已按对方结果处理", line));
    try {
        const double money = check.contains("money") && check["money"].is_number() ? check["money"].get<double>() : 0;
        WriteRetailPosLog("支付结果调整", 0, "", money,
                          core::Format("资金操作%s经对方核实为%s（[%s]核实为%s），已按对方结果处理", line,
                                       FoundText(peer), by, FoundText(found)),
                          by, entry.DocumentNum, 0, 0, 0);
    } catch (const std::exception &e) {
        Session().Log().LogError(core::Format("资金操作[%s]核实调整的操作日志保存失败：%s", entry.DocumentNum, e.what()));
    }
    return told;
}

} // namespace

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
        // the copy first: a check file always has its entry (a copy without one is taken up again)
        ChecksJournal(journal).Write(copy);
        WriteCheck(CheckFileOf(journal, check["entry"].get<std::string>()), check);
    } catch (const std::exception &e) {
        Session().Log().LogError(
            core::Format("资金操作%s的核实结果待对方确认记录保存失败：%s", MoneyOpLine(op), e.what()));
    }
}

std::size_t FindingChecksKept(const TMoneyJournal &journal)
{
    std::error_code error;
    std::size_t kept = 0;
    for (fs::directory_iterator it(FindingChecksFolder(journal), error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == kCheckExtension)
            ++kept;
    return kept;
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

std::string CheckFindingsAgainstTheirPeers(const TMoneyJournal &journal)
{
    std::vector<fs::path> checks;
    std::error_code error;
    for (fs::directory_iterator it(FindingChecksFolder(journal), error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == kCheckExtension)
            checks.push_back(it->path());
    if (checks.empty())
        return {};
    std::sort(checks.begin(), checks.end());
    const TMoneyJournal copies = ChecksJournal(journal);
    std::vector<std::string> differed;
    for (const fs::path &file : checks) {
        try {
            services::TJsonValue check = ReadCheck(file);
            const fs::path copyFile = copies.Folder() / check["entry"].get<std::string>();
            if (!fs::exists(copyFile)) {
                // its road settled it at an earlier login that stopped before this file went
                RemoveCheck(file);
                continue;
            }
            TMoneyEntry entry = TMoneyJournal::Read(copyFile);
            // (what the road notes now is of this read-back, not of the one his finding answered)
            entry.LastError.clear();
            const std::string line = check.value("line", std::string());
            const bool peerAnswered = check.value("peerAnswered", false);
            const services::EHeld found = check.value("found", std::string()) == "moved" ? services::EHeld::Held
                                                                                         : services::EHeld::NotHeld;
            std::optional<services::EHeld> seen;
            TMoneyResolution resolved;
            {
                // the check sees the read-back his finding stood in for; once the peer answered
                // otherwise, the road finishes the path of that answer by itself (still over what
                // it did on his word: the check lives, watching no read-back)
                services::TFindingCheck watch(check.value("step", std::string()),
                                              peerAnswered ? -1 : check["readBack"].get<int>(), found);
                StartMoneyResolvePass();
                resolved = ResolveMoneyOp(entry, copies);
                if (!peerAnswered)
                    seen = watch.Seen();
            }
            if (!IsSettled(resolved) && OwedByTheCustomer(entry)) {
                // the peer's answer left money the customer owes, which only a person collects: an
                // open operation of the till's journal from now on, named there until he closes it
                journal.Write(entry);
                copies.Remove(entry);
                resolved = TMoneyResolution::Done;
            }
            if (seen && *seen == found) {
                // the peer holds what he found: nothing more to do
                copies.Remove(entry);
                RemoveCheck(file);
                Session().Log().LogInfo(core::Format("资金操作%s经对方核实与[%s]的核实结果一致", line,
                                                     check.value("by", std::string())));
                continue;
            }
            if (seen && *seen != services::EHeld::CannotTell && !peerAnswered) {
                // the peer answered otherwise: named once, at this login
                differed.push_back(NameTheDifference(check, entry, IsSettled(resolved)));
                check["peerAnswered"] = true;
                if (!IsSettled(resolved))
                    WriteCheck(file, check);
            }
            if (IsSettled(resolved)) {
                RemoveCheck(file);
                if (!seen)
                    Session().Log().LogInfo(core::Format("资金操作%s已由对方查询结果完成核实", line));
            }
        } catch (const std::exception &e) {
            // the check stays for the next login
            Session().Log().LogError(core::Format("核实记录[%s]处理失败：%s", file.filename().string(), e.what()));
        }
    }
    if (differed.empty())
        return {};
    std::string text = kDifferedHeading;
    for (const std::string &line : differed)
        text += "\n" + line;
    return text;
}

} // namespace params
