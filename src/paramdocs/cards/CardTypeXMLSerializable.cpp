/*
 * Reads the card documents into model records: full and abbreviated card types, point ranges,
 * ladders, and the card parameters of the tenant and of a branch. The list documents go through
 * ReadListDocument, which is given a DeserializeNode that builds one record per item. The two
 * parameter documents hold a single record, filled straight from the root's children. Where a
 * missing element must mean something other than the constructor's value, the default is assigned
 * before ReadChildren runs, so that an element in the document can replace it. Between calls only
 * the constant field maps are kept.
 */
#include "paramdocs/cards/CardTypeXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"

namespace paramdocs {

namespace {

// Item element of both card type readers, so the full and the abbreviated reader work on the same
// documents.
constexpr const char *kCardType = "消费卡类型";
// A bit for the last column of a field map row. ReadChildren returns the marks of the rows it met,
// and the card parameter reader tests this bit in the result. A second mark would need a bit of
// its own, such as 2, to stay distinguishable.
constexpr unsigned kNewInputElementRead = 1;

//! The code is read from the attribute's text; a missing attribute is the empty text, which
//! is no integer.
std::int32_t CardTypeCode(pugi::xml_node node)
{
    return ToInteger(node.attribute("编号").value());
}

} // namespace

const TFieldMap &TCardTypeXMLSerializable::Fields()
{
    // Each row gives the element name, the record's field and the kind its text is read as. The
    // rule lists, excepted goods, category codes and branches are not rows; DeserializeNode
    // handles them. "存款兑分比例" and "消费兑分比例" are single numbers, not to be confused with "存款兑分规则" and
    // "消费兑分规则", which hold lists of ranges.
    static const TFieldMap map(kCardType, model::TCardType::kClassInfo, {
        {"名称", "CardTypeName", TFieldKind::String},
        {"默认有效日期", "DefaultDays", TFieldKind::Integer},
        {"默认续卡费用", "DefaultRelatMoney", TFieldKind::Double},
        {"永久有效期", "DefaultPermanent", TFieldKind::Boolean},
        {"价格级别", "PriceLerel", TFieldKind::Integer},
        {"折扣", "Discount", TFieldKind::Double},
        {"生日折扣", "BirthDayDiscount", TFieldKind::Double},
        {"支持储值", "SupportDeposit", TFieldKind::Boolean},
        {"支持积分", "SupportPoint", TFieldKind::Boolean},
        {"存款兑分比例", "DepositProp", TFieldKind::Double},
        {"消费兑分比例", "ConsumeProp", TFieldKind::Double},
        {"积分消费金额", "PointMoney", TFieldKind::Double},
        {"积分消费积分", "PointValue", TFieldKind::Integer},
        {"积分存款金额", "DepositPointMoney", TFieldKind::Double},
        {"积分存款积分", "DepositPointValue", TFieldKind::Integer},
        {"特价商品不计积分", "DiscountItemNoPoint", TFieldKind::Boolean},
        {"仅卡余额消费积分", "CardConsumePoint", TFieldKind::Boolean},
        {"仅发卡门店使用", "DeliverBranchOnly", TFieldKind::Boolean},
        {"存款金额基数", "DepositBasic", TFieldKind::Double},
        {"最低控制金额", "ConsumeLimit", TFieldKind::Double},
        {"使用会员卡支付不享受折扣", "DisablePayDiscount", TFieldKind::Boolean},
        {"消费折扣率", "ConsumeDiscount", TFieldKind::Double},
        {"消费折扣价格级别", "ConsumePriceLevel", TFieldKind::Integer},
        {"会员优惠不与消费券同享", "UsedTicketNoDiscount", TFieldKind::Boolean},
        {"是否启用", "CardTypeEnabled", TFieldKind::Boolean},
        {"单笔存款限额", "DepositLimit", TFieldKind::Double},
        {"终端存款限额", "DepositTerminalLimit", TFieldKind::Double},
        {"是否允许Pos初始化发卡", "EnablePosDeliverCard", TFieldKind::Boolean},
        {"卡内余额限额", "BalanceLimit", TFieldKind::Double},
        {"默认换卡费用", "DefaultReplaceMoney", TFieldKind::Double},
        {"积分规则", "VipPointRuleId", TFieldKind::Int64},
        {"商品范围", "ApplyItemType", TFieldKind::Integer},
        {"生日折扣类型", "BirthDiscountLevel", TFieldKind::Integer},
    });
    return map;
}

const TFieldMap &TCardTypeXMLSerializable::BranchFields()
{
    // In this document a branch is read through a field map. The deposit present and point
    // exchange documents keep the same two values in attributes, so their branch reader cannot be
    // used here.
    static const TFieldMap map("消费卡类型/AppliedBranch", model::TAppliedBranch::kClassInfo, {
        {"AppliedBranchNum", "AppliedBranchNum", TFieldKind::Integer},
        {"AppliedBranchName", "AppliedBranchName", TFieldKind::String},
    });
    return map;
}

std::unique_ptr<model::TCardTypeArray> TCardTypeXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TCardTypeArray>(text, kCardType, DeserializeNode);
}

