// The bytes this thread has asked the global allocator for since the test binary started:
// tests read it before and after a call to see how much a call allocates as its input grows.
#pragma once

#include <cstddef>

namespace params::testing {

std::size_t AllocatedBytesOnThisThread();

} // namespace params::testing
