#include "paramdocs/retail/TicketParamXMLSerializable.h"

#include "core/Exception.h"
#include "paramdocs/doc/DocLists.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"

#include <cmath>

namespace paramdocs {

namespace {

constexpr unsigned kCodeRead = 1;
constexpr const char *kDiscountCoupon = "消费折扣券";
constexpr const char *kShoppingVoucher = "购物抵用券";

//! The parts of a comma list that are whole numbers other than 0 become items; the rest are
//! skipped.
void AppendItemNumbers(model::TAppliedItemArray &items, const std::string &text)
{
    for (const std::string &part : SplitCommaText(Trimmed(text))) {
        std::int32_t number = 0;
        try {
            number = ToInteger(part);
        } catch (const core::EConvertError &) {
            continue;
        }
        if (number != 0)
            items.Add()->ItemNum = number;
    }
}

void AppendCategoryCodes(model::TPosItemCategoryArray &categories, const std::string &text)
{
    for (const std::string &part : SplitCommaText(Trimmed(text))) {
        if (!part.empty())
            categories.Add()->PosItemCategoryCode = part;
    }
}

} // namespace

const TFieldMap &TTicketParamXMLSerializable::Fields()
{
    static const TFieldMap map("消费券", model::TTicketParam::kClassInfo, {
        {"消费券名称", "TicketName", TFieldKind::String},
        {"消费券面值", "TicketValue", TFieldKind::Double},
        {"是否启用", "Actived", TFieldKind::Boolean},
        {"消费券数量限制", "TicketLimitAmount", TFieldKind::Integer},
        {"消费券最低消费金额", "TicketLimitMoney", TFieldKind::Double},
        {"折扣券最低消费金额", "TicketDiscountRate", TFieldKind::Double},
        {"消费券超额张数累加", "TicketLimitAmountLoop", TFieldKind::Boolean},
        {"积分兑券比例", "TicketPointValue", TFieldKind::Double},
        {"积分兑券默认有效天数", "TicketDefaultValidDay", TFieldKind::Integer},
        {"消费券应用分类", "TicketCategory", TFieldKind::String},
        {"消费券备注", "TicketMemo", TFieldKind::String},
        {"消费券单独使用", "TicketUsedSelf", TFieldKind::Boolean},
        {"促销特价商品不支持抵扣", "TicketExceptPolicy", TFieldKind::Boolean},
        {"促销商品不计入最低消费金额", "MoneyExceptPromotionItems", TFieldKind::Boolean},
        {"超量特价商品不支持抵扣", "TicketExceptPolicyPromotionQuantity", TFieldKind::Boolean},
        {"超额奖励商品不支持抵扣", "TicketExceptPolicyPromotionMoney", TFieldKind::Boolean},
        {"超额折扣商品不支持抵扣", "TicketExceptPolicyDiscount", TFieldKind::Boolean},
        {"赠品促销商品不支持抵扣", "TicketExceptPolicyPresent", TFieldKind::Boolean},
        {"前台不可手工录入", "NoEntryByHand", TFieldKind::Boolean},
        {"积分兑券发券后几天后生效", "TicketDefaultStartValidDay", TFieldKind::Integer},
        {"消费券每日使用限制", "TicketDailyLimit", TFieldKind::Integer},
        {"消费券每日使用限制-券中心", "TicketCouponDailyLimit", TFieldKind::Integer},
        {"是否线上券", "OnlineTicket", TFieldKind::Boolean},
        {"抵用数量", "TicketItemOffsetAmount", TFieldKind::Double},
        {"商品券折扣比例", "ItemCouponDiscount", TFieldKind::Double},
        {"售价", "TicketItemPrice", TFieldKind::Double},
        {"消费券代码", "TicketCode", TFieldKind::String, kPlain, kCodeRead},
        {"支付方式", "PaymentTypes", TFieldKind::String},
        {"券中心活动明细ID", "CouponActionDetailId", TFieldKind::Int64},
        {"不与会员折扣同享", "TicketExceptMemberPrice", TFieldKind::Boolean},
        {"支持会员折上折", "EnableCardFoldUp", TFieldKind::Boolean},
        {"手改商品金额参与消费券最低消费金额计算", "ManualChangedIncludeMinMoney", TFieldKind::Boolean},
        {"手改商品支持抵扣", "ManualChangedIncludeItem", TFieldKind::Boolean},
        {"全部商品", "AllItem", TFieldKind::Boolean},
        {"分级商品列表", "PosItemGradeNums", TFieldKind::String},
    });
    return map;
}

const TFieldMap &TTicketParamXMLSerializable::PlatformFields()
{
    static const TFieldMap map("平台信息", model::TObjectMap::kClassInfo, {
        {"平台类型", "Key", TFieldKind::String},
        {"平台ID", "Value", TFieldKind::String},
    });
    return map;
}

const TFieldMap &TTicketParamXMLSerializable::PlatformValueFields()
{
    static const TFieldMap map("平台券取值类型", model::TObjectMap::kClassInfo, {
        {"平台类型", "Key", TFieldKind::String},
        {"平台取值类型", "Value", TFieldKind::String},
    });
    return map;
}

std::unique_ptr<model::TTicketParamArray> TTicketParamXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TTicketParamArray>(text, "消费券", DeserializeNode);
}

