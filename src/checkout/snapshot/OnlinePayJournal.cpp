/*
 * Keeps online payments as entries of the money journal, filed by pay number, with the order
 * number, counters and flags held as JSON in the entry's Details. The methods read the files anew,
 * change a record and write it back, so each call sees what earlier calls left on disk. A payment
 * starts in flight with Sent, takes its result from MarkOutcome and goes with its order in
 * ForgetOrder; SetAppeal turns an order's latest entry Unknown until ClearAppeal removes it.
 * GiveUp sets a payment apart from its order, so those calls pass it by until Close removes it or
 * CloseForRefundByHand marks it closed. AdoptOlderFiles feeds the older text files through Sent
 * and SetAppeal.
 */
#include "checkout/snapshot/OnlinePayJournal.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "model/sales.h"
#include "params/payment/OnlinePayQueries.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace checkout {

// Accepts 1 to 64 ASCII letters, digits, '-' or '_'. Dots, slashes and spaces fail, which matters
// because the numbers become part of file names: "1001-2" passes, "a/b" does not.
bool IsPlainKey(const std::string &name)
{
    if (name.empty() || name.size() > 64)
        return false;
    // The ranges are compared directly rather than with isalnum, so the result does not depend on
    // the locale and bytes of multi-byte text are refused.
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '-'
               || ch == '_';
    });
}

namespace {

constexpr const char *kOnlinePayPeer = "online payment";
constexpr const char *kOnlinePayTimeFormat = "yyyy-mm-dd hh:nn:ss";
constexpr const char *kOnlinePayKindText = "线上支付";
constexpr const char *kOlderPayNosExtension = ".paynos";
constexpr const char *kOlderAppealFile = "pending.appeal";

//! One entry of the kind as this journal reads it.
struct OnlinePayRecord
{
    // Entry is what gets written. The fields after Details are copies taken by RecordOf, so
    // changing one of them changes nothing on disk; a lasting change goes into Details, followed
    // by KeepDetails.
    params::TMoneyEntry Entry;
    nlohmann::json Details;
    std::string OrderNo;
    // Position among the payments sent for the same order, counted from 1; 0 for an appeal-only
    // entry and for a payment given up without ever being recorded as sent.
    long long Seq = 0;
    // Rank among the appeals of all orders, not a clock time; 0 when SetAppeal never marked the
    // entry.
    long long AppealAt = 0;
    bool GivenUp = false;
    //! A given-up payment closed for a refund by hand: kept as the record of what was told.
    bool Closed = false;
    //! An appeal of an order no payment number was recorded for: no pay number of its own.
    bool AppealOnly = false;

