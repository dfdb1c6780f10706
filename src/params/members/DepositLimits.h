// The branch's limits on card deposits as the central servers keep them: the account card's
// money still open for deposits, the unsettled deposits and the unsettled deposits and
// consumptions of the branch.
#pragma once

namespace params {

//! The branch resource "ENABLE_ACCOUNT_CARD" of this branch says "true".
bool IsAccountCardEnabled();
//! What the branch's account card may still take; raises what the server raised.
double ReadCardBranchMoney();
//! The branch's deposits not yet settled. Unlike the other sums this one once counted as 0 when
//! it could not be read, which lifted the limit: it now raises like the others.
double SumUnsettledDeposits();
//! Same as SumUnsettledDeposits.
inline double GetUnsettledDepositSum() { return SumUnsettledDeposits(); }
//! The branch's deposits and consumptions not yet settled; raises what the server raised.
double SumUnsettledCardTotal();

} // namespace params
