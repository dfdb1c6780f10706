// A prompt that answers every question with OK and records the texts it was shown: the cashier
// of the crash runs, who confirms whatever the recovery says.
#pragma once

#include "core/prompt/IPrompt.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace checkouttest {

class OkPrompt final : public core::IPrompt
{
public:
    //! The answer to an order's question ("单号：… 金额…"): false, a cashier who cannot check
    //! the customer's phone and gives the payment up.
    bool OrderConfirms = true;
    //! The cashier's answers to the yes-or-no questions, to the three-answer questions and to the typed numbers (a cashier
    //! who reads the terminal's slip); unset: the first answer, and the field left as it is.
    std::function<bool(const std::string &text)> Confirms;
    std::function<int(const std::string &text)> ThreeAnswers;
    std::function<std::optional<std::string>(const std::string &text)> NumberString;
    bool confirm(const std::string &text) override { return Add(text), !Confirms || Confirms(text); }
    void message(const std::string &text, bool) override { Add(text); }
    void longMessage(const std::string &text, bool) override { Add(text); }
    void timedMessage(const std::string &text, bool) override { Add(text); }
    void closeOnly(const std::string &text) override { Add(text); }
    void tip(const std::string &text) override { Add(text); }
    bool orderConfirm(const std::string &text) override { return Add(text), OrderConfirms; }
    bool orderTip(const std::string &text) override { return Add(text), true; }
    int confirmThreeAnswers(const std::string &text) override
    {
        Add(text);
        return ThreeAnswers ? ThreeAnswers(text) : 1;
    }
    int confirmThree(const std::string &text, const std::string &) override { return Add(text), 1; }
    bool autoConfirm(const std::string &text) override { return Add(text), true; }
    bool confirmWithVoice(const std::string &text) override { return Add(text), true; }
    void systemBox(const std::string &, const std::string &text, core::SystemIcon) override { Add(text); }
    std::optional<std::string> inputCode(const std::string &, const std::string &initial, bool) override { return initial; }
    std::optional<std::string> inputText(const std::string &, const std::string &initial, bool) override { return initial; }
    std::optional<std::string> inputMemo(const std::string &, const std::string &initial, int, bool) override
    {
        return initial;
    }
    std::optional<std::string> selectQuickMemo() override { return std::string(); }
    std::optional<double> inputNumber(double initial, const std::string &, core::NumberKind) override { return initial; }
    std::optional<double> inputQuantity(double current, const std::string &, double) override { return current; }
    std::optional<double> inputLimitedQuantity(double initial, const std::string &, double) override { return initial; }
    std::optional<std::string> inputNumberString(const std::string &text, const std::string &initial, bool) override
    {
        return NumberString ? NumberString(text) : std::optional<std::string>(initial);
    }
    std::optional<core::TDateTime> inputDate(core::TDateTime initial) override { return initial; }
    std::optional<std::string> inputPassword(const std::string &) override { return std::nullopt; }
    std::optional<double> inputNumeric(const std::string &, const std::string &, double initial) override { return initial; }
    std::optional<std::string> chooseText(const std::vector<std::string> &items) override
    {
        if (items.empty())
            return std::nullopt;
        return items.front();
    }
    std::optional<std::size_t> selectCombo(const std::vector<std::string> &items) override
    {
        if (items.empty())
            return std::nullopt;
        return 0;
    }
    std::optional<std::string> selectCustomerGroup() override { return std::nullopt; }
    //! A window that shows nothing, for the screens that move a progress bar as they go.
    std::unique_ptr<core::IProgress> progress(const std::string &, int) override
    {
        struct Unseen final : core::IProgress
        {
            void set(int, const std::string &) override {}
            void close() override {}
        };
        return std::make_unique<Unseen>();
    }

    std::vector<std::string> Shown() const
    {
        std::lock_guard lock(m_lock);
        return m_shown;
    }

private:
    void Add(const std::string &text)
    {
        std::lock_guard lock(m_lock);
        m_shown.push_back(text);
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_shown;
};

} // namespace checkouttest
