// The change-wallet dialogs ("零钱包") without widgets: the wallet of a member card, or of the
// member when the wallet moved to the member. Each identifies its card or member (the order's
// own when it has one, without checks), writes it onto an order without one, proposes what the
// wallet can pay and fills a "零钱包" payment that is already paid. Cancel takes off the order
// what the dialog put there.
#pragma once

#include "checkout/cards/CardTenderCommon.h"

#include <memory>
#include <string>

namespace checkout {

//! What the wallet dialogs share: the amount, its checks and the payment.
class WalletInputBase
{
public:
    static constexpr const char *kCaption = "零钱包";
    static constexpr const char *kTitle = "请输入零钱包本次使用金额";
    static constexpr const char *kOkCaption = "确定(F8)";

    enum class Prepared { Ready, Refused, HandedOver };

    virtual ~WalletInputBase() = default;

    //! FormShow: the order's balance when the wallet holds more, else the wallet.
    void Show();
    AmountOk Ok(const std::string &text);
    virtual void Cancel() = 0;

    const std::string &Title() const noexcept { return m_title; }
    bool TitleRed() const noexcept { return m_titleRed; }
    std::string DueText() const;
    //! "卡类型" / "会员名称".
    const std::string &NameText() const noexcept { return m_nameText; }
    //! "表面卡号" / "手机号码".
    const std::string &NumberText() const noexcept { return m_numberText; }
    std::string WalletText() const;
    const std::string &EditText() const noexcept { return m_editText; }
    bool MemberEntered() const noexcept { return m_memberEntered; }

protected:
    WalletInputBase(const CardTenderParts &parts,
                    model::TPosOrder &order,
                    model::TPayment &payment,
                    const std::string &medium);
    //! Nobody to pay from.
    virtual bool NoOwner() const = 0;
    //! The password check before the payment; true when nothing has to be asked.
    virtual bool PasswordConfirmed() { return true; }
    virtual void FillOwner(model::TPayment &payment) const = 0;

    const CardTenderParts &m_parts;
    model::TPosOrder &m_order;
    model::TPayment &m_payment;
    std::string m_workMedium;
    std::string m_acctMedium;
    double m_changeBalance = 0;
    bool m_memberEntered = false;
    std::string m_nameText;
    std::string m_numberText;

private:
    std::string m_title = kTitle;
    bool m_titleRed = false;
    std::string m_editText;
};

//! The wallet of a member card (`TFrmCardChangeInput`).
class CardChangeInputModel final : public WalletInputBase
{
public:
    static constexpr const char *kNameLabel = "卡类型";
    static constexpr const char *kNumberLabel = "表面卡号";

    CardChangeInputModel(const CardTenderParts &parts,
                         model::TPosOrder &order,
                         model::TPayment &payment,
                         const std::string &medium);

    Prepared Prepare(const std::string &printedNum, const std::string &physicalNum);
    const IdentifiedCard &Identified() const noexcept { return m_card; }
    void Cancel() override;

private:
    bool NoOwner() const override { return m_cardUserNum == 0; }
    bool PasswordConfirmed() override;
    void FillOwner(model::TPayment &payment) const override;
    void Take(const model::TCardUser &card);
    void
    WriteOnOrder(const model::TCardUser &card, const std::string &holder, const std::string &phone);

    IdentifiedCard m_card;
    int m_cardUserNum = 0;
    int m_cardType = 0;
    std::string m_printedNum;
    std::string m_physicalNum;
    std::string m_password;
};

//! The wallet of the member (`TFrmCustomerChangeInput`).
class CustomerChangeInputModel final : public WalletInputBase
{
public:
    static constexpr const char *kNameLabel = "会员名称";
    static constexpr const char *kNumberLabel = "手机号码";

    CustomerChangeInputModel(const CardTenderParts &parts,
                             model::TPosOrder &order,
                             model::TPayment &payment,
                             const std::string &medium);

    Prepared Prepare(int cardUserNum);
    //! HandedOver: the card user number of the switched card to run again with.
    int RestartCardUserNum() const noexcept { return m_restartCardUserNum; }
    void Cancel() override;

private:
    bool NoOwner() const override { return m_customerIdText.empty(); }
    void FillOwner(model::TPayment &payment) const override;
    void Take(const model::TCustomerDTO &member);

    std::string m_customerIdText;
    int m_restartCardUserNum = 0;
};

//! The card's wallet tender: true when the payment was filled.
bool ShowCardChangeInput(const CardTenderParts &parts,
                         ICardTenderDialogs &dialogs,
                         model::TPosOrder &order,
                         model::TPayment &payment,
                         const std::string &medium,
                         const std::string &printedNum,
                         const std::string &physicalNum);
//! The member's wallet tender: true when the payment was filled.
bool ShowCustomerChangeInput(const CardTenderParts &parts,
                             ICardTenderDialogs &dialogs,
                             model::TPosOrder &order,
                             model::TPayment &payment,
                             const std::string &medium,
                             int cardUserNum);

} // namespace checkout
