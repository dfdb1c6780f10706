// The time-slot promotions: one row per promotion in policy_timeslot, one line per item (and
// grade) with its time window in policy_timeslot_detail. The promotion object owns the line
// object; every read also builds the applied-branch and card-type lists (JSON only) and rewrites
// the exception days into their comma form ("05,12").
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class IPolicyTimeslotDetailDao
    : public ITableObject<model::TPolicyTimeslotDetail,
                          model::TPolicyTimeslotDetailArray,
                          TKey<std::string /*PolicyTimeslotNo*/, int /*PolicyTimeslotDetailNum*/>>
{
public:
    //! The lines of the promotion's number (bound untrimmed), in database order.
    virtual std::unique_ptr<model::TPolicyTimeslotDetailArray>
    FindByPolicy(const model::TPolicyTimeslot &policy) = 0;
};

//! Item and grade numbers of 0 or less are stored as NULL; the memo has no column.
class TPolicyTimeslotDetailFBDao final
    : public TTableObjectOf<IPolicyTimeslotDetailDao, TPolicyTimeslotDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyTimeslotDetailDao, TPolicyTimeslotDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyTimeslotDetailArray>
    FindByPolicy(const model::TPolicyTimeslot &policy) override;
};

using CoPolicyTimeslotDetailDao = TDaoFactory<IPolicyTimeslotDetailDao, TPolicyTimeslotDetailFBDao>;

class IPolicyTimeslotDao
    : public ITableObject<model::TPolicyTimeslot, model::TPolicyTimeslotArray, TKey<std::string>>
{
public:
    //! The book's (untrimmed) audited promotions (state code 3) whose end lies at or after the
    //! clock's now (date and time), latest audit first.
    virtual std::unique_ptr<model::TPolicyTimeslotArray> FindValidByBook(const std::string &book) = 0;
    //! The lines of the book's promotions, then the promotions (the book trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
    //! The latest edit time of the book's (untrimmed) promotions; 0 when none has one.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &book) = 0;
};

//! Texts are bound as they stand (no trimming, no blank for an empty one); every date is a date
//! and time. `Update` and `Delete` delete the lines by one statement first.
class TPolicyTimeslotFBDao final : public TTableObjectOf<IPolicyTimeslotDao, TPolicyTimeslotFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyTimeslotDao, TPolicyTimeslotFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    TPolicyTimeslotFBDao(soci::session &connection,
                         std::string dbType,
                         std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyTimeslotArray> FindValidByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }
    core::TDateTime FindMaxLastEditTime(const std::string &book) override;

protected:
    void BeforeWrite(model::TPolicyTimeslot &policy, TWriteOp op) override;
    void WriteDetails(model::TPolicyTimeslot &policy, TWriteOp op) override;
    void DeleteDetails(const model::TPolicyTimeslot &policy) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TPolicyTimeslot &policy) override;

private:
    std::shared_ptr<IPolicyTimeslotDetailDao> m_lines;
    std::shared_ptr<const core::IClock> m_clock;
};

using CoPolicyTimeslotDao = TDaoFactory<IPolicyTimeslotDao, TPolicyTimeslotFBDao>;

} // namespace localdb
