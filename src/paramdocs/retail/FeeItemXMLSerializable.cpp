#include "paramdocs/retail/FeeItemXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"
#include "paramdocs/doc/DocReader.h"

namespace paramdocs {

const TFieldMap &TFeeItemXMLSerializable::Fields()
{
    static const TFieldMap map("FeeItem",
                               model::TFeeItem::kClassInfo,
                               {
                                   {"FeeItemCode", "FeeItemCode", TFieldKind::String},
                                   {"FeeItemName", "FeeItemName", TFieldKind::String},
                                   {"FeeItemInOutFlag", "FeeItemInOutFlag", TFieldKind::Boolean},
                                   {"FeeItemType", "FeeItemType", TFieldKind::String},
                                   {"FeeItemEnable", "FeeItemEnable", TFieldKind::Boolean},
                               });
    return map;
}

std::unique_ptr<model::TFeeItemArray> TFeeItemXMLSerializable::Deserialize(const std::string &text)
{
    const TDocument document(text);
    auto list = std::make_unique<model::TFeeItemArray>();
    for (pugi::xml_node child : ElementChildren(document.Root())) {
        if (!Named(child, "FeeItem"))
            continue;
        auto item = DeserializeNode(child);
        if (item->FeeItemType.empty() || item->FeeItemType.find(kFeeItemTillUse) != std::string::npos)
            list->Add(std::move(item));
    }
    return list;
}

std::unique_ptr<model::TFeeItem> TFeeItemXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    return ReadRecord<model::TFeeItem>(Fields(), node);
}

} // namespace paramdocs
