// The lost-card screen ("门店换卡") without its widgets: the member's cards found by the contact
// phone (or, for the listed tenants, by the printed number), paging through them, the card shown
// with its points, replacement fee and days since its loss, and the loss report and its
// cancellation at the member centre.
#pragma once

#include "core/TDateTime.h"

#include "model/cards.h"
#include "model/memberdto.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace cards {

//! The till's SMS check of the lost-card and replacement screens: a code sent to the card user's
//! phone and typed back.
std::function<bool(int cardUserNum, const std::string &phone)> TillCardSmsCheck(core::IPrompt *prompt);
//! The till's check of a right of the card screens (or a temporary authorisation).
std::function<bool()> TillCardRightCheck(const std::string &resource);

//! What the lost-card screen works with; empty members take the till's own.
struct LostCardParts
{
    core::IPrompt *Prompt = nullptr;
    //! The member centre's cards of a phone, and of a printed number (may raise).
    std::function<std::unique_ptr<model::TCardUserArray>(const std::string &phone)> FindByPhone;
    std::function<std::unique_ptr<model::TCardUserArray>(const std::string &printedNum)> FindByPrintedNum;
    //! The tenant looks a text without cards up as a printed number too.
    std::function<bool()> PrintedNumLookup;
    std::function<double(int cardUserNum, int cardType)> ReadPoint;
    //! The member of a card user (null when none).
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMember;
    //! How many replacements the centre knows of the card user.
    std::function<int(int cardUserNum)> ReplacementCount;
    //! The days since the card was reported lost.
    std::function<int(int cardUserNum)> LossDays;
    //! The centre's loss report and its cancellation (may raise).
    std::function<std::unique_ptr<model::TCardLoss>(const model::TCardLoss &loss)> Loss;
    std::function<std::unique_ptr<model::TCardLoss>(const model::TCardLoss &loss)> Unloss;
    //! The till's marks (local-data tills); null: none.
    std::function<void(const model::TCardLoss &loss)> LossLocally;
    std::function<void(const model::TCardLoss &loss)> UnlossLocally;
    //! The right "POS挂失/解挂" (or a temporary authorisation).
    std::function<bool()> CheckLossRight;
    //! The SMS code sent to the phone and typed back; false when failed or cancelled.
    std::function<bool(int cardUserNum, const std::string &phone)> VerifySms;
    //! Online payment is enabled for the card scene.
    std::function<bool()> OnlinePaymentEnabled;

    std::string BookCode;
    int BranchNum = 0;
    std::string BranchName;
    std::string OperatorName;
    std::string ShiftBizday;
    bool LocalDataMode = false;

    LostCardParts Filled() const;
};

class LostCardModel
{
public:
    explicit LostCardModel(LostCardParts parts);

    const std::vector<std::string> &PaymentTypes() const { return m_paymentTypes; }
    double Fee() const { return m_fee; }
    bool FeeEditable() const { return m_feeEditable; }

    //! "查询(F7)"; an empty phone does nothing.
    void Query(const std::string &phone);
    //! A query is asking the member centre.
    bool Querying() const { return m_querying; }
    //! The card shown read again as the last query finds it (after its loss or its cancel),
    //! quietly; a failed read leaves it as shown.
    void ShowAgain();
    //! "上一张", "下一张".
    void Previous();
    void Next();
    bool PagingEnabled() const { return m_cards && m_cards->Count() > 1; }

    //! Shows a card user (null empties the fields).
    void ShowCardUser(const model::TCardUser *card);
    const model::TCardUser *CardUser() const { return m_shown; }
    const std::string &PrintedNum() const { return m_printedNum; }
    const std::string &CardTypeName() const { return m_typeName; }
    const std::string &HolderName() const { return m_holderName; }
    const std::string &StateName() const { return m_stateName; }
    double Balance() const { return m_balance; }
    //! The points read for the card (the replacement carries them over).
    double CardPoint() const { return m_cardPoint; }
    //! The points shown (the member's when found).
    double ShownPoint() const { return m_shownPoint; }
    //! The shown points as the screen prints them; points the card service could not read
    //! show as unreadable, never as a number.
    std::string ShownPointText() const;
    //! -1 when the card is not reported lost ("未挂失").
    int LossDays() const { return m_lossDays; }
    std::string LossDaysText() const;
    bool ReplaceEnabled() const { return m_shown && m_lossDays >= 0; }
    //! The new card's expiry date: the shown card's, until the date input ("...") changes it.
    core::TDateTime NewDeadline() const { return m_newDeadline; }
    //! The "..." of the expiry date; true when a date was given.
    bool AskNewDeadline();

    //! "挂失(F4)", "解挂(F5)": true when the screen closes with OK.
    bool ReportLoss();
    bool CancelLoss();

private:
    bool CommonChecks();
    std::unique_ptr<model::TCardLoss> LossRecord(const char *operation) const;
    std::unique_ptr<model::TCardUserArray> Usable(std::unique_ptr<model::TCardUserArray> found) const;
    //! The usable cards of the phone; without any, for the listed tenants, the first usable card
    //! of that printed number.
    std::unique_ptr<model::TCardUserArray> Found(const std::string &text) const;

    LostCardParts m_parts;
    std::vector<std::string> m_paymentTypes;
    double m_fee = 0;
    bool m_feeEditable = false;
    std::unique_ptr<model::TCardUserArray> m_cards;
    int m_index = -1;
    std::string m_queried;
    bool m_querying = false;
    const model::TCardUser *m_shown = nullptr;
    std::string m_printedNum;
    std::string m_typeName;
    std::string m_holderName;
    std::string m_stateName;
    double m_balance = 0;
    double m_cardPoint = 0;
    double m_shownPoint = 0;
    int m_lossDays = -1;
    core::TDateTime m_newDeadline;
};

} // namespace cards
