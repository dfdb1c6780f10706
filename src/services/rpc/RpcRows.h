// What the JSON-RPC clients of the synchronisation, upload and member services share: the
// rows of their operations, the guard that adds lines of its own to the failure log, and the
// diagnostic file a bulk download leaves when its reply was not JSON.
#pragma once

#include "services/jsonrpc/RpcOperation.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace services::rpc {

//! A row on the given caller with the failure handling Raise.
TRpcOperation Row(TJsonCallerKind caller,
                  std::string method,
                  std::string label,
                  std::optional<int> timeout,
                  std::optional<int> putBack);

//! The reply of a call that was not JSON, kept as `fileName` in the log folder: at most 1 MB
//! (cut with a marker), readable by the till's user only, written whole or not at all.
//! Nothing is written while the log has no folder.
void WriteReplyDiagnostic(std::string_view fileName, const std::string &reply);

//! The hook of a bulk download: the diagnostic file when the caller had a reply at all, then
//! `logPrefix` with the reply status.
std::function<void(const TJsonCallOutcome &)> KeepBadReply(std::string fileName,
                                                           std::string logPrefix);

//! Runs a row in the frame's guard with lines of its own: on failure it logs the row's label,
//! the text and `lineSuffix()`, then whatever `moreLines` logs, and raises the translated text.
void RunGuarded(IJsonCallerProvider &provider,
                const TRpcOperation &operation,
                const TRpcParams &params,
                const TRpcReader &read,
                const std::function<std::string()> &lineSuffix,
                const std::function<void()> &moreLines);

//! The JSON text of a value, indented, with every character outside ASCII as \u escapes.
std::string IndentedAscii(const TJsonValue &value);

//! A provider over the process's host (the main window), owned by a client made without one.
std::unique_ptr<IJsonCallerProvider> HostCallerProvider();

} // namespace services::rpc
