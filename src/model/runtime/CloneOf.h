// A deep copy of a record as its own class: Clone() answers the common base.
#pragma once

#include "model/runtime/TROComplexType.h"

#include <memory>

namespace model {

template <class TRecord>
std::unique_ptr<TRecord> CloneOf(const TRecord &record)
{
    return std::unique_ptr<TRecord>(static_cast<TRecord *>(record.Clone().release()));
}

} // namespace model
