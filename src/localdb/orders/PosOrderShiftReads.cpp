// The order table's batch reads of a shift: the order numbers first, then one statement per
// chunk of numbers for the lines (their kit lines inside), the anti-settlement records, the
// payments and the orders, joined by order number in memory; never a statement per order.
#include "localdb/orders/PosOrderFBDao.h"

#include "core/Logging.h"
#include "localdb/FieldList.h"
#include "localdb/orders/InvoiceChangeFBDao.h"
#include "localdb/orders/OrdersCommon.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "model/StateOps.h"
#include "model/state.h"

#include <soci/soci.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace localdb {

namespace {

// ReadBatch gives an order in either of these two states an empty payment list, whatever payment
// rows were read for its number. ResetSynchFlagByShift spells its own 9 inside the SQL text, so a
// change here does not reach that statement.
constexpr int kAntiSettled = 9;
constexpr int kVoided = 17;

//! Records of a batch, each handed to the order of its number.
template <class TArray>
std::unordered_map<std::string, std::vector<int>> IndexByOrder(const TArray &rows)
{
    // The index holds positions, not records. Rows numbered A, B, A give A the positions 0 and 2
    // and B the position 1, so an order's records keep the sequence in which they were read.
    std::unordered_map<std::string, std::vector<int>> index;
    for (int i = 0; i < rows.Count(); ++i)
        index[rows[i]->OrderNo].push_back(i);
    return index;
}

// Hands the records over instead of copying them, so a number's records can be taken once. The
// index was built before the first release, so this depends on ReleaseItem leaving the other
// positions where they were.
template <class TArray>
std::unique_ptr<TArray> TakeRows(TArray &rows,
                                 const std::unordered_map<std::string, std::vector<int>> &index,
                                 const std::string &orderNo)
{
    // A number without records yields an empty list rather than null, so a caller can tell "read,
    // none found" from "not read".
    auto list = std::make_unique<TArray>();
    auto found = index.find(orderNo);
    if (found != index.end())
        for (int i : found->second)
            list->Add(rows.ReleaseItem(i));
    return list;
}

//! The fields the shift's totals read of an order, every other at its default.
std::unique_ptr<model::TPosOrder> PartRecord(model::TPosOrder &row)
{
    // ReadBatch puts this record in the full row's place before it joins by number and tests the
    // state, so both the number and the state have to be carried over along with the sums.
    auto part = std::make_unique<model::TPosOrder>();
    part->OrderNo = row.OrderNo;
    // The state is copied because the row keeps its own and is then replaced. Without a state,
    // StateCode would give 0, and an order in state 9 or 17 would receive its payments.
    if (row.PeekOrderState() != nullptr)
        (void)part->SetOrderState(model::CopyState(*row.PeekOrderState()));
    // A total that needs another order field has to have it added to these assignments; a field
    // left out reads as its default, with no error.
    part->OrderDiscountMoney = row.OrderDiscountMoney;
    part->OrderMgrDiscountMoney = row.OrderMgrDiscountMoney;
    part->OrderGrossProfit = row.OrderGrossProfit;
    part->OrderCardChange = row.OrderCardChange;
    part->OrderTotalMoney = row.OrderTotalMoney;
    part->OrderPaymentMoney = row.OrderPaymentMoney;
    part->OrderRound = row.OrderRound;
    part->OrderChange = row.OrderChange;
    return part;
}

//! Order rows by number, as "ORDER BY ORDER_NO" over all chunks gives them.
void SortByOrderNo(TRecordList &rows)
{
    // The chunks arrive one after another, so order across them has to be made here. Numbers
    // compare as text, not by value: "10" comes before "9".
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        // The cast is unchecked, so the list may hold order records only; both callers pass rows
        // read through the order table.
        return static_cast<const model::TPosOrder &>(*a).OrderNo <
               static_cast<const model::TPosOrder &>(*b).OrderNo;
    });
}

// An order without a state counts as 0, which matches neither constant above, so ReadBatch
// attaches its payments.
int StateCode(const model::TPosOrder &order)
{
    return order.PeekOrderState() ? order.PeekOrderState()->Code : 0;
}

} // namespace

