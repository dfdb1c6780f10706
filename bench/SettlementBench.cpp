// Settlement and the read of a whole order, each against raw prepared SOCI statements doing
// the same reads, inserts and updates in one transaction, in the same run.
#include "OrderBenchDatabase.h"
#include "core/TDateTime.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/items/InventoryFBDao.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "localdb/orders/PosOrderKitDetailFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/StateOps.h"
#include "support/TestHost.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One static database serves all four benchmarks: two settle orders of 10 or 100 lines and two
// read back a single stored order of 50 lines. The service side settles orders built by MakeSale,
// while the raw side repeats comparable statements through TRawWrite, which derives its parameters
// from the same table maps that supply the SQL. The raw settlement leaves its orders in place, so
// the tables grow while it runs. kItems bounds the item numbers, which both sides cycle through
// from 1 to 200.
constexpr int kItems = 200;

std::shared_ptr<core::FixedClock> Clock()
{
    // A static pointer, so repeated calls hand out the same clock, fixed at 2024-03-01 09:30:15.
    // That is the business day the orders, payments and raw key statements name.
    static auto clock = std::make_shared<core::FixedClock>(std::string_view("2024-03-01 09:30:15"));
    return clock;
}

class SettlementDatabase : public benchsupport::TOrderBenchDatabase
{
public:
    SettlementDatabase()
        : TOrderBenchDatabase("till-bench-settle")
    {
        PrepareSettlement(Clock(), kItems, 1000000);
    }
};

SettlementDatabase &Database()
{
    // Construction, with its settlement preparation, happens on the first call. Each benchmark
    // calls this before its loop, so the setup is not timed.
    static SettlementDatabase db;
    return db;
}

//! An order of `lines` lines: one kit line of two components per ten lines, half the lines
//! marked "Inventory", three tenders.
std::unique_ptr<model::TPosOrder> MakeSale(int lines)
{
    // The order and payments are left without an order number here; StoredOrderNo takes it from
    // the order that DoPayment returns. For 10 lines the result has one kit line with two
    // components, five lines marked "Inventory" and a total of 100.
    auto order = std::make_unique<model::TPosOrder>();
    order->SystemBookCode = "1001";
    order->BranchNum = 7;
    order->StorehouseNum = 1;
    order->ShiftTableNum = 1;
    order->ShiftTableBizDay = "20240301";
    order->OrderDate = core::StrToDateTime("2024-03-01 09:00:00");
    order->OrderSoldBy = "张三";
    order->OrderOperator = "张三";
    order->OrderMachine = "POS1";
    order->OrderPayee = "张三";
    order->OrderTotalMoney = 10.0 * lines;
    order->OrderPaymentMoney = 10.0 * lines;
    (void)order->SetOrderState(model::CopyState(model::PosOrderStateMade()));
    for (int i = 0; i < lines; ++i) {
        model::TPosOrderDetail *line = order->GetPosOrderDetailArray()->Add();
        // Item numbers start at 1 and wrap after 200, so even the 100-line order names 100
        // different items.
        line->ItemNum = 1 + i % kItems;
        line->OrderDetailType = "商品项目";
        line->OrderDetailItem = "商品";
        line->OrderDetailAmount = 1;
        line->OrderDetailPrice = 10;
        line->OrderDetailMoney = 10;
        line->OrderDetailPaymentMoney = 10;
        line->OrderDetailAiInfo = i % 2 == 0 ? "Inventory" : "";
        (void)line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        if (i % 10 == 0) {
            for (int k = 0; k < 2; ++k) {
                model::TPosOrderKitDetail *kit = line->GetPosOrderKitDetailList()->Add();
                kit->ItemNum = 1 + (i + k + 1) % kItems;
                kit->OrderKitDetailItemName = "组件";
                kit->OrderKitDetailAmount = 1;
                kit->OrderKitDetailPaymentMoney = 5;
            }
        }
    }
    const char *tenders[] = {"现金", "银行卡", "微信支付"};
    for (int p = 0; p < 3; ++p) {
        model::TPayment *payment = order->GetPaymentArray()->Add();
        payment->SystemBookCode = "1001";
        payment->BranchNum = 7;
        payment->ShiftTableNum = 1;
        payment->ShiftTableBizday = "20240301";
        payment->PaymentTime = core::StrToDateTime("2024-03-01 09:30:00");
        payment->PaymentPayBy = tenders[p];
        // The division is not rounded: 10 lines give three payments of 33.33 recurring, equal to
        // the total of 100 up to floating-point error.
        payment->PaymentMoney = 10.0 * lines / 3;
        payment->PaymentMachine = "POS1";
    }
    return order;
}

