// The settling of a card deposit paid online whose result the till never learnt (a temporary
// deposit of the shift in state "失败"): the payment service confirms the payment (or, for a
// refund deposit, its refund), the member centre gets the deposit once, the temporary deposit
// is removed and the receipt printed. No Qt.
#pragma once

#include "checkout/ports/IOnlinePayAppeal.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace model {
class TCardDeposit;
class TCardUser;
} // namespace model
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
    //! The refund of a pay number (its base number, the number): empty when refunded, with the
    //! channel's transaction number.
    std::function<std::string(const std::string &base, const std::string &payNo, std::string &transactionNo)>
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
    std::function<void(const model::TCardDeposit &)> SendDepositMarketTickets = {};
    std::function<void(const model::TCardDeposit &)> PrintDepositReceipt = {};
    //! Browsing of the history screen, off for the run and on again on every way out.
    std::function<void(bool)> EnableBrowsing = {};
};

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
    void CommonEnd(model::TCardDeposit &deposit);

    DepositSettleParts m_parts;
};

} // namespace checkout
