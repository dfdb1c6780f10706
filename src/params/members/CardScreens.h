// The member-card screens as the sale screen, checkout, the main window and the card screens
// reach them: one port with every card screen's entry. Each entry answers its name followed by
// "接口尚未实现！" until the till has that screen and fills it; IsFilled tells a tile, action
// or button whether to show at all. The shell registers the till's screens for the run.
#pragma once

#include "model/cards.h"
#include "model/memberdto.h"

#include <memory>
#include <string>

namespace model {
class TPosOrder;
}

namespace params {

//! What the screens not filled yet are opened with: the card they start from, when the caller
//! has one, and the order they work on.
struct TCardScreenArgs
{
    std::string PrintedNum;
    std::string PhysicalNum;
    int CardUserNum = 0;
    //! "IC卡", "磁条卡", "电子卡", or empty.
    std::string Medium;
    std::string OrderNo;
    model::TPosOrder *Order = nullptr;
    //! The card issue: the member text of an electronic card, whether the member is only
    //! registered, and whether the member of the phone is looked up.
    std::string CardText;
    bool RegisterOnly = false;
    bool MemberLookUp = true;
    //! The member detail: the record page to open (0 deposits, 2 point exchanges) and the
    //! member's id when the caller knows it.
    int PageIndex = 0;
    std::string CustomerId;
};

class ICardScreens
{
public:
    virtual ~ICardScreens() = default;

    //! Whether the entry of that name is filled (its callers hide themselves while it is not).
    virtual bool IsFilled(const std::string &entry) const;

    // --- the card entry of every card operation -------------------------------------------
    //! The card-user input dialog with the operation's checks; true with the card user (null for
    //! a phone whose member has no card).
    virtual bool InputCardUser(std::unique_ptr<model::TCardUser> &card, bool checkFlag, const std::string &operation);
    //! The medium the operation reads ("", "磁条卡", "IC卡"); always true once filled.
    virtual bool ChooseCardStorage(std::string &medium);
    //! The card repair dialog for the card user; true when the card was repaired.
    virtual bool ShowCardRepairForm(const model::TCardUser &card);

    // --- the member screens ---------------------------------------------------------------
    virtual bool InputVipCustomer(std::unique_ptr<model::TCardUser> &card,
                                  std::unique_ptr<model::TCustomerDTO> &member,
                                  const std::string &operation);
    virtual bool VerifyCardPassword(const std::string &password);
    virtual bool InputNewCardPassword(std::string &password, const std::string &medium);

    // --- the screens not built yet; each opens with what its caller has ----------------------
    virtual bool ShowCustomerChangePhoneForm(const TCardScreenArgs &args);
    //! The member hints after a member was entered: true when the window was shown and closed
    //! with OK; `voiceFile` the enterprise-chat prompt to play, or empty. A level rank of -1: none.
    virtual bool ShowCustomerAnalysis(std::string &voiceFile, int levelRank, const model::TCustomerDTO &member);
    virtual bool ShowCardConsumeForm(const TCardScreenArgs &args);
    virtual bool ShowCardUnpayForm(const TCardScreenArgs &args);
    virtual bool ShowPosOrderViewByNo(const TCardScreenArgs &args);
    virtual bool ShowCardDepositForm(const TCardScreenArgs &args);
    virtual bool ShowCardDeliverForm(const TCardScreenArgs &args);
    virtual bool ShowRelatCardForm(const TCardScreenArgs &args);
    virtual bool ShowCardRevokeForm(const TCardScreenArgs &args);
    virtual bool ShowCardInitForm(const TCardScreenArgs &args);
    virtual bool ShowTouchCardInitForm(const TCardScreenArgs &args);
    virtual bool ShowReplaceCardForm(const TCardScreenArgs &args);
    virtual bool ShowReissueCardForm(const TCardScreenArgs &args);
    virtual bool ShowCustomerQueryForm(const TCardScreenArgs &args);
    virtual bool ShowCardQueryForm(const TCardScreenArgs &args);
    virtual bool ShowPosCardQueryForm(const TCardScreenArgs &args);
    virtual bool ShowCardUserDetailForm(const TCardScreenArgs &args);
    virtual bool ShowModifyCustInfoForm(const TCardScreenArgs &args);
    virtual bool ShowConsumePointForm(const TCardScreenArgs &args);
    virtual bool ShowPointToDepositForm(const TCardScreenArgs &args);
    virtual bool ShowPreConsumePointForm(const TCardScreenArgs &args);
    virtual bool ShowPosExchangeActivityForm(const TCardScreenArgs &args);
    virtual bool ShowPaidMembershipForm(const TCardScreenArgs &args);
    virtual bool ShowVipExchangeCardForm(const TCardScreenArgs &args);
    virtual bool ShowExchangeConsumeForm(const TCardScreenArgs &args);
    //! The card issue's electronic-card dialogs: true with the member text and its kind (0 QR
    //! code, 1 phone, 2 card number).
    virtual bool InputOnlineCard(std::string &memberText, int &kind);
    virtual bool InputCrmOnlineCard(std::string &memberText, int &kind);

protected:
    //! Raises the entry's name followed by "接口尚未实现！".
    [[noreturn]] static void NotFilled(const char *entry);
};

//! The process's card screens (null withdraws them); they must outlive their use.
void RegisterCardScreens(ICardScreens *screens);
//! The registered screens; a port whose every entry is unfilled when none are registered.
ICardScreens &CardScreens();

} // namespace params