std::unique_ptr<model::TCardType> TCardTypeXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto type = std::make_unique<model::TCardType>();
    // These defaults must come before ReadChildren: assigned after it, they would overwrite what
    // the document says. A card type without "消费折扣率" keeps ConsumeDiscount at 1, while one that
    // states 0.9 ends with 0.9. Likewise, a type without "是否启用" counts as enabled.
    type->SupportDeposit = true;
    type->SupportPoint = true;
    type->CardTypeEnabled = true;
    type->EnablePosDeliverCard = true;
    type->DeliverBranchOnly = false;
    type->ConsumeDiscount = 1;
    type->ConsumePriceLevel = 1;
    type->ApplyItemType = 1;
    // Read before any child element. A code that is no integer ends the reading of this card type
    // here, and the unique_ptr frees the half-filled record.
    type->CardTypeCode = CardTypeCode(node);
    // The results of these two calls are not used. They run the accessors for the branches and the
    // categories even when the document has neither list; the other three lists are asked for only
    // when their element turns up.
    type->GetAppliedBranchs();
    type->GetPosItemCategories();
    // The lambda takes the nested lists, matching each by its element name, so their order in the
    // document does not matter. A child whose name matches none of the branches adds nothing here.
    Fields().ReadChildren(node, *type, [&](pugi::xml_node child) {
        if (Named(child, "存款兑分规则")) {
            // Deposit and consumption rules share the item name "POINT_RANGE" and the same item
            // reader. Only the enclosing element decides which of the two lists a range lands in,
            // so the two targets must not be swapped.
            AppendItems(child, "POINT_RANGE", *type->GetDepositPropList(),
                        TPointRangeXMLSerializable::DeserializeNode);
        } else if (Named(child, "消费兑分规则")) {
            AppendItems(child, "POINT_RANGE", *type->GetConsumePropList(),
                        TPointRangeXMLSerializable::DeserializeNode);
        } else if (Named(child, "例外商品列表")) {
            // The excepted goods are read by the retail documents' item reader, so a change to
            // that reader also changes what a card type holds here.
            AppendItems(child, "商品", *type->GetAppliedPosItems(),
                        TPosItemXMLSerializable::DeserializeNode);
        } else if (Named(child, "类别代码列表")) {
            // The category codes stand as one comma-separated text inside the element, not as
            // child elements. The text is trimmed as a whole before it is split.
            for (const std::string &code : SplitCommaText(Trimmed(ElementText(child)))) {
                // Empty parts are skipped, so "12,,34" adds two categories, "12" and "34", and an
                // empty element adds none. Only the code is set on the added category; its other
                // fields stay as constructed.
                if (!code.empty())
                    type->GetPosItemCategories()->Add()->PosItemCategoryCode = code;
            }
        } else if (Named(child, "应用分店列表")) {
            // BranchFields is static, so the lambda needs no capture and can be handed over like
            // the plain item readers above.
            AppendItems(child, "AppliedBranch", *type->GetAppliedBranchs(), [](pugi::xml_node item) {
                return ReadRecord<model::TAppliedBranch>(BranchFields(), item);
            });
        }
    });
    return type;
}

std::unique_ptr<model::TCardTypeArray> TCardTypeAbbrXMLSerializable::Deserialize(const std::string &text)
{
    // Reads the same documents as the full reader and yields the same array type, so the result
    // does not show which reader made it. Callers have to know that only the code and the name are
    // filled.
    return ReadListDocument<model::TCardTypeArray>(text, kCardType, DeserializeNode);
}

std::unique_ptr<model::TCardType> TCardTypeAbbrXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    // None of the full reader's defaults are assigned here. SupportDeposit, CardTypeEnabled,
    // ConsumeDiscount and the rest keep the constructor's values and say nothing about the card
    // type in the document.
    auto type = std::make_unique<model::TCardType>();
    type->CardTypeCode = CardTypeCode(node);
    // Walks the children directly instead of using the field map, which would fill every mapped
    // field. If "名称" occurs twice, the later one wins; if it is missing, the name stays as
    // constructed.
    for (pugi::xml_node child : ElementChildren(node)) {
        if (Named(child, "名称"))
            type->CardTypeName = Trimmed(ElementText(child));
    }
    return type;
}

