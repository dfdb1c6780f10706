/*
 * Maps a member level's offline discount row to model::TVipLevelOffline; the table description is
 * built on the first call of Table() and shared by reference afterwards.
 */
#include "localdb/cards/VipLevelOfflineFBDao.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TVipLevelOfflineFBDao::Table()
{
    constexpr unsigned AsGiven = col::NoTrimWrite;
    // Each entry ties a column to a model property by the property's name as text, so a property
    // renamed in the model has to be renamed here too.
    static const TDaoTable table(
        "vip_level_offline",
        model::TVipLevelOffline::kClassInfo,
        {
            {"vip_level_offline_id", "VipLevelOfflineId", K::Int64, col::Key},
            {"system_book_code", "SystemBookCode", K::String, AsGiven},
            {"discount_type", "DiscountType", K::String, AsGiven},
            {"discount_without_coupon", "DiscountVithoutCoupon", K::Boolean},
            {"birth_discount", "BirthDiscount", K::Bcd},
            {"price_level", "PriceLevel", K::Integer},
            {"price_discount", "PriceDiscount", K::Bcd},
            {"rule_id", "RuleId", K::Int64},
            {"payment_types", "PaymentTypes", K::String, AsGiven},
            {"birth_discount_level", "BirthDiscountLevel", K::Integer},
        });
    return table;
}

} // namespace localdb
