// The item picture references (pos_item_image): one per item, its address and type. The
// picture itself is not kept in the database, only where it came from.
#pragma once

#include "localdb/TableDao.h"
#include "model/items.h"

#include <memory>
#include <string>

namespace localdb {

class IPosImageDao : public IDaoCore<model::TPosImage, model::TPosImageArray, TKey<int /*ItemNum*/>>
{
public:
    virtual void DeleteByItem(int itemNum) = 0;
    //! The tenant's picture references, highest item number first (the code bound as it is).
    virtual std::unique_ptr<model::TPosImageArray> FindBySystemBook(const std::string &systemBookCode) = 0;
};

//! Only ItemNum, SystemBookCode, PosImageUrl and PosImageType have columns; the picture's
//! content, id, sizes and flags are neither written nor read. FindAll lists every tenant's rows.
class TPosImageFBDao final : public TDaoOf<IPosImageDao, TPosImageFBDao>
{
public:
    using Base = TDaoOf<IPosImageDao, TPosImageFBDao>;
    using Base::Base;

    static const TDaoTable &Table();
    void DeleteByItem(int itemNum) override;
    std::unique_ptr<model::TPosImageArray> FindBySystemBook(const std::string &systemBookCode) override;
};

using CoPosImageDao = TDaoFactory<IPosImageDao, TPosImageFBDao>;

} // namespace localdb
