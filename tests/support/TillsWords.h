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

//! Whether the text holds a Latin word (four letters or more in a row): the transport's or the
//! engine's English, where the text may name codes such as a coupon's "MT0000000001".
inline bool HasLatinWord(const std::string &text)
{
    int run = 0;
    for (const char c : text) {
        run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
        if (run >= 4)
            return true;
    }
    return false;
}

} // namespace testsupport
