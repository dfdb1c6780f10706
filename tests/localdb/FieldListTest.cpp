// The field-by-name cache over a real result's columns.
#include "localdb/FieldList.h"

#include "LocalDbFixture.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

namespace localdbtest {
namespace {

using FieldListTest = LocalDbTest;

// The cache hands back zero-based positions in select-list order, so an index it finds can go
// straight to the row.
TEST_F(FieldListTest, FindsColumnsWhateverTheAsciiCase)
{
    Session() << "insert into system_book (system_book_code, book_name) values ('1', 'One')";
    soci::rowset<soci::row> rows = (Session().prepare << "select system_book_code, book_name, "
                                                         "book_actived from system_book");
    // The row belongs to the rowset, so `rows` has to stay alive while `row` is read.
    const soci::row &row = *rows.begin();
    localdb::TFieldList fields(row);
    EXPECT_EQ(fields.Count(), 3);
    for (const char *name : {"book_name", "BOOK_NAME", "Book_Name"})
        EXPECT_EQ(fields.FieldByName(name), 1) << name;
    // The cast is needed because the index is signed, leaving room for the -1 of a miss.
    EXPECT_EQ(row.get<std::string>(static_cast<std::size_t>(fields.FieldByName("book_name"))),
              "One");
    EXPECT_EQ(fields.FindField("system_book_code"), 0);
    EXPECT_EQ(fields.FindField("no_such_column"), -1);
}

TEST(FieldList, MissesRaiseWithTheNameAsAsked)
{
    localdb::TFieldList fields;
    fields.LoadNames({"ITEM_NUM", "ITEM_NAME", "ÉTAT"});
    EXPECT_EQ(fields.FindField("item_num"), 0);
    EXPECT_EQ(fields.FindField("état"), -1); // no folding beyond ASCII
    EXPECT_EQ(fields.FindField("ÉTAT"), 2);
    try {
        // Where FindField answers -1, FieldByName throws, and the message keeps the caller's own
        // spelling.
        fields.FieldByName("Item_Price");
        FAIL();
    } catch (const localdb::EDatabaseError &e) {
        EXPECT_EQ(e.Text(), "Field 'Item_Price' not found");
    }
    // A second load replaces the first: item_num, found at 0 before, is now a miss, and OTHER
    // takes position 0.
    fields.LoadNames({"OTHER"});
    EXPECT_EQ(fields.FindField("item_num"), -1);
    EXPECT_EQ(fields.FindField("other"), 0);
    localdb::TFieldList empty;
    empty.LoadNames({});
    EXPECT_EQ(empty.FindField("anything"), -1);
}

} // namespace
} // namespace localdbtest
