// The screenshot harness: renders any widget offscreen with the CJK font to a picture, and
// checks that every text it shows came out as visible glyphs of that font (not empty, not the
// boxes a font without the characters draws). Tests and tools/screenshot use it so that every
// dialog can be looked at without a till.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

//! The family of the CJK font the harness renders with.
inline constexpr const char *kCjkFontFamily = "WenQuanYi Micro Hei";

//! Makes the CJK font the application's font. Needs a QApplication; false when the font is
//! not installed.
bool UseCjkFont();

//! Shows the widget (offscreen in tests), lets it lay out and renders it.
QImage Render(QWidget &widget);
//! Render, then save as PNG; false when the file cannot be written.
bool SavePng(QWidget &widget, const QString &path);

//! Checks every visible label and button text of the widget: each character is in the CJK font
//! and the text paints pixels. Returns the problems found (empty when all is well) and counts
//! the checked texts that hold Chinese characters in `chineseTexts`.
QStringList CheckVisibleText(QWidget &widget, int *chineseTexts = nullptr);

} // namespace ui
