// Goods received from and returned to suppliers, and the suppliers themselves.
#pragma once

#include "model/itemdata.h"
#include "model/logistics.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! A supplier; its purchase date and deadline are read, never written.
class TSupplierJson
    : public TTableJsonConverter<TSupplierJson, model::TSupplier, model::TSupplierArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! One line of a receive order.
class TReceiveOrderDetailJson : public TTableJsonConverter<TReceiveOrderDetailJson,
                                                           model::TReceiveOrderDetail,
                                                           model::TReceiveOrderDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! A receive order; its supplier as a reference object, only for a supplier number.
class TReceiveOrderJson : public TTableJsonConverter<TReceiveOrderJson, model::TReceiveOrder>
{
public:
    static const TJsonConverterDef &Table();
};

//! One line of a return order.
class TReturnOrderDetailJson : public TTableJsonConverter<TReturnOrderDetailJson,
                                                          model::TReturnOrderDetail,
                                                          model::TReturnOrderDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! A return order; its supplier always as a whole supplier object of the number alone.
class TReturnOrderJson : public TTableJsonConverter<TReturnOrderJson, model::TReturnOrder>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
