// Qt Widgets run offscreen and draw Chinese text with the installed CJK font.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace {

TEST(QtSmokeTest, RendersAWidgetWithChineseTextOffscreen)
{
    int argc = 1;
    char name[] = "test_smoke";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    QLabel label(QString::fromUtf8("零售前台收银"));
    label.resize(240, 60);
    label.setStyleSheet("background: white; color: black; font-size: 24px;");
    label.show();
    const QPixmap pixmap = label.grab();
    ASSERT_FALSE(pixmap.isNull());

    // Something other than the white background was drawn: the glyphs exist.
    const QImage image = pixmap.toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    EXPECT_GT(dark, 50);

    testsupport::TempDir dir;
    EXPECT_TRUE(pixmap.save(QString::fromStdString((dir / "label.png").string())));
}

} // namespace
