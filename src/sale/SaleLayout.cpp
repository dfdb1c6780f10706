/*
 * Computes pixel sizes and visibility for the sale screen from plain numbers and settings, without
 * touching a control or keeping state. LayOutKeyboards combines KeyboardSizing and ZoomKeyboard,
 * growing each keyboard for the screen first and zooming the grown result. ArrangeLayout and
 * ArrangeTileGrids stand apart and each turn one input struct into one result.
 */
#include "sale/SaleLayout.h"

#include <algorithm>
#include <cmath>

namespace sale {

namespace {

TKeyboardGrowth Grow(int w, int h, double kw, double kh)
{
    return {w, h, kw, kh};
}

} // namespace

// Picks the first matching size class, so 1920 x 900 takes the 1920 row. A 1600 x 900 screen grows
// only for a listed model.
TKeyboardSizing KeyboardSizing(int width, int height, const std::string &model)
{
    TKeyboardSizing sizing;
    const bool listed = model == "ZEZUDAZI_ZUV" || model == "DEDIRAZO" || model == "DERUV_U12" || model == "LONGFLY_C6";
    sizing.Applies = listed || width == 1920 || height == 1080 || (width == 1646 && height == 1029) ||
                     (width == 1536 && height == 864);
    if (!sizing.Applies)
        return sizing;
    if (width == 1920 || height == 1080) {
        sizing.Numeric = Grow(120, 160, 110.0 / 70, 110.0 / 70);
        // Panel growth matches key growth: ten keys going from 50 to 110 wide add 600, three rows
        // going from 50 to 100 add 150. The decimal point keeps 110.0 / 50 from being an integer
        // division.
        sizing.Letter = Grow(600, 150, 110.0 / 50, 100.0 / 50);
        sizing.Full = Grow(600, 202, 110.0 / 50, 100.0 / 50);
        sizing.Other = Grow(600, 150, 110.0 / 50, 100.0 / 50);
    } else if (width == 1600 || height == 900 || (width == 1646 && height == 1029) || (width == 1536 && height == 864)) {
        sizing.Numeric = Grow(60, 80, 90.0 / 70, 90.0 / 70);
        sizing.Letter = Grow(400, 90, 90.0 / 50, 80.0 / 50);
        sizing.Full = Grow(400, 122, 90.0 / 50, 80.0 / 50);
        sizing.Other = Grow(400, 90, 90.0 / 50, 80.0 / 50);
    } else if ((model == "LONGFLY_C6" && width == 1366 && height == 768) ||
               (model != "LONGFLY_C6" && (width == 1366 || height == 768))) {
        sizing.Numeric = Grow(60, 80, 90.0 / 70, 90.0 / 70);
        sizing.Letter = Grow(300, 60, 80.0 / 50, 70.0 / 50);
        sizing.Full = Grow(300, 82, 80.0 / 50, 70.0 / 50);
        sizing.Other = Grow(300, 60, 80.0 / 50, 70.0 / 50);
    } else {
        // Reached by a listed model on a screen of no known size; clearing the flag keeps the
        // design sizes.
        sizing.Applies = false;
    }
    return sizing;
}

// Rounds each cell down to whole pixels and rebuilds the panel from the cells, so no strip is left
// over. At rate 50, a height of 402 with 4 rows gives cells of 150 and a panel of 600.
TKeyboardZoom ZoomKeyboard(int width, int height, int columns, int rows, int rate)
{
    TKeyboardZoom zoom;
    zoom.PanelWidth = width;
    zoom.PanelHeight = height;
    if (rate <= 0 || columns <= 0 || rows <= 0)
        return zoom;
    const double x = rate / 100.0 + 1;
    const int oldW = width / columns;
    const int oldH = height / rows;
    const int newW = static_cast<int>(std::trunc(x * width / columns));
    const int newH = static_cast<int>(std::trunc(x * height / rows));
    zoom.PanelWidth = newW * columns;
    zoom.PanelHeight = newH * rows;
    // A panel narrower than its column count has a cell width of 0; the factor then stays 1
    // instead of dividing by zero.
    zoom.KeyW = oldW > 0 ? static_cast<double>(newW) / oldW : 1;
    zoom.KeyH = oldH > 0 ? static_cast<double>(newH) / oldH : 1;
    return zoom;
}

TKeyboardLayout LayOutKeyboards(int screenWidth, int screenHeight, const std::string &posModel, int zoomRate)
{
    const TKeyboardSizing sizing = KeyboardSizing(screenWidth, screenHeight, posModel);
    const auto lay = [&](int columns, int rows, int key, const TKeyboardGrowth &growth) {
        TKeyboardGeometry g{columns, rows, columns * key, rows * key, key, key};
        if (sizing.Applies) {
            g.PanelWidth += growth.Width;
            g.PanelHeight += growth.Height;
            g.KeyWidth = static_cast<int>(std::trunc(growth.KeyW * g.KeyWidth));
            g.KeyHeight = static_cast<int>(std::trunc(growth.KeyH * g.KeyHeight));
        }
        if (zoomRate > 0) {
            // Takes the grown panel, so the factors apply to the grown keys. Without growth, rate
            // 50 turns the numeric 210 x 280 panel into 315 x 420 with keys of 105.
            const TKeyboardZoom zoom = ZoomKeyboard(g.PanelWidth, g.PanelHeight, columns, rows, zoomRate);
            g.PanelWidth = zoom.PanelWidth;
            g.PanelHeight = zoom.PanelHeight;
            g.KeyWidth = static_cast<int>(std::trunc(zoom.KeyW * g.KeyWidth));
            g.KeyHeight = static_cast<int>(std::trunc(zoom.KeyH * g.KeyHeight));
        }
        return g;
    };
    TKeyboardLayout layout;
    layout.Numeric = lay(3, 4, 70, sizing.Numeric);
    layout.Letter = lay(10, 3, 50, sizing.Letter);
    layout.Full = lay(10, 4, 50, sizing.Full);
    layout.Other = lay(10, 3, 50, sizing.Other);
    return layout;
}

TLayout ArrangeLayout(const TLayoutInput &in)
{
    TLayout out;
    // 1. Line tool buttons.
    const int rawStep = in.DetailToolHeight / 9;
    // A tool height of 540 gives a step of 60 and buttons 56 high; 630 gives 70, cut to 65.
    const int step = std::clamp(rawStep, 40, 65);
    const int buttonH = rawStep > 50 ? step - 4 : step - 2;
    for (int i = 0; i < 10; ++i)
        out.DetailButtons.push_back({0, step * i, 60, buttonH, true});
    // 2. Item page buttons.
    const int slot = std::min(in.LeftBarHeight / 7, 65);
    // A bar of 420 gives slots of 60: gap 4, buttons 56 high, the last ending at 420.
    const int gap = slot > 50 ? 4 : 2;
    const int pageH = slot - gap;
    for (int i = 1; i <= 7; ++i)
        out.PageButtons.push_back({0, gap * i + pageH * (i - 1), 0, pageH, true});
    // 3. Bottom toolbar.
    const int free = in.BottomWidth - in.BarWidth;
    // Loss-report mode divides by 8 for wider buttons: 1040 free pixels give slots of 130 instead
    // of 80. All 13 entries are still returned, so indexes keep their meaning.
    const int bottomSlot = in.LossReport ? free / 8 : free / 13;
    const int bottomGap = bottomSlot > 60 ? 4 : 2;
    for (int i = 0; i < 13; ++i) {
        const bool shown = !in.LossReport || i < 5;
        out.BottomButtons.push_back({bottomGap + bottomSlot * i, 0, bottomSlot - bottomGap, 60, shown});
    }
    // 4. Line panel and grid.
    out.LinePanelWidth = in.OrderDetailWidth > 0 ? in.OrderDetailWidth : (in.ScreenWidth < 950 ? 200 : 485);
    if (in.ActionPageIndex >= 1) {
        out.GridFont = 16;
        out.GridRowHeight = 40;
    }
    // 7. Weighing actions.
    bool continuation = in.ContinuationWay;
    if (!in.AutoCalcAfterWeightItem) {
        continuation = false;
        out.ContinuationOff = true;
    }
    if (in.ScaleEnabled) {
        out.ShowCalc = out.ShowAmountAdd = true;
        out.ShowClearCalc = out.ShowTare = in.ScaleDirectShow;
    }
    // Must follow the scale block, which would otherwise switch both buttons back on. Tare and
    // clear are unaffected.
    if (continuation)
        out.ShowCalc = out.ShowAmountAdd = false;
    return out;
}

TTileGrids ArrangeTileGrids(const TTileGridInput &in)
{
    TTileGrids g;
    g.CategoryFont = in.CategoryFont;
    g.CategoryColumnWidth = in.CategoryWidth;
    g.CategoryRowHeight = in.CategoryHeight;
    g.CategoryPanelHeight = in.CategoryHeight * 2 + 8;
    g.ItemFont = in.ItemFont;
    g.ItemColumnWidth = in.ItemWidth;
    g.ItemRowHeight = in.ItemHeight;
    if (!in.EnableAI)
        return g;
    const bool newRegular = in.AIShowType == "新常规模式";
    const bool regular = in.AIShowType == "常规模式";
    // Adds to the two-row height: category height 50 and item height 80 give 108 + 84 = 192.
    if (newRegular || (in.AIType == "支付宝AI" && regular)) {
        // The recognised items sit one tile row high above the tiles.
        g.AiRowVisible = true;
        g.AiRowHeight = in.ItemHeight + 4;
        g.CategoryPanelHeight += g.AiRowHeight;
    } else if (in.AIShowType == "AI图片模式" || in.AIShowType == "图片模式") {
        g.AiPicturePanelVisible = true;
        // Replaces the two-row height instead of adding to it; category height 50 gives 244.
        g.CategoryPanelHeight = in.CategoryHeight * 4 + 44;
    }
    return g;
}

} // namespace sale
