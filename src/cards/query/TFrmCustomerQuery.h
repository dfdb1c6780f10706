// The member query window: the groups "默认卡信息", "身份信息" and "默认卡钱包" with the
// replaced-card picture, and the button row closed up from the left. Every rule is the
// model's; the view forwards and shows.
#pragma once

#include "cards/query/CustomerQueryModel.h"
#include "ui/TouchDialog.h"

#include <map>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cards {

class TFrmCustomerQuery : public ui::TouchDialog
{
public:
    TFrmCustomerQuery(CustomerQueryModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    //! The edit of a field by its control name.
    QLineEdit *FieldEdit(const std::string &name) const;
    QLabel *FieldLabel(const std::string &name) const;
    QPushButton *Button(CustomerQueryModel::Button button) const { return m_buttons.at(button); }
    QLabel *ReplacedPicture() const { return m_replaced; }
    //! Runs a model action as its button does and closes when the model has decided.
    void Act(const std::function<void()> &action);

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void ShowModel();

    CustomerQueryModel &m_model;
    std::map<std::string, QLineEdit *> m_edits;
    std::map<std::string, QLabel *> m_labels;
    std::map<CustomerQueryModel::Button, QPushButton *> m_buttons;
    QLabel *m_replaced;
};

//! Shows the window modally.
void RunCustomerQueryWindow(CustomerQueryModel &model, const ui::DialogContext &context);

} // namespace cards
