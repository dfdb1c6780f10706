// Parameter sources for the getter tests: services the test owns, lent to the getters.
#pragma once

#include "params/sources/ParamSources.h"

#include <memory>

namespace params::testing {

//! A shared pointer that does not own the service (the test does).
template <class T>
std::shared_ptr<T> Lend(T &service)
{
    return {std::shared_ptr<void>(), &service};
}

//! Sources with one retail parameter service; the other base rows answer none.
template <class TRetail>
class TRetailSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override
    {
        return Lend(Retail);
    }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return nullptr; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }

    TRetail Retail;
};

} // namespace params::testing
