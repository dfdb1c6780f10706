// The build's template database: a database made from the schema script and brought
// through every upgrade step, with no tenant. A fresh till copies it in place of making
// its own, which would run the same steps to the same result; the till's upgrade check
// then runs only the steps the template left open (those that test the tenant, and those
// of builds newer than the template).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace soci {
class session;
}

namespace localdb {

//! User tables and domains of a fully upgraded database.
inline constexpr int kUpgradedTables = 180;
inline constexpr int kUpgradedDomains = 51;

//! What is wrong with a template database: the table and domain counts, a step that is
//! not recorded, a step that tests the tenant and is recorded, an id that is no step.
//! Empty when it is sound.
std::vector<std::string> CheckTemplateDatabase(soci::session &session);

//! Makes the template in `workDir` (which must exist and be empty, on the file system of
//! `output`) and renames it to `output`, replacing an older one; the engine's log lines go
//! where core logging points. Raises core::Exception with what went wrong; `output` is then
//! left as it was.
void MakeTemplateDatabase(const std::filesystem::path &workDir,
                          const std::filesystem::path &output);

} // namespace localdb
