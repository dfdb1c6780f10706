// The QApplication the widget tests share (offscreen, CJK font), created on first use, and the
// picture check every catalogue test runs.
#pragma once

#include <string>

class QString;
class QWidget;

namespace uitest {

//! Creates the application once per test process.
void EnsureApp();

//! Saves the widget as `folder`/`name`.png and fails the running test when the file is empty or
//! a text of the widget comes out empty, as boxes, or without any Chinese text at all.
void ExpectPicture(QWidget &widget, const QString &folder, const std::string &name);

} // namespace uitest
