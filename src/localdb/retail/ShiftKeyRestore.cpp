// The restore of the newest records and day counters the server reports for this till (after
// the local database was rebuilt or replaced), so that the numbers the till makes next continue
// behind the ones already issued. All of it runs in one transaction.
//
// Counters only ever move forward: a record whose number lies at or below the stored counter
// is left as it is, and a key that is no number (a letter key) is written but sets no counter,
// because a letter text as counter would stop the day's numbering.
#include "localdb/retail/LocalShiftTableService.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/CardExceptionTables.h"
#include "localdb/cards/ConsumePointFBDao.h"
#include "localdb/coupons/TicketSendDetailFBDao.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "model/runtime/CloneOf.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace localdb {

namespace {

// Compares plain ASCII ranges, so the result doesn't depend on the locale and bytes of multi-byte
// characters don't count as letters.
bool IsLatinLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Takes at most the last four characters and drops leading zeros by way of the integer: "1230057"
// gives "0057", then "57". A shorter key is used whole. A tail that is no number makes StrToInt
// throw, which LetterlessKeySequenceOf catches.
std::string LastFourNumber(const std::string &key)
{
    const std::string tail = key.size() > 4 ? key.substr(key.size() - 4) : key;
    return core::IntToStr(core::StrToInt(tail));
}

using model::CloneOf;

//! The day counter of one record: its tenant, branch and business day.
struct TCounterKey
{
    std::string Book;
    int Branch = 0;
    std::string Bizday;
};

// Holds the state of one restore run. Order collects the newest inserted order and payment, and
// NewestCounters turns them into counters, so it must be called after the last Order. The other
// methods don't depend on one another.
class TRestore
{
public:
    TRestore(soci::session &session, const std::string &dbType)
        : m_session(session)
        , m_dbType(dbType)
    {}

    //! The stored counter as a number; none when absent or not a whole number (that one is
    //! replaced).
    std::optional<std::int64_t> Counter(const TCounterKey &key, const char *item, std::string &text)
    {
        // text hands the raw stored value back even when no number results, because CounterRestore
        // logs it.
        text = TPKFBGenerator::GetBizdayKey(m_session, item, key.Bizday, key.Branch, key.Book);
        if (text.empty())
            return std::nullopt;
        std::int64_t value = 0;
        if (!core::TryStrToInt64(text, value)) {
            core::LogWarn(core::Format("日计数器%s[%s-%d-%s]的值[%s]不是整数，按无计数器恢复", item,
                                       key.Book, key.Branch, key.Bizday, text));
            return std::nullopt;
        }
        return value;
    }

    void SetCounter(const TCounterKey &key, const char *item, std::int64_t value)
    {
        // SetBizdayKey takes its arguments in another order than GetBizdayKey above: tenant and
        // value come first here, while the tenant comes last there.
        TPKFBGenerator::SetBizdayKey(m_session, key.Book, core::IntToStr(value), item, key.Bizday,
                                     key.Branch);
    }

    //! A letter key writes its record and sets no counter.
    static bool IsLetterKey(const std::string &sequence, const std::string &recordKey)
    {
        // KeySequenceOf returns a letter key unchanged, so "A0012" equals its own sequence and is
        // recognised here. A sequence from LetterlessKeySequenceOf doesn't start with a letter, so
        // those records take the counter path.
        return !sequence.empty() && IsLatinLetter(sequence.front()) && sequence == recordKey;
    }

    //! The counter-restore rule: the record is written and the counter set to number + margin
    //! when there is no counter or it lies below the number; otherwise nothing happens.
    void CounterRestore(const TCounterKey &key,
                        const char *item,
                        const std::string &recordKey,
                        const std::string &sequence,
                        const char *logText,
                        int margin,
                        const std::function<void()> &write)
    {
        // Must come before StrToInt64, which can't convert a letter key.
        if (IsLetterKey(sequence, recordKey)) {
            core::LogWarn(core::Format("恢复%s: 主键[%s]不是数字，只恢复记录，不设计数器", item, recordKey));
            if (write)
                write();
            return;
        }
        const std::int64_t number = core::StrToInt64(sequence);
        std::string stored;
        const std::optional<std::int64_t> counter = Counter(key, item, stored);
        // An equal counter also stops here, and then the record isn't written either. With number
        // 57, a counter of 57 changes nothing, while 56 or no counter leads to the write.
        if (counter && *counter >= number)
            return;
        // logText needs three placeholders here: key, stored counter text and new number.
        // KeyRestore's text takes only the key.
        core::LogInfo(core::Format(logText, recordKey, stored, core::IntToStr(number)));
        if (write)
            write();
        // Set after the write, so a write that throws leaves the counter alone. The margin is
        // added to the number, not to the old counter: 57 with margin 50 stores 107, and a
        // repeated restore of 57 then stops at the comparison above.
        SetCounter(key, item, number + margin);
    }