// What a caller of ReadBatch wants read. The defaults give full records with all three lists, and
// each caller changes only what differs.
struct TPosOrderFBDao::TBatchRead
{
    // Handed on unchanged to the line query. The callers set it from opposite senses: directly
    // from unsynchronisedOnly, but negated from withItems.
    bool SkipItems = true;
    bool InvoiceChanges = true;
    bool Payments = true;
    // True swaps each full row for its PartRecord; the lines and the other requested lists are
    // still attached to the smaller record.
    bool PartRecords = false;
    //! The log lines' own words ("" for the shift reads, "制单" for the read by state) and ending.
    std::string Kind;
    std::string Suffix;
};

// An order belongs to the shift through its own row or through a payment taken in it, so both
// tables are asked. If POS_ORDER gives A and B and PAYMENT gives B and C, the result is A, B, C.
// Each table is given its own flag column, so with unsynchronisedOnly a payment can bring in an
// order that its own row did not.
std::vector<std::string> TPosOrderFBDao::ShiftOrderNos(const std::string &book,
                                                       int branchNum,
                                                       const std::string &bizday,
                                                       int shiftTableNum,
                                                       bool unsynchronisedOnly)
{
    std::vector<std::string> numbers;
    std::unordered_set<std::string> seen;
    auto collect = [&](const char *table, const char *flagColumn) {
        const orders::TShiftRows rows =
            orders::ShiftRows(book, branchNum, bizday, shiftTableNum, flagColumn, unsynchronisedOnly);
        ForEachRow(Connection(),
                   std::string("SELECT ORDER_NO FROM ") + table + " WHERE " + rows.Where,
                   rows.Params,
                   [&](const soci::row &row) {
                       // The null test comes before the read because SOCI throws when a null
                       // column is fetched as a plain string.
                       if (row.get_indicator(0) == soci::i_null)
                           return;
                       // Trimmed before the duplicate test, so the same number with and without
                       // padding counts once.
                       std::string number = TrimBlanks(row.get<std::string>(0));
                       if (seen.insert(number).second)
                           numbers.push_back(std::move(number));
                   });
    };
    collect("POS_ORDER", "order_synch_flag");
    collect("PAYMENT", "payment_synch_flag");
    return numbers;
}

// Reads each kind of record once for the whole selection, then walks the orders and moves their
// records in. A number found only in PAYMENT may have no order row; its records then stay in the
// batch lists and are freed on return.
std::unique_ptr<model::TPosOrderArray> TPosOrderFBDao::ReadBatch(const std::string &book,
                                                                 const TOrderNoSelection &selection,
                                                                 const TBatchRead &how)
{
    std::shared_ptr<IPosOrderDetailFBDao> lineDao = CoPosOrderDetailFBDao::Create(Connection(), DBType());
    std::unique_ptr<model::TPosOrderDetailArray> lines =
        lineDao->FindByOrderNos(book, selection, how.SkipItems);
    core::LogInfo("完成" + how.Kind + "PosOrderDetail统计" + how.Suffix);

    std::unique_ptr<model::TInvoiceChangeArray> changes;
    // When not wanted, the pointer stays null and the assembly loop leaves the order's list unset,
    // which differs from an empty one. Payments follow the same pattern.
    if (how.InvoiceChanges) {
        changes = CoInvoiceChangeFBDao::Create(Connection(), DBType())->FindByOrderNos(selection);
        core::LogInfo("完成反结账记录统计");
    }
    std::unique_ptr<model::TPaymentArray> payments;
    if (how.Payments)
        payments = CoPaymentFBDao::Create(Connection(), DBType())->FindByOrderNos(selection);

    TRecordList rows = FindByOrderNoChunks(Table(), Connection(), selection);
    core::LogInfo("完成" + how.Kind + "PosOrder记录统计" + how.Suffix);
    SortByOrderNo(rows);
    std::unique_ptr<model::TPosOrderArray> orders = Rows(std::move(rows));
    core::LogInfo("完成" + how.Kind + "PosOrder读取" + how.Suffix + ":" +
                  std::to_string(orders->Count()));

    // Built once before the loop, so each order finds its records by a hash lookup instead of a
    // scan over the whole batch.
    const auto lineIndex = IndexByOrder(*lines);
    const auto changeIndex = changes ? IndexByOrder(*changes)
                                     : std::unordered_map<std::string, std::vector<int>>{};
    const auto paymentIndex = payments ? IndexByOrder(*payments)
                                       : std::unordered_map<std::string, std::vector<int>>{};
    for (int i = 0; i < orders->Count(); ++i) {
        // The swap has to come before the reference below is taken and before any list is
        // attached; done later, the lists would be lost with the replaced row.
        if (how.PartRecords)
            orders->SetItems(i, PartRecord(*orders->GetItems(i)));
        model::TPosOrder &order = *orders->GetItems(i);
        (void)order.SetPosOrderDetailArray(TakeRows(*lines, lineIndex, order.OrderNo));
        if (changes)
            (void)order.SetInvoiceChangeArray(TakeRows(*changes, changeIndex, order.OrderNo));
        if (payments) {
            // An order in state 5 with two payments gets both. One in state 9 gets an empty list,
            // and its payment rows stay behind in the batch.
            const int state = StateCode(order);
            if (state != kAntiSettled && state != kVoided)
                (void)order.SetPaymentArray(TakeRows(*payments, paymentIndex, order.OrderNo));
            else
                (void)order.SetPaymentArray(std::make_unique<model::TPaymentArray>());
        }
    }
    core::LogInfo("完成" + how.Kind + "PosOrder明细组装" + how.Suffix + ":" +
                  std::to_string(orders->Count()));
    return orders;
}

