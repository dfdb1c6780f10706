// The coupon detail (one coupon handed to a customer or used on an order) as the tenant's
// business server and member centre read and write it: the record form and the list-item form,
// which also carries the order money the coupon stood for.
#pragma once

#include "model/promotions.h"
#include "services/json/JsonConverter.h"

namespace services::json {

class TTicketSendDetailJson
    : public TTableJsonConverter<TTicketSendDetailJson, model::TTicketSendDetail, model::TTicketSendDetailArray>
{
public:
    //! The record form (written by ToJson, read by FromJson and FromJsonList).
    static const TJsonConverterDef &Table();
    //! The list-item form.
    static const TJsonConverterDef &ListItemTable();
    //! The list object of the coupons in the list-item form.
    static TJsonValue ToJsonList(const model::TTicketSendDetailArray &coupons, bool withJavaClass);
};

} // namespace services::json
