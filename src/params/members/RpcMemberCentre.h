// The member centre the till's member reads use: the member-service client's look-ups on the
// host's CRM caller. The customer-only flag of the reads is passed on as the join-group flag.
#pragma once

#include "params/members/MemberCentre.h"

#include <memory>

namespace services {
class IJsonCallerProvider;
}

namespace params {

//! A member centre over the host's callers.
std::shared_ptr<IMemberCentre> CreateRpcMemberCentre();
//! A member centre over the given callers (they must outlive it).
std::shared_ptr<IMemberCentre> CreateRpcMemberCentre(services::IJsonCallerProvider &provider);

//! Registers CreateRpcMemberCentre as the process's member centre; the second withdraws it.
void RegisterRpcMemberCentre();
void UnregisterRpcMemberCentre();

} // namespace params