// Returns the shift's orders with lines, anti-settlement records and payments. A shift without
// numbers gives an empty array, not null, before any of the batch statements run.
std::unique_ptr<model::TPosOrderArray> TPosOrderFBDao::FindByShiftTable(const std::string &book,
                                                                        int branchNum,
                                                                        const std::string &bizday,
                                                                        int shiftTableNum,
                                                                        bool unsynchronisedOnly)
{
    TOrderNoSelection selection;
    selection.OrderNos = ShiftOrderNos(book, branchNum, bizday, shiftTableNum, unsynchronisedOnly);
    if (selection.OrderNos.empty())
        return std::make_unique<model::TPosOrderArray>();
    core::LogInfo("完成PosOrder单据号统计:" + std::to_string(selection.OrderNos.size()));
    TBatchRead how;
    // The unsynchronised read skips items, while the read of the whole shift includes them.
    how.SkipItems = unsynchronisedOnly;
    return ReadBatch(book, selection, how);
}

// Covers the whole shift whatever the synch flags say, as the false passed below shows. Fields
// that PartRecord does not copy hold defaults, so these records must not be written back as
// orders.
std::unique_ptr<model::TPosOrderArray> TPosOrderFBDao::FindPartByShiftTable(const std::string &book,
                                                                            int branchNum,
                                                                            const std::string &bizday,
                                                                            int shiftTableNum,
                                                                            bool withItems)
{
    TOrderNoSelection selection;
    selection.OrderNos = ShiftOrderNos(book, branchNum, bizday, shiftTableNum, false);
    if (selection.OrderNos.empty())
        return std::make_unique<model::TPosOrderArray>();
    core::LogInfo("完成PosOrder单据号统计1:" + std::to_string(selection.OrderNos.size()));
    TBatchRead how;
    how.SkipItems = !withItems;
    how.PartRecords = true;
    return ReadBatch(book, selection, how);
}

// Selects by the payment's shift alone. An order of another shift paid in this one is included,
// and an order of this shift without a payment in it is not.
std::unique_ptr<model::TPosOrderArray> TPosOrderFBDao::FindByPaymentShiftTable(const std::string &book,
                                                                               int branchNum,
                                                                               const std::string &bizday,
                                                                               int shiftTableNum)
{
    TOrderNoSelection selection;
    std::unordered_set<std::string> seen;
    const orders::TShiftRows rows =
        orders::ShiftRows(book, branchNum, bizday, shiftTableNum, "payment_synch_flag", false);
    ForEachRow(Connection(), "SELECT ORDER_NO FROM PAYMENT WHERE " + rows.Where, rows.Params,
               [&](const soci::row &row) {
                   if (row.get_indicator(0) == soci::i_null)
                       return;
                   std::string number = TrimBlanks(row.get<std::string>(0));
                   if (seen.insert(number).second)
                       selection.OrderNos.push_back(std::move(number));
               });
    TRecordList found = FindByOrderNoChunks(Table(), Connection(), selection);
    SortByOrderNo(found);
    std::unique_ptr<model::TPosOrderArray> orders = Rows(std::move(found));
    // Each order is completed by Assemble in turn instead of by ReadBatch's join, so ReadBatch's
    // rule for states 9 and 17 is not applied at this point.
    for (int i = 0; i < orders->Count(); ++i)
        Assemble(*orders->GetItems(i), TLines::Cached);
    return orders;
}

