// The over-amount rewards: headers in policy_promotion_money, one reward line per item (and
// grade) in policy_promotion_money_detail. The header object owns the line object; every header
// read also builds its applied-branch, card-type and item lists from their text columns (never
// written back).
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class IPolicyPromotionMoneyDetailFBDao
    : public ITableObject<model::TPolicyPromotionMoneyDetail,
                          model::TPolicyPromotionMoneyDetailArray,
                          TKey<std::string /*PromotionMoneyNo*/, int /*PromotionMoneyDetailNum*/>>
{
public:
    //! The lines of the header's number (bound untrimmed), in database order.
    virtual std::unique_ptr<model::TPolicyPromotionMoneyDetailArray>
    FindByPolicy(const model::TPolicyPromotionMoney &policy) = 0;
};

//! Item and grade numbers of 0 or less are stored as NULL.
class TPolicyPromotionMoneyDetailFBDao final
    : public TTableObjectOf<IPolicyPromotionMoneyDetailFBDao, TPolicyPromotionMoneyDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyPromotionMoneyDetailFBDao, TPolicyPromotionMoneyDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPromotionMoneyDetailArray>
    FindByPolicy(const model::TPolicyPromotionMoney &policy) override;
};

using CoPolicyPromotionMoneyDetailFBDao =
    TDaoFactory<IPolicyPromotionMoneyDetailFBDao, TPolicyPromotionMoneyDetailFBDao>;

class IPolicyPromotionMoneyFBDao
    : public ITableObject<model::TPolicyPromotionMoney,
                          model::TPolicyPromotionMoneyArray,
                          TKey<std::string /*PromotionMoneyNo*/>>
{
public:
    //! The book's (untrimmed) audited headers (state code 3) ending today or later, highest
    //! threshold first; no repeat period.
    virtual std::unique_ptr<model::TPolicyPromotionMoneyArray>
    FindValidByBook(const std::string &book) = 0;
    //! The lines of the book's headers, then the headers (the book trimmed).
    virtual void DeleteByBook(const std::string &book) = 0;
    //! The latest edit time of the book's (untrimmed) headers; 0 when none has one.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &book) = 0;
};

//! Empty applied-branch and card-type texts become a single blank (the caller keeps it); the
//! last edit time is written, never read. `Update` and `Delete` delete the stored lines one by
//! one first; `Insert` and `Update` stamp every line with the header's number.
class TPolicyPromotionMoneyFBDao final
    : public TTableObjectOf<IPolicyPromotionMoneyFBDao, TPolicyPromotionMoneyFBDao>
{
public:
    using Base = TTableObjectOf<IPolicyPromotionMoneyFBDao, TPolicyPromotionMoneyFBDao>;
    static constexpr const char *BookColumn = "SYSTEM_BOOK_CODE";

    TPolicyPromotionMoneyFBDao(soci::session &connection,
                               std::string dbType,
                               std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPolicyPromotionMoneyArray> FindValidByBook(const std::string &book) override;
    void DeleteByBook(const std::string &book) override { DeleteBookRows(book); }
    core::TDateTime FindMaxLastEditTime(const std::string &book) override;

protected:
    void BeforeWrite(model::TPolicyPromotionMoney &policy, TWriteOp op) override;
    void WriteDetails(model::TPolicyPromotionMoney &policy, TWriteOp op) override;
    void DeleteDetails(const model::TPolicyPromotionMoney &policy) override;
    void DeleteBookDetails(const std::string &book) override;
    void Complete(model::TPolicyPromotionMoney &policy) override;

private:
    std::shared_ptr<IPolicyPromotionMoneyDetailFBDao> m_lines;
    std::shared_ptr<const core::IClock> m_clock;
};

using CoPolicyPromotionMoneyFBDao = TDaoFactory<IPolicyPromotionMoneyFBDao, TPolicyPromotionMoneyFBDao>;

} // namespace localdb
