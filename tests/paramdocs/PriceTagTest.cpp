// Price-tag templates: the older form, item defaults, errors, and a write that reads back the
// same templates.
#include "DocTestSupport.h"
#include "paramdocs/doc/DocReader.h"
#include "paramdocs/docs/PriceTagItemXMLSerializable.h"

#include <gtest/gtest.h>

#include <vector>

namespace paramdocstest {
namespace {

using paramdocs::TPriceTagItemXMLSerializable;

// Reads price-tag XML into templates and their items, checks the errors that bad values raise, and
// takes two templates through a write and a read. This helper lists a template's item names, so
// that content and order are compared in one step. The reading test fixes what a missing, empty or
// blank element turns into. The last test looks at the written XML before reading it back, because
// a reader and a writer that share a mistake would still agree with each other.
std::vector<std::string> ItemNames(const model::TPriceTag &tag)
{
    std::vector<std::string> names;
    // The loop condition tests the pointer first, so a template without an item list gives an
    // empty result instead of a null access.
    const model::TPriceTagItemArray *items = tag.PeekPriceTagItemList();
    for (int i = 0; items && i < items->Count(); ++i)
        names.push_back(items->GetItems(i)->Name);
    return names;
}

TEST(PriceTags, TheOlderFormAndLooseItems)
{
    const auto old = TPriceTagItemXMLSerializable::Deserialize(Fixture("price_tags_old.xml"));
    // Asserted and not just expected, because the next lines index into the list and must not run
    // when it is empty.
    ASSERT_EQ(old->Count(), 1);
    const model::TPriceTag &tag = *old->GetItems(0);
    EXPECT_EQ(tag.Name, "系统默认格式");
    EXPECT_EQ(ItemNames(tag), (std::vector<std::string>{"品名", "条码", "售价"}));
    const model::TPriceTagItem &name = *tag.PeekPriceTagItemList()->GetItems(0);
    EXPECT_EQ(name.BandingField, "ItemName");
    EXPECT_DOUBLE_EQ(name.Width, 120.5);
    EXPECT_EQ(name.FontName, "宋体");
    EXPECT_EQ(name.FontSize, 12);
    EXPECT_TRUE(name.Visible);
    EXPECT_FALSE(name.IsBarcode);
    EXPECT_EQ(name.BarcodeType, 25) << "no BarcodeType element";
    EXPECT_EQ(name.BarcodeHeight, 60);
    const model::TPriceTagItem &barcode = *tag.PeekPriceTagItemList()->GetItems(1);
    EXPECT_DOUBLE_EQ(barcode.Left, 10) << "trimmed before conversion";
    EXPECT_EQ(barcode.BarcodeType, 13);
    EXPECT_EQ(barcode.BarcodeHeight, 60) << "an empty element keeps the default";
    EXPECT_TRUE(barcode.WordWrap);
    EXPECT_EQ(barcode.Caption, "条码：");

    // The loose Item stands under the root after template A, the only one read by then, and is
    // appended to it, giving a1, loose. B follows later and stays empty. Other and Note are
    // skipped. The empty BarcodeType keeps its default 25, and a blank WordWrap reads as false
    // without an error.
    const auto mixed = TPriceTagItemXMLSerializable::Deserialize(
        "<PriceTags><PriceTag Name=\"A\"><Items><Item Name=\"a1\"/><Other/></Items></PriceTag>"
        "<Item Name=\"loose\"><BarcodeType></BarcodeType><WordWrap> </WordWrap></Item>"
        "<Note/><PriceTag Name=\"B\"/></PriceTags>");
    ASSERT_EQ(mixed->Count(), 2);
    EXPECT_EQ(mixed->GetItems(0)->Name, "A");
    EXPECT_EQ(ItemNames(*mixed->GetItems(0)), (std::vector<std::string>{"a1", "loose"}));
    const model::TPriceTagItem &loose = *mixed->GetItems(0)->PeekPriceTagItemList()->GetItems(1);
    EXPECT_EQ(loose.BarcodeType, 25);
    EXPECT_EQ(loose.BarcodeHeight, 60);
    EXPECT_FALSE(loose.WordWrap);
    EXPECT_EQ(mixed->GetItems(1)->Name, "B");
    EXPECT_EQ(ItemNames(*mixed->GetItems(1)), std::vector<std::string>{});
}

TEST(PriceTags, ReadErrors)
{
    // Each pair holds a document and its exact message. A failed conversion quotes the text, while
    // a missing attribute reports a Null variant. An empty Left raises although an empty
    // BarcodeType keeps its default, so the rule depends on the element. In the last case only
    // PosItemCategoryName is missing: the empty ParentCategoryCode counts as present.
    const std::pair<std::string, std::string> cases[] = {
        {"<PriceTags><Item Name=\"x\"><Left></Left></Item></PriceTags>",
         "'' is not a valid floating point value"},
        {"<PriceTags><Item Name=\"x\"><FontSize>大</FontSize></Item></PriceTags>",
         "'大' is not a valid integer value"},
        {"<PriceTags><Item Name=\"x\"><Visible></Visible></Item></PriceTags>",
         "'' is not a valid boolean value"},
        {"<PriceTags><Item><Left>1</Left></Item></PriceTags>", NullVariant("OleStr")},
        {"<PriceTags><PriceTag><Items/></PriceTag></PriceTags>", NullVariant("OleStr")},
        {"<PriceTags><PriceTag Name=\"A\"><Categorys><Category ParentCategoryCode=\"\" "
         "PosItemCategoryCode=\"01\"/></Categorys></PriceTag></PriceTags>",
         NullVariant("OleStr")},
    };
    // C++17 does not let a lambda capture a structured binding by name, hence the init-capture.
    for (const auto &[text, error] : cases)
        EXPECT_EQ(ErrorOf([&t = text] { TPriceTagItemXMLSerializable::Deserialize(t); }), error) << text;
}

TEST(PriceTags, WriteThenReadGivesTheSameTemplates)
{
    model::TPriceTagArray tags;
    model::TPriceTag *plain = tags.Add();
    plain->Name = "简单";
    model::TPriceTag *full = tags.Add();
    // The blanks around these texts tell kept fields from trimmed ones: after the round trip the
    // template name, the caption and the category code still have them, while the branch list and
    // the item name do not.
    full->Name = " 全部 ";
    // Holds a zero byte, a control byte, 0xFF and a line break, none of which could stand in XML
    // text as plain characters and come back intact.
    static const char bytes[] = "FRX\0\x01\xff\r\n价签";
    // The length has to come from the array, since a string built from the bare pointer would stop
    // after FRX. Subtracting 1 drops just the literal's closing zero.
    full->ReportFile = std::string(bytes, sizeof bytes - 1);
    full->PriceTagBranchs = " 1,2 ";
    full->ReportId = "R9";
    model::TPriceTagItem *item = full->GetPriceTagItemList()->Add();
    item->Name = " 品名 ";
    item->BandingField = "ItemName";
    item->Left = 1.5;
    item->Top = 2;
    item->Width = 100.25;
    item->Height = 18;
    item->FontName = "宋体";
    item->FontSize = 11;
    item->Caption = " ¥ ";
    item->IsBarcode = true;
    item->Visible = true;
    item->BarcodeType = 13;
    item->BarcodeHeight = 40;
    item->WordWrap = true;
    model::TPosItemCategory *category = full->GetPosItemCategoryList()->Add();
    category->ParentCategoryCode = "";
    category->PosItemCategoryCode = " 01 ";
    category->PosItemCategoryName = "水果";
    category->PosItemCategoryActived = true; // not part of the document

    const std::string text = TPriceTagItemXMLSerializable::Serialize(tags);
    const paramdocs::TDocument document(text);
    EXPECT_STREQ(document.Root().name(), "PriceTags");
    pugi::xml_node first = document.Root().first_child();
    // The plain template has no branch list and no report id, so both elements are left out.
    // ReportFile is written even when it is empty.
    EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"Items", "Categorys", "ReportFile"}));
    EXPECT_EQ(paramdocs::ElementText(first.child("ReportFile")), "");
    pugi::xml_node second = first.next_sibling();
    EXPECT_EQ(ChildNames(second),
              (std::vector<std::string>{"Items", "Categorys", "ReportFile", "BranchNums", "ReportId"}));
    // The raw report contains CR LF, yet the text written for it must have neither character.
    EXPECT_EQ(paramdocs::ElementText(second.child("ReportFile")).find_first_of("\r\n"),
              std::string::npos);
    // Writable is in the list although the item never sets it: an item's elements are written with
    // their default values too, in a fixed order.
    EXPECT_EQ(ChildNames(second.child("Items").child("Item")),
              (std::vector<std::string>{"BandingField", "Left", "Top", "Width", "Height", "FontName",
                                        "FontSize", "Caption", "IsBarcode", "Visible", "Writable",
                                        "BarcodeType", "BarcodeHeight", "WordWrap"}));
    pugi::xml_node written = second.child("Categorys").child("Category");
    std::vector<std::string> attributes;
    // Collecting all attributes, instead of looking up three names, also proves that nothing else
    // is written, the active flag included.
    for (pugi::xml_attribute a : written.attributes())
        attributes.push_back(a.name());
    EXPECT_EQ(attributes, (std::vector<std::string>{"ParentCategoryCode", "PosItemCategoryCode",
                                                    "PosItemCategoryName"}));

    const auto back = TPriceTagItemXMLSerializable::Deserialize(text);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->GetItems(0)->Name, "简单");
    EXPECT_EQ(back->GetItems(0)->PriceTagBranchs, "");
    EXPECT_EQ(back->GetItems(0)->ReportId, "");
    EXPECT_EQ(back->GetItems(0)->ReportFile, "");
    const model::TPriceTag &again = *back->GetItems(1);
    EXPECT_EQ(again.Name, " 全部 ");
    EXPECT_EQ(again.ReportFile, full->ReportFile);
    EXPECT_EQ(again.PriceTagBranchs, "1,2");
    EXPECT_EQ(again.ReportId, "R9");
    ASSERT_EQ(ItemNames(again), std::vector<std::string>{"品名"});
    model::TPriceTagItem expected;
    // The expected item is a copy of the source with the one change the round trip makes, the
    // trimmed name. The dump then compares the rest.
    expected.Assign(item);
    expected.Name = "品名";
    EXPECT_EQ(again.PeekPriceTagItemList()->GetItems(0)->DumpText(), expected.DumpText());
    ASSERT_EQ(again.PeekPosItemCategoryList()->Count(), 1);
    const model::TPosItemCategory &category2 = *again.PeekPosItemCategoryList()->GetItems(0);
    EXPECT_EQ(category2.PosItemCategoryCode, " 01 ");
    EXPECT_EQ(category2.PosItemCategoryName, "水果");
    EXPECT_EQ(category2.ParentCategoryCode, "");
    EXPECT_FALSE(category2.PosItemCategoryActived);
}

} // namespace
} // namespace paramdocstest
