// The sale modes on a real database: 64-bit numbers through the three tables, the digest-guarded
// download of the modes, the two bulk replaces of item and branch prices with their log lines,
// precision and dump, and the service the factory hands out.
#include "ItemsTest.h"
#include "localdb/FailureDump.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/salemodes/LocalSaleModeService.h"
#include "localdb/salemodes/SaleModeFBDao.h"
#include "model/promotions.h"
#include "model/sync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using localdb::TLocalSaleModeService;

// Above 2147483647, the largest signed 32-bit value, so any step that narrows the number to an int
// changes it.
constexpr std::int64_t kBigMode = 3000000000LL;

std::unique_ptr<model::TSaleMode> MakeMode(std::int64_t num, const std::string &name, const std::string &book = "1001")
{
    auto mode = std::make_unique<model::TSaleMode>();
    mode->SaleModeNum = num;
    mode->SystemBookCode = book;
    mode->SaleModeName = name;
    mode->SaleModePay = "美团";
    return mode;
}

std::unique_ptr<model::TSaleModeItem> MakeItem(std::int64_t num, std::int64_t mode, double price,
                                               const std::string &book = "1001")
{
    auto item = std::make_unique<model::TSaleModeItem>();
    item->SaleModeItemNum = num;
    item->SaleModeNum = mode;
    // Derived from the row number so that rows differ: 11 gives item 1211 and 3000000010 gives
    // item 1210.
    item->ItemNum = 1200 + static_cast<int>(num % 100);
    item->SystemBookCode = book;
    item->SaleModeItemName = "可乐";
    item->SaleModeItemSpec = "330ml";
    item->SaleModeItemUnit = "罐";
    item->SaleModeItemPrice = price;
    item->SaleModeItemRate = 0.8765;
    return item;
}

// Mode and item are fixed, so rows differ by their key, branch, price and book.
std::unique_ptr<model::TSaleModeBranch> MakeBranchPrice(std::int64_t num, int branch, double price,
                                                        const std::string &book = "1001")
{
    auto row = std::make_unique<model::TSaleModeBranch>();
    row->SaleModeBranchNum = num;
    row->SystemBookCode = book;
    row->BranchNum = branch;
    row->ItemNum = 1201;
    row->SaleModeNum = kBigMode;
    row->SaleModeBranchPrice = price;
    row->SaleModeBranchUnit = "罐";
    row->SaleModeBranchRate = 0.8765;
    return row;
}

class SaleModesTest : public itemstest::ItemsTest
{
protected:
    // A new service for each call keeps nothing in memory between two calls, so a digest
    // remembered from one to the next must have come from the database.
    TLocalSaleModeService Service() { return TLocalSaleModeService(pool.get()); }
    std::shared_ptr<localdb::ISaleModeDao> Modes() { return localdb::CoSaleModeDao::Create(Session(), "Firebird"); }
    std::shared_ptr<localdb::ISaleModeItemDao> Items()
    {
        return localdb::CoSaleModeItemDao::Create(Session(), "Firebird");
    }
    std::shared_ptr<localdb::ISaleModeBranchDao> BranchPrices()
    {
        return localdb::CoSaleModeBranchDao::Create(Session(), "Firebird");
    }

