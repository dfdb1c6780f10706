#include "params/sources/ParamSources.h"

#include "core/Exception.h"
#include "localdb/factory/ServiceFactories.h"
#include "services/LocalServiceTexts.h"

namespace params {

namespace {
[[noreturn]] void NotServed(const char *row)
{
    throw core::Exception(std::string(row) + services::kNotImplementedSuffix);
}
} // namespace

std::shared_ptr<services::IPOSItemService> IParamSources::PosItemService()
{
    NotServed("PosItemService");
}

std::shared_ptr<services::IPOSItemCategoryService> IParamSources::PosItemCategoryService()
{
    NotServed("PosItemCategoryService");
}

std::shared_ptr<services::ISaleModeService> IParamSources::SaleModeService()
{
    NotServed("SaleModeService");
}

std::shared_ptr<services::IPolicyPromotionQuantityService> IParamSources::PolicyPromotionQuantityService()
{
    NotServed("PolicyPromotionQuantityService");
}

std::shared_ptr<services::IPolicyPromotionMoneyService> IParamSources::PolicyPromotionMoneyService()
{
    NotServed("PolicyPromotionMoneyService");
}

std::shared_ptr<services::IPolicyPresentService> IParamSources::PolicyPresentService()
{
    NotServed("PolicyPresentService");
}

std::shared_ptr<services::IPolicyPackageService> IParamSources::PolicyPackageService()
{
    NotServed("PolicyPackageService");
}

std::shared_ptr<services::IPointPolicyService> IParamSources::PointPolicyService()
{
    NotServed("PointPolicyService");
}

std::shared_ptr<services::IDiscountCodeService> IParamSources::DiscountCodeService()
{
    NotServed("DiscountCodeService");
}

std::shared_ptr<services::IPolicyDiscountService> IParamSources::PolicyDiscountService()
{
    NotServed("PolicyDiscountService");
}

std::shared_ptr<services::IPolicyTimeslotService> IParamSources::PolicyTimeslotService()
{
    NotServed("PolicyTimeslotService");
}

std::shared_ptr<services::IPointOrderService> IParamSources::PointOrderService()
{
    NotServed("PointOrderService");
}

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

std::shared_ptr<services::IPOSItemService> TFactoryParamSources::PosItemService()
{
    return localdb::GetAppPOSItemService(false);
}

std::shared_ptr<services::IPOSItemCategoryService> TFactoryParamSources::PosItemCategoryService()
{
    return localdb::GetPOSItemCategoryService();
}

std::shared_ptr<services::ISaleModeService> TFactoryParamSources::SaleModeService()
{
    return localdb::GetSaleModeService();
}

std::shared_ptr<services::IPolicyPromotionQuantityService> TFactoryParamSources::PolicyPromotionQuantityService()
{
    return localdb::GetPolicyPromotionQuantityService();
}

std::shared_ptr<services::IPolicyPromotionMoneyService> TFactoryParamSources::PolicyPromotionMoneyService()
{
    return localdb::GetPolicyPromotionMoneyService();
}

std::shared_ptr<services::IPolicyPresentService> TFactoryParamSources::PolicyPresentService()
{
    return localdb::GetPolicyPresentService();
}

std::shared_ptr<services::IPolicyPackageService> TFactoryParamSources::PolicyPackageService()
{
    return localdb::GetPolicyPackageService();
}

std::shared_ptr<services::IPointPolicyService> TFactoryParamSources::PointPolicyService()
{
    return localdb::GetPointPolicyService();
}

std::shared_ptr<services::IDiscountCodeService> TFactoryParamSources::DiscountCodeService()
{
    return localdb::GetDiscountCodeService();
}

std::shared_ptr<services::IPolicyDiscountService> TFactoryParamSources::PolicyDiscountService()
{
    return localdb::GetPolicyDiscountService();
}

std::shared_ptr<services::IPolicyTimeslotService> TFactoryParamSources::PolicyTimeslotService()
{
    return localdb::GetPolicyTimeslotService();
}

std::shared_ptr<services::IPointOrderService> TFactoryParamSources::PointOrderService()
{
    return localdb::GetPointOrderService();
}

std::shared_ptr<services::IPolicyPromotionService> IParamSources::PolicyPromotionService()
{
    NotServed("PolicyPromotionService");
}

std::shared_ptr<services::IPolicyPromotionService> TFactoryParamSources::PolicyPromotionService()
{
    return localdb::GetPolicyPromotionService();
}

} // namespace params
