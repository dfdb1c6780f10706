// The two bulk paths of the item list, each against raw SOCI doing the same database work:
// - the item-cache load at every start, FindBySystemBook of 30,000 items with 30,000 barcodes,
//   10,000 grades and 2,000 kit rows, against the same four SELECTs read into plain rows
//   (goal: within 2x);
// - a full item download into a tenant that already has the items, 50,000 items with one
//   barcode each and 10,000 of them graded (DELETE and INSERT per item and table), against
//   prepared SOCI statements writing the same rows with plain values in one transaction
//   (goal: within 1.5x; the absolute time is paid at every full download).
#include "BenchDatabase.h"
#include "localdb/LocalService.h"
#include "localdb/items/ItemBarFBDao.h"
#include "localdb/items/ItemDownload.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/items/PosItemGradeFBDao.h"
#include "localdb/items/PosItemKitFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/itemdata.h"
#include "model/items.h"

#include <stdexcept>
#include <soci/soci.h>

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

//! An item of tenant 1001 as a download carries it.
std::unique_ptr<model::TPosItem> DownloadItem(int num, int type)
{
    auto item = std::make_unique<model::TPosItem>();
    item->ItemNum = num;
    item->SystemBookCode = "1001";
    item->ItemCode = "C" + std::to_string(num);
    item->ItemName = "商品" + std::to_string(num);
    // The callers pass 10 for an item that also gets a grade, 4 for one that gets a kit row and 1
    // for the rest.
    item->ItemType = type;
    item->ItemUnit = "个";
    item->ItemDepartment = "食品";
    item->ItemCategoryCode = std::to_string(num % 50);
    item->ItemRegularPrice = 10.5;
    item->ItemSaleNoStore = true;
    model::TItemBar *bar = item->GetItemBarList()->Add();
    // The barcode row repeats the item's number and book, because the tables are read and deleted
    // by those columns on their own.
    bar->ItemNum = num;
    bar->ItemBarNum = 1;
    bar->SystemBookCode = "1001";
    // Unique per item: item 7 gets 691000007.
    bar->ItemBarCode = "69" + std::to_string(1000000 + num);
    bar->ItemBarRate = 1;
    return item;
}

void AddGrade(model::TPosItem &item)
{
    model::TPosItemGrade *grade = item.GetPosItemGradeList()->Add();
    // One grade per item lets the item number serve as the grade number without duplicates.
    // ItemNum must therefore be set before this is called.
    grade->ItemGradeNum = item.ItemNum;
    grade->ItemNum = item.ItemNum;
    grade->SystemBookCode = "1001";
    grade->ItemGradeCode = "G" + std::to_string(item.ItemNum);
    grade->ItemGradeBarcode = "GB" + std::to_string(item.ItemNum);
    grade->ItemGradeName = "大";
    grade->ItemGradeType = 1;
    grade->ItemGradeRegularPrice = 12;
}

class ItemDatabase : public benchsupport::TBenchDatabase
{
public:
    // The base class provides the pool; the schema has to exist before the items can be stored.
    // The rows go in through StoreItemDownload, the same call that BM_Synchronize times, so a
    // database is already full when a benchmark first uses it.
    ItemDatabase(const std::string &prefix, const model::TPosItemArray &items)
        : TBenchDatabase(prefix)
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*pool, upgrade);
        localdb::items::StoreItemDownload(pool->GetConnection(), "1001", &items);
    }
};

// --- the item-cache load ------------------------------------------------------------------

constexpr int kReadItems = 30000;

std::unique_ptr<model::TPosItemArray> CacheItems()
{
    auto items = std::make_unique<model::TPosItemArray>();
    for (int num = 1; num <= kReadItems; ++num) {
        // every third item graded (10,000); every fifteenth of the others a kit (2,000)
        const bool graded = num % 3 == 0;
        // Item 1 is a kit, 3 is graded, 16 is a kit again. A number that leaves 1 on division by
        // 15 also leaves 1 on division by 3, so the two groups never meet.
        const bool kit = !graded && num % 15 == 1;
        auto item = DownloadItem(num, graded ? 10 : kit ? 4 : 1);
        if (graded)
            AddGrade(*item);
        if (kit) {
            model::TPosItemKit *row = item->GetPOSItemKitList()->Add();
            row->ItemNum = num;
            // The last kit is item 29986, so num + 1 always names an existing item, and one that
            // is neither graded nor a kit.
            row->KitItemNum = num + 1;
            row->PosItemKitAmount = 2;
        }
        items->Add(std::move(item));
    }
    return items;
}