    // A download for branch 3 of book 1001 with empty lists; the caller adds the rows. The mode
    // test gives a digest, while the price tests leave it empty.
    static std::unique_ptr<model::TSynchBasic> Download(const std::string &name, const std::string &digest = {})
    {
        auto data = std::make_unique<model::TSynchBasic>();
        data->SystemBookCode = "1001";
        data->BranchNum = 3;
        data->SynchBasicItemName = name;
        data->SynchBasicDigest = digest;
        return data;
    }
    //! The rows of a table as "key:price/rate" texts in key order, read straight.
    std::string Rows(const std::string &table, const std::string &key, const std::string &price,
                     const std::string &rate, const std::string &where = "1 = 1")
    {
        // The inner query fixes the order before LIST joins the rows with blanks, and the cast
        // turns LIST's blob into text of at most 2000 characters. A null in one of the three
        // columns makes that row's text null, and LIST then skips it. The names are pasted into
        // the statement, so pass fixed identifiers only.
        return Text("SELECT CAST(LIST(r, ' ') AS VARCHAR(2000)) FROM (SELECT " + key + " || ':' || " + price +
                    " || '/' || " + rate + " AS r FROM " + table + " WHERE " + where + " ORDER BY " + key + ")");
    }
    static std::string FileText(const std::filesystem::path &path)
    {
        // Binary mode keeps the bytes as written. A file that cannot be opened gives an empty
        // string, so check that it exists first.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(SaleModesTest, NumbersBeyondThirtyTwoBitsThroughTheThreeTables)
{
    auto modes = Modes();
    auto mode = MakeMode(kBigMode, " 外卖 ");
    modes->Insert(*mode);
    modes->Insert(*MakeMode(7, "堂食", "2002"));
    EXPECT_TRUE(modes->Exists(kBigMode));
    // 3000000000 - 4294967296 = -1294967296, the value a signed 32-bit integer would hold after
    // truncation; it must not find the row.
    EXPECT_FALSE(modes->Exists(kBigMode - 4294967296LL)) << "the low 32 bits are another number";
    auto read = modes->Read(kBigMode);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->SaleModeNum, kBigMode);
    EXPECT_EQ(read->SaleModeName, "外卖") << "trimmed when written";

    // The quote in the new name checks that text is passed to the statement intact, here on the
    // update path.
    mode->SaleModeName = "外卖'快送";
    modes->SaveOrUpdate(*mode);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sale_mode"), 2) << "updated, not inserted again";
    auto listed = Service().FindSaleModes("1001");
    // Mode 7 belongs to book 2002 and is not listed.
    ASSERT_EQ(listed->Count(), 1);
    EXPECT_EQ(listed->GetItems(0)->SaleModeNum, kBigMode);
    EXPECT_EQ(listed->GetItems(0)->SaleModeName, "外卖'快送");
    EXPECT_EQ(Service().FindSaleModes(" 1001")->Count(), 0) << "the book is bound as given";

    // an item's price at the column's precision; its mode's number kept whole
    Items()->Insert(*MakeItem(kBigMode + 1, kBigMode, 12.3456));
    auto items = Service().FindSaleModeItems("1001");
    ASSERT_EQ(items->Count(), 1);
    EXPECT_EQ(items->GetItems(0)->SaleModeItemNum, kBigMode + 1);
    EXPECT_EQ(items->GetItems(0)->SaleModeNum, kBigMode);
    EXPECT_DOUBLE_EQ(items->GetItems(0)->SaleModeItemPrice, 12.3456);
    EXPECT_DOUBLE_EQ(items->GetItems(0)->SaleModeItemRate, 0.8765);

    // The first row matches both book and branch; the second differs by branch and the third by
    // book, so a missing condition would show up as an extra row.
    BranchPrices()->Insert(*MakeBranchPrice(kBigMode + 2, 3, 9.5));
    BranchPrices()->Insert(*MakeBranchPrice(11, 5, 9.5));
    BranchPrices()->Insert(*MakeBranchPrice(12, 3, 9.5, "2002"));
    auto branch3 = Service().FindSaleModeBranchs("1001", 3);
    ASSERT_EQ(branch3->Count(), 1);
    EXPECT_EQ(branch3->GetItems(0)->SaleModeBranchNum, kBigMode + 2);
    EXPECT_EQ(branch3->GetItems(0)->SaleModeNum, kBigMode);
    EXPECT_EQ(Service().FindSaleModeBranchs("1001", 4)->Count(), 0);

    modes->Delete(*mode);
    EXPECT_FALSE(modes->Exists(kBigMode));
    EXPECT_TRUE(modes->Exists(7));
}

TEST_F(SaleModesTest, TheModesAreReplacedWhenTheirDigestChangesWithoutALogLine)
{
    // Mode 1 is of the downloaded book and has to go; mode 2 is of another book and has to stay.
    Modes()->Insert(*MakeMode(1, "旧", "1001"));
    Modes()->Insert(*MakeMode(2, "他店", "2002"));
    auto data = Download("销售模式", "G1");
    data->GetSaleModeList()->Add(MakeMode(kBigMode, "外卖"));
    data->GetSaleModeList()->Add(MakeMode(kBigMode + 1, "自提"));
    // Taken before the first synchronisation, so equality at the end covers both the replacing
    // call and the skipped one.
    const std::string logBefore = LogText();
    Service().SynchronizeSaleMode(data.get());
    EXPECT_EQ(Rows("sale_mode", "sale_mode_num", "sale_mode_name", "system_book_code"),
              "2:他店/2002 3000000000:外卖/1001 3000000001:自提/1001");
    // The digest is kept per branch in branch_resource, under the download's item name followed by
    // _DIGEST.
    EXPECT_EQ(Text("SELECT CAST(branch_resource_param AS VARCHAR(50)) FROM branch_resource WHERE "
                   "branch_resource_name = '销售模式_DIGEST' AND branch_num = 3"),
              "G1");

    // the same digest writes nothing
    data->GetSaleModeList()->Delete(1);
    Service().SynchronizeSaleMode(data.get());
    // Had the shortened list been applied, two rows would remain: mode 2 and the big one.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sale_mode"), 3);
    EXPECT_EQ(LogText(), logBefore);
}

TEST_F(SaleModesTest, ItemPricesAreReplacedWholeAtTheirPrecision)
{
    Items()->Insert(*MakeItem(1, 5, 1));
    Items()->Insert(*MakeItem(2, 5, 1, "2002"));
    auto data = Download("销售模式商品");
    // Adds a key beyond 32 bits and a price that uses four decimals; rounding to two would give
    // 12.35.
    data->GetSaleModeItemList()->Add(MakeItem(kBigMode + 10, kBigMode, 12.3456));
    auto quoted = MakeItem(11, kBigMode, 3);
    quoted->SaleModeItemName = "O'Neil 汽水";
    // The list takes over the item, so quoted is empty from here on.
    data->GetSaleModeItemList()->Add(std::move(quoted));
    Service().SynchronizeSaleModeItem(data.get());
    // Item 1 of the book is gone and item 2 of book 2002 is kept. Keys sort as numbers, 11 before
    // 3000000010, and prices show the column's four decimals.
    EXPECT_EQ(Rows("sale_mode_item", "sale_mode_item_num", "sale_mode_item_price", "sale_mode_item_rate"),
              "2:1.0000/0.8765 11:3.0000/0.8765 3000000010:12.3456/0.8765");
    EXPECT_EQ(Text("SELECT sale_mode_item_name FROM sale_mode_item WHERE sale_mode_item_num = 11"), "O'Neil 汽水");
    // Searches by the mode's number in the table itself, so a narrowed value could not hide behind
    // the model's own conversion.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sale_mode_item WHERE sale_mode_num = 3000000000"), 2);
    std::string log = LogText();
    // The start line ends with the number of rows in the download, here 2.
    EXPECT_NE(log.find("开始保存销售模式商品2"), std::string::npos);
    EXPECT_NE(log.find("完成保存销售模式商品"), std::string::npos);

    // an empty list empties the book's rows, with both lines
    Service().SynchronizeSaleModeItem(Download("销售模式商品").get());
    // With no digest in either download, the second one is applied too and is not skipped as
    // unchanged.
    EXPECT_EQ(Rows("sale_mode_item", "sale_mode_item_num", "sale_mode_item_price", "sale_mode_item_rate"),
              "2:1.0000/0.8765");
    log = LogText();
    EXPECT_NE(log.find("开始保存销售模式商品0"), std::string::npos);
    // The search begins at the second start line because the first run has already left a
    // completion line in the same log.
    EXPECT_NE(log.find("完成保存销售模式商品", log.find("开始保存销售模式商品0")), std::string::npos);
}

TEST_F(SaleModesTest, BranchPricesOfTheWholeBookAreReplaced)
{
    // Rows 1 and 2 share the book but not the branch, and row 3 is of another book, so the result
    // tells a replacement by book from one by branch.
    BranchPrices()->Insert(*MakeBranchPrice(1, 3, 1));
    BranchPrices()->Insert(*MakeBranchPrice(2, 5, 1));
    BranchPrices()->Insert(*MakeBranchPrice(3, 5, 1, "2002"));
    auto data = Download("分店销售模式价格"); // a download for branch 3
    data->GetSaleModeBranchList()->Add(MakeBranchPrice(kBigMode, 3, 12.3456));
    Service().SynchronizeSaleModeBranch(data.get());
    EXPECT_EQ(Rows("sale_mode_branch", "sale_mode_branch_num", "sale_mode_branch_price", "sale_mode_branch_rate"),
              "3:1.0000/0.8765 3000000000:12.3456/0.8765")
        << "branch 5's rows of the book go too";
    const std::string log = LogText();
    EXPECT_NE(log.find("开始保存分店销售模式价格1"), std::string::npos);
    EXPECT_NE(log.find("完成保存分店销售模式价格"), std::string::npos);
}

TEST_F(SaleModesTest, AFailingStatementKeepsTheOldRowsAndLeavesTheDump)
{
    // One run of the loop: the dump file expected and the opening and closing log texts. File also
    // selects which of the two synchronisations is run.
    struct Case
    {
        const char *File;
        const char *Start;
        const char *Done;
    };
    const Case cases[] = {
        {"SaleItemMode_Exception.SQL", "开始保存销售模式商品", "完成保存销售模式商品"},
        {"SaleItemBranch_Exception.SQL", "开始保存分店销售模式价格", "完成保存分店销售模式价格"},
    };
    Items()->Insert(*MakeItem(1, 5, 1));
    BranchPrices()->Insert(*MakeBranchPrice(1, 3, 1));
    // Both tables in one text, so each case also checks that the other table was left alone.
    const std::string before = Rows("sale_mode_item", "sale_mode_item_num", "sale_mode_item_price",
                                    "sale_mode_item_rate") +
                               Rows("sale_mode_branch", "sale_mode_branch_num", "sale_mode_branch_price",
                                    "sale_mode_branch_rate");
    for (const Case &c : cases) {
        // Compared as a std::string, since == on two char pointers would compare addresses.
        const bool items = std::string(c.File) == "SaleItemMode_Exception.SQL";
        const auto dump = localdb::DumpFolder() / c.File;
        // A dump left by an earlier run would satisfy the existence check below. Removing a file
        // that is not there is no error.
        std::filesystem::remove(dump);
        // the second row repeats the first one's key: its insert fails
        auto data = Download("x");
        if (items) {
            // The first row is valid and the second fails on the same key, 40, so the failure
            // comes after the old rows were deleted and one new row was inserted.
            data->GetSaleModeItemList()->Add(MakeItem(40, kBigMode, 12.3456));
            data->GetSaleModeItemList()->Add(MakeItem(40, kBigMode, 2));
            EXPECT_ANY_THROW(Service().SynchronizeSaleModeItem(data.get()));
        } else {
            data->GetSaleModeBranchList()->Add(MakeBranchPrice(40, 3, 12.3456));
            data->GetSaleModeBranchList()->Add(MakeBranchPrice(40, 3, 2));
            EXPECT_ANY_THROW(Service().SynchronizeSaleModeBranch(data.get()));
        }
        // The old rows are back and row 40 is absent: the delete and the first insert were undone
        // together with the failed one.
        EXPECT_EQ(Rows("sale_mode_item", "sale_mode_item_num", "sale_mode_item_price", "sale_mode_item_rate") +
                      Rows("sale_mode_branch", "sale_mode_branch_num", "sale_mode_branch_price",
                           "sale_mode_branch_rate"),
                  before)
            << c.File;
        // Stops the test here, because the checks below read the file's permissions and text.
        ASSERT_TRUE(std::filesystem::exists(dump)) << c.File;
        // The dump holds business data, so users other than its owner and group must not be able
        // to read it.
        EXPECT_EQ(std::filesystem::status(dump).permissions() & std::filesystem::perms::others_read,
                  std::filesystem::perms::none);
        const std::string text = FileText(dump);
        const std::string table = items ? "sale_mode_item" : "sale_mode_branch";
        // The dump contains the delete as well as the inserts, with the book written out as a
        // value and not as a parameter mark.
        EXPECT_NE(text.find("DELETE FROM " + table + " WHERE system_book_code = '1001';"), std::string::npos) << text;
        EXPECT_NE(text.find("INSERT INTO " + table), std::string::npos) << text;
        EXPECT_NE(text.find("12.3456, "), std::string::npos) << "the values as stored: " << text;
        const std::string log = LogText();
        EXPECT_NE(log.find(std::string(c.Start) + "2"), std::string::npos);
        // The start line is written before the statements run, so it alone does not show that the
        // rows were saved; the completion line does.
        EXPECT_EQ(log.find(c.Done), std::string::npos) << "no completion after a failure";
    }
}

TEST_F(SaleModesTest, TheFactoryHandsOutTheLocalService)
{
    // Registration has to come before NewLocalService, which looks the implementation up by its
    // interface. It is taken back at the end so that it does not carry over into other tests.
    localdb::RegisterLocalDbServices();
    Modes()->Insert(*MakeMode(kBigMode, "外卖"));
    auto service = localdb::NewLocalService<services::ISaleModeService>();
    // The cast gives null for any other implementation, so this checks the concrete class behind
    // the interface.
    EXPECT_NE(dynamic_cast<TLocalSaleModeService *>(service.get()), nullptr);
    // The row was inserted through the test's DAO, so finding it shows that the factory's service
    // works on the same database.
    EXPECT_EQ(service->FindSaleModes("1001")->Count(), 1);
    localdb::UnregisterLocalDbServices();
}

} // namespace
