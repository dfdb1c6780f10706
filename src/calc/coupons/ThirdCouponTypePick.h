// The system's coupon type of a coupon bought on an outside platform: head office maps the
// platform's coupon type ids to coupon parameters; when one id maps to several, the cashier
// chooses. Only types usable at this branch are offered, and the answer is always a copy, so
// that what the caller writes into it never reaches the cached parameter.
#pragma once

#include "model/promotions.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calc::coupons {

//! One offered type as the chooser lists it.
struct TThirdCouponRow
{
    std::string Name;
    std::string Price; //!< sale price, "0.00"
    std::string Value; //!< face value, "0.00"
};

//! The choice among several mapped types ("消费券类型选择"): the chosen row, nothing when none
//! was chosen.
class IThirdCouponChooser
{
public:
    virtual ~IThirdCouponChooser() = default;
    virtual std::optional<std::size_t> Choose(const std::vector<TThirdCouponRow> &rows) = 0;
};

//! The rows of the offered types, in order.
std::vector<TThirdCouponRow> ThirdCouponRows(const std::vector<std::shared_ptr<const model::TTicketParam>> &types);

//! A copy of the coupon parameter that the platform's type id maps to in the category
//! ("购物抵用券", "会员卡储值券", "商品券"): a single mapping without asking; among several,
//! the chooser's of those usable at the branch. Null when none maps, none of several is left
//! at this branch or none was chosen. A failing look-up counts as no mapping.
std::unique_ptr<model::TTicketParam> ChooseThirdCouponParam(const std::string &typeId,
                                                            const std::string &platform,
                                                            const std::string &category,
                                                            IThirdCouponChooser &chooser,
                                                            int branchNum);
//! The same at this till's branch.
std::unique_ptr<model::TTicketParam> ChooseThirdCouponParam(const std::string &typeId,
                                                            const std::string &platform,
                                                            const std::string &category,
                                                            IThirdCouponChooser &chooser);

} // namespace calc::coupons
