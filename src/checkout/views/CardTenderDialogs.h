// The windows of the member-card tenders over their models: the stored-value card dialog
// ("会员卡", touch keys after 100 ms, the revoke box "退卡" only with its right), the two change
// wallets ("零钱包"), the gift card ("礼品卡", touch keys after 500 ms) and the points
// ("积分消费", points or money mode, touch keys after 200 ms, OK on F2). Each shows what its
// model prepared; OK runs the model's OK and a refusal shows what the model changed.
#pragma once

#include "checkout/cards/GiftCardInputModel.h"
#include "checkout/cards/ICCardInputModel.h"
#include "checkout/cards/PointInputModel.h"
#include "checkout/cards/WalletInputModels.h"
#include "checkout/views/TenderInputDialogs.h"

class QCheckBox;

namespace checkout {

//! "会员卡".
class TICCardInputWindow final : public TAmountInputDialog
{
public:
    TICCardInputWindow(TICCardInputDlg &model,
                       const ui::DialogContext &context,
                       QWidget *parent = nullptr);
    QCheckBox *Revoke() const noexcept { return m_revoke; }
    QLabel *CardBalance() const noexcept { return m_balance; }
    QLabel *Principal() const noexcept { return m_principal; }
    QLabel *Present() const noexcept { return m_present; }

protected:
    AmountOk RunOk(const std::string &text) override { return m_model.Ok(text); }
    void AfterRefusal() override;

private:
    TICCardInputDlg &m_model;
    QLabel *m_balance;
    QLabel *m_principal;
    QLabel *m_present;
    QCheckBox *m_revoke;
};

//! "零钱包" of a card (`TFrmCardChangeInput`) or of the member (`TFrmCustomerChangeInput`).
class TWalletInputWindow final : public TAmountInputDialog
{
public:
    TWalletInputWindow(WalletInputBase &model,
                       const char *nameLabel,
                       const char *numberLabel,
                       const ui::DialogContext &context,
                       QWidget *parent = nullptr);
    //! With the labels of the card's or of the member's wallet.
    TWalletInputWindow(CardChangeInputModel &model,
                       const ui::DialogContext &context,
                       QWidget *parent = nullptr);
    TWalletInputWindow(CustomerChangeInputModel &model,
                       const ui::DialogContext &context,
                       QWidget *parent = nullptr);
    QLabel *Wallet() const noexcept { return m_wallet; }

protected:
    AmountOk RunOk(const std::string &text) override { return m_model.Ok(text); }
    void AfterRefusal() override;

private:
    WalletInputBase &m_model;
    QLabel *m_wallet;
};

//! "礼品卡" of either generation.
class TFrmGiftCard final : public TAmountInputDialog
{
public:
    TFrmGiftCard(GiftCardInputModel &model,
                 const ui::DialogContext &context,
                 QWidget *parent = nullptr);

protected:
    AmountOk RunOk(const std::string &text) override { return m_model.Ok(text); }

private:
    GiftCardInputModel &m_model;
};

//! "积分消费" with its mode panels "积分值" and "抵用金额".
class TFrmPointInput final : public TAmountInputDialog
{
public:
    TFrmPointInput(PointInputModel &model,
                   const ui::DialogContext &context,
                   QWidget *parent = nullptr);
    QPushButton *PointPanel() const noexcept { return m_pointPanel; }
    QPushButton *MoneyPanel() const noexcept { return m_moneyPanel; }
    QLabel *OtherSide() const noexcept { return m_otherSide; }
    QLabel *Cap() const noexcept { return m_cap; }

protected:
    AmountOk RunOk(const std::string &text) override { return m_model.Ok(text); }

private:
    void ShowMode();

    PointInputModel &m_model;
    QPushButton *m_pointPanel;
    QPushButton *m_moneyPanel;
    QLabel *m_otherSideLabel;
    QLabel *m_otherSide;
    QLabel *m_capLabel;
    QLabel *m_cap;
};

//! The card tender dialogs shown modally over `parent`.
class QtCardTenderDialogs final : public ICardTenderDialogs
{
public:
    QtCardTenderDialogs(ui::DialogContext context, QWidget *parent = nullptr);
    bool ShowICCardInput(TICCardInputDlg &model) override;
    bool ShowCardChangeInput(CardChangeInputModel &model) override;
    bool ShowCustomerChangeInput(CustomerChangeInputModel &model) override;
    bool ShowGiftCardInput(GiftCardInputModel &model) override;
    bool ShowPointInput(PointInputModel &model) override;
    void SetParent(QWidget *parent) noexcept { m_parent = parent; }

private:
    ui::DialogContext m_context;
    QWidget *m_parent;
};

} // namespace checkout
