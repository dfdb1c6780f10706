// The grid-settings service of the fake central server on its binary endpoint: one list of grid
// column settings per tenant and branch, as the tills send it with SaveOrUpdate and read it with
// Load. A failure mode makes the calls answer a server error, for the tills' error paths.
#pragma once

#include "model/settings.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace fakecenter {

class BinaryEndpoint;

class GridSettingsService
{
public:
    //! Serves GridCustomSettingService.Load and SaveOrUpdate on the endpoint.
    explicit GridSettingsService(BinaryEndpoint &endpoint);

    //! A copy of the stored list of the branch; null when the branch never stored one (Load
    //! then answers nil, as the server does).
    std::unique_ptr<model::TGridCustomSettingArray> Stored(const std::string &book, int branch) const;
    void Store(const std::string &book, int branch, const model::TGridCustomSettingArray &list);
    //! Every following call answers a server error with this message (empty: calls work again).
    void FailWith(std::string message);
    int Loads() const;
    int Saves() const;

private:
    mutable std::mutex m_lock;
    std::map<std::pair<std::string, int>, std::unique_ptr<model::TGridCustomSettingArray>> m_lists;
    std::string m_failure;
    int m_loads = 0;
    int m_saves = 0;
};

} // namespace fakecenter
