// The one resolve and its registry: the resolvers of the journal's kinds, the roads with stores
// of their own, the namers and step kinds; the resolve of every entry and every road at the
// login and the shift close, and what is still open after it. A manager's finding kept on an
// entry (the closing by hand) answers its resolve as a read-back would.
#include "params/money/MoneyJournal.h"

#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/ModelRegistration.h"
#include "params/money/FindingChecks.h"
#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournalParts.h"
#include "params/session/SessionState.h"
#include "platform/ProgramDir.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace params {

namespace fs = std::filesystem;

namespace {

std::mutex g_resolverMutex;
std::map<std::string, TMoneyResolver> g_resolvers;
std::map<std::string, TMoneyRoad> g_roads;

TMoneyResolver ResolverOf(const std::string &kind)
{
    // the checks of findings are entries of the journal itself, resolved by the checks
    if (kind == kFindingCheckKind)
        return ResolveFindingCheck;
    std::lock_guard lock(g_resolverMutex);
    const auto found = g_resolvers.find(kind);
    return found == g_resolvers.end() ? TMoneyResolver() : found->second;
}

//! The namers by kind, made at their first use (a kind's owner registers its namer from a static
//! initializer).
std::map<std::string, TMoneyOpenNamer> &Namers()
{
    static std::map<std::string, TMoneyOpenNamer> namers;
    return namers;
}

std::mutex &NamersMutex()
{
    static std::mutex mutex;
    return mutex;
}

TMoneyOpenNamer NamerOf(const std::string &kind)
{
    std::lock_guard lock(NamersMutex());
    const auto found = Namers().find(kind);
    return found == Namers().end() ? TMoneyOpenNamer() : found->second;
}

std::mutex &CompletionStepsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::function<void(TMoneyEntry &)>> &CompletionSteps()
{
    static std::vector<std::function<void(TMoneyEntry &)>> steps;
    return steps;
}

} // namespace

void RegisterMoneyCompletionStep(std::function<void(TMoneyEntry &)> step)
{
    std::lock_guard lock(CompletionStepsMutex());
    CompletionSteps().push_back(std::move(step));
}

void RunMoneyCompletionSteps(TMoneyEntry &entry)
{
    std::vector<std::function<void(TMoneyEntry &)>> steps;
    {
        std::lock_guard lock(CompletionStepsMutex());
        steps = CompletionSteps();
    }
    for (const auto &step : steps)
        step(entry);
}

void RegisterMoneyOpenNamer(const std::string &kind, TMoneyOpenNamer namer)
{
    std::lock_guard lock(NamersMutex());
    Namers()[kind] = std::move(namer);
}

