// The card deposit screen's view ("消费卡存款"): the card's data read-only, the payment, credited
// and invoice amounts ("#,###.##"), the payment type, account and deposit branch combos, the
// reference with its F5/F6 keys, the 19-key keypad and the transfer group of a former-system
// card. F2 deposits, F12 and Esc close; Ctrl+D would open the receipt template designer, which
// this till does not have.
#pragma once

#include "cards/deposit/CardDepositModel.h"
#include "ui/TouchDialog.h"

#include <vector>

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cards {

class TFrmTouchCardDeposit : public ui::TouchDialog
{
public:
    TFrmTouchCardDeposit(CardDepositModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QPushButton *Key(int index) const { return m_keys.at(static_cast<std::size_t>(index)); }
    QLineEdit *Payment() const { return m_payment; }
    QLineEdit *Credited() const { return m_credited; }
    QComboBox *PaymentTypes() const { return m_types; }
    QComboBox *Branches() const { return m_branches; }
    QPushButton *DepositButton() const { return m_deposit; }
    QLineEdit *Client() const { return m_client; }
    //! The "..." of the sign-bill client and of the referring employee: their lists.
    QPushButton *ClientButton() const { return m_clientPick; }
    QPushButton *SellerButton() const { return m_sellerPick; }
    void Refresh();
    void DesignReceipt();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void Deposit();

    CardDepositModel &m_model;
    std::vector<QPushButton *> m_keys;
    QLineEdit *m_payment;
    QLineEdit *m_credited;
    QLineEdit *m_invoice;
    QLineEdit *m_billRef;
    QLineEdit *m_balance;
    QLineEdit *m_principal;
    QLineEdit *m_present;
    QLineEdit *m_state;
    QComboBox *m_types;
    QComboBox *m_accounts;
    QComboBox *m_branches;
    QLineEdit *m_seller;
    QLineEdit *m_client;
    QPushButton *m_clientPick;
    QPushButton *m_sellerPick;
    QLabel *m_clientLabel;
    QGroupBox *m_transfer;
    QLineEdit *m_ori;
    QPushButton *m_deposit;
    QPushButton *m_oriToggle;
    //! The card's form: a field the card does not show takes its caption along.
    QFormLayout *m_card = nullptr;
    QHBoxLayout *m_sellerRow = nullptr;
    QHBoxLayout *m_clientRow = nullptr;
    bool m_refreshing = false;
};

//! Runs the screen modally over the model (the RunScreen of the deposit parts).
int RunCardDepositScreen(CardDepositModel &model, const ui::DialogContext &context);

} // namespace cards
