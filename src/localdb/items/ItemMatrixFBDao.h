// The data-access objects of an item's two kinds of matrix data: item_matrix (the variants of
// an item, each with its own barcode, code and six attribute values) and pos_item_matrix (one
// row per item with fifteen free extension texts).
#pragma once

#include "localdb/TableDao.h"
#include "model/itemdata.h"
#include "model/items.h"

#include <memory>
#include <string>

namespace localdb {

class IItemMatrixFBDao : public IDaoCore<model::TItemMatrix,
                                         model::TItemMatrixArray,
                                         TKey<int /*ItemNum*/, int /*ItemMatrixNum*/>>
{
public:
    virtual std::unique_ptr<model::TItemMatrixArray> FindByItem(const model::TPosItem &item) = 0;
    //! The matrices of the book's items (the book bound untrimmed), item number descending;
    //! each record carries the argument as its SystemBookCode.
    virtual std::unique_ptr<model::TItemMatrixArray> FindBySystemBook(const std::string &book) = 0;
    virtual void DeleteAll() = 0;
};

//! SystemBookCode has no column: never written, empty in every read but FindBySystemBook. No
//! read filters on the deletion tag.
class TItemMatrixFBDao final : public TDaoOf<IItemMatrixFBDao, TItemMatrixFBDao>
{
public:
    using Base = TDaoOf<IItemMatrixFBDao, TItemMatrixFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TItemMatrixArray> FindByItem(const model::TPosItem &item) override;
    std::unique_ptr<model::TItemMatrixArray> FindBySystemBook(const std::string &book) override;
    void DeleteAll() override;
};

using CoItemMatrixFBDao = TDaoFactory<IItemMatrixFBDao, TItemMatrixFBDao>;

class IPosItemMatrixDao
    : public IDaoCore<model::TPosItemMatrix, model::TPosItemMatrixArray, TKey<int /*ItemNum*/>>
{
public:
    //! The item's row (the key admits at most one), or null; the same as Read(item.ItemNum).
    virtual std::unique_ptr<model::TPosItemMatrix> ReadByItem(const model::TPosItem &item) = 0;
    //! The book's rows (the book bound untrimmed), item number descending.
    virtual std::unique_ptr<model::TPosItemMatrixArray>
    FindBySystemBook(const std::string &book) = 0;
    virtual void DeleteByItem(const model::TPosItem &item) = 0;
    virtual void DeleteAll() = 0;
};

class TPosItemMatrixFBDao final : public TDaoOf<IPosItemMatrixDao, TPosItemMatrixFBDao>
{
public:
    using Base = TDaoOf<IPosItemMatrixDao, TPosItemMatrixFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPosItemMatrix> ReadByItem(const model::TPosItem &item) override;
    std::unique_ptr<model::TPosItemMatrixArray> FindBySystemBook(const std::string &book) override;
    void DeleteByItem(const model::TPosItem &item) override;
    void DeleteAll() override;
};

using CoPosItemMatrixDao = TDaoFactory<IPosItemMatrixDao, TPosItemMatrixFBDao>;

} // namespace localdb
