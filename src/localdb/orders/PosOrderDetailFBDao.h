// The lines of sales orders in pos_order_detail, keyed by order number and line number. The
// line object owns the kit line object: a line is written with its kit lines and read with
// them, and a line read also carries its item (a copy of the till's cached item, or the item
// read from pos_item).
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "localdb/orders/PosOrderKitDetailFBDao.h"
#include "model/sales.h"

#include <memory>
#include <string>
#include <vector>

namespace localdb {

class IPosItemFBDao;

class IPosOrderDetailFBDao
    : public ITableObject<model::TPosOrderDetail,
                          model::TPosOrderDetailArray,
                          TKey<std::string /*OrderNo*/, int /*OrderDetailNum*/>>
{
public:
    //! The order's lines (its number bound untrimmed) with item and kit lines, the item a copy
    //! of the cached one (or the one read from the table when no item list is cached).
    virtual std::unique_ptr<model::TPosOrderDetailArray> FindByOrder(const model::TPosOrder &order) = 0;
    //! The same with each item read from pos_item itself.
    virtual std::unique_ptr<model::TPosOrderDetailArray>
    FindByOrderUncached(const model::TPosOrder &order) = 0;
    //! Number, line number, item number, type and item name of the order's lines only: no
    //! item, no kit lines.
    virtual std::unique_ptr<model::TPosOrderDetailArray>
    FindBriefByOrder(const model::TPosOrder &order) = 0;
    //! The lines of every selected order with their kit lines (read in one statement per chunk
    //! of numbers and handed to their lines in memory); with skipItems no line gets its item.
    virtual std::unique_ptr<model::TPosOrderDetailArray>
    FindByOrderNos(const std::string &book, const TOrderNoSelection &selection, bool skipItems) = 0;
    //! Inserts the line's kit lines in list order, each stamped with the line's order and line
    //! numbers and numbered when its own number is 0.
    virtual void SaveKitDetails(model::TPosOrderDetail &line) = 0;
    //! Deletes the stored kit lines of the line (its order number trimmed).
    virtual void DeleteKitDetails(const model::TPosOrderDetail &line) = 0;
    //! Deletes the order's lines (its number trimmed); their kit lines go by the cascade.
    virtual void DeleteByOrder(const model::TPosOrder &order) = 0;
    //! Coupon state 0 (checked), with the line's ticket UUID, channel, coupon date and memo.
    virtual void UpdateCouponChecked(const model::TPosOrderDetail &line) = 0;
    //! The same with coupon state 1 (check pending).
    virtual void UpdateCouponUnchecked(const model::TPosOrderDetail &line) = 0;
    //! Every coupon line ("消费券") of the order whose ticket UUID is the empty text: checked,
    //! through channel 1, now.
    virtual void UpdateOrderCouponsChecked(const std::string &orderNo) = 0;
    //! Of the given ticket UUIDs, those that lines of settled orders (state 5 or 7) carry, once
    //! per such line, trimmed; empty for an empty list (no statement runs).
    virtual std::vector<std::string> FindUsedTicketUuids(const std::vector<std::string> &uuids) = 0;
    //! The quantity of the item the card user bought on the business day (sale lines of
    //! orders in state 5 or 7); 0 when none.
    virtual double SumCardItemAmount(const std::string &book,
                                     int branchNum,
                                     const std::string &bizday,
                                     int itemNum,
                                     int cardUserNum) = 0;
    //! The coupon lines still waiting for their check (line state 1, coupon state 1) in the
    //! shift's orders of state 5, with item and kit lines; the values bound untrimmed.
    virtual std::unique_ptr<model::TPosOrderDetailArray> FindUncheckedCouponLines(
        const std::string &book, int branchNum, const std::string &bizday, int shiftNum) = 0;
};

//! Write rules beyond the engine's: item number below 1 and grade 0 NULL; department cut to
//! 48 GBK bytes when longer than 50, serial number to 499 of 500, lot number and online unit
//! to 49 of 50 (never inside a character); state code 0 written as 1 "销售"; producing date
//! NULL when zero; coupon date always written, set to now on a "消费券" line that has none
//! (the caller's record keeps it); action id, package bar, categories, `SpecNum` and
//! employee name untrimmed; the fixed-money flag never written. `Insert` numbers a line of
//! number 0 one above the order's highest (the record keeps it) and then inserts its kit lines;
//! `Update` deletes the stored kit lines, updates the row and inserts the record's kit lines;
//! `Delete` deletes the kit lines first.
class TPosOrderDetailFBDao final : public TTableObjectOf<IPosOrderDetailFBDao, TPosOrderDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPosOrderDetailFBDao, TPosOrderDetailFBDao>;

    //! "Now" of the coupon dates from the clock; the key generator's clock when none is given.
    TPosOrderDetailFBDao(soci::session &connection,
                         std::string dbType,
                         std::shared_ptr<const core::IClock> clock = nullptr);
    ~TPosOrderDetailFBDao() override;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPosOrderDetailArray> FindByOrder(const model::TPosOrder &order) override;
    std::unique_ptr<model::TPosOrderDetailArray>
    FindByOrderUncached(const model::TPosOrder &order) override;
    std::unique_ptr<model::TPosOrderDetailArray>
    FindBriefByOrder(const model::TPosOrder &order) override;
    std::unique_ptr<model::TPosOrderDetailArray>
    FindByOrderNos(const std::string &book, const TOrderNoSelection &selection, bool skipItems) override;
    void SaveKitDetails(model::TPosOrderDetail &line) override;
    void DeleteKitDetails(const model::TPosOrderDetail &line) override;
    void DeleteByOrder(const model::TPosOrder &order) override;
    void UpdateCouponChecked(const model::TPosOrderDetail &line) override;
    void UpdateCouponUnchecked(const model::TPosOrderDetail &line) override;
    void UpdateOrderCouponsChecked(const std::string &orderNo) override;
    std::vector<std::string> FindUsedTicketUuids(const std::vector<std::string> &uuids) override;
    double SumCardItemAmount(const std::string &book,
                             int branchNum,
                             const std::string &bizday,
                             int itemNum,
                             int cardUserNum) override;
    std::unique_ptr<model::TPosOrderDetailArray> FindUncheckedCouponLines(
        const std::string &book, int branchNum, const std::string &bizday, int shiftNum) override;

protected:
    void BeforeWrite(model::TPosOrderDetail &line, TWriteOp op) override;
    void WriteDetails(model::TPosOrderDetail &line, TWriteOp op) override;
    void DeleteDetails(const model::TPosOrderDetail &line) override;
    void Complete(model::TPosOrderDetail &line) override;

private:
    enum class TItemSource { Cached, Table };
    //! The order's lines with items and kit lines, the kit lines read in one statement.
    std::unique_ptr<model::TPosOrderDetailArray> OrderLines(const model::TPosOrder &order,
                                                            TItemSource source);
    //! The line's item (a copy of the cached one, or the one read) and the category fill.
    void AttachItem(model::TPosOrderDetail &line, TItemSource source);
    void UpdateCouponState(const model::TPosOrderDetail &line, int state);
    IPosItemFBDao &Items();

    std::shared_ptr<IPosOrderKitDetailFBDao> m_kits;
    std::shared_ptr<IPosItemFBDao> m_items; // created on first use
    std::shared_ptr<const core::IClock> m_clock;
};

using CoPosOrderDetailFBDao = TDaoFactory<IPosOrderDetailFBDao, TPosOrderDetailFBDao>;

} // namespace localdb
