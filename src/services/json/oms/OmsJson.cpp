/*
 * Reads the online-order platform's replies into plain structs and builds the JSON objects sent to
 * it. A reply's envelope is read first, then its "data" as one order or a list, and each order
 * reads its items, notifications and discounts in turn. A nil object gives a null pointer at every
 * level, which the lists skip and the callers pass on. An item quantity that is no integer of 0 or
 * more throws, and nothing here catches it, so one such item fails the whole reply. The item keeps
 * its quantity twice, as read and as adjusted, and the request sends the difference.
 */
#include "services/json/oms/OmsJson.h"

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "services/json/JsonValueForms.h"

#include <cmath>
#include <exception>
#include <limits>

namespace services::json {

namespace {

std::string OmsText(const TJsonValue *object, const char *key)
{
    // The result of Member goes on unchecked, so the leniency for absent keys rests on ReadText;
    // the number and bool helpers below lean on their readers in the same way.
    return ReadText(Member(object, key));
}

//! A text in which the platform writes "null" for nothing.
std::string OmsNullableText(const TJsonValue *object, const char *key)
{
    std::string text = OmsText(object, key);
    // Just the exact word counts: "NULL" or a text containing "null" is kept.
    return text == "null" ? std::string() : text;
}

int OmsInt(const TJsonValue *object, const char *key)
{
    return ReadInt(Member(object, key));
}

//! A quantity of the platform's: an integer of 0 or more, else the record cannot be taken.
int OmsQuantity(const TJsonValue *object, const char *key)
{
    // Unlike OmsInt, this can tell an unreadable value from a real 0. The object is dereferenced,
    // so callers must have ruled out nil first.
    const std::optional<int> value = ReadIntMember(*object, key);
    // 0 passes and -1 throws; the message carries the key and the text received, so the bad value
    // can be found.
    if (!value || *value < 0)
        throw core::Exception(core::Format("在线订单商品数量[%s]不正确：%s", std::string(key),
                                           ReadText(Member(object, key))));
    return *value;
}

double OmsDouble(const TJsonValue *object, const char *key)
{
    return ReadDouble(Member(object, key));
}

bool OmsBool(const TJsonValue *object, const char *key)
{
    return ReadBool(Member(object, key));
}

core::TDateTime OmsTime(const TJsonValue *object, const char *key)
{
    return OmsTimeFromText(OmsText(object, key));
}

std::string Part(const std::string &text, std::size_t from, std::size_t count)
{
    // substr throws when the start lies beyond the end, so that case gives an empty piece instead.
    // A count running past the end is merely cut, and short input shows up as a short result.
    return from < text.size() ? text.substr(from, count) : std::string();
}

// T needs a static FromJson that returns an owning pointer. Nil elements are dropped, so the list
// can be shorter than the array and its indexes need not match.
template <typename T>
std::vector<T> OmsList(const TJsonValue *object, const char *key)
{
    std::vector<T> list;
    const TJsonValue *array = Member(object, key);
    // A missing key and a value of another type both give an empty list, which callers cannot tell
    // from an empty array.
    if (!array || !array->is_array())
        return list;
    for (const TJsonValue &element : *array)
        if (auto one = T::FromJson(&element))
            list.push_back(std::move(*one));
    return list;
}

// With kind "sms", state "ok" and message "sent" the result is "[sms]ok|sent". Without the kind it
// is "[]ok|sent", as the brackets stay whenever a message comes with a state; without the message
// too it is plain "ok".
std::string Summary(const TOMSNotifieeJson &last)
{
    if (!last.Message.empty()) {
        if (!last.Kind.empty() || !last.State.empty())
            return "[" + last.Kind + "]" + last.State + "|" + last.Message;
        return last.Message;
    }
    if (!last.Kind.empty())
        return "[" + last.Kind + "]" + last.State;
    return last.State;
}

//! Float noise of a difference of two read quantities (1.5 - 1.2) kept off the wire.
double Rounded(double value)
{
    // Keeps six decimals: 0.30000000000000004 becomes 0.3, and a difference below half a millionth
    // becomes 0.
    return std::round(value * 1e6) / 1e6;
}

void ReadEnvelope(TOMSResponseJson &response, const TJsonValue *object)
{
    response.Code = OmsInt(object, "code");
    response.Msg = OmsText(object, "msg");
    response.Platform = OmsText(object, "platform");
}

} // namespace

std::string OmsShippingTypeName(int shippingType)
{
    switch (shippingType) {
    case 1:
        return "快递";
    case 2:
        return "到店自提";
    case 3:
        return "同城配送";
    default:
        return "未知";
    }
}

// These codes are separate from the refund codes: 19 is a delivery state here and a failed refund
// in OmsRefundStatusName.
std::string OmsOrderStatusName(int status)
{
    switch (status) {
    case 3:
        return "待付款";
    case 5:
        return "待成团";
    case 8:
        return "待接单";
    case 11:
        return "维权";
    case 13:
        return "待发货";
    case 18:
        return "待核销";
    case 19:
        return "待确认送达";
    case 23:
        return "已发货";
    case 28:
        return "已核销";
    case 33:
        return "已完成";
    case 38:
        return "已关闭";
    default:
        return "未知";
    }
}

std::string OmsRefundStatusName(int status)
{
    switch (status) {
    case 4:
        // No refund gives an empty text rather than the unknown text, so the two can be told
        // apart.
        return {};
    case 7:
        return "申请退款中";
    case 9:
        return "退款中";
    case 14:
        return "已退款";
    case 19:
        return "退款失败";
    case 21:
        return "退款异常";
    default:
        return "未知";
    }
}

core::TDateTime OmsTimeFromText(const std::string &text)
{
    if (TrimText(text).empty())
        return {};
    // Cuts the pieces out by position: "2024-05-06 07:08:09" becomes "20240506T07:08:09". The
    // separators between the pieces are not looked at, and anything after the seconds is dropped.
    const std::string iso =
        Part(text, 0, 4) + Part(text, 5, 2) + Part(text, 8, 2) + "T" + Part(text, 11, 8);
    // Eight date digits, the "T" and eight characters of time make 17. A bare date such as
    // "2024-05-06" gives only 9 and ends here as 0.
    if (iso.size() != 17)
        return {};
    // A text of the right length can still be no real time. Its exception is turned into 0, so
    // that one bad time does not cost the whole order.
    try {
        return core::IsoStrToDateTime(iso);
    } catch (const std::exception &) {
        return {};
    }
}

std::unique_ptr<TOMSNotifieeJson> TOMSNotifieeJson::FromJson(const TJsonValue *object)
{
    if (IsNil(object))
        return nullptr;
    auto notifiee = std::make_unique<TOMSNotifieeJson>();
    notifiee->Kind = OmsText(object, "kind");
    notifiee->State = OmsText(object, "state");
    notifiee->Message = OmsText(object, "message");
    notifiee->CreatedAt = OmsText(object, "created_at");
    return notifiee;
}

std::unique_ptr<TDiscountInfoJson> TDiscountInfoJson::FromJson(const TJsonValue *object)
{
    if (IsNil(object))
        return nullptr;
    auto info = std::make_unique<TDiscountInfoJson>();
    info->Title = OmsText(object, "title");
    info->DiscountFee = OmsDouble(object, "discount_fee");
    return info;
}

std::unique_ptr<TOMSOrderItemJson> TOMSOrderItemJson::FromJson(const TJsonValue *object)
{
    if (IsNil(object))
        return nullptr;
    auto item = std::make_unique<TOMSOrderItemJson>();
    TOMSOrderItemJson &i = *item;
    i.Id = OmsInt(object, "id");
    i.TotalKivNum = OmsDouble(object, "total_kiv_num");
    // Taken once while reading and to be left alone afterwards: ToJson subtracts it from
    // TotalKivNum, so changing both would send a difference of 0.
    i.TotalNumAsRead = i.TotalKivNum;
    i.KivItemId = OmsText(object, "kiv_item_id");
    // A throw here or at the refunded quantity leaves no half-read item behind, as the unique_ptr
    // frees it.
    i.Num = OmsQuantity(object, "num");
    i.ImageUrl = OmsText(object, "image_url");
    i.RefundStatus = OmsInt(object, "refund_status");
    i.RefundedNum = OmsQuantity(object, "refunded_num");
    i.Title = OmsNullableText(object, "title");
    i.SpecName = OmsNullableText(object, "spec_name");
    i.Price = OmsDouble(object, "price");
    i.TotalFee = OmsDouble(object, "total_fee");
    i.Payment = OmsDouble(object, "payment");
    i.RealPayment = OmsDouble(object, "real_payment");
    i.MoreRefundLessPay = OmsBool(object, "more_refund_less_pay");
    i.IsGiveaway = OmsBool(object, "is_giveaway");
    i.VipPrice = OmsDouble(object, "vip_price");
    i.Received = OmsBool(object, "received");
    i.Presale = OmsBool(object, "presale");
    i.FetchGoodsTime = OmsTime(object, "fetch_goods_time");
    i.ExtraService = OmsNullableText(object, "extra_service");
    i.WeightDiff = OmsDouble(object, "weight_diff");
    i.WeightDiffMoney = OmsDouble(object, "weight_diff_money");
    i.WeightDiffOffline = OmsDouble(object, "weight_diff_offline");
    i.TotalWeight = OmsDouble(object, "total_weight");
    i.TotalWeightDiff = OmsDouble(object, "total_weight_diff");
    i.RawMoney = OmsDouble(object, "raw_money");
    i.StdPrice = OmsDouble(object, "std_price");
    return item;
}

std::optional<int> TOMSOrderItemJson::KivItemNum() const
{
    std::int64_t number = 0;
    // Parsing in 64 bits first lets the range be tested before narrowing: "3000000000" parses but
    // exceeds int and gives nothing. The parse must stay first in the condition, as the number
    // means nothing if it failed.
    if (!core::TryStrToInt64(KivItemId, number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

TJsonValue TOMSOrderItemJson::ToJson(const TOMSOrderItemJson &item)
{
    TJsonValue object = TJsonValue::object();
    object["item_id"] = item.Id;
    object["payment"] = item.RealPayment;
    object["more_refund_less_pay"] = item.MoreRefundLessPay;
    // Negative when the quantity was lowered: read as 2, adjusted to 1.5, it sends -0.5. An
    // untouched item sends 0.
    object["remain_weight"] = Rounded(item.TotalKivNum - item.TotalNumAsRead);
    object["total_kiv_num"] = item.TotalKivNum;
    // A weight of 0.001 or less counts as none, and its key is left out.
    if (item.TotalWeight > 0.001)
        object["total_weight"] = item.TotalWeight;
    return object;
}

std::unique_ptr<TOMSOrderJson> TOMSOrderJson::FromJson(const TJsonValue *object)
{
    if (IsNil(object))
        return nullptr;
    auto order = std::make_unique<TOMSOrderJson>();
    TOMSOrderJson &o = *order;
    o.Id = OmsText(object, "id");
    o.Title = OmsNullableText(object, "title");
    o.Payment = OmsDouble(object, "payment");
    o.TotalFee = OmsDouble(object, "total_fee");
    o.Deliverable = OmsBool(object, "deliverable");
    o.DisplayOrderId = OmsText(object, "display_order_id");
    o.Platform = OmsInt(object, "platform");
    o.ShippingType = OmsInt(object, "shipping_type");
    o.ReceiverName = OmsText(object, "receiver_name");
    o.ReceiverPhone = OmsText(object, "receiver_phone");
    o.ReceiverAddress = OmsText(object, "receiver_address");
    o.Status = OmsInt(object, "status");
    o.RefundStatus = OmsInt(object, "refund_status");
    o.CreatedAt = OmsText(object, "created_at");
    o.PostFee = OmsDouble(object, "post_fee");
    o.BuyerMessage = OmsText(object, "buyer_message");
    const std::string allowed = OmsText(object, "allowed_branch_nums");
    // "[12,15]" becomes "12,15" and "[]" becomes empty. The first and last characters are cut
    // whatever they are, and the length test keeps the subtraction from wrapping below zero.
    o.AllowedBranchNums = allowed.size() >= 2 ? allowed.substr(1, allowed.size() - 2) : std::string();
    // The time of day is replaced: a deadline of 2024-05-06 18:30:00 is stored as 2024-05-06
    // 00:00:01. A missing or unreadable deadline leaves the field at its default, so it is not
    // mistaken for a day.
    if (const core::TDateTime deadline = OmsTime(object, "verify_deadline_time");
        deadline.Value() != 0)
        o.VerifyDeadlineTime = core::DateOf(deadline) + core::EncodeTime(0, 0, 1, 0).Value();
    o.FetchGoodsTime = OmsTime(object, "fetch_goods_time");
    o.ExpectedDeliveryTime = OmsText(object, "expected_delivery_time");
    o.KivStoreId = OmsInt(object, "kiv_store_id");
    o.IsOvertimed = OmsBool(object, "is_overtimed");
    o.PackageFee = OmsDouble(object, "package_fee");
    o.PlatformStr = OmsText(object, "platform_str");
    o.MoreRefundLessPay = OmsBool(object, "more_refund_less_pay");
    o.MoreRefundLessPayState = OmsText(object, "more_refund_less_pay_state");
    o.OrderItems = OmsList<TOMSOrderItemJson>(object, "order_items");
    o.AllNotifies = OmsList<TOMSNotifieeJson>(object, "all_notifies");
    // back() on an empty list is undefined, hence the test. The last element is the last in the
    // platform's order; nothing is sorted by CreatedAt.
    if (!o.AllNotifies.empty())
        o.NotifySummary = Summary(o.AllNotifies.back());
    o.NeedPrint = OmsBool(object, "need_print");
    o.PointValue = OmsDouble(object, "point_value");
    o.PointMoney = OmsDouble(object, "point_money");
    o.Seq = OmsText(object, "seq");
    // The text is kept beside the parsed time, so it is still there when the time cannot be read
    // and becomes 0.
    o.ShippedTimeText = OmsText(object, "shipped_time");
    o.ShippedTime = OmsTimeFromText(o.ShippedTimeText);
    o.FetchBeginTime = OmsTimeFromText(OmsNullableText(object, "fetch_begin_time"));
    o.FetchEndTime = OmsTimeFromText(OmsNullableText(object, "fetch_end_time"));
    o.IsShipped = OmsBool(object, "is_shipped");
    o.DiscountInfos = OmsList<TDiscountInfoJson>(object, "discount_infos");
    o.VerifyUserInfo = OmsNullableText(object, "verify_user_info");
    o.Pintuan = OmsBool(object, "pintuan");
    o.AutoCall = OmsBool(object, "auto_call");
    // Read without the "null" filter, so users of this field have to test for that word
    // themselves.
    o.ShareCode = OmsText(object, "share_code");
    o.DeliveryState = OmsText(object, "delivery_state");
    o.RawMoney = OmsDouble(object, "raw_money");
    o.Presale = OmsBool(object, "presale");
    o.SendDeliveryNoticeRecord = OmsBool(object, "send_delivery_notice_record");
    o.DiscountMoney = OmsDouble(object, "discount_money");
    return order;
}

TJsonValue TOMSOrderJson::ItemsToJson(const TOMSOrderJson &order)
{
    TJsonValue items = TJsonValue::array();
    // Items go out whether or not they were adjusted; an order without items gives an empty array,
    // not a missing key.
    for (const TOMSOrderItemJson &item : order.OrderItems)
        items.push_back(TOMSOrderItemJson::ToJson(item));
    TJsonValue object = TJsonValue::object();
    object["items"] = std::move(items);
    return object;
}

double TOMSOrderJson::SumWeightDiffMoney(const std::vector<TOMSOrderItemJson> *items)
{
    double sum = 0;
    if (items)
        for (const TOMSOrderItemJson &item : *items)
            sum += item.WeightDiffMoney;
    return sum;
}

std::unique_ptr<TOMSResponseJson> TOMSResponseJson::FromJson(const TJsonValue *object)
{
    if (IsNil(object))
        return nullptr;
    auto response = std::make_unique<TOMSResponseJson>();
    ReadEnvelope(*response, object);
    return response;
}

// Data stays null when "data" is absent or null, so a reply with a good envelope may still carry
// no order.
std::unique_ptr<TOMSResponseJson> TOMSResponseJson::FromJsonOrder(const TJsonValue *object)
{
    auto response = FromJson(object);
    if (response)
        response->Data = TOMSOrderJson::FromJson(Member(object, "data"));
    return response;
}

std::unique_ptr<TOMSResponseJson> TOMSResponseJson::FromJsonOrders(const TJsonValue *object)
{
    auto response = FromJson(object);
    if (!response)
        return response;
    const TJsonValue *data = Member(object, "data");
    // DataList is set for an array only, so an empty array gives an empty list and anything else
    // leaves it without a value. Callers can thus tell "no orders" from "no order data".
    if (data && data->is_array()) {
        std::vector<TOMSOrderJson> orders;
        for (const TJsonValue &element : *data)
            if (auto order = TOMSOrderJson::FromJson(&element))
                orders.push_back(std::move(*order));
        response->DataList = std::move(orders);
    }
    return response;
}

TJsonValue TOmsNewQueryJson::ToJson(const TOmsNewQueryJson &query)
{
    TJsonValue object = TJsonValue::object();
    // Zero and empty mean not set throughout this query, so a state, page or hour of 0 cannot be
    // asked for. The state goes out as text, the page numbers as numbers.
    if (query.State != 0)
        object["state"] = std::to_string(query.State);
    if (query.Page != 0)
        object["page"] = query.Page;
    if (query.PerPage != 0)
        object["per_page"] = query.PerPage;
    if (!query.Platform.empty())
        object["platform"] = query.Platform;
    // The same-customer flag travels only with a display order id; set without one, it is ignored.
    if (!query.DisplayOrderId.empty()) {
        object["display_order_id"] = query.DisplayOrderId;
        object["same_customer"] = query.SameCustomer;
    }
    if (!query.Phone.empty())
        object["phone"] = query.Phone;
    if (!query.Name.empty())
        object["name"] = query.Name;
    if (!query.OrderId.empty())
        object["order_id"] = query.OrderId;
    if (query.Hour != 0)
        object["hour"] = query.Hour;
    if (!query.PrintId.empty())
        object["print_id"] = query.PrintId;
    return object;
}

TJsonValue TOmsJsonRequest::NewOrderCountToJson(const std::string &companyId,
                                                int branchNum,
                                                int orderType)
{
    TJsonValue object = TJsonValue::object();
    // The three keys are written even when the company is blank or a number is 0, unlike in the
    // delivery notice below.
    object["company_id"] = TrimText(companyId);
    object["branch_num"] = branchNum;
    object["order_type"] = orderType;
    return object;
}

TJsonValue TOmsJsonRequest::DeliveryNoticeToJson(const std::string &companyId,
                                                 const std::string &orderId,
                                                 const std::string &operatorName)
{
    TJsonValue object = TJsonValue::object();
    auto put = [&](const char *key, const std::string &value) {
        // Trimming comes before the test, so an operator of blanks only leaves its key out. With
        // three blank values the result is an empty object.
        if (std::string trimmed = TrimText(value); !trimmed.empty())
            object[key] = std::move(trimmed);
    };
    put("company_id", companyId);
    put("order_id", orderId);
    put("operator", operatorName);
    return object;
}

} // namespace services::json
