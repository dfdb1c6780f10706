// What the pieces of the money journal share among their files (the store, the older tills'
// files' adoption, the resolve, what the cashier is told): no road includes it.
#pragma once

#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace params {

//! Makes the folder's entries durable (its directory synced).
void SyncCardOpFolder(const std::filesystem::path &folder);
//! Makes the folder (0700) when it is missing, durably.
void EnsureCardOpFolder(const std::filesystem::path &folder);

//! A file of an older till taken in, while its kinds are watched (TMoneyKindsWritten).
void NoteKindAdopted(const std::filesystem::path &file);
//! Moves the files an older till's card-operation journal left into the journal's folder.
void AdoptOlderJournal(const std::filesystem::path &older, const std::filesystem::path &folder);
//! An entry an older till left at its stage "intent": numbered, unless the road that wrote it
//! says it may be inside a charge (RegisterOlderIntentAdoption).
void AdoptOlderIntent(TMoneyEntry &entry);

//! The card or member the entry's records name, as the cashier is told it; empty for none.
std::string MoneyCardShownOf(const TMoneyEntry &entry);

//! Starts a new pass of the resolve (MoneyResolvePass) outside the one resolve: the closing by
//! hand reads its one entry back afresh, whatever the last login's pass left unanswered.
void StartMoneyResolvePass();

//! The steps every completed operation takes after its resolver completed it
//! (RegisterMoneyCompletionStep), in the order registered.
void RunMoneyCompletionSteps(TMoneyEntry &entry);

//! While one lives on this thread, what ResolveMoneyOp completes is not named among what the one
//! resolve completed (a check's copy: the difference is named instead).
class TCompletedNotNamed
{
public:
    TCompletedNotNamed();
    ~TCompletedNotNamed();
    TCompletedNotNamed(const TCompletedNotNamed &) = delete;
    TCompletedNotNamed &operator=(const TCompletedNotNamed &) = delete;

private:
    std::vector<TOpenMoneyOp> *m_outer;
};

//! The entry named as the open list names it (its namer's operations, else one under its number),
//! without its journal file.
std::vector<TOpenMoneyOp> NamedOpsOf(const TMoneyEntry &entry);

//! The steps whose finding a read-back took in one resolve, with the read-back of its step it
//! answered (counted from 0).
struct TFindingsTaken
{
    std::map<std::string, int> At;
};
//! ResolveMoneyOp, telling which findings kept on the entry its read-backs took.
TMoneyResolution ResolveMoneyOpTaking(TMoneyEntry &entry, const TMoneyJournal &journal, TFindingsTaken &taken);

//! The heading of what a resolve completed on a person's finding that a stop inside his closing
//! left on the entry (no read-back proved it), each line followed by who found what: never named
//! as proven.
inline constexpr const char *kCompletedOnAFindingHeading = "以下操作已按人工核实结果处理：";

//! An entry that findings kept on it (not yet taken before this resolve) were given for was
//! settled: its closed record is kept in kClosedByHandFolder and, for each finding that the money
//! moved a read-back took, its check (`before`: the entry as the findings met it, `after`: as its
//! road left it), all before the entry leaves the journal; `taken` gets the steps taken. Never
//! raises.
void KeepWhatAFindingSettled(const TMoneyJournal &journal, const TMoneyEntry &before, const TMoneyEntry &after,
                             const services::TStandInAnswer &answer, TFindingsTaken *taken);

//! A later resolve took findings a stop inside their closing left on the entry (`before`: as they
//! met it): each is logged as the closing would have (the application's log and the operation log
//! "支付结果调整"), with the operation's number and amount and who found it. Never raises.
void LogFindingsTakenAfterAStop(const TMoneyEntry &before, const services::TStandInAnswer &answer);

//! The entry's finding that waits for its read-back (of nothing moved); none for another.
std::optional<THandFinding> WaitingFindingOf(const TMoneyEntry &entry);
//! A read-back of such an entry answered that the money moved: its peer answered otherwise than
//! the finding, named once as a check's difference is (`settled`: what the road did on it is
//! whole), and marked on the entry's file while it stays, so no later resolve names it again.
void NameAWaitingFindingAnsweredOtherwise(const TMoneyJournal &journal, const TMoneyEntry &entry,
                                          const THandFinding &finding, bool settled);

} // namespace params
