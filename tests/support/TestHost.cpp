#include "support/TestHost.h"

namespace testsupport {

// The cache context only keeps a reference to the cache here; it is not used before the
// member is built.
TestHost::TestHost()
    : services::TNamedCacheContext(Cache)
{}

} // namespace testsupport