void BM_DoPayment(benchmark::State &state)
{
    SettlementDatabase &db = Database();
    const int lines = static_cast<int>(state.range(0));
    localdb::TLocalPosOrderService service(db.pool.get());
    for (auto _ : state) {
        // A new order is built for each pass because DoPayment gets a modifiable pointer, so no
        // pass starts from an order that was already settled. Building is untimed, but the order
        // is destroyed at the end of the pass with the timer running.
        state.PauseTiming();
        auto order = MakeSale(lines);
        state.ResumeTiming();
        benchmark::DoNotOptimize(service.DoPayment(order.get()));
    }
}
// Each size repeats until about two seconds of timed work have been collected.
BENCHMARK(BM_DoPayment)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2);

//! One prepared statement whose named parameters are the written columns of a table's map,
//! each bound to a plain value of its kind (the same values for every run).
class TRawWrite
{
public:
    // Walks the table's columns and binds one slot for each parameter the chosen SQL needs, then
    // allocates, prepares and binds the statement. The filters here have to select the same
    // columns as InsertSql or UpdateSql, since the parameters are matched by name.
    TRawWrite(soci::session &db, const localdb::TDaoTable &table, bool update)
        : m_st(db)
    {
        using K = localdb::TParamKind;
        std::set<std::string> bound;
        for (const localdb::TColumnDef &c : table.Columns()) {
            const bool key = (c.Flags & localdb::col::Key) != 0;
            if ((c.Flags & localdb::col::NotWritten) || c.Kind == K::Binary)
                continue;
            // An update leaves out the columns flagged NotUpdated and an insert those flagged
            // NotInserted, so the same map gives two different parameter sets.
            if (update ? (c.Flags & localdb::col::NotUpdated) != 0 : (c.Flags & localdb::col::NotInserted) != 0)
                continue;
            // A state column stands for two database columns: its name with _state_code as an
            // integer and with _state_name as text.
            if (c.Kind == K::State) {
                Add(std::string(c.Column) + "_state_code", K::Integer, bound);
                Add(std::string(c.Column) + "_state_name", K::String, bound);
            } else if (!key || true) {
                Add(c.Column, c.Kind, bound);
            }
        }
        m_st.alloc();
        m_st.prepare(update ? table.UpdateSql() : table.InsertSql());
        m_st.define_and_bind();
    }
    //! Sets a text parameter (the keys).
    void Set(const std::string &name, const std::string &value) { SlotOf(name).Text = value; }
    //! Sets a number parameter (the line and kit numbers).
    void SetInt(const std::string &name, int value)
    {
        // Both integer fields are set because the caller does not know whether the column was
        // bound as Int64 or as a plain integer; the statement reads just the one that was bound.
        SlotOf(name).Integer = value;
        SlotOf(name).Big = value;
    }
    //! Binds the parameter NULL (the optional references the DAO writes NULL when unset).
    void SetNull(const std::string &name) { SlotOf(name).Ind = soci::i_null; }
    // Passing true makes the statement exchange data, so it sends whatever the slots hold now.
    // Values set for an earlier row stay until they are replaced.
    void Run() { m_st.execute(true); }

private:
    // Holds one value per supported kind, of which a single one is bound, together with the
    // indicator that can turn it into NULL. The default of 1 gives columns the benchmark never
    // sets a plain value.
    struct TSlot
    {
        std::string Text = "1";
        int Integer = 1;
        long long Big = 1;
        double Number = 1;
        std::tm Time{};
        soci::indicator Ind = soci::i_ok;
    };
    // A linear search by name; it runs inside the timed loop, so it counts towards the raw time. A
    // name that was not bound throws, so a misspelled or filtered-out column cannot pass
    // unnoticed.
    TSlot &SlotOf(const std::string &name)
    {
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return *m_slots[i];
        throw std::logic_error("no column " + name);
    }
    void Add(const std::string &name, localdb::TParamKind kind, std::set<std::string> &bound)
    {
        using K = localdb::TParamKind;
        // A name that was bound before is skipped, so each parameter has exactly one slot.
        if (!bound.insert(name).second)
            return;
        // Slots live on the heap because the statement keeps references to their fields. When the
        // vector grows it moves the pointers and the slots stay where they are; storing slots
        // directly would leave those references dangling.
        m_slots.push_back(std::make_unique<TSlot>());
        m_names.push_back(name);
        TSlot &s = *m_slots.back();
        // std::tm counts years from 1900 and months from 0, so this is 1 March 2024.
        s.Time.tm_year = 124;
        s.Time.tm_mon = 2;
        s.Time.tm_mday = 1;
        switch (kind) {
        case K::String:
        case K::Memo:
            m_st.exchange(soci::use(s.Text, s.Ind, name));
            break;
        case K::Int64:
            m_st.exchange(soci::use(s.Big, s.Ind, name));
            break;
        case K::Bcd:
            m_st.exchange(soci::use(s.Number, s.Ind, name));
            break;
        case K::Date:
        case K::DateTime:
            m_st.exchange(soci::use(s.Time, s.Ind, name));
            break;
        // Every kind not named above is sent as an int.
        default:
            m_st.exchange(soci::use(s.Integer, s.Ind, name));
            break;
        }
    }

