// The cached lists the sale screen reads as it opens and as its first line is priced. Each is
// cached with no lifetime, so read once, on any thread, they are what the screen then finds:
// a worker that reads them while the cashier is still on the tile page leaves the screen's
// opening only its own work.
#pragma once

#include <functional>

namespace sale {

//! Reads each of those lists into the cache, in the order the screen first asks for them; a
//! list already cached is not read again, and one that cannot be read is logged and left to
//! the screen, which reads it as it always did. `beforePricing` (if given) runs after the
//! lists the opening screen shows, before each of those it reads once shown, for its first
//! line's pricing.
void ReadOpeningLists(const std::function<void()> &beforePricing = nullptr);

} // namespace sale
