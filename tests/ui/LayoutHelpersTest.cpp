/*
 * Checks the layout helpers on real Qt widgets built in memory and never shown. Each case starts
 * the shared application through EnsureApp before it makes a widget, since Qt needs one for that.
 * It then calls a helper and reads back the geometry, size or palette the helper left behind.
 */
#include "ui/LayoutHelpers.h"

#include "UiTestApp.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(LayoutHelpersTest, AKeyboardScalesEachKeyTruncated)
{
    uitest::EnsureApp();
    QWidget keyboard;
    auto *key = new QPushButton("A", &keyboard);
    key->setGeometry(100, 50, 80, 61);
    // The old size is passed height first: 1024 / 800 and 768 / 600 both give 1.28. The width 80 *
    // 1.28 = 102.4 becomes 102, and 61 * 1.28 = 78.08 becomes 78.
    ScaleTouchKeyboard(&keyboard, 1024, 768, 600, 800);
    EXPECT_EQ(key->geometry(), QRect(128, 64, 102, 78));
    ScaleTouchKeyboard(&keyboard, 1024, 768, 0, 0);
    EXPECT_EQ(key->geometry(), QRect(128, 64, 102, 78)) << "no old size: nothing scaled";
}

TEST(LayoutHelpersTest, PanelsButtonsAndWindowsTakeTheirSizes)
{
    uitest::EnsureApp();
    QWidget panel;
    auto *push = new QPushButton(&panel);
    auto *tool = new QToolButton(&panel);
    // On the stack and declared after its parent, so it is destroyed first and leaves the parent's
    // child list before the panel deletes its children.
    QWidget inner(&panel);
    auto *nested = new QPushButton(&inner);
    nested->resize(10, 10);
    ResizePanelBitBtns(&panel, 90, 40);
    ResizePanelShapeButtons(&panel, 70, 30);
    EXPECT_EQ(push->size(), QSize(90, 40));
    EXPECT_EQ(tool->size(), QSize(70, 30));
    EXPECT_EQ(nested->size(), QSize(10, 10)) << "direct children only";

    QWidget window;
    window.resize(1280, 700);
    // Width and height are limited separately: 1280 is cut to 1024, while 700 is below 768 and
    // stays.
    FitFormToScreen(&window, QSize(1024, 768));
    EXPECT_EQ(window.size(), QSize(1024, 700));

    QWidget frame;
    auto *plain = new QFrame(&frame);
    auto *group = new QGroupBox(&frame);
    // Set beforehand, as a group box is not flat by default and the check below would otherwise
    // hold without the call.
    group->setFlat(true);
    auto *label = new QLabel(&frame);
    FlattenFramePanels(&frame);
    const QColor face = frame.palette().color(QPalette::Button);
    EXPECT_EQ(plain->palette().color(QPalette::Window), face);
    EXPECT_TRUE(plain->autoFillBackground());
    EXPECT_FALSE(group->isFlat());
    // QLabel derives from QFrame, so choosing panels by inheritance alone would catch the label
    // too.
    EXPECT_FALSE(label->autoFillBackground()) << "a label is no panel";
}

} // namespace
} // namespace ui