namespace {

std::map<std::string, std::vector<std::string>> &StepOwners()
{
    static std::map<std::string, std::vector<std::string>> owners;
    return owners;
}

std::mutex &StepOwnersMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void RegisterMoneyStepKind(const std::string &kind, const std::string &ownerKind)
{
    std::lock_guard lock(StepOwnersMutex());
    StepOwners()[kind].push_back(ownerKind);
}

bool StepOfOpenOperation(const TMoneyJournal &journal, const TMoneyEntry &entry)
{
    std::vector<std::string> owners;
    {
        std::lock_guard lock(StepOwnersMutex());
        const auto found = StepOwners().find(entry.Kind);
        if (found == StepOwners().end())
            return false;
        owners = found->second;
    }
    std::error_code missing;
    return std::any_of(owners.begin(), owners.end(), [&](const std::string &owner) {
        return fs::exists(journal.FileOf(owner, entry.DocumentNum), missing);
    });
}

std::vector<TOpenMoneyOp> NamedOpsOf(const TMoneyEntry &entry)
{
    const bool resolved = static_cast<bool>(ResolverOf(entry.Kind));
    std::optional<std::vector<TOpenMoneyOp>> named;
    if (const TMoneyOpenNamer namer = NamerOf(entry.Kind)) {
        try {
            named = namer(entry);
        } catch (const std::exception &e) {
            // named as one operation below: an entry that cannot be named is still open
            Session().Log().LogError(
                core::Format("资金日志[%s][%s]无法列出：%s", entry.Kind, entry.DocumentNum, e.what()));
        }
    }
    if (named) {
        for (TOpenMoneyOp &op : *named) {
            op.Kind = entry.Kind;
            op.CardUserNum = entry.CardUserNum;
            if (op.CardShown.empty())
                op.CardShown = MoneyCardShownOf(entry);
            op.Time = entry.Time;
            op.LastError = entry.LastError;
            // the namer says whether its road reads the operation back at all
            op.ReadBackByItself =
                op.ReadBackByItself && op.Stage != TMoneyStage::Refused && resolved && !CheckedByHand(entry);
        }
        return std::move(*named);
    }
    TOpenMoneyOp op = MoneyOpOf(entry);
    op.ReadBackByItself = entry.Stage != TMoneyStage::Refused && resolved && !CheckedByHand(entry);
    return {std::move(op)};
}

std::vector<TOpenMoneyOp> OpenMoneyOps(const TMoneyJournal &journal, int cardUserNum)
{
    std::vector<TOpenMoneyOp> open;
    for (const fs::path &file : journal.Files()) {
        TMoneyEntry entry;
        try {
            entry = TMoneyJournal::Read(file);
        } catch (const std::exception &) {
            continue;
        }
        if (cardUserNum != 0 && entry.CardUserNum != cardUserNum)
            continue;
        // a step of an open operation is named with it
        if (StepOfOpenOperation(journal, entry))
            continue;
        for (TOpenMoneyOp &op : NamedOpsOf(entry)) {
            op.JournalFile = file;
            open.push_back(std::move(op));
        }
    }
    return open;
}

void RegisterMoneyResolver(const std::string &kind, TMoneyResolver resolver)
{
    std::lock_guard lock(g_resolverMutex);
    g_resolvers[kind] = std::move(resolver);
}

void UnregisterMoneyResolver(const std::string &kind)
{
    std::lock_guard lock(g_resolverMutex);
    g_resolvers.erase(kind);
}

namespace {
//! While the one resolve runs the roads: where what a road completes through ResolveMoneyOp (the
//! entries it took in from an older store) is named with what the journal's own resolve completed.
thread_local std::vector<TOpenMoneyOp> *t_completedByRoads = nullptr;

TMoneyResolution ResolveOne(TMoneyEntry &entry, const TMoneyJournal &journal, bool sync,
                            TFindingsTaken *taken = nullptr, std::string *onAFinding = nullptr);

//! An operation a resolve completed on a person's finding, named under its own heading with who
//! found what (`found`, as OnAFindingNote gives it).
void NameCompletedOnAFinding(TOpenMoneyOp &op, const std::string &found)
{
    op.Heading = kCompletedOnAFindingHeading;
    op.Note = found + op.Note;
}

//! One journal file as read: its entry, or why it could not be read.
struct TReadEntry
{
    std::optional<TMoneyEntry> Entry;
    std::string Error;
};

//! Reads the files, a long journal on a few threads (reading is the system's opening and
//! reading of small files, which do not wait on each other); the entries come back in the
//! files' order, so they are resolved one by one in the same order as ever.
std::vector<TReadEntry> ReadEntries(const std::vector<fs::path> &files)
{
    std::vector<TReadEntry> read(files.size());
    const auto readEvery = [&files, &read](std::size_t first, std::size_t step) {
        for (std::size_t i = first; i < files.size(); i += step) {
            try {
                read[i].Entry = TMoneyJournal::Read(files[i]);
            } catch (const std::exception &e) {
                read[i].Error = e.what();
            }
        }
    };
    constexpr std::size_t kFilesPerThread = 128;
    constexpr std::size_t kMostThreads = 4;
    const std::size_t threads = std::clamp<std::size_t>(
        files.size() / kFilesPerThread, 1, std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads));
    if (threads == 1) {
        readEvery(0, 1);
        return read;
    }
    // the record classes are registered before the threads look them up
    model::RegisterModelClasses();
    std::vector<std::thread> helpers;
    std::vector<std::size_t> unstarted;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(readEvery, t, threads);
        } catch (const std::system_error &) {
            unstarted.push_back(t);
        }
    }
    readEvery(0, threads);
    for (std::thread &helper : helpers)
        helper.join();
    for (const std::size_t t : unstarted)
        readEvery(t, threads);
    return read;
}
} // namespace

