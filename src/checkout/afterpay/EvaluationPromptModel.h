// The customer's evaluation prompt ("提示窗体") after a sale, without widgets: it waits for the
// customer's key "1", "2" or "3" while the customer second screen shows the evaluation
// picture; the cashier may cancel unless the branch forces the evaluation.
#pragma once

#include "checkout/api/CheckoutEntry.h"

#include <functional>
#include <string>

namespace checkout {

class ICheckoutDevices;

class EvaluationPromptModel
{
public:
    static constexpr const char *kCaption = "提示窗体";
    static constexpr const char *kDefaultText = "请等待顾客评价";
    static constexpr const char *kWrongKeyText = "顾客输入有误，等待顾客评价！";

    //! `forceEvaluation`: the branch switch ForceEvaluation (no cancel for the cashier).
    EvaluationPromptModel(std::string text, ICheckoutDevices &devices, bool forceEvaluation);

    //! Shows the evaluation picture on the customer screen.
    void Show();
    //! A character typed on the window.
    void Key(char key);
    //! The cashier's cancel (ignored while the evaluation is forced).
    void Cancel();

    const std::string &Text() const noexcept { return m_text; }
    bool CancelVisible() const noexcept { return !m_force; }
    //! Esc cancels too (only when cancel is there).
    bool EscCancels() const noexcept { return !m_force; }
    bool Closed() const noexcept { return m_result != 0; }
    //! An EvaluationAnswer once closed, else 0.
    int Result() const noexcept { return m_result; }

    std::function<void()> Changed;

private:
    void Finish(int result);

    std::string m_text;
    ICheckoutDevices &m_devices;
    bool m_force;
    int m_result = 0;
};

} // namespace checkout