const TFieldMap &TPointRangeXMLSerializable::Fields()
{
    // One map serves the ranges of both the deposit and the consumption rules. The three values
    // are only stored here; choosing the range for an amount, and whether its ends belong to it,
    // is left to the code that uses the list.
    static const TFieldMap map("POINT_RANGE", model::TPointRange::kClassInfo, {
        {"Low", "Low", TFieldKind::Double},
        {"High", "High", TFieldKind::Double},
        {"Prop", "Prop", TFieldKind::Double},
    });
    return map;
}

std::unique_ptr<model::TPointRange> TPointRangeXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    return ReadRecord<model::TPointRange>(Fields(), node);
}

const TFieldMap &TLadderTypeXMLSerializable::Fields()
{
    // The element names begin with a small letter and the record's fields with a capital one, so
    // the two columns are not interchangeable.
    static const TFieldMap map("Ladder", model::TLadder::kClassInfo, {
        {"level", "Level", TFieldKind::Integer},
        {"consumeMoney", "ConsumeMoney", TFieldKind::Double},
        {"discountMoney", "DiscountMoney", TFieldKind::Double},
    });
    return map;
}

std::unique_ptr<model::TLadderArray> TLadderTypeXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TLadderArray>(text, "Ladder", DeserializeNode);
}

std::unique_ptr<model::TLadder> TLadderTypeXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    return ReadRecord<model::TLadder>(Fields(), node);
}

