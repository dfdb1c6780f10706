/*
 * Stores sales orders, assembles them with their lines, invoice changes, payments and client, and
 * answers the queries made on orders. Queries for orders pass through FindOrders, which returns
 * bare rows or, on request, runs Assemble on each one; single reads go through ReadWhole and run
 * in one transaction. ReadState is the light variant, with state and brief lines only. The parts
 * come from their own DAOs on the same connection. DeleteSynchronized prunes old orders and relies
 * on the synch flags of orders, payments and invoice changes being right.
 */
#include "localdb/orders/PosOrderFBDao.h"

#include "core/Logging.h"
#include "localdb/FieldList.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/items/ItemsCommon.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/OrdersCommon.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosClientFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "model/state.h"

#include <soci/soci.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace localdb {

using K = TParamKind;

namespace {

using items::OrderReadStep;

// The four placeholders are filled by OrderShiftParams; change the two together. The column names
// carry no table name, so the text fits statements on pos_order alone, not joins with another
// table that has the same columns.
constexpr const char *kOrderShiftWhere =
    "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM "
    "AND SHIFT_TABLE_BIZDAY = :SHIFT_TABLE_BIZDAY "
    "AND SHIFT_TABLE_NUM = :SHIFT_TABLE_NUM";

//! Book and branch, the book bound as given (the order queries bind their texts untrimmed).
std::vector<TSqlParam> BranchParams(const std::string &book, int branchNum)
{
    // Returned by value, so each caller can append its own parameters to a fresh list.
    return {TextParam("SYSTEM_BOOK_CODE", book, false), IntegerParam("BRANCH_NUM", branchNum)};
}

// Extends BranchParams by the business day and shift number, which together with book and branch
// identify a shift: shift number 1 occurs again on other days and in other branches.
std::vector<TSqlParam> OrderShiftParams(const std::string &book,
                                        int branchNum,
                                        const std::string &bizday,
                                        int shiftTableNum)
{
    std::vector<TSqlParam> params = BranchParams(book, branchNum);
    params.push_back(TextParam("SHIFT_TABLE_BIZDAY", bizday, false));
    params.push_back(IntegerParam("SHIFT_TABLE_NUM", shiftTableNum));
    return params;
}

} // namespace

