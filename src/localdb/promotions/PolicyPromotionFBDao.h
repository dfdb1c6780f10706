// The special-price policies: headers in policy_promotion, one line per item (and grade) in
// policy_promotion_detail. The header object owns the line object and reads and writes a header
// with its lines; every header read also builds its applied-branch, card-type and excepted-item
// lists from their text columns (those lists are never written back).
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class IPolicyPromotionDetailFBDao
    : public ITableObject<model::TPolicyPromotionDetail,
                          model::TPolicyPromotionDetailArray,
                          TKey<std::string /*PolicyPromotionNo*/, int /*PolicyPromotionDetailNum*/>>
{
public:
    //! The lines of the header's number (bound untrimmed), in database order.
    virtual std::unique_ptr<model::TPolicyPromotionDetailArray>
    FindByPolicy(const model::TPolicyPromotion &policy) = 0;
};

//! Item and grade numbers of 0 or less are stored as NULL; the cancel flag is read only when
//! its column holds a value.
class TPolicyPromotionDetailFBDao final
    : public TTableObjectOf<IPolicyPromotionDetailFBDao, TPolicyPromotionDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyPromotionDetailFBDao, TPolicyPromotionDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPromotionDetailArray>
    FindByPolicy(const model::TPolicyPromotion &policy) override;
};

using CoPolicyPromotionDetailFBDao =
    TDaoFactory<IPolicyPromotionDetailFBDao, TPolicyPromotionDetailFBDao>;

class IPolicyPromotionFBDao
    : public ITableObject<model::TPolicyPromotion,
                          model::TPolicyPromotionArray,
                          TKey<std::string /*PolicyPromotionNo*/>>
{
public:
    //! The book's (untrimmed) audited headers (state code 3) that end today or later or have a
    //! repeat type, kept when IsPolicyPeriodValid holds for the clock's now; latest audit first.
    virtual std::unique_ptr<model::TPolicyPromotionArray> FindValidByBook(const std::string &book) = 0;
    //! The lines of the book's headers, then the headers (the book trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
    //! The latest edit time of the book's (untrimmed) headers; 0 when none has one.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &book) = 0;
};

//! Write rules beyond the engine's: an applied-branch text empty after trimming becomes a
//! single blank on Insert (the column is NOT NULL; the caller's record keeps the blank) and is
//! bound untrimmed there, trimmed by Update; the repeat start is a date on Insert and a
//! date-time on Update; the last edit time is written, never read. `Insert` stamps every line
//! with the header's number and inserts it; `Update` replaces the lines; `Delete` and
//! `DeleteByBook` remove the lines first.
class TPolicyPromotionFBDao final : public TTableObjectOf<IPolicyPromotionFBDao, TPolicyPromotionFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyPromotionFBDao, TPolicyPromotionFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    //! "Now" of the valid-policy query from the clock; the system clock when none is given.
    TPolicyPromotionFBDao(soci::session &connection,
                          std::string dbType,
                          std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPromotionArray> FindValidByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }
    core::TDateTime FindMaxLastEditTime(const std::string &book) override;

protected:
    void BeforeWrite(model::TPolicyPromotion &policy, TWriteOp op) override;
    void WriteDetails(model::TPolicyPromotion &policy, TWriteOp op) override;
    void DeleteDetails(const model::TPolicyPromotion &policy) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TPolicyPromotion &policy) override;

private:
    std::shared_ptr<IPolicyPromotionDetailFBDao> m_lines;
    std::shared_ptr<const core::IClock> m_clock;
};

using CoPolicyPromotionFBDao = TDaoFactory<IPolicyPromotionFBDao, TPolicyPromotionFBDao>;

} // namespace localdb