namespace {
std::atomic<unsigned long> g_resolvePass{0};
} // namespace

void StartMoneyResolvePass()
{
    g_resolvePass.fetch_add(1);
}

unsigned long MoneyResolvePass()
{
    return g_resolvePass.load();
}

TMoneySummary ResolvePendingMoneyOps(const TMoneyJournal &journal)
{
    g_resolvePass.fetch_add(1);
    services::ILogContext &log = Session().Log();
    TMoneySummary summary;
    const std::vector<fs::path> files = journal.Files();
    std::vector<TReadEntry> read = ReadEntries(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path &file = files[i];
        if (!read[i].Entry) {
            std::string moved;
            try {
                moved = journal.MoveToBad(file).string();
            } catch (const std::exception &) {
                moved = file.string();
            }
            log.LogError(core::Format("卡操作日志[%s]不可读，已移至[%s]：%s", file.filename().string(), moved,
                                    read[i].Error));
            ++summary.Bad;
            summary.BadFiles.push_back(moved);
            continue;
        }
        std::string onAFinding;
        const TMoneyResolution resolved = ResolveOne(*read[i].Entry, journal, false, nullptr, &onAFinding);
        if (resolved == TMoneyResolution::Completed) {
            summary.Completed.push_back(MoneyOpOf(*read[i].Entry));
            if (!onAFinding.empty())
                NameCompletedOnAFinding(summary.Completed.back(), onAFinding);
        }
        if (IsSettled(resolved))
            ++summary.Done;
        else
            ++summary.Pending;
    }
    // the removals made durable once: an entry that came back after a crash here is one the
    // peer already holds, and its resolver settles it again without moving money
    if (summary.Done > 0)
        journal.SyncFolder();
    return summary;
}

