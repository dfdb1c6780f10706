// The check that a text shown to the cashier is the till's own: the transport's and the
// engine's words are English, the till's are not, so a shown text carries no Latin letter.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace testsupport {

//! The shown text starts with `start` (when given) and carries no Latin letter.
inline void ExpectTillsWordsOnly(const std::string &shown, const std::string &start = {})
{
    EXPECT_FALSE(shown.empty());
    if (!start.empty())
        EXPECT_EQ(shown.rfind(start, 0), 0u) << shown;
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }))
        << "no transport words reach the cashier: " << shown;
}

} // namespace testsupport
