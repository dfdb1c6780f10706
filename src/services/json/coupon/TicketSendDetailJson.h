// The coupon detail (one coupon handed to a customer or used on an order) as the tenant's
// business server and member centre read and write it: the record form and the list-item form,
// which also carries the order money the coupon stood for.
#pragma once

#include "model/promotions.h"
#include "services/json/JsonConverter.h"

#include <cstdint>
#include <memory>
#include <string>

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

    //! The reader of the coupon look-ups: no branch, branch number, action or branch lists.
    static const TJsonConverterDef &BasicTable();
    //! The card server's form: whole numbers as decimal texts, and the order money it was made for.
    static const TJsonConverterDef &CardTable();

    static std::unique_ptr<model::TTicketSendDetail> FromJsonBasic(const TJsonValue *object);
    //! FromJsonBasic of the reply's "result"; null without one.
    static std::unique_ptr<model::TTicketSendDetail> FromResult(const TJsonValue *reply);
    static TJsonValue ToCardJson(const model::TTicketSendDetail &coupon, bool withJavaClass);
    //! The parameter of the card server's coupon upload.
    static TJsonValue ToRequestJson(const std::string &bookCode,
                                    std::int32_t branchNum,
                                    const std::string &terminalId,
                                    const std::string &userCode,
                                    const model::TTicketSendDetailArray &coupons,
                                    bool withJavaClass);
};

} // namespace services::json
