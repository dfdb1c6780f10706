// Order lines sit inside every settlement and every order read:
// - Insert of a line with three kit lines, numbering included, against raw prepared SOCI
//   statements running the same four number queries and four inserts;
// - FindByOrder of an order of 50 lines (items from a cached list of 30,000, ten kit lines)
//   against a raw SELECT of the same line and kit rows plus a hash look-up of each item.
// Both sides run in one open transaction, as a settlement does. The ratios are what to watch
// (goal: within 2x).
#include "OrderBenchDatabase.h"
#include "RawSoci.h"
#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/items.h"
#include "model/sales.h"
#include "services/context/HostContext.h"
#include "support/TestHost.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Item i has the number kFirstItem + 3 * i, so the cached list runs from 100000 to 189997 with
// gaps of two between neighbours.
constexpr int kCachedItems = 30000;
// Serves three purposes: the lines of order R50, the items stored in the database, and how many
// inserts pass before a written order is emptied. The raw read expects 10 kit rows as a literal,
// which holds for 50 lines only, so the two change together.
constexpr int kReadLines = 50;
constexpr int kFirstItem = 100000;

using benchsupport::Exec;

// Builds an unnumbered line that the caller owns; the DAO's Insert gives it its number. The
// amounts agree with each other: 2 pieces at 10 make 20, in both money fields.
std::unique_ptr<model::TPosOrderDetail> MakeLine(const std::string &orderNo, int itemNum, int kits)
{
    auto line = std::make_unique<model::TPosOrderDetail>();
    line->OrderNo = orderNo;
    line->ItemNum = itemNum;
    line->OrderDetailType = "商品";
    line->OrderDetailItem = "商品" + std::to_string(itemNum);
    line->OrderDetailItemDepartment = "食品";
    line->OrderDetailStdPrice = 12.5;
    line->OrderDetailPrice = 10;
    line->OrderDetailAmount = 2;
    line->OrderDetailMoney = 20;
    line->OrderDetailPaymentMoney = 20;
    for (int k = 0; k < kits; ++k) {
        model::TPosOrderKitDetail *kit = line->GetPosOrderKitDetailList()->Add();
        // Kit items start one step after kFirstItem: three kits give 100003, 100006 and 100009.
        // They have to be among the stored items, which end at 100147, because kit rows refer to
        // them by foreign key.
        kit->ItemNum = kFirstItem + 3 * (k + 1);
        kit->OrderKitDetailItemName = "配件";
        kit->OrderKitDetailPrice = 5;
        kit->OrderKitDetailAmount = 1;
        kit->OrderKitDetailMoney = 5;
    }
    return line;
}

// Fills the database once in a fixed order: order headers, then items, then the lines of R50 that
// name both. The benchmarks below share the result, so what one commits is still there for the
// next.
class OrdersDatabase : public benchsupport::TOrderBenchDatabase
{
public:
    OrdersDatabase()
        : TOrderBenchDatabase("till-bench-orders")
    {
        soci::session &db = pool->GetConnection();
        // R50 is only read, while W-DAO and W-RAW each belong to one insert benchmark. With an
        // order of its own, neither side's highest line number is affected by the rows of the
        // other.
        for (const char *order : {"R50", "W-DAO", "W-RAW"})
            Exec(db, std::string("INSERT INTO pos_order (order_no, storehouse_num, "
                                 "system_book_code, branch_num, shift_table_num, "
                                 "shift_table_bizday, order_date, order_sold_by, order_operator, "
                                 "order_operate_time, order_flag, order_discount_money, "
                                 "order_commission, order_total_money, order_payment_money, "
                                 "order_round, order_balance, order_total_invoice, order_change, "
                                 "order_time, order_machine, order_payee, order_state_code, "
                                 "order_state_name) VALUES ('")
                         + order
                         + "', 1, '1001', 7, 1, '20240506', '2024-05-06 10:00:00', 'U1', 'U1', "
                           "'2024-05-06 10:00:00', 0, 0, 0, 10, 10, 0, 0, 0, 0, '2024-05-06 "
                           "10:00:00', 'T-1', 'U1', 5, 'bench')");
        // the items the lines and kit lines name are stored (the foreign keys); all 30,000 cached
        std::vector<int> stored;
        std::vector<int> cached;
        // The first 50 numbers, 100000 to 100147, go to the stored list and the other 29,950 to
        // the cached one. The stored ones are then copied to the front, so the cached list holds
        // all of them and stored stays intact for AddItems.
        for (int i = 0; i < kCachedItems; ++i)
            (i < kReadLines ? stored : cached).push_back(kFirstItem + 3 * i);
        cached.insert(cached.begin(), stored.begin(), stored.end());
        AddItems(stored, cached);
        // the order read: 50 lines, five of them kits of two components
        auto lines = localdb::CoPosOrderDetailFBDao::Create(db, "Firebird");
        localdb::WithTransaction(db, [&] {
            for (int i = 0; i < kReadLines; ++i)
                lines->Insert(*MakeLine("R50", kFirstItem + 3 * i, i % 10 == 0 ? 2 : 0));
        });
    }
};

