/*
 * Maps the agreed prices to their table and adds two lookups by a single key column and a delete
 * of all rows. Reading, writing and the column mapping all go through the one static table
 * description.
 */
#include "localdb/stock/StoreItemClientFBDao.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TStoreItemClientFBDao::Table()
{
    // The four key columns follow the order of the TKey in IStoreItemClientFBDao, which is also
    // the argument order of Read.
    static const TDaoTable table(
        "store_item_client",
        model::TStoreItemClient::kClassInfo,
        {
            {"client_fid", "ClientFid", K::String, col::Key},
            {"item_num", "ItemNum", K::Integer, col::Key},
            {"system_book_code", "SystemBookCode", K::String, col::Key},
            {"branch_num", "BranchNum", K::Integer, col::Key},
            {"client_agreement_price", "StoreItemClientAgreementPrice", K::Bcd},
            {"store_item_client_lastest_price", "StoreItemClientLastestPrice", K::Bcd},
            {"store_item_client_max_price", "StoreItemClientMaxPrice", K::Bcd},
            {"store_item_client_min_price", "StoreItemClientMinPrice", K::Bcd},
            {"store_item_client_memo", "StoreItemClientMemo", K::String},
        });
    return table;
}

std::unique_ptr<model::TStoreItemClientArray>
TStoreItemClientFBDao::FindByClient(const model::TPosClient &client)
{
    // Only ClientFid of the given client is used; one client can have many rows, one per item,
    // book and branch.
    return Rows(Table().FindWhere(
        Connection(), "client_fid = :client_fid", {TextParam("client_fid", client.ClientFid)}));
}

std::unique_ptr<model::TStoreItemClientArray>
TStoreItemClientFBDao::FindByItem(const model::TPosItem &item)
{
    return Rows(Table().FindWhere(
        Connection(), "item_num = :item_num", {IntegerParam("item_num", item.ItemNum)}));
}

void TStoreItemClientFBDao::DeleteAll()
{
    // DeleteWhere takes a condition, so one that is true for every row is passed. No transaction
    // is opened here: a caller that refills the table must wrap both steps in one, or a failed
    // refill leaves it without the old prices.
    Table().DeleteWhere(Connection(), "1 = 1", {});
}

} // namespace localdb
