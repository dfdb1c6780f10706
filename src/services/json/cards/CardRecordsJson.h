// The member-card records the till uploads or reads back: card consumptions and deposits (each
// with its record check text), a member's point changes, card replacements, customer coupon
// deposits and the paid-member card logs. Their lists travel inside the shift upload's bundles
// and the server's last records, so each converter registers its list codec under the bundle
// keys at start-up ("cardConsumes", "cardDeposits", "clientPoints", "custCouponDeposits",
// "vipCardUserLogs"; "cardConsume", "cardDeposit", "replaceCard").
// A consumption's or deposit's money (balances, amounts, points, invoices, gifts) goes out as
// the text "0.00##", never as a JSON number, so that a sum with float noise reaches the centre
// as the amount the cashier saw; it is read from either form.
#pragma once

#include "model/cards.h"
#include "services/json/JsonConverter.h"

#include <string>

namespace services::json {

//! The check text a consumption or deposit carries: the record id without capitals, padded
//! with "0" or cut to 32 characters, is the hexadecimal key; the tenant and the branch number
//! are the text.
std::string RecordCheckText(const std::string &recordId,
                            const std::string &bookCode,
                            int branchNum);

class TCardConsumeJson
    : public TTableJsonConverter<TCardConsumeJson, model::TCardConsume, model::TCardConsumeArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TCardDepositJson
    : public TTableJsonConverter<TCardDepositJson, model::TCardDeposit, model::TCardDepositArray>
{
public:
    //! "customerId" and "reSendFid" are written, never read; "depositRepealed" and
    //! "depositRefundableMoney" are read, never written.
    static const TJsonConverterDef &Table();
};

class TClientPointJson
    : public TTableJsonConverter<TClientPointJson, model::TClientPoint, model::TClientPointArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TReplaceCardJson
    : public TTableJsonConverter<TReplaceCardJson, model::TReplaceCard, model::TReplaceCardArray>
{
public:
    //! The customer name travels only under "repalceCardCustName", as the server spells it.
    static const TJsonConverterDef &Table();
};

//! A card reported lost or found again ("CardRPC.loss", "CardRPC.unloss").
class TCardLossJson
    : public TTableJsonConverter<TCardLossJson, model::TCardLoss, model::TCardLossArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! A card renewal ("CardRPC.relat").
class TRelatCardJson
    : public TTableJsonConverter<TRelatCardJson, model::TRelatCard, model::TRelatCardArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! A card log entry: the business day is read as "shiftTableBizday" and written as
//! "ShiftTableBizday", as the server spells each.
class TCardUserLogJson
    : public TTableJsonConverter<TCardUserLogJson, model::TCardUserLog, model::TCardUserLogArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TCustCouponDepositJson
    : public TTableJsonConverter<TCustCouponDepositJson,
                                 model::TCustCouponDeposit,
                                 model::TCustCouponDepositArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TVipCardUserLogJson
{
public:
    //! The point-of-sale form: numbers as JSON numbers.
    static const TJsonConverterDef &Table();
    //! The card-module form: branch, shift, category, level and state as decimal texts.
    static const TJsonConverterDef &CardTable();

    static TJsonValue ToJson(const model::TVipCardUserLog &log, bool withJavaClass);
    static TJsonValue ToJsonList(const model::TVipCardUserLogArray &logs, bool withJavaClass);
    static TJsonValue ToCardJson(const model::TVipCardUserLog &log, bool withJavaClass);
    //! The one parameter of the member centre's card-log upload.
    static TJsonValue ToUploadRequestJson(const std::string &systemBookCode,
                                          int branchNum,
                                          const std::string &terminalId,
                                          const std::string &userCode,
                                          const model::TVipCardUserLogArray &logs,
                                          bool withJavaClass);
};

} // namespace services::json
