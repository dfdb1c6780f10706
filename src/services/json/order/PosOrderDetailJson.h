// Order lines: the plain form of the inventory services, the refund form of
// coupon reversals, the server's coupon lines, and the two upload forms of a
// settled sale (item lines and coupon lines).
#pragma once

#include "core/TDateTime.h"
#include "model/sales.h"
#include "services/json/JsonConverter.h"

#include <memory>
#include <string_view>

namespace services::json {

class TPosOrderDetailJson
    : public TTableJsonConverter<TPosOrderDetailJson,
                                 model::TPosOrderDetail,
                                 model::TPosOrderDetailArray>
{
public:
    //! ToJson and FromJson.
    static const TJsonConverterDef &Table();
    //! The reader of the server's coupon lines.
    static const TJsonConverterDef &CouponTable();
    static const TJsonConverterDef &UploadTable();
    static const TJsonConverterDef &CouponUploadTable();

    //! The plain form with "javaClass" after "itemNum", without "specNum", "transactionNo" and
    //! kit lines, and the refund's branch and order number at the end.
    static TJsonValue ToRefundJson(const model::TPosOrderDetail &line,
                                   std::string_view refundOrderNo,
                                   int refundBranchNum);
    static TJsonValue ToRefundJsonList(const model::TPosOrderDetailArray &lines,
                                       std::string_view refundOrderNo,
                                       int refundBranchNum);

    //! A coupon line of the server. Its unit price is payment money / amount; an amount within
    //! 1e-9 of zero gives prices of 0 and a WARN line naming the order and `lineNumber`.
    static std::unique_ptr<model::TPosOrderDetail> FromCouponJson(const TJsonValue *object,
                                                                  int lineNumber = 0);
    //! The coupon lines of a list object, numbered by their place for the WARN line.
    static std::unique_ptr<model::TPosOrderDetailArray> FromCouponJsonList(
        const TJsonValue *listObject);

    //! The upload form of an item line. A line whose coupon channel is 0 gets the channel its
    //! memo names, and keeps it.
    static TJsonValue ToUploadJson(model::TPosOrderDetail &line, bool withJavaClass);
    //! The item lines ("商品项目") of the sale, in upload form.
    static TJsonValue ToUploadJsonList(model::TPosOrderDetailArray &lines, bool withJavaClass);
    //! The upload form of a coupon or other non-item line ("javaClass" always); a coupon date
    //! of 0 goes up as the clock's time. Derives the coupon channel as ToUploadJson does.
    static TJsonValue ToCouponUploadJson(model::TPosOrderDetail &line,
                                         int shiftTableNum,
                                         const core::IClock &clock);
    //! The lines that are neither item lines nor cancelled, nor "抖音V2" coupons already
    //! verified on the platform (coupon state above 0).
    static TJsonValue ToCouponUploadJsonList(model::TPosOrderDetailArray &lines,
                                             int shiftTableNum,
                                             const core::IClock &clock);
};

//! The channel that verified a coupon, named by the line's memo: 口碑 2, 美团 3, 抖音 4,
//! 快手 5, 支付宝 6, otherwise 1.
int CouponChannelFromMemo(std::string_view memo);

} // namespace services::json
