// A library opened on its first use: its functions are the library's own, and a library or a
// function the machine lacks is a clear error naming it, asked again at the next use.
#include "platform/LazyLibrary.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

namespace platform {
namespace {

TEST(LazyLibraryTest, AFunctionIsTheLibrarysOwnOpenedOnItsFirstUse)
{
    TLazyLibrary zlib("libz.so.1");
    const auto version = zlib.Resolve<decltype(::zlibVersion)>("zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), ZLIB_VERSION);
    // many threads asking at once all get the same entry
    std::vector<std::thread> askers;
    std::vector<decltype(&::crc32)> got(8, nullptr);
    for (std::size_t i = 0; i < got.size(); ++i)
        askers.emplace_back([&, i] { got[i] = zlib.Resolve<decltype(::crc32)>("crc32"); });
    for (std::thread &asker : askers)
        asker.join();
    for (const auto crc : got) {
        ASSERT_NE(crc, nullptr);
        EXPECT_EQ(crc(0, reinterpret_cast<const Bytef *>("abc"), 3), 0x352441c2u);
    }
}

TEST(LazyLibraryTest, WhatTheMachineLacksIsAnErrorNamingIt)
{
    struct TCase
    {
        const char *Library;
        const char *Function;
        std::vector<std::string> Named;
    };
    for (const TCase &c :
         {TCase{"libnot-a-library-here.so.7", "anything", {"libnot-a-library-here.so.7"}},
          TCase{"libz.so.1",
                "no_such_function_in_zlib",
                {"libz.so.1", "no_such_function_in_zlib"}}}) {
        TLazyLibrary library(c.Library);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                (void)library.Resolve<void()>(c.Function);
                ADD_FAILURE() << c.Library << " " << c.Function << ": no error";
            } catch (const core::Exception &e) {
                for (const std::string &name : c.Named)
                    EXPECT_NE(e.Text().find(name), std::string::npos) << e.Text();
            }
        }
    }
}

struct TZlibTable
{
    TLazyLibrary Library{"libz.so.1"};
    TILL_LAZY_FUNCTION(zlibVersion);
    TILL_LAZY_FUNCTION(crc32);
};

struct TMissingTable
{
    TLazyLibrary Library{"libnot-a-library-here.so.7"};
    TILL_LAZY_FUNCTION(zlibVersion);
};

TEST(LazyLibraryTest, ATableIsMadeOnceForEveryThreadAndAskedAgainAfterAFailure)
{
    std::vector<std::thread> askers;
    std::vector<const TZlibTable *> got(8, nullptr);
    for (std::size_t i = 0; i < got.size(); ++i)
        askers.emplace_back([&, i] { got[i] = &LazyTable<TZlibTable>(); });
    for (std::thread &asker : askers)
        asker.join();
    for (const TZlibTable *table : got)
        EXPECT_EQ(table, &LazyTable<TZlibTable>());
    EXPECT_STREQ(LazyTable<TZlibTable>().zlibVersion(), ZLIB_VERSION);
    EXPECT_EQ(LazyTable<TZlibTable>().crc32(0, reinterpret_cast<const Bytef *>("abc"), 3),
              0x352441c2u);
    // a failure is not kept: every call tries the library again and says why it cannot
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW((void)LazyTable<TMissingTable>(), core::Exception) << attempt;
}

TEST(LazyLibraryTest, ATableOrNullIsNullForWhatTheMachineLacks)
{
    ASSERT_EQ(LazyTableOrNull<TZlibTable>(), &LazyTable<TZlibTable>());
    EXPECT_STREQ(LazyTableOrNull<TZlibTable>()->zlibVersion(), ZLIB_VERSION);
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(LazyTableOrNull<TMissingTable>(), nullptr) << attempt;
}

} // namespace
} // namespace platform
