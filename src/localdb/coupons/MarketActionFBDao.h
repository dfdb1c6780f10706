// The market actions downloaded from the head office: campaigns that give coupons (or lottery
// draws) for a purchase, a card deposit or a new card, one row each in market_action, with the
// coupon types, amounts and values they give in market_action_detail. The action object creates
// its detail object on the same connection. Reading a gift action also reads its condition
// document into `PosActionParam`, with the payment types it names as object maps.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

//! Whether an action with this branch list counts at the branch: a list that is absent or empty
//! counts everywhere, otherwise one naming branch 0 (every branch) or this branch.
bool CountsAtBranch(const model::TAppliedBranchArray *branches, int branchNum);

class IMarketActionDetailDao
    : public ITableObject<model::TMarketActionDetail,
                          model::TMarketActionDetailArray,
                          TKey<std::string /*ActionId*/, int /*MarketActionDetailNum*/>>
{
public:
    //! The rows of the action's id, in database order.
    virtual std::unique_ptr<model::TMarketActionDetailArray> FindByAction(const model::TMarketAction &action) = 0;
};

//! `Update` writes every non-key column, the own-branch flag included; the coupon action's detail
//! id is kept as its decimal text (0 when the text is empty or no number).
class TMarketActionDetailFBDao final : public TTableObjectOf<IMarketActionDetailDao, TMarketActionDetailFBDao>
{
public:
    using Base = TTableObjectOf<IMarketActionDetailDao, TMarketActionDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TMarketActionDetailArray> FindByAction(const model::TMarketAction &action) override;
};

using CoMarketActionDetailDao = TDaoFactory<IMarketActionDetailDao, TMarketActionDetailFBDao>;

class IMarketActionDao
    : public ITableObject<model::TMarketAction, model::TMarketActionArray, TKey<std::string /*ActionId*/>>
{
public:
    //! The details of the book's actions, then the actions (the book trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
    //! The book's audited actions (state code 3) whose last day is today or later, each with
    //! its details and conditions, in database order.
    virtual std::unique_ptr<model::TMarketActionArray> FindValidByBook(const std::string &book) = 0;
    //! The valid actions that count at the branch: every lottery action and every action of a
    //! kind without branches; a coupon action when its condition names no branch, or names
    //! branch 0 (every branch) or this branch.
    virtual std::unique_ptr<model::TMarketActionArray> FindValidByBranch(const std::string &book,
                                                                         int branchNum) = 0;
};

//! `Insert` writes the details after the action, each as it comes (it carries its own action
//! id and number); `Update` replaces the details; `Delete` removes them first. A gift action
//! whose condition is not a readable document fails the read, the error naming the action.
class TMarketActionFBDao final : public TTableObjectOf<IMarketActionDao, TMarketActionFBDao>
{
public:
    using Base = TTableObjectOf<IMarketActionDao, TMarketActionFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    //! The action types whose condition is read ("POS消费赠券", "卡存款赠券", "开卡赠券",
    //! "POS消费赠抽奖次数"); the first three are the coupon kinds the branch test applies to.
    static bool IsGiftKind(const std::string &actionType);
    static bool IsCouponKind(const std::string &actionType);

    TMarketActionFBDao(soci::session &connection,
                       std::string dbType,
                       std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }
    std::unique_ptr<model::TMarketActionArray> FindValidByBook(const std::string &book) override;
    std::unique_ptr<model::TMarketActionArray> FindValidByBranch(const std::string &book, int branchNum) override;

protected:
    void BeforeWrite(model::TMarketAction &action, TWriteOp op) override;
    void WriteDetails(model::TMarketAction &action, TWriteOp op) override;
    void DeleteDetails(const model::TMarketAction &action) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TMarketAction &action) override;

private:
    std::shared_ptr<IMarketActionDetailDao> m_details;
    std::shared_ptr<const core::IClock> m_clock;
};

using CoMarketActionDao = TDaoFactory<IMarketActionDao, TMarketActionFBDao>;

} // namespace localdb
