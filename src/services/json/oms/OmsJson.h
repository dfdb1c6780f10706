// The online-order platform's own JSON shape (snake_case keys): the reply envelope, an order
// with its items, notifications and discounts, the order query and the two small request
// objects, plus the texts of the platform's status codes. Readers are lenient: a missing key
// gives an empty text, 0 or false.
#pragma once

#include "core/TDateTime.h"
#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services::json {

//! 1 "快递", 2 "到店自提", 3 "同城配送", any other "未知".
std::string OmsShippingTypeName(int shippingType);
//! The order status text ("待核销" for 18, ...); "未知" for a code the platform does not use.
std::string OmsOrderStatusName(int status);
//! The refund status text; empty for 4 (no refund), "未知" for an unknown code.
std::string OmsRefundStatusName(int status);

//! A platform time "yyyy-mm-dd hh:mm:ss"; 0 for an empty text or any other form.
core::TDateTime OmsTimeFromText(const std::string &text);

struct TOMSNotifieeJson : TBaseJsonObject
{
    std::string Kind;
    std::string State;
    std::string Message;
    std::string CreatedAt;

    static std::unique_ptr<TOMSNotifieeJson> FromJson(const TJsonValue *object);
};

struct TDiscountInfoJson : TBaseJsonObject
{
    std::string Title;
    double DiscountFee = 0;

    static std::unique_ptr<TDiscountInfoJson> FromJson(const TJsonValue *object);
};

struct TOMSOrderItemJson : TBaseJsonObject
{
    int Id = 0;
    //! The quantity (or weight); the screen overwrites it when the quantity is adjusted.
    double TotalKivNum = 0;
    //! "total_kiv_num" as read, the base of the adjustment sent back.
    double TotalNumAsRead = 0;
    std::string KivItemId;
    //! The quantity bought, read as an integer of 0 or more.
    int Num = 0;
    std::string ImageUrl;
    int RefundStatus = 0;
    //! The quantity refunded, read as an integer of 0 or more.
    int RefundedNum = 0;
    std::string Title;
    std::string SpecName;
    double Price = 0;
    double TotalFee = 0;
    double Payment = 0;
    double RealPayment = 0;
    bool MoreRefundLessPay = false;
    bool IsGiveaway = false;
    double VipPrice = 0;
    bool Received = false;
    bool Presale = false;
    core::TDateTime FetchGoodsTime;
    std::string ExtraService;
    //! Set when the cashier changed the quantity or weight on this till.
    bool Adjusted = false;
    double WeightDiff = 0;
    double WeightDiffMoney = 0;
    double WeightDiffOffline = 0;
    double TotalWeight = 0;
    double TotalWeightDiff = 0;
    double RawMoney = 0;
    double StdPrice = 0;

    //! The KIV item id as the till's item number; nothing when it is no integer of int's range (a
    //! larger id converted would name another item).
    std::optional<int> KivItemNum() const;
    //! What is left of the quantity after the refunds, in 64 bits so that no pair of ints overflows.
    std::int64_t RemainingNum() const { return std::int64_t{Num} - RefundedNum; }

    //! Raises the system's error when a quantity is not an integer of 0 or more.
    static std::unique_ptr<TOMSOrderItemJson> FromJson(const TJsonValue *object);
    //! {"item_id", "payment" (the real payment), "more_refund_less_pay", "remain_weight" (now
    //! minus as read), "total_kiv_num"} and "total_weight" when above 0.001.
    static TJsonValue ToJson(const TOMSOrderItemJson &item);
};