ItemDatabase &ReadDatabase()
{
    // Shared by both read benchmarks, so they read identical rows. The temporary item list lives
    // until the constructor returns and is freed before any timing starts.
    static ItemDatabase database("till-bench-items", *CacheItems());
    return database;
}

void BM_FindBySystemBook(benchmark::State &state)
{
    // Fetched before the loop, so creating and filling the database stays out of the measured
    // time.
    ItemDatabase &db = ReadDatabase();
    localdb::TPosItemFBDao dao(db.pool->GetConnection(), "Firebird");
    for (auto _ : state) {
        // The list is destroyed at the end of each pass, so freeing the items is part of the time,
        // as freeing the plain rows is in BM_RawFourSelects.
        auto items = dao.FindBySystemBook("1001");
        if (items->Count() != kReadItems)
            state.SkipWithError("wrong item count");
        benchmark::DoNotOptimize(items);
    }
}

using TPlainValue = std::variant<std::monostate, std::string, long long, double, std::tm>;
using TPlainRow = std::vector<TPlainValue>;

//! A SELECT read into plain rows, each column as the engine types it.
std::vector<TPlainRow> ReadPlain(soci::session &session, const std::string &sql)
{
    std::vector<TPlainRow> rows;
    const std::string book = "1001";
    // The value is bound by name, so every statement passed in needs a :book placeholder.
    soci::rowset<soci::row> result = (session.prepare << sql, soci::use(book, "book"));
    for (const soci::row &row : result) {
        // One slot per column, each starting as std::monostate, which is what a null column keeps.
        TPlainRow plain(row.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Checked first, because SOCI's get without an indicator throws on a null.
            if (row.get_indicator(i) == soci::i_null)
                continue;
            // The type asked of get has to agree with the type SOCI reports for the column, hence
            // one case for each.
            switch (row.get_properties(i).get_data_type()) {
            case soci::dt_string:
                plain[i] = row.get<std::string>(i);
                break;
            case soci::dt_integer:
                // Widened so that the variant needs only one integer form.
                plain[i] = static_cast<long long>(row.get<int>(i));
                break;
            case soci::dt_long_long:
                plain[i] = row.get<long long>(i);
                break;
            case soci::dt_double:
                plain[i] = row.get<double>(i);
                break;
            case soci::dt_date:
                plain[i] = row.get<std::tm>(i);
                break;
            default:
                // A column of another type stays std::monostate; the row keeps its full width.
                break;
            }
        }
        rows.push_back(std::move(plain));
    }
    return rows;
}

void BM_RawFourSelects(benchmark::State &state)
{
    ItemDatabase &db = ReadDatabase();
    soci::session &session = db.pool->GetConnection();
    // the statements of the item list, with the same columns and order
    const std::string kits =
        "SELECT " + localdb::TPosItemKitFBDao::Table().ColumnList("POS_ITEM_KIT")
        + " FROM POS_ITEM_KIT INNER JOIN POS_ITEM ON POS_ITEM_KIT.ITEM_NUM = POS_ITEM.ITEM_NUM "
          "WHERE POS_ITEM.SYSTEM_BOOK_CODE = :book ORDER BY POS_ITEM_KIT.ITEM_NUM DESC";
    // ColumnList and SelectSql take the columns from the DAO's own table maps, so a column added
    // there is read here too and the two sides stay comparable.
    const std::string bars = localdb::TItemBarFBDao::Table().SelectSql(
        "system_book_code = :book ORDER BY ITEM_NUM DESC, item_bar_num DESC");
    const std::string grades = localdb::TPosItemGradeFBDao::Table().SelectSql(
        "system_book_code = :book ORDER BY ITEM_NUM DESC, item_grade_num DESC");
    const std::string items =
        "SELECT " + localdb::TPosItemFBDao::ReadMap().ColumnList("POS_ITEM")
        + " FROM POS_ITEM WHERE POS_ITEM.SYSTEM_BOOK_CODE = :book AND POS_ITEM.ITEM_DEL_TAG = 0 "
          "AND POS_ITEM.ITEM_ELIMINATIVE_FLAG = 0 ORDER BY POS_ITEM.ITEM_CATEGORY_CODE, "
          "POS_ITEM.ITEM_SEQUENCE, POS_ITEM.ITEM_NUM";
    for (auto _ : state) {
        std::size_t count = 0;
        // All four reads share one transaction, so the cost of beginning and ending it is paid
        // once per pass.
        localdb::WithTransaction(session, [&] {
            for (const std::string *sql : {&kits, &bars, &grades, &items})
                count += ReadPlain(session, *sql).size();
        });
        // 30,000 items, 30,000 barcodes, 10,000 grades and 2,000 kit rows make 72,000. The
        // constants follow CacheItems: a change to its graded or kit rule has to be repeated here.
        // An item dropped by the two flag conditions would also show up as a wrong count.
        if (count != kReadItems + kReadItems + kReadItems / 3 + 2000)
            state.SkipWithError("wrong row count");
    }
}

