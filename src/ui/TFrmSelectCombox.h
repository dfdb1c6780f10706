// The touch text chooser: grid asgPayment of buttons, five a row, each showing its text after
// a line break in size 12; the current cell is drawn red. A tap on a button with a text, or OK
// (Enter, F2) on the current cell, chooses; "关闭(F12)", F12 or Esc closes. Typed characters
// are dropped. The rules live in core::ChoiceGridModel.
#pragma once

#include "core/prompt/ChoiceGridModel.h"
#include "ui/TouchDialog.h"

#include <optional>
#include <string>
#include <vector>

class QPushButton;

namespace ui {

class TFrmSelectCombox : public TouchDialog
{
public:
    TFrmSelectCombox(const std::vector<std::string> &items,
                     const std::string &caption,
                     const DialogContext &context,
                     QWidget *parent = nullptr);

    const std::optional<std::string> &Chosen() const noexcept { return m_chosen; }
    //! The button of a cell; null outside the grid.
    QPushButton *Cell(int row, int column) const;
    void Tap(int row, int column);

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Choose(const std::optional<std::string> &chosen);
    void Refresh();

    core::ChoiceGridModel m_model;
    std::vector<QPushButton *> m_cells;
    std::optional<std::string> m_chosen;
};

} // namespace ui