// Maps the order's columns to fields and drives its generic reads and saves. Columns filled on
// both insert and update are listed once; a column that is bound differently for each, like the
// payee, needs two entries with flags that exclude each other.
const TDaoTable &TPosOrderFBDao::Table()
{
    // Short name for texts stored with their blanks. Columns without it are trimmed when written,
    // so a lookup on a Raw column has to use the exact text that was saved.
    constexpr unsigned Raw = col::NoTrimWrite;
    static const TDaoTable table(
        "pos_order",
        model::TPosOrder::kClassInfo,
        {
            {"order_no", "OrderNo", K::String, col::Key},
            {"layaway_order_no", "LayawayOrderNo", K::String, Raw | col::NullWhenBlank},
            {"client_fid", "ClientFid", K::String, Raw | col::NullWhenBlank},
            {"storehouse_num", "StorehouseNum", K::Integer},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"shift_table_num", "ShiftTableNum", K::Integer},
            {"shift_table_bizday", "ShiftTableBizDay", K::String},
            {"order_date", "OrderDate", K::DateTime},
            {"order_sold_by", "OrderSoldBy", K::String},
            {"employee_num", "EmployeeNum", K::Integer},
            {"order_operator", "OrderOperator", K::String},
            {"order_operate_time", "OrderOperateTime", K::DateTime},
            {"order_flag", "OrderFlag", K::Boolean},
            {"order_printed_num", "OrderPrintedNum", K::String},
            {"order_card_user", "OrderCardUser", K::String},
            {"order_card_type_desc", "OrderCardTypeDesc", K::String},
            {"order_discount_money", "OrderDiscountMoney", K::Bcd},
            {"order_commission", "OrderCommission", K::Bcd},
            {"order_total_money", "OrderTotalMoney", K::Bcd},
            {"order_payment_money", "OrderPaymentMoney", K::Bcd},
            {"order_round", "OrderRound", K::Bcd},
            {"order_balance", "OrderBalance", K::Bcd},
            {"order_total_invoice", "OrderTotalInvoice", K::Bcd},
            {"order_change", "OrderChange", K::Bcd},
            {"order_time", "OrderTime", K::DateTime},
            {"order_machine", "OrderMachine", K::String},
            {"order_change_auditor", "OrderChangeAuditor", K::String},
            {"order_change_time", "OrderChangeTime", K::DateTime, col::NullWhenZero},
            // Insert binds the payee trimmed, Update as it is
            {"order_payee", "OrderPayee", K::String, col::NotUpdated},
            {"order_payee", "OrderPayee", K::String, Raw | col::NotInserted | col::NotRead},
            {"order", "OrderState", K::State},
            {"order_memo", "OrderMemo", K::String},
            {"order_ref_billno", "OrderRefBillNo", K::String},
            {"order_point", "OrderPoint", K::Bcd},
            {"order_gross_profit", "OrderGrossProfit", K::Bcd},
            {"order_mgr_discount_money", "OrderMgrDiscountMoney", K::Bcd},
            {"order_coupon_total_money", "OrderCouponTotalMoney", K::Bcd},
            {"order_coupon_payment_money", "OrderCouponPaymentMoney", K::Bcd},
            {"order_synch_flag", "OrderSynchFlag", K::Boolean},
            {"order_card_user_num", "OrderCardUserNum", K::Integer},
            {"order_card_type", "OrderCardType", K::Integer},
            {"order_source", "OrderSource", K::String, Raw},
            {"order_user_group", "OrderUserGroup", K::String, Raw},
            {"order_card_phone", "OrderCardPhone", K::String, Raw},
            {"order_external_no", "OrderExternalNo", K::String, Raw},
            {"order_post_fee", "OrderPostFee", K::Bcd},
            {"order_card_open_id", "OrderCardOpenId", K::String, Raw},
            {"order_card_change", "OrderCardChange", K::Bcd},
            {"card_change_balance", "CardChangeBalance", K::Bcd},
            {"order_tax_money", "OrderTaxMoney", K::Bcd},
            {"order_online_discount", "OrderOnlineDiscount", K::Bcd},
            {"order_card_alipay_no", "OrderCardAlipayNo", K::String, Raw},
            {"order_coupon_total_value", "OrderCouponTotalValue", K::Bcd},
            {"order_pay_no", "OrderPayNo", K::String, Raw},
            {"alipay_user_id", "AlipayUserId", K::String, Raw},
            {"open_id", "OpenId", K::String, Raw},
            {"customer_id", "CustomerId", K::String, Raw},
            {"customer_discount", "CustomerDiscount", K::Bcd},
            {"customer_level", "CustomerLevel", K::Int64},
            {"input_card_type", "InputCardType", K::Integer},
            {"order_member_discount", "OrderMemberDiscount", K::Bcd},
            {"order_client_discount", "OrderClientDiscount", K::Bcd},
            {"order_present_discount", "OrderPresentDiscount", K::Bcd},
            {"manual_changed_money", "ManualChangedMoney", K::Bcd},
            {"order_promotion_discount_money", "OrderPromotionDiscountMoney", K::Bcd},
            {"transaction_no", "TransactionNo", K::String, Raw},
            {"order_buyer_receive", "OrderBuyerReceive", K::Bcd},
            {"coupon_sale_share_discount", "TotalCouponSaleShareDiscount", K::Bcd},
            {"discount_code_discount", "DiscountCodeDiscount", K::Bcd},
            {"customer_level_name", "CustomerLevelName", K::String, Raw},
            {"customize_package_discount", "CustomizePackageDiscount", K::Bcd},
            {"cancle_no_policy", "CancleNoPolcy", K::Boolean, col::NullKeepsField},
            {"order_change_price_discount", "OrderChangePriceDiscount", K::Bcd},
            {"order_sale_channel", "OrderSaleChannel", K::Integer},
            {"order_sale_type", "OrderSaleType", K::Integer},
            {"order_transaction_type", "OrderTransactionType", K::Integer},
            {"order_policy_promition_money", "OrderPolicyPromotionMoney", K::Bcd},
            {"order_evaluation_star_score", "OrderEvaluationStarScore", K::Integer},
            {"order_evaluation_score", "OrderEvaluationScore", K::Integer},
        });
    return table;
}

