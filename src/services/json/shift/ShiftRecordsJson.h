// Records a till makes during a shift and sends up, and the clients it reads:
// operation logs, coupon sends, member-card balance changes and clients.
#pragma once

#include "model/cards.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "services/json/JsonConverter.h"

#include <string>
#include <string_view>

namespace services::json {

//! The log's prices and money go up as texts with two decimals and its amount with four;
//! a value above 1,000,000,000 goes up as "-1".
class TRetailPosLogJson
    : public TTableJsonConverter<TRetailPosLogJson, model::TRetailPosLog, model::TRetailPosLogArray>
{
public:
    static const TJsonConverterDef &Table();
    static const TJsonConverterDef &UploadTable();
    static TJsonValue ToUploadJson(const model::TRetailPosLog &log, bool withJavaClass);
    //! The batch upload request. An empty machine or business day and a shift number of 0
    //! are taken from the first log that has one.
    static TJsonValue ToRequestJson(std::string_view systemBookCode,
                                    int branchNum,
                                    std::string_view terminalId,
                                    std::string_view appUserCode,
                                    std::string_view bizday,
                                    int shiftNum,
                                    std::string_view machine,
                                    const model::TRetailPosLogArray &logs,
                                    bool withJavaClass);
};

//! A log amount text: "-1" above 1,000,000,000, else the value with `decimals` decimals.
std::string LogAmountText(double value, int decimals);

//! Coupon sends. The coupons of a send go up through the coupon converter registered for
//! "ticketSendDetails"; until one is, a send that holds coupons is refused.
class TTicketSendJson
    : public TTableJsonConverter<TTicketSendJson, model::TTicketSend, model::TTicketSendArray>
{
public:
    static const TJsonConverterDef &Table();
    static const TJsonConverterDef &RequestItemTable();
    //! The send as an element of the ticket-send request: "branchNum" as a text, no coupons.
    static TJsonValue ToRequestItemJson(const model::TTicketSend &send, bool withJavaClass);
    static TJsonValue ToRequestJson(std::string_view systemBookCode,
                                    int branchNum,
                                    std::string_view terminalId,
                                    std::string_view userCode,
                                    const model::TTicketSendArray &sends,
                                    bool withJavaClass);
};

class TCardChangeJson
    : public TTableJsonConverter<TCardChangeJson, model::TCardChange, model::TCardChangeArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! Read only. The client's password is marked secret in its record, so dumps star it.
class TPosClientJson
    : public TTableJsonConverter<TPosClientJson, model::TPosClient, model::TPosClientArray>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
