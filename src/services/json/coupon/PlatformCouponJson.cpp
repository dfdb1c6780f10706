#include "services/json/coupon/PlatformCouponJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json {

namespace {

constexpr const char *kConsumeClass = "com.tarvik.module.card.dto.PlatformCouponConsumeV2DTO";
constexpr const char *kUseClass = "com.tarvik.module.cpp.export.dto.PlatformCouponDTO";

TJsonValue Item(const TPlatformCoupon &c, const char *javaClass)
{
    TJsonValue o = TJsonValue::object();
    o["javaClass"] = javaClass;
    o["bookCode"] = TrimText(c.BookCode);
    o["teamType"] = c.TeamType;
    o["barcode"] = c.Barcode;
    o["relateOrderNo"] = c.RelateOrderNo;
    o["memo"] = c.Memo;
    o["consumeAt"] = DateObject(c.ConsumeAt);
    o["consumeBranchId"] = c.ConsumeBranchId;
    o["value"] = c.Value;
    o["money"] = c.Money;
    o["relateOrderMoney"] = c.RelateOrderMoney;
    o["relateOrderRawMoney"] = c.RelateOrderRawMoney;
    o["salePrice"] = c.SalePrice;
    o["couponType"] = c.CouponType;
    o["couponTypeCode"] = c.CouponTypeCode;
    o["orderId"] = c.OrderId;
    o["userId"] = c.UserId;
    if (c.RelateOrderDetailNum > 0)
        o["relateOrderDetailNum"] = c.RelateOrderDetailNum;
    if (c.Count > 0)
        o["count"] = c.Count;
    if (c.GrouponType == 7)
        o["grouponType"] = c.GrouponType;
    return o;
}

TJsonValue TopLevel(const TPlatformCoupon &c, const char *javaClass)
{
    TJsonValue o = Item(c, javaClass);
    if (!c.Coupons.empty()) {
        TJsonValue items = TJsonValue::array();
        for (const TPlatformCoupon &entry : c.Coupons)
            items.push_back(Item(entry, javaClass));
        o["coupons"] = ListObject(std::move(items));
    }
    return o;
}

std::string JoinedTexts(const TJsonValue *value)
{
    if (IsNil(value))
        return {};
    const TJsonValue *items = value->is_array() ? value : ListItems(value);
    if (!items)
        return value->is_string() ? value->get<std::string>() : std::string();
    std::string joined;
    for (const TJsonValue &item : *items) {
        if (!joined.empty())
            joined += ",";
        joined += ReadText(&item);
    }
    return joined;
}

std::unique_ptr<TTicketResult> Read(const TJsonValue *o, const std::string &parentPlatform)
{
    if (IsNil(o) || !o->is_object())
        return nullptr;
    auto r = std::make_unique<TTicketResult>();
    r->HasStatus = Member(o, "ticketStatus") != nullptr;
    r->TicketStatus = ReadBool(Member(o, "ticketStatus"));
    r->TicketType = ReadText(Member(o, "ticketType"));
    r->TicketStatusMsg = ReadText(Member(o, "ticketStatusMsg"));
    r->TicketValidDate = ReadDate(Member(o, "ticketValidDate"));
    r->TicketSaleDate = ReadDate(Member(o, "ticketSaleDate"));
    r->TicketStartDate = ReadDate(Member(o, "ticketStartDate"));
    r->TicketValue = ReadDouble(Member(o, "ticketValue"));
    r->TicketSaleValue = ReadDouble(Member(o, "ticketSaleValue"));
    r->TicketMsg = ReadText(Member(o, "ticketMsg"));
    r->TicketCode = ReadText(Member(o, "ticketCode"));
    r->GrouponType = ReadInt(Member(o, "grouponType"));
    r->TimeCount = ReadInt(Member(o, "timeCount"));
    r->Count = ReadInt(Member(o, "count"));
    r->OrderId = ReadText(Member(o, "orderId"));
    r->TicketTypeId = ReadText(Member(o, "ticketTypeId"));
    r->CouponCancelStatus = ReadBool(Member(o, "couponCancelStatus"));
    r->RelateOrderNo = ReadText(Member(o, "relateOrderNo"));
    r->UserId = ReadText(Member(o, "userId"));
    r->OriginalCode = ReadText(Member(o, "originalCode"));
    r->Platform = ReadText(Member(o, "platform"));
    if (r->Platform.empty())
        r->Platform = parentPlatform;
    r->CouponCodes = JoinedTexts(Member(o, "couponCodes"));
    if (const TJsonValue *details = Member(o, "details"); !IsNil(details)) {
        r->HasDetails = true;
        if (const TJsonValue *items = details->is_array() ? details : ListItems(details))
            for (const TJsonValue &item : *items)
                if (auto detail = Read(&item, r->Platform))
                    r->Details.push_back(std::move(*detail));
    }
    return r;
}

} // namespace

TPlatformCoupon TPlatformCoupon::Clone() const
{
    TPlatformCoupon copy = *this;
    copy.Coupons.clear();
    return copy;
}

TJsonValue TPlatformCouponJson::ToJson(const TPlatformCoupon &coupon)
{
    return TopLevel(coupon, kUseClass);
}

TJsonValue TPlatformCouponJson::ToConsumeV2Json(const TPlatformCoupon &coupon)
{
    return TopLevel(coupon, kConsumeClass);
}

std::unique_ptr<TTicketResult> TTicketJsonResult::FromJson(const TJsonValue *object)
{
    return Read(object, {});
}

TJsonValue PlatformCheckRequest(const std::string &bookCode,
                                int branchNum,
                                const std::string &code,
                                const std::string &teamType,
                                int grouponType)
{
    TJsonValue o = TJsonValue::object();
    if (!TrimText(bookCode).empty())
        o["systemBookCode"] = TrimText(bookCode);
    o["branchNum"] = branchNum;
    o["grouponType"] = grouponType;
    o["ticketPrintNum"] = TrimText(code);
    o["teamType"] = TrimText(teamType);
    return o;
}

TJsonValue PlatformQueryRequest(const std::string &bookCode,
                                int branchNum,
                                const std::string &code,
                                const std::string &teamType)
{
    TJsonValue o = PlatformCheckRequest(bookCode, branchNum, code, teamType, 0);
    o.erase("grouponType");
    return o;
}

int PlatformGrouponType(const std::string &name)
{
    if (name == "Pellow")
        return 1;
    if (name == "口碑")
        return 2;
    if (name == "美团" || name == "美团到综")
        return 3;
    if (name == "抖音V2" || name == "抖音")
        return 4;
    if (name == "快手")
        return 5;
    if (name == "支付宝")
        return 6;
    return 1;
}

} // namespace services::json