struct TOMSOrderJson : TBaseJsonObject
{
    std::string Id;
    std::string Title;
    double Payment = 0;
    double TotalFee = 0;
    bool Deliverable = false;
    std::string DisplayOrderId;
    int Platform = 0;
    int ShippingType = 0;
    std::string ReceiverName;
    std::string ReceiverPhone;
    std::string ReceiverAddress;
    int Status = 0;
    int RefundStatus = 0;
    std::string CreatedAt;
    double PostFee = 0;
    std::string BuyerMessage;
    //! A comma list of branch numbers, the brackets cut off.
    std::string AllowedBranchNums;
    //! The date of the deadline at 00:00:01.
    core::TDateTime VerifyDeadlineTime;
    core::TDateTime FetchGoodsTime;
    std::string ExpectedDeliveryTime;
    //! The serving shop; 0: this shop takes no part, -1: no shop matched.
    int KivStoreId = 0;
    bool IsOvertimed = false;
    double PackageFee = 0;
    std::string PlatformStr;
    bool MoreRefundLessPay = false;
    std::string MoreRefundLessPayState;
    //! The last notification: "[kind]state|message" or the parts present.
    std::string NotifySummary;
    std::vector<TOMSOrderItemJson> OrderItems;
    std::vector<TOMSNotifieeJson> AllNotifies;
    bool NeedPrint = false;
    double PointValue = 0;
    double PointMoney = 0;
    std::string Seq;
    std::string ShippedTimeText;
    core::TDateTime ShippedTime;
    core::TDateTime FetchBeginTime;
    core::TDateTime FetchEndTime;
    bool IsShipped = false;
    std::vector<TDiscountInfoJson> DiscountInfos;
    std::string VerifyUserInfo;
    bool Pintuan = false;
    bool AutoCall = false;
    //! The address of the settlement QR picture; "null" when none.
    std::string ShareCode;
    std::string DeliveryState;
    double RawMoney = 0;
    bool Presale = false;
    bool SendDeliveryNoticeRecord = false;
    double DiscountMoney = 0;

    static std::unique_ptr<TOMSOrderJson> FromJson(const TJsonValue *object);
    //! {"items": [...]} of every item in order.
    static TJsonValue ItemsToJson(const TOMSOrderJson &order);
    //! The sum of "weight_diff_money"; 0 without a list.
    static double SumWeightDiffMoney(const std::vector<TOMSOrderItemJson> *items);
};

//! The envelope of every platform reply.
struct TOMSResponseJson : TBaseJsonObject
{
    int Code = 0;
    std::string Msg;
    std::string Platform;
    //! One order (FromJsonOrder), when "data" is there.
    std::unique_ptr<TOMSOrderJson> Data;
    //! The orders (FromJsonOrders), only when "data" is an array.
    std::optional<std::vector<TOMSOrderJson>> DataList;

    static std::unique_ptr<TOMSResponseJson> FromJson(const TJsonValue *object);
    static std::unique_ptr<TOMSResponseJson> FromJsonOrder(const TJsonValue *object);
    static std::unique_ptr<TOMSResponseJson> FromJsonOrders(const TJsonValue *object);
};

//! The order query of "getOrder". Company, branch, timestamp and sign go as params of their
//! own; ToJson writes the rest, only what is set.
struct TOmsNewQueryJson : TBaseJsonObject
{
    std::string CompanyId;
    int BranchNum = 0;
    int State = 0;
    int Page = 0;
    int PerPage = 0;
    std::string Platform;
    std::string DisplayOrderId;
    std::string Phone;
    std::string Timestamp;
    std::string Sign;
    bool SameCustomer = false;
    std::string Name;
    std::string OrderId;
    int Hour = 0;
    std::string PrintId;

    static TJsonValue ToJson(const TOmsNewQueryJson &query);
};

struct TOmsJsonRequest
{
    //! {"company_id" (trimmed), "branch_num", "order_type"}.
    static TJsonValue NewOrderCountToJson(const std::string &companyId, int branchNum, int orderType);
    //! {"company_id", "order_id", "operator"}, each trimmed and only when not empty.
    static TJsonValue DeliveryNoticeToJson(const std::string &companyId,
                                           const std::string &orderId,
                                           const std::string &operatorName);
};

} // namespace services::json