// The database is built on the first call and kept until the program ends. The benchmark library
// may call a benchmark function several times while it settles the iteration count, and the static
// keeps the filling from being repeated.
OrdersDatabase &Database()
{
    static OrdersDatabase db;
    return db;
}

//! A raw prepared INSERT of a table's written columns, bound by kind to plain variables.
class TRawInsert
{
public:
    // Works in three steps that can't be swapped: collect the columns, size the value vectors,
    // then bind their elements. SOCI keeps references to the bound elements, so no vector may be
    // resized after the binding loop.
    TRawInsert(soci::session &db, const localdb::TDaoTable &table)
        : m_st(db)
    {
        using K = localdb::TParamKind;
        const std::vector<localdb::TColumnDef> defs = table.Columns();
        for (std::size_t d = 0; d < defs.size(); ++d) {
            const localdb::TColumnDef &c = defs[d];
            if (c.Flags & localdb::col::NotWritten)
                continue;
            // A state becomes two columns, a code and a name: order_detail gives
            // order_detail_state_code and order_detail_state_name. Without the extra step of d the
            // second entry of the pair would add both again. The reference c was taken before the
            // step and still names the first entry.
            if (c.Kind == K::State) {
                ++d; // the map lists a state once per column of its pair
                m_columns.push_back({std::string(c.Column) + "_state_code", K::Integer});
                m_columns.push_back({std::string(c.Column) + "_state_name", K::String});
            } else {
                m_columns.push_back({c.Column, c.Kind});
            }
        }
        // Each vector gets a slot for every column although a column uses only the one of its
        // kind. That way a single index from Index() fits the values and the indicators alike.
        const std::size_t n = m_columns.size();
        m_texts.resize(n);
        m_ints.resize(n);
        m_bigs.resize(n);
        m_reals.resize(n);
        m_times.resize(n, std::tm{});
        // Columns start as not null, so a number the caller never sets is sent as 0. A column that
        // must be NULL needs its indicator changed.
        m_inds.resize(n, soci::i_ok);
        std::string names;
        std::string values;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string &name = m_columns[i].first;
            // Builds both lists in one pass with the column name as the bind name: two columns
            // give "order_no, item_num" and ":order_no, :item_num". The name passed to soci::use
            // must match the one in the text.
            names += (i ? ", " : "") + name;
            values += (i ? ", :" : ":") + name;
            switch (m_columns[i].second) {
            case K::String:
                m_st.exchange(soci::use(m_texts[i], m_inds[i], name));
                break;
            case K::Int64:
                m_st.exchange(soci::use(m_bigs[i], m_inds[i], name));
                break;
            case K::Bcd:
                m_st.exchange(soci::use(m_reals[i], m_inds[i], name));
                break;
            case K::Date:
            case K::DateTime:
                // A zeroed std::tm has day 0, which is no calendar day, so the day is raised to 1
                // before the value can be sent.
                m_times[i].tm_year = 0; // 1900-01-01 until set
                m_times[i].tm_mday = 1;
                m_st.exchange(soci::use(m_times[i], m_inds[i], name));
                break;
            default:
                // Kinds not named above are bound as int, the code half of a state included.
                m_st.exchange(soci::use(m_ints[i], m_inds[i], name));
                break;
            }
        }
        // The statement is prepared and bound once here; later runs only execute it with new
        // values in the same variables.
        m_st.alloc();
        m_st.prepare("INSERT INTO " + table.Table() + " (" + names + ") VALUES (" + values + ")");
        m_st.define_and_bind();
    }
    // Searches from the front and compares the exact spelling, upper and lower case included. An
    // unknown column throws rather than returning a wrong slot. The callers look up their indexes
    // before the timed loop, so the search costs them nothing there.
    std::size_t Index(const std::string &column) const
    {
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].first == column)
                return i;
        throw std::runtime_error("no column " + column);
    }
    // These give direct access to the bound variables: write at a column's index, then call Run. A
    // value stays until it is overwritten, so constants need setting only once. Change elements
    // only, never the size.
    std::vector<std::string> &Texts() { return m_texts; }
    std::vector<int> &Ints() { return m_ints; }
    std::vector<double> &Reals() { return m_reals; }
    std::vector<soci::indicator> &Inds() { return m_inds; }
    void Run() { m_st.execute(true); }

