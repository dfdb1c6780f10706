// The shift close joined to the till: the reconciliation screen's close runner and the login's
// automatic close, over the business server, the till's drawer, the bank terminal of a till
// without terminal libraries, the synchronisation, the order snapshot files and the money journal
// the shift's cash paid online is kept in (its resolver registered for the login's one resolve).
#pragma once

#include "checkout/session/CheckoutRegistry.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "reports/shift/ShiftClosePorts.h"

#include <filesystem>
#include <string>

namespace shell {

class TAppContext;
class TShellStartupSteps;
struct TConstValues;

//! The shift close's reading and deleting of the order snapshot files, through their store, and
//! what it names before it goes on: every money operation still open on any road.
class TOrderSnapshotFiles final : public reports::IOrderSnapshots
{
public:
    explicit TOrderSnapshotFiles(const std::filesystem::path &programDir);
    std::string ReadSnapshot(const std::string &orderNo) override;
    void DeleteSnapshot(const std::string &orderNo) override;
    std::string OpenOnlinePaymentsText() override;

private:
    checkout::OrderSnapshotStore m_store;
    std::filesystem::path m_programDir;
};

//! Makes the process's shift close and registers it as the screen's close runner and the
//! login's shift closer.
void WireShiftClose(TShellStartupSteps &steps, TAppContext &context, TConstValues &values);

} // namespace shell
