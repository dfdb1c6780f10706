// The tenant's sale modes: named ways of selling with their own payment types (sale_mode), the
// items of a mode with their own name, specification, unit, price and rate for the whole tenant
// (sale_mode_item), and a branch's price of an item in a mode (sale_mode_branch). No key joins
// the tables: item and branch rows name their mode by its number. Every key and mode number is
// a 64-bit number.
#pragma once

#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <cstdint>
#include <memory>
#include <string>

namespace localdb {

class ISaleModeDao
    : public ITableObject<model::TSaleMode, model::TSaleModeArray, TKey<std::int64_t /*SaleModeNum*/>>
{
public:
    //! The book's modes (the book bound as given), in database order.
    virtual std::unique_ptr<model::TSaleModeArray> FindByBook(const std::string &book) = 0;
    virtual void DeleteByBook(const std::string &book) = 0;
};

//! The book, name and payment types are trimmed when written.
class TSaleModeFBDao final : public TTableObjectOf<ISaleModeDao, TSaleModeFBDao>
{
public:
    using Base = TTableObjectOf<ISaleModeDao, TSaleModeFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TSaleModeArray> FindByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override;
};

using CoSaleModeDao = TDaoFactory<ISaleModeDao, TSaleModeFBDao>;

class ISaleModeItemDao
    : public ITableObject<model::TSaleModeItem, model::TSaleModeItemArray, TKey<std::int64_t /*SaleModeItemNum*/>>
{
public:
    //! The book's item rows (the book bound as given), in database order.
    virtual std::unique_ptr<model::TSaleModeItemArray> FindByBook(const std::string &book) = 0;
    virtual void DeleteByBook(const std::string &book) = 0;
};

//! Texts are trimmed when written; price and rate keep the column's precision.
class TSaleModeItemFBDao final : public TTableObjectOf<ISaleModeItemDao, TSaleModeItemFBDao>
{
public:
    using Base = TTableObjectOf<ISaleModeItemDao, TSaleModeItemFBDao>;
    using Base::Base;

    static const TDaoTable &Table();
    //! The columns as a download writes them: every text as it comes.
    static const TDaoTable &DownloadTable();

    std::unique_ptr<model::TSaleModeItemArray> FindByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override;
};

using CoSaleModeItemDao = TDaoFactory<ISaleModeItemDao, TSaleModeItemFBDao>;

class ISaleModeBranchDao
    : public ITableObject<model::TSaleModeBranch,
                          model::TSaleModeBranchArray,
                          TKey<std::int64_t /*SaleModeBranchNum*/>>
{
public:
    //! The rows of one branch of the book, in database order.
    virtual std::unique_ptr<model::TSaleModeBranchArray> FindByBookAndBranch(const std::string &book,
                                                                             int branchNum) = 0;
};

//! The book and unit are trimmed when written; price and rate keep the column's precision.
class TSaleModeBranchFBDao final : public TTableObjectOf<ISaleModeBranchDao, TSaleModeBranchFBDao>
{
public:
    using Base = TTableObjectOf<ISaleModeBranchDao, TSaleModeBranchFBDao>;
    using Base::Base;

    static const TDaoTable &Table();
    //! The columns as a download writes them: every text as it comes.
    static const TDaoTable &DownloadTable();

    std::unique_ptr<model::TSaleModeBranchArray> FindByBookAndBranch(const std::string &book,
                                                                     int branchNum) override;
};

using CoSaleModeBranchDao = TDaoFactory<ISaleModeBranchDao, TSaleModeBranchFBDao>;

} // namespace localdb
