// Look-ups over the tenant's cached coupon parameters: by name and code, by branch, for an
// order line, by the coupon id of an outside sales platform (group-buying, short video,
// Alipay) and the platform flags of a parameter. A coupon list that failed to load counts as
// empty. Lists returned share the cached records.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"
#include "params/cache/SharedList.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace params {

using TicketParamList = SharedList<model::TTicketParam>;
using TicketParamPtr = std::shared_ptr<const model::TTicketParam>;

//! The platform code of a platform name: "KB" 口碑, "MT" 美团, "DY" 抖音V2, "KS" 快手,
//! "ZFB" 支付宝, tested in this order with a later hit replacing an earlier one; "" for none.
std::string PlatformCouponCode(std::string_view platformName);

//! The coupon parameters usable at this branch: every one at head office (branch 99); else
//! those applied to all branches (an entry 0 or no entry) or to this one, unless this branch is
//! one of their offline exceptions.
TicketParamList GetBranchTicketParams();
TicketParamPtr FindTicketParamByName(std::string_view name);
TicketParamPtr FindTicketParamByCode(std::string_view code);
//! True for "商品券" and "购物抵用券".
bool IsItemOrShoppingTicketCategory(std::string_view category);
//! A coupon line's parameter: by platform coupon id, else by the line's coupon name, else by
//! its coupon code.
TicketParamPtr FindTicketParamForDetail(const model::TPosOrderDetail &line);

//! The order's active platform coupon lines (快手, 抖音V2, 美团) bought for the online unit, in
//! order. A taken line without a line number gets its 1-based position in the order written
//! into OrderDetailPolicyFlag, so that later steps find it again.
std::vector<model::TPosOrderDetail *>
GetPlatformCouponDetails(model::TPosOrderDetailArray &lines, std::string_view onlineUnit);

//! Every parameter that maps the platform coupon id, once per mapping, among the parameters of
//! the kind: "会员卡储值券" and "商品券" select their own category, any other kind every
//! parameter that is not a stored-value card coupon.
TicketParamList FindCouponByThirdV2(std::string_view couponId,
                                    std::string_view platformName,
                                    std::string_view kind);
//! The last parameter (of that name, when a name is given) that maps the platform coupon id.
TicketParamPtr FindCouponByThirdId(std::string_view couponId,
                                   std::string_view ticketName,
                                   std::string_view platformName);

//! The parameter's offline exceptions name the branch.
bool TicketParamExceptsBranch(const model::TTicketParam &param, int branchNum);
//! The parameter is applied to a branch list that names neither all branches (0) nor this one.
bool TicketParamAppliedElsewhere(const model::TTicketParam &param, int branchNum);

//! The parameter's sale coupon list marks the platform "PLATFORM_PAID_UP".
bool IsThirdSaleCouponPaidUp(const model::TTicketParam *param, std::string_view platformName);
//! The parameter's value coupon list marks the platform "PELLOW".
bool IsPellowValueThirdCoupon(const model::TTicketParam *param, std::string_view platformName);

//! The first stored-value card coupon of that name usable at this branch by the branch rule,
//! which here applies at head office too.
TicketParamPtr FindCardDepositTicketParam(std::string_view name);

} // namespace params