namespace {

//! The resolve of one entry; `sync`: the folder is made durable after its removal (a batch
//! syncs once at its end instead); `taken`: the steps whose findings a read-back took;
//! `onAFinding`: who found what of the findings kept on the entry that this resolve took (empty
//! for none), so that what it completed on them is never named as proven.
TMoneyResolution ResolveOne(TMoneyEntry &entry, const TMoneyJournal &journal, bool sync, TFindingsTaken *taken,
                            std::string *onAFinding)
{
    const TMoneyResolver resolver = ResolverOf(entry.Kind);
    if (!resolver)
        return TMoneyResolution::Pending;
    // a manager's finding kept on the entry, not yet taken by its road (a stop before the
    // closing's resolve ran), each of its own step, answers for its read-back that cannot tell
    std::optional<services::TStandInAnswer> finding;
    std::vector<std::string> steps;
    if (!services::TStandInAnswer::Living())
        for (const THandFinding &kept : HandFindingsOf(entry)) {
            if (kept.Answered)
                continue;
            if (finding)
                finding->Also(kept.Found, kept.Step);
            else
                finding.emplace(kept.Found, kept.Step);
            steps.push_back(kept.Step);
        }
    // the entry as the findings meet it: what their checks run the road over again
    std::optional<TMoneyEntry> before;
    if (finding)
        before = TMoneyJournal::Decode(TMoneyJournal::Encode(entry));
    // a finding of nothing moved that waits for the read-back: the peer answering that it moved is
    // named once, as a check's difference is
    const std::optional<THandFinding> waiting = WaitingFindingOf(entry);
    std::optional<services::TReadBackWatch> watchingTheWait;
    if (waiting)
        watchingTheWait.emplace(waiting->Step);
    // an operation whose road still carries out a peer's answer that differed from a finding runs
    // over what the road did on the finding, as the check ran it
    std::optional<services::TFindingCheck> follows;
    if (const std::optional<TFollowedFinding> followed = FollowedFindingOf(entry))
        follows.emplace(followed->Step, -1, followed->Found);
    const std::size_t namedBefore = t_completedByRoads ? t_completedByRoads->size() : 0;
    // what the road completed on the findings it took, named as such wherever it is named
    const auto nameTheFindings = [&] {
        if (!finding)
            return;
        std::string found;
        for (const THandFinding &kept : HandFindingsOf(*before))
            if (!kept.Answered && finding->TakenFor(kept.Step)) {
                const bool moved = kept.Found == services::EHeld::Held;
                found += core::Format("（[%s]核实为%s%s）", kept.By,
                                      HandFindingText(moved ? EHandFinding::Moved : EHandFinding::NotMoved),
                                      moved ? "，对方可查询后系统将再次核实" : "");
            }
        if (found.empty())
            return;
        // (the closing logs the findings it takes itself; these a stop inside it left)
        if (!taken)
            LogFindingsTakenAfterAStop(*before, *finding);
        if (onAFinding)
            *onAFinding = found;
        for (std::size_t i = namedBefore; t_completedByRoads && i < t_completedByRoads->size(); ++i)
            NameCompletedOnAFinding((*t_completedByRoads)[i], found);
    };
    try {
        const TMoneyResolution resolved = resolver(entry, journal);
        follows.reset();
        nameTheFindings();
        if (resolved == TMoneyResolution::Completed)
            RunMoneyCompletionSteps(entry);
        if (IsSettled(resolved)) {
            // the closed record and the checks of the findings it took are kept before the entry
            // goes: a stop between them leaves the entry open, never both lost
            if (finding)
                KeepWhatAFindingSettled(journal, *before, entry, *finding, taken);
            if (waiting && watchingTheWait->SawHeld())
                NameAWaitingFindingAnsweredOtherwise(journal, entry, *waiting, true);
            if (sync)
                journal.Remove(entry);
            else
                (void)journal.SetAside(entry);
            return resolved;
        }
    } catch (const std::exception &e) {
        Session().Log().LogError(
            core::Format("卡操作[%s][%s]补处理失败：%s", entry.Kind, entry.DocumentNum, e.what()));
        try {
            journal.Note(entry, e.what());
        } catch (const std::exception &) {
            // The entry's file stays as it was; the next resolve tries again.
        }
    }
    // (what the road still has to do on the peer's answer stays open, named with the rest)
    if (waiting && watchingTheWait->SawHeld())
        NameAWaitingFindingAnsweredOtherwise(journal, entry, *waiting, false);
    // the road took it and waits for its peer for the rest (or failed after it), as after the
    // closing itself
    for (const std::string &step : steps)
        if (finding->TakenFor(step)) {
            if (taken)
                taken->At[step] = finding->TakenAt(step).value_or(0);
            KeepHandFindingAnswered(journal, journal.FileOf(entry.Kind, entry.DocumentNum), step);
        }
    return TMoneyResolution::Pending;
}

} // namespace

namespace {

//! Names what the roads complete into `sink` for its lifetime.
class TCompletedByRoads
{
public:
    explicit TCompletedByRoads(std::vector<TOpenMoneyOp> &sink)
        : m_outer(std::exchange(t_completedByRoads, &sink))
    {}
    ~TCompletedByRoads() { t_completedByRoads = m_outer; }
    TCompletedByRoads(const TCompletedByRoads &) = delete;
    TCompletedByRoads &operator=(const TCompletedByRoads &) = delete;

private:
    std::vector<TOpenMoneyOp> *m_outer;
};

//! While the one resolve runs: the open operations a road put to the cashier by a question of
//! its own (kind, number), which the resolve's message does not name again.
thread_local std::set<std::pair<std::string, std::string>> *t_askedOfTheCashier = nullptr;

//! Gathers what the roads asked of the cashier into `sink` for its lifetime.
class TAskedOfTheCashier
{
public:
    explicit TAskedOfTheCashier(std::set<std::pair<std::string, std::string>> &sink)
        : m_outer(std::exchange(t_askedOfTheCashier, &sink))
    {}
    ~TAskedOfTheCashier() { t_askedOfTheCashier = m_outer; }
    TAskedOfTheCashier(const TAskedOfTheCashier &) = delete;
    TAskedOfTheCashier &operator=(const TAskedOfTheCashier &) = delete;

private:
    std::set<std::pair<std::string, std::string>> *m_outer;
};
} // namespace

