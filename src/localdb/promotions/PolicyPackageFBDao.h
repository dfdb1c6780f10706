// The package promotions: one row per promotion in policy_package, the items of a promotion that
// lists them one by one in policy_package_detail. The promotion object owns the line object;
// every read also builds the applied-branch, card-type, excepted-item and package-ladder lists
// (JSON only) and rewrites the exception days into their comma form.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class IPolicyPackageDetailDao
    : public ITableObject<model::TPolicyPackageDetail,
                          model::TPolicyPackageDetailArray,
                          TKey<std::string /*PolicyPackageNo*/, int /*PolicyPackageDetailNum*/>>
{
public:
    //! The lines of the promotion's number (bound untrimmed), in database order.
    virtual std::unique_ptr<model::TPolicyPackageDetailArray>
    FindByPolicy(const model::TPolicyPackage &policy) = 0;
};

//! Item and grade numbers of 0 or less are stored as NULL; the line's branch is not mapped.
class TPolicyPackageDetailFBDao final
    : public TTableObjectOf<IPolicyPackageDetailDao, TPolicyPackageDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyPackageDetailDao, TPolicyPackageDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPackageDetailArray>
    FindByPolicy(const model::TPolicyPackage &policy) override;
};

using CoPolicyPackageDetailDao = TDaoFactory<IPolicyPackageDetailDao, TPolicyPackageDetailFBDao>;

class IPolicyPackageDao
    : public ITableObject<model::TPolicyPackage, model::TPolicyPackageArray, TKey<std::string>>
{
public:
    //! The book's (untrimmed) audited promotions (state code 3) ending today or later, latest
    //! audit first.
    virtual std::unique_ptr<model::TPolicyPackageArray> FindValidByBook(const std::string &book) = 0;
    //! The lines of the book's promotions, then the promotions (the book trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
    //! The latest edit time of the book's (untrimmed) promotions; 0 when none has one.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &book) = 0;
};

//! The number is trimmed, other texts bound as they stand; an empty applied-branch text becomes
//! a single blank (the caller keeps it). `Update` and `Delete` delete the lines by one statement
//! first.
class TPolicyPackageFBDao final : public TTableObjectOf<IPolicyPackageDao, TPolicyPackageFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyPackageDao, TPolicyPackageFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    TPolicyPackageFBDao(soci::session &connection,
                        std::string dbType,
                        std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPackageArray> FindValidByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }
    core::TDateTime FindMaxLastEditTime(const std::string &book) override;

protected:
    void BeforeWrite(model::TPolicyPackage &policy, TWriteOp op) override;
    void WriteDetails(model::TPolicyPackage &policy, TWriteOp op) override;
    void DeleteDetails(const model::TPolicyPackage &policy) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TPolicyPackage &policy) override;

private:
    std::shared_ptr<IPolicyPackageDetailDao> m_lines;
    std::shared_ptr<const core::IClock> m_clock;
};

using CoPolicyPackageDao = TDaoFactory<IPolicyPackageDao, TPolicyPackageFBDao>;

} // namespace localdb
