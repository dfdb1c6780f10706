/*
 * Maps the kit line records to their database table and looks them up by order line or by a
 * selection of orders. Table() supplies the column description that both finders hand to the query
 * helpers, and Rows turns the records that come back into model objects. BeforeWrite completes the
 * key of a new kit line, so the order number and line number must already be set when an insert
 * starts.
 */
#include "localdb/orders/PosOrderKitDetailFBDao.h"

#include "localdb/PKFBGenerator.h"
#include "localdb/orders/OrdersCommon.h"

namespace localdb {

using K = TParamKind;

// Each entry pairs a column with a model property. The two names can differ by more than their
// spelling, as order_kit_detail_serial and OrderKitDetailItemSerialNumber do, so neither can be
// derived from the other.
const TDaoTable &TPosOrderKitDetailFBDao::Table()
{
    // Built on the first call and shared from then on; callers get a reference that stays valid
    // until the program ends.
    static const TDaoTable table(
        "pos_order_kit_detail",
        model::TPosOrderKitDetail::kClassInfo,
        {
            {"order_no", "OrderNo", K::String, col::Key},
            {"order_detail_num", "OrderDetailNum", K::Integer, col::Key},
            {"order_kit_detail_num", "OrderKitDetailNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer},
            {"order_kit_detail_item_name", "OrderKitDetailItemName", K::String},
            {"order_kit_detail_department", "OrderKitDetailDepartment", K::String},
            {"order_kit_detail_std_price", "OrderKitDetailStdPrice", K::Bcd},
            {"order_kit_detail_price", "OrderKitDetailPrice", K::Bcd},
            {"order_kit_detail_amount", "OrderKitDetailAmount", K::Bcd},
            {"order_kit_detail_money", "OrderKitDetailMoney", K::Bcd},
            {"order_kit_detail_append_money", "OrderKitDetailAppendMoney", K::Bcd},
            {"order_kit_detail_discount", "OrderKitDetailDiscount", K::Bcd},
            {"order_kit_detail_tax", "OrderKitDetailTax", K::Bcd},
            {"order_kit_detail_payment_money", "OrderKitDetailPaymentMoney", K::Bcd},
            {"order_kit_detail_matrix_num", "OrderKitDetailItemMatrixNum", K::Integer},
            {"order_kit_detail_serial", "OrderKitDetailItemSerialNumber", K::String},
            {"order_kit_detail_memo", "OrderKitDetailMemo", K::String},
            {"order_kit_detail_cost", "OrderKitDetailCost", K::Bcd},
            {"order_kit_detail_gross_profit", "OrderKitDetailGrossProfit", K::Bcd},
            {"order_kit_detail_producing_date",
             "OrderKitDetailProducingDate",
             K::Date,
             col::NullWhenZero},
            {"order_kit_detail_lot_number", "OrderKitDetailLotNumber", K::String},
            {"item_grade_num", "ItemGradeNum", K::Integer},
            {"order_kit_detail_share_discount", "OrderKitDetailShareDiscount", K::Bcd},
            {"order_kit_detail_last_std_price", "OrderKitDetailLastStdPrice", K::Bcd},
            {"kit_coupon_sale_share_discount", "KitCouponSaleShareDiscount", K::Bcd},
            {"kit_ex_card_sale_share_discount", "KitExCardSaleShareDiscount", K::Bcd},
            {"spec_num", "SpecNum", K::String, col::NoTrimWrite},
        });
    return table;
}

void TPosOrderKitDetailFBDao::BeforeWrite(model::TPosOrderKitDetail &kit, TWriteOp op)
{
    // A number the caller has chosen is kept. An update is left alone because the number is part
    // of the key, and a new one would point at another row.
    if (op == TWriteOp::Insert && kit.OrderKitDetailNum == 0)
        kit.OrderKitDetailNum = TPKFBGenerator::NextNumBy2(Connection(),
                                                           "POS_ORDER_KIT_DETAIL",
                                                           "ORDER_NO",
                                                           kit.OrderNo,
                                                           "ORDER_DETAIL_NUM",
                                                           kit.OrderDetailNum,
                                                           "ORDER_KIT_DETAIL_NUM");
}

std::unique_ptr<model::TPosOrderKitDetailArray>
TPosOrderKitDetailFBDao::FindByOrderDetail(const model::TPosOrderDetail &line)
{
    TRecordList rows = Table().FindWhere(
        Connection(),
        "order_no = :order_no AND order_detail_num = :order_detail_num",
        {TextParam("order_no", line.OrderNo, false), IntegerParam("order_detail_num", line.OrderDetailNum)});
    // A query that throws leaves the step at its earlier value, and a failure while the objects
    // are built leaves it at 16, so the step tells the two apart.
    orders::OrderReadStep() = 16;
    auto kits = Rows(std::move(rows));
    orders::OrderReadStep() = 17;
    return kits;
}

std::unique_ptr<model::TPosOrderKitDetailArray>
TPosOrderKitDetailFBDao::FindByOrderNos(const TOrderNoSelection &selection)
{
    // The kit lines of different orders come back in one flat array; a caller has to match them to
    // their lines by OrderNo and OrderDetailNum.
    return Rows(FindByOrderNoChunks(Table(), Connection(), selection));
}

} // namespace localdb