// --- writes -------------------------------------------------------------------------------------

void TPosOrderFBDao::BeforeWrite(model::TPosOrder &order, TWriteOp)
{
    // Insert and Update alike: an order without an external number gets one
    if (order.OrderExternalNo.empty())
        order.OrderExternalNo = TPKFBGenerator::NextExternalNo(order.ShiftTableBizDay, order.BranchNum);
}

// The save is handed over as a callback, because the order number must be settled around it;
// order.OrderNo is passed by reference and the caller's record keeps the number.
model::TPosOrder &TPosOrderFBDao::Insert(model::TPosOrder &order)
{
    orders::InsertNumbered(Connection(),
                           order.OrderNo,
                           {"POS_ORDER", "PK_POS_ORDER", order.SystemBookCode, order.BranchNum, order.ShiftTableBizDay},
                           [&] {
                               // BeforeWrite runs inside the callback, directly before the save.
                               // It fills only an empty external number, so running the callback
                               // again would keep the number made the first time.
                               BeforeWrite(order, TWriteOp::Insert);
                               Table().Save(Connection(), order);
                           });
    // Stands after the numbered save so that details are written under the final order number and
    // after the order row they refer to.
    WriteDetails(order, TWriteOp::Insert);
    return order;
}

// Writes the one flag and leaves the rest of the row alone, so an order object that is out of date
// cannot overwrite newer values. DeleteSynchronized reads this flag: an order whose flag is 0 is
// never pruned.
void TPosOrderFBDao::UpdateSynchFlag(const model::TPosOrder &order)
{
    retail::ExecuteSql(Connection(),
                       "UPDATE pos_order SET   order_synch_flag = :order_synch_flag "
                       "WHERE order_no = :order_no",
                       {TSqlParam{"order_synch_flag", order.OrderSynchFlag, TParamKind::Boolean},
                        TextParam("order_no", order.OrderNo)});
}

// --- single orders ------------------------------------------------------------------------------

void TPosOrderFBDao::Complete(model::TPosOrder &)
{
    // the row mapper's markers: started, and past order_point
    OrderReadStep() = 51;
    // No parts are attached here; that is left to Assemble. Therefore FindOrders can return plain
    // rows cheaply when the caller does not want whole orders.
    OrderReadStep() = 52;
}

// Reading by key gives the whole order, its lines carrying copies of cached items.
std::unique_ptr<model::TPosOrder> TPosOrderFBDao::ReadKey(const std::vector<TSqlValue> &key)
{
    return ReadWhole(key, TLines::Cached);
}

// Differs from ReadKey only in the lines, whose items are read from the item table. Invoice
// changes, payments and client are loaded in the same way.
std::unique_ptr<model::TPosOrder> TPosOrderFBDao::ReadUncached(const std::string &orderNo)
{
    return ReadWhole({KeyValue(orderNo)}, TLines::Uncached);
}

// Reads the row and then its parts. The shared transaction matters because the parts come from
// several statements: they should belong to the same state of the order as its row.
std::unique_ptr<model::TPosOrder> TPosOrderFBDao::ReadWhole(const std::vector<TSqlValue> &key, TLines lines)
{
    // the row and its parts read together: no transaction of their own for each statement
    return ReadTogether(Connection(), [&] {
        OrderReadStep() = 1;
        std::unique_ptr<model::TROComplexType> row = Table().Read(Connection(), key);
        OrderReadStep() = 2;
        std::unique_ptr<model::TPosOrder> order = Row(std::move(row));
        // An unknown key gives a null order, which is returned as it is; Assemble would
        // dereference it.
        if (order)
            Assemble(*order, lines);
        return order;
    });
}

