// What the member-card tender dialogs share: the card identification they start with (built
// apart and handed in as a function, so each dialog only says who asks), the parts every card
// dialog needs, and the small rules of their amounts and of taking a card off an order again.
#pragma once

#include "checkout/cards/CardIdentification.h"
#include "checkout/ports/ICardTenderPorts.h"
#include "checkout/tender/AmountInputModels.h"
#include "core/TDateTime.h"
#include "platform/cards/ISmartCardService.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class IPrompt;
}
namespace model {
class TCardUser;
class TCardUserCheckResult;
class TPayment;
class TPosClient;
class TPosOrder;
} // namespace model

namespace services::rpc {
class ICardSystems;
class IMemberRpcService;
} // namespace services::rpc

namespace checkout {

//! What the caller hands to the identification.
struct CardIdentifyRequest
{
    CardIdentifyCaller Caller = CardIdentifyCaller::PaymentDialog;
    //! The order being paid; the identification only reads it.
    const model::TPosOrder *Order = nullptr;
    //! Empty: the configured medium. "电子卡" after a switch of the card.
    std::string Medium;
    std::string PrintedNum;
    std::string PhysicalNum;
    int CardUserNum = 0;
};

//! How the identification ended and, once identified, the card.
struct IdentifiedCard
{
    enum class Outcome {
        //! The card may pay; the fields below describe it.
        Identified,
        //! A message was shown or the cashier cancelled: the caller does nothing.
        Stopped,
        //! The card was switched to an electronic card or must be read again: the caller runs
        //! itself again with the Restart fields and answers that run's result.
        Restart,
        //! A payment code that names no card user: a gift card code, for the gift-card tender.
        GiftCardCode,
    };
    Outcome Result = Outcome::Stopped;

    //! The medium that decided the way of reading, and the one recorded with the payment.
    std::string WorkMedium;
    std::string AcctMedium;
    std::unique_ptr<model::TCardUser> CardUser;
    double Balance = 0;
    //! Neither deposits nor consumptions on the card.
    bool NeverUsed = false;
    std::string PhysicalNum;
    std::string PrintedNum;
    //! The card password to verify (never logged).
    std::string Password;
    //! A chip card's data as read from the reader.
    std::optional<platform::TCardData> CardData;
    //! How the card was entered (the card-number input dialog's kind); 0 otherwise.
    int InputKind = 0;

    //! Restart: the caller's next run.
    std::string RestartMedium;
    std::string RestartPrintedNum;
    std::string RestartPhysicalNum;
    int RestartCardUserNum = 0;

