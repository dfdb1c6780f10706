// The built-in SQL scripts of the local database and the splitter that cuts a
// script into the statements the database runs one by one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace localdb {

//! The script compiled in under that name ("mysqlfile": the schema of a new database).
//! Raises core::Exception for a name the program does not carry.
std::string_view BuiltInScript(std::string_view name);

//! Cuts a script at every ";" that stands outside a quoted text, a quoted name and a
//! comment ("/* */" and "--" to the end of the line). Each statement comes back trimmed and
//! without its ";"; stretches that hold only blanks and comments are dropped. A quote or comment
//! left open at the end raises core::Exception, so a broken script never runs half-read.
std::vector<std::string> SplitSqlScript(std::string_view script);

} // namespace localdb
