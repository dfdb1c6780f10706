// The cache keys of the parameter getters. Every key whose list comes from downloaded data is
// in AllParamCacheKeys(), which a download drops (DropParamCaches) so that the next read loads
// the new data without a restart.
#pragma once

#include <string>
#include <vector>

namespace services {
class ICacheContext;
}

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
inline constexpr const char *ChainDeliveryParam = "连锁配送参数";
inline constexpr const char *PointRules = "积分规则";
inline constexpr const char *PosItemCategories = "商品类别";
inline constexpr const char *PosItemMatrices = "商品拓展属性";
inline constexpr const char *LimitPolicyBarcodes = "限时促销条码";
inline constexpr const char *SaleModes = "销售模式";
inline constexpr const char *QuantityPromotions = "超量特价单";
inline constexpr const char *MoneyPromotions = "超额奖励";
inline constexpr const char *PresentPromotions = "赠送促销";
inline constexpr const char *PackagePromotions = "打包促销";
inline constexpr const char *PointPolicies = "积分政策";
inline constexpr const char *DiscountCodes = "折扣码";
inline constexpr const char *PolicyDiscounts = "超额折扣";
inline constexpr const char *TimeslotPromotions = "时段促销";
inline constexpr const char *PointExchangeActivities = "积分兑换活动";
inline constexpr const char *BranchItemGrades = "分级价格";
//! This branch's item attributes, the list the sale-enabled copy is built from.
inline constexpr const char *StoreMatrix = "STORE_MATRIX";
inline constexpr const char *SaleEnabledStoreMatrices = "SALE_CASE_STORE_MATRIX";
inline constexpr const char *ReturnReasons = "前台退货原因";
inline constexpr const char *PresentReasons = "前台赠送原因";
inline constexpr const char *InnerOrderReasons = "内部申请单原因参数";
inline constexpr const char *CardRevokeReasons = "前台退卡原因";
inline constexpr const char *QuickMemos = "前台快捷备注";
// touch layout and promotions
inline constexpr const char *TouchFormStyle = "触摸屏界面布局";
//! The head-office layout: the pair ("CENTER", "触摸屏界面布局") as the cache joins it.
inline constexpr const char *CenterTouchFormStyle = "CENTER|触摸屏界面布局";
inline constexpr const char *PromotionSpecialPrices = "促销特价单";
// member-centre and aggregated-payment parameters
inline constexpr const char *CrmMemberParam = "CRM会员参数";
inline constexpr const char *AllpayParam = "支付聚合";
// card programme lists and member levels
inline constexpr const char *CardTypes = "消费卡类型";
inline constexpr const char *CardParameter = "消费卡参数";
inline constexpr const char *DepositPresents = "存款金额赠送";
inline constexpr const char *PointExchanges = "积分兑换物";
inline constexpr const char *VipLevelOffices = "VIP_LEVEL_OFFICE";
inline constexpr const char *VipPointRules = "VIP_POINT_RULE";
inline constexpr const char *CustomerLevels = "CUSTOMER_LEVEL";
inline constexpr const char *GiftCardTypes = "GIFT_CARD_TYPE";
// item extras at the till
inline constexpr const char *ItemSortParam = "商品排序参数";
//! The till's own sellable items, read again after the till saves its item choice.
inline constexpr const char *PosMachineItems = "POS_MACHINE_ITEM";
//! The till's own category choice for local orders, and the book resource that keeps it.
inline constexpr const char *PosMachineCategories = "LOCALORDER_POS_MACHINE_CATEGORY";
inline constexpr const char *CustomizePackages = "CUSTOMIZE_PACKAGE";
inline constexpr const char *ThirdPartyCoupons = "第三方电子券";
// the item cache: the sellable list under the two-part key ("FILTER", "POS_ITEM") and the side
// lists of the sale screens
inline constexpr const char *FilterPosItemsFirst = "FILTER";
inline constexpr const char *FilterPosItemsSecond = "POS_ITEM";
//! The two-part key as the cache joins it.
inline constexpr const char *FilterPosItems = "FILTER|POS_ITEM";
inline constexpr const char *PosTrafficItems = "POS_TRAFFIC_ITEM";
inline constexpr const char *ItemPolicyTemplates = "ITEM_POLICY_TEMPLATE";
inline constexpr const char *PosItemPackages = "POSITEM_PACKAGE";
inline constexpr const char *BranchItemKits = "BRANCH_ITEM_KIT";
inline constexpr const char *LabelBranchItems = "LABEL_BRANCH_ITEM";
inline constexpr const char *ItemLabelItems = "ITEM_LABEL_ITEM";
inline constexpr const char *ItemLabels = "ITEM_LABEL";
inline constexpr const char *ItemSpecs = "ITEM_SPEC";
// coupons and the member centre's settings
//! The branch's effective market actions.
inline constexpr const char *MarketActions = "营销活动";
inline constexpr const char *CustomerUserProfiles = "CUSTOMER_USER_PROFILE";
inline constexpr const char *CustomerAnalysis = "CUSTOMER_ANALYSIS";
//! The branch's switches of the retail POS server, kept for the run (not dropped by new data).
inline constexpr const char *BranchMatrix = "BRANCH_MATRIX";
//! The branch's grid column settings kept on the server.
inline constexpr const char *GridCustomSettings = "表格定制设置";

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
            ChainDeliveryParam,
            PointRules,
            PosItemCategories,
            PosItemMatrices,
            LimitPolicyBarcodes,
            SaleModes,
            QuantityPromotions,
            MoneyPromotions,
            PresentPromotions,
            PackagePromotions,
            PointPolicies,
            DiscountCodes,
            PolicyDiscounts,
            TimeslotPromotions,
            PointExchangeActivities,
            BranchItemGrades,
            StoreMatrix,
            SaleEnabledStoreMatrices,
            ReturnReasons,
            PresentReasons,
            InnerOrderReasons,
            CardRevokeReasons,
            QuickMemos,
            // member-centre and aggregated-payment parameters
            CrmMemberParam, AllpayParam,
            // card programme lists and member levels
            CardTypes, CardParameter, DepositPresents, PointExchanges, VipLevelOffices, CustomerLevels,
            VipPointRules, GiftCardTypes,
            // touch layout and promotions
            TouchFormStyle, CenterTouchFormStyle, PromotionSpecialPrices,
            // item extras at the till
            ItemSortParam, PosMachineItems, PosMachineCategories, CustomizePackages, ThirdPartyCoupons,
            // the item cache
            FilterPosItems, PosTrafficItems, ItemPolicyTemplates, PosItemPackages, BranchItemKits,
            LabelBranchItems, ItemLabelItems, ItemLabels, ItemSpecs,
            // coupons and the member centre's settings
            MarketActions, CustomerUserProfiles, CustomerAnalysis,
            // the grids' column settings of the branch
            GridCustomSettings};
}

} // namespace params::cachekey

namespace params::cache {

//! Removes every key of AllParamCacheKeys() from the cache: the next read of each list loads
//! it anew. Holders of a list keep theirs.
void DropParamCaches(services::ICacheContext &cache);

} // namespace params::cache
