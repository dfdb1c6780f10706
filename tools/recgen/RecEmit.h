// Turns a checked schema into C++: per family one header (the classes) and one
// source (their field tables, constant-initialised, and the accessors). The
// classes hold only typed members; copying, reading, writing and dumping walk
// the tables in the runtime, so the output grows by a table row per field and
// compiles quickly even for families of hundreds of records.
#pragma once

#include "recgen/RecSchema.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace recgen {

struct GeneratedFile
{
    //! Relative to the output folder: "model/state.h".
    std::string path;
    std::string content;
};

//! The header and the source of one family of a schema without errors.
std::vector<GeneratedFile> EmitFamily(const Schema &schema, std::size_t family);
//! Every family's pair, in the order of the families.
std::vector<GeneratedFile> EmitAll(const Schema &schema);

//! Replaces file with content unless it already holds exactly that, so that an
//! unchanged family does not rebuild; creates missing folders. Returns whether
//! it wrote. Throws std::runtime_error when the file cannot be written.
bool WriteIfChanged(const std::filesystem::path &file, std::string_view content);

//! The command line: recgen --out <dir> <schema.rec>... Prints errors as
//! "file:line: message" to err and returns 1 without writing anything; 0 on
//! success.
int RunRecgen(const std::vector<std::string> &args, std::ostream &err);

} // namespace recgen
