// The gift of a deposit promotion of the member centre ("储值有礼"): which promotion applies,
// whether the member chooses among its gifts, and the choice itself ("储值有礼选择": any N of the
// gift kinds and any K of the offered coupons).
#pragma once

#include "model/memberdto.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace cards {

class DepositGiftModel;

struct DepositGiftParts
{
    core::IPrompt *Prompt = nullptr;
    //! The member centre's offers (may raise: no promotion then).
    std::function<std::unique_ptr<model::TOptionalDepositDTOArray>(int cardType, double money,
                                                                   const std::string &customerId, int cardUserNum)>
        FindOffers;
    //! The branch a coupon parameter of that name (or code) applies at; null: none known.
    std::function<bool(const model::TCouponDetail &coupon)> CouponShownHere;
    //! The level name of a level id ("会员：%s"); nothing when either level look-up fails.
    std::function<std::optional<std::string>(const std::string &levelId)> LevelName;
    //! Shows the choice; true on OK. Empty: no choice can be made (no gift).
    std::function<bool(DepositGiftModel &model)> RunChoice;

    DepositGiftParts Filled() const;
};

//! The gift for a deposit of `money` paid with `paymentType`, or null (no promotion, or the
//! cashier cancelled the choice).
std::unique_ptr<model::TOptionalDepositApply> GetOptionalDepositApply(int cardType,
                                                                      int cardUserNum,
                                                                      const std::string &paymentType,
                                                                      double money,
                                                                      const std::string &customerId,
                                                                      const DepositGiftParts &parts);

class DepositGiftModel
{
public:
    struct GiftRow
    {
        std::string Text;
        bool Ticked = false;
    };
    struct CouponRow
    {
        const model::TCouponDetail *Coupon = nullptr;
        std::string Name;
        int Amount = 0;
        bool Ticked = false;
    };

    DepositGiftModel(const model::TOptionalDepositDTO &offer, double money, const DepositGiftParts &parts);

    std::string ChoiceCaption() const;
    const std::vector<GiftRow> &Gifts() const { return m_gifts; }
    const std::vector<CouponRow> &Coupons() const { return m_coupons; }
    double Bonus() const { return m_bonus; }
    void TickGift(std::size_t row, bool ticked);
    void TickCoupon(std::size_t row, bool ticked);
    //! OK: true when the dialog closes with the gift taken.
    bool Confirm();
    std::unique_ptr<model::TOptionalDepositApply> TakeResult() { return std::move(m_result); }

private:
    bool AllCouponsGiven() const;

    const model::TOptionalDepositDTO &m_offer;
    double m_money;
    const DepositGiftParts &m_parts;
    double m_bonus = 0;
    std::vector<GiftRow> m_gifts;
    std::vector<CouponRow> m_coupons;
    bool m_couponRow = false;
    std::unique_ptr<model::TOptionalDepositApply> m_result;
};

} // namespace cards
