// The agreed prices of clients (store_item_client): per client, item and branch the agreed
// price, the latest price charged and the bounds the cashier may charge between.
#pragma once

#include "localdb/TableObject.h"
#include "model/items.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class IStoreItemClientFBDao
    : public ITableObject<model::TStoreItemClient,
                          model::TStoreItemClientArray,
                          TKey<std::string /*ClientFid*/,
                               int /*ItemNum*/,
                               std::string /*SystemBookCode*/,
                               int /*BranchNum*/>>
{
public:
    //! Every price of the client's fid, whatever the book and branch.
    virtual std::unique_ptr<model::TStoreItemClientArray>
    FindByClient(const model::TPosClient &client) = 0;
    //! Every price of the item's number, whatever the book and branch.
    virtual std::unique_ptr<model::TStoreItemClientArray> FindByItem(const model::TPosItem &item) = 0;
    //! Every row of every book.
    virtual void DeleteAll() = 0;
};

//! Texts trimmed both ways; prices bound as decimals at the column's precision.
class TStoreItemClientFBDao final
    : public TTableObjectOf<IStoreItemClientFBDao, TStoreItemClientFBDao>
{
public:
    using Base = TTableObjectOf<IStoreItemClientFBDao, TStoreItemClientFBDao>;
    using Base::Base;

    static const TDaoTable &Table();
    std::unique_ptr<model::TStoreItemClientArray>
    FindByClient(const model::TPosClient &client) override;
    std::unique_ptr<model::TStoreItemClientArray> FindByItem(const model::TPosItem &item) override;
    void DeleteAll() override;
};

using CoStoreItemClientFBDao = TDaoFactory<IStoreItemClientFBDao, TStoreItemClientFBDao>;

} // namespace localdb
