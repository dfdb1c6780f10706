// The text of the batch script that backed the database up and restored it on the till's
// first platform, kept as a generator of its lines: the steps the executor checks one by one
// are those of this script, and the service staff still read it. It is never written to a file
// nor run.
#pragma once

#include <string>
#include <vector>

namespace shell::dbrepair {

//! The script's 26 lines for the program folder `folder` (ending in "\"), the tenant code
//! `tenant`, today `today` (yyyymmdd), now `now` (yyyymmddHHnnss) and the day seven days before
//! today `weekAgo` (yyyymmdd).
std::vector<std::string> WriteRepairScript(const std::string &folder,
                                           const std::string &tenant,
                                           const std::string &today,
                                           const std::string &now,
                                           const std::string &weekAgo);

} // namespace shell::dbrepair
