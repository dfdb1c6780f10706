/*
 * Pins how MaskPaymentCode replaces characters with stars, for plain, Chinese and malformed codes.
 */
#include "core/SecretMask.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(SecretMask, CodesShowOnlyTheirLastFourAndAShortCodeNothing)
{
    // Characters count, not bytes: 卡号12345 has seven, hence three stars. A malformed byte counts
    // as one and is starred even among the last four.
    const std::pair<const char *, const char *> cases[] = {
        {"134567890123456789", "**************6789"},
        {"12345", "*2345"},
        {"1234", "****"},
        {"123", "***"},
        {"7", "*"},
        {"", ""},
        {"卡号12345", "***2345"},
        {"会员卡号码", "*员卡号码"},
        {"\xFF"
         "12345",
         "**2345"},
        {"1234\xE4\xB8", "**34**"},
    };
    for (const auto &[code, masked] : cases)
        EXPECT_EQ(core::MaskPaymentCode(code), masked) << code;
}

} // namespace
