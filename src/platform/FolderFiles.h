// The files at the top of one folder, as the downloads that keep a folder in step with a list
// read it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

//! The regular files of the folder as full paths, sorted by name, their bare names in `names`;
//! the working directory is not touched. core::EInOutError when the folder cannot be read.
std::vector<std::string> ListDirFiles(const std::filesystem::path &folder, std::vector<std::string> &names);

} // namespace platform
