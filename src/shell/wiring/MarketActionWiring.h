// Where the market actions' rewards join the settlement: the lottery draws and coupons of a
// paid order after it is stored. The coupons go up to the member centre on the job pool.
#pragma once

#include <functional>
#include <string>

namespace checkout {
class AfterCommitServices;
}
namespace core {
class BackgroundJobs;
}

namespace shell {

//! Registers the market-action rewards of a paid order (not repeated: a repeat would grant
//! twice; the recovery asks the cashier to check instead).
void RegisterMarketActionServices(checkout::AfterCommitServices &services,
                                  core::BackgroundJobs &pool,
                                  std::function<std::string()> machineId);

} // namespace shell
