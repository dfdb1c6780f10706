#include "paramdocs/docs/PriceTagItemXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"
#include "paramdocs/doc/DocReader.h"
#include "paramdocs/doc/DocWriter.h"

namespace paramdocs {

namespace {

constexpr const char *kName = "Name";
constexpr const char *kDefaultTagName = "系统默认格式";

std::unique_ptr<model::TPosItemCategory> ReadCategory(pugi::xml_node node)
{
    auto category = std::make_unique<model::TPosItemCategory>();
    TPriceTagItemXMLSerializable::CategoryFields().ReadAttributes(node, *category);
    return category;
}

} // namespace

const TFieldMap &TPriceTagItemXMLSerializable::TagFields()
{
    static const TFieldMap map("PriceTag", model::TPriceTag::kClassInfo, {
        {"ReportFile", "ReportFile", TFieldKind::String, kBase64},
        {"BranchNums", "PriceTagBranchs", TFieldKind::String, kWhenSet},
        {"ReportId", "ReportId", TFieldKind::String, kWhenSet},
    });
    return map;
}

const TFieldMap &TPriceTagItemXMLSerializable::ItemFields()
{
    // In the order they are written.
    static const TFieldMap map("Item", model::TPriceTagItem::kClassInfo, {
        {"BandingField", "BandingField", TFieldKind::String},
        {"Left", "Left", TFieldKind::Double, kTrimValue},
        {"Top", "Top", TFieldKind::Double, kTrimValue},
        {"Width", "Width", TFieldKind::Double, kTrimValue},
        {"Height", "Height", TFieldKind::Double, kTrimValue},
        {"FontName", "FontName", TFieldKind::String},
        {"FontSize", "FontSize", TFieldKind::Integer, kTrimValue},
        {"Caption", "Caption", TFieldKind::String, kRaw},
        {"IsBarcode", "IsBarcode", TFieldKind::Boolean, kTrimValue},
        {"Visible", "Visible", TFieldKind::Boolean, kTrimValue},
        {"Writable", "Writable", TFieldKind::Boolean, kTrimValue},
        {"BarcodeType", "BarcodeType", TFieldKind::Integer, kTrimValue | kEmptyKeeps},
        {"BarcodeHeight", "BarcodeHeight", TFieldKind::Integer, kTrimValue | kEmptyKeeps},
        {"WordWrap", "WordWrap", TFieldKind::Boolean, kTrimValue | kEmptyKeeps},
    });
    return map;
}

const TFieldMap &TPriceTagItemXMLSerializable::CategoryFields()
{
    static const TFieldMap map("Category", model::TPosItemCategory::kClassInfo, {
        {"ParentCategoryCode", "ParentCategoryCode", TFieldKind::String, kRaw},
        {"PosItemCategoryCode", "PosItemCategoryCode", TFieldKind::String, kRaw},
        {"PosItemCategoryName", "PosItemCategoryName", TFieldKind::String, kRaw},
    });
    return map;
}

std::unique_ptr<model::TPriceTagArray> TPriceTagItemXMLSerializable::Deserialize(const std::string &text)
{
    const TDocument document(text);
    auto tags = std::make_unique<model::TPriceTagArray>();
    model::TPriceTag *current = nullptr;
    for (pugi::xml_node child : ElementChildren(document.Root())) {
        if (Named(child, "PriceTag")) {
            current = tags->GetItems(tags->Add(DeserializeTagNode(child)));
        } else if (Named(child, "Item")) {
            if (!current) {
                current = tags->Add();
                current->Name = kDefaultTagName;
            }
            current->GetPriceTagItemList()->Add(DeserializeItemNode(child));
        }
    }
    return tags;
}

std::unique_ptr<model::TPriceTag> TPriceTagItemXMLSerializable::DeserializeTagNode(pugi::xml_node node)
{
    auto tag = std::make_unique<model::TPriceTag>();
    tag->Name = RequiredAttribute(node, kName, kVariantText);
    TagFields().ReadChildren(node, *tag, [&](pugi::xml_node child) {
        if (Named(child, "Items"))
            AppendItems(child, "Item", *tag->GetPriceTagItemList(), DeserializeItemNode);
        else if (Named(child, "Categorys"))
            AppendItems(child, "Category", *tag->GetPosItemCategoryList(), ReadCategory);
    });
    return tag;
}

std::unique_ptr<model::TPriceTagItem> TPriceTagItemXMLSerializable::DeserializeItemNode(pugi::xml_node node)
{
    auto item = std::make_unique<model::TPriceTagItem>();
    item->Name = RequiredAttribute(node, kName, kVariantText);
    item->BarcodeType = 25;
    item->BarcodeHeight = 60;
    ItemFields().ReadChildren(node, *item);
    return item;
}

std::string TPriceTagItemXMLSerializable::Serialize(const model::TPriceTagArray &tags)
{
    TDocWriter writer("PriceTags");
    for (int i = 0; i < tags.Count(); ++i) {
        if (const model::TPriceTag *tag = tags.GetItems(i))
            SerializeTagNode(*tag, writer.Root().append_child("PriceTag"));
    }
    return writer.Text();
}

void TPriceTagItemXMLSerializable::SerializeTagNode(const model::TPriceTag &tag, pugi::xml_node element)
{
    element.append_attribute(kName) = tag.Name.c_str();
    pugi::xml_node items = element.append_child("Items");
    if (const model::TPriceTagItemArray *list = tag.PeekPriceTagItemList()) {
        for (int i = 0; i < list->Count(); ++i) {
            if (const model::TPriceTagItem *item = list->GetItems(i))
                SerializeItemNode(*item, items);
        }
    }
    pugi::xml_node categories = element.append_child("Categorys");
    if (const model::TPosItemCategoryArray *list = tag.PeekPosItemCategoryList()) {
        for (int i = 0; i < list->Count(); ++i) {
            if (const model::TPosItemCategory *category = list->GetItems(i))
                CategoryFields().WriteAttributes(categories.append_child("Category"), *category);
        }
    }
    TagFields().WriteChildren(element, tag);
}

void TPriceTagItemXMLSerializable::SerializeItemNode(const model::TPriceTagItem &item, pugi::xml_node items)
{
    pugi::xml_node element = items.append_child("Item");
    element.append_attribute(kName) = Trimmed(item.Name).c_str();
    ItemFields().WriteChildren(element, item);
}

} // namespace paramdocs