TCompletedNotNamed::TCompletedNotNamed()
    : m_outer(std::exchange(t_completedByRoads, nullptr))
{}

TCompletedNotNamed::~TCompletedNotNamed()
{
    t_completedByRoads = m_outer;
}

void AskedOfTheCashier(const std::string &kind, const std::string &documentNum)
{
    if (t_askedOfTheCashier)
        t_askedOfTheCashier->emplace(kind, documentNum);
}

bool CompletedOnTheRoad(const TOpenMoneyOp &op)
{
    if (!t_completedByRoads)
        return false;
    t_completedByRoads->push_back(op);
    return true;
}

namespace {

//! ResolveOne, what it completed named with what the resolve completed.
TMoneyResolution ResolveAndName(TMoneyEntry &entry, const TMoneyJournal &journal, TFindingsTaken *taken)
{
    std::string onAFinding;
    const TMoneyResolution resolved = ResolveOne(entry, journal, true, taken, &onAFinding);
    if (resolved == TMoneyResolution::Completed && t_completedByRoads) {
        t_completedByRoads->push_back(MoneyOpOf(entry));
        if (!onAFinding.empty())
            NameCompletedOnAFinding(t_completedByRoads->back(), onAFinding);
    }
    return resolved;
}

} // namespace

TMoneyResolution ResolveMoneyOpTaking(TMoneyEntry &entry, const TMoneyJournal &journal, TFindingsTaken &taken)
{
    return ResolveAndName(entry, journal, &taken);
}

TMoneyResolution ResolveMoneyOp(TMoneyEntry &entry, const TMoneyJournal &journal)
{
    return ResolveAndName(entry, journal, nullptr);
}

TMoneySummary ResolvePendingMoneyOps(const TMoneyJournal &journal, core::IPrompt *prompt)
{
    const TMoneySummary summary = ResolvePendingMoneyOps(journal);
    if (summary.Pending > 0) {
        const std::string open = OpenMoneyOpsText(OpenMoneyOps(journal));
        if (!open.empty()) {
            Session().Log().LogWarn(open);
            if (prompt)
                prompt->longMessage(open);
        }
    }
    return summary;
}

TMoneySummary ResolvePendingMoneyOps()
{
    return ResolvePendingMoneyOps(TMoneyJournal(platform::ProgramDir()));
}

void RegisterMoneyRoad(const std::string &name, TMoneyRoad road)
{
    std::lock_guard lock(g_resolverMutex);
    g_roads[name] = std::move(road);
}

void UnregisterMoneyRoad(const std::string &name)
{
    std::lock_guard lock(g_resolverMutex);
    g_roads.erase(name);
}

std::vector<std::string> RegisteredMoneyRoads()
{
    std::lock_guard lock(g_resolverMutex);
    std::vector<std::string> names;
    for (const auto &[name, road] : g_roads)
        names.push_back(name);
    return names;
}

std::vector<std::string> KnownMoneyRoads()
{
    return {moneyroad::kPendingDocuments, moneyroad::kSettlement, moneyroad::kRefunds,
            moneyroad::kReversals, moneyroad::kOnlinePayments, moneyroad::kAllinpay,
            moneyroad::kPlatformCoupons};
}

std::vector<std::string> RegisteredMoneyKinds()
{
    std::lock_guard lock(g_resolverMutex);
    std::vector<std::string> kinds;
    for (const auto &[kind, resolver] : g_resolvers)
        kinds.push_back(kind);
    return kinds;
}

namespace {

std::vector<std::pair<std::string, TMoneyRoad>> RoadsNow()
{
    std::lock_guard lock(g_resolverMutex);
    return {g_roads.begin(), g_roads.end()};
}

} // namespace

