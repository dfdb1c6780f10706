// The one read-back of a record by the till's own number at the member centre and the card
// service: the peer answers the record (held), a null result (it holds none under that number),
// or anything else (an error object answered as a reply, a result code, a record without its
// number), which proves neither and raises ERpcOutcomeUnknown, so that no caller takes it for
// "not held" and posts again (services::ReadBack then answers CannotTell).
#pragma once

#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/RpcOperation.h"

namespace services::rpc {

//! Where the record sits in the reply's result.
enum class ERecordPlace {
    Result, //!< the result itself (the card service)
    Inner,  //!< the result's own "result" (the member centre's wrapping)
};

//! `convert` makes the record of the reply's result once it is known to hold one.
template <typename TOut, typename Convert>
TOut HeldRecordRpc(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params,
                   const char *numberKey, ERecordPlace place, Convert convert)
{
    return RunRpc<TOut>(provider, op, params, [numberKey, place, &convert](const IJsonRpcResult &r) -> TOut {
        const std::shared_ptr<const TJsonValue> reply = r.GetJson();
        const bool errorObject = reply && reply->is_object() && reply->contains("error") && !(*reply)["error"].is_null();
        if (errorObject)
            throw ERpcOutcomeUnknown("查询未返回单据记录");
        const TJsonValue *result = r.GetResult();
        if (!result || result->is_null())
            return nullptr;
        const TJsonValue *record = result;
        if (place == ERecordPlace::Inner) {
            record = result->is_object() && result->contains("result") ? &(*result)["result"] : nullptr;
            if (record && record->is_null())
                return nullptr;
        }
        if (!record || !record->is_object() || !record->contains(numberKey))
            throw ERpcOutcomeUnknown("查询未返回单据记录");
        return convert(result);
    });
}

} // namespace services::rpc
