// The script that starts the database guardian service as administrator on the Windows tills.
// The Linux till uses the embedded engine and never runs it; the text is kept so that a
// Windows-side tool can be given exactly the script the tills always wrote.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

//! The ten lines of "firebird.BAT", each ending in CR LF.
std::string FirebirdBatText();
//! Writes "firebird.BAT" into the folder unless it exists (a script edited on site is kept);
//! true when it wrote the file.
bool WriteFirebirdBat(const std::filesystem::path &programDir);

} // namespace platform