std::unique_ptr<model::TTicketParam> TTicketParamXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto ticket = std::make_unique<model::TTicketParam>();
    ticket->TicketAmount = 1;
    ticket->ManualChangedIncludeMinMoney = true;
    ticket->ManualChangedIncludeItem = true;
    auto entries = [](pugi::xml_node list, const char *item, model::TObjectMapArray &target,
                      const TFieldMap &map) {
        AppendItems(list, item, target, [&map](pugi::xml_node entryNode) {
            return ReadRecord<model::TObjectMap>(map, entryNode);
        });
    };
    const unsigned marks = Fields().ReadChildren(node, *ticket, [&](pugi::xml_node child) {
        if (Named(child, "商品类别列表"))
            AppendItems(child, "商品类别", *ticket->GetAppliedCategories(),
                        TDiscountCategoryXMLSerializable::DeserializeNode);
        else if (Named(child, "应用分店列表"))
            AppendItems(child, "AppliedBranch", *ticket->GetAppliedBranchArray(),
                        TAppliedBranchXMLSerializable::DeserializeNode);
        else if (Named(child, "商品列表"))
            AppendItemNumbers(*ticket->GetPosItems(), ElementText(child));
        else if (Named(child, "类别代码列表"))
            AppendCategoryCodes(*ticket->GetPosItemCategories(), ElementText(child));
        else if (Named(child, "平台信息列表"))
            entries(child, "平台信息", *ticket->GetThirdCouponList(), PlatformFields());
        else if (Named(child, "平台券售价取值类型列表"))
            entries(child, "平台券售价取值类型", *ticket->GetThirdSaleCouponList(),
                    PlatformValueFields());
        else if (Named(child, "平台券面值取值类型列表"))
            entries(child, "平台券面值取值类型", *ticket->GetThirdValueCouponList(),
                    PlatformValueFields());
    });
    if (!(marks & kCodeRead))
        ticket->TicketCode = ticket->TicketName;
    if (ticket->TicketCategory == kDiscountCoupon) {
        // The document keeps a discount coupon's minimum money and its rate in each other's
        // elements.
        const double money = ticket->TicketLimitMoney;
        const double rate = ticket->TicketDiscountRate;
        ticket->TicketDiscountRate = money;
        ticket->TicketLimitMoney = std::fabs(rate) > 0.001 ? rate : 0;
    }
    if (ticket->TicketCategory == kShoppingVoucher)
        ticket->TicketDailyLimit = ticket->TicketCouponDailyLimit;
    return ticket;
}

const TFieldMap &TDiscountCategoryXMLSerializable::Fields()
{
    static const TFieldMap map("商品类别列表/商品类别", model::TDiscountCategory::kClassInfo, {
        {"折扣率", "Discount", TFieldKind::Double},
    });
    return map;
}

const TFieldMap &TDiscountCategoryXMLSerializable::CategoryFields()
{
    static const TFieldMap map("商品类别列表/商品类别（类别）", model::TPosItemCategory::kClassInfo, {
        {"商品类别名称", "PosItemCategoryName", TFieldKind::String},
        {"商品类别编码", "PosItemCategoryCode", TFieldKind::String},
    });
    return map;
}

std::unique_ptr<model::TDiscountCategory>
TDiscountCategoryXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto category = std::make_unique<model::TDiscountCategory>();
    Fields().ReadChildren(node, *category, [&](pugi::xml_node child) {
        if (const TFieldRule *rule = CategoryFields().Find(child.name()))
            CategoryFields().Store(*rule, *category->GetPosItemCategory(), ElementText(child));
        else if (Named(child, "商品列表"))
            AppendItems(child, "商品", *category->GetAppliedPosItems(),
                        TPosItemXMLSerializable::DeserializeNode);
    });
    return category;
}

} // namespace paramdocs
