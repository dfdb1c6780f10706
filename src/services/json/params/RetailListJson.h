// The tenant's retail lists that the till keeps together with the element's
// own JSON text (payment types, point exchanges, coupon types), the coupon
// barcodes made for printing, the report templates, the synchronisation log
// and the stored objects the till uploads.
//
// The kept text is the element's compact JSON with every non-ASCII character
// as a \u escape, so the local copy carries every member the server sent.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "model/reports.h"
#include "model/settings.h"
#include "services/json/JsonConverter.h"

#include <memory>

namespace services::json {

//! The element as compact JSON with \u escapes.
std::string CompactJsonText(const TJsonValue &element);

class TPosPaymentTypeJson
    : public TTableJsonConverter<TPosPaymentTypeJson, model::TPosPaymentType, model::TPosPaymentTypeArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TPosPointExchangeJson
    : public TTableJsonConverter<TPosPointExchangeJson,
                                 model::TPosPointExchange,
                                 model::TPosPointExchangeArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TCouponTypeTicketJson
    : public TTableJsonConverter<TCouponTypeTicketJson,
                                 model::TCouponTypeTicket,
                                 model::TCouponTypeTicketArray>
{
public:
    //! CouponTypeHand 1 when "noEntryByHand", else 2; CouponTypePoint 1 when "ticketPointValue"
    //! is above 0.0001, else 2; the platform codes from "platformInfos".
    static const TJsonConverterDef &Table();
    //! Copies the non-empty "DY", "KB", "MT", "ZFB" and "KS" of the object's "map" into the
    //! ticket; nothing without a "map" object.
    static void ReadPlatformInfos(model::TCouponTypeTicket &ticket, const TJsonValue *platformInfos);
};

class TTicketStoreJson : public TBaseJsonObject
{
public:
    //! One record per non-empty element of result.list: the element's JSON text without any
    //! double quote or apostrophe, unused, created at the clock's time. Never null.
    static std::unique_ptr<model::TTicketStoreArray> FromJsonListResult(const TJsonValue *reply,
                                                                       const core::IClock &clock);
    static std::unique_ptr<model::TTicketStoreArray> FromJsonListResult(const TJsonValue *reply);
};

class TRetailReportJson
    : public TTableJsonConverter<TRetailReportJson, model::TRetailReport, model::TRetailReportArray>
{
public:
    //! "reportPrintMode" lands in ReportConfig; UpdateTime falls back to CreateTime.
    static const TJsonConverterDef &Table();
};

class TSynchLogJson : public TTableJsonConverter<TSynchLogJson, model::TSynchLog, model::TSynchLogArray>
{
public:
    //! Only where the server left the package and when.
    static const TJsonConverterDef &Table();
};

class TOssObjectJson : public TTableJsonConverter<TOssObjectJson, model::TOssObject, model::TOssObjectArray>
{
public:
    //! Always with "javaClass". The content goes as its text when there is one, otherwise as
    //! the Base64 of the whole stream whatever its position.
    static const TJsonConverterDef &Table();
};

} // namespace services::json
