/*
 * Maps point orders and their detail lines to the tables point_order and point_order_detail.
 * Static table descriptions tie columns to model properties, and the queries and deletes are built
 * on them. An order owns its lines: they are written, replaced and deleted by its point_order_fid,
 * and Complete puts them back on an order that was read. FindValid narrows the orders by book,
 * state and end date and leaves the branch test to its caller.
 */
#include "localdb/cards/PointOrderFBDao.h"

#include "localdb/promotions/PolicyCommon.h"

namespace localdb {

using K = TParamKind;

namespace {
// The state code FindValid asks for; orders in another state are not returned.
constexpr int kAuditedOrderState = 3;
}

const TDaoTable &TPointOrderDetailFBDao::Table()
{
    // The key is the order's fid plus the line number, so line numbers need to be unique within
    // one order but may repeat between orders. Columns and properties are paired by text, so the
    // compiler does not notice a misspelt name.
    static const TDaoTable table(
        "point_order_detail",
        model::TPointOrderDetail::kClassInfo,
        {
            {"point_order_fid", "PointOrderFid", K::String, col::Key},
            {"point_order_detail_num", "PointOrderDetailNum", K::Integer, col::Key},
            {"point_order_detail_item_code", "PointOrderDetailItemCode", K::String},
            {"point_order_detail_item_name", "PointOrderDetailItemName", K::String},
            {"point_order_detail_item_spec", "PointOrderDetailItemSpec", K::String},
            {"point_order_detail_item_unit", "PointOrderDetailItemUnit", K::String},
            {"point_order_detail_point", "PointOrderDetailPoint", K::Bcd},
            {"point_order_detail_amount", "PointOrderDetailAmount", K::Bcd},
            {"item_num", "ItemNum", K::Integer},
            {"point_order_detail_money", "PointOrderDetailMoney", K::Bcd},
            {"point_order_detail_total_amount", "PointOrderDetailTotalAmount", K::Bcd},
            {"point_order_detail_one_amount", "PointOrderDetailOneAmount", K::Bcd},
            {"item_grade_num", "ItemGradeNum", K::Integer},
            {"coupon_type_id", "CouponTypeId", K::String},
            {"coupon_amount", "CouponAmount", K::Bcd},
            {"valid_type", "ValidType", K::String},
            // The coupons' first and last days: the day alone, whatever time the server sent.
            {"coupon_start_date", "CouponStartDate", K::Date, col::NullWhenZero},
            {"coupon_end_date", "CouponEndDate", K::Date, col::NullWhenZero},
            {"coupon_start_day", "CouponStartDay", K::Integer},
            {"coupon_valid_day", "CouponValidDay", K::Integer},
            {"coupon_action_detail_id", "CouponActionDetailId", K::String},
        });
    return table;
}

std::unique_ptr<model::TPointOrderDetailArray> TPointOrderDetailFBDao::FindByOrder(const model::TPointOrder &order)
{
    // The sort by line number gives the lines a fixed order, since SQL promises none without ORDER
    // BY.
    return Rows(Table().FindWhere(Connection(), "point_order_fid = :point_order_fid ORDER BY point_order_detail_num",
                                  {TextParam("point_order_fid", order.PointOrderFid)}));
}

// Without a clock the system clock is used, so FindValid can read m_clock without a null test.
TPointOrderFBDao::TPointOrderFBDao(soci::session &connection,
                                   std::string dbType,
                                   std::shared_ptr<const core::IClock> clock)
    : Base(connection, std::move(dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TPointOrderFBDao::Table()
{
    // The State entry is named point_order, which is not the full column name: FindValid filters
    // the same state through point_order_state_code.
    static const TDaoTable table(
        "point_order",
        model::TPointOrder::kClassInfo,
        {
            {"point_order_fid", "PointOrderFid", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"point_order_name", "PointOrderName", K::String},
            {"point_order_start", "PointOrderStart", K::Date},
            {"point_order_end", "PointOrderEnd", K::Date},
            {"point_order_applied_branch", "PointOrderAppliedBranch", K::Memo},
            {"point_order_creator", "PointOrderCreator", K::String},
            {"point_order_create_time", "PointOrderCreateTime", K::DateTime, col::NullWhenZero},
            {"point_order_auditor", "PointOrderAuditor", K::String},
            {"point_order_audit_time", "PointOrderAuditTime", K::DateTime, col::NullWhenZero},
            {"point_order_cancel_operator", "PointOrderCancelOperator", K::String},
            {"point_order_cancel_time", "PointOrderCancelTime", K::DateTime, col::NullWhenZero},
            {"point_order_memo", "PointOrderMemo", K::String},
            {"point_order", "PointOrderState", K::State},
            {"point_order_week", "PointOrderWeek", K::String},
            {"point_order_type", "PointOrderType", K::String},
            {"coupon_action_id", "CouponActionId", K::String},
            {"except_branch", "ExceptBranch", K::Boolean, col::NullKeepsField},
        });
    return table;
}

std::shared_ptr<IPointOrderDetailDao> TPointOrderFBDao::Lines()
{
    return CoPointOrderDetailDao::Create(Connection(), DBType());
}

void TPointOrderFBDao::WriteDetails(model::TPointOrder &order, TWriteOp op)
{
    auto lines = Lines();
    if (op == TWriteOp::Update)
        DeleteDetails(order);
    // The callback stamps the order's fid on a line, overwriting what the line carried, so lines
    // copied from another order still end up under this one.
    promotions::InsertLines(order.PeekPointOrderDetailArray(), *lines,
                            [&](model::TPointOrderDetail &line) { line.PointOrderFid = order.PointOrderFid; });
}

void TPointOrderFBDao::DeleteDetails(const model::TPointOrder &order)
{
    // Filters by the order's fid alone, so it also removes stored lines that the order object in
    // memory no longer holds.
    TPointOrderDetailFBDao::Table().DeleteWhere(Connection(), "point_order_fid = :point_order_fid",
                                                {TextParam("point_order_fid", order.PointOrderFid)});
}

void TPointOrderFBDao::DeleteBookDetails(const std::string &book)
{
    // The detail table has no book column, so the helper is given point_order and the shared fid
    // to find the lines of the book. This works only while the book's orders are still stored, so
    // the lines have to be deleted before them.
    promotions::DeleteLinesOfBook(Connection(), TPointOrderDetailFBDao::Table(), "point_order_fid", "point_order",
                                  book);
}

void TPointOrderFBDao::Complete(model::TPointOrder &order)
{
    // The applied branches are stored as text in the order's own row and are parsed here; when the
    // parse yields no list, the order's branches are left untouched.
    // TLocalPointOrderService::FindValidPolicy relies on the parsed list for its branch test. The
    // lines come from their own table and are set in either case.
    if (auto branches = promotions::AppliedBranchesFromText(
            order.PointOrderAppliedBranch, {"point_order", "point_order_applied_branch", order.PointOrderFid}))
        (void)order.SetAppliedBranchs(std::move(branches));
    (void)order.SetPointOrderDetailArray(Lines()->FindByOrder(order));
}

std::unique_ptr<model::TPointOrderArray> TPointOrderFBDao::FindValid(const std::string &book)
{
    // The end date is compared with today's date, not with the present moment, so an order ending
    // on the 10th is still found at 18:00 on the 10th and drops out on the 11th. The start date is
    // not part of the condition, so orders that begin later are returned as well.
    return Rows(Table().FindWhere(
        Connection(),
        "system_book_code = :system_book_code AND point_order_state_code = :point_order_state_code AND "
        "point_order_end >= :point_order_end",
        {TextParam("system_book_code", book), IntegerParam("point_order_state_code", kAuditedOrderState),
         TSqlParam{"point_order_end", promotions::TodayOf(m_clock->Now()), TParamKind::Date}}));
}

} // namespace localdb