const TFieldMap &TCardParaXMLSerializable::Fields()
{
    // The element name does not always tell the field: "CardDepositUsePhone" fills
    // DepositInputPhone. "不允许修改存款金额" and "不允许手工输入卡号" are worded as prohibitions although the names
    // of their fields, IsDepositModify and IDCardInputByHand, are not, so go by the element's
    // wording when using them. Four rows carry kNewInputElementRead; the two "PhoneSuffix" rows do
    // not, and therefore leave EnableNewCardInputAndSettle alone.
    static const TFieldMap map("消费卡参数", model::TCardParameter::kClassInfo, {
        {"最低控制金额", "ConsumeLimit", TFieldKind::Double},
        {"默认续卡费用", "DefaultRelatMoney", TFieldKind::Double},
        {"是否可更改续卡费用", "IsRelatMoneyModify", TFieldKind::Boolean},
        {"默认换卡费用", "DefaultReplaceMoney", TFieldKind::Double},
        {"是否可更改换卡费用", "IsReplaceMoneyModify", TFieldKind::Boolean},
        {"兑换积分", "ChangePoint", TFieldKind::Double},
        {"换取储值", "ChangeDepositMoney", TFieldKind::Double},
        {"强制银行卡输入", "DepositNeedRefCode", TFieldKind::Boolean},
        {"强制省份证号码输入", "DelieverNeedCardNum", TFieldKind::Boolean},
        {"不允许修改存款金额", "IsDepositModify", TFieldKind::Boolean},
        {"不允许手工输入卡号", "IDCardInputByHand", TFieldKind::Boolean},
        {"存款金额基数", "DepositBasic", TFieldKind::Double},
        {"是否可更改积分兑换值", "IsChangePointModify", TFieldKind::Boolean},
        {"发卡强制用户信息输入", "DelieverNeedUserInfo", TFieldKind::Boolean},
        {"初始化卡时内外码一致提示", "IDEqualIONumNeedTip", TFieldKind::Boolean},
        {"启用短信提示", "EnableSMSMessage", TFieldKind::Boolean},
        {"存款短信提示格式", "DepositSMSMessage", TFieldKind::String},
        {"消费短信提示格式", "ConsumeSMSMessage", TFieldKind::String},
        {"单笔存款限额", "DepositLimit", TFieldKind::Double},
        {"终端存款限额", "DepositTerminalLimit", TFieldKind::Double},
        {"启用会员卡消费抽奖", "EnableConsumeWinning", TFieldKind::Boolean},
        {"幸运顾客中奖频率", "ConsumeWinningRate", TFieldKind::Integer},
        {"幸运顾客中奖最高金额", "ConsumeWinningMaxMoney", TFieldKind::Double},
        {"幸运顾客中奖最低金额", "ConsumeWinningMinMoney", TFieldKind::Double},
        {"卡内余额限额", "BalanceLimit", TFieldKind::Double},
        {"抽奖启用时间", "ConsumeWinningStart", TFieldKind::DateTime},
        {"会员卡信息不完整提醒", "CardInfoWarning", TFieldKind::Boolean},
        {"ConsumeChechRemoteMinMoney", "ConsumeChechRemoteMinMoney", TFieldKind::Double},
        {"ReplaceControlLossDay", "ReplaceControlLossDay", TFieldKind::Integer},
        {"CardDepositWarningMoney", "CardDepositWarningMoney", TFieldKind::Double},
        {"消费微信提醒", "isConsumeWx", TFieldKind::Boolean},
        {"存款微信提醒", "isDepositWx", TFieldKind::Boolean},
        {"卡消费启用密码验证", "ConsumeNeedPassword", TFieldKind::Boolean},
        {"CardDepositUsePhone", "DepositInputPhone", TFieldKind::Boolean},
        {"InputPhoneNeedSmsCheck", "InputPhoneNeedSmsCheck", TFieldKind::Boolean},
        {"POSNotReadCardPoint", "POSNotReadCardPoint", TFieldKind::Boolean},
        {"ICConsumePointNoCard", "ICConsumePointNoCard", TFieldKind::Boolean},
        {"ReplaceCardNeedSmsCheck", "ReplaceCardNeedSmsCheck", TFieldKind::Boolean},
        {"ChangePhoneNeedSmsCheck", "ChangePhoneNeedSmsCheck", TFieldKind::Boolean},
        {"EnableCardAfterReg", "EnableCardAfterReg", TFieldKind::Boolean},
        {"ChangePWNeedSmsCheck", "ChangePWNeedSmsCheck", TFieldKind::Boolean},
        {"UsePointNeedPsw", "UsePointNeedPsw", TFieldKind::Boolean},
        {"DeliverTimeNeedDeposit", "DeliverTimeNeedDeposit", TFieldKind::Boolean},
        {"EnableCardChange", "EnableCardChange", TFieldKind::Boolean},
        {"CardChangeType", "CardChangeType", TFieldKind::String},
        {"DisableCardOnlineEnroll", "DisableCardOnlineEnroll", TFieldKind::Boolean},
        {"RevokeNeedNoMoney", "RevokeNeedNoMoney", TFieldKind::Boolean},
        {"ConsumeNotAllowPhone", "ConsumeNotAllowPhone", TFieldKind::Boolean},
        {"DelieveNotAllowChangeCardType", "DelieveNotAllowChangeCardType", TFieldKind::Boolean},
        {"UnLossCardNeedSmsCheck", "UnLossCardNeedSmsCheck", TFieldKind::Boolean},
        {"RegisterInfoCardBalance", "RegisterInfoCardBalance", TFieldKind::Double},
        {"OrderMaxPointPayRate", "OrderMaxPointPayRate", TFieldKind::Double},
        {"FirstDeliverCardNoPay", "FirstDeliverCardNoPay", TFieldKind::Boolean},
        {"PosReadCardHideInfo", "PosReadCardHideInfo", TFieldKind::Boolean},
        {"EnableCardPayDiscount", "EnableCardPayDiscount", TFieldKind::Boolean},
        {"CardConsumeDiscountType", "CardConsumeDiscountType", TFieldKind::String},
        {"PosReturnCardForceReason", "PosReturnCardForceReason", TFieldKind::Boolean},
        {"EnableCardDeadline", "EnableCardDeadline", TFieldKind::Boolean},
        {"EnableCardSmsCheck", "EnableCardSmsCheck", TFieldKind::Boolean},
        {"CardRegisterEnableSmsCheck", "CardRegisterEnableSmsCheck", TFieldKind::Boolean},
        {"CardInputUsePrint", "CardInputUsePrint", TFieldKind::Boolean, kPlain, kNewInputElementRead},
        {"CardInputUsePhone", "CardInputUsePhone", TFieldKind::Boolean, kPlain, kNewInputElementRead},
        {"EnableNewPaymentDiscountRule", "EnableNewPaymentDiscountRule", TFieldKind::Boolean},
        {"CardSettleUsePrint", "CardSettleUsePrint", TFieldKind::Boolean, kPlain, kNewInputElementRead},
        {"CardSettleUsePhone", "CardSettleUsePhone", TFieldKind::Boolean, kPlain, kNewInputElementRead},
        {"CardInputUsePhoneSuffix", "CardInputUsePhoneSuffix", TFieldKind::Boolean},
        {"CardSettleUsePhoneSuffix", "CardSettleUsePhoneSuffix", TFieldKind::Boolean},
        {"EnrollCardAllowNotPhone", "EnrollCardAllowNotPhone", TFieldKind::Boolean},
        {"CustomerNotCheckPhoneLength", "CustomerNotCheckPhoneLength", TFieldKind::Boolean},
        {"EntryCardIsTheSettlementCard", "EntryCardIsTheSettlementCard", TFieldKind::Boolean},
        {"InputPhoneUseCouponNeedSmsCheck", "InputPhoneUseCouponNeedSmsCheck", TFieldKind::Boolean},
        {"PosRemindCoupon", "PosRemindCoupon", TFieldKind::Boolean},
        {"PosRegCustomerDeliverCard", "PosRegCustomerDeliverCard", TFieldKind::Boolean},
        {"CancelDepositCanntPresent", "CancelDepositCanntPresent", TFieldKind::Boolean},
        {"CardChangeMigrateToCustomer", "CardChangeMigrateToCustomer", TFieldKind::Boolean},
    });
    return map;
}

