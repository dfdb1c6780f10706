// The card-user search window: the two search radios with their edits and "..." buttons, the
// search and close actions, the hint and the grid of found cards in their state colours.
// Every rule is the model's; the view forwards and shows.
#pragma once

#include "cards/query/CardUserSearchModel.h"
#include "ui/TouchDialog.h"

class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace cards {

class TFrmPOSCardQuery : public ui::TouchDialog
{
public:
    TFrmPOSCardQuery(CardUserSearchModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QTableWidget *Grid() const { return m_grid; }
    QLineEdit *PrintedEdit() const { return m_printed; }
    QLineEdit *PhoneEdit() const { return m_phone; }
    //! "查询" as its button runs it.
    void RunSearch();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void ShowModel();

    CardUserSearchModel &m_model;
    QRadioButton *m_byPrinted;
    QRadioButton *m_byPhone;
    QLineEdit *m_printed;
    QLineEdit *m_phone;
    QTableWidget *m_grid;
};

//! Shows the search modally.
void RunPosCardQueryWindow(CardUserSearchModel &model, const ui::DialogContext &context);

} // namespace cards
