#include "params/money/OwedByTheCustomer.h"

#include "core/Format.h"
#include "params/session/SessionState.h"

namespace params {

namespace {

constexpr const char *kOwedDetail = "owedByTheCustomer";

} // namespace

void KeepOwedByTheCustomer(TMoneyEntry &entry, const TMoneyJournal &journal, const std::string &owed)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    details[kOwedDetail] = true;
    // what the login names after the operation's line, and what the check says it did
    details[kCompletedNoteDetail] = owed;
    KeepMoneyDetails(entry, details);
    Session().Log().LogError(core::Format("[%s][%s]%s", entry.Kind, entry.DocumentNum, owed));
    NoteCheckedByHand(entry, journal, owed);
}

bool OwedByTheCustomer(const TMoneyEntry &entry)
{
    if (entry.Details.find(kOwedDetail) == std::string::npos)
        return false;
    const services::TJsonValue details = MoneyDetailsOf(entry);
    const auto mark = details.find(kOwedDetail);
    return mark != details.end() && mark->is_boolean() && mark->get<bool>();
}

std::optional<TMoneyResolution> ResolveOwedByTheCustomer(TMoneyEntry &entry)
{
    if (!OwedByTheCustomer(entry))
        return std::nullopt;
    // only a person settles it: his finding, where one is given, is the answer
    if (!services::TStandInAnswer::Answering())
        return TMoneyResolution::Pending;
    const services::EHeld found = services::TStandInAnswer::For(services::EHeld::CannotTell);
    if (found == services::EHeld::CannotTell)
        return TMoneyResolution::Pending;
    const bool collected = found == services::EHeld::Held;
    const std::string closed = collected ? "顾客已补付，已核实关闭。" : "未向顾客收取，已核实关闭。";
    Session().Log().LogWarn(core::Format("[%s][%s]%s", entry.Kind, entry.DocumentNum, closed));
    // what he is told is what was done now, not what was owed
    services::TJsonValue details = MoneyDetailsOf(entry);
    details[kCompletedNoteDetail] = closed;
    KeepMoneyDetails(entry, details);
    return TMoneyResolution::Done;
}

std::string OwedByTheCustomerFindingEffect(EHandFinding finding)
{
    return finding == EHandFinding::Moved ? "顾客已补付所欠款项：系统将关闭该操作，不再收款。"
                                          : "不再向顾客收取：系统将关闭该操作，记录另存备查。";
}

} // namespace params
