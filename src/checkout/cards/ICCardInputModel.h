// The stored-value card payment dialog ("会员卡") without widgets. Its show step identifies the
// card, puts the card and its member on the order (when the order has none), applies the
// order-level promotions and the card-payment discount, and checks the card type's items; the
// dialog then proposes an amount. OK checks the amount against the card and fills the payment
// the payment screen prepared; the card itself is debited only when the order is settled.
// Cancel takes off the order what this dialog put there, lines included.
#pragma once

#include "checkout/cards/CardTenderCommon.h"

#include <memory>
#include <string>

namespace model {
class TCustomerDTO;
}

namespace checkout {

class ICardTenderDialogs;

class TICCardInputDlg
{
public:
    static constexpr const char *kCaption = "会员卡";
    static constexpr const char *kTitle = "请输入会员卡扣款金额";
    static constexpr const char *kOkCaption = "确定(F8)";
    static constexpr const char *kRevokeCaption = "退卡";
    //! The touch keys are enabled this long after the dialog shows.
    static constexpr int kKeyDelayMs = 100;

    //! How the show step ended.
    enum class Prepared {
        //! The dialog shows.
        Ready,
        //! A message was shown: nothing is added.
        Refused,
        //! Another run answers (a switched card, a gift card code): see Identified().
        HandedOver,
    };

    //! `remoteCheck`: the server's check of a chip card in local-data mode; empty: the card
    //! service's.
    TICCardInputDlg(const CardTenderParts &parts,
                    model::TPosOrder &order,
                    model::TPayment &payment,
                    RemoteCardCheck remoteCheck = {});
    ~TICCardInputDlg();

    //! Identification, card and member onto the order, promotions, the discount, the item check
    //! and the controls' texts.
    Prepared Prepare(const std::string &medium, const std::string &printedNum, int cardUserNum);
    //! The identification's answer (for a hand-over: where to go on).
    const IdentifiedCard &Identified() const noexcept { return m_card; }

    //! FormShow: the proposed amount, the minimum balance, the revoke box.
    void Show();
    //! The amount edit changed.
    void EditChanged(const std::string &text);
    //! The revoke box was clicked.
    void SetRevoke(bool checked);
    AmountOk Ok(const std::string &text);
    void Cancel();

    // --- what the dialog shows -----------------------------------------------------------
    const std::string &Title() const noexcept { return m_title; }
    bool TitleRed() const noexcept { return m_titleRed; }
    std::string DueText() const;
    const std::string &CardTypeText() const noexcept { return m_cardTypeText; }
    const std::string &PrintedNumText() const noexcept { return m_printedNum; }
    std::string CardBalanceText() const;
    std::string DiscountText() const;
    const std::string &NameText() const noexcept { return m_nameText; }
    std::string LimitText() const;
    bool PresentVisible() const noexcept { return m_presentVisible; }
    const std::string &PrincipalText() const noexcept { return m_principalText; }
    const std::string &PresentText() const noexcept { return m_presentText; }
    bool RevokeVisible() const noexcept { return m_revokeVisible; }
    bool Revoke() const noexcept { return m_revoke; }
    const std::string &EditText() const noexcept { return m_editText; }
    double SuggestedAmount() const noexcept { return m_suggested; }
    bool MemberEntered() const noexcept { return m_memberEntered; }

private:
    bool WriteCardOnOrder();
    void ApplyPayDiscount();
    bool PresentRule() const;
    double Principal(const model::TPosOrder &order, double amount) const;
    double Present(const model::TPosOrder &order) const;
    //! The card amount applied to the order (or a copy) with the generation's routine.
    void ApplyCardAmount(model::TPosOrder &order, double amount) const;
    double ApplyOnCopy(double amount) const;
    AmountOk TooHigh(double max);

    const CardTenderParts &m_parts;
    model::TPosOrder &m_order;
    std::unique_ptr<model::TPosOrder> m_orderCopy;
    model::TPayment &m_payment;
    RemoteCardCheck m_remoteCheck;
    IdentifiedCard m_card;
    std::unique_ptr<model::TCustomerDTO> m_member;
    int m_cardUserNum = 0;
    int m_cardType = 0;
    std::string m_printedNum;
    std::string m_physicalNum;
    double m_cardBalance = 0;
    bool m_memberEntered = false;
    double m_payDiscount = 0;
    double m_suggested = 0;
    double m_principalUsable = 0;
    double m_presentUsable = 0;

    std::string m_title = kTitle;
    bool m_titleRed = false;
    std::string m_cardTypeText;
    std::string m_nameText;
    bool m_presentVisible = false;
    std::string m_principalText;
    std::string m_presentText;
    bool m_revokeVisible = true;
    bool m_revoke = false;
    std::string m_editText;
};

//! The stored-value card tender: true when the cashier confirmed an amount and the payment is
//! filled. A switched card runs the dialog again as an electronic card; a gift card code opens
//! the gift-card dialog of its version.
bool ShowICCardInputDlg(const CardTenderParts &parts,
                        ICardTenderDialogs &dialogs,
                        model::TPosOrder &order,
                        model::TPayment &payment,
                        const std::string &medium,
                        const std::string &printedNum,
                        int cardUserNum,
                        const RemoteCardCheck &remoteCheck = {});

} // namespace checkout
