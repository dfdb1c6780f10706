// The services the parameter getters load through on a miss. The default hands out the
// service factories' services, local first and never forced to the server.
#pragma once

#include "services/discounts.h"
#include "services/itemcatalog.h"
#include "services/points.h"
#include "services/positem.h"
#include "services/posmachine.h"
#include "services/promotions.h"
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
    // The rows below answer "<row>接口尚未实现！" unless overridden, as the factories answer for
    // a service whose local creator is not registered; a source needs only the rows it serves.
    virtual std::shared_ptr<services::IPOSItemService> PosItemService();
    virtual std::shared_ptr<services::IPOSItemCategoryService> PosItemCategoryService();
    virtual std::shared_ptr<services::ISaleModeService> SaleModeService();
    virtual std::shared_ptr<services::IPolicyPromotionQuantityService>
    PolicyPromotionQuantityService();
    virtual std::shared_ptr<services::IPolicyPromotionMoneyService> PolicyPromotionMoneyService();
    virtual std::shared_ptr<services::IPolicyPresentService> PolicyPresentService();
    virtual std::shared_ptr<services::IPolicyPackageService> PolicyPackageService();
    virtual std::shared_ptr<services::IPointPolicyService> PointPolicyService();
    virtual std::shared_ptr<services::IDiscountCodeService> DiscountCodeService();
    virtual std::shared_ptr<services::IPolicyDiscountService> PolicyDiscountService();
    //! Always the till's own.
    virtual std::shared_ptr<services::IPolicyTimeslotService> PolicyTimeslotService();
    virtual std::shared_ptr<services::IPointOrderService> PointOrderService();

    // --- touch layout and promotions: not pure, so that a source that never serves them need
    // not name them; unserved, they raise "接口尚未实现！" like an unregistered service.
    virtual std::shared_ptr<services::IPolicyPromotionService> PolicyPromotionService();
};

class TFactoryParamSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override;
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override;
    std::shared_ptr<services::IPosMachineService> PosMachineService() override;
    std::shared_ptr<services::IStorehouseService> StorehouseService() override;
    std::shared_ptr<services::IPOSItemService> PosItemService() override;
    std::shared_ptr<services::IPOSItemCategoryService> PosItemCategoryService() override;
    std::shared_ptr<services::ISaleModeService> SaleModeService() override;
    std::shared_ptr<services::IPolicyPromotionQuantityService>
    PolicyPromotionQuantityService() override;
    std::shared_ptr<services::IPolicyPromotionMoneyService> PolicyPromotionMoneyService() override;
    std::shared_ptr<services::IPolicyPresentService> PolicyPresentService() override;
    std::shared_ptr<services::IPolicyPackageService> PolicyPackageService() override;
    std::shared_ptr<services::IPointPolicyService> PointPolicyService() override;
    std::shared_ptr<services::IDiscountCodeService> DiscountCodeService() override;
    std::shared_ptr<services::IPolicyDiscountService> PolicyDiscountService() override;
    std::shared_ptr<services::IPolicyTimeslotService> PolicyTimeslotService() override;
    std::shared_ptr<services::IPointOrderService> PointOrderService() override;

    std::shared_ptr<services::IPolicyPromotionService> PolicyPromotionService() override;
};

} // namespace params
