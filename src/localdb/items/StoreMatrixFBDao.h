// The data-access objects of store_matrix (the branch-level settings of one item: stock
// figures, reorder settings, branch prices and the flags that allow or stop its sale, stock
// keeping, price change and discount there) and store_matrix_detail (per-variant order
// quantities). The master DAO writes the details of a store matrix itself; it never reads them.
#pragma once

#include "localdb/TableDao.h"
#include "localdb/items/ItemsCommon.h"
#include "model/itemdata.h"
#include "model/items.h"

#include <memory>
#include <string>
#include <vector>

namespace config {
class TTenantLists;
}

namespace localdb {

class IStoreMatrixDetailFBDao : public IDaoCore<model::TStoreMatrixDetail,
                                                model::TStoreMatrixDetailArray,
                                                TKey<std::string /*SystemBookCode*/,
                                                     int /*ItemNum*/,
                                                     int /*BranchNum*/,
                                                     int /*ItemMatrixNum*/>>
{
public:
    //! The details of every item of the store matrix's book (untrimmed) and branch.
    virtual std::unique_ptr<model::TStoreMatrixDetailArray>
    FindByBranch(const model::TStoreMatrix &storeMatrix) = 0;
    //! The details of the item matrix at every branch.
    virtual std::unique_ptr<model::TStoreMatrixDetailArray>
    FindByItemMatrix(const model::TItemMatrix &matrix) = 0;
};

class TStoreMatrixDetailFBDao final
    : public TDaoOf<IStoreMatrixDetailFBDao, TStoreMatrixDetailFBDao>
{
public:
    using Base = TDaoOf<IStoreMatrixDetailFBDao, TStoreMatrixDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TStoreMatrixDetailArray>
    FindByBranch(const model::TStoreMatrix &storeMatrix) override;
    std::unique_ptr<model::TStoreMatrixDetailArray>
    FindByItemMatrix(const model::TItemMatrix &matrix) override;
};

using CoStoreMatrixDetailFBDao = TDaoFactory<IStoreMatrixDetailFBDao, TStoreMatrixDetailFBDao>;

class IStoreMatrixFBDao
    : public IDaoCore<model::TStoreMatrix,
                      model::TStoreMatrixArray,
                      TKey<int /*ItemNum*/, std::string /*SystemBookCode*/, int /*BranchNum*/>>
{
public:
    //! Every book's and branch's rows of the item.
    virtual std::unique_ptr<model::TStoreMatrixArray> FindByItem(const model::TPosItem &item) = 0;
    //! The rows of the book (untrimmed) and branch.
    virtual std::unique_ptr<model::TStoreMatrixArray> FindByBranch(const std::string &book,
                                                                   int branchNum) = 0;
    //! The rows of the book (untrimmed) and branch whose sale is ceased and enabled, as short
    //! records: only ItemNum, SystemBookCode, BranchNum and the two flags are read.
    virtual std::unique_ptr<model::TStoreMatrixArray>
    FindSaleCeasedByBranch(const std::string &book, int branchNum) = 0;
    //! Writes each detail of the record, in list order, by the detail's own key: Update when
    //! its row exists, else Save. Detail rows not in the list stay.
    virtual void SaveDetails(const model::TStoreMatrix &storeMatrix) = 0;
    //! Every detail row, then every store matrix (the details refer to the masters).
    virtual void DeleteAll() = 0;
    //! The item numbers of the book (untrimmed) and branch, in row order.
    virtual items::TItemNumList FindItemNumsByBranch(const std::string &book, int branchNum) = 0;
    //! The latest edit time of the book's rows (untrimmed); 0 when none has one.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &book) = 0;
    //! The rows of the book (trimmed) and branch marked as no stock item (the value 1 only).
    virtual int CountNotStoreItems(const std::string &book, int branchNum) = 0;
    virtual items::TItemNumList FindNotStoreItemNums(const std::string &book, int branchNum) = 0;
    //! True when the book (trimmed) has a row of any other branch.
    virtual bool ExistsOtherBranch(const std::string &book, int branchNum) = 0;
};

//! Rows are read by column name (TFieldList). For a row whose trimmed book code is in the
//! tenant list given at creation (config::tenantlist::StoreMatrixNoStock), the twelve stock
//! columns (the seven stock figures, location, purchase scope, purchase and transfer return,
//! sleep flag) are not read and keep their initial values. Further read rules: a NULL
//! store_matrix_manage reads True; NULL store_matrix_rquest_enabled and
//! store_matrix_sale_enabled read False; purchase scope and the three extension texts are read
//! and written untrimmed; STORE_MATRIX_LAST_EDIT_TIME is read, never written. The detail list
//! of a record read is empty.
class TStoreMatrixFBDao final : public TDaoOf<IStoreMatrixFBDao, TStoreMatrixFBDao>
{
public:
    using Base = TDaoOf<IStoreMatrixFBDao, TStoreMatrixFBDao>;

    //! With the built-in tenant lists.
    TStoreMatrixFBDao(soci::session &connection, std::string dbType);
    TStoreMatrixFBDao(soci::session &connection,
                      std::string dbType,
                      const config::TTenantLists &tenants);

    //! The 38 written columns (the column map of every write).
    static const TDaoTable &Table();

    const model::TStoreMatrix &Save(const model::TStoreMatrix &record) override;
    void Update(const model::TStoreMatrix &record) override;
    std::unique_ptr<model::TStoreMatrixArray> FindAll() override;
    std::unique_ptr<model::TStoreMatrixArray> FindByItem(const model::TPosItem &item) override;
    //! The branch's row of one item, by the table's key; null when there is none.
    std::unique_ptr<model::TStoreMatrix> FindByBranchAndItem(const std::string &book, int branchNum, int itemNum);
    std::unique_ptr<model::TStoreMatrixArray> FindByBranch(const std::string &book,
                                                           int branchNum) override;
    std::unique_ptr<model::TStoreMatrixArray> FindSaleCeasedByBranch(const std::string &book,
                                                                     int branchNum) override;
    void SaveDetails(const model::TStoreMatrix &storeMatrix) override;
    void DeleteAll() override;
    items::TItemNumList FindItemNumsByBranch(const std::string &book, int branchNum) override;
    core::TDateTime FindMaxLastEditTime(const std::string &book) override;
    int CountNotStoreItems(const std::string &book, int branchNum) override;
    items::TItemNumList FindNotStoreItemNums(const std::string &book, int branchNum) override;
    bool ExistsOtherBranch(const std::string &book, int branchNum) override;

protected:
    std::unique_ptr<model::TStoreMatrix> ReadKey(const std::vector<TSqlValue> &key) override;

private:
    //! Rows of the table (named columns) mapped by column name with the read rules.
    TRecordList Select(const std::string &where, const std::vector<TSqlParam> &params);
    items::TItemNumList ItemNums(const std::string &where, const std::vector<TSqlParam> &params);

    std::vector<std::string> m_noStockTenants;
};

using CoStoreMatrixFBDao = TDaoFactory<IStoreMatrixFBDao, TStoreMatrixFBDao>;

} // namespace localdb