    soci::statement m_st;
    // Runs parallel to m_names: the slot at an index belongs to the name at the same index, so
    // both must be extended together.
    std::vector<std::unique_ptr<TSlot>> m_slots;
    std::vector<std::string> m_names;
};

void BM_RawSettlement(benchmark::State &state)
{
    SettlementDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const int lines = static_cast<int>(state.range(0));
    static long long serial = 0; // the benchmark is entered again for each trial count
    // The statements below bind these locals by reference, so assigning to one changes what the
    // next execute sends, and a fetch writes its result back into them.
    std::string orderNo;
    std::string keyValue;
    std::string paymentNo;
    int lineNum = 0;
    int kitNum = 0;
    int item = 0;
    int count = 0;
    int inventoryNum = 0;
    double amount = 0;
    TRawWrite orderInsert(session, localdb::TPosOrderFBDao::Table(), false);
    TRawWrite orderUpdate(session, localdb::TPosOrderFBDao::Table(), true);
    TRawWrite lineInsert(session, localdb::TPosOrderDetailFBDao::Table(), false);
    TRawWrite kitInsert(session, localdb::TPosOrderKitDetailFBDao::Table(), false);
    TRawWrite paymentInsert(session, localdb::TPaymentFBDao::Table(), false);
    // The key is read into keyValue and writeKey stores the same string again, so the read and the
    // update both happen while the value stays '0'.
    soci::statement readKey = (session.prepare << "SELECT key_value FROM key_generator_bizday WHERE "
                                                  "system_book_code = '1001' AND branch_num = 7 AND "
                                                  "shift_table_bizday = '20240301' AND key_item = 'BENCH'",
                               soci::into(keyValue));
    soci::statement writeKey = (session.prepare << "UPDATE key_generator_bizday SET key_value = :v WHERE "
                                                   "system_book_code = '1001' AND branch_num = 7 AND "
                                                   "shift_table_bizday = '20240301' AND key_item = 'BENCH'",
                                soci::use(keyValue, "v"));
    // MAX over no rows is NULL, and SOCI throws when it fetches a NULL without an indicator, so
    // the first component of a line depends on this one.
    soci::indicator kitInd = soci::i_ok;
    soci::statement nextKit = (session.prepare << "SELECT MAX(order_kit_detail_num) FROM pos_order_kit_detail "
                                                  "WHERE order_no = :o AND order_detail_num = :n",
                               soci::use(orderNo, "o"), soci::use(lineNum, "n"), soci::into(kitNum, kitInd));
    soci::statement shiftOpen = (session.prepare << "SELECT COUNT(*) FROM shift_table WHERE system_book_code = "
                                                    "'1001' AND branch_num = 7 AND shift_table_num = 1 AND "
                                                    "shift_table_bizday = '20240301' AND shift_table_closed = 0",
                                 soci::into(count));
    soci::statement shiftMark = (session.prepare << "UPDATE shift_table SET shift_table_need_carry = -1 WHERE "
                                                    "system_book_code = '1001' AND branch_num = 7 AND "
                                                    "shift_table_num = 1 AND shift_table_bizday = '20240301'");
    soci::statement tempDelete =
        (session.prepare << "DELETE FROM temp_payment WHERE order_no = :o", soci::use(orderNo, "o"));
    // Takes the item's stock row with the lowest inventory_num and fills both inventoryNum and
    // amount, which stockWrite then sends back.
    soci::statement stockRead = (session.prepare << "SELECT FIRST 1 inventory_num, inventory_amount FROM inventory "
                                                    "WHERE storehouse_num = 1 AND item_num = :i "
                                                    "ORDER BY inventory_num",
                                 soci::use(item, "i"), soci::into(inventoryNum), soci::into(amount));
    soci::statement stockWrite = (session.prepare << "UPDATE inventory SET inventory_amount = :a WHERE "
                                                     "storehouse_num = 1 AND inventory_num = :n",
                                  soci::use(amount, "a"), soci::use(inventoryNum, "n"));
    // the references the DAOs write NULL when unset
    for (TRawWrite *write : {&orderInsert, &orderUpdate})
        for (const char *column : {"layaway_order_no", "client_fid"})
            write->SetNull(column);
    lineInsert.SetNull("item_grade_num");
    paymentInsert.SetNull("client_fid");
    // Makes sure the BENCH key row exists whether or not an earlier run of this function created
    // it. The commit comes before the loop, so this write belongs to no timed transaction.
    session << "UPDATE OR INSERT INTO key_generator_bizday (system_book_code, branch_num, shift_table_bizday, "
               "key_item, key_value) VALUES ('1001', 7, '20240301', 'BENCH', '0')";
    session.commit();
    for (auto _ : state) {
        // One transaction per order, so the commit is part of the measured time.
        localdb::WithTransaction(session, [&] {
            readKey.execute(true);
            writeKey.execute(true);
            // The serial carries on across calls and sizes, so numbers such as RAW10-1 are not
            // used twice while the program runs.
            orderNo = "RAW" + std::to_string(lines) + "-" + std::to_string(++serial);
            orderInsert.Set("order_no", orderNo);
            orderInsert.Run();
            // The loop counter is also bound to nextKit, so the query looks at the current line
            // without a separate assignment.
            for (lineNum = 1; lineNum <= lines; ++lineNum) {
                lineInsert.Set("order_no", orderNo);
                lineInsert.SetInt("order_detail_num", lineNum);
                lineInsert.SetInt("item_num", 1 + (lineNum - 1) % kItems);
                lineInsert.Run();
                if ((lineNum - 1) % 10 == 0)
                    for (int k = 0; k < 2; ++k) {
                        nextKit.execute(true);
                        kitInsert.Set("order_no", orderNo);
                        kitInsert.SetInt("order_detail_num", lineNum);
                        // For the first component MAX is NULL and the number is 1; the second
                        // query finds that row and gives 2. The query therefore has to run again
                        // after each insert.
                        kitInsert.SetInt("order_kit_detail_num", kitInd == soci::i_null ? 1 : kitNum + 1);
                        kitInsert.SetInt("item_num", 1 + (lineNum + k) % kItems);
                        kitInsert.Run();
                    }
            }
            shiftOpen.execute(true);
            shiftMark.execute(true);
            for (int p = 0; p < 3; ++p) {
                // Each payment reads and writes the key again, which with the one for the order
                // makes four such pairs per settlement.
                readKey.execute(true);
                writeKey.execute(true);
                paymentNo = orderNo + "-" + std::to_string(p);
                paymentInsert.Set("payment_no", paymentNo);
                paymentInsert.Set("order_no", orderNo);
                paymentInsert.Run();
            }
            // The order row is inserted first and then written once more in full after its
            // payments, so a settlement costs an insert and an update of it.
            orderUpdate.Set("order_no", orderNo);
            orderUpdate.Run();
            tempDelete.execute(true);
            // Steps by two to match the half of the lines MakeSale marks "Inventory": 10 lines
            // touch items 1, 3, 5, 7 and 9.
            for (int i = 0; i < lines; i += 2) {
                item = 1 + i % kItems;
                stockRead.execute(true);
                // The order matters: the read fills amount and inventoryNum, the amount drops by
                // one, and the write uses both.
                amount -= 1;
                stockWrite.execute(true);
            }
        });
    }
}
BENCHMARK(BM_RawSettlement)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2);

