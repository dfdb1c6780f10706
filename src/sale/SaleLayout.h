// The sale screen's geometry as plain arithmetic: the touch keyboards' growth on large screens
// and their zoom, and the layout step (line tool buttons, item page buttons, bottom toolbar,
// line panel and grid font, the weighing actions). The view applies what these return.
#pragma once

#include <string>
#include <vector>

namespace sale {

struct TKeyboardGrowth
{
    int Width = 0;
    int Height = 0;
    //! Keys are scaled by KeyW (x and width) and KeyH (y and height).
    double KeyW = 1;
    double KeyH = 1;
};

struct TKeyboardSizing
{
    bool Applies = false;
    TKeyboardGrowth Numeric;
    TKeyboardGrowth Letter;
    TKeyboardGrowth Full;
    TKeyboardGrowth Other;
};

//! The growth of the four keyboards for the screen and the scale section's POS model.
TKeyboardSizing KeyboardSizing(int screenWidth, int screenHeight, const std::string &posModel);

//! A keyboard zoomed by ItemQueryRate: the panel's new size and the key factors.
struct TKeyboardZoom
{
    int PanelWidth = 0;
    int PanelHeight = 0;
    double KeyW = 1;
    double KeyH = 1;
};
//! For a panel of width x height with columns x rows cells and a rate above 0.
TKeyboardZoom ZoomKeyboard(int width, int height, int columns, int rows, int rate);

//! One touch keyboard's panel and its keys, in pixels.
struct TKeyboardGeometry
{
    int Columns = 0;
    int Rows = 0;
    int PanelWidth = 0;
    int PanelHeight = 0;
    int KeyWidth = 0;
    int KeyHeight = 0;
    bool operator==(const TKeyboardGeometry &) const = default;
};
struct TKeyboardLayout
{
    TKeyboardGeometry Numeric;
    TKeyboardGeometry Letter;
    TKeyboardGeometry Full;
    TKeyboardGeometry Other;
};
//! The four keyboards at their design sizes (numeric keys 70 pixels square in 3 x 4, letter keys
//! 50 square in 10 x 3, the full keyboard 10 x 4), grown for the screen and the POS model and
//! then zoomed by ItemQueryRate (0: none). Keys scale with their panel's factors.
TKeyboardLayout LayOutKeyboards(int screenWidth, int screenHeight, const std::string &posModel, int zoomRate);

struct TRect
{
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    bool Visible = true;
    bool operator==(const TRect &) const = default;
};

struct TLayoutInput
{
    int DetailToolHeight = 0;
    int LeftBarHeight = 0;
    int BottomWidth = 0;
    int BarWidth = 0;
    int ScreenWidth = 1024;
    bool LossReport = false;
    int OrderDetailWidth = 0;
    int ActionPageIndex = 0;
    bool ScaleEnabled = false;
    bool ScaleDirectShow = false;
    bool ContinuationWay = false;
    bool AutoCalcAfterWeightItem = false;
};

struct TLayout
{
    //! btnDetail1 to btnDetail9 and the history-price button.
    std::vector<TRect> DetailButtons;
    //! Item page buttons one to five, up and down.
    std::vector<TRect> PageButtons;
    //! btnSP1 to btnSP13.
    std::vector<TRect> BottomButtons;
    int LinePanelWidth = 485;
    int GridFont = 9;
    int GridRowHeight = 35;
    bool ShowCalc = false;
    bool ShowAmountAdd = false;
    bool ShowClearCalc = false;
    bool ShowTare = false;
    //! The scale's continuous weighing switched off (AutoCalcAfterWeightItem off).
    bool ContinuationOff = false;
};

TLayout ArrangeLayout(const TLayoutInput &in);

//! The touch layout's tile sizes and the recognition settings (Config.xml).
struct TTileGridInput
{
    int CategoryFont = 9;
    int CategoryWidth = 0;
    int CategoryHeight = 0;
    int ItemFont = 9;
    int ItemWidth = 0;
    int ItemHeight = 0;
    bool EnableAI = false;
    std::string AIType;
    std::string AIShowType;
};

//! The category and item grids and the recognition row above the tiles.
struct TTileGrids
{
    int CategoryFont = 9;
    int CategoryColumnWidth = 0;
    int CategoryRowHeight = 0;
    //! Two category rows plus 8 pixels, with the recognition row or picture panel added.
    int CategoryPanelHeight = 0;
    bool AiRowVisible = false;
    int AiRowHeight = 0;
    bool AiPicturePanelVisible = false;
    int ItemFont = 9;
    int ItemColumnWidth = 0;
    int ItemRowHeight = 0;
};

TTileGrids ArrangeTileGrids(const TTileGridInput &in);

} // namespace sale
