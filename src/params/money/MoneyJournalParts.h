// What the pieces of the money journal share among their files (the store, the older tills'
// files' adoption, the resolve, what the cashier is told): no road includes it.
#pragma once

#include "params/money/MoneyJournal.h"

#include <filesystem>
#include <string>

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

} // namespace params
