// vip_level_offline: the member levels' discount settings kept for pricing while the servers
// are unreachable (discount kind, price level, discounts, payment types, the id of the level's
// point rule), replaced as a whole per tenant by the download. Texts are written as they come
// and trimmed when read; keys are 64-bit.
#pragma once

#include "localdb/TableObject.h"
#include "model/cards.h"

#include <cstdint>
#include <string>

namespace localdb {

class IVipLevelOfflineDao
    : public ITableObject<model::TVipLevelOffline, model::TVipLevelOfflineArray, TKey<std::int64_t>>
{
public:
    //! Deletes the tenant's levels (the tenant code trimmed).
    virtual void DeleteByBook(const std::string &bookCode) = 0;
};

//! VipPointRule has no column: a level's rule is found by RuleId among the point rules.
class TVipLevelOfflineFBDao final
    : public TTableObjectOf<IVipLevelOfflineDao, TVipLevelOfflineFBDao>
{
public:
    using Base = TTableObjectOf<IVipLevelOfflineDao, TVipLevelOfflineFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    void DeleteByBook(const std::string &bookCode) override { DeleteBookRows(bookCode); }
};

using CoVipLevelOfflineDao = TDaoFactory<IVipLevelOfflineDao, TVipLevelOfflineFBDao>;

} // namespace localdb
