/*
 * Reads what one shift took in, corrects it for money customers still owe and adds it up into
 * payment totals. A profile picks a table of steps; ReadShiftRecords runs each step's query into
 * one TShiftRecords, reports its progress and then lets CountOwedIncome rewrite the records the
 * money journal names. BuildTotals works from those corrected records, so it has to come after the
 * reading. FinishShiftProgress moves the bar over its last stretch. The card counts and operation
 * log sums further down query the database by themselves and share nothing with the records.
 */
#include "reports/shift/ShiftRecords.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/payment/PaymentTypes.h"
#include "platform/ProgramDir.h"
#include "params/retail/ParamGetters.h"
#include "services/cards.h"
#include "services/cardusers.h"
#include "services/checkorder.h"
#include "services/payment.h"
#include "services/posorder.h"
#include "services/ticketsend.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>

namespace reports {

namespace {

// None marks a step that just reports progress. A new value needs its case in RunRead, and unless
// CaughtReadError gets a line for it as well, its errors go through to the caller.
enum class TRead { None, Orders, ReplaceCards, Deposits, Renewals, OtherInouts, PaidMembers, CardCoupons };

//! One step of a profile: its log line (none when null), its read and the bar positions after.
struct TStep
{
    const char *Log;
    TRead Read;
    // An initializer_list is a view, so copying a step does not copy its positions. That holds
    // here because the tables are static; a step built with a list inside a function would be left
    // pointing at a dead array.
    std::initializer_list<int> Positions;
};

// The close screen's table: each step logs its line and moves the bar.
const TStep kCloseScreenSteps[] = {
    {"开始交班数据", TRead::None, {10, 20}},
    {"统计营业数据", TRead::Orders, {30}},
    {"统计换卡数据", TRead::ReplaceCards, {40}},
    {"统计存款数据", TRead::Deposits, {50}},
    {"统计续卡数据", TRead::Renewals, {60}},
    {"统计其他收支", TRead::OtherInouts, {65}},
    {"统计付费会员", TRead::PaidMembers, {70}},
    {"统计卡售券", TRead::CardCoupons, {90}},
};
// FinishShiftProgress passes these steps to ReportStep and not to RunRead, so a read named here
// would not be carried out.
const TStep kCloseScreenFinish[] = {
    {"统计营业汇总数据", TRead::None, {100}},
    {"完成交班数据", TRead::None, {}},
};

// The reprint and the collect report read in this order and show no bar of their own.
const TStep kReprintSteps[] = {
    {nullptr, TRead::Orders, {}},      {nullptr, TRead::Deposits, {}},
    {nullptr, TRead::ReplaceCards, {}}, {nullptr, TRead::OtherInouts, {}},
    {nullptr, TRead::Renewals, {}},    {nullptr, TRead::CardCoupons, {}},
    {nullptr, TRead::PaidMembers, {}},
};

// The automatic close: the bar only, and no paid-membership logs.
const TStep kAutomaticSteps[] = {
    {nullptr, TRead::None, {10, 20}},
    {nullptr, TRead::Orders, {30}},
    {nullptr, TRead::ReplaceCards, {40}},
    {nullptr, TRead::Deposits, {50}},
    {nullptr, TRead::CardCoupons, {60}},
    {nullptr, TRead::OtherInouts, {70}},
    {nullptr, TRead::Renewals, {90}},
};
// The automatic steps stop the bar at 90; this one takes it to 100.
const TStep kAutomaticFinish[] = {
    {nullptr, TRead::None, {100}},
};

// Takes the table by reference so that its length N is deduced, and copies it into a vector, which
// gives tables of different lengths one return type.
template <std::size_t N>
std::vector<TStep> StepsOf(const TStep (&steps)[N])
{
    return {steps, steps + N};
}

// The order within a table is the order of the queries, and it decides which error is met first
// when several reads would fail.
std::vector<TStep> ReadSteps(TShiftRecordsProfile profile)
{
    switch (profile) {
    case TShiftRecordsProfile::CloseScreen:
        return StepsOf(kCloseScreenSteps);
    case TShiftRecordsProfile::Reprint:
        return StepsOf(kReprintSteps);
    case TShiftRecordsProfile::AutomaticClose:
        return StepsOf(kAutomaticSteps);
    }
    // Reached just for a value outside the enumeration: no step runs, and the records then hold
    // nothing but the shift.
    return {};
}

//! The error line of a read the profile catches; null when its error reaches the caller.
const char *CaughtReadError(TShiftRecordsProfile profile, TRead read)
{
    // Tested before the profile, so a failed coupon read is logged and passed over even in a
    // reprint, where an error of the other reads ends the whole reading.
    if (read == TRead::CardCoupons)
        return "班次[%s-%d]本地读取卡售券数据失败[%s]";
    if (profile == TShiftRecordsProfile::Reprint)
        return nullptr;
    // For the two closing profiles. Orders and replaced cards fall to the default: without them
    // the close must not go on, so their errors reach the caller.
    switch (read) {
    case TRead::Deposits:
        return "班次[%s-%d]本地读取存款数据失败[%s]";
    case TRead::Renewals:
        return "班次[%s-%d]远程读取续卡数据失败[%s]";
    case TRead::OtherInouts:
        return "班次[%s-%d]远程读取其他收支数据失败[%s]";
    case TRead::PaidMembers:
        return "班次[%s-%d]本地读取会员数据失败[%s]";
    default:
        return nullptr;
    }
}

// Called after the step's read, so a position means work already done. A read whose error was
// caught still moves the bar; one whose error gets out leaves its step unreported. The log line is
// written even when there is no progress object.
void ReportStep(const TStep &step, IShiftProgress *progress)
{
    if (step.Log != nullptr) {
        core::LogInfo(step.Log);
        if (progress)
            progress->StepLog(step.Log);
    }
    if (progress)
        for (int position : step.Positions)
            progress->StepPosition(position);
}

// Runs one query and stores its result in the matching field of `records`. Shift must be set
// beforehand, and WithOrderDetail too, because the order query depends on it.
void RunRead(TShiftRecordsProfile profile, TRead read, TShiftRecords &records)
{
    const model::TShiftTable &s = *records.Shift;
    const std::string &book = s.BookCode;
    const int branch = s.BranchNum;
    const std::string &day = s.ShiftTableBizday;
    const int num = s.ShiftTableNum;
    // Kept in a lambda so that the guarded and the unguarded call below share one switch. A field
    // is assigned after its query has returned, so a query that throws leaves the field as it was,
    // not half filled.
    auto run = [&]() {
        switch (read) {
        case TRead::None:
            break;
        case TRead::Orders:
            // The reprint uses a different query and ignores WithOrderDetail here; the closing
            // profiles pass that flag on.
            records.Orders =
                profile == TShiftRecordsProfile::Reprint
                    ? localdb::GetPOSOrderService(false)->FindByShiftTable(book, branch, day, num, true)
                    : localdb::GetPOSOrderService(false)->FindPartOrderByShiftTable(
                          book, branch, day, num, records.WithOrderDetail);
            break;
        case TRead::ReplaceCards:
            records.ReplaceCards = localdb::CreateCardUserQueryService(false)->FindReplaceCardByShiftTable(
                book, branch, day, num);
            break;
        case TRead::Deposits:
            records.Deposits =
                localdb::CreateCardDepositService(false)->FindByShiftTable(book, branch, day, num);
            break;
        case TRead::Renewals:
            records.Renewals = localdb::CreateCardUserQueryService(false)->FindRelatCardByShiftTable(
                book, branch, day, num);
            break;
        case TRead::OtherInouts:
            records.OtherInouts =
                localdb::GetOtherInoutService(false)->FindByShiftTable(book, branch, day, num);
            break;
        case TRead::PaidMembers:
            records.PaidMemberLogs =
                localdb::CreateCardUserService(false)->FindCardUserLogByShift(book, branch, day, num);
            break;
        case TRead::CardCoupons:
            records.CardCoupons =
                localdb::GetTicketSendService(false)->FindCouponDeposit(book, branch, day, num);
            break;
        }
    };
    const char *caught = CaughtReadError(profile, read);
    if (caught == nullptr) {
        run();
        return;
    }
    try {
        run();
    } catch (const std::exception &e) {
        // Each text from CaughtReadError has to take a string, an integer and a string in this
        // order: business day, shift number, error text. A text with other placeholders would not
        // fit this call.
        core::LogError(core::Format(caught, day, num, std::string(e.what())));
    }
}

//! What is owed of the record numbered `num`; none for a record of no owed operation.
const params::TOwedIncome *OwedOf(const std::vector<params::TOwedIncome> &owed, const std::string &num)
{
    // An empty number identifies no record. Without this check, a record lacking a number could
    // match an entry that lists an empty one.
    if (num.empty())
        return nullptr;
    // The first match wins. The pointer returned leads into `owed`, so it is valid just as long as
    // that vector lives unchanged.
    for (const params::TOwedIncome &income : owed)
        if (std::find(income.RecordNums.begin(), income.RecordNums.end(), num) != income.RecordNums.end())
            return &income;
    return nullptr;
}

//! Sets a record's tender, its bank account and its money as what is owed of it says.
void CountAsOwed(const params::TOwedIncome &income, std::string &tender, int &accountBankNum, double &money)
{
    // Take a record of 50 paid by some tender. Owed: it still counts 50, but under the owed tender
    // and with bank account 0. Collected: 50 under the collected tender, with that tender's
    // account. GivenUp: the tender name stays, while money and account become 0.
    switch (income.State) {
    case params::EOwedIncome::Owed:
        tender = params::kOwedTender;
        accountBankNum = 0;
        break;
    case params::EOwedIncome::Collected:
        tender = params::kCollectedTender;
        // Looked up with the tender just assigned, so the assignment has to stay above this line.
        accountBankNum = params::GetPaymentAccountBankNum(tender);
        break;
    case params::EOwedIncome::GivenUp:
        money = 0;
        accountBankNum = 0;
        break;
    }
}

//! Each record of `records` numbered by `numOf`, counted as owed where it is.
template <class TArray, class TNumOf, class TCount>
void CountOwedOf(TArray *records, const std::vector<params::TOwedIncome> &owed, TNumOf numOf, TCount count)
{
    // A null array, as left by a read that was skipped or failed, is passed over. Records without
    // a match keep what was read; matched ones are changed in place.
    for (int i = 0; records && i < records->Count(); ++i)
        if (const params::TOwedIncome *income = OwedOf(owed, numOf(*(*records)[i])))
            count(*(*records)[i], *income);
}

//! The fields of a record that say where its money was counted.
template <class TRecord>
struct TCountedAt
{
    // Pointers to members, because the record types name these fields differently: the business
    // day is OtherInoutBizday in TOtherInout and ShiftTableBizday in the other four types.
    std::string TRecord::*Tender;
    int TRecord::*AccountBankNum;
    std::string TRecord::*Bizday;
    int TRecord::*ShiftNum;
};

//! A copy of `record` of an earlier shift as `shift` counts what was collected for it: its money as
//! cash of that shift, into the till's cash account; null when it is of another kind.
template <class TRecord>
std::shared_ptr<const model::TROComplexType> CollectedAs(const model::TROComplexType &record,
                                                         const TCountedAt<TRecord> &at,
                                                         const model::TShiftTable &shift)
{
    // The cast doubles as the test of the record's type; null tells CollectedIn to try the next
    // one.
    const auto *own = dynamic_cast<const TRecord *>(&record);
    if (!own)
        return nullptr;
    // The source is const and belongs to the journal's result, so a clone is changed instead. Its
    // amount is left as recorded; tender, account, day and shift number are replaced.
    std::shared_ptr<TRecord> counted = model::CloneOf(*own);
    (*counted).*at.Tender = params::kCollectedTender;
    (*counted).*at.AccountBankNum = params::GetPaymentAccountBankNum(params::kCollectedTender);
    (*counted).*at.Bizday = shift.ShiftTableBizday;
    (*counted).*at.ShiftNum = shift.ShiftTableNum;
    return counted;
}

// Tries the five record types in turn and returns the first copy made, or null when none fits. A
// further type that can be owed needs its own attempt here and its own CountOwedOf call in
// CountOwedIncome.
std::shared_ptr<const model::TROComplexType> CollectedIn(const model::TROComplexType &record,
                                                         const model::TShiftTable &shift)
{
    using namespace model;
    if (auto counted = CollectedAs<TReplaceCard>(record,
                                                 {&TReplaceCard::ReplaceCardPaymentTypeName, &TReplaceCard::AccountBankNum,
                                                  &TReplaceCard::ShiftTableBizday, &TReplaceCard::ShiftTableNum},
                                                 shift))
        return counted;
    if (auto counted = CollectedAs<TCardDeposit>(record,
                                                 {&TCardDeposit::DepositPaymentTypeName, &TCardDeposit::AccountBankNum,
                                                  &TCardDeposit::ShiftTableBizday, &TCardDeposit::ShiftTableNum},
                                                 shift))
        return counted;
    if (auto counted = CollectedAs<TRelatCard>(record,
                                               {&TRelatCard::RelatCardPaymentTypeName, &TRelatCard::AccountBankNum,
                                                &TRelatCard::ShiftTableBizday, &TRelatCard::ShiftTableNum},
                                               shift))
        return counted;
    if (auto counted = CollectedAs<TVipCardUserLog>(record,
                                                    {&TVipCardUserLog::VipCardUserPayment, &TVipCardUserLog::AccountBankNum,
                                                     &TVipCardUserLog::ShiftTableBizday, &TVipCardUserLog::ShiftTableNum},
                                                    shift))
        return counted;
    return CollectedAs<TOtherInout>(record,
                                    {&TOtherInout::OtherInoutPaymentType, &TOtherInout::AccountBankNum,
                                     &TOtherInout::OtherInoutBizday, &TOtherInout::OtherInoutShiftTableNum},
                                    shift);
}

//! The owed operations of the journal given, or of the till's own; none when it cannot be read
//! (its records then count as they were read, as before the service answered).
params::TOwedIncomes OwedIncomesOf(const params::TMoneyJournal *journal)
{
    try {
        // With no journal passed in, one is opened on the program directory for this call. An
        // error while opening or reading it ends in the handler below, so the shift can still be
        // totalled.
        return params::OwedIncomes(journal ? *journal : params::TMoneyJournal(platform::ProgramDir()));
    } catch (const std::exception &e) {
        core::LogError(core::Format("读取顾客未付款的操作失败[%s]", std::string(e.what())));
        return {};
    }
}

} // namespace

// Works in two parts: first it adds copies of earlier shifts' records whose money was collected in
// this shift, then it corrects this shift's own records. Orders and card coupons are not touched.
// Run it once per set of records, since a second run would append the later collections again.
void CountOwedIncome(TShiftRecords &records, const params::TOwedIncomes &incomes)
{
    if (incomes.Empty())
        return;
    // Without a shift there is nothing to compare with, so this part is skipped. An entry counts
    // when both its business day and its shift number match: money collected in shift 3 for a
    // record of shift 2 is added when shift 3 is read, not when shift 2 is.
    if (records.Shift)
        for (const params::TCollectedInALaterShift &collected : incomes.CollectedLater)
            if (collected.Record && collected.Shift.Bizday == records.Shift->ShiftTableBizday
                && collected.Shift.Num == records.Shift->ShiftTableNum)
                if (auto counted = CollectedIn(*collected.Record, *records.Shift))
                    records.CollectedLater.push_back(std::move(counted));
    const std::vector<params::TOwedIncome> &owed = incomes.InTheirShift;
    CountOwedOf(records.ReplaceCards.get(), owed, [](const model::TReplaceCard &r) { return r.ReplaceCardFid; },
                [](model::TReplaceCard &r, const params::TOwedIncome &income) {
                    CountAsOwed(income, r.ReplaceCardPaymentTypeName, r.AccountBankNum, r.ReplaceCardMoney);
                });
    // a deposit's value stays on the card: only what was paid for it is owed
    CountOwedOf(records.Deposits.get(), owed, [](const model::TCardDeposit &d) { return d.DepositFid; },
                [](model::TCardDeposit &d, const params::TOwedIncome &income) {
                    CountAsOwed(income, d.DepositPaymentTypeName, d.AccountBankNum, d.DepositCash);
                });
    CountOwedOf(records.Renewals.get(), owed, [](const model::TRelatCard &r) { return r.RelatCardFid; },
                [](model::TRelatCard &r, const params::TOwedIncome &income) {
                    CountAsOwed(income, r.RelatCardPaymentTypeName, r.AccountBankNum, r.RelatCardMoney);
                });
    // Matched by bill number, where the other four types are matched by their Fid field.
    CountOwedOf(records.OtherInouts.get(), owed, [](const model::TOtherInout &b) { return b.OtherInoutBillNo; },
                [](model::TOtherInout &b, const params::TOwedIncome &income) {
                    CountAsOwed(income, b.OtherInoutPaymentType, b.AccountBankNum, b.OtherInoutMoney);
                });
    CountOwedOf(records.PaidMemberLogs.get(), owed, [](const model::TVipCardUserLog &l) { return l.VipCardUserLogFid; },
                [](model::TVipCardUserLog &l, const params::TOwedIncome &income) {
                    CountAsOwed(income, l.VipCardUserPayment, l.AccountBankNum, l.VipCardUserMoney);
                });
}

// Returns records that own a copy of the shift, already corrected for owed money. `progress` may
// be null; a null `journal` means the till's own.
TShiftRecords ReadShiftRecords(TShiftRecordsProfile profile,
                               const model::TShiftTable &shift,
                               bool withOrderDetail,
                               IShiftProgress *progress,
                               const params::TMoneyJournal *journal)
{
    TShiftRecords records;
    // Clone returns an owning pointer to a base type; release hands the object over to the
    // records. This comes before the loop because RunRead dereferences Shift.
    records.Shift.reset(static_cast<model::TShiftTable *>(shift.Clone().release()));
    // True for a reprint, the caller's choice for the close screen, false for the automatic close
    // whatever the caller passes. BuildTotals reads it again to decide whether the orders' items
    // are checked.
    records.WithOrderDetail = profile == TShiftRecordsProfile::Reprint ||
                              (profile == TShiftRecordsProfile::CloseScreen && withOrderDetail);
    for (const TStep &step : ReadSteps(profile)) {
        RunRead(profile, step.Read, records);
        ReportStep(step, progress);
    }
    // Has to follow the loop, because it edits the arrays the reads have filled.
    CountOwedIncome(records, OwedIncomesOf(journal));
    return records;
}

// Separate from ReadShiftRecords, which leaves the bar at 90 in both closing profiles, so the
// caller decides when 100 is shown. A reprint reports nothing here.
void FinishShiftProgress(TShiftRecordsProfile profile, IShiftProgress *progress)
{
    if (profile == TShiftRecordsProfile::CloseScreen)
        for (const TStep &step : kCloseScreenFinish)
            ReportStep(step, progress);
    else if (profile == TShiftRecordsProfile::AutomaticClose)
        for (const TStep &step : kAutomaticFinish)
            ReportStep(step, progress);
}

// Requires records.Shift to be set, as ReadShiftRecords does. The caller owns the returned total.
std::unique_ptr<TPaymentTotal> BuildTotals(TShiftRecordsProfile profile,
                                           const TShiftRecords &records,
                                           const IItemLookup *items)
{
    // Static, so that the default lookup still exists after this function returns the total that
    // was given its address.
    static const TCachedItemLookup cached;
    auto total = std::make_unique<TPaymentTotal>(*records.Shift, items ? items : &cached);
    // AddOrders takes a reference while the other calls take pointers, so missing orders are
    // replaced by an empty array.
    const model::TPosOrderArray empty;
    const model::TPosOrderArray &orders = records.Orders ? *records.Orders : empty;
    const bool checkItems = records.WithOrderDetail;
    // Both branches add the same eight groups and differ just in order, the reprint starting with
    // deposits and the closes with orders. A new group has to go into both, or the reprinted
    // totals will differ from those of the close.
    if (profile == TShiftRecordsProfile::Reprint) {
        total->AddDeposits(records.Deposits.get());
        total->AddOrders(orders, checkItems);
        total->AddReplaceCards(records.ReplaceCards.get());
        total->AddOtherInouts(records.OtherInouts.get());
        total->AddRenewals(records.Renewals.get());
        total->AddCardCoupons(records.CardCoupons.get());
        total->AddPaidMemberLogs(records.PaidMemberLogs.get());
        total->AddCollectedLater(records.CollectedLater);
    } else {
        total->AddOrders(orders, checkItems);
        total->AddDeposits(records.Deposits.get());
        total->AddRenewals(records.Renewals.get());
        total->AddOtherInouts(records.OtherInouts.get());
        total->AddReplaceCards(records.ReplaceCards.get());
        total->AddCardCoupons(records.CardCoupons.get());
        total->AddPaidMemberLogs(records.PaidMemberLogs.get());
        total->AddCollectedLater(records.CollectedLater);
    }
    return total;
}

// Counts the shift's card user log entries by operation name. The two names are search values
// handed to the query, so they must stay equal to what the log stores.
TIssuedAndRecycled IssuedAndRecycledCounts(const model::TShiftTable &shift)
{
    auto service = localdb::CreateCardUserQueryService(false);
    TIssuedAndRecycled counts;
    counts.Issued = service->CountCardUserLogByShiftTable(shift.BookCode, shift.BranchNum,
                                                          shift.ShiftTableBizday, shift.ShiftTableNum,
                                                          "发卡");
    counts.Recycled = service->CountCardUserLogByShiftTable(shift.BookCode, shift.BranchNum,
                                                            shift.ShiftTableBizday,
                                                            shift.ShiftTableNum, "回收");
    return counts;
}

// Asks for one summed row per operation name and takes the count from its item number field and
// the amount from its money field.
TOperationLogSums OperationLogSums(const model::TShiftTable &shift)
{
    auto service = localdb::GetPaymentService(false);
    TOperationLogSums sums;
    auto deleted = service->SumShiftPosLogs(&shift, "删除");
    sums.DeleteCount = deleted->RetailPosLogItemNum;
    sums.DeleteAmount = deleted->RetailPosLogMoney;
    auto cancelled = service->SumShiftPosLogs(&shift, "整单取消");
    sums.CancelCount = cancelled->RetailPosLogItemNum;
    sums.CancelAmount = cancelled->RetailPosLogMoney;
    return sums;
}

bool TCachedItemLookup::HasItem(int itemNum) const
{
    return params::FindPosItemByNum(itemNum) != nullptr;
}

std::vector<std::string> TConfiguredPaymentTypeNames::PaymentTypeNames() const
{
    std::vector<std::string> names;
    // The list may be null, in which case no names are returned. Otherwise the names keep the
    // configured order, and duplicates are not removed.
    auto types = params::GetPosPaymentTypeParams();
    for (int i = 0; types && i < types->Count(); ++i)
        names.push_back((*types)[i]->PaymentTypeName);
    return names;
}

} // namespace reports