    //! The restore-by-key rule: the record is written; the counter moves up to the key's
    //! number, never down.
    void KeyRestore(const TCounterKey &key,
                    const char *item,
                    const std::string &recordKey,
                    const char *logText,
                    const std::function<void()> &write)
    {
        core::LogInfo(core::Format(logText, recordKey));
        // Worked out before the write, so a key that starts with no letter and has no numeric tail
        // throws before its record is stored.
        const std::string sequence = KeySequenceOf(recordKey);
        // Unlike CounterRestore, this doesn't look at the counter first. For a key ending in 0057
        // the write runs in both cases: a counter of 60 stays 60, and one of 40 becomes 57.
        if (write)
            write();
        if (IsLetterKey(sequence, recordKey)) {
            core::LogWarn(core::Format("恢复%s: 主键[%s]不是数字，只恢复记录，不设计数器", item, recordKey));
            return;
        }
        const std::int64_t number = core::StrToInt64(sequence);
        std::string stored;
        const std::optional<std::int64_t> counter = Counter(key, item, stored);
        if (!counter || *counter < number)
            SetCounter(key, item, number);
    }

    void CardDeposit(const model::TCardDeposit &deposit, int margin)
    {
        // Capital letters are stripped from the key before its number is taken, so a deposit key
        // with a letter in front still moves the counter. The caller chooses the margin: 0 without
        // shifts, 50 with them.
        CounterRestore({deposit.SystemBookCode, deposit.BranchNum, deposit.ShiftTableBizday},
                       "CARD_DEPOSIT", deposit.DepositFid, LetterlessKeySequenceOf(deposit.DepositFid),
                       "恢复CardDeposit最大主键%s, %s, %s", margin, [&] {
                           // The DAO works on a copy, which leaves the caller's const data
                           // unchanged. The other restore methods do the same.
                           auto copy = CloneOf(deposit);
                           CoCardDepositDao::Create(m_session, m_dbType)->SaveOrUpdate(*copy);
                       });
    }

    void CardConsume(const model::TCardConsume &consume)
    {
        // Goes by KeyRestore, so the consumption is saved even when the counter is already ahead
        // of its number.
        KeyRestore({consume.SystemBookCode, consume.BranchNum, consume.ShiftTableBizday},
                   "CARD_CONSUME", consume.ConsumeFid, "恢复CardConsume最大主键%s", [&] {
                       auto copy = CloneOf(consume);
                       CoCardConsumeDao::Create(m_session, m_dbType)->SaveOrUpdate(*copy);
                   });
    }

    void ConsumePoint(const model::TConsumePoint &point, bool firstLine)
    {
        // This extra line is logged even if CounterRestore then finds the counter high enough and
        // writes nothing.
        if (firstLine)
            core::LogInfo(core::Format("恢复ConsumePoint最大主键%s", point.ConsumePointFid));
        CounterRestore({point.SystemBookCode, point.BranchNum, point.ShiftTableBizday},
                       "CONSUME_POINT", point.ConsumePointFid,
                       LetterlessKeySequenceOf(point.ConsumePointFid),
                       "恢复ConsumePoint最大主键%s, %s, %s", 0, [&] {
                           auto copy = CloneOf(point);
                           CoConsumePointDao::Create(m_session, m_dbType)->SaveOrUpdate(*copy);
                       });
    }

    void ReplaceCard(const model::TReplaceCard &replace)
    {
        KeyRestore({replace.SystemBookCode, replace.BranchNum, replace.ShiftTableBizday},
                   "REPLACE_CARD", replace.ReplaceCardFid, "恢复ReplaceCard最大主键%s", [&] {
                       auto copy = CloneOf(replace);
                       // Uses SaveIfAbsent where the card consumption uses SaveOrUpdate; the
                       // counter step after it runs either way.
                       CoReplaceCardDao::Create(m_session, m_dbType)->SaveIfAbsent(*copy);
                   });
    }

    // Details have no day counter. A detail is identified by its send id together with its detail
    // number, and one already stored is left as it is.
    void TicketSendDetails(const model::TTicketSendDetailArray &details)
    {
        auto dao = CoTicketSendDetailDao::Create(m_session, m_dbType);
        for (int i = 0; i < details.Count(); ++i) {
            const model::TTicketSendDetail &detail = *details[i];
            if (dao->Exists(detail.TicketSendFid, detail.TicketSendDetailNum))
                continue;
            auto copy = CloneOf(detail);
            dao->Insert(*copy);
        }
    }

