// The table "pos_receipt_figures": the member's figures a sale's receipt printed, its card
// points and card balance. The order's own columns do not hold them (they are read from the
// member centre and the card at the checkout), so a reprint takes them from here and shows
// what the receipt showed. One row per order, written at its first print; the rows go with
// the old orders.
#pragma once

#include "core/TDateTime.h"

#include <optional>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class TShopDBPool;

struct TReceiptFigures
{
    double CardPoint = 0;
    double CardBalance = 0;
};

class TReceiptFiguresStore
{
public:
    //! Over the pool given, else the process-wide one.
    explicit TReceiptFiguresStore(TShopDBPool *pool = nullptr)
        : m_pool(pool)
    {}

    //! The order's figures in place of what it had (one transaction).
    void Keep(const std::string &orderNo, const TReceiptFigures &figures, core::TDateTime now);
    //! The figures kept for the order; none when its receipt kept none.
    std::optional<TReceiptFigures> Find(const std::string &orderNo);

private:
    TShopDBPool *m_pool;
};

//! Deletes the figures written before `cut` on the session (inside the caller's transaction).
void DeleteReceiptFiguresBefore(soci::session &session, core::TDateTime cut);

} // namespace localdb
