/*
 * Stores and loads the lines of sales orders together with their kit lines, and hangs an item
 * object on loaded lines. On a write, BeforeWrite prepares the line and clears old kit rows on an
 * update, the row is saved, and WriteDetails inserts the kit lines under the line's final number.
 * Reads of an order fetch lines and kit lines in bulk and match them in memory, while Complete
 * does the same work for a single line. The coupon updates, sums and ticket lookup run their own
 * SQL and bypass the write hooks. OrderReadStep is a progress marker that the read steps overwrite
 * as they go.
 */
#include "localdb/orders/PosOrderDetailFBDao.h"

#include "localdb/FieldList.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/OrdersCommon.h"
#include "model/items.h"
#include "model/runtime/CloneOf.h"

#include <soci/soci.h>

#include <algorithm>
#include <unordered_map>

namespace localdb {

using K = TParamKind;

namespace {

using orders::OrderReadStep;

//! The line kind of a coupon.
const char kCouponLine[] = "消费券";

//! Firebird refuses IN lists of 1500 values and more.
constexpr std::size_t kInListLimit = 1499;

using model::CloneOf;

//! A line without categories takes its item's.
void FillCategory(model::TPosOrderDetail &line, const model::TPosItem &item)
{
    // Both fields must be empty before anything is copied, so name and code come from one source.
    // A line with an empty name but code "03" stays as it is, because filling only the name could
    // pair it with a foreign code.
    if (line.ItemCategory.empty() && line.ItemCategoryCode.empty()) {
        line.ItemCategory = item.ItemCategory;
        line.ItemCategoryCode = item.ItemCategoryCode;
    }
}

} // namespace

// The kit DAO gets the same session, so kit lines are written on the connection, and inside the
// transaction, that the line itself uses. The clock may be null here; it is only handed on to
// OrdersNow.
TPosOrderDetailFBDao::TPosOrderDetailFBDao(soci::session &connection,
                                           std::string dbType,
                                           std::shared_ptr<const core::IClock> clock)
    : Base(connection, dbType)
    , m_kits(CoPosOrderKitDetailFBDao::Create(connection, dbType))
    , m_clock(std::move(clock))
{}

TPosOrderDetailFBDao::~TPosOrderDetailFBDao() = default;

// Maps each column to a field of the line object and says how it is bound and read. Reads, writes
// and deletes that go through Table() depend on this list, so a new column has to be added here to
// be loaded and saved.
const TDaoTable &TPosOrderDetailFBDao::Table()
{
    // Built once, on the first call, and shared by all instances afterwards; it is const and holds
    // no connection, which is why the session is passed to each call. In the pairs after CutHead
    // the first number is the longest text kept whole and the second the length it is cut to: with
    // {50, 48}, 50 bytes stay untouched and 51 become 48.
    static const TDaoTable table(
        "pos_order_detail",
        model::TPosOrderDetail::kClassInfo,
        {
            {"order_no", "OrderNo", K::String, col::Key},
            {"order_detail_num", "OrderDetailNum", K::Integer, col::Key},
            {"item_num", "ItemNum", K::Integer, col::NullWhenNotPositive},
            {"order_detail_type", "OrderDetailType", K::String},
            {"order_detail_item", "OrderDetailItem", K::String},
            {"order_detail_item_department",
             "OrderDetailItemDepartment",
             K::String,
             col::CutHead,
             {},
             {50, 48}},
            {"order_detail_std_price", "OrderDetailStdPrice", K::Bcd},
            {"order_detail_price", "OrderDetailPrice", K::Bcd},
            {"order_detail_amount", "OrderDetailAmount", K::Bcd},
            {"order_detail_money", "OrderDetailMoney", K::Bcd},
            {"order_detail_append_money", "OrderDetailAppendMoney", K::Bcd},
            {"order_detail_discount", "OrderDetailDiscount", K::Bcd},
            {"order_detail_tax", "OrderDetailTax", K::Bcd},
            {"order_detail_payment_money", "OrderDetailPaymentMoney", K::Bcd},
            // order_detail_state_code and _name; code 0 is a sale
            {"order_detail", "OrderDetailState", K::State, 0, {1, "销售"}},
            {"order_detail_auditor", "OrderDetailAuditor", K::String},
            {"order_detail_memo", "OrderDetailMemo", K::String},
            {"order_detail_item_matrix_num", "OrderDetailItemMatrixNum", K::Integer},
            {"order_detail_item_serial_number",
             "OrderDetailItemSerialNumber",
             K::String,
             col::CutHead,
             {},
             {500, 499}},
            {"order_detail_commission", "OrderDetailCommission", K::Bcd},
            {"order_detail_promotion_flag", "OrderDetailPolicyPromotionFlag", K::Boolean},
            {"order_detail_quantity_flag", "OrderDetailPolicyPromotionQuantityFlag", K::Boolean},
            {"order_detail_money_flag", "OrderDetailPolicyPromotionMoneyFlag", K::Boolean},
            {"order_detail_present_flag", "OrderDetailPolicyPresentFlag", K::Boolean},
            {"order_detail_policy_fid", "OrderDetailPolicyFid", K::String},
            {"order_detail_policy_detail_num", "OrderDetailPolicyDetailNum", K::Integer},
            {"order_detail_cost", "OrderDetailCost", K::Bcd},
            {"order_detail_gross_profit", "OrderDetailGrossProfit", K::Bcd},
            {"order_detail_producing_date", "OrderDetailProducingDate", K::Date, col::NullWhenZero},
            {"order_detail_lot_number", "OrderDetailLotNumber", K::String, col::CutHead, {}, {50, 49}},
            {"order_detail_ticket_uuid", "OrderDetailTicketUuid", K::String},
            {"order_detail_assist_amount", "OrderDetailAssistAmount", K::Bcd},
            {"order_detail_promotion_type", "OrderDetailPromotionType", K::Integer},
            {"order_detail_manual_changed", "OrderDetailManualChanged", K::Boolean},
            {"order_detail_ticket_action_id",
             "OrderDetailTicketActionId",
             K::String,
             col::NoTrimWrite | col::NoTrimRead},
            {"order_detail_discount_flag", "OrderDetailPolicyDiscountFlag", K::Boolean},
            {"item_grade_num", "ItemGradeNum", K::Int64, col::NullWhenZero},
            {"order_detail_package_bar", "OrderDetailPackageBar", K::String, col::NoTrimWrite},
            {"order_detail_online_unit",
             "OrderDetailOnlineUnit",
             K::String,
             col::CutHead | col::NoTrimRead,
             {},
             {50, 49}},
            {"order_detail_online_qty", "OrderDetailOnlineQty", K::Bcd},
            {"order_detail_online_price", "OrderDetailOnlinePrice", K::Bcd},
            {"order_detail_share_discount", "OrderDetailShareDiscount", K::Bcd},
            {"order_detail_present_item_flag", "OrderDetailPolicyPresentItemFlag", K::Boolean},
            {"order_detail_member_price", "OrderDetailMemberPrice", K::Bcd},
            {"ORDER_DETAIL_COUPON_STATE", "OrderDetailCouponState", K::Integer},
            {"coupon_sale_share_discount", "CouponSaleShareDiscount", K::Bcd},
            {"discount_code_barcode", "DiscountCodeBarcode", K::String, col::NoTrimRead},
            {"pos_item_package_name", "PosItemPackageName", K::String, col::NoTrimRead},
            {"pos_item_package_weight", "PosItemPackageWeight", K::Bcd},
            {"customize_package_no", "CustomizePackageNo", K::String},
            {"customize_group_num", "CustomizePackageGroupNum", K::Integer},
            {"COUPON_PLATFORM_TYPE", "CouponPlatformType", K::String},
            {"order_detail_ai_info", "OrderDetailAiInfo", K::String},
            {"order_detail_discount_state", "OrderDetailDiscountFlag", K::Integer},
            {"order_detail_coupon_channel", "OrderDetailCouponChannel", K::Integer},
            {"order_detail_coupon_date", "OrderDetailCouponDate", K::DateTime},
            {"ex_card_sale_share_discount", "ExCardSaleShareDiscount", K::Bcd},
            {"order_detail_policy_flag", "OrderDetailPolicyFlag", K::Integer},
            {"item_category", "ItemCategory", K::String, col::NoTrimWrite},
            {"item_category_code", "ItemCategoryCode", K::String, col::NoTrimWrite},
            {"spec_num", "SpecNum", K::String, col::NoTrimWrite},
            {"coupon_verification_count", "CouponDetailVerificationCount", K::Integer},
            {"order_detail_coupon_num", "OrderDetailCouponNum", K::Integer},
            {"employee_num", "EmployeeNum", K::Integer},
            {"employee_name", "EmployeeName", K::String, col::NoTrimWrite},
            // read only: new lines keep the column's default
            {"order_detail_fixed_money", "OrderDetailFixedMoney", K::Boolean, col::NotWritten},
        });
    return table;
}

// --- writes -------------------------------------------------------------------------------

void TPosOrderDetailFBDao::BeforeWrite(model::TPosOrderDetail &line, TWriteOp op)
{
    // Old kit rows go before the row is updated, since WriteDetails inserts the record's whole kit
    // list again afterwards. Without this the stored rows would remain beside the newly inserted
    // ones.
    if (op == TWriteOp::Update)
        DeleteKitDetails(line);
    // Runs for inserts and updates alike, but only fills a zero date, so a coupon line that
    // already has its date keeps it through later updates. The type is trimmed first, so blanks
    // around it do not hide a coupon line.
    if (TrimBlanks(line.OrderDetailType) == kCouponLine && line.OrderDetailCouponDate.Value() == 0)
        line.OrderDetailCouponDate = orders::OrdersNow(m_clock);
    if (op == TWriteOp::Insert && line.OrderDetailNum == 0)
        line.OrderDetailNum = TPKFBGenerator::NextNumBy(
            Connection(), "POS_ORDER_DETAIL", "ORDER_NO", line.OrderNo, "ORDER_DETAIL_NUM");
}

// Kit lines follow their line on insert and update alike, so the operation does not matter: on an
// update BeforeWrite has already emptied the stored list.
void TPosOrderDetailFBDao::WriteDetails(model::TPosOrderDetail &line, TWriteOp)
{
    SaveKitDetails(line);
}

// Clears the kit rows explicitly when a single line is deleted, with the same statement an update
// uses.
void TPosOrderDetailFBDao::DeleteDetails(const model::TPosOrderDetail &line)
{
    DeleteKitDetails(line);
}

// Needs the line's final order and line numbers, so it belongs after the numbering in BeforeWrite.
// Called on its own it only adds rows; stored kit lines are not cleared first.
void TPosOrderDetailFBDao::SaveKitDetails(model::TPosOrderDetail &line)
{
    // Peeking distinguishes a line that has no list from one with an empty list; both insert
    // nothing. On an update the stored kit rows are gone by now, so a line updated without its
    // list ends up with no kit lines.
    model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList();
    if (!kits)
        return;
    for (int i = 0; i < kits->Count(); ++i) {
        model::TPosOrderKitDetail &kit = *kits->GetItems(i);
        // Overwrites whatever the kit line carried, so a list copied from another line or order is
        // stored under this one. The caller's kit objects keep the new numbers.
        kit.OrderNo = line.OrderNo;
        kit.OrderDetailNum = line.OrderDetailNum;
        m_kits->Insert(kit);
    }
}

void TPosOrderDetailFBDao::DeleteKitDetails(const model::TPosOrderDetail &line)
{
    // Uses both key parts, as line numbers repeat between orders: deleting by line number 1 alone
    // would hit the first line of other orders too. A line without kit rows simply matches
    // nothing.
    TPosOrderKitDetailFBDao::Table().DeleteWhere(
        Connection(),
        "ORDER_NO = :ORDER_NO AND ORDER_DETAIL_NUM = :ORDER_DETAIL_NUM",
        {TextParam("ORDER_NO", line.OrderNo), IntegerParam("ORDER_DETAIL_NUM", line.OrderDetailNum)});
}

void TPosOrderDetailFBDao::DeleteByOrder(const model::TPosOrder &order)
{
    // Works on the table directly and does not load the lines, so DeleteDetails is not run for
    // them; the kit rows depend on the database's cascade here.
    Table().DeleteWhere(Connection(), "ORDER_NO = :ORDER_NO", {TextParam("ORDER_NO", order.OrderNo)});
}

// --- reads --------------------------------------------------------------------------------

IPosItemFBDao &TPosOrderDetailFBDao::Items()
{
    // Created on the first need and then kept, so all lines read through this object share one
    // item DAO. Writes, brief reads and batch reads with skipItems never create it.
    if (!m_items)
        m_items = CoPosItemFBDao::Create(Connection(), DBType());
    return *m_items;
}

// Completes one line with its own kit query, so ten lines completed this way cost ten kit
// statements. OrderLines exists to avoid that and must leave a line in the same state as this
// method does.
void TPosOrderDetailFBDao::Complete(model::TPosOrderDetail &line)
{
    // The item comes first because AttachItem may also fill the line's categories; the kit lines
    // are independent of it.
    AttachItem(line, TItemSource::Cached);
    OrderReadStep() = 15;
    (void)line.SetPosOrderKitDetailList(m_kits->FindByOrderDetail(line));
    OrderReadStep() = 19;
}

// Finds the line's item, sets it on the line and fills missing categories from it. When no item is
// found the line keeps its own categories and no item is set. The marker ends at 143 with an item
// and at 145 without one, which tells the two outcomes apart.
void TPosOrderDetailFBDao::AttachItem(model::TPosOrderDetail &line, TItemSource source)
{
    OrderReadStep() = 12;
    OrderReadStep() = 13;
    IPosItemFBDao &items = Items();
    OrderReadStep() = 14;
    if (source == TItemSource::Cached) {
        // The result is a shared pointer to a const item that other lines may hold as well, hence
        // the clone below: changing the item of one line must not change it for the rest.
        std::shared_ptr<const model::TPosItem> item = items.ReadCachedItem({}, line.ItemNum);
        OrderReadStep() = 141;
        if (item) {
            OrderReadStep() = 142;
            // a copy: the line never shares the cached item
            (void)line.SetPosItem(CloneOf(*item));
            FillCategory(line, *item);
            OrderReadStep() = 143;
            return;
        }
    } else {
        // This item belongs to the caller alone, so it can be moved into the line without a copy.
        std::unique_ptr<model::TPosItem> item = items.Read(line.ItemNum);
        OrderReadStep() = 141;
        if (item) {
            OrderReadStep() = 142;
            // Has to stand before the move in the next step: afterwards the pointer is empty and
            // reading the categories through it would crash.
            FillCategory(line, *item);
            (void)line.SetPosItem(std::move(item));
            OrderReadStep() = 143;
            return;
        }
    }
    OrderReadStep() = 144;
    OrderReadStep() = 145;
}

std::unique_ptr<model::TPosOrderDetailArray>
TPosOrderDetailFBDao::OrderLines(const model::TPosOrder &order, TItemSource source)
{
    // One parameter list serves both the line and the kit statement, so both look for exactly the
    // same text, bound with its blanks.
    const std::vector<TSqlParam> byOrder = {TextParam("order_no", order.OrderNo, false)};
    TRecordList rows = Table().FindWhere(Connection(), "order_no = :order_no", byOrder);
    OrderReadStep() = 11;
    // ToArray only converts the rows; items and kit lines are added in the loop below. Running
    // Complete on each line here would bring back one kit query per line.
    auto lines = ToArray<model::TPosOrderDetailArray, model::TPosOrderDetail>(std::move(rows));
    // An order without lines returns an empty array, not null, and spares the kit statement.
    if (lines->Count() == 0)
        return lines;
    // The order's kit lines in one statement, each handed to its line: the same lists as one
    // query per line gives, without a statement per line.
    TRecordList kitRows =
        TPosOrderKitDetailFBDao::Table().FindWhere(Connection(), "order_no = :order_no", byOrder);
    OrderReadStep() = 16;
    // Line number alone is enough as key, because all rows belong to one order. FindByOrderNos,
    // which reads several orders, needs the order number as well.
    std::unordered_map<int, std::unique_ptr<model::TPosOrderKitDetailArray>> kitsByLine;
    for (auto &row : kitRows) {
        // The generic row object gives up ownership and is taken over under its real type. The
        // cast is unchecked and relies on the rows coming from the kit table.
        auto kit = std::unique_ptr<model::TPosOrderKitDetail>(
            static_cast<model::TPosOrderKitDetail *>(row.release()));
        auto &kits = kitsByLine[kit->OrderDetailNum];
        if (!kits)
            kits = std::make_unique<model::TPosOrderKitDetailArray>();
        kits->Add(std::move(kit));
    }
    OrderReadStep() = 17;
    for (int i = 0; i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *lines->GetItems(i);
        AttachItem(line, source);
        OrderReadStep() = 15;
        // The list is moved out of the map, which works because the line number is unique within
        // an order, so each entry is taken at most once. A line without kit rows gets an empty
        // list and not null, so readers can loop over it without a check.
        auto found = kitsByLine.find(line.OrderDetailNum);
        (void)line.SetPosOrderKitDetailList(found != kitsByLine.end()
                                                ? std::move(found->second)
                                                : std::make_unique<model::TPosOrderKitDetailArray>());
        OrderReadStep() = 19;
    }
    return lines;
}

std::unique_ptr<model::TPosOrderDetailArray> TPosOrderDetailFBDao::FindByOrderNos(
    const std::string &book, const TOrderNoSelection &selection, bool skipItems)
{
    // Kit lines are read first and sorted into the map, so that one pass over the lines can hand
    // them out.
    std::unique_ptr<model::TPosOrderKitDetailArray> kits = m_kits->FindByOrderNos(selection);
    std::unordered_map<std::string, std::unordered_map<int, std::unique_ptr<model::TPosOrderKitDetailArray>>>
        kitsByLine;
    for (int i = 0; i < kits->Count(); ++i) {
        std::unique_ptr<model::TPosOrderKitDetail> kit = kits->ReleaseItem(i);
        auto &lineKits = kitsByLine[kit->OrderNo][kit->OrderDetailNum];
        if (!lineKits)
            lineKits = std::make_unique<model::TPosOrderKitDetailArray>();
        lineKits->Add(std::move(kit));
    }
    auto lines = ToArray<model::TPosOrderDetailArray, model::TPosOrderDetail>(
        FindByOrderNoChunks(Table(), Connection(), selection));
    for (int i = 0; i < lines->Count(); ++i) {
        model::TPosOrderDetail &line = *lines->GetItems(i);
        // The batch read (the uploads') attaches the item only: a line stored without its
        // category is sent without one.
        if (!skipItems)
            if (std::shared_ptr<const model::TPosItem> item = Items().ReadCachedItem(book, line.ItemNum))
                (void)line.SetPosItem(CloneOf(*item));
        // Stays null if the order or the line has no kit rows, and an empty list is set in that
        // case. Using find instead of the index operator keeps the lookup from adding empty
        // entries to the map.
        std::unique_ptr<model::TPosOrderKitDetailArray> own;
        auto order = kitsByLine.find(line.OrderNo);
        if (order != kitsByLine.end()) {
            auto found = order->second.find(line.OrderDetailNum);
            if (found != order->second.end())
                own = std::move(found->second);
        }
        (void)line.SetPosOrderKitDetailList(own ? std::move(own)
                                                : std::make_unique<model::TPosOrderKitDetailArray>());
    }
    return lines;
}

std::unique_ptr<model::TPosOrderDetailArray>
TPosOrderDetailFBDao::FindByOrder(const model::TPosOrder &order)
{
    // Suits ordinary reading: the item is looked up in the cache, and each line gets a copy it can
    // change.
    return OrderLines(order, TItemSource::Cached);
}

std::unique_ptr<model::TPosOrderDetailArray>
TPosOrderDetailFBDao::FindByOrderUncached(const model::TPosOrder &order)
{
    // Costs an item read for every line, in exchange for the values now stored in the table.
    return OrderLines(order, TItemSource::Table);
}

std::unique_ptr<model::TPosOrderDetailArray>
TPosOrderDetailFBDao::FindBriefByOrder(const model::TPosOrder &order)
{
    auto lines = std::make_unique<model::TPosOrderDetailArray>();
    TFieldList fields;
    OrderReadStep() = 11;
    // Selects five columns only, and the object's other fields keep their defaults. Lines from
    // here are meant for display or lookup; saving one would write those defaults over the stored
    // values.
    ForEachRow(Connection(),
               "SELECT order_no, order_detail_num, item_num, order_detail_type, order_detail_item "
               "FROM pos_order_detail WHERE order_no = :order_no",
               {TextParam("order_no", order.OrderNo, false)},
               [&](const soci::row &row) {
                   // Column positions are the same for all rows of a statement, so they are looked
                   // up on the first row and reused.
                   if (fields.Count() == 0)
                       fields.LoadFields(row);
                   const TRowValues values(row, fields);
                   auto line = std::make_unique<model::TPosOrderDetail>();
                   line->OrderNo = values.Text("order_no");
                   line->OrderDetailNum = values.Integer("order_detail_num");
                   line->ItemNum = values.Integer("item_num");
                   line->OrderDetailType = values.Text("order_detail_type");
                   line->OrderDetailItem = values.Text("order_detail_item");
                   lines->Add(std::move(line));
               });
    return lines;
}

std::unique_ptr<model::TPosOrderDetailArray> TPosOrderDetailFBDao::FindUncheckedCouponLines(
    const std::string &book, int branchNum, const std::string &bizday, int shiftNum)
{
    // Joins the order for its shift and state, which the line does not store. Both tables have an
    // order_no, so the last argument ties the selected columns to pos_order_detail. State 5 only:
    // lines in orders of state 7 are left out, unlike in FindUsedTicketUuids.
    return Rows(Table().FindFrom(
        Connection(),
        "POS_ORDER inner join pos_order_detail on  POS_ORDER.order_no =  pos_order_detail.order_no  "
        "WHERE POS_ORDER.SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POS_ORDER.BRANCH_NUM = :BRANCH_NUM "
        "AND POS_ORDER.SHIFT_TABLE_BIZDAY = :SHIFT_TABLE_BIZDAY  AND POS_ORDER.SHIFT_TABLE_NUM = "
        ":SHIFT_TABLE_NUM AND POS_ORDER.ORDER_STATE_CODE IN (5) AND pos_order_Detail.ORDER_DETAIL_TYPE "
        "= :ORDER_DETAIL_TYPE AND pos_order_Detail.ORDER_DETAIL_STATE_CODE = :ORDER_DETAIL_STATE_CODE "
        "AND pos_order_Detail.ORDER_DETAIL_COUPON_STATE = :ORDER_DETAIL_COUPON_STATE",
        {TextParam("SYSTEM_BOOK_CODE", book, false),
         IntegerParam("BRANCH_NUM", branchNum),
         TextParam("SHIFT_TABLE_BIZDAY", bizday, false),
         IntegerParam("SHIFT_TABLE_NUM", shiftNum),
         TextParam("ORDER_DETAIL_TYPE", kCouponLine),
         IntegerParam("ORDER_DETAIL_STATE_CODE", 1),
         IntegerParam("ORDER_DETAIL_COUPON_STATE", 1)},
        "pos_order_detail"));
}

// --- coupon checks and sums ---------------------------------------------------------------

void TPosOrderDetailFBDao::UpdateCouponState(const model::TPosOrderDetail &line, int state)
{
    // Addresses one row by its full key and touches only the five coupon columns, so prices and
    // kit lines stay as stored. BeforeWrite does not run, so the coupon date is written as the
    // line holds it and a zero date is not replaced by the current time.
    RunWrite(Connection(),
             "UPDATE POS_ORDER_DETAIL SET ORDER_DETAIL_COUPON_STATE = :ORDER_DETAIL_COUPON_STATE , "
             "order_detail_ticket_uuid = :order_detail_ticket_uuid,  order_detail_coupon_channel = "
             ":order_detail_coupon_channel,  order_detail_coupon_date = :order_detail_coupon_date,  "
             "order_detail_memo = :order_detail_memo  WHERE ORDER_NO = :ORDER_NO AND "
             "ORDER_DETAIL_NUM = :ORDER_DETAIL_NUM",
             {IntegerParam("ORDER_DETAIL_COUPON_STATE", state),
              TextParam("order_detail_ticket_uuid", line.OrderDetailTicketUuid, false),
              IntegerParam("order_detail_coupon_channel", line.OrderDetailCouponChannel),
              TSqlParam{"order_detail_coupon_date", line.OrderDetailCouponDate, TParamKind::DateTime},
              TextParam("order_detail_memo", line.OrderDetailMemo, false),
              TextParam("ORDER_NO", line.OrderNo),
              IntegerParam("ORDER_DETAIL_NUM", line.OrderDetailNum)});
}

void TPosOrderDetailFBDao::UpdateCouponChecked(const model::TPosOrderDetail &line)
{
    UpdateCouponState(line, 0);
}

void TPosOrderDetailFBDao::UpdateCouponUnchecked(const model::TPosOrderDetail &line)
{
    UpdateCouponState(line, 1);
}

void TPosOrderDetailFBDao::UpdateOrderCouponsChecked(const std::string &orderNo)
{
    // The clock is read once for the statement, so all lines it changes carry the same coupon
    // date. The lines are not loaded, and line objects already in memory keep their old state.
    RunWrite(Connection(),
             "UPDATE POS_ORDER_DETAIL SET ORDER_DETAIL_COUPON_STATE = :ORDER_DETAIL_COUPON_STATE,  "
             "order_detail_coupon_channel = :order_detail_coupon_channel,  order_detail_coupon_date "
             "= :order_detail_coupon_date  WHERE ORDER_NO = :ORDER_NO AND ORDER_DETAIL_TYPE = "
             ":ORDER_DETAIL_TYPE AND order_detail_ticket_uuid = :order_detail_ticket_uuid",
             {IntegerParam("ORDER_DETAIL_COUPON_STATE", 0),
              IntegerParam("order_detail_coupon_channel", 1),
              TSqlParam{"order_detail_coupon_date", orders::OrdersNow(m_clock), TParamKind::DateTime},
              TextParam("ORDER_NO", orderNo),
              TextParam("ORDER_DETAIL_TYPE", kCouponLine),
              TextParam("order_detail_ticket_uuid", std::string())});
}

double TPosOrderDetailFBDao::SumCardItemAmount(
    const std::string &book, int branchNum, const std::string &bizday, int itemNum, int cardUserNum)
{
    // An aggregate without GROUP BY returns exactly one row even if nothing matches. Stored
    // quantities of 2 and 1.5 give 3.5; lines with a state code other than 1 are not added in.
    double amount = 0;
    TFieldList fields;
    ForEachRow(Connection(),
               "SELECT SUM(order_detail_amount) as order_detail_amount FROM pos_order_detail INNER "
               "JOIN POS_ORDER ON POS_ORDER.ORDER_NO = pos_order_detail.ORDER_NO WHERE "
               "POS_ORDER.system_book_code = :system_book_code AND POS_ORDER.branch_num = :branch_num "
               "AND POS_ORDER.shift_table_bizday = :shift_table_bizday AND POS_ORDER.order_state_code "
               "IN (5, 7) AND POS_ORDER.order_card_user_num = :order_card_user_num AND "
               "order_detail_state_code = 1 AND item_num = :item_num",
               {TextParam("system_book_code", book),
                IntegerParam("branch_num", branchNum),
                TextParam("shift_table_bizday", bizday),
                IntegerParam("order_card_user_num", cardUserNum),
                IntegerParam("item_num", itemNum)},
               [&](const soci::row &row) {
                   fields.LoadFields(row);
                   amount = TRowValues(row, fields).Number("order_detail_amount");
               });
    return amount;
}

std::vector<std::string>
TPosOrderDetailFBDao::FindUsedTicketUuids(const std::vector<std::string> &uuids)
{
    std::vector<std::string> used;
    // Splits the list into statements of at most 1499 values: 3000 UUIDs make chunks of 1499, 1499
    // and 2. An empty input never enters the loop.
    for (std::size_t from = 0; from < uuids.size(); from += kInListLimit) {
        const std::size_t count = std::min(kInListLimit, uuids.size() - from);
        std::string list;
        std::vector<TSqlParam> params;
        params.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Names restart at UUID0 in each chunk and must match the placeholders in the text, so
            // both are built in the same step: three values give ":UUID0, :UUID1, :UUID2". The
            // values themselves are bound and never put into the SQL.
            const std::string name = "UUID" + std::to_string(i);
            list += (i ? ", :" : ":") + name;
            params.push_back(TextParam(name, uuids[from + i], false));
        }
        // Declared inside the loop because each chunk is a statement of its own, whose columns are
        // looked up afresh.
        TFieldList fields;
        ForEachRow(Connection(),
                   "SELECT pos_order_detail.order_detail_ticket_uuid FROM pos_order_detail INNER "
                   "JOIN pos_order ON pos_order.order_no = pos_order_detail.order_no WHERE "
                   "pos_order.order_state_code IN (5, 7) AND "
                   "pos_order_detail.order_detail_ticket_uuid IN ("
                       + list + ")",
                   params,
                   [&](const soci::row &row) {
                       if (fields.Count() == 0)
                           fields.LoadFields(row);
                       // Results arrive in the database's order, not that of the input, and a UUID
                       // used on two lines appears twice. Callers should test for membership, not
                       // compare positions or counts.
                       used.push_back(TRowValues(row, fields).Text("order_detail_ticket_uuid"));
                   });
    }
    return used;
}

} // namespace localdb
