// The member points at the till: the order calculation asks the member centre's point rule
// (its rounding mode) and maximum multiple through its port, and the card screens' point
// computations ask the calculation's point promotions.
#pragma once

namespace calc {
class TCalcSession;
}

namespace shell {

//! Fills the session's member-centre point ports and registers the point-promotion multiple.
void ConnectMemberPoints(calc::TCalcSession &calculation);

} // namespace shell
