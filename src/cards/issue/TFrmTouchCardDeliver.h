// The card issue screen's view ("前台发卡"): the card shown read-only, the member group with
// the sex buttons (orange when chosen), the deposit group with the eleven-key amount keypad,
// payment type and account, the three check boxes, the old-member panel with the old card's
// number, balance and points. F2 issues, F1 toggles the old-member transfer, F12 and Esc close.
#pragma once

#include "cards/issue/CardDeliverModel.h"
#include "ui/TouchDialog.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace cards {

class TFrmTouchCardDeliver : public ui::TouchDialog
{
public:
    TFrmTouchCardDeliver(CardDeliverModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QPushButton *Key(int index) const { return m_keys.at(static_cast<std::size_t>(index)); }
    QLineEdit *Payment() const { return m_payment; }
    QLineEdit *Credited() const { return m_credited; }
    QPushButton *Male() const { return m_male; }
    QPushButton *DeliverButton() const { return m_deliver; }
    QLineEdit *NameField() const { return m_name; }
    QLineEdit *BirthField() const { return m_birth; }
    QLineEdit *DeadlineField() const { return m_deadline; }
    QLineEdit *InfoField() const { return m_info; }
    QLineEdit *CouponField() const { return m_coupon; }
    QLineEdit *ClientField() const { return m_client; }
    QLineEdit *OriNumberField() const { return m_oriNumber; }
    QCheckBox *KeepCardInfoBox() const { return m_keepCard; }
    QCheckBox *ChangeBox() const { return m_change; }
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Deliver();
    void TakeFields();
    void QueryOriCard();

    CardDeliverModel &m_model;
    std::vector<QPushButton *> m_keys;
    QLineEdit *m_printed;
    QLineEdit *m_type;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_idNum;
    QLineEdit *m_address;
    QLineEdit *m_firm;
    QLineEdit *m_birth;
    QLineEdit *m_deadline;
    QLineEdit *m_info;
    QLineEdit *m_coupon;
    QLineEdit *m_client;
    QLineEdit *m_payment;
    QLineEdit *m_credited;
    QComboBox *m_types;
    QComboBox *m_accounts;
    QPushButton *m_male;
    QPushButton *m_female;
    QCheckBox *m_continue;
    QCheckBox *m_password;
    QCheckBox *m_keepCard;
    QCheckBox *m_change;
    QGroupBox *m_ori;
    QLineEdit *m_oriNumber;
    QPushButton *m_query = nullptr;
    QPushButton *m_oriButton = nullptr;
    QLineEdit *m_oriBalance = nullptr;
    QLineEdit *m_oriPoint = nullptr;
    QPushButton *m_depositMore = nullptr;
    QPushButton *m_deliver;
    bool m_refreshing = false;
};

//! Runs the screen modally over the model (the RunScreen of the issue parts).
int RunCardDeliverScreen(CardDeliverModel &model, const ui::DialogContext &context);

} // namespace cards
