// The wait for the online payment of the counted cash on the screen: a one-second timer ticks
// the wait with the till's clock while the event loop runs the payment's posted answer.
#pragma once

namespace reports {

class ShiftIncomeWait;

//! Returns once the wait is done (answer or time-out).
void RunShiftIncomeWait(ShiftIncomeWait &wait);

} // namespace reports
