// Transfer-out and transfer-in documents between branches. Both documents always
// carry their class; their lines always go out with theirs.
#pragma once

#include "model/logistics.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! One transfer-out line; its list writes every line with the hint.
class TOutOrderDetailJson : public TTableJsonConverter<TOutOrderDetailJson,
                                                       model::TOutOrderDetail,
                                                       model::TOutOrderDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The transfer-out document; a document without a number or storehouse leaves those keys out.
class TTransferOutOrderJson : public TTableJsonConverter<TTransferOutOrderJson,
                                                         model::TTransferOutOrder,
                                                         model::TTransferOutOrderArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! One transfer-in line; its list writes every line with the hint.
class TInOrderDetailJson : public TTableJsonConverter<TInOrderDetailJson,
                                                      model::TInOrderDetail,
                                                      model::TInOrderDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The transfer-in document.
class TTransferInOrderJson
    : public TTableJsonConverter<TTransferInOrderJson, model::TTransferInOrder>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
