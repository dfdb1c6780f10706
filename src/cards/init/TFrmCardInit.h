// The views of the card initialisation screens ("初始化会员卡") over their model: the dialog
// TFrmCardInit and the touch screen TFrmTouchCardInit ("卡介质", "会员卡解密"). F2 "开始(F2)"/
// "暂停(F2)" (or "确定(F2)" for magnetic cards), F3 "过号(F3)", F12 and Esc cancel.
#pragma once

#include "cards/init/CardInitScreenModel.h"
#include "ui/TouchDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cards {

class CardInitView : public ui::TouchDialog
{
public:
    CardInitView(CardInitScreenModel &model, const ui::DialogContext &context, QWidget *parent);
    void PressOk();
    void PressJump();
    //! Shows the model's state (captions, tip, pictures, layout).
    void Refresh();
    //! The model the view shows.
    CardInitScreenModel &Model() { return m_model; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void OnTick() override { Refresh(); }

private:
    void Layout();
    void TakeFields();
    void CloseIfDone();

    CardInitScreenModel &m_model;
    QGroupBox *m_medium = nullptr;
    QRadioButton *m_magnetic = nullptr;
    QRadioButton *m_icCard = nullptr;
    QComboBox *m_cardType;
    QLineEdit *m_memo;
    QLabel *m_startLabel;
    QLineEdit *m_printed;
    QPushButton *m_printedButton;
    QLabel *m_endLabel;
    QLineEdit *m_end;
    QPushButton *m_endButton;
    QCheckBox *m_deliver;
    QGroupBox *m_deposit;
    QLineEdit *m_money;
    QLineEdit *m_cash;
    QComboBox *m_paymentType;
    QLabel *m_clientLabel;
    QLineEdit *m_client;
    QLineEdit *m_holderName = nullptr;
    QLineEdit *m_holderPhone = nullptr;
    QComboBox *m_account = nullptr;
    QCheckBox *m_filter;
    QLineEdit *m_filterText;
    QRadioButton *m_filterEnd;
    QRadioButton *m_filterContain;
    QPushButton *m_filterButton;
    QWidget *m_tipPanel;
    QLabel *m_tip;
    QLabel *m_okPicture;
    QLabel *m_failPicture;
    QPushButton *m_ok;
    QPushButton *m_jump;
    QPushButton *m_decrypt = nullptr;
};

class TFrmCardInit final : public CardInitView
{
public:
    TFrmCardInit(CardInitScreenModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
};

class TFrmTouchCardInit final : public CardInitView
{
public:
    TFrmTouchCardInit(CardInitScreenModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
};

//! Shows the screen of the model's variant modally: 1 OK, 2 cancel.
int RunCardInitScreen(CardInitScreenModel &model, const ui::DialogContext &context);

} // namespace cards
