// The holder data window: the holder's edits with their "..." buttons, the ID type, sex and
// card-type lists, the birth and expiry dates, and the confirm and cancel buttons. Every rule is
// the model's: the view forwards the typed values and shows the model's state.
#pragma once

#include "cards/holder/HolderDataModel.h"
#include "ui/TouchDialog.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

namespace cards {

class TFrmTouchModifyCustInfo : public ui::TouchDialog
{
public:
    TFrmTouchModifyCustInfo(HolderDataModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QLineEdit *Edit(HolderDataModel::Field field) const;
    QComboBox *TypeList() const { return m_type; }
    QDateTimeEdit *ExpiryEdit() const { return m_expiry; }
    //! "确认(F2)" as its button runs it.
    void Confirm();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void Take();
    void ShowModel();

    HolderDataModel &m_model;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_idNum;
    QLineEdit *m_firm;
    QComboBox *m_idType;
    QComboBox *m_sex;
    QComboBox *m_type;
    QDateTimeEdit *m_birth;
    QDateTimeEdit *m_expiry;
    QPushButton *m_typeMore;
    QPushButton *m_expiryMore;
};

//! Shows the window modally.
void RunModifyCustInfoWindow(HolderDataModel &model, const ui::DialogContext &context);

} // namespace cards