// Loads number, state and brief lines, for callers that need to know how an order stands without
// the cost of a whole read. Everything else keeps its default, so the result must not be saved as
// an order: the defaults would replace stored values.
std::unique_ptr<model::TPosOrder> TPosOrderFBDao::ReadState(const std::string &orderNo)
{
    OrderReadStep() = 1;
    std::unique_ptr<model::TPosOrder> order;
    ForEachRow(Connection(),
               "SELECT order_no, order_state_code, order_state_name FROM pos_order "
               "WHERE order_no = :order_no",
               {TextParam("order_no", orderNo)},
               [&](const soci::row &row) {
                   // Keeps the first row and ignores others. The order number is the key, so no
                   // second row is expected.
                   if (order)
                       return;
                   const TFieldList fields(row);
                   const TRowValues values(row, fields);
                   order = std::make_unique<model::TPosOrder>();
                   order->OrderNo = values.Text("order_no");
                   // The state object belongs to the order; it is filled in place and not freed
                   // here.
                   model::TState *state = order->GetOrderState();
                   state->Code = values.Integer("order_state_code");
                   state->Name = values.Text("order_state_name");
               });
    OrderReadStep() = 2;
    // No row means no order, and the lines are not queried. The marker then stays at 2, while a
    // found order ends at 46.
    if (!order)
        return nullptr;
    // Uses the same numbers as Assemble for the same stages, and jumps from 10 to 46 because
    // invoice changes, payments and client are skipped.
    OrderReadStep() = 3;
    OrderReadStep() = 10;
    AttachBriefLines(*order);
    OrderReadStep() = 46;
    return order;
}

// Loads the parts one after the other and sets the marker around each: lines from 10, invoice
// changes from 20, payments from 30, client from 41. The last value stored shows which part was
// being read; 46 means all were finished.
void TPosOrderFBDao::Assemble(model::TPosOrder &order, TLines lines)
{
    OrderReadStep() = 3;
    OrderReadStep() = 10;
    AttachLines(order, lines == TLines::Cached);
    OrderReadStep() = 20;
    AttachInvoiceChanges(order);
    OrderReadStep() = 30;
    AttachPayments(order);
    OrderReadStep() = 40;
    // Orders without a client are common to this path: the client number is stored as NULL when
    // blank. The marker then goes from 40 straight to 46, and no client query is made.
    if (!order.ClientFid.empty()) {
        OrderReadStep() = 41;
        order.SetPosClient(CoPosClientFBDao::Create(Connection(), DBType())->Read(order.ClientFid));
        OrderReadStep() = 45;
    }
    OrderReadStep() = 46;
}

std::unique_ptr<model::TPosOrderArray> TPosOrderFBDao::FindAll()
{
    // No condition and no parameters, and each order is assembled, so the cost grows by several
    // statements per stored order.
    return FindOrders({}, {}, true);
}

// Looks up by a column that is not the key, so more than one order may match; the first one
// returned is taken and no order of rows is requested. No match gives null.
std::unique_ptr<model::TPosOrder> TPosOrderFBDao::ReadByTransactionNo(const std::string &transactionNo)
{
    return ReadTogether(Connection(), [&]() -> std::unique_ptr<model::TPosOrder> {
        // Asks for bare rows, so that only the one order that is returned gets its parts loaded,
        // not every match.
        std::unique_ptr<model::TPosOrderArray> orders =
            FindOrders("transaction_no = :transaction_no", {TextParam("transaction_no", transactionNo)}, false);
        if (orders->Count() == 0)
            return nullptr;
        // Takes the order out of the array, which is destroyed at the end of the lambda and would
        // take the order with it.
        std::unique_ptr<model::TPosOrder> order = orders->ReleaseItem(0);
        Assemble(*order, TLines::Cached);
        return order;
    });
}

