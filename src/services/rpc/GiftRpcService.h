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

class IGiftRpcService
{
public:
    virtual ~IGiftRpcService() = default;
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
