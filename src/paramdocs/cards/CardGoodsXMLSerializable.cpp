/*
 * Turns the deposit present and point exchange documents into model arrays. Deserialize passes the
 * text to ReadListDocument together with DeserializeNode, which builds one record per item
 * element. DeserializeNode takes the key from an attribute, lets the field map fill the flat
 * fields, and handles the nested lists in the lambda it gives to ReadChildren. The only state kept
 * between calls is the two constant field maps.
 */
#include "paramdocs/cards/CardGoodsXMLSerializable.h"

#include "model/promotions.h"
#include "model/settings.h"
#include "paramdocs/doc/DocLists.h"
#include "paramdocs/doc/DocReader.h"

namespace paramdocs {

namespace {

constexpr const char *kDepositPresent = "存款金额赠送";
constexpr const char *kPointExchange = "积分兑换物";
// Both documents name their branch list this way, and both read its items with BranchItem.
constexpr const char *kBranchList = "应用门店范围";

//! An attribute read as the documents' variant reads it: a missing one is the empty text.
std::string AttributeText(pugi::xml_node node, const char *name)
{
    // pugixml answers a missing attribute with an empty string and not a null pointer, so the
    // std::string is always valid. A caller cannot tell a missing attribute from an empty one.
    return node.attribute(name).value();
}

std::unique_ptr<model::TCardType> CardTypeItem(pugi::xml_node node)
{
    // Only the code and the name are filled. The other fields stay as the constructor left them,
    // so this record identifies a card type and does not describe its settings.
    auto type = std::make_unique<model::TCardType>();
    type->CardTypeCode = ToInteger(RequiredAttribute(node, "CardTypeCode", kVariantInteger));
    type->CardTypeName = RequiredAttribute(node, "CardTypeName", kVariantText);
    return type;
}

std::unique_ptr<model::TPosPaymentTypeParam> PaymentTypeItem(pugi::xml_node node)
{
    auto payment = std::make_unique<model::TPosPaymentTypeParam>();
    payment->PaymentTypeName = RequiredAttribute(node, "PaymentTypeName", kVariantText);
    return payment;
}

std::unique_ptr<model::TAppliedBranch> BranchItem(pugi::xml_node node)
{
    auto branch = std::make_unique<model::TAppliedBranch>();
    // The number has no fallback, while a missing name just becomes the empty text.
    branch->AppliedBranchNum = ToInteger(AttributeText(node, "AppliedBranchNum"));
    branch->AppliedBranchName = Trimmed(AttributeText(node, "AppliedBranchName"));
    return branch;
}

} // namespace

const TFieldMap &TDepositPresentXMLSerializable::Fields()
{
    // Built on the first call and shared by later ones. The three nested lists have no row here,
    // because the lambda in DeserializeNode picks them up by element name.
    static const TFieldMap map(kDepositPresent, model::TDepositPresent::kClassInfo, {
        {"金额下限", "PresentLow", TFieldKind::Double},
        {"金额上限", "PresentTop", TFieldKind::Double},
        {"赠送金额", "PresentMoney", TFieldKind::Double},
        {"开始日期", "PresentStartDate", TFieldKind::DateTime},
        {"结束日期", "PresentEndDate", TFieldKind::DateTime},
        {"重复活动", "PresentRepeat", TFieldKind::Boolean},
        {"仅限一个身份参与一次", "OnceCustomerDeposit", TFieldKind::Boolean},
        {"仅限储值卡首次储值有效", "OnFirstDeposit", TFieldKind::Boolean},
        {"周期", "PresentRepeatType", TFieldKind::String},
        {"星期", "Week", TFieldKind::String},
    });
    return map;
}

std::unique_ptr<model::TDepositPresentArray>
TDepositPresentXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TDepositPresentArray>(text, kDepositPresent, DeserializeNode);
}

std::unique_ptr<model::TDepositPresent>
TDepositPresentXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto present = std::make_unique<model::TDepositPresent>();
    present->PresentCode = AttributeText(node, "编号");
    // Each list element is matched by name, so the three lists may stand in any order among the
    // flat fields.
    Fields().ReadChildren(node, *present, [&](pugi::xml_node child) {
        if (Named(child, "适用卡类型"))
            AppendItems(child, "会员卡类型", *present->GetCardTypes(), CardTypeItem);
        else if (Named(child, "适用支付方式"))
            AppendItems(child, "支付方式", *present->GetPosPaymentTypeParams(), PaymentTypeItem);
        else if (Named(child, kBranchList))
            AppendItems(child, "应用门店", *present->GetAppliedBranchs(), BranchItem);
    });
    // Done after all children are read, since "周期" may stand before "重复活动". With "重复活动" false, a
    // "周期" that was read is dropped again.
    if (!present->PresentRepeat)
        present->PresentRepeatType.clear();
    return present;
}

const TFieldMap &TPointExchangeXMLSerializable::Fields()
{
    static const TFieldMap map(kPointExchange, model::TPointExchange::kClassInfo, {
        {"物品名称", "GoodsName", TFieldKind::String},
        {"积分要求", "GoodsPoint", TFieldKind::Double},
        {"对应商品编号", "ItemNum", TFieldKind::Integer},
        {"对应商品分级编号", "ItemGradeNum", TFieldKind::Integer},
        {"名称同商品档案", "NameIsItemName", TFieldKind::Boolean},
        {"对应商品名称", "ItemName", TFieldKind::String},
    });
    return map;
}

std::unique_ptr<model::TPointExchangeArray>
TPointExchangeXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TPointExchangeArray>(text, kPointExchange, DeserializeNode);
}

std::unique_ptr<model::TPointExchange>
TPointExchangeXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto goods = std::make_unique<model::TPointExchange>();
    goods->GoodsNum = AttributeText(node, "物品编号");
    // The result is not used. The call comes before the children, so the accessor has run even for
    // goods without a branch list element.
    goods->GetAppliedBranchArray();
    Fields().ReadChildren(node, *goods, [&](pugi::xml_node child) {
        if (Named(child, kBranchList))
            AppendItems(child, "应用门店", *goods->GetAppliedBranchArray(), BranchItem);
    });
    return goods;
}

} // namespace paramdocs
