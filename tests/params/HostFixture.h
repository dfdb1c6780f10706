// A test host with the real named cache (and the log and RO stub of tests/support), as the
// cached lists and the getters find it through services::Host().
#pragma once

#include "support/TestHost.h"

#include <memory>

namespace params::testing {

inline constexpr const char *kTillBook = "4020";

class HostFixture
{
public:
    ~HostFixture() { services::SetHost(nullptr); }

    //! A fresh host, stored as the process's host.
    testsupport::TestHost &MakeHost()
    {
        services::SetHost(nullptr);
        hostServices = std::make_unique<testsupport::TestHost>();
        services::SetHost(hostServices.get());
        return *hostServices;
    }

    std::unique_ptr<testsupport::TestHost> hostServices;
};

} // namespace params::testing
