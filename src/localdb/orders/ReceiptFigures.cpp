/*
 * Keeps one row of card figures per order by deleting and inserting again, reads it back, and
 * purges old rows by age. The store's two methods each open a transaction on the pool's
 * connection, while the purge runs on the session it is handed and leaves the commit to its
 * caller.
 */
#include "localdb/orders/ReceiptFigures.h"

#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"

#include <soci/soci.h>

#include <ctime>

namespace localdb {

void TReceiptFiguresStore::Keep(const std::string &orderNo, const TReceiptFigures &figures, core::TDateTime now)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    WithTransaction(session, [&] {
        const std::tm at = ToSociTime(now);
        double point = figures.CardPoint;
        double balance = figures.CardBalance;
        // Deleting first lets a repeated call replace the row; sharing the transaction means a
        // failed insert does not cost the old one.
        session << "DELETE FROM pos_receipt_figures WHERE order_no = :order_no", soci::use(orderNo, "order_no");
        session << "INSERT INTO pos_receipt_figures (order_no, card_point, card_balance, written_time) "
                   "VALUES (:order_no, :point, :balance, :written)",
            soci::use(orderNo, "order_no"), soci::use(point, "point"), soci::use(balance, "balance"),
            soci::use(at, "written");
    });
}

std::optional<TReceiptFigures> TReceiptFiguresStore::Find(const std::string &orderNo)
{
    soci::session &session = PoolOrDefault(m_pool).GetConnection();
    return WithTransaction(session, [&]() -> std::optional<TReceiptFigures> {
        // COALESCE is needed because row.get<double> throws on a null column.
        soci::rowset<soci::row> rows =
            (session.prepare << "SELECT COALESCE(card_point, 0), COALESCE(card_balance, 0) FROM pos_receipt_figures "
                                "WHERE order_no = :order_no",
             soci::use(orderNo, "order_no"));
        // Returns from the first row; a row of zeros still differs from no row.
        for (const soci::row &row : rows)
            return TReceiptFigures{row.get<double>(0), row.get<double>(1)};
        return std::nullopt;
    });
}

void DeleteReceiptFiguresBefore(soci::session &session, core::TDateTime cut)
{
    const std::tm at = ToSociTime(cut);
    // Strict bound: a row written exactly at the cut stays.
    session << "DELETE FROM pos_receipt_figures WHERE written_time < :cut", soci::use(at, "cut");
}

} // namespace localdb
