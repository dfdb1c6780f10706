// The local client point service: the movements still to be uploaded, their marks once
// uploaded, and the point rows downloaded from the server.
#pragma once

#include "core/TDateTime.h"
#include "services/points.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

//! The dump file of a failed point download (in the log folder).
inline constexpr const char *kPointDumpFile = "POINT_Exception.SQL";

class TLocalClientPointService final : public services::TLocalClientPointServiceBase
{
public:
    explicit TLocalClientPointService(TShopDBPool *pool = nullptr,
                                      std::shared_ptr<const core::IClock> clock = nullptr,
                                      std::string machineId = {});

    static const char *ClassName() { return "TLocalClientPointService"; }

    std::unique_ptr<model::TClientPointArray> FindUploadData(const std::string &ASystemBookCode,
                                                             std::int32_t ABranchNum) override;
    //! Marks every movement synchronised, in one transaction.
    void UpdateTranFlag(const model::TClientPointArray *AClientPoints) override;
    //! Per element: the card user's synchronised rows replaced by the element (a new key,
    //! synchronised); one log entry per element; one commit.
    std::unique_ptr<model::TPointSyncLogArray> SynchronizeArray(const model::TClientPointArray *ClientPointList,
                                                                std::int32_t ABranchNum) override;

private:
    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
    std::string m_machineId;
};

} // namespace localdb
