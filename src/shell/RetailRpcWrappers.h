// Two one-call wrappers over the retail POS JSON-RPC endpoint that never raise: a failure is
// logged and answers none (or nothing). The replies' "result" members are handed back as JSON
// for the callers' own readers.
#pragma once

#include "services/jsonrpc/RpcOperation.h"

#include <optional>
#include <string>

namespace shell {

//! ConfigurationDeliveryRPC.findV2(book code); none on any error or without a result.
std::optional<services::TJsonValue>
GetDeliveryConfiguration(services::IJsonCallerProvider &provider, const std::string &bookCode);
//! EInvoiceRPC.redFlushing(book code, text); errors are swallowed.
void RequestInvoiceRedFlush(services::IJsonCallerProvider &provider,
                            const std::string &bookCode,
                            const std::string &text);

} // namespace shell
