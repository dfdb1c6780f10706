// The transfer objects of the coupons bought on outside platforms (group-buying, short video,
// the payment wallet): the coupon to redeem with its order context, as the member centre reads
// it, and the centre's answer about a coupon. Numbers are written as JSON numbers.
#pragma once

#include "core/TDateTime.h"
#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace services::json {

//! One platform coupon to redeem (or whose use is recorded), with the coupons redeemed with it.
struct TPlatformCoupon
{
    std::string BookCode;
    std::string TeamType;
    std::string Barcode;
    std::string RelateOrderNo;
    std::string Memo;
    core::TDateTime ConsumeAt;
    int ConsumeBranchId = 0;
    double Value = 0;
    double Money = 0;
    double RelateOrderMoney = 0;
    double RelateOrderRawMoney = 0;
    double SalePrice = 0;
    std::string CouponType;
    std::string CouponTypeCode;
    std::string OrderId;
    std::string UserId;
    int RelateOrderDetailNum = 0; //!< sent when above 0
    int Count = 0;                //!< sent when above 0
    int GrouponType = 0;          //!< sent only when 7 (pick-up coupons)
    //! The batch, on the request only; a copy of an entry never carries it.
    std::vector<TPlatformCoupon> Coupons;

    //! Every field but the batch.
    TPlatformCoupon Clone() const;
};

class TPlatformCouponJson
{
public:
    //! "PlatformCouponDTO" (recording a use), with "coupons" when the batch is not empty.
    static TJsonValue ToJson(const TPlatformCoupon &coupon);
    //! "PlatformCouponConsumeV2DTO" (the redemption), with "coupons" when the batch is not empty.
    static TJsonValue ToConsumeV2Json(const TPlatformCoupon &coupon);
};

//! The member centre's answer about one coupon.
struct TTicketResult
{
    bool TicketStatus = false;
    //! The answer names "ticketStatus" at all (an answer without it proves nothing).
    bool HasStatus = false;
    std::string TicketType;
    std::string TicketStatusMsg;
    core::TDateTime TicketValidDate;
    core::TDateTime TicketSaleDate;
    core::TDateTime TicketStartDate;
    double TicketValue = 0;
    double TicketSaleValue = 0;
    std::string TicketMsg;
    std::string TicketCode;
    int GrouponType = 0;
    int TimeCount = 0;
    int Count = 0;
    std::string OrderId;
    std::string TicketTypeId;
    bool CouponCancelStatus = false;
    std::string RelateOrderNo;
    std::string UserId;
    std::string OriginalCode;
    std::string Platform;
    //! The texts of the "list" member joined with commas.
    std::string CouponCodes;
    bool HasDetails = false;
    std::vector<TTicketResult> Details;
};

class TTicketJsonResult
{
public:
    //! Null for a nil or non-object value.
    static std::unique_ptr<TTicketResult> FromJson(const TJsonValue *object);
    //! From the reply's "result" (the caller passes GetResult()); null when it is missing.
    static std::unique_ptr<TTicketResult> FromResult(const TJsonValue *result) { return FromJson(result); }
};

//! The check object: systemBookCode, branchNum, grouponType, ticketPrintNum, teamType (texts
//! trimmed, the book code left out when empty).
TJsonValue PlatformCheckRequest(const std::string &bookCode,
                                int branchNum,
                                const std::string &code,
                                const std::string &teamType,
                                int grouponType);

//! The query object: systemBookCode, branchNum, ticketPrintNum, teamType (texts trimmed, the
//! book code left out when empty).
TJsonValue PlatformQueryRequest(const std::string &bookCode,
                                int branchNum,
                                const std::string &code,
                                const std::string &teamType);

} // namespace services::json

namespace services::json {
//! The group-buy type code of a platform name: "Pellow" 1, "口碑" 2, "美团"/"美团到综" 3,
//! "抖音V2"/"抖音" 4, "快手" 5, "支付宝" 6, any other name 1.
int PlatformGrouponType(const std::string &platformName);
} // namespace services::json
