// The folder the till keeps its files in: configuration, logs, the local
// database and downloads all live beside the program, as on the shop PCs.
#pragma once

#include <filesystem>

namespace platform {

//! The folder of the running executable, or the folder named by the
//! environment variable FRONTTILL_HOME when it is set (demo runs and tests keep
//! their files out of the build tree that way). Always absolute.
std::filesystem::path ProgramDir();

//! The running executable itself (absolute).
std::filesystem::path ExecutablePath();

} // namespace platform
