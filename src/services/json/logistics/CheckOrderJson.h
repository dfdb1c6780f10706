// The stock-check document and its lines as the business server exchanges them
// ("CheckOrderDTO", "CheckOrderDetailDTO").
#pragma once

#include "model/logistics.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! One counted line. The line number is written only when not 0, the document's number only
//! when it is not blank.
class TCheckOrderDetailJson
    : public TTableJsonConverter<TCheckOrderDetailJson, model::TCheckOrderDetail, model::TCheckOrderDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The document with its lines. The editing user (a non-zero AppUserNum) is written as
//! "appUser" with its name as "checkOrderLastEditor"; reading never sets it.
class TCheckOrderJson
    : public TTableJsonConverter<TCheckOrderJson, model::TCheckOrder, model::TCheckOrderArray>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