// --- the full download --------------------------------------------------------------------

constexpr int kDownloadItems = 50000;

const model::TPosItemArray &DownloadItems()
{
    // Built once and then only read. DownloadDatabase asks for it before the timed loop of
    // BM_Synchronize, so that loop does not pay for building the list.
    static const std::unique_ptr<model::TPosItemArray> items = [] {
        auto list = std::make_unique<model::TPosItemArray>();
        for (int num = 1; num <= kDownloadItems; ++num) {
            // The multiples of 5, the same numbers that the grade loop of BM_RawPreparedWrites
            // steps through.
            const bool graded = num % 5 == 0; // 10,000
            auto item = DownloadItem(num, graded ? 10 : 1);
            if (graded)
                AddGrade(*item);
            list->Add(std::move(item));
        }
        return list;
    }();
    return *items;
}

ItemDatabase &DownloadDatabase()
{
    // Filled with the very items that are written again later, so each timed pass replaces
    // existing rows instead of adding to empty tables. Both write benchmarks use it, and each
    // leaves the same item numbers behind for the next pass.
    static ItemDatabase database("till-bench-download", DownloadItems());
    return database;
}

void BM_Synchronize(benchmark::State &state)
{
    ItemDatabase &db = DownloadDatabase();
    // The connection is asked for in every pass, but the item list is the same object each time.
    for (auto _ : state)
        localdb::items::StoreItemDownload(db.pool->GetConnection(), "1001", &DownloadItems());
}

//! One plain bound variable of a column, of the column's kind.
struct TPlainSlot
{
    // Decides which one of the members below is bound to the statement; the others are set but not
    // sent.
    localdb::TParamKind Kind;
    std::string Text;
    int Integer = 0;
    long long Big = 0;
    double Number = 0;
    std::tm Time{};
    // Made only for a Memo column, since a SOCI blob needs a session to be created.
    std::unique_ptr<soci::blob> Blob;
};

//! A prepared INSERT of every written column of the map (and the extra date-time column),
//! bound to plain variables that the caller sets per row.
class TPlainInsert
{
public:
    // Works in two passes: Add first collects a slot and a name for every column, then each slot
    // is bound by that name. SOCI keeps references to the bound variables, so Write only has to
    // change the slots and execute again. A null timeColumn means that the table gets no extra
    // column.
    TPlainInsert(soci::session &session, const localdb::TDaoTable &map, const char *timeColumn)
        : m_statement(session)
    {
        std::string names, params;
        for (const localdb::TColumnDef &c : map.Columns())
            if (!(c.Flags & localdb::col::NotWritten))
                Add(session, c.Column, c.Kind, names, params);
        if (timeColumn)
            Add(session, timeColumn, localdb::TParamKind::DateTime, names, params);
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            TPlainSlot &s = *m_slots[i];
            const std::string &name = m_names[i];
            switch (s.Kind) {
            case localdb::TParamKind::String:
                m_statement.exchange(soci::use(s.Text, name));
                break;
            case localdb::TParamKind::Memo:
                m_statement.exchange(soci::use(*s.Blob, name));
                break;
            case localdb::TParamKind::Integer:
            // Booleans travel as integers and share the Integer member.
            case localdb::TParamKind::Boolean:
                m_statement.exchange(soci::use(s.Integer, name));
                break;
            case localdb::TParamKind::Int64:
                m_statement.exchange(soci::use(s.Big, name));
                break;
            case localdb::TParamKind::Bcd:
                m_statement.exchange(soci::use(s.Number, name));
                break;
            case localdb::TParamKind::Date:
            case localdb::TParamKind::DateTime:
                m_statement.exchange(soci::use(s.Time, name));
                break;
            case localdb::TParamKind::State:
            case localdb::TParamKind::Binary:
                // No item table holds a state pair or a read-only picture.
                throw std::logic_error("state or binary column in an item map: " + name);
            }
        }
        // SOCI's order for a statement put together by hand: the exchanges first, then alloc,
        // prepare and define_and_bind. After that the statement can be executed any number of
        // times.
        m_statement.alloc();
        m_statement.prepare("INSERT INTO " + map.Table() + " (" + names + ") VALUES (" + params + ")");
        m_statement.define_and_bind();
    }

    //! Every column set from the row number: texts, numbers and dates of the usual sizes.
    void Write(int num)
    {
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            TPlainSlot &s = *m_slots[i];
            // The index counts all columns, not just texts, so only a text among the first four
            // gets a value such as C17. Later texts are empty strings rather than nulls.
            s.Text = i < 4 ? "C" + std::to_string(num) : std::string();
            s.Integer = i <= 1 ? num : 0; // the row's own numbers lead every map
            s.Big = num;
            s.Number = 10.5;
            s.Time.tm_year = 124;
            // tm_mon stays 0, which is January, but days count from 1, so leaving tm_mday at 0
            // would not name a day of that month.
            s.Time.tm_mday = 1;
        }
        // Sends the current contents of the slots. Blobs are not touched above, so a Memo column
        // goes out as it was created.
        m_statement.execute(true);
    }

