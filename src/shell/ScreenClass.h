// The screen classes the main window is laid out for: the nearest supported size of the
// screen the till runs on.
#pragma once

namespace shell {

struct TScreenClass
{
    int Width = 0;
    int Height = 0;
    bool operator==(const TScreenClass &) const = default;
};

//! The layout class of a screen of that size (logs the size).
TScreenClass ChooseScreenClass(int width, int height);

} // namespace shell
