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

//! The look of a button chooser; the defaults are the text chooser's.
struct ChoiceGridLook
{
    int columns = core::ChoiceGridModel::kColumns;
    int width = 633;
    int height = 410;
    int cellWidth = 120;
    int cellHeight = 70;
    //! The close button's caption; empty: "关闭(F12)".
    std::string closeText;
    std::string objectName = "FrmSelectCombox";
    std::string gridName = "asgPayment";
    //! Cell texts in size 12 (the text chooser); otherwise the dialog's font.
    bool largeText = true;
    //! What is chosen for, shown above the cells (a till whose window manager draws no caption
    //! still names it); empty: nothing above them.
    std::string heading;
    //! Shown under the cells, wrapped (what each choice will do); empty: nothing.
    std::string note;
};

class TFrmSelectCombox : public TouchDialog
{
public:
    TFrmSelectCombox(const std::vector<std::string> &items,
                     const std::string &caption,
                     const DialogContext &context,
                     QWidget *parent = nullptr);
    TFrmSelectCombox(const std::vector<std::string> &items,
                     const std::string &caption,
                     const DialogContext &context,
                     const ChoiceGridLook &look,
                     QWidget *parent = nullptr);

    const std::optional<std::string> &Chosen() const noexcept { return m_chosen; }
    //! The list index of the chosen item; nothing before a choice.
    const std::optional<std::size_t> &ChosenIndex() const noexcept { return m_chosenIndex; }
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
    std::optional<std::size_t> m_chosenIndex;
};

} // namespace ui
