#include "params/money/RefundsFoundGiven.h"

#include "core/Format.h"
#include "params/session/SessionState.h"

namespace params {

namespace {

//! The member of the entry's details that marks its refund owed again.
constexpr const char *kRefundOwedAgainDetail = "refundOwedAgain";

constexpr const char *kRefundAgainUnconfirmed = "按对方结果补退款，结果未确认，待回查";

//! The number the money goes back under: the refund's own, else the operation's (a platform
//! coupon's cancel goes under the coupon that the operation names).
std::string NumberOf(const TMoneyEntry &entry)
{
    return entry.RefundNo.empty() ? entry.DocumentNum : entry.RefundNo;
}

std::string AmountText(const TMoneyEntry &entry)
{
    return core::Format("%.2f", entry.Amount ? *entry.Amount : 0.0);
}

void MarkOwedAgain(TMoneyEntry &entry, const TMoneyJournal &journal)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    if (details.value(kRefundOwedAgainDetail, false))
        return;
    details[kRefundOwedAgainDetail] = true;
    KeepMoneyDetails(entry, details);
    journal.Write(entry);
}

} // namespace

bool RefundOwedAgain(const TMoneyEntry &entry)
{
    return MoneyDetailsOf(entry).value(kRefundOwedAgainDetail, false);
}

std::optional<TMoneyResolution> RefundFoundGivenAnswered(services::EHeld answer, TMoneyEntry &entry,
                                                         const TMoneyJournal &journal, const TRefundAgain &again,
                                                         const std::string &what)
{
    const bool owed = RefundOwedAgain(entry);
    services::ILogContext &log = Session().Log();
    switch (answer) {
    case services::EHeld::Held:
        if (!owed)
            return std::nullopt;
        log.LogInfo(what + "补退款回查已退款");
        AddCompletedNote(entry, core::Format("退款单号[%s]金额[%s]已按对方结果重新退款", NumberOf(entry),
                                             AmountText(entry)));
        return TMoneyResolution::Completed;
    case services::EHeld::CannotTell:
        if (!owed)
            return std::nullopt;
        journal.Note(entry, kRefundAgainUnconfirmed);
        return TMoneyResolution::Pending;
    case services::EHeld::NotHeld:
        break;
    }
    if (!owed && !services::TFindingCheck::Living())
        return std::nullopt;
    // the records stand as the finding made them: only the money is still to go back, under the
    // refund's own number (kept before the first byte, so a stop sends it under that number again)
    MarkOwedAgain(entry, journal);
    if (!again) {
        AddCompletedNote(entry, core::Format("退款单号[%s]金额[%s]对方未退款，系统无法补退，请为顾客另行退款",
                                             NumberOf(entry), AmountText(entry)));
        log.LogError(what + "对方未退款，无法补退");
        return TMoneyResolution::Completed;
    }
    services::TPeerOutcome sent = services::TPeerOutcome::Unknown(kRefundAgainUnconfirmed);
    try {
        sent = again(entry);
    } catch (const std::exception &e) {
        sent = services::TPeerOutcome::OfFailure(e);
        if (sent.IsRefused() && !sent.NeverSent())
            sent = services::TPeerOutcome::Unknown(e.what());
    }
    if (sent.IsDone()) {
        log.LogInfo(what + "对方未退款，已按原退款单号补退款");
        AddCompletedNote(entry, core::Format("退款单号[%s]金额[%s]已按对方结果重新退款", NumberOf(entry),
                                             AmountText(entry)));
        return TMoneyResolution::Completed;
    }
    if (sent.IsUnknown() || sent.NeverSent()) {
        const std::string note = sent.Reason.empty() ? std::string(kRefundAgainUnconfirmed)
                                                     : std::string(kRefundAgainUnconfirmed) + "：" + sent.Reason;
        journal.Note(entry, note);
        log.LogWarn(what + note);
        return TMoneyResolution::Pending;
    }
    // refused: the customer's money is for a person to give back
    AddCompletedNote(entry, core::Format("退款单号[%s]金额[%s]对方未退款，补退款被拒绝[%s]，请为顾客另行退款",
                                         NumberOf(entry), AmountText(entry), sent.Reason));
    log.LogError(what + "补退款被拒绝：" + sent.Reason);
    return TMoneyResolution::Completed;
}

} // namespace params