private:
    void Add(soci::session &session, const std::string &column, localdb::TParamKind kind,
             std::string &names, std::string &params)
    {
        // Names and placeholders grow in step: columns A and B give "A, B" and ":A, :B". The
        // placeholder is the column name itself, which is why binding by m_names works.
        names += (names.empty() ? "" : ", ") + column;
        params += (params.empty() ? ":" : ", :") + column;
        auto slot = std::make_unique<TPlainSlot>();
        slot->Kind = kind;
        if (kind == localdb::TParamKind::Memo)
            slot->Blob = std::make_unique<soci::blob>(session);
        m_slots.push_back(std::move(slot));
        m_names.push_back(column);
    }

    soci::statement m_statement;
    // Held by pointer so that a slot keeps its address when the vector grows, as the statement
    // refers to the slots themselves. m_names runs parallel to it, index by index.
    std::vector<std::unique_ptr<TPlainSlot>> m_slots;
    std::vector<std::string> m_names;
};

void BM_RawPreparedWrites(benchmark::State &state)
{
    ItemDatabase &db = DownloadDatabase();
    soci::session &session = db.pool->GetConnection();
    for (auto _ : state) {
        localdb::WithTransaction(session, [&] {
            // The four delete statements are bound to this variable by reference. The loops below
            // must count with it: a loop that declared its own num would leave the deletes looking
            // for item 0.
            int num = 0;
            auto deleter = [&](const char *table) {
                // The extra parentheses make the comma SOCI's operator that adds the bound value,
                // not a separator of make_unique arguments.
                return std::make_unique<soci::statement>(
                    (session.prepare << std::string("DELETE FROM ") + table
                                            + " WHERE item_num = :item_num",
                     soci::use(num, "item_num")));
            };
            auto delItem = deleter("pos_item"), delKit = deleter("pos_item_kit"),
                 delBar = deleter("item_bar"), delGrade = deleter("pos_item_grade");
            // Prepared anew in each pass, so preparation counts towards the time, spread over
            // 50,000 rows.
            TPlainInsert item(session, localdb::items::PosItemDownloadTable(), "ITEM_DOWNLOAD_TIME");
            TPlainInsert bar(session, localdb::items::ItemBarDownloadTable(), "item_bar_time");
            TPlainInsert grade(session, localdb::items::PosItemGradeDownloadTable(), nullptr);
            // the scripts in turn, as the download runs them
            for (num = 1; num <= kDownloadItems; ++num) {
                // The old row goes first, because the database already holds an item with this
                // number.
                delItem->execute(true);
                item.Write(num);
            }
            for (num = 1; num <= kDownloadItems; ++num)
                delKit->execute(true);
            for (num = 1; num <= kDownloadItems; ++num) {
                delBar->execute(true);
                bar.Write(num);
            }
            // Items 5, 10 and so on to 50,000, which makes 10,000 delete and insert pairs.
            for (num = 5; num <= kDownloadItems; num += 5) {
                delGrade->execute(true);
                grade.Write(num);
            }
        });
    }
}

// Fixed iteration counts keep the long runs bounded and give both sides of a comparison the same
// number of passes.
BENCHMARK(BM_FindBySystemBook)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawFourSelects)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Synchronize)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawPreparedWrites)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
