#include "params/sources/ParamSources.h"

#include "config/PosConfig.h"
#include "core/Exception.h"
#include "localdb/factory/ServiceFactories.h"
#include "services/LocalServiceTexts.h"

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

std::shared_ptr<services::IPolicyPromotionService> IParamSources::PolicyPromotionService()
{
    throw core::Exception(std::string("PolicyPromotionService") + services::kNotImplementedSuffix);
}

std::shared_ptr<const config::TRetailPosConfig> IParamSources::RetailPosConfig()
{
    return nullptr;
}

std::shared_ptr<services::IPolicyPromotionService> TFactoryParamSources::PolicyPromotionService()
{
    return localdb::GetPolicyPromotionService();
}

std::shared_ptr<const config::TRetailPosConfig> TFactoryParamSources::RetailPosConfig()
{
    return config::GetRetailPosConfig();
}

} // namespace params
