// The partner chain's card programme behind a loopback port nobody listens on, for the screens
// that read a chain code.
#pragma once

#include "LoopbackCaller.h"
#include "jsonrpc/LoopbackHelpers.h"
#include "params/members/ChainPayCodes.h"
#include "services/rpc/GiftRpcService.h"

namespace cards::testing {

//! Registers the chain's service on a closed port for its lifetime.
class UnreachableChain
{
public:
    UnreachableChain()
    {
        params::RegisterChainCardService([this] { return services::rpc::CoGiftRpcService::Create(m_closed); });
    }
    ~UnreachableChain() { params::RegisterChainCardService(nullptr); }
    UnreachableChain(const UnreachableChain &) = delete;
    UnreachableChain &operator=(const UnreachableChain &) = delete;

private:
    params::testing::LoopbackCaller m_closed{services::testing::ClosedLoopbackPort()};
};

} // namespace cards::testing
