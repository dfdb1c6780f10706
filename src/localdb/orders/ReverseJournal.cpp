/*
 * Writes, reads and deletes the rows of the reversal journal, with the work of each call in a
 * single transaction. Both reads share one column list and one row builder, so the column order
 * and the indexes must change together. Recording an order replaces its rows as a whole, and since
 * it stores them all as saved, the order then no longer counts as unfinished.
 */
#include "localdb/orders/ReverseJournal.h"

#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"

#include <soci/soci.h>

#include <algorithm>
#include <ctime>

namespace localdb {
namespace {

std::tm JournalTime(core::TDateTime value)
{
    return ToSociTime(value);
}

core::TDateTime FromJournalTime(const std::tm &tm)
{
    // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes year
    // 2024, month 1. It has no fraction of a second, hence the last 0.
    return core::EncodeDateTime(
        tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
}

//! Runs the work in a transaction of its own on the pool's connection.
template <class Work>
auto InJournalTransaction(TShopDBPool *pool, Work &&work)
{
    soci::session &session = PoolOrDefault(pool).GetConnection();
    TLocalTransaction transaction(session);
    try {
        // A void result cannot be held in a variable across the commit, so such work takes a
        // branch of its own.
        if constexpr (std::is_void_v<decltype(work(session))>) {
            work(session);
            transaction.Commit();
        } else {
            // The result is taken before the commit, so the work must return finished data and not
            // a rowset that still reads from the session.
            auto result = work(session);
            transaction.Commit();
            return result;
        }
    } catch (...) {
        // A failing Commit lands here as well as failing work. The bare throw passes the same
        // exception on to the caller.
        transaction.Rollback();
        throw;
    }
}


// ReverseRows reads these columns by position, 0 to 8. The nullable texts and the amount are
// coalesced because get throws on null; the two times are left as they are and tested by
// indicator. The trailing blank lets a WHERE be appended.
constexpr const char *kReverseColumns =
    "SELECT order_no, reverse_channel, COALESCE(tender_name, ''), COALESCE(pay_no, ''), "
    "COALESCE(refund_ref, ''), COALESCE(reverse_amount, 0), reverse_state, opened_time, updated_time "
    "FROM pos_reverse_journal ";

//! The rows read, each order's opening row first.
std::vector<TReverseJournalRow> ReverseRows(soci::rowset<soci::row> &found)
{
    std::vector<TReverseJournalRow> rows;
    for (const soci::row &r : found) {
        TReverseJournalRow row;
        row.OrderNo = r.get<std::string>(0);
        row.Channel = r.get<std::string>(1);
        row.TenderName = r.get<std::string>(2);
        row.PayNo = r.get<std::string>(3);
        row.RefundRef = r.get<std::string>(4);
        row.Amount = r.get<double>(5);
        row.State = r.get<std::string>(6);
        // A null time leaves the field at its default value.
        if (r.get_indicator(7) == soci::i_ok)
            row.OpenedTime = FromJournalTime(r.get<std::tm>(7));
        if (r.get_indicator(8) == soci::i_ok)
            row.UpdatedTime = FromJournalTime(r.get<std::tm>(8));
        // The queries sort by time and then channel name, so the opening row can arrive after a
        // channel row. It is put before the first row of its order: with [A cash] read, A's
        // opening row gives [A opening, A cash]. If the order has no row yet, find_if returns end
        // and the insert appends.
        if (row.Channel == kReverseOrderRow) {
            const auto first = std::find_if(rows.begin(), rows.end(),
                                            [&](const TReverseJournalRow &other) { return other.OrderNo == row.OrderNo; });
            rows.insert(first, std::move(row));
        } else {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

} // namespace

std::vector<TReverseJournalRow> TReverseJournal::Unfinished()
{
    return InJournalTransaction(m_pool, [&](soci::session &session) {
        // soci::use binds by reference and the rowset fetches as it is walked, so this local has
        // to live until ReverseRows has read everything.
        const std::string saved = kReverseSaved;
        // The subquery picks orders with at least one row not saved, and the outer query returns
        // all their rows. An order with one channel "saved" and another "sent" comes back with
        // both.
        soci::rowset<soci::row> found =
            (session.prepare << std::string(kReverseColumns)
                                    + "WHERE order_no IN (SELECT order_no FROM pos_reverse_journal WHERE "
                                      "reverse_state <> :saved) ORDER BY order_no, opened_time, reverse_channel",
             soci::use(saved, "saved"));
        return ReverseRows(found);
    });
}

std::vector<TReverseJournalRow> TReverseJournal::Find(const std::string &orderNo)
{
    return InJournalTransaction(m_pool, [&](soci::session &session) {
        soci::rowset<soci::row> found =
            (session.prepare << std::string(kReverseColumns)
                                    + "WHERE order_no = :order_no ORDER BY opened_time, reverse_channel",
             soci::use(orderNo, "order_no"));
        return ReverseRows(found);
    });
}

void TReverseJournal::Record(const std::string &orderNo,
                             const std::vector<TReverseJournalRow> &channels,
                             core::TDateTime opened,
                             core::TDateTime now)
{
    InJournalTransaction(m_pool, [&](soci::session &session) {
        // Clears rows in whatever state, including those an unfinished reversal left, so the new
        // set never mixes with old ones.
        session << "DELETE FROM pos_reverse_journal WHERE order_no = :order_no", soci::use(orderNo, "order_no");
        const std::tm openedAt = JournalTime(opened);
        const std::tm at = JournalTime(now);
        const std::string saved = kReverseSaved;
        // Order number, state and both times come from the captured values. The OrderNo, State,
        // OpenedTime and UpdatedTime of the rows passed in are not read.
        auto insert = [&](const std::string &channel, const std::string &tender, const std::string &payNo,
                          const std::string &refundRef, double amount) {
            session << "INSERT INTO pos_reverse_journal (order_no, reverse_channel, tender_name, pay_no, refund_ref, "
                       "reverse_amount, reverse_state, opened_time, updated_time) VALUES (:order_no, :channel, "
                       ":tender, :pay_no, :refund_ref, :amount, :state, :opened, :updated)",
                soci::use(orderNo, "order_no"), soci::use(channel, "channel"), soci::use(tender, "tender"),
                soci::use(payNo, "pay_no"), soci::use(refundRef, "refund_ref"), soci::use(amount, "amount"),
                soci::use(saved, "state"), soci::use(openedAt, "opened"), soci::use(at, "updated");
        };
        insert(kReverseOrderRow, "", "", "", 0);
        // An opening row among the channels is skipped, since one was just written; the result of
        // Find can therefore be passed in without doubling it.
        for (const TReverseJournalRow &row : channels)
            if (row.Channel != kReverseOrderRow)
                insert(row.Channel, row.TenderName, row.PayNo, row.RefundRef, row.Amount);
    });
}

void TReverseJournal::Forget(const std::vector<std::string> &orderNos)
{
    // An empty list returns before a connection is taken.
    if (orderNos.empty())
        return;
    InJournalTransaction(m_pool, [&](soci::session &session) {
        for (const std::string &orderNo : orderNos)
            session << "DELETE FROM pos_reverse_journal WHERE order_no = :order_no", soci::use(orderNo, "order_no");
    });
}

} // namespace localdb
