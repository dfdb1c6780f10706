// Selling bearer coupons ("选择消费券项目"): the coupon types usable at the branch that may be
// entered by hand, filtered by the pinyin initials of their names, with the count of each the
// cashier enters. At most 30 bearer coupons go into one order.
#pragma once

#include "model/promotions.h"
#include "params/coupons/TicketParams.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace sale {

struct TBearerCouponRow
{
    params::TicketParamPtr Param;
    std::string Name;
    //! "%.2f".
    std::string Value;
    int Count = 0;
};

class TBearerCouponModel
{
public:
    static constexpr const char *kCaption = "选择消费券项目";
    //! The most bearer coupons an order holds.
    static constexpr int kMaxCoupons = 30;

    //! `inOrder`: the bearer coupons already in the order. `params`: the coupon types to offer
    //! from (by default GetBranchTicketParams, read on Show).
    TBearerCouponModel(core::IPrompt &prompt, double inOrder, std::optional<params::TicketParamList> params = {});
    ~TBearerCouponModel();

    //! Reads the coupon types and fills the grid, between its two log lines.
    void Show();
    const std::string &SearchText() const { return m_search; }
    //! A new search text refills the grid, every count back at 0.
    void SetSearchText(const std::string &text);
    //! "...": the filter typed in the code dialog, preset with the search text.
    void Query();

    const std::vector<TBearerCouponRow> &Rows() const { return m_rows; }
    //! The count typed in place in the grid (keyboard shortcuts enabled).
    void SetCount(int row, int count);
    //! A tap on the count (keyboard shortcuts off): the whole part of the number typed.
    void TapCount(int row);

    //! The chosen coupon types, copies with TicketAmount set to their counts; nothing (after
    //! the message) when the choice is refused. The cached coupon types are never changed.
    std::optional<std::unique_ptr<model::TTicketParamArray>> Ok();

private:
    void Refill();

    core::IPrompt &m_prompt;
    double m_inOrder;
    std::optional<params::TicketParamList> m_given;
    params::TicketParamList m_params;
    std::string m_search;
    std::vector<TBearerCouponRow> m_rows;
};

} // namespace sale
