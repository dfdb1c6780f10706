// Where the tests find the repository's files and the build's outputs. Targets name them
// relative to the repository root or the build folder (FRONTTILL_BIN "app/FrontTill",
// SCREENSHOT_DIR "tests/ui/screenshots"); the two roots are compiled into one small object,
// so that every other test object is the same in whatever folder the repository was cloned
// into, and the compile cache serves another clone of the same commit.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

//! A file or folder of the build, from its place under the build folder.
std::string InBuild(std::string_view relative);

//! A file or folder of the repository, from its place under the repository root.
std::string InSource(std::string_view relative);

} // namespace testsupport
