// What every local card service does around its data-access objects: a copy of the record the
// caller keeps, and a data-access object that must exist for the local database's type.
#pragma once

#include "core/Exception.h"
#include "model/runtime/CloneOf.h"

#include <memory>
#include <string>

namespace localdb::cards {

//! The data-access object a factory gave; an error naming the table when it gave none (a
//! database type other than the local one).
template <class TDao>
TDao Required(TDao dao, const char *table)
{
    if (!dao)
        throw core::Exception(std::string(table) + ": no data-access object for this database");
    return dao;
}

//! A copy of the caller's record, of its own class; an error naming the operation when the
//! caller gave none.
template <class TRecord>
std::unique_ptr<TRecord> CopyOf(const TRecord *record, const char *operation)
{
    if (!record)
        throw core::Exception(std::string(operation) + ": nothing given");
    return model::CloneOf(*record);
}

} // namespace localdb::cards
