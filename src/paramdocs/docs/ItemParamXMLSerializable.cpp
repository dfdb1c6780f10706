#include "paramdocs/docs/ItemParamXMLSerializable.h"

#include "core/Pinyin.h"
#include "paramdocs/doc/DocLists.h"
#include "paramdocs/doc/DocReader.h"

namespace paramdocs {

const TFieldMap &TPosItemBrandXMLSerializable::Fields()
{
    static const TFieldMap map("PosItemBrand", model::TPosItemBrand::kClassInfo, {
        {"BrandCode", "BrandCode", TFieldKind::String},
        {"BrandName", "BrandName", TFieldKind::String},
        {"BrandPinYin", "BrandPinYin", TFieldKind::String},
    });
    return map;
}

std::unique_ptr<model::TPosItemBrandArray>
TPosItemBrandXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TPosItemBrandArray>(text, "PosItemBrand", DeserializeNode);
}

std::unique_ptr<model::TPosItemBrand> TPosItemBrandXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto brand = ReadRecord<model::TPosItemBrand>(Fields(), node);
    if (brand->BrandPinYin.empty())
        brand->BrandPinYin = core::GetPinyinInitials(brand->BrandName);
    return brand;
}

const TFieldMap &TPosItemParamXMLSerializable::Fields()
{
    // The 42 elements under their field names; numbers and Booleans from the text as it stands.
    static const TFieldMap map("商品项目参数", model::TPosItemParam::kClassInfo, {
        {"SupportStandard", "SupportStandard", TFieldKind::Boolean},
        {"SupportMatirx", "SupportMatirx", TFieldKind::Boolean},
        {"SupportSerialized", "SupportSerialized", TFieldKind::Boolean},
        {"Supportkit", "Supportkit", TFieldKind::Boolean},
        {"SupportNonStock", "SupportNonStock", TFieldKind::Boolean},
        {"SupportAssemble", "SupportAssemble", TFieldKind::Boolean},
        {"SupportSplit", "SupportSplit", TFieldKind::Boolean},
        {"SupportCustomerKit", "SupportCustomerKit", TFieldKind::Boolean},
        {"SupportElement", "SupportElement", TFieldKind::Boolean},
        {"AutoCode", "AutoCode", TFieldKind::Boolean},
        {"CodeLenth", "CodeLenth", TFieldKind::Integer},
        {"CodePrix", "CodePrix", TFieldKind::String},
        {"CodePrixType", "CodePrixType", TFieldKind::String},
        {"AutoBarCode", "AutoBarCode", TFieldKind::Boolean},
        {"BarCodeLenth", "BarCodeLenth", TFieldKind::Integer},
        {"BarCodePrix", "BarCodePrix", TFieldKind::String},
        {"BarCodePrixType", "BarCodePrixType", TFieldKind::String},
        {"ItemPosBy", "ItemPosBy", TFieldKind::String},
        {"CenterControlPrice", "CenterControlPrice", TFieldKind::Boolean},
        {"CenterControlMatrix", "CenterControlMatrix", TFieldKind::Boolean},
        {"TransferInNeedOut", "TransferInNeedOut", TFieldKind::Boolean},
        {"TransferOutRefInPrice", "TransferOutRefInPrice", TFieldKind::Boolean},
        {"PriceTagCopyAutoValue", "PriceTagCopyAutoValue", TFieldKind::Boolean},
        {"PriceTagCopyDefaultValue", "PriceTagCopyDefaultValue", TFieldKind::Integer},
        {"SharedCenterSupplier", "SharedCenterSupplier", TFieldKind::Boolean},
        {"CanChangeSpiltDetail", "CanChangeSpiltDetail", TFieldKind::Boolean},
        {"PriceChargeType", "PriceChargeType", TFieldKind::String},
        {"ItemNewBoundDay", "ItemNewBoundDay", TFieldKind::Integer},
        {"AutoSupplierCode", "AutoSupplierCode", TFieldKind::Boolean},
        {"SupplierCodeLenth", "SupplierCodeLenth", TFieldKind::Integer},
        {"SupplierCodePrix", "SupplierCodePrix", TFieldKind::String},
        {"SupplierCodePrixType", "SupplierCodePrixType", TFieldKind::String},
        {"StockLimit", "StockLimit", TFieldKind::Double},
        {"UnPurchaseDay", "UnPurchaseDay", TFieldKind::Integer},
        {"UnPurchaseEffectiveDay", "UnPurchaseEffectiveDay", TFieldKind::Integer},
        {"ItemCheckType", "ItemCheckType", TFieldKind::String},
        {"AutoCheckPosItem", "AutoCheckPosItem", TFieldKind::Boolean},
        {"SaleGrossCalcType", "SaleGrossCalcType", TFieldKind::String},
        {"EnableAssistQty", "EnableAssistQty", TFieldKind::Boolean},
        {"ProductDateAsLotNumber", "ProductDateAsLotNumber", TFieldKind::Boolean},
        {"SupportGrade", "SupportGrade", TFieldKind::Boolean},
        {"ItemTransferPriceFixType", "ItemTransferPriceFixType", TFieldKind::Integer},
    });
    return map;
}

std::unique_ptr<model::TPosItemParam> TPosItemParamXMLSerializable::Deserialize(const std::string &text)
{
    auto param = std::make_unique<model::TPosItemParam>();
    param->PriceTagCopyAutoValue = true;
    param->SharedCenterSupplier = true;
    param->CanChangeSpiltDetail = true;
    param->ItemNewBoundDay = 7;
    param->StockLimit = 0.1;
    param->UnPurchaseDay = 180;
    param->UnPurchaseEffectiveDay = 8;
    param->AutoCheckPosItem = false;
    const TDocument document(text);
    Fields().ReadChildren(document.Root(), *param);
    return param;
}

const TFieldMap &TPosClientParamXMLSerializable::Fields()
{
    static const TFieldMap map("零售客户参数", model::TPosClientParam::kClassInfo, {
        {"AutoCode", "AutoCode", TFieldKind::Boolean},
        {"CodeLenth", "CodeLenth", TFieldKind::Integer},
        {"CodePrix", "CodePrix", TFieldKind::String},
        {"CodePrixType", "CodePrixType", TFieldKind::String},
        {"CreditControlType", "CreditControlType", TFieldKind::Integer},
        {"CreditControlPW", "CreditControlPW", TFieldKind::String},
    });
    return map;
}

std::unique_ptr<model::TPosClientParam>
TPosClientParamXMLSerializable::Deserialize(const std::string &text)
{
    const TDocument document(text);
    auto param = std::make_unique<model::TPosClientParam>();
    Fields().ReadChildren(document.Root(), *param);
    return param;
}

} // namespace paramdocs
