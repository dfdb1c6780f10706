#include "reports/shift/ShiftIncomeJournal.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/sales.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyClosing.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/rights/RightsChecks.h"

#include <exception>
#include <utility>

namespace reports {

namespace {

constexpr const char *kShiftDetail = "shift";
constexpr const char *kPayTypeDetail = "payType";
constexpr const char *kClosedOnWordDetail = "closedOnWord";

nlohmann::json DetailsOf(const params::TMoneyEntry &entry)
{
    if (entry.Details.empty())
        return nlohmann::json::object();
    nlohmann::json details = nlohmann::json::parse(entry.Details, nullptr, false);
    return details.is_object() ? details : nlohmann::json::object();
}

std::string PayNoOf(const params::TMoneyEntry &entry)
{
    return entry.PaymentRef.empty() ? entry.DocumentNum : entry.PaymentRef;
}

//! The operation as the cashier is told it: its pay number with the shift it closes beside it,
//! so that a manager can match it to the shift.
params::TOpenMoneyOp ShiftIncomeOpOf(const params::TMoneyEntry &entry)
{
    params::TOpenMoneyOp op = params::MoneyOpOf(entry);
    if (const std::optional<TShiftIncomeShift> shift = ShiftOfShiftIncome(entry))
        op.CardShown = core::Format(kShiftIncomeShiftFormat, shift->Bizday, shift->ShiftNum);
    return op;
}

//! The payment's read-back by the mode it was made in: a code the customer may still pay is
//! not believed unpaid unless the read-back closed it.
services::TPeerOutcome ReadBackShiftIncome(const params::TMoneyEntry &entry, const TShiftIncomeRecovery &recovery)
{
    const std::optional<std::string> mode = params::PayModeOf(entry);
    if (recovery.ReadBackMadeIn)
        return recovery.ReadBackMadeIn(PayNoOf(entry), mode);
    if (!recovery.ReadBack)
        return services::TPeerOutcome::Unknown("线上支付查询不可用");
    return params::WithoutClosingTheCode(recovery.ReadBack(PayNoOf(entry)), mode);
}

//! The follow-up that keeps the difference in the operation log, once.
constexpr const char *kNotCountedLoggedFollowUp = "notCountedLogged";

//! A payment found paid on a person's word proven not made by the service: the till follows the
//! service. What it cannot undo is named once (`note`, with who found it paid) after the number
//! and amount, and kept in the operation log (`memo`); `what` ends the application's log line.
params::TMoneyResolution FollowTheService(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                          const char *what, const char *memo, const char *note)
{
    const std::string by = ShiftIncomePaidFoundBy(entry);
    const double amount = entry.Amount.value_or(0.0);
    core::LogWarn(core::Format("交班现金收入[%s]金额[%.2f]由[%s]核实为已支付，支付平台核实未支付，%s", entry.DocumentNum,
                               amount, by, what));
    params::RunMoneyFollowUps(entry, &journal,
                              {{kNotCountedLoggedFollowUp, "支付结果调整记录保存失败", [&] {
                                    params::WriteRetailPosLog("支付结果调整", 0, "", amount, core::Format(memo, by), by,
                                                              PayNoOf(entry), 0, 0, 0);
                                }}});
    params::AddCompletedNote(entry, core::Format(note, by));
    return params::CompletedOnTheRoad(ShiftIncomeOpOf(entry)) ? params::TMoneyResolution::Done
                                                               : params::TMoneyResolution::Completed;
}

//! The payment the shift was closed over on a person's word proven not made: the shift's cash is
//! not counted paid online (the cash is still with the shop, the shift closed).
params::TMoneyResolution NotCountedPaidOnline(params::TMoneyEntry &entry, const params::TMoneyJournal &journal)
{
    return FollowTheService(entry, journal, "未计入线上收款", kShiftIncomeNotCountedLogFormat,
                            kShiftIncomeNotCountedNoteFormat);
}

//! Kept in an entry found paid on a manager's word once the service confirmed the payment.
constexpr const char *kPaidConfirmedDetail = "paidConfirmed";

} // namespace

bool ShiftIncomePaidOnAWordUnconfirmed(const params::TMoneyEntry &entry)
{
    return params::HandFindingOf(entry) == services::EHeld::Held && !DetailsOf(entry).value(kPaidConfirmedDetail, false);
}

namespace {

//! The same proven before its shift closed: the entry goes and the close asks for the cash again.
params::TMoneyResolution NotPaidBeforeTheClose(params::TMoneyEntry &entry, const params::TMoneyJournal &journal)
{
    return FollowTheService(entry, journal, "交班时重新收款", kShiftIncomeNotPaidLogFormat, kShiftIncomeNotPaidNoteFormat);
}

} // namespace

TShiftIncomeShift ShiftIncomeShiftOf(const model::TShiftTable &shift)
{
    return {shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum};
}

std::optional<TShiftIncomeShift> ShiftOfShiftIncome(const params::TMoneyEntry &entry)
{
    const nlohmann::json details = DetailsOf(entry);
    const auto shift = details.find(kShiftDetail);
    if (shift == details.end() || !shift->is_object())
        return std::nullopt;
    TShiftIncomeShift of;
    of.BookCode = shift->value("bookCode", std::string());
    of.BranchNum = shift->value("branchNum", 0);
    of.Bizday = shift->value("bizday", std::string());
    of.ShiftNum = shift->value("shiftNum", 0);
    return of;
}

params::TMoneyEntry NewShiftIncomeEntry(const model::TShiftTable &shift,
                                        const std::string &payNo,
                                        double amount,
                                        const std::string &payType,
                                        const std::string &time)
{
    params::TMoneyEntry entry;
    entry.Kind = kShiftIncomeJournalKind;
    entry.DocumentNum = payNo;
    entry.PaymentRef = payNo;
    entry.Stage = params::TMoneyStage::InFlight;
    entry.Peer = params::cardpeer::kOnlinePayment;
    entry.Amount = amount;
    entry.Time = time;
    nlohmann::json details = nlohmann::json::object();
    details[kShiftDetail] = {{"bookCode", shift.BookCode},
                             {"branchNum", shift.BranchNum},
                             {"bizday", shift.ShiftTableBizday},
                             {"shiftNum", shift.ShiftTableNum}};
    details[kPayTypeDetail] = payType;
    entry.Details = details.dump();
    return entry;
}

std::optional<params::TMoneyEntry> FindShiftIncomeEntry(const params::TMoneyJournal &journal,
                                                        const model::TShiftTable &shift)
{
    const TShiftIncomeShift wanted = ShiftIncomeShiftOf(shift);
    for (const auto &file : journal.FilesOf(kShiftIncomeJournalKind)) {
        params::TMoneyEntry entry;
        try {
            entry = params::TMoneyJournal::Read(file);
        } catch (const std::exception &) {
            continue;
        }
        if (ShiftOfShiftIncome(entry) == wanted)
            return entry;
    }
    return std::nullopt;
}

void KeepShiftIncomePaidOnWord(const params::TMoneyJournal &journal, params::TMoneyEntry &entry,
                               const std::string &givenBy)
{
    params::KeepFindingGivenOnTheRoad(journal, entry, params::EHandFinding::Moved, givenBy);
}

bool ShiftIncomeClosedOnWord(const params::TMoneyEntry &entry)
{
    return params::HandFindingOf(entry) == services::EHeld::Held || DetailsOf(entry).value(kClosedOnWordDetail, false);
}

std::string ShiftIncomePaidFoundBy(const params::TMoneyEntry &entry)
{
    for (const params::THandFinding &finding : params::HandFindingsOf(entry))
        if (finding.Found == services::EHeld::Held && !finding.By.empty())
            return finding.By;
    return kShiftIncomeFoundByCashier;
}

params::TMoneyResolution ResolveShiftIncomeEntry(params::TMoneyEntry &entry,
                                                 const params::TMoneyJournal &journal,
                                                 const TShiftIncomeRecovery &recovery)
{
    using params::TMoneyResolution;
    using params::TMoneyStage;
    const std::optional<TShiftIncomeShift> shift = ShiftOfShiftIncome(entry);
    const auto closed = [&]() -> std::optional<bool> {
        if (!shift)
            return true; // no shift of its own: nothing will close over it
        return recovery.ShiftClosed ? recovery.ShiftClosed(*shift) : std::nullopt;
    };
    switch (entry.Stage) {
    case TMoneyStage::Numbered:
        return TMoneyResolution::Done; // nothing went out under the number
    case TMoneyStage::Done:
    case TMoneyStage::Central:
    case TMoneyStage::Local:
    case TMoneyStage::Card:
        // found paid on a manager's word: his finding stands only until the service answers
        if (ShiftIncomePaidOnAWordUnconfirmed(entry)) {
            const services::TPeerOutcome seen = ReadBackShiftIncome(entry, recovery);
            if (seen.IsRefused()) {
                core::LogInfo(core::Format("交班现金收入[%s]核实未支付：%s", entry.DocumentNum, seen.Reason));
                const std::optional<bool> shut = closed();
                if (shut == true)
                    return NotCountedPaidOnline(entry, journal);
                if (shut == false)
                    return NotPaidBeforeTheClose(entry, journal);
                journal.Note(entry, seen.Reason);
                return TMoneyResolution::Pending;
            }
            if (!seen.IsDone()) {
                // still cannot tell: the close takes it on his word, and the service is asked again
                journal.Note(entry, seen.Reason);
                return TMoneyResolution::Pending;
            }
            nlohmann::json details = DetailsOf(entry);
            details[kPaidConfirmedDetail] = true;
            entry.Details = details.dump();
            journal.Write(entry);
        }
        // paid: kept for its shift's close, which takes it as the shift's cash
        return closed() == true ? TMoneyResolution::Done : TMoneyResolution::Pending;
    case TMoneyStage::Refused:
        // proven not paid after its shift was closed on the cashier's word (kept so by an earlier
        // version of the till): the shift's cash follows the service
        return NotCountedPaidOnline(entry, journal);
    case TMoneyStage::InFlight:
    case TMoneyStage::Unknown:
        break;
    }
    // (a manager's finding answers for a read-back that cannot tell: the closing by hand)
    const bool findingToAnswer = services::TStandInAnswer::Answering();
    const services::TPeerOutcome paid = services::WithStandIn(ReadBackShiftIncome(entry, recovery));
    if (paid.IsDone()) {
        // (taken on a manager's word, the service not answering, it is not proven)
        core::LogInfo(core::Format(findingToAnswer && !services::TStandInAnswer::Answering()
                                       ? "交班现金收入[%s]按人工核实结果已支付处理，支付平台可查询后再次核实"
                                       : "交班现金收入[%s]核实已支付",
                                   entry.DocumentNum));
        if (closed() == true)
            return params::CompletedOnTheRoad(ShiftIncomeOpOf(entry)) ? TMoneyResolution::Done
                                                                       : TMoneyResolution::Completed;
        // the shift's close is still to come: it takes this payment and starts none
        journal.Mark(entry, TMoneyStage::Done);
        params::CompletedOnTheRoad(ShiftIncomeOpOf(entry));
        return TMoneyResolution::Pending;
    }
    if (paid.IsRefused()) {
        core::LogInfo(core::Format("交班现金收入[%s]核实未支付：%s", entry.DocumentNum, paid.Reason));
        if (!ShiftIncomeClosedOnWord(entry))
            return TMoneyResolution::Done; // nothing moved; the close pays anew
        const std::optional<bool> shut = closed();
        if (shut == false)
            return TMoneyResolution::Done; // its close did not go through: it pays anew
        if (shut == true)
            return NotCountedPaidOnline(entry, journal);
        // whether the shift took the cash cannot be read: read back again
        journal.Mark(entry, TMoneyStage::Unknown);
        journal.Note(entry, paid.Reason);
        return TMoneyResolution::Pending;
    }
    journal.Note(entry, paid.Reason);
    if (entry.Stage != TMoneyStage::Unknown)
        journal.Mark(entry, TMoneyStage::Unknown);
    return TMoneyResolution::Pending;
}

std::vector<params::TOpenMoneyOp> NameShiftIncomeEntry(const params::TMoneyEntry &entry)
{
    switch (entry.Stage) {
    case params::TMoneyStage::Numbered:
    case params::TMoneyStage::Done:
    case params::TMoneyStage::Central:
    case params::TMoneyStage::Local:
    case params::TMoneyStage::Card:
        return {};
    case params::TMoneyStage::Refused: {
        // no refusal to retry on a screen: the shift went out on the cashier's word and its cash
        // is missing, which a person checks
        params::TOpenMoneyOp op = ShiftIncomeOpOf(entry);
        op.Stage = params::TMoneyStage::Unknown;
        op.Note = kShiftIncomeNotPaidNote;
        op.ReadBackByItself = false;
        return {op};
    }
    case params::TMoneyStage::InFlight:
    case params::TMoneyStage::Unknown:
        break;
    }
    params::TOpenMoneyOp op = ShiftIncomeOpOf(entry);
    // the shift went out on a person's word: who found it paid, while the service is asked
    if (params::HandFindingOf(entry) == services::EHeld::Held && op.Note.empty())
        op.Note = core::Format(kShiftIncomeFoundPaidFormat, ShiftIncomePaidFoundBy(entry));
    return {op};
}

void RegisterShiftIncomeRecovery(TShiftIncomeRecovery recovery)
{
    params::RegisterMoneyResolver(kShiftIncomeJournalKind,
                                  [recovery = std::move(recovery)](params::TMoneyEntry &entry,
                                                                   const params::TMoneyJournal &journal) {
                                      return ResolveShiftIncomeEntry(entry, journal, recovery);
                                  });
    params::RegisterMoneyOpenNamer(kShiftIncomeJournalKind, NameShiftIncomeEntry);
}

std::optional<bool> LocalShiftClosed(const TShiftIncomeShift &shift)
{
    try {
        const std::unique_ptr<model::TShiftTable> read = localdb::GetRetailShiftTableService()->ReadShiftTable(
            shift.BookCode, shift.BranchNum, shift.Bizday, shift.ShiftNum);
        return !read || read->ShiftTableClosed;
    } catch (const std::exception &error) {
        core::LogError(core::Format("交班现金收入的班次[%s-%d]无法读取：%s", shift.Bizday, shift.ShiftNum,
                                    std::string(error.what())));
        return std::nullopt;
    }
}

} // namespace reports

namespace reports {
namespace {

//! The shift's cash paid online is not taken back by the till: a finding that it was not paid
//! waits for the payment service's own read-back of the payment.
const bool kShiftIncomeWaitsRegistered = [] {
    params::RegisterNotMovedWaitsForItsReadBack(kShiftIncomeJournalKind);
    params::RegisterHandFindingEffect(kShiftIncomeJournalKind, [](const params::TMoneyEntry &, params::EHandFinding finding) {
        return finding == params::EHandFinding::Moved
                   ? std::string("按已支付处理：该笔现金收入计入其班次，交班时不再重新支付；支付平台可查询后再次核实，未支付时交班前重新收取，已交班的不计入线上收款。")
                   : std::string();
    });
    return true;
}();

} // namespace
} // namespace reports
