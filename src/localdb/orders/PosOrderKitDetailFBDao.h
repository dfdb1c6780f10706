// The kit lines of order lines in pos_order_kit_detail: one row per component of a kit item
// sold on a line, keyed by order number, line number and kit line number. Only the order line
// object writes and reads them.
#pragma once

#include "localdb/TableObject.h"
#include "localdb/orders/OrdersCommon.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class IPosOrderKitDetailFBDao
    : public ITableObject<model::TPosOrderKitDetail,
                          model::TPosOrderKitDetailArray,
                          TKey<std::string /*OrderNo*/,
                               int /*OrderDetailNum*/,
                               int /*OrderKitDetailNum*/>>
{
public:
    //! The kit lines of the line's order (its number bound untrimmed) and line number, in
    //! database order. Sets OrderReadStep to 16 when the query has run and 17 at the end.
    virtual std::unique_ptr<model::TPosOrderKitDetailArray>
    FindByOrderDetail(const model::TPosOrderDetail &line) = 0;
    //! The kit lines of every selected order, in database order within each statement.
    virtual std::unique_ptr<model::TPosOrderKitDetailArray>
    FindByOrderNos(const TOrderNoSelection &selection) = 0;
};

//! `Insert` numbers a kit line whose number is 0 one above the highest of its order line (1 for
//! the first) and leaves the number in the record. A zero producing date is stored NULL; the
//! `SpecNum` is written untrimmed (and read trimmed, as every text).
class TPosOrderKitDetailFBDao final
    : public TTableObjectOf<IPosOrderKitDetailFBDao, TPosOrderKitDetailFBDao>
{
public:
    using Base = TTableObjectOf<IPosOrderKitDetailFBDao, TPosOrderKitDetailFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPosOrderKitDetailArray>
    FindByOrderDetail(const model::TPosOrderDetail &line) override;
    std::unique_ptr<model::TPosOrderKitDetailArray>
    FindByOrderNos(const TOrderNoSelection &selection) override;

protected:
    void BeforeWrite(model::TPosOrderKitDetail &kit, TWriteOp op) override;
};

using CoPosOrderKitDetailFBDao = TDaoFactory<IPosOrderKitDetailFBDao, TPosOrderKitDetailFBDao>;

} // namespace localdb