private:
    soci::statement m_st;
    std::vector<std::pair<std::string, localdb::TParamKind>> m_columns;
    std::vector<std::string> m_texts;
    std::vector<int> m_ints;
    std::vector<long long> m_bigs;
    std::vector<double> m_reals;
    std::vector<std::tm> m_times;
    std::vector<soci::indicator> m_inds;
};

//! A raw prepared MAX + 1 of a key with the order number and an optional line number.
class TRawNextNum
{
public:
    // The SQL must select one integer and name :ORDER_NO, plus :ORDER_DETAIL_NUM when byLine is
    // set. The public members are bound by reference, so assigning them is all it takes to ask for
    // another order or line.
    TRawNextNum(soci::session &db, const std::string &sql, bool byLine)
        : m_st(db)
    {
        // MAX over no rows yields NULL. SOCI throws when it fetches a NULL without an indicator,
        // so the first line of an empty order depends on this one.
        m_st.exchange(soci::into(m_last, m_ind));
        m_st.exchange(soci::use(OrderNo, "ORDER_NO"));
        if (byLine)
            m_st.exchange(soci::use(LineNum, "ORDER_DETAIL_NUM"));
        m_st.alloc();
        m_st.prepare(sql);
        m_st.define_and_bind();
    }
    int Next()
    {
        m_st.execute(true);
        // An empty order gives 1, and a highest number of 7 gives 8. The number is not reserved:
        // the row has to be inserted before Next is called again, or the same number comes back.
        return m_ind == soci::i_null ? 1 : m_last + 1;
    }
    std::string OrderNo;
    int LineNum = 0;

private:
    soci::statement m_st;
    int m_last = 0;
    soci::indicator m_ind = soci::i_ok;
};

//! Every 50 lines the order is emptied, untimed: an order never grows to thousands of lines
//! (its line numbering reads the order's highest number).
void EmptyOrderEvery50(benchmark::State &state, soci::session &session, const std::string &orderNo,
                       int &written)
{
    // The count belongs to the caller and starts at 0 in each run, while leftover lines are
    // committed. A run of 120 inserts leaves 20 lines, and the next run empties the order when it
    // holds 70. At most 49 can be left over, so the order stays below 100 lines.
    if (++written % kReadLines != 0)
        return;
    state.PauseTiming();
    session << "DELETE FROM pos_order_detail WHERE order_no = :o", soci::use(orderNo);
    state.ResumeTiming();
}

void BM_LineInsertWithThreeKitLines(benchmark::State &state)
{
    OrdersDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    // One transaction spans the whole loop and is committed after it, so the figures contain no
    // commit.
    localdb::TLocalTransaction transaction(session);
    auto lines = localdb::CoPosOrderDetailFBDao::Create(session, "Firebird");
    int written = 0;
    for (auto _ : state) {
        // A fresh line is built per pass because Insert numbers the object it is given. Building
        // it is part of the measured time, whereas the raw side only overwrites plain variables.
        auto line = MakeLine("W-DAO", kFirstItem, 3);
        lines->Insert(*line);
        benchmark::DoNotOptimize(line->OrderDetailNum);
        EmptyOrderEvery50(state, session, "W-DAO", written);
    }
    transaction.Commit();
}
BENCHMARK(BM_LineInsertWithThreeKitLines)->Unit(benchmark::kMicrosecond)->MinTime(3);

