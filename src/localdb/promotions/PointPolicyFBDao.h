// The member point policies: headers in point_policy, the items a policy lists in
// point_policy_detail (a table of keys only). Unlike the other policy headers, the header object
// keeps no item-row object: it creates one for every operation that touches the item rows.
#pragma once

#include "localdb/TableObject.h"
#include "model/items.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class IPointPolicyDetailFBDao
    : public ITableObject<model::TPointPolicyDetail,
                          model::TPointPolicyDetailArray,
                          TKey<std::string /*PointPolicyId*/, int /*ItemNum*/>>
{
public:
    //! The rows of the policy's id (bound untrimmed), in database order.
    virtual std::unique_ptr<model::TPointPolicyDetailArray>
    FindByPolicy(const model::TPointPolicy &policy) = 0;
    //! The rows of every policy that list the item.
    virtual std::unique_ptr<model::TPointPolicyDetailArray> FindByItem(const model::TPosItem &item) = 0;
    //! Deletes every row of the policy's id (trimmed).
    virtual void DeleteByPolicy(const model::TPointPolicy &policy) = 0;
};

//! Every column is part of the key, so `Update` has nothing to write and runs no statement;
//! `SaveOrUpdate` of an existing row therefore changes nothing. The item number is stored also
//! when 0.
class TPointPolicyDetailFBDao final
    : public TTableObjectOf<IPointPolicyDetailFBDao, TPointPolicyDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPointPolicyDetailFBDao, TPointPolicyDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::int64_t Update(model::TPointPolicyDetail &) override { return 0; }
    std::unique_ptr<model::TPointPolicyDetailArray> FindByPolicy(const model::TPointPolicy &policy) override;
    std::unique_ptr<model::TPointPolicyDetailArray> FindByItem(const model::TPosItem &item) override;
    void DeleteByPolicy(const model::TPointPolicy &policy) override;
};

using CoPointPolicyDetailFBDao = TDaoFactory<IPointPolicyDetailFBDao, TPointPolicyDetailFBDao>;

class IPointPolicyFBDao
    : public ITableObject<model::TPointPolicy, model::TPointPolicyArray, TKey<std::string>>
{
public:
    //! The book's (untrimmed) enabled policies that end today or later or have a repeat type,
    //! kept when IsPolicyPeriodValid holds for the clock's now (no repeat start); latest edit
    //! time first, then the larger id.
    virtual std::unique_ptr<model::TPointPolicyArray> FindValidByBook(const std::string &book) = 0;
    //! The item rows of the book's policies, then the policies (the book trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
};

//! An empty applied-branch text becomes a single blank (the caller keeps it); the last edit time
//! is written (NULL when zero) and read back; a zero repeat end is stored as 1899-12-30.
//! `Insert` and `Update` replace the item rows after the header row (`ReplaceDetails`); `Delete`
//! removes them before it.
class TPointPolicyFBDao final : public TTableObjectOf<IPointPolicyFBDao, TPointPolicyFBDao>
{
public:
    using Base = TTableObjectOf<IPointPolicyFBDao, TPointPolicyFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    TPointPolicyFBDao(soci::session &connection,
                      std::string dbType,
                      std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPointPolicyArray> FindValidByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }

protected:
    void BeforeWrite(model::TPointPolicy &policy, TWriteOp op) override;
    void WriteDetails(model::TPointPolicy &policy, TWriteOp op) override;
    void DeleteDetails(const model::TPointPolicy &policy) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TPointPolicy &policy) override;

private:
    std::shared_ptr<IPointPolicyDetailFBDao> NewItemRows();
    //! Deletes the stored item rows of the policy, then inserts its own, stamped with its id.
    void ReplaceDetails(model::TPointPolicy &policy);

    std::shared_ptr<const core::IClock> m_clock;
};

using CoPointPolicyFBDao = TDaoFactory<IPointPolicyFBDao, TPointPolicyFBDao>;

} // namespace localdb