// The common path of the order queries. The condition text is passed on as given and may end with
// ORDER BY, which callers use for a stable sequence. Each placeholder in it needs a parameter of
// the same name. No match gives an empty array.
std::unique_ptr<model::TPosOrderArray>
TPosOrderFBDao::FindOrders(const std::string &where, const std::vector<TSqlParam> &params, bool whole)
{
    std::unique_ptr<model::TPosOrderArray> orders = Rows(Table().FindWhere(Connection(), where, params));
    // Assembling happens after all rows have been read, order by order, and changes the orders in
    // place within the array. With whole set, 20 orders mean 20 rounds of part queries, so lists
    // that show only header values should leave it off.
    if (whole)
        for (int i = 0; i < orders->Count(); ++i)
            Assemble(*orders->GetItems(i), TLines::Cached);
    return orders;
}

// --- the parts of a whole order -----------------------------------------------------------------

void TPosOrderFBDao::AttachLines(model::TPosOrder &order, bool cached)
{
    // Marks the log lines by kind of read: none for cached items, V2 for items read from the
    // table, V3 in AttachBriefLines. The pair of messages around the read shows its duration and
    // whether it finished.
    const std::string version = cached ? "" : "V2";
    core::LogDebug("开始读取单据明细" + version + ":" + order.OrderNo);
    std::shared_ptr<IPosOrderDetailFBDao> lines = CoPosOrderDetailFBDao::Create(Connection(), DBType());
    // The order takes over the returned array. Both calls find the same lines and kit lines; only
    // the source of the items differs.
    order.SetPosOrderDetailArray(cached ? lines->FindByOrder(order) : lines->FindByOrderUncached(order));
    core::LogDebug("完成读取单据明细" + version + ":" + order.OrderNo);
}

// Gives the order lines with five filled fields and no items or kit lines. Code that receives such
// an order cannot rely on prices or quantities.
void TPosOrderFBDao::AttachBriefLines(model::TPosOrder &order)
{
    core::LogDebug("开始读取单据明细V3:" + order.OrderNo);
    order.SetPosOrderDetailArray(CoPosOrderDetailFBDao::Create(Connection(), DBType())->FindBriefByOrder(order));
    core::LogDebug("完成读取单据明细V3:" + order.OrderNo);
}

void TPosOrderFBDao::AttachInvoiceChanges(model::TPosOrder &order)
{
    // The temporary DAO lives to the end of the statement, long enough for the query, and the
    // resulting array then belongs to the order.
    order.SetInvoiceChangeArray(CoInvoiceChangeFBDao::Create(Connection(), DBType())->FindByOrderNo(order.OrderNo));
}

void TPosOrderFBDao::AttachPayments(model::TPosOrder &order)
{
    // Loads the payments by order number alone, so payments booked to a later shift than the
    // order's are included.
    order.SetPaymentArray(CoPaymentFBDao::Create(Connection(), DBType())->FindByOrderNo(order.OrderNo));
}

// --- queries ------------------------------------------------------------------------------------

std::unique_ptr<model::TPosOrderArray> TPosOrderFBDao::FindUnpaid(const std::string &book,
                                                                  int branchNum,
                                                                  bool withDetails,
                                                                  int shiftTableNum,
                                                                  const std::string &bizday)
{
    // Narrows to one shift only if both its number and its business day are given. Shift number 3
    // with an empty day falls through to the branch-wide query, as number 0 with a day does.
    if (shiftTableNum > 0 && !bizday.empty())
        return FindOrders(std::string(kOrderShiftWhere) + " AND ORDER_STATE_CODE = 1 ORDER BY ORDER_NO",
                          OrderShiftParams(book, branchNum, bizday, shiftTableNum),
                          withDetails);
    // Only state 1 counts here, whereas FindUnpaidByShiftTable also takes state 17; the two can
    // therefore return different orders for the same shift.
    return FindOrders("SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM "
                      "AND ORDER_STATE_CODE = 1 ORDER BY ORDER_NO",
                      BranchParams(book, branchNum),
                      withDetails);
}

