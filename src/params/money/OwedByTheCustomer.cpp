#include "params/money/OwedByTheCustomer.h"

#include "core/Format.h"
#include "core/AtomicFile.h"
#include "model/cards.h"
#include "model/sales.h"
#include "params/money/CompletionShift.h"
#include "params/session/SessionState.h"

#include <filesystem>

namespace params {

namespace {

constexpr const char *kOwedDetail = "owedByTheCustomer";
//! Set once a manager closed it: true when the customer paid what he owed, false when given up.
constexpr const char *kOwedCollectedDetail = "owedCollected";
//! The shift the till had open when the service proved it unpaid, and when a manager closed it
//! ("<business day>|<number>"; empty for none): a shift closed before either is uploaded as it
//! was counted then, and its figures stay so.
constexpr const char *kOwedInShiftDetail = "owedInShift";
constexpr const char *kOwedClosedInShiftDetail = "owedClosedInShift";

std::string ShiftText(const std::string &bizday, int num)
{
    return bizday.empty() || num == 0 ? std::string() : core::Format("%s|%d", bizday, num);
}

std::string OpenShiftText()
{
    const TShiftOfTill open = OpenShiftOfTill();
    return ShiftText(open.Bizday, open.Num);
}

//! A record of the entry that a shift counts: its number, its shift and the record.
struct TShiftRecordOf
{
    std::string Num;
    std::string Shift;
    const model::TROComplexType *Record = nullptr;
};

std::vector<TShiftRecordOf> ShiftRecordsOf(const TMoneyEntry &entry)
{
    std::vector<TShiftRecordOf> records;
    for (const auto &record : entry.Records) {
        const model::TROComplexType *r = record.get();
        if (const auto *replace = dynamic_cast<const model::TReplaceCard *>(r))
            records.push_back({replace->ReplaceCardFid, ShiftText(replace->ShiftTableBizday, replace->ShiftTableNum), r});
        else if (const auto *deposit = dynamic_cast<const model::TCardDeposit *>(r))
            records.push_back({deposit->DepositFid, ShiftText(deposit->ShiftTableBizday, deposit->ShiftTableNum), r});
        else if (const auto *renewal = dynamic_cast<const model::TRelatCard *>(r))
            records.push_back({renewal->RelatCardFid, ShiftText(renewal->ShiftTableBizday, renewal->ShiftTableNum), r});
        else if (const auto *log = dynamic_cast<const model::TVipCardUserLog *>(r))
            records.push_back({log->VipCardUserLogFid, ShiftText(log->ShiftTableBizday, log->ShiftTableNum), r});
        else if (const auto *bill = dynamic_cast<const model::TOtherInout *>(r))
            records.push_back({bill->OtherInoutBillNo, ShiftText(bill->OtherInoutBizday, bill->OtherInoutShiftTableNum), r});
    }
    std::erase_if(records, [](const TShiftRecordOf &record) { return record.Num.empty(); });
    return records;
}

//! Whether the till had `record`'s shift open at the moment kept in `detail` (an unknown moment,
//! of an older entry or with no shift open, counts as open: what is owed is not counted as paid).
bool ItsShiftWasOpen(const services::TJsonValue &details, const char *detail, const TShiftRecordOf &record)
{
    const auto at = details.find(detail);
    if (at == details.end() || !at->is_string() || at->get<std::string>().empty() || record.Shift.empty())
        return true;
    return at->get<std::string>() == record.Shift;
}

//! The shift kept in `detail` ("<business day>|<number>"); empty for none or an unknown one.
TShiftOfTill ShiftKept(const services::TJsonValue &details, const char *detail)
{
    const auto at = details.find(detail);
    if (at == details.end() || !at->is_string())
        return {};
    const std::string text = at->get<std::string>();
    const std::size_t bar = text.rfind('|');
    if (bar == std::string::npos || bar == 0)
        return {};
    TShiftOfTill shift;
    shift.Bizday = text.substr(0, bar);
    try {
        shift.Num = std::stoi(text.substr(bar + 1));
    } catch (const std::exception &) {
        return {};
    }
    return shift;
}

//! The owed operations among the journal files of `folder` (not its subfolders).
void CollectOwed(const std::filesystem::path &folder, TOwedIncomes &owed)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return;
    for (const auto &file : std::filesystem::directory_iterator(folder)) {
        if (!file.is_regular_file(error) || file.path().extension() != TMoneyJournal::Extension())
            continue;
        try {
            // most files are of no owed operation: only those naming the mark are decoded
            const std::optional<std::string> text = core::ReadWholeFile(file.path());
            if (!text || text->find(kOwedDetail) == std::string::npos)
                continue;
            const TMoneyEntry entry = TMoneyJournal::Decode(*text);
            if (!OwedByTheCustomer(entry))
                continue;
            const services::TJsonValue details = MoneyDetailsOf(entry);
            const auto closed = details.find(kOwedCollectedDetail);
            const bool collected = closed != details.end() && closed->is_boolean() && closed->get<bool>();
            for (const TShiftRecordOf &record : ShiftRecordsOf(entry)) {
                // what he collected after its shift closed is the cash of the shift open then
                const bool collectedInItsShift = ItsShiftWasOpen(details, kOwedClosedInShiftDetail, record);
                if (collected && !collectedInItsShift)
                    owed.CollectedLater.push_back(
                        {ShiftKept(details, kOwedClosedInShiftDetail), std::shared_ptr<const model::TROComplexType>(
                                                                           record.Record->Clone().release())});
                // its shift closed before the service proved it unpaid: uploaded as paid
                if (!ItsShiftWasOpen(details, kOwedInShiftDetail, record))
                    continue;
                TOwedIncome income;
                income.RecordNums = {record.Num};
                // closed by a manager while its shift was open: what he found; after its shift
                // closed, that shift was uploaded with it owed
                if (closed != details.end() && closed->is_boolean() && collectedInItsShift)
                    income.State = collected ? EOwedIncome::Collected : EOwedIncome::GivenUp;
                owed.InTheirShift.push_back(std::move(income));
            }
        } catch (const std::exception &e) {
            // gone meanwhile or unreadable: its operation counts as its record says
            Session().Log().LogError(core::Format("欠款操作[%s]读取失败：%s", file.path().filename().string(), e.what()));
        }
    }
}

} // namespace