// Only POS_ORDER is asked, since the state is a column of the order; a payment in the shift does
// not bring an order in here.
std::unique_ptr<model::TPosOrderArray>
TPosOrderFBDao::FindByShiftTableAndState(const std::string &book,
                                         int branchNum,
                                         const std::string &bizday,
                                         int shiftTableNum,
                                         const model::TState &state,
                                         bool withItems)
{
    TOrderNoSelection selection;
    std::unordered_set<std::string> seen;
    orders::TShiftRows rows = orders::ShiftRows(book, branchNum, bizday, shiftTableNum, {}, false);
    // The condition and its parameter are added as a pair, and the name in the text has to match
    // the name of the parameter.
    rows.Where += " AND ORDER_STATE_CODE = :ORDER_STATE_CODE";
    rows.Params.push_back(IntegerParam("ORDER_STATE_CODE", state.Code));
    ForEachRow(Connection(), "SELECT ORDER_NO FROM POS_ORDER WHERE " + rows.Where, rows.Params,
               [&](const soci::row &row) {
                   std::string number = TrimBlanks(row.get<std::string>(0));
                   if (seen.insert(number).second)
                       selection.OrderNos.push_back(std::move(number));
               });
    if (selection.OrderNos.empty())
        return std::make_unique<model::TPosOrderArray>();
    core::LogInfo("完成制单PosOrder单据号统计1:" + std::to_string(selection.OrderNos.size()));
    TBatchRead how;
    how.SkipItems = !withItems;
    // With both switches off, the returned orders have neither list set by ReadBatch, so a caller
    // has to allow for their absence.
    how.InvoiceChanges = false;
    how.Payments = false;
    how.Kind = "制单";
    how.Suffix = "1";
    return ReadBatch(book, selection, how);
}

// Marks the shift's orders in states 5 and 9 as not synchronised; orders in other states and the
// flags of the payments stay as they are.
void TPosOrderFBDao::ResetSynchFlagByShift(const model::TShiftTable &shift)
{
    RunWrite(Connection(),
             "UPDATE pos_order SET order_synch_flag = :order_synch_flag WHERE "
             "system_book_code = :system_book_code AND branch_num = :branch_num AND "
             "shift_table_num = :shift_table_num AND shift_table_bizday = :shift_table_bizday AND "
             "order_state_code IN (5, 9)",
             {orders::FlagParam("order_synch_flag", false),
              TextParam("system_book_code", shift.BookCode),
              IntegerParam("branch_num", shift.BranchNum),
              IntegerParam("shift_table_num", shift.ShiftTableNum),
              TextParam("shift_table_bizday", shift.ShiftTableBizday)});
}

// Gathers numbers from both tables as the full read does, but returns the order rows alone, with
// no lines, payments or anti-settlement records attached.
std::unique_ptr<model::TPosOrderArray> TPosOrderFBDao::FindByShiftTableNoDetail(const std::string &book,
                                                                                int branchNum,
                                                                                const std::string &bizday,
                                                                                int shiftTableNum)
{
    TOrderNoSelection selection;
    selection.OrderNos = ShiftOrderNos(book, branchNum, bizday, shiftTableNum, false);
    if (selection.OrderNos.empty())
        return std::make_unique<model::TPosOrderArray>();
    TRecordList rows = FindByOrderNoChunks(Table(), Connection(), selection);
    SortByOrderNo(rows);
    return Rows(std::move(rows));
}

} // namespace localdb
