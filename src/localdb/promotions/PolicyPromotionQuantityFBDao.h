// The over-quantity special prices: headers in policy_promotion_quantity, one line per item (and
// grade) in promotion_quantity_detail. The header object owns the line object; every header read
// also builds its applied-branch, card-type, excepted-item and ladder lists from their text
// columns (never written back; the ladder is always JSON).
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class IPolicyPromotionQuantityDetailFBDao
    : public ITableObject<
          model::TPolicyPromotionQuantityDetail,
          model::TPolicyPromotionQuantityDetailArray,
          TKey<std::string /*PromotionQuantityNo*/, int /*PromotionQuantityDetailNum*/>>
{
public:
    //! The lines of the header's number (bound untrimmed), in database order.
    virtual std::unique_ptr<model::TPolicyPromotionQuantityDetailArray>
    FindByPolicy(const model::TPolicyPromotionQuantity &policy) = 0;
};

//! Item and grade numbers of 0 or less are stored as NULL.
class TPolicyPromotionQuantityDetailFBDao final
    : public TTableObjectOf<IPolicyPromotionQuantityDetailFBDao, TPolicyPromotionQuantityDetailFBDao>
{
public:
    using Base =
        TTableObjectOf<IPolicyPromotionQuantityDetailFBDao, TPolicyPromotionQuantityDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPromotionQuantityDetailArray>
    FindByPolicy(const model::TPolicyPromotionQuantity &policy) override;
};

using CoPolicyPromotionQuantityDetailFBDao =
    TDaoFactory<IPolicyPromotionQuantityDetailFBDao, TPolicyPromotionQuantityDetailFBDao>;

class IPolicyPromotionQuantityFBDao
    : public ITableObject<model::TPolicyPromotionQuantity,
                          model::TPolicyPromotionQuantityArray,
                          TKey<std::string /*PromotionQuantityNo*/>>
{
public:
    //! The book's (untrimmed) audited headers (state code 3) ending today or later, latest audit
    //! first; no repeat period.
    virtual std::unique_ptr<model::TPolicyPromotionQuantityArray>
    FindValidByBook(const std::string &book) = 0;
    //! The lines of the book's headers, then the headers (the book trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
    //! The latest edit time of the book's (untrimmed) headers; 0 when none has one.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &book) = 0;
};

//! Empty applied-branch and card-type texts become a single blank (the caller keeps it); the
//! last edit time is written, never read; `PromotionQuantityCategory` has no column. `Update`
//! and `Delete` delete the stored lines one by one first.
class TPolicyPromotionQuantityFBDao final
    : public TTableObjectOf<IPolicyPromotionQuantityFBDao, TPolicyPromotionQuantityFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyPromotionQuantityFBDao, TPolicyPromotionQuantityFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    TPolicyPromotionQuantityFBDao(soci::session &connection,
                                  std::string dbType,
                                  std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPromotionQuantityArray>
    FindValidByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }
    core::TDateTime FindMaxLastEditTime(const std::string &book) override;

protected:
    void BeforeWrite(model::TPolicyPromotionQuantity &policy, TWriteOp op) override;
    void WriteDetails(model::TPolicyPromotionQuantity &policy, TWriteOp op) override;
    void DeleteDetails(const model::TPolicyPromotionQuantity &policy) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TPolicyPromotionQuantity &policy) override;

private:
    std::shared_ptr<IPolicyPromotionQuantityDetailFBDao> m_lines;
    std::shared_ptr<const core::IClock> m_clock;
};

using CoPolicyPromotionQuantityFBDao =
    TDaoFactory<IPolicyPromotionQuantityFBDao, TPolicyPromotionQuantityFBDao>;

} // namespace localdb