void BM_RawLineInsertWithThreeKitLines(benchmark::State &state)
{
    OrdersDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    localdb::TLocalTransaction transaction(session);
    TRawNextNum nextLine(session,
                         "SELECT MAX(ORDER_DETAIL_NUM) AS last_seq FROM POS_ORDER_DETAIL WHERE "
                         "ORDER_NO = :ORDER_NO",
                         false);
    TRawNextNum nextKit(session,
                        "SELECT MAX(ORDER_KIT_DETAIL_NUM) AS last_seq FROM POS_ORDER_KIT_DETAIL "
                        "WHERE ORDER_NO = :ORDER_NO AND ORDER_DETAIL_NUM = :ORDER_DETAIL_NUM",
                        true);
    // The column lists come from the DAOs' own tables, so both sides write the same columns and a
    // new column reaches the raw side by itself.
    TRawInsert line(session, localdb::TPosOrderDetailFBDao::Table());
    TRawInsert kit(session, localdb::TPosOrderKitDetailFBDao::Table());
    const std::size_t lineNo = line.Index("order_no");
    const std::size_t lineNum = line.Index("order_detail_num");
    line.Texts()[lineNo] = "W-RAW";
    line.Ints()[line.Index("item_num")] = kFirstItem;
    line.Texts()[line.Index("order_detail_type")] = "商品";
    line.Texts()[line.Index("order_detail_item")] = "商品";
    line.Texts()[line.Index("order_detail_item_department")] = "食品";
    line.Ints()[line.Index("order_detail_state_code")] = 1;
    line.Texts()[line.Index("order_detail_state_name")] = "销售";
    line.Reals()[line.Index("order_detail_money")] = 20;
    // Sent as NULL instead of the 0 or 1900-01-01 the slots would otherwise carry.
    line.Inds()[line.Index("item_grade_num")] = soci::i_null;
    line.Inds()[line.Index("order_detail_producing_date")] = soci::i_null;
    const std::size_t kitNo = kit.Index("order_no");
    const std::size_t kitLine = kit.Index("order_detail_num");
    const std::size_t kitNum = kit.Index("order_kit_detail_num");
    const std::size_t kitItem = kit.Index("item_num");
    kit.Texts()[kitNo] = "W-RAW";
    kit.Texts()[kit.Index("order_kit_detail_item_name")] = "配件";
    kit.Inds()[kit.Index("order_kit_detail_producing_date")] = soci::i_null;
    nextLine.OrderNo = "W-RAW";
    nextKit.OrderNo = "W-RAW";
    int written = 0;
    for (auto _ : state) {
        // The line goes in before its kits, and its number is then handed to both the kit
        // numbering query and the kit insert. If only one of them got it, the kits would be
        // numbered by another line's rows.
        const int num = nextLine.Next();
        line.Ints()[lineNum] = num;
        line.Run();
        nextKit.LineNum = num;
        kit.Ints()[kitLine] = num;
        for (int k = 1; k <= 3; ++k) {
            // The query runs again for every kit and sees the row just inserted in the same
            // transaction, so a line without kit rows gets 1, 2 and 3. The items are the ones
            // MakeLine uses.
            kit.Ints()[kitNum] = nextKit.Next();
            kit.Ints()[kitItem] = kFirstItem + 3 * k;
            kit.Run();
        }
        benchmark::DoNotOptimize(num);
        EmptyOrderEvery50(state, session, "W-RAW", written);
    }
    transaction.Commit();
}
BENCHMARK(BM_RawLineInsertWithThreeKitLines)->Unit(benchmark::kMicrosecond)->MinTime(3);

void BM_FindByOrderOf50Lines(benchmark::State &state)
{
    OrdersDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    localdb::TLocalTransaction transaction(session);
    auto lines = localdb::CoPosOrderDetailFBDao::Create(session, "Firebird");
    model::TPosOrder order;
    order.OrderNo = "R50";
    for (auto _ : state) {
        auto found = lines->FindByOrder(order);
        // The count is tested first, so the last line is fetched only when there are 50. That line
        // must also have its item attached, otherwise the read would be measured without the item
        // look-up.
        if (found->Count() != kReadLines || !found->GetItems(kReadLines - 1)->PeekPosItem())
            state.SkipWithError("unexpected lines");
        benchmark::DoNotOptimize(found);
    }
    transaction.Commit();
}
BENCHMARK(BM_FindByOrderOf50Lines)->Unit(benchmark::kMicrosecond)->MinTime(3);

void BM_RawFindByOrderOf50Lines(benchmark::State &state)
{
    OrdersDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    localdb::TLocalTransaction transaction(session);
    const std::string orderNo = "R50";
    for (auto _ : state) {
        auto lines = benchsupport::RawSelect(session,
                                             localdb::TPosOrderDetailFBDao::Table(),
                                             "order_no = :order_no",
                                             &orderNo,
                                             "order_no");
        auto kits = benchsupport::RawSelect(session,
                                            localdb::TPosOrderKitDetailFBDao::Table(),
                                            "order_no = :order_no",
                                            &orderNo,
                                            "order_no");
        // Each line whose item is in the map adds 1, so 50 means that no look-up missed. The kit
        // rows are read and counted, but their items are not looked up.
        std::size_t found = 0;
        for (const benchsupport::TRawRow &line : lines) // Numbers[1] is item_num
            found += db.byNumber.count(static_cast<int>(line.Numbers[1]));
        if (found != kReadLines || kits.size() != 10)
            state.SkipWithError("unexpected rows");
        benchmark::DoNotOptimize(found);
    }
    transaction.Commit();
}
BENCHMARK(BM_RawFindByOrderOf50Lines)->Unit(benchmark::kMicrosecond)->MinTime(3);

} // namespace
