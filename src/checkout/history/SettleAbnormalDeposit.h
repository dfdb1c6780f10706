// The settling of a card deposit paid online whose result the till never learnt (a temporary
// deposit of the shift in state "失败"): the payment service confirms the payment (or, for a
// refund deposit, its refund), the member centre gets the deposit once, the temporary deposit
// is removed and the receipt printed. A refund deposit the money journal still holds open (the
// refund's result was not learnt) is closed there once booked here: the first of the two to book
// it wins, the other finds it booked. No Qt.
#pragma once

#include "checkout/ports/IOnlinePayAppeal.h"
#include "core/TDateTime.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace model {
class TCardDeposit;
class TCardUser;
class TOptionalDepositApply;
class TTicketSendDetailArray;
} // namespace model
namespace platform {
class ISmartCardService;
struct TCardData;
} // namespace platform
namespace services {
class ICardDepositService;
}

namespace checkout {

struct DepositSettleParts
{
    core::IPrompt &Prompt;
    services::ICardDepositService &Deposits;
    //! The appeal of a deposit's number with the operator who took it.
    std::function<OnlinePayAppealAnswer(const std::string &fid, const std::string &operatorName)> Appeal;
    //! The refund of a pay number (its base number, the number): done when refunded, with the
    //! channel's transaction number.
    std::function<services::TPeerOutcome(const std::string &base, const std::string &payNo,
                                         std::string &transactionNo)>
        QueryOnlineRefundResult;
    //! The till's online-pay kind ("如意支付" names no channel of its own); null: none.
    std::function<std::string()> AlipayType = {};
    //! The member centre's card holder; null when it has none; raises when it cannot be asked.
    std::function<std::unique_ptr<model::TCardUser>(int custNum)> RemoteReadCardUser = {};
    //! The member centre's copy of a deposit; null when it has none.
    std::function<std::unique_ptr<model::TCardDeposit>(const std::string &fid)> RemoteReadCardDeposit = {};
    //! Posts the deposit to the member centre; raises when it was not taken.
    std::function<void(const model::TCardDeposit &)> RemoteCardDeposit = {};
    //! The till keeps its card data locally (the deposit is stored here as well).
    bool LocalDataMode = false;
    //! The main window's error log.
    std::function<void(const std::string &)> ErrorLog = {};
    //! The coupons the deposit earns (the deposit keeps those sent, for its receipt).
    std::function<void(model::TCardDeposit &)> SendDepositMarketTickets = {};
    std::function<void(const model::TCardDeposit &)> PrintDepositReceipt = {};
    //! Browsing of the history screen, off for the run and on again on every way out.
    std::function<void(bool)> EnableBrowsing = {};
    //! The member centre's gift of the deposit reported once it is settled; failures ignored.
    std::function<void(model::TOptionalDepositApply &apply, const model::TCardDeposit &deposit)>
        ApplyOptionalDepositGift = {};
    //! The card on the reader for a deposit the till writes on the card; null: no reader.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService = {};
    //! The card holder of a card read (customer number, printed number, physical number); null
    //! when there is none.
    std::function<std::unique_ptr<model::TCardUser>(int custNum, const std::string &printedNum,
                                                    const std::string &physicalNum)>
        LoadCardUser = {};
    //! The deposit written on a card uploaded in the background.
    std::function<void(const model::TCardDeposit &)> StartDepositUpload = {};
    //! The member centre's cache (key, value, lifetime in seconds) for once-per-member presents.
    std::function<void(const std::string &key, const std::string &value, int seconds)> SetPosCache = {};
    std::function<core::TDateTime()> Now = {};
    //! The coupons granted with a deposit number; raises in the cashier's words when they cannot
    //! be read.
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(const std::string &fid)> FindTicketsByDepositFid =
        {};
    //! Coupons invalidated at the business server in the background.
    std::function<void(const model::TTicketSendDetailArray &)> InvalidateTickets = {};
    //! Closes the money journal's open entry of a refund deposit this settlement booked, so that
    //! the login's read-back of its refund never books it a second time; null: no journal.
    std::function<void(const std::string &depositFid)> CloseJournalled = {};
    //! The pay number the money journal keeps with a refund deposit's refund (by the deposit's
    //! number and its refund number); empty when it keeps none; null: no journal.
    std::function<std::string(const std::string &depositFid, const std::string &refundNo)> KeptRefundPayNo = {};
};

//! The card writes of one deposit before it is left for the card screens' repair.
inline constexpr int kDepositCardWriteAttempts = 3;

class SettleAbnormalDeposit
{
public:
    explicit SettleAbnormalDeposit(DepositSettleParts parts);

    //! btnDepositPay on the shown temporary deposit; true when it was settled (`deposit` then
    //! shows "成功").
    bool Pay(model::TCardDeposit &deposit);

private:
    bool Run(model::TCardDeposit &deposit);
    bool CentreCard(model::TCardDeposit &deposit, bool refund, const OnlinePayAppealAnswer &answer);
    bool IcCard(model::TCardDeposit &deposit, bool refund);
    //! False when the card was left unwritten.
    bool WriteIcCard(const model::TCardDeposit &deposit, const platform::TCardData &read);
    void MarkOncePresent(const model::TCardDeposit &deposit);
    //! The deposit could not be stored: logged with the error's class, and the cashier told.
    void DepositSaveFailed(const std::exception &e);
    void CommonEnd(model::TCardDeposit &deposit, bool refund, model::TOptionalDepositApply *gift);
    //! The pay number a refund deposit's refund went out against (the refunded deposit's number).
    std::string RefundPayNo(const model::TCardDeposit &deposit) const;

    DepositSettleParts m_parts;
};

} // namespace checkout
