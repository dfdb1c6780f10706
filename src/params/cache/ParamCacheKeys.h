// The cache keys of the parameter getters. Synchronisation and the settings screen remove
// AllParamCacheKeys() after new data arrive.
#pragma once

#include <string>
#include <vector>

namespace params::cachekey {

inline constexpr const char *PosSaleParam = "零售前台销售参数";
inline constexpr const char *PosPaymentTypeParams = "零售支付方式参数";
inline constexpr const char *TicketParams = "消费券参数";
inline constexpr const char *PosItemParam = "商品项目参数";
inline constexpr const char *PosClientParam = "零售客户参数";
inline constexpr const char *FeeItems = "费用项目";
inline constexpr const char *CustomerGroupParams = "顾客群体参数";
inline constexpr const char *BranchPosMachines = "POS_MACHINE";
inline constexpr const char *Storehouses = "POS_STOREHOUSE";
inline constexpr const char *BranchStorehouseLinks = "BRANCH_STOREHOUSE";
inline constexpr const char *StoreMatrixPrefix = "STORE_MATRIX_";
// touch layout and promotions
inline constexpr const char *TouchFormStyle = "触摸屏界面布局";
//! The head-office layout: the pair ("CENTER", "触摸屏界面布局") as the cache joins it.
inline constexpr const char *CenterTouchFormStyle = "CENTER|触摸屏界面布局";
inline constexpr const char *PromotionSpecialPrices = "促销特价单";

//! "STORE_MATRIX_" + book + branch, with no separator.
inline std::string BranchStoreMatrices(const std::string &bookCode, int branchNum)
{
    return StoreMatrixPrefix + bookCode + std::to_string(branchNum);
}

inline std::vector<std::string> AllParamCacheKeys()
{
    return {PosSaleParam,   PosPaymentTypeParams, TicketParams,        PosItemParam,
            PosClientParam, FeeItems,             CustomerGroupParams, BranchPosMachines,
            Storehouses,    BranchStorehouseLinks,
            // touch layout and promotions
            TouchFormStyle, CenterTouchFormStyle, PromotionSpecialPrices};
}

} // namespace params::cachekey
