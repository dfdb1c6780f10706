// The card user choice dialog's view: the grid of the model's rows (whole-row selection, row
// height 35, the title row centred, the balance right-aligned) and the OK and cancel buttons.
// Keys go to the model; the view only shows its state and closes when the model has decided.
#pragma once

#include "cards/dialogs/CardUserChoiceModel.h"
#include "params/members/CardUserChoice.h"

#include <QDialog>

class QTableWidget;

namespace cards {

class TFrmTouchSelectCardUser : public QDialog
{
public:
    explicit TFrmTouchSelectCardUser(CardUserChoiceModel &model, QWidget *parent = nullptr);
    QTableWidget *Grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! Forwards a key; true when the dialog handles it.
    bool Forward(int key);
    void Refresh();

    CardUserChoiceModel &m_model;
    QTableWidget *m_grid;
};

//! The chooser the shell registers: the modal dialog over a model of the list.
class TQtCardUserChooser final : public params::ICardUserChooser
{
public:
    explicit TQtCardUserChooser(core::IPrompt &prompt)
        : m_prompt(prompt)
    {}
    const model::TCardUser *
    Choose(const model::TCardUserArray &cards, const std::string &operation, bool mustChoose) override;

private:
    core::IPrompt &m_prompt;
};

} // namespace cards
