// The present promotions: headers in policy_present, the items given in policy_present_detail
// and the items to be bought in policy_present_buy_detail. The header object owns both line
// objects and reads and writes a header with its two line lists; every header read also builds
// its applied-branch and card-type lists from their text columns (never written back).
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class IPolicyPresentDetailFBDao
    : public ITableObject<model::TPolicyPresentDetail,
                          model::TPolicyPresentDetailArray,
                          TKey<std::string /*PolicyPresentNo*/, int /*PolicyPresentDetailNum*/>>
{
public:
    //! The present lines of the header's number (bound untrimmed), in database order.
    virtual std::unique_ptr<model::TPolicyPresentDetailArray>
    FindByPolicy(const model::TPolicyPresent &policy) = 0;
};

//! Item and grade numbers of 0 or less are stored as NULL.
class TPolicyPresentDetailFBDao final
    : public TTableObjectOf<IPolicyPresentDetailFBDao, TPolicyPresentDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyPresentDetailFBDao, TPolicyPresentDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPresentDetailArray>
    FindByPolicy(const model::TPolicyPresent &policy) override;
};

using CoPolicyPresentDetailFBDao = TDaoFactory<IPolicyPresentDetailFBDao, TPolicyPresentDetailFBDao>;

class IPolicyPresentBuyDetailFBDao
    : public ITableObject<model::TPolicyPresentBuyDetail,
                          model::TPolicyPresentBuyDetailArray,
                          TKey<std::string /*PolicyPresentNo*/, int /*PolicyPresentBuyDetailNum*/>>
{
public:
    //! The buy lines of the header's number (bound untrimmed), in database order.
    virtual std::unique_ptr<model::TPolicyPresentBuyDetailArray>
    FindByPolicy(const model::TPolicyPresent &policy) = 0;
};

//! The item number column refuses NULL, so a buy line without a positive item fails its insert.
class TPolicyPresentBuyDetailFBDao final
    : public TTableObjectOf<IPolicyPresentBuyDetailFBDao, TPolicyPresentBuyDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyPresentBuyDetailFBDao, TPolicyPresentBuyDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPresentBuyDetailArray>
    FindByPolicy(const model::TPolicyPresent &policy) override;
};

using CoPolicyPresentBuyDetailFBDao =
    TDaoFactory<IPolicyPresentBuyDetailFBDao, TPolicyPresentBuyDetailFBDao>;

class IPolicyPresentFBDao
    : public ITableObject<model::TPolicyPresent, model::TPolicyPresentArray, TKey<std::string>>
{
public:
    //! The book's (untrimmed) audited headers (state code 3) ending today or later, latest audit
    //! first, each with both line lists; no repeat period.
    virtual std::unique_ptr<model::TPolicyPresentArray> FindValidByBook(const std::string &book) = 0;
    //! Present lines, buy lines, then headers of the book (trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
    //! The latest edit time of the book's (untrimmed) headers; 0 when none has one.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &book) = 0;
};

//! Write rules beyond the engine's: empty applied-branch and card-type texts become a single
//! blank (NOT NULL columns; the caller keeps the blanks); the header grade is NULL only when 0;
//! the last edit time is written, never read. `Update` and `Delete` delete the stored lines one
//! by one first. A buy line that fails its insert raises an error naming the present and the
//! line (and logs it), so the download that carried it can be traced at head office.
class TPolicyPresentFBDao final : public TTableObjectOf<IPolicyPresentFBDao, TPolicyPresentFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyPresentFBDao, TPolicyPresentFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    TPolicyPresentFBDao(soci::session &connection,
                        std::string dbType,
                        std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPresentArray> FindValidByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }
    core::TDateTime FindMaxLastEditTime(const std::string &book) override;

protected:
    void BeforeWrite(model::TPolicyPresent &policy, TWriteOp op) override;
    void WriteDetails(model::TPolicyPresent &policy, TWriteOp op) override;
    void DeleteDetails(const model::TPolicyPresent &policy) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TPolicyPresent &policy) override;

private:
    std::shared_ptr<IPolicyPresentDetailFBDao> m_lines;
    std::shared_ptr<IPolicyPresentBuyDetailFBDao> m_buyLines;
    std::shared_ptr<const core::IClock> m_clock;
};

using CoPolicyPresentFBDao = TDaoFactory<IPolicyPresentFBDao, TPolicyPresentFBDao>;

} // namespace localdb
