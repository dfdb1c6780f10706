// The partner chain's card programme behind a loopback port nobody listens on, for the screens
// that read a chain code, and the check that what such a screen shows is the till's own words.
#pragma once

#include "LoopbackCaller.h"
#include "jsonrpc/LoopbackHelpers.h"
#include "params/members/ChainPayCodes.h"
#include "services/rpc/GiftRpcService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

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

//! The shown text starts with the till's refusal and carries no Latin letter (the transport's
//! and the engine's words are English; the till's are not).
inline void ExpectTillsWordsOnly(const std::string &shown, const std::string &start)
{
    EXPECT_EQ(shown.rfind(start, 0), 0u) << shown;
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }))
        << "no transport words reach the cashier: " << shown;
}

} // namespace cards::testing
