// The choice among the system's own sent coupons ("请选择消费券"): by a range of printed numbers,
// among a member's coupons (with the toggle to all of them), among the member's coupons judged
// against the order, or one coupon. The model fills the rows, keeps the ticks and answers copies
// of the chosen coupons.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"
#include "params/coupons/TicketParams.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
}

namespace sale {

enum class TSentCouponMode { Range, Member, Order, One };

struct TSentCouponEnv
{
    core::IPrompt *Prompt = nullptr;
    //! Null: the wall clock.
    const core::IClock *Clock = nullptr;
    std::string BookCode;
    int BranchNum = 0;
    //! The coupons in effect of a number range; raises on a failed call. By default the business
    //! server's.
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(const std::string &first, const std::string &last)>
        FindRange;
    //! The member's coupons in a state valid from a date (500 at most, newest first); raises on a
    //! failed call. By default the member centre's.
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(
        const std::string &customerId, int cardUserNum, int state, core::TDateTime validFrom)>
        FindMemberCoupons;
    //! By default the cached coupon parameters.
    std::function<params::TicketParamPtr(const std::string &name)> FindType;
    //! By default the coupon's branch rules for this branch.
    std::function<bool(const model::TTicketSendDetail &coupon)> ForThisBranch;
    //! Whether the coupon cannot be used on the order; by default the coupon's threshold rules.
    std::function<bool(const model::TPosOrder &order, const model::TTicketSendDetail &coupon)> ThresholdUnmet;
};

struct TSentCouponRow
{
    model::TTicketSendDetail *Coupon = nullptr;
    bool HasCheck = false;
    bool Ticked = false;
    //! Not yet valid: drawn grey.
    bool Grey = false;
    //! Printed number, value, barcode, valid start, valid date, type name, status.
    std::vector<std::string> Cells;
};

class TSentCouponPickModel
{
public:
    static constexpr const char *kCaption = "请选择消费券";
    static constexpr int kMemberLimit = 500;

    //! The order (judged against in the Order mode) stays the caller's.
    TSentCouponPickModel(TSentCouponEnv env, TSentCouponMode mode, const model::TPosOrder *order = nullptr);
    ~TSentCouponPickModel();

    TSentCouponMode Mode() const { return m_mode; }
    bool MultipleChoice() const { return m_mode != TSentCouponMode::One; }

    //! Sets each coupon's usability flag in the given records, sorts them and lists those usable
    //! here; the records stay the caller's and must outlive the rows.
    void Fill(model::TTicketSendDetailArray &coupons);
    const std::vector<TSentCouponRow> &Rows() const { return m_rows; }
    //! "券数量：%d    合计金额：%.2f元".
    std::string TotalText() const;

    //! A click on a row toggles its check box.
    void Toggle(int row);
    void TickAll(bool ticked);
    int Current = 0;

    // --- the number range ---
    std::string Start;
    std::string End;
    //! Leaving the start field copies it into an empty end field.
    void LeaveStart();
    void Query();

    // --- the member's coupons ---
    std::string CustomerId;
    int CardUserNum = 0;
    bool ShowAllAllowed = false;
    //! On: the next toggle loads all coupons (also used, voided and recently expired ones).
    bool ShowAllState = true;
    std::string ShowAllCaption() const { return m_showAllCaption; }
    void ToggleShowAll();

    //! Copies of the chosen coupons; nothing (after the message) when refused.
    std::optional<std::unique_ptr<model::TTicketSendDetailArray>> Ok();

private:
    TSentCouponRow MakeRow(model::TTicketSendDetail &coupon) const;
    bool NotYetValid(const model::TTicketSendDetail &coupon) const;
    bool Expired(const model::TTicketSendDetail &coupon) const;
    bool BranchInList(const std::string &list) const;
    core::TDateTime Now() const;

    TSentCouponEnv m_env;
    TSentCouponMode m_mode;
    const model::TPosOrder *m_order;
    std::unique_ptr<model::TTicketSendDetailArray> m_loaded;
    std::vector<TSentCouponRow> m_rows;
    int m_count = 0;
    double m_sum = 0;
    std::string m_showAllCaption = "显示所有券";
};

} // namespace sale
