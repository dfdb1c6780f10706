// What the promotion choice dialogs share: the bottom panel (the barcode input box, OK on F2 and
// on Enter in the empty box, cancel on F12), the focus keeper that gives the input box its focus
// back every 500 ms while the dialog is shown, and the pieces their grids are built from.
#pragma once

#include "core/prompt/KeysAfterShow.h"
#include "ui/TouchDialog.h"

#include <QStringList>

#include <string>

class QLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QWidget;

namespace sale {

//! How often the focus keeper looks at the input box.
inline constexpr int kFocusKeeperMs = 500;
//! The input box takes at most this many characters.
inline constexpr int kChoiceInputMaxLength = 20;

//! A read-only cell, right-aligned for numbers.
QTableWidgetItem *ChoiceCell(const std::string &text, bool right);
//! The check box of column 0 (ticked from the model only).
QTableWidgetItem *ChoiceCheckCell(bool ticked);
//! A grid named `name` with its header, rows of 35 pixels and the name column stretched.
void SetUpChoiceGrid(QTableWidget &grid, const char *name, const QStringList &headers, int stretchColumn);
QPushButton *ChoiceButton(QWidget *parent, const char *name, const char *caption);

class TChoiceDialog : public ui::TouchDialog
{
public:
    QLineEdit *Input() const { return m_input; }
    QTimer *FocusKeeper() const { return m_force; }
    //! Enter in the input box: a non-empty text is entered, then selected again; the empty box
    //! confirms as OK does.
    void EnterInput();
    virtual void PressOk() = 0;

protected:
    TChoiceDialog(const ui::DialogContext &context, QWidget *parent);
    //! Lays out `content` above the bottom panel (with `extra` after the two buttons), connects
    //! the buttons and routes the keys. Called once at the end of the derived constructor.
    void Finish(QLayout *content, QPushButton *extra = nullptr);
    //! The entered code; true when the dialog closes with OK at once.
    virtual bool EnterCode(const std::string &code) = 0;
    virtual void Refresh() = 0;

    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    void hideEvent(QHideEvent *event) override;

    QLineEdit *m_input;
    QTimer *m_force;

private:
    core::KeysAfterShow m_keys;
};

} // namespace sale
