// vip_point_rule: the member centre's point rules kept for pricing and points while the
// servers are unreachable, replaced as a whole per tenant by the download. Texts are written
// as they come and trimmed when read; keys are 64-bit.
#pragma once

#include "localdb/TableObject.h"
#include "model/cards.h"

#include <cstdint>
#include <string>

namespace localdb {

class IVipPointRuleDao
    : public ITableObject<model::TVipPointRule, model::TVipPointRuleArray, TKey<std::int64_t>>
{
public:
    //! Deletes the tenant's rules (the tenant code trimmed).
    virtual void DeleteByBook(const std::string &bookCode) = 0;
};

class TVipPointRuleFBDao final : public TTableObjectOf<IVipPointRuleDao, TVipPointRuleFBDao>
{
public:
    using Base = TTableObjectOf<IVipPointRuleDao, TVipPointRuleFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    void DeleteByBook(const std::string &bookCode) override { DeleteBookRows(bookCode); }
};

using CoVipPointRuleDao = TDaoFactory<IVipPointRuleDao, TVipPointRuleFBDao>;

} // namespace localdb