//! A stored order of 50 lines with three payments, for the read benchmarks.
const std::string &StoredOrderNo()
{
    // The order is settled once, on the first call, and its number kept. The temporary order lives
    // until the end of the return expression, long enough for the number to be copied out.
    static const std::string no = [] {
        localdb::TLocalPosOrderService service(Database().pool.get());
        return service.DoPayment(MakeSale(50).get())->OrderNo;
    }();
    return no;
}

void BM_ReadOrder(benchmark::State &state)
{
    SettlementDatabase &db = Database();
    // Fetched before the loop, so settling the stored order is not counted as reading.
    const std::string &no = StoredOrderNo();
    auto dao = localdb::CoPosOrderFBDao::Create(db.pool->GetConnection(), "Firebird");
    for (auto _ : state) {
        auto order = dao->Read(no);
        // The null test comes first, so a failed read is reported rather than dereferenced. The
        // count of 50 confirms that the lines were loaded with the order.
        if (!order || order->PeekPosOrderDetailArray()->Count() != 50)
            state.SkipWithError("unexpected order");
        benchmark::DoNotOptimize(order);
    }
}
BENCHMARK(BM_ReadOrder)->Unit(benchmark::kMillisecond)->MinTime(2);

//! The same rows read raw: the order, its lines, kit lines, anti-settlement records and
//! payments, every column of the maps into plain values.
void BM_RawReadOrder(benchmark::State &state)
{
    SettlementDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    const std::string no = StoredOrderNo();
    const std::vector<std::pair<const localdb::TDaoTable *, std::string>> reads = {
        {&localdb::TPosOrderFBDao::Table(), "order_no = :o"},
        {&localdb::TPosOrderDetailFBDao::Table(), "order_no = :o"},
        {&localdb::TPosOrderKitDetailFBDao::Table(), "order_no = :o"},
        {&localdb::TPaymentFBDao::Table(), "order_no = :o"},
    };
    // a dynamic row reads no BLOB: the texts held as BLOBs are left out of the raw reads
    std::vector<std::string> selects;
    // The SELECT texts are assembled once, outside the timing, and end up in the same order as
    // reads, so one index serves both lists.
    for (const auto &[table, where] : reads) {
        std::string columns;
        for (const auto &[name, kind] : table->ReadColumns())
            if (kind != localdb::TParamKind::Memo && kind != localdb::TParamKind::Binary)
                columns += (columns.empty() ? "" : ", ") + name;
        selects.push_back("SELECT " + columns + " FROM " + table->Table() + " WHERE " + where);
    }
    for (auto _ : state) {
        std::size_t rows = 0;
        for (std::size_t r = 0; r < selects.size(); ++r) {
            const localdb::TDaoTable *table = reads[r].first;
            const std::string &select = selects[r];
            // Prepared again for each table in every pass, so the raw time includes the cost of
            // preparing, unlike the raw settlement, which reuses its statements.
            soci::rowset<soci::row> result = (session.prepare << select, soci::use(no, "o"));
            for (const soci::row &row : result) {
                // a line's item from the cached list, as the line read takes it
                if (table == &localdb::TPosOrderDetailFBDao::Table())
                    benchmark::DoNotOptimize(db.byNumber.find(row.get<int>("ITEM_NUM")));
                // Text values are copied out as strings; other types stay in the row. NULL has to
                // be ruled out first, because getting a NULL value without a default throws.
                for (std::size_t i = 0; i < row.size(); ++i)
                    if (row.get_indicator(i) != soci::i_null
                        && row.get_properties(i).get_data_type() == soci::dt_string)
                        benchmark::DoNotOptimize(row.get<std::string>(i));
                ++rows;
            }
        }
        // Ends the read transaction, so each pass begins a new one and the commit is timed.
        session.commit();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_RawReadOrder)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
