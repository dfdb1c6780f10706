/*
 * Reads items with their grades, and reads and writes item categories. An item's plain values go
 * through a field map, while its nested grade list is handled by a callback that builds each grade
 * with the grade class. Categories keep their code in an attribute outside the map, so both
 * directions treat it separately from the child elements.
 */
#include "paramdocs/retail/PosItemXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"
#include "paramdocs/doc/DocWriter.h"

namespace paramdocs {

namespace {
// Shared by DeserializeNode and SerializeNode of the categories, so that both use the same
// attribute name.
constexpr const char *kCategoryCode = "商品类别编码";
}

const TFieldMap &TPosItemXMLSerializable::Fields()
{
    static const TFieldMap map("商品", model::TPosItem::kClassInfo, {
        {"商品编号", "ItemNum", TFieldKind::Integer},
        {"商品名称", "ItemName", TFieldKind::String},
        {"商品代码", "ItemCode", TFieldKind::String},
        {"分级商品编号", "ItemGradeNum", TFieldKind::Int64},
    });
    return map;
}

std::unique_ptr<model::TPosItemArray> TPosItemXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TPosItemArray>(text, "商品", DeserializeNode);
}

std::unique_ptr<model::TPosItem> TPosItemXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto item = std::make_unique<model::TPosItem>();
    // The map covers single values only. The callback takes the nested "分级商品列表" and appends each
    // "分级商品" to the list the item itself holds, so the item must exist before the children are
    // read.
    Fields().ReadChildren(node, *item, [&](pugi::xml_node child) {
        if (Named(child, "分级商品列表"))
            AppendItems(child, "分级商品", *item->GetPosItemGradeList(),
                        TPosItemGradeXMLSerializable::DeserializeNode);
    });
    return item;
}

const TFieldMap &TPosItemGradeXMLSerializable::Fields()
{
    // "商品编号" and "分级商品编号" occur in the item's map as well. Here they are read from the grade's own
    // element and set on the grade, so both levels can carry them side by side.
    static const TFieldMap map("分级商品", model::TPosItemGrade::kClassInfo, {
        {"商品编号", "ItemNum", TFieldKind::Integer},
        {"分级商品名称", "ItemGradeName", TFieldKind::String},
        {"分级商品编号", "ItemGradeNum", TFieldKind::Int64},
    });
    return map;
}

std::unique_ptr<model::TPosItemGrade> TPosItemGradeXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    return ReadRecord<model::TPosItemGrade>(Fields(), node);
}

const TFieldMap &TPOSItemCategoryXMLSerializable::Fields()
{
    // In the order they are written; the code is the item element's attribute.
    static const TFieldMap map("商品类别", model::TPosItemCategory::kClassInfo, {
        {"商品类别名称", "PosItemCategoryName", TFieldKind::String},
        {"是否启用", "PosItemCategoryActived", TFieldKind::Boolean, kTrimValue},
        {"商品类别速记码", "PosItemCategoryPinYin", TFieldKind::String},
        {"商品类别父类编码", "ParentCategoryCode", TFieldKind::String},
        {"商品类别序号", "PosItemCategorySequence", TFieldKind::Integer},
        {"PosItemCategoryPriceAdj", "PosItemCategoryPriceAdj", TFieldKind::Boolean},
        {"CanNotSaleNoStoreItem", "CanNotSaleNoStoreItem", TFieldKind::Boolean},
        {"NotShowInPos", "NotShowInPos", TFieldKind::Boolean},
        {"PosSaleNoShowByParent", "PosSaleNoShowByParent", TFieldKind::Boolean, kReadOnly},
    });
    return map;
}

std::unique_ptr<model::TPosItemCategoryArray>
TPOSItemCategoryXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TPosItemCategoryArray>(text, "商品类别", DeserializeNode);
}

std::unique_ptr<model::TPosItemCategory>
TPOSItemCategoryXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto category = std::make_unique<model::TPosItemCategory>();
    std::string code;
    // A category without the attribute is still accepted and keeps the code it was constructed
    // with.
    if (OptionalAttribute(node, kCategoryCode, code))
        category->PosItemCategoryCode = Trimmed(code);
    // These defaults must be set before ReadChildren, which overwrites them when the element is
    // present. A category without "PosItemCategoryPriceAdj" therefore allows true to stand; set
    // afterwards, the default would wipe out a false from the document.
    category->PosItemCategoryPriceAdj = true;
    category->NotShowInPos = false;
    Fields().ReadChildren(node, *category);
    return category;
}

std::string TPOSItemCategoryXMLSerializable::Serialize(const model::TPosItemCategoryArray &categories)
{
    TDocWriter writer("商品类别列表");
    for (int i = 0; i < categories.Count(); ++i) {
        // Null slots are left out, so the document can hold fewer elements than Count().
        if (const model::TPosItemCategory *category = categories.GetItems(i))
            SerializeNode(*category, writer.Root());
    }
    return writer.Text();
}

void TPOSItemCategoryXMLSerializable::SerializeNode(const model::TPosItemCategory &category,
                                                    pugi::xml_node parent)
{
    pugi::xml_node element = parent.append_child("商品类别");
    // Written for each category, even when the code is empty, although the reader can do without
    // it.
    element.append_attribute(kCategoryCode) = Trimmed(category.PosItemCategoryCode).c_str();
    Fields().WriteChildren(element, category);
}

} // namespace paramdocs
