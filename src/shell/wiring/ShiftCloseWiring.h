// The shift close joined to the till: the reconciliation screen's close runner and the login's
// automatic close, over the business server, the till's drawer, the bank terminal of a till
// without terminal libraries, the synchronisation and the order snapshot files. The online
// payment channels, the card re-debit and the shift income are not on this till yet: their
// ports answer with their failure, so the close takes its failure path.
#pragma once

#include "reports/shift/ShiftClosePorts.h"

#include <filesystem>
#include <string>

namespace shell {

class TAppContext;
class TShellStartupSteps;
struct TConstValues;

//! The snapshot files of unfinished sales in PosOrders/ of the program folder, one
//! "<order number>.json" each; an order number that is not a plain key names no file.
class TOrderSnapshotFiles final : public reports::IOrderSnapshots
{
public:
    explicit TOrderSnapshotFiles(std::filesystem::path programDir);
    std::string ReadSnapshot(const std::string &orderNo) override;
    void DeleteSnapshot(const std::string &orderNo) override;

private:
    std::filesystem::path File(const std::string &orderNo) const;
    std::filesystem::path m_dir;
};

//! Makes the process's shift close and registers it as the screen's close runner and the
//! login's shift closer.
void WireShiftClose(TShellStartupSteps &steps, TAppContext &context, TConstValues &values);

} // namespace shell
