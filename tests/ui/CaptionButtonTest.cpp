// A key's caption in its slot: whole on one line when it fits, else two lines broken between
// Chinese characters, before a bracket or at a space, the wider line as narrow as it can be;
// the key breaks and joins its caption again as its slot changes.
#include "ui/CaptionButton.h"

#include "UiTestApp.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(CaptionButtonTest, ACaptionTooWideForItsSlotTakesTwoLines)
{
    uitest::EnsureApp();
    const QFontMetrics metrics(QApplication::font());
    const struct
    {
        const char *Caption;
        const char *Shown;
    } cases[] = {
        {"生成内部申请单", "生成内部\n申请单"},
        {"储值卡查询(F2)", "储值卡查询\n(F2)"},
        {"挂单（12）", "挂单\n（12）"},
        {"Query items", "Query\nitems"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"}, // nowhere to break
    };
    for (const auto &c : cases) {
        const QString caption = QString::fromUtf8(c.Caption);
        // the slot just holds the expected lines
        int widest = 0;
        for (const QString &line : QString::fromUtf8(c.Shown).split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        EXPECT_EQ(CaptionInLines(caption, metrics, widest + 8).toStdString(), c.Shown) << c.Caption;
        EXPECT_EQ(CaptionInLines(caption, metrics, 10).count(QLatin1Char('\n')), c.Shown == std::string(c.Caption) ? 0 : 1)
            << c.Caption << ": two lines at most, however narrow";
        EXPECT_EQ(CaptionInLines(caption, metrics, metrics.horizontalAdvance(caption) + 8), caption)
            << c.Caption << ": it fits";
    }
}

TEST(CaptionButtonTest, TheKeyFitsItsCaptionAgainAtEachSize)
{
    uitest::EnsureApp();
    CaptionButton key;
    key.show();
    const QString caption = QString::fromUtf8("生成内部申请单");
    key.resize(key.fontMetrics().horizontalAdvance(caption) + 20, 60);
    key.SetCaption(caption);
    EXPECT_EQ(key.text(), caption);
    key.resize(key.fontMetrics().horizontalAdvance(caption) / 2 + 20, 60);
    EXPECT_EQ(key.text(), QString::fromUtf8("生成内部\n申请单"));
    EXPECT_EQ(key.Caption(), caption);
    key.resize(key.fontMetrics().horizontalAdvance(caption) + 20, 60);
    EXPECT_EQ(key.text(), caption) << "a wider slot joins the lines again";
}

} // namespace
} // namespace ui
