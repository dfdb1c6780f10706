// The order promotions joined to the till: the cashier's choice dialogs answer the order
// calculation's reward and present questions, and the checkout's order-level kinds are the
// calculation's own.
#pragma once

namespace calc {
class IOrderPromotions;
class TCalcSession;
} // namespace calc
namespace core {
class IPrompt;
}
namespace platform {
class IBeeper;
}
namespace sale {
class ISaleDialogs;
}

namespace shell {

//! Sets the session's reward and present choosers to the touch dialogs, asking through `prompt`,
//! weighing and choosing matrices through `dialogs` and beeping through `beeper` (both may be
//! null). None is owned: they must outlive the session's use of the choosers.
void ConnectPromotionChoosers(calc::TCalcSession &calculation,
                              core::IPrompt &prompt,
                              sale::ISaleDialogs *dialogs,
                              platform::IBeeper *beeper,
                              bool enableBarQuery = false);

//! The program's order-level promotions, one for the process.
calc::IOrderPromotions &ProgramOrderPromotions();

} // namespace shell
