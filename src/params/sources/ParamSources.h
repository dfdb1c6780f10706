// The services the parameter getters load through on a miss. The default hands out the
// service factories' services, local first and never forced to the server.
#pragma once

#include "services/itemcatalog.h"
#include "services/posmachine.h"
#include "services/retailparam.h"
#include "services/storehouse.h"

#include <memory>

namespace params {

class IParamSources
{
public:
    virtual ~IParamSources() = default;
    virtual std::shared_ptr<services::IRetailParamService> RetailParamService() = 0;
    virtual std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() = 0;
    virtual std::shared_ptr<services::IPosMachineService> PosMachineService() = 0;
    virtual std::shared_ptr<services::IStorehouseService> StorehouseService() = 0;
};

class TFactoryParamSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override;
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override;
    std::shared_ptr<services::IPosMachineService> PosMachineService() override;
    std::shared_ptr<services::IStorehouseService> StorehouseService() override;
};

} // namespace params