std::vector<TOpenMoneyOp> OpenMoneyOpsOfAllRoads(const TMoneyJournal &journal)
{
    std::vector<TOpenMoneyOp> open = OpenMoneyOps(journal);
    // a road that keeps its operations as entries of the journal is a view of them: each is
    // named once, as the journal holds it
    std::set<std::pair<std::string, std::string>> journaled;
    for (const TOpenMoneyOp &op : open)
        journaled.emplace(op.Kind, op.DocumentNum);
    for (const auto &[name, road] : RoadsNow()) {
        if (!road.Open)
            continue;
        try {
            for (TOpenMoneyOp &op : road.Open()) {
                if (journaled.count({op.Kind, op.DocumentNum}))
                    continue;
                op.ReadBackByItself = op.ReadBackByItself && static_cast<bool>(road.Resolve);
                open.push_back(std::move(op));
            }
        } catch (const std::exception &e) {
            Session().Log().LogError(core::Format("资金操作[%s]未完成记录无法读取：%s", name, e.what()));
        }
    }
    return open;
}

TMoneySummary ResolveAllMoneyRoads(const TMoneyJournal &journal, core::IPrompt *prompt)
{
    std::set<std::pair<std::string, std::string>> asked;
    const TAskedOfTheCashier asking(asked);
    // what a person found and the peer can now answer is checked against the peer at the login
    // (where the cashier is told what differed): the checks are entries of the journal, an older
    // till's taken in first
    TakeUpOlderFindingChecks(journal);
    std::optional<TNamingFindingChecks> checks;
    if (prompt)
        checks.emplace();
    TMoneySummary summary;
    {
        // a resolver whose entry stays after its money is proven moved (kept for a later step of
        // its own) names its completion as a road does
        std::vector<TOpenMoneyOp> completedByResolvers;
        {
            const TCompletedByRoads naming(completedByResolvers);
            summary = ResolvePendingMoneyOps(journal);
        }
        summary.Completed.insert(summary.Completed.end(), completedByResolvers.begin(), completedByResolvers.end());
    }
    {
        // an entry a road resolves through the journal is named as the journal's own are
        const TCompletedByRoads naming(summary.Completed);
        for (const auto &[name, road] : RoadsNow()) {
            if (!road.Resolve)
                continue;
            try {
                road.Resolve();
            } catch (const std::exception &e) {
                // the road's operations stay open and are named below
                Session().Log().LogError(core::Format("资金操作[%s]补处理失败：%s", name, e.what()));
            }
        }
    }
    // then the checks of findings (at the login; elsewhere they wait): what a check leaves open is
    // an entry of the journal from then on, named below with the rest
    ResolveFindingChecks(journal);
    const std::string differed = checks ? checks->Text() : std::string();
    checks.reset();
    const std::vector<TOpenMoneyOp> open = OpenMoneyOpsOfAllRoads(journal);
    std::string badText;
    for (const std::string &bad : summary.BadFiles)
        badText += (badText.empty() ? "" : "\n") + core::Format("卡操作日志[%s]不可读，请联系管理员核实！", bad);
    const auto withBad = [&badText](std::string text) {
        return text + (text.empty() || badText.empty() ? "" : "\n") + badText;
    };
    const std::string text = withBad(OpenMoneyOpsText(open));
    summary.Pending = static_cast<int>(open.size());
    summary.OpenText = text;
    summary.CompletedText = CompletedMoneyOpsText(summary.Completed);
    if (!summary.CompletedText.empty())
        Session().Log().LogInfo(summary.CompletedText);
    if (!text.empty())
        Session().Log().LogWarn(text);
    // the cashier meets each operation once: one a road just asked about (a terminal call's
    // slip) is not named again; it stays open, and is named again by the next resolve
    std::vector<TOpenMoneyOp> unasked;
    std::copy_if(open.begin(), open.end(), std::back_inserter(unasked),
                 [&asked](const TOpenMoneyOp &op) {
                     return !asked.count({op.Kind, op.AskedUnder.empty() ? op.DocumentNum : op.AskedUnder});
                 });
    const std::string openTold = unasked.size() == open.size() ? text : withBad(OpenMoneyOpsText(unasked));
    // what this resolve completed first, then what is still open: one message
    std::string told = summary.CompletedText;
    for (const std::string *part : {&differed, &openTold})
        if (!part->empty())
            told += (told.empty() ? "" : "\n") + *part;
    if (!told.empty() && prompt)
        prompt->longMessage(told);
    return summary;
}

} // namespace params
