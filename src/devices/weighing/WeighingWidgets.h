// The pieces both weighing dialogs are built from: captions, the figures in the style of a
// segment display and the row of tare, zero, OK and cancel buttons.
#pragma once

#include <functional>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace devices {

//! A caption (or indicator text) in `pointSize`.
QLabel *WeighText(const char *name, const char *text, int pointSize, QWidget *parent);
//! Light bold figures on black, right-aligned, at least `minimumWidth` wide.
QLabel *WeighFigure(const char *name, int pointSize, int minimumWidth, QWidget *parent);

struct TWeighButtonActions
{
    std::function<void()> Tare;
    std::function<void()> Zero;
    std::function<void()> Ok;
    std::function<void()> Cancel;
    //! Cancel stands left of OK (the default scale family's dialog).
    bool CancelFirst = false;
};

//! Tare and zero on the left, OK and cancel on the right ("btnUdeTare", "btnZero", "btnOk",
//! "btnCancel"); touch buttons that never take the focus.
QHBoxLayout *WeighButtons(const TWeighButtonActions &actions, int pointSize, QWidget *parent);

} // namespace devices
