#include "params/sources/ParamSources.h"

#include "localdb/factory/ServiceFactories.h"

namespace params {

std::shared_ptr<services::IRetailParamService> TFactoryParamSources::RetailParamService()
{
    return localdb::GetAppRetailParamService(false);
}

std::shared_ptr<services::IStoreMatrixService> TFactoryParamSources::StoreMatrixService()
{
    return localdb::GetAppStoreMatrixService(false);
}

std::shared_ptr<services::IPosMachineService> TFactoryParamSources::PosMachineService()
{
    return localdb::GetAppPosMachineService(false);
}

std::shared_ptr<services::IStorehouseService> TFactoryParamSources::StorehouseService()
{
    return localdb::GetStorehouseService(false);
}

} // namespace params
