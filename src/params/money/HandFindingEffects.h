// What each road says of a manager's findings on its kinds, registered once per kind in one
// place: how an entry's open steps are offered for a finding, what the till will do for each
// finding (told to him before he confirms it: the payment reversed first, the record sent again
// under its number, the operation kept open until its peer can be read), and whether a finding of
// nothing moved must wait for the peer's own read-back. A person never confirms a finding without
// knowing what it moves.
#pragma once

#include "params/money/MoneyClosing.h"

#include <filesystem>
#include <functional>
#include <string>

namespace params {

//! What the till does for the finding of the entry, in the manager's words ("系统将…"); empty:
//! the road says nothing of it.
using THandFindingEffect =
    std::function<std::string(const TMoneyEntry &entry, EHandFinding finding)>;

//! The effect of a finding on the entries of one kind (a later registration replaces it).
void RegisterHandFindingEffect(const std::string &kind, THandFindingEffect effect);
void UnregisterHandFindingEffect(const std::string &kind);

//! Whether a finding of nothing moved on an entry of the kind waits for its peer's read-back: the
//! road's not-held path cannot be made true at its peer (the peer offers no reversal or cancel of
//! the call, and would book a second one sent under the same number), so on a person's word alone
//! the peer might keep what the till never records, or the customer have his money twice. Such a
//! finding is kept on the entry, marked answered, and taken by no road: the entry stays open, named
//! with it, and settles by what its read-back answers once its peer can be read. `waits` picks the
//! kind's entries it holds for (empty: every entry of the kind). A step without a read-back of its
//! own is not held: there a person's finding is the only answer. Safe from a static initializer.
using TNotMovedWaits = std::function<bool(const TMoneyEntry &entry)>;
void RegisterNotMovedWaitsForItsReadBack(const std::string &kind, TNotMovedWaits waits = {});
//! Whether a finding of nothing moved on the entry waits for its read-back. Never raises.
bool NotMovedWaitsForItsReadBack(const TMoneyEntry &entry);
//! What such a finding makes the till do, as the manager is told before and after he confirms it.
extern const char *const kNotMovedWaitsForItsReadBackText;

//! How the open steps of an entry of the kind are offered for a finding (empty: as it is named).
THandFindingSteps HandFindingStepsOf(const std::string &kind);

//! What the entry's road will do for the finding of a step that reads back by itself or not (a
//! finding of nothing moved waits only where a read-back can answer); empty when its road
//! registered nothing or its text cannot be made. Never raises.
std::string HandFindingEffectText(const TMoneyEntry &entry, EHandFinding finding, bool readsBackByItself = true);
//! What a finding of nothing paid does to an online payment of the pay number whose outcome no
//! read-back can tell: it is reversed there first, and the operation closed only once it is.
std::string PaymentReversedFirstText(const std::string &payNo);
//! The same of the journal file's entry; empty when it cannot be read. Never raises.
std::string HandFindingEffectOfFile(const std::filesystem::path &file, EHandFinding finding,
                                    bool readsBackByItself = true);
//! What each finding will make the till do on the journal file's entry, a line each
//! ("资金已发生：…"), as the manager's chooser shows it under the findings; empty when its road
//! says nothing of either. Never raises.
std::string HandFindingEffectsNote(const std::filesystem::path &file, bool readsBackByItself = true);

} // namespace params
