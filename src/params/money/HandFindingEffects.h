// What the till will do for each finding a manager may give of an open operation, told to him
// before he confirms it: each road that answers a finding in its own way says so for its kinds
// (the payment reversed first, the record sent again under its number, the operation kept open
// until its peer can be read), so a person never confirms a finding without knowing what it
// moves.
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

//! What the entry's road will do for the finding; empty when its road registered nothing or its
//! text cannot be made. Never raises.
std::string HandFindingEffectText(const TMoneyEntry &entry, EHandFinding finding);
//! What a finding of nothing paid does to an online payment of the pay number whose outcome no
//! read-back can tell: it is reversed there first, and the operation closed only once it is.
std::string PaymentReversedFirstText(const std::string &payNo);
//! The same of the journal file's entry; empty when it cannot be read. Never raises.
std::string HandFindingEffectOfFile(const std::filesystem::path &file, EHandFinding finding);
//! What each finding will make the till do on the journal file's entry, a line each
//! ("资金已发生：…"), as the manager's chooser shows it under the findings; empty when its road
//! says nothing of either. Never raises.
std::string HandFindingEffectsNote(const std::filesystem::path &file);

} // namespace params
