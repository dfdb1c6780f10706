/*
 * Checks that an exception keeps the text shown to the cashier apart from the context added for
 * the log, and that each class reports its own name.
 */
#include "core/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(ExceptionTest, KeepsTheCashiersTextApartFromTheLogContext)
{
    try {
        try {
            throw core::EClientHint("配置文件(Config.xml)出错，请重新配置!");
        } catch (core::Exception &e) {
            e.AddContext("TConfig.Load");
            // A bare throw passes on the same object, so the added context and the derived class
            // both survive.
            throw;
        }
    } catch (const core::Exception &e) {
        EXPECT_STREQ(e.ClassName(), "EClientHint");
        EXPECT_STREQ(e.what(), "配置文件(Config.xml)出错，请重新配置!");
        EXPECT_EQ(e.Describe(), "EClientHint: 配置文件(Config.xml)出错，请重新配置! [TConfig.Load]");
    }
}

TEST(ExceptionTest, EveryClassAnswersItsOwnName)
{
    EXPECT_STREQ(core::Exception("x").ClassName(), "Exception");
    EXPECT_STREQ(core::EConvertError("x").ClassName(), "EConvertError");
    EXPECT_STREQ(core::EReadError("x").ClassName(), "EReadError");
    EXPECT_STREQ(core::EROException("x").ClassName(), "EROException");
    // The name must come from the object's real class even through a base reference.
    const core::Exception &base = core::EAbort("x");
    EXPECT_STREQ(base.ClassName(), "EAbort");
}

} // namespace