    // The stage alone does not decide it: GiveUp also writes Unknown, and without the flag a
    // given-up payment would be appealed again with its order.
    bool WaitsForAppeal() const { return !GivenUp && Entry.Stage == params::TMoneyStage::Unknown; }
};

// A missing field, a string or a fraction reads as 0, so older or damaged entries need no special
// case in the callers.
long long NumberIn(const nlohmann::json &details, const char *name)
{
    const auto it = details.find(name);
    return it != details.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

std::string TextIn(const nlohmann::json &details, const char *name)
{
    const auto it = details.find(name);
    return it != details.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Never fails on bad Details: the record then has no order number, Seq 0 and all flags false,
// while the stage and amount in the entry stay usable.
OnlinePayRecord RecordOf(params::TMoneyEntry entry)
{
    OnlinePayRecord record;
    // With exceptions off, text that does not parse yields a discarded value, which the object
    // check below replaces with an empty object.
    record.Details = entry.Details.empty() ? nlohmann::json::object() : nlohmann::json::parse(entry.Details, nullptr, false);
    if (!record.Details.is_object())
        record.Details = nlohmann::json::object();
    record.OrderNo = TextIn(record.Details, "orderNo");
    record.Seq = NumberIn(record.Details, "seq");
    record.AppealAt = NumberIn(record.Details, "appealAt");
    // Each flag counts only as a JSON true; a missing field, 1 or "true" reads as false.
    const auto givenUp = record.Details.find("givenUp");
    record.GivenUp = givenUp != record.Details.end() && givenUp->is_boolean() && givenUp->get<bool>();
    const auto closed = record.Details.find("closed");
    record.Closed = closed != record.Details.end() && closed->is_boolean() && closed->get<bool>();
    const auto appealOnly = record.Details.find("appealOnly");
    record.AppealOnly = appealOnly != record.Details.end() && appealOnly->is_boolean() && appealOnly->get<bool>();
    // Moved last, because the Details text is parsed out of `entry` above.
    record.Entry = std::move(entry);
    return record;
}

// Has to run after the last change to Details and before the write, or the change is lost. Bytes
// that are not valid UTF-8 are replaced, where the default handling would throw and leave the
// payment unrecorded.
void KeepDetails(OnlinePayRecord &record)
{
    record.Entry.Details = record.Details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

//! Every readable entry of the kind, oldest name first; an unreadable one is moved to "bad/".
std::vector<OnlinePayRecord> ReadRecords(const params::TMoneyJournal &journal)
{
    std::vector<OnlinePayRecord> records;
    for (const fs::path &file : journal.FilesOf(OnlinePayJournal::kKind)) {
        // The try sits inside the loop, so one unreadable file does not hide the payments after
        // it. If it cannot be moved away either, that is logged and the next read meets it again.
        try {
            records.push_back(RecordOf(params::TMoneyJournal::Read(file)));
        } catch (const std::exception &e) {
            core::LogError("线上支付记录无法读取，已移到bad：" + file.filename().string() + " " + e.what());
            try {
                (void)journal.MoveToBad(file);
            } catch (const std::exception &moveError) {
                core::LogError(std::string("线上支付记录移到bad失败：") + moveError.what());
            }
        }
    }
    return records;
}

// Empty for an empty number or when there is no such file. Unlike ReadRecords, it lets a read
// failure through to the caller and leaves the file in place; IsGivenUp relies on that difference.
std::optional<OnlinePayRecord> ReadRecord(const params::TMoneyJournal &journal, const std::string &payNo)
{
    const fs::path file = journal.FileOf(OnlinePayJournal::kKind, payNo);
    std::error_code ec;
    if (payNo.empty() || !fs::is_regular_file(file, ec))
        return std::nullopt;
    return RecordOf(params::TMoneyJournal::Read(file));
}

// The pay number serves both as the document number, under which ReadRecord finds the file, and as
// the payment reference. The time is that of this call, so an entry rebuilt by GiveUp carries the
// moment of giving up.
params::TMoneyEntry NewEntry(const std::string &payNo, params::TMoneyStage stage, std::optional<double> amount)
{
    params::TMoneyEntry entry;
    entry.Kind = OnlinePayJournal::kKind;
    entry.DocumentNum = payNo;
    entry.Stage = stage;
    entry.PaymentRef = payNo;
    entry.Peer = kOnlinePayPeer;
    entry.Amount = amount;
    entry.KindText = kOnlinePayKindText;
    entry.Time = core::FormatDateTime(kOnlinePayTimeFormat, core::Now());
    return entry;
}

//! The given-up payment of a record; false for one that is not given up.
bool GivenUpOf(const OnlinePayRecord &record, GivenUpOnlinePayment &payment)
{
    // Closed payments are refused too, which keeps them out of GivenUp; ClosedForRefundByHand
    // works around this on its own copy.
    if (!record.GivenUp || record.Closed || record.Entry.DocumentNum.empty())
        return false;
    payment.PayNo = record.Entry.DocumentNum;
    payment.OrderNo = record.OrderNo;
    payment.Amount = record.Entry.Amount.value_or(0);
    payment.SystemBookCode = TextIn(record.Details, "systemBookCode");
    // Clamped before the cast so that a value beyond int cannot wrap: -5 becomes 0 and 5000000000
    // becomes 1073741824.
    payment.BranchNum = static_cast<int>(std::clamp<long long>(NumberIn(record.Details, "branchNum"), 0, 1 << 30));
    payment.Operator = TextIn(record.Details, "operator");
    payment.Time = record.Entry.Time;
    const auto noReversal = record.Details.find("noReversal");
    // Only the exception is stored, so an entry without the field counts as reversible.
    payment.Reversible = !(noReversal != record.Details.end() && noReversal->is_boolean() && noReversal->get<bool>());
    payment.PayMode = params::PayModeOf(record.Entry);
    return true;
}

//! The numbers of an older file, one a line; false when a line is no number (the file is then
//! not taken as it is).
bool OlderNumbersOf(const std::string &text, std::vector<std::string> &numbers)
{
    bool whole = true;
    std::string line;
    // The added line end closes a last line that has none. "A1\r\nB 2\nA1" gives just A1 and
    // returns false: the empty line between \r and \n is skipped, "B 2" holds a space and the
    // second A1 is a duplicate.
    for (const char ch : text + "\n") {
        if (ch != '\r' && ch != '\n') {
            line += ch;
            continue;
        }
        if (IsPlainKey(line)) {
            if (std::find(numbers.begin(), numbers.end(), line) == numbers.end())
                numbers.push_back(line);
        } else if (!line.empty()) {
            whole = false;
        }
        line.clear();
    }
    return whole;
}

} // namespace

OnlinePayJournal::OnlinePayJournal(const fs::path &programDir)
    : m_journal(programDir)
{}

// Has to succeed before the number can be found again by PayNos or appealed. Repeating a number
// already recorded returns true and writes nothing, so its first amount, pay mode and place in the
// order stay.
bool OnlinePayJournal::Sent(const std::string &orderNo, const std::string &payNo, std::optional<double> amount,
                            std::string &error, const std::optional<std::string> &payMode) const
{
    if (!IsPlainKey(orderNo) || !IsPlainKey(payNo)) {
        error = "单据号[" + orderNo + "]支付单号[" + payNo + "]不能记录";
        return false;
    }
    try {
        long long seq = 0;
        std::optional<OnlinePayRecord> appealOnly;
        // One pass answers two questions: whether the number is already on file, and the highest
        // Seq of the order. With payments 1 and 2 recorded, the new one gets 3.
        for (OnlinePayRecord &record : ReadRecords(m_journal)) {
            if (record.Entry.DocumentNum == payNo && !record.AppealOnly)
                return true;
            if (record.Entry.DocumentNum == payNo)
                appealOnly = std::move(record);
            else if (record.OrderNo == orderNo && !record.AppealOnly)
                seq = std::max(seq, record.Seq);
        }
        OnlinePayRecord record;
        if (appealOnly) {
            // the order's appeal under the same number: it becomes the payment's entry
            record = std::move(*appealOnly);
            // Only the flag goes. The Unknown stage and the appeal rank stay, so the order goes on
            // waiting for its appeal, now with a pay number that PayNos returns.
            record.Details.erase("appealOnly");
            if (!record.Entry.Amount)
                record.Entry.Amount = amount;
        } else {
            record.Entry = NewEntry(payNo, params::TMoneyStage::InFlight, amount);
            record.Details = {{"orderNo", orderNo}};
        }
        record.Details["seq"] = seq + 1;
        // Comes before the pay mode is kept, because it replaces the entry's Details text as a
        // whole and would drop anything put there earlier.
        KeepDetails(record);
        // read back by the kind it is paid in, whatever the till's kind is by then
        if (payMode)
            params::KeepPayMode(record.Entry, *payMode);
        m_journal.Write(record.Entry);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        core::LogError("支付单号记录失败：" + orderNo + " " + error);
        return false;
    }
}

std::optional<std::string> OnlinePayJournal::PayModeOf(const std::string &payNo) const
{
    return params::SalePayModeOf(m_journal, payNo);
}

// The pay numbers of the order in the order they were sent. Given-up and closed payments are
// included; appeal-only entries are not, since their number was never sent as a payment.
std::vector<std::string> OnlinePayJournal::PayNos(const std::string &orderNo) const
{
    std::vector<OnlinePayRecord> records = ReadRecords(m_journal);
    // Stable, so that entries with the same Seq keep the order of their files.
    std::stable_sort(records.begin(), records.end(),
                     [](const OnlinePayRecord &a, const OnlinePayRecord &b) { return a.Seq < b.Seq; });
    std::vector<std::string> numbers;
    for (const OnlinePayRecord &record : records)
        if (record.OrderNo == orderNo && !record.AppealOnly)
            numbers.push_back(record.Entry.DocumentNum);
    return numbers;
}

// Drops the order's entries, waiting appeals included, but keeps given-up payments: their money
// still has to be dealt with after the order is gone.
void OnlinePayJournal::ForgetOrder(const std::string &orderNo) const
{
    bool removed = false;
    for (const OnlinePayRecord &record : ReadRecords(m_journal)) {
        if (record.OrderNo != orderNo || record.GivenUp)
            continue;
        try {
            // The removal stands before the `||` on purpose: with `removed` first,
            // short-circuiting would skip every removal after the first success. The folder is
            // synced once at the end instead of per file.
            removed = m_journal.RemoveUnsynced(record.Entry) || removed;
        } catch (const std::exception &e) {
            core::LogError(core::Format("线上支付记录%s删除失败：%s", record.Entry.DocumentNum, e.what()));
        }
    }
    if (removed)
        m_journal.SyncFolder();
}

// Does nothing for an unknown number or a given-up payment, whose stage belongs to GiveUp and
// CloseForRefundByHand. Marking Unknown here makes the order wait for an appeal without SetAppeal;
// its rank is then 0, so AppealOrderNos lists it ahead of the ranked ones.
void OnlinePayJournal::MarkOutcome(const std::string &payNo, params::TMoneyStage stage) const
{
    try {
        std::optional<OnlinePayRecord> record = ReadRecord(m_journal, payNo);
        if (record && !record->GivenUp)
            m_journal.Mark(record->Entry, stage);
    } catch (const std::exception &e) {
        core::LogError(core::Format("线上支付记录%s更新失败：%s", payNo, e.what()));
    }
}

// The orders waiting for an appeal, earliest first. An order with several waiting entries appears
// once, at the place of its earliest.
std::vector<std::string> OnlinePayJournal::AppealOrderNos() const
{
    std::vector<OnlinePayRecord> records = ReadRecords(m_journal);
    std::stable_sort(records.begin(), records.end(),
                     [](const OnlinePayRecord &a, const OnlinePayRecord &b) { return a.AppealAt < b.AppealAt; });
    std::vector<std::string> orderNos;
    for (const OnlinePayRecord &record : records)
        if (record.WaitsForAppeal() && !record.OrderNo.empty()
            && std::find(orderNos.begin(), orderNos.end(), record.OrderNo) == orderNos.end())
            orderNos.push_back(record.OrderNo);
    return orderNos;
}

// Marks the order as waiting for an appeal, on its latest payment that is not given up. If it
// already waits, nothing is written, so a repeated call keeps its place in the queue and its
// amount.
bool OnlinePayJournal::SetAppeal(const std::string &orderNo, std::optional<double> amount, std::string &error) const
{
    if (orderNo.empty())
        return true;
    try {
        std::vector<OnlinePayRecord> records = ReadRecords(m_journal);
        long long appealAt = 0;
        OnlinePayRecord *latest = nullptr;
        bool ownNumberGivenUp = false;
        for (OnlinePayRecord &record : records) {
            // Taken over all orders, before the filter below, so the new rank is higher than every
            // one on file: with ranks 2 and 4 present, the next is 5.
            appealAt = std::max(appealAt, record.AppealAt);
            if (record.OrderNo != orderNo)
                continue;
            if (record.WaitsForAppeal())
                return true;
            if (record.GivenUp) {
                // Remembered because an entry written under the order's number would replace that
                // payment's file. For an order A7 whose own number was given up, the appeal is
                // filed as A7_appeal.
                ownNumberGivenUp = ownNumberGivenUp || record.Entry.DocumentNum == orderNo;
                continue;
            }
            if (!record.AppealOnly && (!latest || record.Seq > latest->Seq))
                latest = &record;
        }
        OnlinePayRecord marked;
        if (latest) {
            // `latest` points into `records`, so that vector must stay alive and unchanged up to
            // here; nothing reads it afterwards.
            marked = std::move(*latest);
        } else {
            // no payment recorded for it: the appeal is an entry of its own under the order's
            // number (beside it when that number is a payment given up)
            marked.Entry = NewEntry(ownNumberGivenUp ? orderNo + "_appeal" : orderNo, params::TMoneyStage::Unknown,
                                    amount);
            // The order number is kept in Details because the document number may carry the
            // suffix, and the lookups by order compare this field.
            marked.Details = {{"orderNo", orderNo}, {"seq", 0}, {"appealOnly", true}};
        }
        marked.Entry.Stage = params::TMoneyStage::Unknown;
        // An amount recorded when the payment was sent wins; the caller's only fills a gap.
        if (!marked.Entry.Amount)
            marked.Entry.Amount = amount;
        marked.Details["appealAt"] = appealAt + 1;
        KeepDetails(marked);
        m_journal.Write(marked.Entry);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

// Removes the whole waiting entry, not just its mark, so PayNos no longer returns that number.
// Entries of the order in another stage and given-up payments stay.
void OnlinePayJournal::ClearAppeal(const std::string &orderNo) const
{
    bool removed = false;
    for (const OnlinePayRecord &record : ReadRecords(m_journal)) {
        if (record.OrderNo != orderNo || !record.WaitsForAppeal())
            continue;
        try {
            removed = m_journal.RemoveUnsynced(record.Entry) || removed;
        } catch (const std::exception &e) {
            core::LogError(core::Format("待申述单号清除失败：%s %s", orderNo, e.what()));
        }
    }
    if (removed)
        m_journal.SyncFolder();
}

// Turns the payment into one that no longer belongs to its order's appeal, whether or not it was
// recorded as sent. False leaves it not given up, also when an existing file of the number cannot
// be read.
bool OnlinePayJournal::GiveUp(const model::TPosOrder &order, const std::string &orderNo, const std::string &payNo,
                              double amount, std::string &error, bool reversible) const
{
    try {
        OnlinePayRecord record;
        // Starting from the sent record keeps its Seq and other details, so the payment holds its
        // place in PayNos.
        if (std::optional<OnlinePayRecord> sent = ReadRecord(m_journal, payNo))
            record = std::move(*sent);
        else
            record.Details = {{"seq", 0}};
        // The entry itself is built anew: the amount and the time are those of giving up, and an
        // earlier error text does not carry over.
        record.Entry = NewEntry(payNo, params::TMoneyStage::Unknown, amount);
        record.Entry.KindText = kGivenUpText;
        record.Details["orderNo"] = orderNo;
        record.Details["givenUp"] = true;
        // an appeal kept under the number becomes the payment given up
        record.Details.erase("appealOnly");
        // These three fields are what OrderOfGivenUp needs to rebuild an order once the original
        // is gone.
        record.Details["systemBookCode"] = order.SystemBookCode;
        record.Details["branchNum"] = order.BranchNum;
        record.Details["operator"] = order.OrderOperator;
        record.Details.erase("appealAt");
        // Both branches are needed: a payment given up again as reversible must lose the mark left
        // by an earlier call.
        if (reversible)
            record.Details.erase("noReversal");
        else
            record.Details["noReversal"] = true;
        KeepDetails(record);
        m_journal.Write(record.Entry);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        core::LogError(core::Format("已放弃的线上支付%s记录失败：%s", payNo, error));
        return false;
    }
}

std::vector<GivenUpOnlinePayment> OnlinePayJournal::GivenUp() const
{
    std::vector<GivenUpOnlinePayment> open;
    for (const OnlinePayRecord &record : ReadRecords(m_journal)) {
        GivenUpOnlinePayment payment;
        if (GivenUpOf(record, payment))
            open.push_back(std::move(payment));
    }
    return open;
}

// Payments still in flight whose order does not wait for an appeal.
std::vector<GivenUpOnlinePayment> OnlinePayJournal::LeftInFlight() const
{
    const std::vector<OnlinePayRecord> records = ReadRecords(m_journal);
    // Collected in a pass of its own, because the waiting entry may come after the one it
    // excludes: with P1 in flight and P2 Unknown for the same order, P1 is left out, whichever
    // file is read first.
    std::vector<std::string> waiting;
    for (const OnlinePayRecord &record : records)
        if (record.WaitsForAppeal())
            waiting.push_back(record.OrderNo);
    std::vector<GivenUpOnlinePayment> left;
    for (const OnlinePayRecord &record : records) {
        if (record.GivenUp || record.AppealOnly || record.Entry.Stage != params::TMoneyStage::InFlight
            || record.Entry.DocumentNum.empty()
            || std::find(waiting.begin(), waiting.end(), record.OrderNo) != waiting.end())
            continue;
        // Only these four fields are filled; the book code, branch and operator are recorded by
        // GiveUp and do not exist for such a payment yet.
        GivenUpOnlinePayment payment;
        payment.PayNo = record.Entry.DocumentNum;
        payment.OrderNo = record.OrderNo;
        payment.Amount = record.Entry.Amount.value_or(0);
        payment.Time = record.Entry.Time;
        left.push_back(std::move(payment));
    }
    return left;
}

std::vector<std::string> OnlinePayJournal::BadFiles() const
{
    std::vector<std::string> names;
    // The prefix picks this kind's files out of the folder; AdoptOlderFiles gives it to the older
    // files it sets aside, for the same reason.
    const std::string prefix = std::string(kKind) + "-";
    std::error_code ec;
    // Without a "bad" folder the error code is set and the list stays empty; nothing is thrown.
    for (fs::directory_iterator it(m_journal.Folder() / "bad", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool OnlinePayJournal::IsGivenUp(const std::string &payNo) const
{
    try {
        const std::optional<OnlinePayRecord> record = ReadRecord(m_journal, payNo);
        return record && record->GivenUp;
    } catch (const std::exception &) {
        // a file of the number that cannot be read: its money is not the order's either
        return true;
    }
}

// For a given-up payment this is the time of giving up, as GiveUp renews it. Empty when there is
// no entry or it cannot be read.
std::string OnlinePayJournal::SentAt(const std::string &payNo) const
{
    try {
        const std::optional<OnlinePayRecord> record = ReadRecord(m_journal, payNo);
        return record ? record->Entry.Time : std::string();
    } catch (const std::exception &) {
        return {};
    }
}

// Names the entry by kind and number alone, without reading it first, so damaged contents do not
// get in the way.
void OnlinePayJournal::Close(const std::string &payNo) const
{
    params::TMoneyEntry entry;
    entry.Kind = kKind;
    entry.DocumentNum = payNo;
    try {
        m_journal.Remove(entry);
    } catch (const std::exception &e) {
        // it stays open and is read back again at the next login
        core::LogError(core::Format("线上支付记录%s删除失败：%s", payNo, e.what()));
    }
}

// Only a given-up payment can be closed this way; any other number returns false. The file stays
// with both flags set, so GivenUp no longer lists it, ClosedForRefundByHand does, and ForgetOrder
// still leaves it alone.
bool OnlinePayJournal::CloseForRefundByHand(const std::string &payNo, const std::string &told) const
{
    try {
        std::optional<OnlinePayRecord> record = ReadRecord(m_journal, payNo);
        if (!record || !record->GivenUp)
            return false;
        record->Details["closed"] = true;
        record->Details["refundByHand"] = told;
        record->Details["closedAt"] = core::FormatDateTime(kOnlinePayTimeFormat, core::Now());
        record->Entry.Stage = params::TMoneyStage::Done;
        record->Entry.LastError.clear();
        KeepDetails(*record);
        m_journal.Write(record->Entry);
        return true;
    } catch (const std::exception &e) {
        core::LogError(core::Format("已放弃的线上支付%s关闭失败：%s", payNo, e.what()));
        return false;
    }
}

std::vector<GivenUpOnlinePayment> OnlinePayJournal::ClosedForRefundByHand() const
{
    std::vector<GivenUpOnlinePayment> closed;
    std::vector<OnlinePayRecord> records = ReadRecords(m_journal);
    for (OnlinePayRecord &record : records) {
        if (!record.Closed)
            continue;
        // Cleared on the copy in memory only, since GivenUpOf refuses closed records; the file
        // keeps its flag.
        record.Closed = false;
        GivenUpOnlinePayment payment;
        if (GivenUpOf(record, payment))
            closed.push_back(std::move(payment));
    }
    return closed;
}

// Records a paid amount that differs, beside the entry's own amount, which stays as it was.
// OtherAmount reads it only from a waiting entry, so a note on a payment in flight shows once that
// same entry is marked for appeal.
void OnlinePayJournal::NoteOtherAmount(const std::string &payNo, double paid) const
{
    try {
        std::optional<OnlinePayRecord> record = ReadRecord(m_journal, payNo);
        if (!record || record->GivenUp)
            return;
        record->Details["otherAmount"] = paid;
        KeepDetails(*record);
        m_journal.Write(record->Entry);
    } catch (const std::exception &e) {
        core::LogError(core::Format("线上支付记录%s更新失败：%s", payNo, e.what()));
    }
}

// The first amount noted on a waiting entry of the order, in file order; empty when none has one.
std::optional<double> OnlinePayJournal::OtherAmount(const std::string &orderNo) const
{
    for (const OnlinePayRecord &record : ReadRecords(m_journal)) {
        if (record.OrderNo != orderNo || !record.WaitsForAppeal())
            continue;
        const auto paid = record.Details.find("otherAmount");
        if (paid != record.Details.end() && paid->is_number())
            return paid->get<double>();
    }
    return std::nullopt;
}

void OnlinePayJournal::Note(const std::string &payNo, const std::string &error) const
{
    try {
        if (std::optional<OnlinePayRecord> record = ReadRecord(m_journal, payNo))
            m_journal.Note(record->Entry, error);
    } catch (const std::exception &e) {
        core::LogError(core::Format("线上支付记录%s更新失败：%s", payNo, e.what()));
    }
}

// Can be run again after a partial failure: numbers already taken in make Sent and SetAppeal
// return true without a second entry, so only the missing ones are added.
void OnlinePayJournal::AdoptOlderFiles(
    const fs::path &snapshotDir, const std::function<std::optional<double>(const std::string &orderNo)> &amountOf) const
{
    std::error_code ec;
    // The status is taken without following links, so a linked folder is not read; the files below
    // are tested the same way.
    if (!fs::is_directory(fs::symlink_status(snapshotDir, ec)))
        return;
    // the pay numbers first, so that an appeal marks the latest of its order's numbers
    std::vector<fs::path> older;
    for (fs::directory_iterator it(snapshotDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == kOlderPayNosExtension)
            older.push_back(it->path());
    std::sort(older.begin(), older.end());
    // Added after the sort so that it stays last; sorted in by name, it could come before an
    // order's pay numbers and create an appeal-only entry instead of marking the latest payment.
    if (fs::exists(fs::symlink_status(snapshotDir / kOlderAppealFile, ec)))
        older.push_back(snapshotDir / kOlderAppealFile);

    for (const fs::path &file : older) {
        const std::string name = file.filename().string();
        const bool isAppeal = name == kOlderAppealFile;
        // The older file is named after its order, so 1001.paynos holds the numbers of order 1001;
        // the appeal file has order numbers as its lines instead.
        const std::string orderNo = isAppeal ? std::string() : file.stem().string();
        std::error_code sec;
        const std::optional<std::string> text =
            fs::is_regular_file(fs::symlink_status(file, sec)) ? core::ReadWholeFile(file) : std::nullopt;
        std::vector<std::string> numbers;
        // `numbers` is filled even when a line is refused, so the readable ones are still taken in
        // below before the file is set aside.
        bool whole = text.has_value() && OlderNumbersOf(*text, numbers) && (isAppeal || IsPlainKey(orderNo));
        bool written = true;
        // The lines are taken in file order, which becomes the Seq: the first number gets 1, the
        // second 2.
        for (const std::string &number : numbers) {
            std::string error;
            const bool ok = isAppeal ? SetAppeal(number, amountOf ? amountOf(number) : std::nullopt, error)
                                     : Sent(orderNo, number, amountOf ? amountOf(orderNo) : std::nullopt, error);
            if (!ok) {
                core::LogError(core::Format("旧线上支付记录[%s]转入失败：%s", name, error));
                written = false;
            }
        }
        if (!written)
            continue; // the file stays for the next start
        // The new entries have to be on disk before the old file goes; the other way round, a
        // power cut between the two could lose both.
        m_journal.SyncFolder();
        if (whole) {
            fs::remove(file, sec);
            core::LogInfo(core::Format("旧线上支付记录[%s]已转入资金日志", name));
            continue;
        }
        // what could be read is taken in; the file itself is kept in "bad/" and named
        try {
            // Renamed in its own folder first, so that it reaches "bad/" under the prefix BadFiles
            // looks for.
            const fs::path named = file.parent_path() / (std::string(kKind) + "-" + name);
            fs::rename(file, named);
            (void)m_journal.MoveToBad(named);
            core::LogError(core::Format("旧线上支付记录[%s]无法完整读取，已移到bad", name));
        } catch (const std::exception &e) {
            core::LogError(core::Format("旧线上支付记录[%s]移到bad失败：%s", name, e.what()));
        }
    }
}

// The counterpart of GiveUp: an order with just the fields kept in the journal. It sets no items,
// payments or amounts, so it identifies the order but cannot stand in for the sale.
std::unique_ptr<model::TPosOrder> OrderOfGivenUp(const GivenUpOnlinePayment &payment)
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = payment.OrderNo;
    order->SystemBookCode = payment.SystemBookCode;
    order->BranchNum = payment.BranchNum;
    order->OrderOperator = payment.Operator;
    return order;
}

} // namespace checkout
