// The download errors in the cashier's words.
#include "sync/DownloadErrors.h"

#include <gtest/gtest.h>

namespace {

// Runs each message through synch::TranslateDownloadError twice, alone and with a prefix, and
// compares both results with the table; a recognised failure drops the prefix, other text keeps it
// in front.
TEST(DownloadErrors, TheTwoKnownFailuresGetTheirOwnTextsAndOthersPassOrTakeThePrefix)
{
    struct Case
    {
        const char *message;
        const char *alone;
        const char *prefixed;
    };
    // The third row holds both known phrases, so the stream error has to win over the memory one.
    // The lower-case row shows that matching heeds case.
    const Case cases[] = {
        {"EReadError: Stream read error at 12",
         "客户端版本过低, 请更新客户端版本",
         "客户端版本过低, 请更新客户端版本"},
        {"Out of memory", "发生内存溢出，请重新启动系统", "发生内存溢出，请重新启动系统"},
        {"Out of memory after Stream read error",
         "客户端版本过低, 请更新客户端版本",
         "客户端版本过低, 请更新客户端版本"},
        {"连接超时", "连接超时", "上传门店班次表时发生错误连接超时"},
        {"stream read error", "stream read error", "上传门店班次表时发生错误stream read error"},
        {"", "", "上传门店班次表时发生错误"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(synch::TranslateDownloadError(c.message), c.alone) << c.message;
        EXPECT_EQ(synch::TranslateDownloadError(c.message, "上传门店班次表时发生错误"), c.prefixed)
            << c.message;
    }
}

} // namespace