// Lists what a client paid for an item, oldest first. There is one entry per order line, so an
// order with the item on two lines yields two entries with the same time.
std::unique_ptr<model::TClientItemHistoryArray>
TPosOrderFBDao::FindClientItemHistory(const std::string &book,
                                      int branchNum,
                                      const std::string &clientFid,
                                      int itemNum)
{
    auto history = std::make_unique<model::TClientItemHistoryArray>();
    std::vector<TSqlParam> params = BranchParams(book, branchNum);
    params.push_back(TextParam("CLIENT_FID", clientFid, false));
    params.push_back(IntegerParam("ITEM_NUM", itemNum));
    // Lives outside the row callback so that the column lookup done on the first row serves the
    // remaining ones.
    TFieldList fields;
    ForEachRow(Connection(),
               "SELECT POS_ORDER_DETAIL.ORDER_DETAIL_PRICE, POS_ORDER.ORDER_TIME "
               "FROM POS_ORDER_DETAIL INNER JOIN POS_ORDER "
               "ON POS_ORDER_DETAIL.ORDER_NO = POS_ORDER.ORDER_NO "
               "WHERE POS_ORDER.SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE "
               "AND POS_ORDER.BRANCH_NUM = :BRANCH_NUM AND POS_ORDER.CLIENT_FID = :CLIENT_FID "
               "AND POS_ORDER_DETAIL.ITEM_NUM = :ITEM_NUM "
               "AND POS_ORDER.ORDER_STATE_CODE IN (5, 7) ORDER BY POS_ORDER.ORDER_TIME",
               params,
               [&](const soci::row &row) {
                   if (fields.Count() == 0)
                       fields.LoadFields(row);
                   const TRowValues values(row, fields);
                   // The array creates and owns the entry, and the pointer is only used to fill
                   // it.
                   model::TClientItemHistory *entry = history->Add();
                   entry->OrderDetailPrice = values.Number("ORDER_DETAIL_PRICE");
                   entry->OrderTime = values.DateTime("ORDER_TIME");
               });
    return history;
}

std::unique_ptr<model::TPosOrderArray> TPosOrderFBDao::FindByClient(const std::string &book,
                                                                    const std::string &clientFid)
{
    // Not limited to a branch: it covers the client's orders in the whole book and in every state,
    // each with its parts.
    return FindOrders("SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND CLIENT_FID = :CLIENT_FID ORDER BY ORDER_NO",
                      {TextParam("SYSTEM_BOOK_CODE", book, false), TextParam("CLIENT_FID", clientFid, false)},
                      true);
}

// Takes the earliest operate time of orders in state 5 or 7. That is the column DeleteSynchronized
// compares with its deadline, so the result shows how far back prunable orders may reach.
core::TDateTime TPosOrderFBDao::FindFirstSettledOperateTime(const std::string &book, int branchNum)
{
    return retail::QueryTime(Connection(),
                             "SELECT MIN(ORDER_OPERATE_TIME) AS LOG_DATE FROM POS_ORDER "
                             "WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM "
                             "AND ORDER_STATE_CODE IN (5, 7)",
                             BranchParams(book, branchNum));
}

