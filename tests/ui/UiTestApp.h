// The QApplication the widget tests share (offscreen, CJK font), created on first use.
#pragma once

namespace uitest {

//! Creates the application once per test process.
void EnsureApp();

} // namespace uitest
