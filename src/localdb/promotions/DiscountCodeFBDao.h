// The discount codes: one row per code in discount_code, the items (with grade) a code names and
// their special prices in discount_code_detail. The code object owns the line object. The
// applied branches and categories of a stored code are comma texts; a head-office list object
// ("javaClass") in them is turned into that form on reading.
#pragma once

#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class IDiscountCodeDetailFBDao
    : public ITableObject<model::TDiscountCodeDetail,
                          model::TDiscountCodeDetailArray,
                          TKey<std::string /*SystemBookCode*/, std::string /*DiscountCodeNo*/,
                               int /*ItemNum*/, int /*ItemGradeNum*/>,
                          TRecordVector<model::TDiscountCodeDetail>>
{
public:
    //! The lines of the code's tenant and number (the number bound untrimmed), in database
    //! order.
    virtual std::unique_ptr<model::TDiscountCodeDetailArray>
    FindByDiscountCode(const model::TDiscountCode &code) = 0;
};

//! A line is addressed by its tenant, code number, item and grade (the table's key); `Update`
//! sets the special price only.
class TDiscountCodeDetailFBDao final
    : public TTableObjectOf<IDiscountCodeDetailFBDao, TDiscountCodeDetailFBDao>
{
public:
    using Base = TTableObjectOf<IDiscountCodeDetailFBDao, TDiscountCodeDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TDiscountCodeDetailArray>
    FindByDiscountCode(const model::TDiscountCode &code) override;
};

using CoDiscountCodeDetailFBDao = TDaoFactory<IDiscountCodeDetailFBDao, TDiscountCodeDetailFBDao>;

class IDiscountCodeFBDao
    : public ITableObject<model::TDiscountCode,
                          model::TDiscountCodeArray,
                          TKey<std::string /*SystemBookCode*/, std::string /*DiscountCodeNo*/>,
                          TRecordVector<model::TDiscountCode>>
{
public:
    //! The lines of the book's codes, then the codes (the book trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
    //! The book's (untrimmed) codes of status 1 ending today or later, highest number first (as
    //! text).
    virtual std::unique_ptr<model::TDiscountCodeArray> FindValidByBook(const std::string &book) = 0;
};

//! A code is addressed by its tenant and number (the table's key): another tenant's code of the
//! same number is never read, updated or deleted in its place.
//! Every text is trimmed both ways, no blank rule; date-times are written also when zero.
//! `Update` and `Delete` delete the stored lines one by one first.
class TDiscountCodeFBDao final : public TTableObjectOf<IDiscountCodeFBDao, TDiscountCodeFBDao>
{
public:
    using Base = TTableObjectOf<IDiscountCodeFBDao, TDiscountCodeFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    TDiscountCodeFBDao(soci::session &connection,
                       std::string dbType,
                       std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }
    std::unique_ptr<model::TDiscountCodeArray> FindValidByBook(const std::string &book) override;

protected:
    void BeforeWrite(model::TDiscountCode &code, TWriteOp op) override;
    void WriteDetails(model::TDiscountCode &code, TWriteOp op) override;
    void DeleteDetails(const model::TDiscountCode &code) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TDiscountCode &code) override;

private:
    std::shared_ptr<IDiscountCodeDetailFBDao> m_lines;
    std::shared_ptr<const core::IClock> m_clock;
};

using CoDiscountCodeFBDao = TDaoFactory<IDiscountCodeFBDao, TDiscountCodeFBDao>;

} // namespace localdb
