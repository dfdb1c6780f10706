// The customer's pay code and the payment worker of the card screens' online payments as a
// script, for the tests of the screens that take a fee online.
#pragma once

#include "cards/ports/ICardOnlinePayments.h"
#include "model/sales.h"
#include "support/DeviceFakes.h"

#include <chrono>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cardstest {

//! The customer's pay code and the payment worker as a script: the worker's answer is given
//! when the wait reaches `answerAt` seconds (never when negative), through the queued
//! dispatcher as from the worker's thread.
class ScriptedOnlinePayments final : public cards::ICardOnlinePayments
{
public:
    std::optional<cards::TCardOnlinePayCode> InputOnlinePayCode(double amount) override
    {
        codeAmounts.push_back(amount);
        if (!giveCode)
            return std::nullopt;
        return cards::TCardOnlinePayCode{"281234567890", payType};
    }
    bool PaymentBoxConfigured() override { return box; }
    void ClosePaymentBoxPages() override { ++boxClosed; }
    std::string PaymentMode() override
    {
        if (++modeReads == modeUnreadableAtRead)
            throw std::runtime_error("PosConfig unreadable");
        return mode;
    }
    bool CreateCustomerScanCode(model::TPosOrder &, const std::string &) override { return true; }
    bool PayPseudoOrderOnline(const model::TPosOrder &order, const std::string &type,
                              std::function<void(cards::TCardOnlinePayAnswer)> done, std::string &) override
    {
        starts.push_back(order.OrderNo + "|" + type);
        for (int i = 0; i < order.PeekPaymentArray()->Count(); ++i) {
            const model::TPayment &payment = *order.PeekPaymentArray()->GetItems(i);
            paidLines.push_back(payment.PaymentPayBy + "=" + payment.PaymentBillNo);
        }
        pending = std::move(done);
        return true;
    }
    static cards::TCardOnlinePayAppeal ConfirmedAppeal()
    {
        cards::TCardOnlinePayAppeal confirmed;
        confirmed.Outcome = services::TPeerOutcome::Done({});
        return confirmed;
    }
    cards::TCardOnlinePayAppeal QueryOnlinePayAppeal(const std::string &payNo, const std::string &) override
    {
        appeals.push_back(payNo);
        return appeal;
    }
    //! The worker answers now.
    void Answer()
    {
        if (auto done = std::move(pending))
            done(answer);
    }

    bool giveCode = true;
    std::string payType = "支付宝";
    bool box = false;
    int boxClosed = 0;
    std::string mode;
    //! The read of the till's mode (counted from 1) that cannot be made (PaymentMode raises).
    int modeUnreadableAtRead = 0;
    int modeReads = 0;
    int answerAt = -1;
    cards::TCardOnlinePayAnswer answer;
    //! The appeal confirms the payment unless a test says otherwise.
    cards::TCardOnlinePayAppeal appeal = ConfirmedAppeal();
    std::function<void(cards::TCardOnlinePayAnswer)> pending;
    std::vector<double> codeAmounts;
    std::vector<std::string> starts;
    //! Each payment of the orders paid: its tender, "=", the code it carries.
    std::vector<std::string> paidLines;
    std::vector<std::string> appeals;
};

//! The screen's wait for the worker in one-second steps of the manual clock, at most 300: the
//! worker answers at its second, `each` runs every second before the queued work. Gives the
//! seconds waited.
inline int WaitInSeconds(ScriptedOnlinePayments &payments, const std::function<bool()> &done,
                         testsupport::ManualScheduler &scheduler, testsupport::QueueDispatcher &dispatcher,
                         const std::function<void(int second)> &each = {})
{
    int waited = 0;
    for (int second = 0; !done() && second < 300; ++second) {
        if (second == payments.answerAt)
            payments.Answer();
        if (each)
            each(second);
        dispatcher.RunPending();
        if (!done())
            scheduler.Advance(std::chrono::seconds(1));
        waited = second + 1;
    }
    return waited;
}

} // namespace cardstest
