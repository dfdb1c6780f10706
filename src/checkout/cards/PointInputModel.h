// The points tender ("积分消费") without widgets: a member pays part of an order with whole
// exchange units of the member centre's point rule. The show step identifies the member (card
// on the reader, a typed card number, or the member input dialog) and reads the rule; the
// dialog suggests the largest deduction the balance, the order and the order's point-pay rate
// allow, in points or in money; OK checks the points and fills the tender (the points are
// booked when the order is stored).
#pragma once

#include "checkout/cards/CardTenderCommon.h"

#include <memory>
#include <string>

namespace model {
class TCustomerDTO;
class TPointDepositRule;
} // namespace model

namespace checkout {

class PointInputModel
{
public:
    static constexpr const char *kCaption = "积分消费";
    static constexpr const char *kPointsTitle = "请输入本次使用的积分值";
    static constexpr const char *kMoneyTitle = "请输入本次抵扣的金额";
    static constexpr const char *kOkCaption = "确定(F2)";
    static constexpr const char *kCapLabel = "积分最多抵扣金额：";
    //! The touch keys are enabled this long after the dialog shows.
    static constexpr int kKeyDelayMs = 200;

    enum class Prepared { Ready, Refused, HandedOver };

    PointInputModel(const CardTenderParts &parts,
                    model::TPosOrder &order,
                    model::TPayment &payment);
    ~PointInputModel();

    //! The rule, the member and its balance.
    Prepared Prepare(const std::string &medium,
                     const std::string &physicalNum,
                     const std::string &printedNum);
    //! HandedOver: the printed number of the switched card to run again with.
    const std::string &RestartPrintedNum() const noexcept { return m_restartPrintedNum; }

    //! FormShow: points mode and the suggestion.
    void Show();
    //! A mode panel: false points, true money.
    void SetMoneyMode(bool money);
    //! The suggested deduction for the current mode.
    void SuggestPointPayment();
    void EditChanged(const std::string &text);
    AmountOk Ok(const std::string &text);

    bool MoneyMode() const noexcept { return m_moneyMode; }
    std::string Title() const { return m_moneyMode ? kMoneyTitle : kPointsTitle; }
    //! "抵用金额" in points mode, "使用积分" in money mode.
    std::string OtherSideLabel() const { return m_moneyMode ? "使用积分" : "抵用金额"; }
    std::string DueText() const;
    std::string PointBalanceText() const;
    const std::string &OtherSideText() const noexcept { return m_otherSide; }
    const std::string &PrintedNumText() const noexcept { return m_printedNum; }
    std::string RuleText() const;
    bool CapVisible() const noexcept { return m_capVisible; }
    const std::string &CapText() const noexcept { return m_capText; }
    const std::string &EditText() const noexcept { return m_editText; }

private:
    double Rate() const;
    //! The largest money the order's rate lets points pay.
    double Cap() const;
    Prepared ReadMember(int cardUserNum, bool reader);
    bool CardUsable(const model::TCardUser &card,
                    core::TDateTime deadline,
                    int cardType,
                    int issuingBranch);

    const CardTenderParts &m_parts;
    model::TPosOrder &m_order;
    model::TPayment &m_payment;
    std::unique_ptr<model::TPointDepositRule> m_rule;
    std::unique_ptr<model::TCardUser> m_cardUser;
    std::unique_ptr<model::TCustomerDTO> m_member;
    double m_pointBalance = 0;
    std::string m_password;
    std::string m_printedNum;
    std::string m_restartPrintedNum;
    bool m_moneyMode = false;
    std::string m_editText;
    std::string m_otherSide;
    bool m_capVisible = false;
    std::string m_capText;
};

//! The points tender: true when the tender was filled.
bool ShowPointInput(const CardTenderParts &parts,
                    ICardTenderDialogs &dialogs,
                    model::TPosOrder &order,
                    model::TPayment &payment,
                    const std::string &medium,
                    const std::string &physicalNum,
                    const std::string &printedNum,
                    std::string *cardShown = nullptr);

} // namespace checkout
