// The input-method chooser panel over its model, and ChooseInputMethod, which applies the
// choice to a box the way the string input does: English switches input methods off on it,
// any other entry lets the toolkit's input method work there.
#pragma once

#include "ui/ime/ImeChooserModel.h"

#include <QDialog>

class QTableWidget;

namespace ui {

struct DialogContext;

class TFrmImeMode final : public QDialog
{
public:
    explicit TFrmImeMode(ImeChooserModel &model, QWidget *parent = nullptr);

    //! A touch on a cell: a cell with text is chosen and the panel closes with OK.
    void TouchCell(int row, int column);
    QTableWidget *Grid() const { return m_grid; }
    //! Typed keys in the grid are swallowed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Restyle();

    ImeChooserModel &m_model;
    QTableWidget *m_grid = nullptr;
};

//! Shows the panel over the configured input methods; on a choice applies it to `target`
//! (when given) and answers the chosen entry's text.
std::optional<std::string> ChooseInputMethod(const DialogContext &context, QWidget *target, QWidget *parent = nullptr);
//! What a choice does to the box.
void ApplyInputMethodChoice(QWidget &target, bool english);

} // namespace ui
