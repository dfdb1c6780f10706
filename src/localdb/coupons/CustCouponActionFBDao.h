// The customer coupon actions downloaded from the head office: offers under which a member buys
// or is given a package of coupons, one row each in cust_coupon_action (its money, period, the
// branches and card types it applies to as XML lists), with the package's coupon types in
// cust_coupon_action_detail. The action id is a 64-bit number kept as its decimal text and bound
// whole in every statement of a key. The action object creates its detail object on the same
// connection.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/cards.h"

#include <cstdint>
#include <memory>
#include <string>

namespace localdb {

class ICustCouponActionDetailDao
    : public ITableObject<model::TCustCouponActionDetail,
                          model::TCustCouponActionDetailArray,
                          TKey<std::int64_t /*ActionId*/, int /*ActionDetailNum*/>,
                          TRecordVector<model::TCustCouponActionDetail>>
{
public:
    //! The rows of the action's id, in database order.
    virtual std::unique_ptr<model::TCustCouponActionDetailArray>
    FindByAction(const model::TCustCouponAction &action) = 0;
};

//! A NULL own-branch flag reads false; a NULL or empty coupon-action detail id reads 0.
class TCustCouponActionDetailFBDao final
    : public TTableObjectOf<ICustCouponActionDetailDao, TCustCouponActionDetailFBDao>
{
public:
    using Base = TTableObjectOf<ICustCouponActionDetailDao, TCustCouponActionDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TCustCouponActionDetailArray>
    FindByAction(const model::TCustCouponAction &action) override;
};

using CoCustCouponActionDetailDao = TDaoFactory<ICustCouponActionDetailDao, TCustCouponActionDetailFBDao>;

class ICustCouponActionDao
    : public ITableObject<model::TCustCouponAction,
                          model::TCustCouponActionArray,
                          TKey<std::int64_t /*ActionId*/>,
                          TRecordVector<model::TCustCouponAction>>
{
public:
    //! The book's audited actions (state code 3) whose last moment is today or later, each
    //! with its details and lists, in database order.
    virtual std::unique_ptr<model::TCustCouponActionArray> FindValidByBook(const std::string &book) = 0;
    //! The details of the book's actions, then the actions (the book trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
};

//! `Insert` writes the details after the action, each as it comes (it carries its own action id
//! and number); `Update` writes the action's row only (a downloaded package is never changed at
//! the till); `Delete` removes the details first, so that the same action can be stored again.
class TCustCouponActionFBDao final : public TTableObjectOf<ICustCouponActionDao, TCustCouponActionFBDao>
{
public:
    using Base = TTableObjectOf<ICustCouponActionDao, TCustCouponActionFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    TCustCouponActionFBDao(soci::session &connection,
                           std::string dbType,
                           std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TCustCouponActionArray> FindValidByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }

protected:
    void WriteDetails(model::TCustCouponAction &action, TWriteOp op) override;
    void DeleteDetails(const model::TCustCouponAction &action) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TCustCouponAction &action) override;

private:
    std::shared_ptr<ICustCouponActionDetailDao> m_details;
    std::shared_ptr<const core::IClock> m_clock;
};

using CoCustCouponActionDao = TDaoFactory<ICustCouponActionDao, TCustCouponActionFBDao>;

} // namespace localdb
