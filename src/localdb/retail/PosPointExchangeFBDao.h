// The data-access object of pos_point_exchange: the point-exchange definitions of the
// servers, one row per exchange code, its JSON definition kept as it came. Values are
// written as they are; texts read back are trimmed.
#pragma once

#include "localdb/TableDao.h"
#include "model/cards.h"

#include <memory>
#include <string>

namespace localdb {

class IPosPointExchangeDao
    : public IDaoCore<model::TPosPointExchange, model::TPosPointExchangeArray, TKey<std::string>>
{
public:
    //! Inserts the row; hands back the record it was given.
    const model::TPosPointExchange &Insert(const model::TPosPointExchange &record)
    {
        return Save(record);
    }
    //! Every row, of every tenant: a download replaces the whole table.
    virtual void DeleteAll() = 0;
};

class TPosPointExchangeFBDao final : public TDaoOf<IPosPointExchangeDao, TPosPointExchangeFBDao>
{
public:
    using Base = TDaoOf<IPosPointExchangeDao, TPosPointExchangeFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    //! Exactly one row has the code.
    bool Exists(std::string code) override;
    void DeleteAll() override;
};

using CoPosPointExchangeDao = TDaoFactory<IPosPointExchangeDao, TPosPointExchangeFBDao>;

} // namespace localdb
