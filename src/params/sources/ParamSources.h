// The services the parameter getters load through on a miss. The default hands out the
// service factories' services, local first and never forced to the server.
#pragma once

#include "services/itemcatalog.h"
#include "services/promotions.h"
#include "services/posmachine.h"
#include "services/retailparam.h"
#include "services/storehouse.h"

#include <memory>

namespace config {
class TRetailPosConfig;
}

namespace params {

class IParamSources
{
public:
    virtual ~IParamSources() = default;
    virtual std::shared_ptr<services::IRetailParamService> RetailParamService() = 0;
    virtual std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() = 0;
    virtual std::shared_ptr<services::IPosMachineService> PosMachineService() = 0;
    virtual std::shared_ptr<services::IStorehouseService> StorehouseService() = 0;

    // --- touch layout and promotions: not pure, so that a source that never serves them need
    // not name them; unserved, they raise "接口尚未实现！" like an unregistered service.
    virtual std::shared_ptr<services::IPolicyPromotionService> PolicyPromotionService();
    //! The till's PosConfig.xml, whose touch layout section overrides the stored layout;
    //! null when the till has none.
    virtual std::shared_ptr<const config::TRetailPosConfig> RetailPosConfig();
};

class TFactoryParamSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override;
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override;
    std::shared_ptr<services::IPosMachineService> PosMachineService() override;
    std::shared_ptr<services::IStorehouseService> StorehouseService() override;

    std::shared_ptr<services::IPolicyPromotionService> PolicyPromotionService() override;
    std::shared_ptr<const config::TRetailPosConfig> RetailPosConfig() override;
};

} // namespace params
