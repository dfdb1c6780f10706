// The texts a record holds by reference (the item record's Text fields): the same value as a
// String everywhere a record goes (copies, the binary wire, the dump), shared by copies and by
// a pool, and never changed through a copy that shares them.
#include "model/items.h"
#include "model/runtime/CloneOf.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROStreamSerializer.h"
#include "model/runtime/TText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using model::TPosItem;
using model::TText;

std::unique_ptr<TPosItem> Item(int num, const std::string &unit, const std::string &spec)
{
    auto item = std::make_unique<TPosItem>();
    item->ItemNum = num;
    item->ItemName = "商品" + std::to_string(num);
    item->ItemUnit = unit;
    item->ItemSpec = spec;
    return item;
}

TEST(TextFieldTest, ACopySharesItsTextsAndChangingTheCopyLeavesTheSource)
{
    const std::unique_ptr<TPosItem> held = Item(1, "个", "500g");
    const TPosItem &source = *held;
    std::unique_ptr<TPosItem> copy = model::CloneOf(source);
    EXPECT_TRUE(copy->ItemUnit.SharesWith(source.ItemUnit));
    EXPECT_EQ(copy->ItemSpec, "500g");

    copy->ItemUnit = "箱";
    copy->ItemSpec += " x12";
    EXPECT_EQ(source.ItemUnit, "个");
    EXPECT_EQ(source.ItemSpec, "500g");
    EXPECT_EQ(copy->ItemSpec, "500g x12");

    // The text outlives the record it was copied from.
    TText kept = copy->ItemUnit;
    copy.reset();
    EXPECT_EQ(kept, "箱");
}

TEST(TextFieldTest, AnEmptyTextHoldsNothingHoweverItIsWritten)
{
    struct Case
    {
        const char *name;
        void (*write)(TText &);
    };
    const Case cases[] = {
        {"empty literal", [](TText &t) { t = ""; }},
        {"empty string", [](TText &t) { t = std::string(); }},
        {"null pointer", [](TText &t) { t = static_cast<const char *>(nullptr); }},
        {"cleared", [](TText &t) { t.clear(); }},
    };
    for (const Case &c : cases) {
        TText text("前");
        c.write(text);
        EXPECT_TRUE(text.empty()) << c.name;
        EXPECT_EQ(text.str(), "") << c.name;
        EXPECT_TRUE(text.SharesWith(TText())) << c.name;
    }
}

TEST(TextFieldTest, TheWireAndTheDumpSeeAString)
{
    const std::unique_ptr<TPosItem> held = Item(7, "千克", "");
    TPosItem &sent = *held;
    sent.ItemBrand = "品牌";
    model::TROBinaryMemoryStream stream;
    model::TROStreamSerializer writer(stream);
    sent.WriteComplex(writer);

    TPosItem received;
    received.ItemSpec = "旧";
    stream.Seek(0);
    model::TROStreamSerializer reader(stream);
    received.ReadComplex(reader);
    EXPECT_EQ(received.ItemUnit, "千克");
    EXPECT_EQ(received.ItemBrand, "品牌");
    EXPECT_TRUE(received.ItemSpec.empty());
    EXPECT_EQ(received.ItemName, "商品7");

    const std::string dump = sent.DumpText();
    EXPECT_NE(dump.find("ItemUnit: String = 千克"), std::string::npos) << dump;
    EXPECT_EQ(dump.find(": Text ="), std::string::npos) << dump;
}

TEST(TextFieldTest, APoolMakesEqualTextsOfAListOne)
{
    const std::unique_ptr<TPosItem> pa = Item(1, "个", "500g");
    const std::unique_ptr<TPosItem> pb = Item(2, "个", "1kg");
    const std::unique_ptr<TPosItem> pc = Item(3, "箱", "500g");
    TPosItem &a = *pa;
    TPosItem &b = *pb;
    TPosItem &c = *pc;
    ASSERT_FALSE(a.ItemUnit.SharesWith(b.ItemUnit));
    model::TTextPool pool;
    for (TPosItem *item : {&a, &b, &c})
        pool.ShareFields(*item);
    EXPECT_TRUE(a.ItemUnit.SharesWith(b.ItemUnit));
    EXPECT_TRUE(a.ItemSpec.SharesWith(c.ItemSpec));
    EXPECT_FALSE(a.ItemUnit.SharesWith(c.ItemUnit));
    EXPECT_EQ(b.ItemSpec, "1kg");
    EXPECT_EQ(c.ItemUnit, "箱");
    // A pooled text changed in one record stays in the others.
    b.ItemUnit = "包";
    EXPECT_EQ(a.ItemUnit, "个");
}

} // namespace
