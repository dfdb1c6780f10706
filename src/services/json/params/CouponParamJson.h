// The small JSON texts the back office keeps in parameter documents and table
// columns: a coupon type's parameters, a payment type's parameters, a point
// exchange's goods and the platform code maps of a coupon. Readers of a text
// give null when it is not JSON; readers of a list or map give a new array,
// never null.
#pragma once

#include "model/cards.h"
#include "model/itemdata.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "services/json/JsonConverter.h"

#include <memory>
#include <string_view>

namespace services::json {

class TTicketParamJson : public TTableJsonConverter<TTicketParamJson, model::TTicketParam>
{
public:
    static const TJsonConverterDef &Table();
    //! A coupon type: TicketAmount 1, the keys in the order of the back office's form, then the
    //! rules of the discount coupon (limit and rate change places) and of the shopping voucher
    //! (the daily limit is the coupon's daily consumption limit). Null for nil.
    using TTableJsonConverter::FromJson;
    using TTableJsonConverter::FromJsonText;
};

class TPlatformJson
{
public:
    TPlatformJson() = delete;
    //! The non-empty codes of the object's "map" in the fixed order DY, KB, MT, ZFB, KS.
    static std::unique_ptr<model::TObjectMapArray> FromJson(const TJsonValue *object);
};

class TPosPaymentTypeParamJson
    : public TTableJsonConverter<TPosPaymentTypeParamJson, model::TPosPaymentTypeParam>
{
public:
    static const TJsonConverterDef &Table();
    //! Without "paymentTypeSequence" the sequence is 999 and sorting off; the cash drawer opens
    //! when "enableEjectCashBox" is given at all; other expenses are allowed unless said.
    using TTableJsonConverter::FromJsonText;
};

class TPointExchangeJson : public TTableJsonConverter<TPointExchangeJson, model::TPointExchange>
{
public:
    static const TJsonConverterDef &Table();
    using TTableJsonConverter::FromJsonText;
};

} // namespace services::json
