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
#include <string_view>
#include <thread>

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

TEST(TextFieldTest, APoolInUseGivesEveryTextMadeOnItsThreadTheFirstEqualOne)
{
    // The ways a list's reads make a text: each is answered by the pool's copy, never a new one.
    struct Case
    {
        const char *name;
        void (*make)(TPosItem &, const std::string &);
    };
    const Case cases[] = {
        {"string", [](TPosItem &i, const std::string &t) { i.ItemUnit = t; }},
        {"moved string", [](TPosItem &i, const std::string &t) { i.ItemUnit = std::string(t); }},
        {"characters", [](TPosItem &i, const std::string &t) { i.ItemUnit = t.c_str(); }},
        {"view", [](TPosItem &i, const std::string &t) { i.ItemUnit = std::string_view(t); }},
        {"field by name",
         [](TPosItem &i, const std::string &t) {
             model::SetFieldString(i, *i.ClassInfo().FindField("ItemUnit"), t);
         }},
        {"the wire",
         [](TPosItem &i, const std::string &t) {
             TPosItem sent;
             sent.ItemUnit = t;
             model::TROBinaryMemoryStream stream;
             model::TROStreamSerializer writer(stream);
             sent.WriteComplex(writer);
             stream.Seek(0);
             model::TROStreamSerializer reader(stream);
             i.ReadComplex(reader);
         }},
    };
    for (const Case &c : cases) {
        model::TTextPool pool;
        TPosItem first, second, other, after;
        {
            const model::TTextPool::TUse used(pool);
            c.make(first, "千克");
            c.make(second, "千克");
            c.make(other, "个");
        }
        c.make(after, "千克");
        EXPECT_TRUE(first.ItemUnit.SharesWith(second.ItemUnit)) << c.name;
        EXPECT_FALSE(first.ItemUnit.SharesWith(other.ItemUnit)) << c.name;
        EXPECT_EQ(other.ItemUnit, "个") << c.name;
        EXPECT_FALSE(after.ItemUnit.SharesWith(first.ItemUnit)) << c.name << ": made once the pool left";
        EXPECT_EQ(after.ItemUnit, "千克") << c.name;
    }
}

TEST(TextFieldTest, APoolInUseIsTheThreadsOwnAndTheOneBeforeComesBack)
{
    model::TTextPool outer, inner;
    TText outerFirst, innerFirst, outerAgain, elsewhere;
    {
        const model::TTextPool::TUse usedOuter(outer);
        outerFirst = "个";
        {
            const model::TTextPool::TUse usedInner(inner);
            innerFirst = "个";
            // Another thread makes its texts past this thread's pool.
            std::thread([&elsewhere] { elsewhere = "个"; }).join();
        }
        outerAgain = "个";
    }
    EXPECT_FALSE(innerFirst.SharesWith(outerFirst));
    EXPECT_TRUE(outerAgain.SharesWith(outerFirst));
    EXPECT_FALSE(elsewhere.SharesWith(outerFirst));
    EXPECT_FALSE(elsewhere.SharesWith(innerFirst));
    // The pooled texts outlive their pool.
    TText kept = outerFirst;
    {
        model::TTextPool gone;
        const model::TTextPool::TUse used(gone);
        kept = "箱";
    }
    EXPECT_EQ(kept, "箱");
}

} // namespace
