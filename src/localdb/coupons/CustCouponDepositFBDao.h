// The coupon packages sold to members at the till, one row per sale in cust_coupon_deposit: who
// bought with which card, what was paid and how, at which till, in which shift, under which
// customer coupon action. The coupons of a sale are stored as a coupon issue by the coupon
// service; the shift report reads a shift's sales here.
#pragma once

#include "localdb/TableObject.h"
#include "model/cards.h"

#include <memory>
#include <string>

namespace localdb {

class ICustCouponDepositDao
    : public ITableObject<model::TCustCouponDeposit,
                          model::TCustCouponDepositArray,
                          TKey<std::string /*DepositId*/>,
                          TRecordVector<model::TCustCouponDeposit>>
{
public:
    //! The sales of one shift of the book's branch, in database order; empty when none.
    virtual std::unique_ptr<model::TCustCouponDepositArray>
    FindByShift(const std::string &book, int branchNum, const std::string &bizday, int shiftNum) = 0;
};

//! The deposit id is written and read as it stands; the channel name and the phone are written
//! as they stand and read trimmed; every other text is trimmed both ways.
class TCustCouponDepositFBDao final : public TTableObjectOf<ICustCouponDepositDao, TCustCouponDepositFBDao>
{
public:
    using Base = TTableObjectOf<ICustCouponDepositDao, TCustCouponDepositFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TCustCouponDepositArray>
    FindByShift(const std::string &book, int branchNum, const std::string &bizday, int shiftNum) override;
};

using CoCustCouponDepositDao = TDaoFactory<ICustCouponDepositDao, TCustCouponDepositFBDao>;

} // namespace localdb