    void CardChange(const model::TCardChange &change)
    {
        KeyRestore({change.SystemBookCode, change.BranchNum, change.ShiftTableBizday},
                   "CARD_CHANGE", change.CardChangeFid, "恢复CardChange最大主键%s", [&] {
                       auto dao = CoCardChangeDao::Create(m_session, m_dbType);
                       // This return leaves only the lambda: a stored card change is not
                       // overwritten, but KeyRestore goes on and may still raise the counter.
                       if (dao->Exists(change.CardChangeFid))
                           return;
                       auto copy = CloneOf(change);
                       dao->SaveOrUpdate(*copy);
                   });
    }

    //! Inserts the order when it is not stored, then its payments not stored; the order
    //! becomes the newest when `newestAlways` or it is greater than the newest one as text.
    void Order(const model::TPosOrder &order, bool newestAlways)
    {
        auto orders = CoPosOrderFBDao::Create(m_session, m_dbType);
        // An order that is already stored is not considered for the newest one, so it leads to no
        // POS_ORDER counter. Its payments are still checked below.
        if (!orders->Exists(order.OrderNo)) {
            auto copy = CloneOf(order);
            orders->Insert(*copy);
            core::LogInfo(core::Format("恢复POSOrder最大主键%s", copy->OrderNo));
            // The comparison is by characters, which follows the numeric order only for keys of
            // equal length: "0010" is above "0009", but "9" is above "10". The move comes last
            // because it empties copy.
            if (newestAlways || !m_newestOrder || copy->OrderNo > m_newestOrder->OrderNo)
                m_newestOrder = std::move(copy);
        }
        const model::TPaymentArray *payments = order.PeekPaymentArray();
        if (payments == nullptr)
            return;
        auto paymentDao = CoPaymentFBDao::Create(m_session, m_dbType);
        for (int i = 0; i < payments->Count(); ++i) {
            const model::TPayment &payment = *(*payments)[i];
            if (paymentDao->Exists(payment.PaymentNo))
                continue;
            auto copy = CloneOf(payment);
            paymentDao->Insert(*copy);
            // The newest payment is kept across calls, so it is chosen among the payments inserted
            // for both orders that SaveMaxData passes in.
            if (!m_newestPayment || copy->PaymentNo > m_newestPayment->PaymentNo)
                m_newestPayment = std::move(copy);
        }
    }

    // Passes no write function, since Order has already inserted the records; only the counters
    // are left to set. Orders get no margin, payments 50: a newest payment ending in 0120 above
    // the stored counter sets it to 170. Without a newly inserted order or payment the matching
    // counter is not touched.
    void NewestCounters()
    {
        if (m_newestOrder) {
            const model::TPosOrder &order = *m_newestOrder;
            CounterRestore({order.SystemBookCode, order.BranchNum, order.ShiftTableBizDay}, "POS_ORDER",
                           order.OrderNo, KeySequenceOf(order.OrderNo),
                           "恢复PaymentOrder最大主键%s, %s, %s", 0, nullptr);
        }
        if (m_newestPayment) {
            const model::TPayment &payment = *m_newestPayment;
            CounterRestore({payment.SystemBookCode, payment.BranchNum, payment.ShiftTableBizday},
                           "PAYMENT", payment.PaymentNo, KeySequenceOf(payment.PaymentNo),
                           "恢复Payment最大主键%s, %s, %s", 50, nullptr);
        }
    }

    void InvoiceChange(const model::TInvoiceChange &change)
    {
        // Because this is CounterRestore, an invoice change at or below the stored counter is not
        // saved at all. A letter key is kept whole and saves the record without a counter.
        CounterRestore({change.SystemBookCode, change.BranchNum, change.ShiftTableBizday},
                       "INVOICE_CHANGE", change.InvoiceChangeNo, KeySequenceOf(change.InvoiceChangeNo),
                       "恢复InvoiceChange最大主键%s, %s, %s", 0, [&] {
                           auto copy = CloneOf(change);
                           CoInvoiceChangeFBDao::Create(m_session, m_dbType)->SaveOrUpdate(*copy);
                       });
    }

private:
    soci::session &m_session;
    // Held by reference, so the string given to the constructor must outlive this object.
    const std::string &m_dbType;
    // Null until Order has inserted something.
    std::unique_ptr<model::TPosOrder> m_newestOrder;
    std::unique_ptr<model::TPayment> m_newestPayment;
};

// The server data may hold a record object that was never filled; one without a tenant code is
// treated like a missing one, which leaves callers a single null test.
template <class TRecord>
const TRecord *Present(const TRecord *record)
{
    return record != nullptr && !record->SystemBookCode.empty() ? record : nullptr;
}

} // namespace

