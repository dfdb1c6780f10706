// Printed GBK lines compared with a golden file of the test's GOLDEN_DIR (GBK, one line a
// line); with TILL_UPDATE_GOLDEN set the file is written instead.
#pragma once

#include "core/Gbk.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace reporttest {

inline void ExpectGolden(const std::vector<std::string> &lines, const std::string &name)
{
    std::string printed;
    for (const std::string &line : lines)
        printed += line + "\n";
    const std::filesystem::path file = std::filesystem::path(testsupport::InSource(GOLDEN_DIR)) / name;
    if (std::getenv("TILL_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(file, std::ios::binary) << printed;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(core::GbkToUtf8(printed, core::GbkMode::Lenient), core::GbkToUtf8(golden.str(), core::GbkMode::Lenient))
        << name;
    EXPECT_EQ(printed, golden.str()) << "the bytes of " << name;
}

} // namespace reporttest
