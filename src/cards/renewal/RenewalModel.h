// The card renewal screen ("续卡") without its widgets: the card found on opening (a typed card
// user, or the IC card on the reader; a card switched to an electronic card reopens as one), the
// payment types, the proposed expiry date and the fee, the checks, and the renewal itself.
//
// A renewal is one entry of the card journal with three marks: the fee taken, the centre's
// record, the IC card's new date. The centre records it before the card is written, so a card
// never carries a date the centre does not know; a central failure after the fee keeps the
// entry with its payment reference, and the journal's resolver records it later under the same
// number without asking for the fee again.
#pragma once

#include "services/jsonrpc/PeerOutcome.h"
#include "cards/ports/ICardOnlinePayments.h"
#include "core/TDateTime.h"
#include "model/cards.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace core {
class IClock;
class IDispatcher;
class IPrompt;
class IScheduler;
} // namespace core
namespace params {
class TMoneyJournal;
}
namespace model {
class TPosOrder;
}

namespace cards {

class ICardDrawer;

//! What the renewal screen works with; empty members take the till's own.
struct RenewalParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! Null: no journal.
    const params::TMoneyJournal *Journal = nullptr;
    //! The reader's card service; empty: the till reads no IC cards.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    ICardDrawer *Drawer = nullptr;
    //! Null: online payments are not there ("线上结算" is refused).
    ICardOnlinePayments *OnlinePayments = nullptr;
    core::IScheduler *Scheduler = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    std::function<void(const std::function<bool()> &done)> RunUntil;
    //! The medium of a call without one ("IC卡" or "磁条卡").
    std::string DefaultMedium;

    std::function<bool(std::unique_ptr<model::TCardUser> &card, const std::string &operation)> InputCardUser;
    //! The centre's card user (may raise).
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    //! The payment types offered, in order.
    std::function<std::vector<std::string>()> PaymentTypes;
    //! The account booked for a payment type.
    std::function<int(const std::string &paymentType)> AccountBankNum;
    //! The per-business-day key of the renewals (may raise).
    std::function<std::string(const std::string &bizday)> NextRelatKey;
    //! The pseudo order an online renewal fee is paid on.
    std::function<std::unique_ptr<model::TPosOrder>(const model::TRelatCard &renewal, const std::string &payCode,
                                                    const std::string &oneCodeToken)>
        BuildPayOrder;
    //! The centre's renewal (may raise) and its copy at the till (local-data tills only).
    std::function<std::unique_ptr<model::TRelatCard>(const model::TRelatCard &renewal)> RemoteRelat;
    //! The centre's renewals of a card (may raise): a refusal is read back by them before it is
    //! believed.
    std::function<std::unique_ptr<model::TRelatCardArray>(int cardUserNum)> RemoteFindRenewals;
    std::function<void(const model::TRelatCard &renewal)> StoreLocally;
    std::function<void(const std::string &memo, const std::string &orderNo, double money)> WritePayAdjustLog;
    std::function<void(const model::TRelatCard &renewal)> PrintVoucher;

    std::string BookCode;
    int BranchNum = 0;
    std::string OperatorName;
    std::string MachineId;
    std::string ShiftBizday;
    int ShiftNum = 0;
    bool LocalDataMode = false;

    RenewalParts Filled() const;
};

//! The expiry a renewal proposes: the card type's default date counted from now when the card
//! has expired (now at or after its expiry), else from its expiry.
core::TDateTime RenewalNewDeadline(int cardType, core::TDateTime expiry, core::TDateTime now);
class RenewalModel
{
public:
    explicit RenewalModel(RenewalParts parts);

    //! Finds and checks the card; false (its message shown) when the screen does not show. A
    //! card switched to an electronic card is opened as one.
    bool Open(const std::string &medium, const std::string &printedNum, const std::string &physicalNum,
              int cardUserNum);

    const std::string &Medium() const { return m_medium; }
    const std::vector<std::string> &PaymentTypes() const { return m_paymentTypes; }
    const std::string &PaymentType() const { return m_paymentType; }
    void SelectPaymentType(const std::string &name) { m_paymentType = name; }
    const std::string &PrintedNum() const { return m_printedNum; }
    const std::string &HolderName() const { return m_holderName; }
    core::TDateTime OldDeadline() const { return m_oldDeadline; }
    core::TDateTime NewDeadline() const { return m_newDeadline; }
    const std::string &OperatorName() const { return m_parts.OperatorName; }
    double Fee() const { return m_fee; }
    //! The fee box takes input (the card parameter allows it, and no online payment locked it).
    bool FeeEditable() const { return m_feeEditable; }
    void SetFee(double fee);
    const std::string &BillRef() const { return m_billRef; }
    void SetBillRef(const std::string &ref) { m_billRef = ref; }
    //! The reference's button: asks "请输入参考单据号：" through the code input; true when given.
    bool AskBillRef();
    //! The confirm action is still offered (a numbering failure takes it away).
    bool ConfirmEnabled() const { return m_confirmEnabled; }

    //! "续卡(F2)": true when the screen closes with OK (the card renewed, or an earlier renewal of
    //! the card completed by its read-back: the card's renewal is done, and a second press would
    //! renew the same year again). A second press while one runs is ignored.
    bool Confirm();
    //! After a Confirm that answered false: the screen closes with Cancel (the fee's payment failed
    //! or was left unknown: the record's number is cleared, an unknown payment's entry kept open
    //! under its number for its read-back).
    bool Closes() const { return m_closes; }
    //! The last renewal (its number cleared when an online payment failed).
    const model::TRelatCard *Record() const { return m_record.get(); }

private:
    bool OpenOnce(std::string &medium, std::string &printedNum, int &cardUserNum, bool &again);
    void Show();
    bool CheckInput();
    //! `calling` runs once the pay number is drawn, before the payment starts; `unknown` tells
    //! a payment whose outcome was never learnt.
    //! The fee paid online: done, refused (nothing taken, the cashier told) or unknown.
    services::TPeerOutcome PayOnline(const std::function<void()> &calling);
    //! Whether the centre holds this renewal under its number (its copy into `held` when it does).
    services::EHeld HeldRenewal(std::unique_ptr<model::TRelatCard> &held) const;
    bool WriteCard();

    RenewalParts m_parts;
    std::string m_medium;
    std::unique_ptr<model::TCardUser> m_cardUser;
    std::optional<platform::TCardData> m_cardData;
    std::vector<std::string> m_paymentTypes;
    std::string m_paymentType;
    std::string m_printedNum;
    std::string m_physicalNum;
    std::string m_holderName;
    int m_cardUserNum = 0;
    int m_cardType = 0;
    core::TDateTime m_oldDeadline;
    core::TDateTime m_newDeadline;
    double m_fee = 0;
    bool m_feeEditable = false;
    std::string m_billRef;
    bool m_confirmEnabled = true;
    bool m_running = false;
    bool m_closes = false;
    std::unique_ptr<model::TRelatCard> m_record;
};

//! The screen's entry: 1 when renewed and closed with OK, else 2. `run` shows the prepared
//! screen and answers its modal result.
int ShowRelatCardForm(const std::string &medium, const std::string &printedNum, const std::string &physicalNum,
                      int cardUserNum, const RenewalParts &parts, const std::function<int(RenewalModel &model)> &run);

} // namespace cards
