// What the card tenders of the checkout ask of the member-card screens: the card and member
// input dialogs, the card medium, the debit of a card read at checkout, the switches of chip
// cards, the card password, and the deposit and member query screens.
//
// Each row may be empty: the card screens fill them as they are built. A payment key whose
// rows are empty stays hidden, like an unusable payment type, and the settlement keeps refusing
// an order that needs a debit nobody can make.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace model {
class TCardUser;
class TCustomerDTO;
class TPayment;
class TPosOrder;
} // namespace model

namespace platform {
struct TCardData;
struct TCenterData;
} // namespace platform

namespace checkout {

//! How the last card or member was entered in the card or member input dialog.
enum class CardInputKind : int {
    None = -1,
    CardNumber = 0,
    Phone = 1,
    PayCode = 2,
    //! Read from the card reader, or a card picked from a list.
    Reader = 3,
};

//! What a debit of a settled order's stored-value payments does when a debit fails.
struct TCardConsumeFlags
{
    //! Read the order back through the order service first.
    bool ReadAgain = false;
    //! Anti-settle the order when the debit failed and no retry is left.
    bool ReverseOnFailure = false;
    //! Only tell the cashier (the debit is booked for the later supplementary debit).
    bool StopAtFailure = false;
    //! Offer up to three attempts.
    bool Retry = false;
    //! Name the supplementary-debit list in the failure text.
    bool LaterDebitHint = false;
};

struct TCardTenderPorts
{
    // --- card operations -----------------------------------------------------------------
    //! The card-number input dialog (reader, typed number or phone, payment code, picked card)
    //! with its checks; true with the card user. The operation name says what it is for.
    std::function<bool(std::unique_ptr<model::TCardUser> &cardUser, const std::string &operationName)> InputCardUser;
    //! How the last card or member input came in; the card dialogs reset it after use.
    std::function<CardInputKind()> LastCardInputKind;
    std::function<void()> ResetLastCardInputKind;
    //! The last input was a payment code and it named no card user.
    std::function<bool(const model::TCardUser &cardUser)> IsPayCodeWithoutCardUser;
    //! The card medium of a card operation ("IC卡", "磁条卡", "电子卡"...); nullopt: cancelled.
    std::function<std::optional<std::string>()> ChooseCardStorage;
    //! Debits the stored-value payments of a settled order; true when every debit went through.
    std::function<bool(model::TPosOrder &order, const TCardConsumeFlags &flags)> ShowCardConsumeForm;
    //! Gives back the stored-value payments of a stored refund order on their cards. `keep`:
    //! the refund order stays settled whatever the cards do (a failed card refund is left for
    //! the supplementary debit), for a reversal without the dialog or a refund whose other
    //! channels gave money back already. `state` in and out: above 1 when a card refund
    //! failed. False cancels the refund dialog (the refund order stays stored).
    std::function<bool(model::TPosOrder &order, bool keep, int &state)> ShowCardConsumeRefundForm;
    //! Debits one stored-value payment of a saved order with the card read at checkout; true
    //! when debited or nothing was due. On failure it either reverse-settles the order or books
    //! the supplementary debit, tells the cashier, and answers false.
    std::function<bool(model::TPosOrder &order,
                       model::TPayment &payment,
                       const platform::TCardData *cardData,
                       const model::TCardUser &cardUser,
                       const std::string &medium)>
        DebitReadCardPayment;
    //! The book belongs to the former card system.
    std::function<bool(const std::string &bookNum)> IsOriginalSystemCard;
    //! Moves a card of the former system over; gives the new printed and card user numbers.
    std::function<bool(const platform::TCardData &cardData,
                       std::string &printedNum,
                       int &cardUserNum,
                       const std::string &medium)>
        SwitchOriginalMemberCard;
    //! The card's central card user is already electronic: marks the card switched.
    std::function<bool(const platform::TCardData &cardData, std::string &printedNum)> CompleteElectronicCardSwitch;
    //! Switches the chip card on the reader to an electronic card.
    std::function<bool(bool automatic)> SwitchIcCardToElectronicCard;
    //! The printed number of a chip card, asking the centre when the card lacks it.
    std::function<bool(const platform::TCenterData &centre, std::string &printedNum)> GetCardPrintedNum;

    // --- member screens ------------------------------------------------------------------
    //! The member input dialog; true with the member (and its card user when it has one).
    std::function<bool(std::unique_ptr<model::TCardUser> &cardUser,
                       std::unique_ptr<model::TCustomerDTO> &member,
                       const std::string &operationName)>
        InputVipCustomer;
    //! Asks for the card password on the PIN pad or in a dialog; true when it matches.
    std::function<bool(const std::string &password)> VerifyCardPassword;
    //! The card deposit screen: 1 when a deposit was made, above 1 when not.
    std::function<int(const std::string &printedNum,
                      const std::string &physicalNum,
                      int cardUserNum,
                      const std::string &medium)>
        ShowCardDepositForm;
    //! Online only: repairs the deposit and consumption totals written on a chip card.
    std::function<void(const platform::TCardData &cardData)> RepairIcCardTotals;
    //! The member query screen for a card of the medium.
    std::function<void(const std::string &medium)> ShowCustomerQueryForm;

    // --- chip cards just read ----------------------------------------------------------------
    //! Makes first a card write given up on earlier for the card just read: 0 none waited;
    //! 1 the card is now an electronic card of the printed and card user numbers; 2 the card
    //! was rewritten and must be read again; -1 the write failed again (the cashier was told).
    std::function<int(const platform::TCardData &cardData, std::string &printedNum, int &cardUserNum)>
        WritePendingCardData;
};

} // namespace checkout
