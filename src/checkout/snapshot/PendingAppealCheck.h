// The pending appeal of an order asked through the abnormal-order recovery: the same numbers,
// the same amount checks and the same settlement from the snapshot as at the next online
// settlement and after a restart.
#pragma once

#include "checkout/ports/IPendingAppealCheck.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"

#include <functional>

namespace checkout {

class RecoveryPendingAppeal final : public IPendingAppealCheck
{
public:
    //! `parts` gives the recovery's parts of the moment (the order service may change).
    explicit RecoveryPendingAppeal(std::function<RecoveryParts()> parts);
    PendingAppealOutcome AppealBeforeSettle(const model::TPosOrder &order) override;

private:
    std::function<RecoveryParts()> m_parts;
};

} // namespace checkout