void KeepOwedByTheCustomer(TMoneyEntry &entry, const TMoneyJournal &journal, const std::string &owed)
{
    services::TJsonValue details = MoneyDetailsOf(entry);
    details[kOwedDetail] = true;
    details[kOwedInShiftDetail] = OpenShiftText();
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
    // what the shift of its record counts of it from now on
    details[kOwedCollectedDetail] = collected;
    details[kOwedClosedInShiftDetail] = OpenShiftText();
    KeepMoneyDetails(entry, details);
    return TMoneyResolution::Done;
}

std::string OwedByTheCustomerGateText(const TMoneyEntry &entry, const std::string &whose, const std::string &what)
{
    const TOpenMoneyOp op = MoneyOpOf(entry);
    const double money = op.Money ? *op.Money : entry.Amount.value_or(0);
    return whose
           + core::Format("上一笔%s[%s]金额[%.2f]经核实顾客未付款，请向顾客收取%.2f元，收取后由店长核实关闭，"
                          "关闭前不能再次%s！",
                          what, entry.DocumentNum, money, money, what);
}

std::string OwedByTheCustomerFindingEffect(EHandFinding finding)
{
    return finding == EHandFinding::Moved ? "顾客已补付所欠款项：系统将按现金计入当前班次，并关闭该操作。"
                                          : "不再向顾客收取：系统将关闭该操作，记录另存备查。";
}

TOwedIncomes OwedIncomes(const TMoneyJournal &journal)
{
    TOwedIncomes owed;
    CollectOwed(journal.Folder(), owed);
    CollectOwed(journal.Folder() / kClosedByHandFolder, owed);
    return owed;
}

} // namespace params
