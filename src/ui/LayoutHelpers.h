// Small layout helpers of the screens: sizing the buttons of a panel, scaling a touch keyboard
// designed for one screen to another, keeping a window inside the screen, placing a window over
// the one the cashier works in, and the flat
// button-face look of a frame's panels.
#pragma once

#include <QSize>

class QTableWidget;
class QWidget;

namespace ui {

//! Gives every direct push-button child of `panel` this size.
void ResizePanelBitBtns(QWidget *panel, int width, int height);
//! Gives every direct tool-button (shape button) child of `panel` this size.
void ResizePanelShapeButtons(QWidget *panel, int width, int height);
//! Scales every key of `keyboard` laid out for oldWidth x oldHeight to newWidth x newHeight:
//! width, height, x and y each multiplied by the new size and divided by the old, truncated.
void ScaleTouchKeyboard(QWidget *keyboard, int newWidth, int newHeight, int oldHeight, int oldWidth);
//! The window no taller and no wider than `screen` (its own screen's size when empty).
void FitFormToScreen(QWidget *window, QSize screen = {});
//! A window without parent, about to be shown, centred over the window the cashier works in
//! (the active modal one, else the active one), else on its screen. Without a window manager
//! such a window would open in the screen's top-left corner.
void CentreOverActiveWindow(QWidget &window);
//! A box placed where it would hide an input field of the window it opens over (`behind`, a
//! dialog on the screen) moves down to that window's foot, over its keys, or below the window
//! when the foot would hide a field too and the screen has room: the cashier reads the box with
//! the fields it speaks of in sight. A box that hides no field stays where it is.
void KeepOffFieldsOf(QWidget &box, const QWidget *behind);
//! Every column of `grid` as wide as its header and its widest cell, and the grid never narrower
//! than all of them together (with room for a vertical scroll bar): no caption or figure is
//! cut and none hides behind a horizontal scroll bar. `stretchColumn` (when given) takes what
//! room the grid has beyond that. Called again after each refill.
void FitGridToContents(QTableWidget &grid, int stretchColumn = -1);
//! For a grid whose room is the screen's: every column as wide as its header and its widest
//! cell, but `freeColumn` (a name or a remark) takes the room the others leave and wraps its
//! text into the row's lines (rows grown to their contents when `growRows`). Only when its
//! text does not fit even so is it as wide as its text, and the grid scrolls sideways with the
//! other columns in sight. A column without header and texts keeps its width. The grid's
//! minimum width keeps the other columns and the free column's header. Called again after each refill and when the grid's width changes.
void FitGridToRoom(QTableWidget &grid, int freeColumn, bool growRows);
//! Every shown column as wide as its header and its widest cell; a table wider than its room
//! scrolls sideways (for record lists of many columns, which no screen shows at once).
void FitColumnsToContents(QTableWidget &grid);
//! FitGridToRoom now and again whenever the grid's width changes (a refill still calls
//! FitGridToRoom itself).
void KeepGridFittedToRoom(QTableWidget &grid, int freeColumn, bool growRows);
//! The panels, tool bars, group boxes and tab widgets inside `frame` in the button-face colour;
//! group boxes in the standard (framed) style.
void FlattenFramePanels(QWidget *frame);

} // namespace ui
