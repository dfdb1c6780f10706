// Diagnostic dumps of a data set that could not be stored: readable SQL lines with the values
// written as literals, for a person to read. They are never run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace localdb {

//! A text as an SQL string literal (single quotes doubled), for diagnostic dumps only.
std::string QuoteSqlText(std::string_view text);

//! Writes a diagnostic dump into DumpFolder(), replacing an older one, readable only by the
//! till's user. Returns false when it could not be written; that failure is logged, never
//! raised, so the error that made the dump stays the one the caller sees.
bool WriteFailureDump(const std::string &fileName, const std::string &text);
//! The folder the dumps go to: the log file's folder, else the working folder.
std::filesystem::path DumpFolder();

} // namespace localdb
