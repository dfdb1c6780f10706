// The over-amount discount policies: headers in policy_discount, the items (and grades) a policy
// names in policy_discount_detail. The header object owns the line object; every header read
// also builds its applied-branch, card-type and ladder lists from their text columns (never
// written back), each read as XML or JSON by the "?xml" mark.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class IPolicyDiscountDetailDao
    : public ITableObject<model::TPolicyDiscountDetail,
                          model::TPolicyDiscountDetailArray,
                          TKey<std::string /*PolicyDiscountNo*/, int /*PolicyDiscountDetailNum*/>>
{
public:
    //! The lines of the policy's number (bound untrimmed), in database order.
    virtual std::unique_ptr<model::TPolicyDiscountDetailArray>
    FindByPolicyDiscount(const model::TPolicyDiscount &policy) = 0;
};

//! Item and grade numbers of 0 or less are stored as NULL.
class TPolicyDiscountDetailFBDao final
    : public TTableObjectOf<IPolicyDiscountDetailDao, TPolicyDiscountDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyDiscountDetailDao, TPolicyDiscountDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyDiscountDetailArray>
    FindByPolicyDiscount(const model::TPolicyDiscount &policy) override;
};

using CoPolicyDiscountDetailDao = TDaoFactory<IPolicyDiscountDetailDao, TPolicyDiscountDetailFBDao>;

class IPolicyDiscountDao
    : public ITableObject<model::TPolicyDiscount, model::TPolicyDiscountArray, TKey<std::string>>
{
public:
    //! The book's (untrimmed) audited policies (state code 3) that end today or later or have a
    //! repeat type, kept when IsPolicyPeriodValid holds for the clock's now (no repeat start);
    //! highest bill money first, then the number descending as text.
    virtual std::unique_ptr<model::TPolicyDiscountArray> FindValidByBook(const std::string &book) = 0;
    //! The lines of the book's policies, then the policies (the book trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
    //! The latest edit time of the book's (untrimmed) policies; 0 when none has one.
    virtual core::TDateTime FindLastEditTimeByBook(const std::string &book) = 0;
};

//! An empty applied-branch text becomes a single blank (NOT NULL; the caller keeps it); the last
//! edit time is written (NULL when zero), never read. `Update` and `Delete` delete the lines by
//! one statement first.
class TPolicyDiscountFBDao final : public TTableObjectOf<IPolicyDiscountDao, TPolicyDiscountFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyDiscountDao, TPolicyDiscountFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    TPolicyDiscountFBDao(soci::session &connection,
                         std::string dbType,
                         std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyDiscountArray> FindValidByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }
    core::TDateTime FindLastEditTimeByBook(const std::string &book) override;

protected:
    void BeforeWrite(model::TPolicyDiscount &policy, TWriteOp op) override;
    void WriteDetails(model::TPolicyDiscount &policy, TWriteOp op) override;
    void DeleteDetails(const model::TPolicyDiscount &policy) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TPolicyDiscount &policy) override;

private:
    std::shared_ptr<IPolicyDiscountDetailDao> m_lines;
    std::shared_ptr<const core::IClock> m_clock;
};

using CoPolicyDiscountDao = TDaoFactory<IPolicyDiscountDao, TPolicyDiscountFBDao>;

} // namespace localdb
