// What the document tests share: fixture files, and the check that a read fails with exactly
// the system's text.
#pragma once

#include "core/Exception.h"
#include "paramdocs/doc/DocReader.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace paramdocstest {

inline std::string Fixture(const std::string &name)
{
    std::ifstream in(testsupport::InSource(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

//! The message of the core::Exception that `read` raises; "" when it raises none.
template <class Read>
std::string ErrorOf(Read &&read)
{
    try {
        read();
    } catch (const core::Exception &error) {
        return error.Text();
    }
    return "";
}

//! The names of an element's element children, in order.
inline std::vector<std::string> ChildNames(pugi::xml_node element)
{
    std::vector<std::string> names;
    for (pugi::xml_node child : paramdocs::ElementChildren(element))
        names.push_back(child.name());
    return names;
}

inline std::string NullVariant(const char *target)
{
    return std::string("Could not convert variant of type (Null) into type (") + target + ")";
}

} // namespace paramdocstest