// Removes orders that were operated before the deadline, are not of the kept business day and
// belong to a synchronized shift. The comparison is strict, so an order exactly at the deadline
// stays. An order with two payments of which one still has flag 0 stays as well, and so does an
// order whose shift row is missing, because the shift must be found to count as synchronized.
void TPosOrderFBDao::DeleteSynchronized(const std::string &book,
                                        int branchNum,
                                        core::TDateTime deadline,
                                        const std::string &keptBizday)
{
    // The cascade removes every payment of the order, also one booked to a later shift that
    // is not uploaded yet: an order goes only when it, its payments and its reversal records
    // all reached the server.
    const std::string prunable =
        "POS_ORDER.SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POS_ORDER.BRANCH_NUM = :BRANCH_NUM "
        "AND POS_ORDER.ORDER_OPERATE_TIME < :DEADLINE AND POS_ORDER.SHIFT_TABLE_BIZDAY <> "
        ":SHIFT_TABLE_BIZDAY AND exists(select 1 from SHIFT_TABLE where "
        "SHIFT_TABLE.SYSTEM_BOOK_CODE = POS_ORDER.SYSTEM_BOOK_CODE AND SHIFT_TABLE.BRANCH_NUM = "
        "POS_ORDER.BRANCH_NUM AND SHIFT_TABLE.SHIFT_TABLE_BIZDAY = POS_ORDER.SHIFT_TABLE_BIZDAY "
        "AND SHIFT_TABLE.shift_table_num = POS_ORDER.shift_table_num AND "
        "SHIFT_TABLE.SHIFT_TABLE_SYNCHRONIZED = :SHIFT_TABLE_SYNCHRONIZED) AND "
        "POS_ORDER.ORDER_SYNCH_FLAG <> 0 AND NOT EXISTS(SELECT 1 FROM PAYMENT WHERE "
        "PAYMENT.ORDER_NO = POS_ORDER.ORDER_NO AND PAYMENT.PAYMENT_SYNCH_FLAG = 0) AND NOT "
        "EXISTS(SELECT 1 FROM INVOICE_CHANGE IC WHERE IC.ORDER_NO = POS_ORDER.ORDER_NO AND "
        "IC.INVOICE_CHANGE_SYNCH_FLAG = 0)";
    // Both statements contain the same condition and so share this list. A placeholder added to
    // the condition needs its parameter here, once for both.
    std::vector<TSqlParam> params = BranchParams(book, branchNum);
    params.push_back(TSqlParam{"DEADLINE", deadline, TParamKind::DateTime});
    params.push_back(TextParam("SHIFT_TABLE_BIZDAY", keptBizday, false));
    params.push_back(orders::FlagParam("SHIFT_TABLE_SYNCHRONIZED", true));
    // The upgraded schema no longer cascades from an order to its reversal records (a later
    // step dropped that foreign key): they go first, by the same conditions.
    retail::ExecuteSql(Connection(),
                       "DELETE FROM INVOICE_CHANGE WHERE EXISTS(SELECT 1 FROM POS_ORDER WHERE "
                       "POS_ORDER.ORDER_NO = INVOICE_CHANGE.ORDER_NO AND "
                           + prunable + ")",
                       params);
    // Must run second: the first statement finds its records through the orders, and once these
    // are gone it would match nothing and leave the invoice changes behind. Deleting the records
    // first does not alter which orders qualify, as the condition only asks that none with flag 0
    // exist.
    retail::ExecuteSql(Connection(), "DELETE FROM POS_ORDER WHERE " + prunable, params);
}

bool TPosOrderFBDao::CountAbove0(const std::string &where, const std::vector<TSqlParam> &params)
{
    // Only counts rows and loads no order, so the existence checks stay cheap however many parts
    // the orders have.
    return Table().CountWhere(Connection(), where, params) > 0;
}

// Tests for state 5 only; a shift whose orders are all in state 7 gives false, although other
// queries here treat 5 and 7 alike.
bool TPosOrderFBDao::ExistsSettledByShiftTable(const std::string &book,
                                               int branchNum,
                                               const std::string &bizday,
                                               int shiftTableNum)
{
    return CountAbove0(std::string(kOrderShiftWhere) + " AND ORDER_STATE_CODE = 5",
                       OrderShiftParams(book, branchNum, bizday, shiftTableNum));
}