    //! GiftCardCode: the payment code.
    std::string GiftCardCode;
};

//! The server's answer to a card user about to pay (may raise).
using RemoteCardCheck =
    std::function<std::unique_ptr<model::TCardUserCheckResult>(const model::TCardUser &card)>;

//! The client record a card user refers to (`CardUserRefNum`), or null (may raise).
using CardClientFinder = std::function<std::unique_ptr<model::TPosClient>(const std::string &clientNum)>;

//! What the server's check of a chip card needs.
struct ChipCardCheckParts
{
    core::IPrompt &Prompt;
    //! The server's check; empty: the card service's.
    RemoteCardCheck Check = {};
    //! The till goes offline after a dropped connection; empty: the session's flag.
    std::function<void(bool online)> SetOnline = {};
};

//! In local-data mode the server checks a chip card before it pays `amount` when the amount
//! reaches the card parameter's ConsumeChechRemoteMinMoney (less 0.01); the card user asked
//! about carries the chip's counters and totals. Offline, a refusal, a declined warning or a
//! failing call are shown and answer false (a dropped connection also takes the till
//! offline); true when the card may pay or no check is due.
bool CheckChipCardRemotely(const ChipCardCheckParts &parts,
                           const model::TCardUser &card,
                           const platform::TCardData *chip,
                           const std::string &printedNum,
                           const std::string &physicalNum,
                           double amount);

//! The client the card user refers to, put on the order (`PosClient` and `ClientFid`) when
//! found; empty finder: the till's own look-up. A failing look-up is logged and leaves the
//! order without a client.
void AttachCardClient(model::TPosOrder &order, const model::TCardUser &card, const CardClientFinder &find);

//! The card identification of the stored-value tenders.
using CardIdentify = std::function<IdentifiedCard(const CardIdentifyRequest &request)>;

//! The dialogs' identification over the one routine of every caller: a switched card or a
//! gift-card code comes back as the dialog's own restart or gift-card hand-over, so the dialog
//! runs again or opens the gift-card tender itself. The ports and prompt must outlive it.
CardIdentify CardIdentifyOver(const TCardTenderPorts &ports, core::IPrompt &prompt, CardIdentifyReads reads = {});

//! What every card tender dialog needs.
struct CardTenderParts
{
    core::IPrompt &Prompt;
    //! The member-card screens' rows (empty rows answer as absent).
    const TCardTenderPorts &Ports;
    //! The card identification; empty: the dialogs that need it cannot run.
    CardIdentify Identify = {};
    //! Reads the chip card on the reader (the points and member wallet dialogs read it
    //! themselves); empty: no reader.
    std::function<platform::TCardData(bool beep)> ReadCardData = {};
    MachineIdSource MachineId = {};
    //! The card medium the till is set up for ("IC卡", "磁条卡"); empty: "磁条卡".
    std::function<std::string()> ConfiguredMedium = {};
    //! The gift-card server (gift cards of the first generation) and the member centre (of the
    //! second); without one, the codes of its generation are refused.
    services::rpc::ICardSystems *GiftServer = nullptr;
    services::rpc::IMemberRpcService *Members = nullptr;
    //! The client a card refers to; empty: the till's own look-up.
    CardClientFinder FindClient = {};
};

class TICCardInputDlg;
class CardChangeInputModel;
class CustomerChangeInputModel;
class GiftCardInputModel;
class PointInputModel;

//! The card tender dialogs; each shows its model (already prepared), runs it modally and
//! answers whether it closed with OK (the model filled the payment).
class ICardTenderDialogs
{
public:
    virtual ~ICardTenderDialogs() = default;
    virtual bool ShowICCardInput(TICCardInputDlg &model) = 0;
    virtual bool ShowCardChangeInput(CardChangeInputModel &model) = 0;
    virtual bool ShowCustomerChangeInput(CustomerChangeInputModel &model) = 0;
    virtual bool ShowGiftCardInput(GiftCardInputModel &model) = 0;
    virtual bool ShowPointInput(PointInputModel &model) = 0;
};

//! The till's clock (the session's, else the system's).
core::TDateTime CardTenderNow();
//! The machine identity written into payments.
std::string CardTenderMachine(const MachineIdSource &source);

//! How the last card or member was entered; None without the port.
CardInputKind LastInputKind(const TCardTenderPorts &ports);

//! The card password is confirmed when the card has one (not "0"), the member did not come by
//! payment code and `needed` holds; true when nothing has to be asked. Without the password
//! port a password that must be asked is refused.
bool ConfirmCardPassword(const TCardTenderPorts &ports, const std::string &password, bool needed);

//! The payment money of a tender against the order's balance: the amount, or the balance when
//! the amount is larger in magnitude (nothing as change); paid at once, nothing left to pay.
void FillPaidTender(model::TPayment &payment, double amount, double orderBalance);

//! The card part of the order as a card dialog wrote it onto an order without one, put back
//! as empty.
void ClearOrderCard(model::TPosOrder &order);

//! The medium a card dialog works with: an empty one is the configured medium, "电子卡" is
//! read as "磁条卡".
std::string WorkMediumOf(const CardTenderParts &parts, const std::string &medium);

//! What the card dialogs show of a failed card read: "请将卡片放到读写器上！" with the error's
//! class name and text.
std::string ReaderFailureText(const std::exception &error);

//! Runs a read of the card or member service; a failure shows its text in the error box
//! "错误" and answers false.
bool ReadShowingError(core::IPrompt &prompt, const std::function<void()> &read);

//! Money as the card dialogs show it ("0.00").
std::string FenText(double value);

//! A log text of a card number or code: its last four characters only.
std::string CardNumberForLog(const std::string &number);

} // namespace checkout
