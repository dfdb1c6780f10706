// The supervisor's temporary authorisation of the rights check: the touch dialog over the till's
// session, reader, retail POS server and user centre, built afresh for each request.
#pragma once

#include "params/rights/RightsChecks.h"

#include <memory>

class QWidget;

namespace core {
class IPrompt;
}
namespace params {
class TCachedLists;
class TPrivileges;
}

namespace shell {

//! The lists and rights must outlive the authoriser.
std::shared_ptr<params::IAuthorizer>
MakeTempAuthorizer(core::IPrompt &prompt, params::TCachedLists &lists, params::TPrivileges &rights);

} // namespace shell