// "A0057" comes back whole and so marks a letter key, while "1230057" gives "57". The result for a
// key without a leading letter is a number text, or the conversion throws.
std::string KeySequenceOf(const std::string &key)
{
    if (!key.empty() && IsLatinLetter(key.front()))
        return key;
    return LastFourNumber(key);
}

// Only capitals A to Z are removed: "12AB0057" becomes "120057" and gives "57". When no number can
// be read from the rest, the result is "1" instead of an exception, so CounterRestore acts only if
// the stored counter is missing or below 1.
std::string LetterlessKeySequenceOf(const std::string &key)
{
    std::string letterless;
    letterless.reserve(key.size());
    for (char c : key)
        if (c < 'A' || c > 'Z')
            letterless += c;
    try {
        return LastFourNumber(letterless);
    } catch (const std::exception &) {
        return "1";
    }
}

void TLocalShiftTableService::SaveMaxData(const model::TLocalMaxData *ALocalMaxData)
{
    if (ALocalMaxData == nullptr)
        throw core::Exception("SaveMaxData: no data");
    const model::TLocalMaxData &data = *ALocalMaxData;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    // A local copy that outlives the transaction below, because TRestore keeps only a reference to
    // it.
    const std::string dbType = pool.GetDBType();

    const model::TCardDeposit *deposit = Present(data.PeekCardDeposit());
    const model::TCardConsume *consume = Present(data.PeekCardConsume());
    const model::TConsumePoint *point = Present(data.PeekConsumePoint());
    const model::TTicketSendDetailArray *details = data.PeekTicketSendDetails();
    const model::TCardChange *change = data.PeekCardChange();
    // A card change counts as present by its own key, not by the tenant code that Present tests.
    if (change != nullptr && change->CardChangeFid.empty())
        change = nullptr;
    const model::TShiftTableArray *shifts = data.PeekShiftTables();

    WithTransaction(connection, [&] {
        TRestore restore(connection, dbType);
        // Without shifts only the card records and ticket details are restored, and the deposit
        // counter gets no margin. Replaced cards are handled in this branch alone; orders,
        // payments and invoice changes only in the one below.
        if (shifts == nullptr || shifts->Count() == 0) {
            if (deposit)
                restore.CardDeposit(*deposit, 0);
            if (consume)
                restore.CardConsume(*consume);
            if (point)
                restore.ConsumePoint(*point, true);
            if (const model::TReplaceCard *replace = Present(data.PeekReplaceCard()))
                restore.ReplaceCard(*replace);
            if (details)
                restore.TicketSendDetails(*details);
            if (change)
                restore.CardChange(*change);
            // Leaves the lambda, not SaveMaxData, so WithTransaction still finishes the
            // transaction normally.
            return;
        }

        std::shared_ptr<IShiftTableFBDao> shiftDao = m_daos->ShiftTables(connection, dbType);
        for (int i = 0; i < shifts->Count(); ++i) {
            auto shift = CloneOf(*(*shifts)[i]);
            // Set on the copy whatever the data says, so a restored shift is stored as closed and
            // already synchronized.
            shift->ShiftTableClosed = true;
            shift->ShiftTableSynchronized = true;
            shift->ShiftTableStatus = 1;
            // A shift already stored under the same tenant, branch, number and business day keeps
            // its local values, these flags included.
            if (!shiftDao->Exists(shift->BookCode, shift->BranchNum, shift->ShiftTableNum,
                                  shift->ShiftTableBizday))
                shiftDao->Save(*shift);
        }
        // When newly inserted, this order becomes the newest unconditionally. The payment order
        // after it takes its place only if its number is greater as text, so swapping the two
        // calls could change which order sets the counter.
        if (const model::TPosOrder *order = Present(data.PeekPOSOrder()))
            restore.Order(*order, true);
        if (const model::TPosOrder *order = Present(data.PeekPaymentOrder()))
            restore.Order(*order, false);
        // Runs after both orders, so that each counter is set once, from the newest record of the
        // two.
        restore.NewestCounters();
        if (const model::TInvoiceChange *invoiceChange = Present(data.PeekInvoiceChange()))
            restore.InvoiceChange(*invoiceChange);
        if (deposit)
            restore.CardDeposit(*deposit, 50);
        if (consume)
            restore.CardConsume(*consume);
        if (point)
            restore.ConsumePoint(*point, false);
        if (details)
            restore.TicketSendDetails(*details);
        if (change)
            restore.CardChange(*change);
    });
}

} // namespace localdb
