// The sale screen's payment screens over a checkout entry, as the shell maps them.
#pragma once

#include "checkout/api/CheckoutEntry.h"
#include "sale/SalePorts.h"

#include <memory>
#include <optional>
#include <string>

namespace checkouttest {

// Hands the payment screen calls it overrides straight to one checkout entry and returns the
// entry's answer unchanged, so a test can drive the checkout through the sale screen's own
// interface; the prompt goes to the defaults base, which keeps the screens not overridden here.
class EntryScreens final : public sale::TPaymentScreenDefaults
{
public:
    EntryScreens(core::IPrompt &prompt, checkout::ICheckoutEntry &entry)
        : TPaymentScreenDefaults(prompt), m_entry(entry)
    {}
    bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &order) override
    {
        // Nothing is moved here: after the call the caller's pointer holds whatever the entry left
        // in it.
        return m_entry.ShowCashPayment(order);
    }
    bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &tender) override
    {
        return m_entry.ShowTouchPayment(order, tender);
    }
    void ShowChangeWindow(const model::TPosOrder &order) override { m_entry.ShowChangeWindow(order); }
    int AskOrderEvaluation(const std::string &text) override { return m_entry.AskOrderEvaluation(text); }
    bool PayByCardWithTouchPayment(std::unique_ptr<model::TPosOrder> &order,
                                   const std::string &medium) override
    {
        return m_entry.PayByCardWithTouchPayment(order, medium);
    }
    std::optional<std::string> ChooseCardStorage() override { return m_entry.ChooseCardStorage(); }

private:
    // Held by reference and not owned, so the entry must outlive these screens.
    checkout::ICheckoutEntry &m_entry;
};

} // namespace checkouttest