std::unique_ptr<model::TCardParameter> TCardParaXMLSerializable::Deserialize(const std::string &text)
{
    // The values below hold for a document that lacks the element. Without "卡内余额限额" the
    // BalanceLimit stays 1000; with 2000 in it, it becomes 2000. DownlaodCardUser and
    // EnableNewCardInputAndSettle have no row in the map: the first keeps its false, the second is
    // decided after the reading.
    auto param = std::make_unique<model::TCardParameter>();
    param->DelieverNeedUserInfo = true;
    // The bracketed names are stored as plain text here. "存款短信提示格式" and "消费短信提示格式" replace the
    // whole text, not parts of it.
    param->DepositSMSMessage =
        "尊敬的客户：您的会员卡(尾号[PrintNum])于[DepositDate]完成一笔存款，金额[DepositMoney]元。";
    param->ConsumeSMSMessage =
        "尊敬的客户：您的会员卡(尾号[PrintNum])于[ConsumeDate]完成一笔消费，金额[ConsumeMoney]元。";
    param->ConsumeChechRemoteMinMoney = 300;
    param->BalanceLimit = 1000;
    param->CardDepositWarningMoney = 5000;
    param->InputPhoneNeedSmsCheck = true;
    param->DownlaodCardUser = false;
    param->ConsumeNotAllowPhone = false;
    param->EnableCardPayDiscount = true;
    param->EnableNewCardInputAndSettle = false;
    param->PosRemindCoupon = true;
    param->CardConsumeDiscountType = "身份等级";
    param->PosRegCustomerDeliverCard = true;
    param->CardChangeMigrateToCustomer = false;

    // Kept in a local variable because pugixml nodes are only handles into their document, which
    // must live until ReadChildren is done. A document that holds just CardInputUsePrint with the
    // value false still switches EnableNewCardInputAndSettle on, as the mark records that the
    // element was met. One that holds just CardInputUsePhoneSuffix leaves it false.
    const TDocument document(text);
    // Any of the four card input and settlement elements, whatever its value, switches the
    // newer card input and settlement on.
    if (Fields().ReadChildren(document.Root(), *param) & kNewInputElementRead)
        param->EnableNewCardInputAndSettle = true;
    return param;
}

const TFieldMap &TBranchCardParaXMLSerializable::Fields()
{
    // "终端存款限额" also occurs in the card type and in the tenant's card parameters. Each document
    // fills its own record, and nothing here merges the three limits or ranks them.
    static const TFieldMap map("分店消费卡参数", model::TBranchCardParam::kClassInfo, {
        {"终端存款限额", "DepositTerminalLimit", TFieldKind::Double},
        {"存款必须联机", "DepositNeedOnline", TFieldKind::Boolean},
        {"不启用结账时需要选择消费群体", "ExceptNeedPosOrderUserGroup", TFieldKind::Boolean},
        {"不启用会员卡消费抽奖", "DisableConsumeWinning", TFieldKind::Boolean},
        {"未结算存款额度", "DepositUnSettlementLimit", TFieldKind::Double},
        {"未结算存款消费额度", "DepositConsumeLimit", TFieldKind::Double},
        {"日结未完成不允许开启新班次", "PosNeedStockCarry", TFieldKind::Boolean},
    });
    return map;
}

std::unique_ptr<model::TBranchCardParam> TBranchCardParaXMLSerializable::Deserialize(const std::string &text)
{
    // No defaults are assigned, unlike in the tenant's parameters: a field whose element is
    // missing keeps the value the constructor gave it.
    auto param = std::make_unique<model::TBranchCardParam>();
    const TDocument document(text);
    // The returned marks can be ignored, since no row of this map carries one.
    Fields().ReadChildren(document.Root(), *param);
    return param;
}

} // namespace paramdocs
