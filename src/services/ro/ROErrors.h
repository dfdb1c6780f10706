// The errors of remote calls that are not server errors.
#pragma once

#include "core/Exception.h"

namespace services {

using core::Exception;

//! The request never got a usable answer: no connection, a time-out, an HTTP
//! status other than 2xx. The texts carry the markers the till's network
//! wording looks for ("Socket Error", "Read timed out.", the HTTP status line).
TILL_DECLARE_EXCEPTION(EROTransportError, Exception);

//! What a call raises when the server said the till is too old to talk to and
//! the message's server-exception hook took that error over: the call must
//! still fail, never look as if it had worked.
TILL_DECLARE_EXCEPTION(EClientTooOld, Exception);

inline constexpr const char *kClientTooOldText = "客户端版本过低, 请更新客户端版本！";

//! The module every request of the till names.
inline constexpr const char *kAppModuleName = "QorRetailAppModule";

//! Raises the refusal of a local service operation that the till does not carry
//! out locally: the class name followed by "接口尚未实现！".
[[noreturn]] void RaiseNotImplemented(const char *className);

} // namespace services
