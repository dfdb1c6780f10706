// The prize-exchange screen over the till: the retail POS server's activities, records and
// cache, the business server's other income, the till's items and stock, its tenders, drawer,
// online payments and card journal.
#pragma once

#include "cards/prizes/PrizeExchangeRecordModel.h"

#include <functional>
#include <string>

namespace shell {

class TShellStartupSteps;

//! What the card screens lend the prize screens.
struct TPrizeScreensTill
{
    core::IPrompt *Prompt = nullptr;
    const params::TMoneyJournal *Journal = nullptr;
    cards::ICardDrawer *Drawer = nullptr;
    cards::ICardOnlinePayments *OnlinePayments = nullptr;
    core::IScheduler *Scheduler = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    std::function<void(const std::function<bool()> &done)> RunUntil;
    std::function<void()> ClearCustomerScreen;
    //! The refund numbers and the channel's refund under the number drawn (journaled before the call).
    std::function<std::string(const std::string &payNo)> NewRefundNo;
    std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &paymentType,
                                          const std::string &refundNo)>
        RefundOnline;
    std::string MachineId;
};

//! The screen's and the dialog's ports over the till's session.
cards::PrizeExchangePorts PrizeExchangePortsOfTill(const TPrizeScreensTill &till);

//! The screen ("兑奖"); true when it closed with OK.
bool ShowTillPosExchangeActivityForm(const TPrizeScreensTill &till);

//! Completes at login the exchanges and refunds a closed screen left after their money moved.
void RegisterPrizeExchangeRecovery(TShellStartupSteps &steps);

} // namespace shell