int TPosOrderFBDao::CountByShiftTable(const std::string &book,
                                      int branchNum,
                                      const std::string &bizday,
                                      int shiftTableNum)
{
    // Counts orders of every state in the shift, paid or not. The cast brings the count to the int
    // the interface returns.
    return static_cast<int>(
        Table().CountWhere(Connection(), kOrderShiftWhere, OrderShiftParams(book, branchNum, bizday, shiftTableNum)));
}

std::unique_ptr<model::TPosOrderArray> TPosOrderFBDao::FindByExternalNo(const std::string &book,
                                                                        int branchNum,
                                                                        const std::string &externalNo)
{
    std::string upper = externalNo;
    // Upper-cases the search text only, not the stored column: "ab12" finds "AB12", but a number
    // stored as "ab12" would not be found. The parameter is unsigned char because toupper is
    // undefined for negative values, which bytes above 127 would be where char is signed.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
        return static_cast<char>(std::toupper(c));
    });
    std::vector<TSqlParam> params = BranchParams(book, branchNum);
    params.push_back(TextParam("ORDER_EXTERNAL_NO", upper, false));
    return FindOrders("SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM "
                      "AND ORDER_EXTERNAL_NO = :ORDER_EXTERNAL_NO ORDER BY ORDER_NO",
                      params,
                      true);
}

// True once an order in state 5 refers to the bill. ExistsMadeByRefBill asks the same for state 1,
// so a bill whose only order has another state gives false in both.
bool TPosOrderFBDao::ExistsSettledByRefBill(const std::string &book,
                                            int branchNum,
                                            const std::string &refBillNo)
{
    std::vector<TSqlParam> params = BranchParams(book, branchNum);
    params.push_back(TextParam("ORDER_REF_BILLNO", refBillNo, false));
    return CountAbove0("SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM "
                       "AND ORDER_REF_BILLNO = :ORDER_REF_BILLNO AND ORDER_STATE_CODE = 5",
                       params);
}

// Counterpart of ExistsSettledByRefBill for orders still in state 1. The bill number is bound with
// its blanks, while the column is trimmed when saved, so pass it without surrounding blanks.
bool TPosOrderFBDao::ExistsMadeByRefBill(const std::string &book,
                                         int branchNum,
                                         const std::string &refBillNo)
{
    std::vector<TSqlParam> params = BranchParams(book, branchNum);
    params.push_back(TextParam("ORDER_REF_BILLNO", refBillNo, false));
    return CountAbove0("SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM "
                       "AND ORDER_REF_BILLNO = :ORDER_REF_BILLNO AND ORDER_STATE_CODE = 1",
                       params);
}

std::unique_ptr<model::TPosOrderArray>
TPosOrderFBDao::FindUnpaidWithTempPaymentByShiftTable(const std::string &book,
                                                      int branchNum,
                                                      const std::string &bizday,
                                                      int shiftTableNum)
{
    // The subquery with IN only tests whether a temporary payment exists, so an order with three
    // of them is returned once; a join would return it three times.
    return FindOrders(std::string(kOrderShiftWhere)
                          + " AND ORDER_STATE_CODE IN (1, 17) AND ORDER_NO IN "
                            "(SELECT TEMP_PAYMENT.ORDER_NO FROM TEMP_PAYMENT) ORDER BY ORDER_NO",
                      OrderShiftParams(book, branchNum, bizday, shiftTableNum),
                      true);
}

std::unique_ptr<model::TPosOrderArray> TPosOrderFBDao::FindUnpaidByShiftTable(const std::string &book,
                                                                              int branchNum,
                                                                              const std::string &bizday,
                                                                              int shiftTableNum)
{
    // The same orders as in FindUnpaidWithTempPaymentByShiftTable without the test for a temporary
    // payment, so its result contains that one. Keep the state list equal in both, or this no
    // longer holds.
    return FindOrders(std::string(kOrderShiftWhere) + " AND ORDER_STATE_CODE IN (1, 17) ORDER BY ORDER_NO",
                      OrderShiftParams(book, branchNum, bizday, shiftTableNum),
                      true);
}

} // namespace localdb
