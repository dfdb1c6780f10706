#include "params/money/OwedByTheCustomer.h"

#include "core/Format.h"
#include "core/AtomicFile.h"
#include "model/cards.h"
#include "model/sales.h"
#include "params/session/SessionState.h"

#include <filesystem>

namespace params {

namespace {

constexpr const char *kOwedDetail = "owedByTheCustomer";
//! Set once a manager closed it: true when the customer paid what he owed, false when given up.
constexpr const char *kOwedCollectedDetail = "owedCollected";

//! The numbers of the entry's records that a shift counts.
std::vector<std::string> ShiftRecordNumsOf(const TMoneyEntry &entry)
{
    std::vector<std::string> nums;
    for (const auto &record : entry.Records) {
        const model::TROComplexType *r = record.get();
        if (const auto *replace = dynamic_cast<const model::TReplaceCard *>(r))
            nums.push_back(replace->ReplaceCardFid);
        else if (const auto *deposit = dynamic_cast<const model::TCardDeposit *>(r))
            nums.push_back(deposit->DepositFid);
        else if (const auto *renewal = dynamic_cast<const model::TRelatCard *>(r))
            nums.push_back(renewal->RelatCardFid);
        else if (const auto *log = dynamic_cast<const model::TVipCardUserLog *>(r))
            nums.push_back(log->VipCardUserLogFid);
        else if (const auto *bill = dynamic_cast<const model::TOtherInout *>(r))
            nums.push_back(bill->OtherInoutBillNo);
    }
    std::erase(nums, std::string());
    return nums;
}

//! The owed operations among the journal files of `folder` (not its subfolders).
void CollectOwed(const std::filesystem::path &folder, std::vector<TOwedIncome> &owed)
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
            TOwedIncome income;
            income.RecordNums = ShiftRecordNumsOf(entry);
            const services::TJsonValue details = MoneyDetailsOf(entry);
            if (const auto closed = details.find(kOwedCollectedDetail);
                closed != details.end() && closed->is_boolean())
                income.State = closed->get<bool>() ? EOwedIncome::Collected : EOwedIncome::GivenUp;
            if (!income.RecordNums.empty())
                owed.push_back(std::move(income));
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
    KeepMoneyDetails(entry, details);
    return TMoneyResolution::Done;
}

std::string OwedByTheCustomerFindingEffect(EHandFinding finding)
{
    return finding == EHandFinding::Moved ? "顾客已补付所欠款项：系统将关闭该操作，不再收款。"
                                          : "不再向顾客收取：系统将关闭该操作，记录另存备查。";
}

std::vector<TOwedIncome> OwedIncomes(const TMoneyJournal &journal)
{
    std::vector<TOwedIncome> owed;
    CollectOwed(journal.Folder(), owed);
    CollectOwed(journal.Folder() / kClosedByHandFolder, owed);
    return owed;
}

} // namespace params
