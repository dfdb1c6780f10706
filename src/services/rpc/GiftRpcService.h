// The till's client of the partner platform (channel 102): the point deduction of a partner
// card programme against an order and its refund, and the upload of a box-mode sale to the
// payment platform's device service. The background jobs and the box report call them; a
// failure is logged with the method's label and the platform's code and message and raised.
#pragma once

#include "model/memberdto.h"
#include "services/json/paybox/IotOrderJson.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace services::rpc {

//! The card programme of the payment platform ("app_id", "provider_id", "template_id",
//! "extemplate_id").
struct TBpCardJson
{
    std::string AppId;
    std::string ProviderId;
    std::string TemplateId;
    std::string ExtemplateId;

    static TBpCardJson FromJson(const TJsonValue &value);
    TJsonValue ToJson() const;
};

//! Who takes or gives back gold beans (金豆), as both requests carry it: "buyer_id",
//! "shop_name", "shop_code", "user_code", "shift_table_biz_day", "order_id".
struct TJdShopKeys
{
    std::string BuyerId;
    std::string ShopName;
    std::string ShopCode;
    std::string UserCode;
    std::string ShiftTableBizDay;
    std::string OrderId;

    void WriteTo(TJsonValue &object) const;
};

//! A gold-bean payment of an order: "pay_integral" and the shop keys.
struct TJdCardPayResponse : TJdShopKeys
{
    double PayIntegral = 0;

    TJsonValue ToJson() const;
};

//! The refund of a gold-bean payment: "change_integral", the shop keys ("order_id" the
//! refunded sale) and "return_no" (the refund order).
struct TJdCardRefundResponse : TJdShopKeys
{
    double ChangeIntegral = 0;
    std::string ReturnNo;

    TJsonValue ToJson() const;
};

//! What a point deduction may take: "deduction_able", "deduction_money", "deduction_point",
//! "order_no", "message".
struct TVqbPointResponse
{
    bool DeductionAble = false;
    double DeductionMoney = 0;
    double DeductionPoint = 0;
    std::string OrderNo;
    std::string Message;

    static TVqbPointResponse FromJson(const TJsonValue &value);
};

class IGiftRpcService
{
public:
    virtual ~IGiftRpcService() = default;
    //! Pays the request's gold beans; `reference` becomes the platform's bill number, or
    //! "error" after any failure ("金豆消费失败<code>: <message>" when the platform refuses).
    virtual void PayJinDou(const std::string &bookCode, const TJdCardPayResponse &payment, std::string &reference) = 0;
    //! Refunds gold beans; `reference` as for PayJinDou ("金豆退款失败<code>: <message>").
    virtual void RefundJinDou(const std::string &bookCode, const TJdCardRefundResponse &refund,
                              std::string &reference) = 0;
    //! The pre-check of a point deduction: what it may take, or null when the platform says
    //! it may not (nothing raised then).
    virtual std::unique_ptr<TVqbPointResponse> Qualifications(const std::string &bookCode,
                                                              const model::TVqdPointRequest &request) = 0;
    //! Deducts the request's money in points; raises "积分抵扣失败<code>: <message>" when the
    //! platform says it did not.
    virtual void PayPointV2(const std::string &bookCode, const model::TVqdPointRequest &request) = 0;
    //! Refunds a deduction. `status` becomes "error" after any failure and stays as given on
    //! success.
    virtual void RefundPointV2(const std::string &bookCode, const model::TVqdPointRequest &request,
                               std::string &status) = 0;
    //! Uploads the order to the payment platform's device service; the reply is only logged.
    virtual void IotOrder(const std::string &bookCode, const json::paybox::TIotOrder &order) = 0;
    //! The tenant's card-programme settings; null when the platform answers a code other than
    //! 0. A reply without a result raises.
    virtual std::unique_ptr<TBpCardJson> FindCardParam(const std::string &bookCode) = 0;
};

namespace CoGiftRpcService {
std::unique_ptr<IGiftRpcService> Create();
std::unique_ptr<IGiftRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoGiftRpcService

} // namespace services::rpc
