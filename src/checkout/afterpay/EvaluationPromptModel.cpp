#include "checkout/afterpay/EvaluationPromptModel.h"

#include "checkout/ports/ICheckoutDevices.h"
#include "core/Logging.h"

#include <utility>

namespace checkout {

EvaluationPromptModel::EvaluationPromptModel(std::string text, ICheckoutDevices &devices, bool forceEvaluation)
    : m_text(text.empty() ? std::string(kDefaultText) : std::move(text))
    , m_devices(devices)
    , m_force(forceEvaluation)
{}

void EvaluationPromptModel::Show()
{
    try {
        m_devices.ShowCustomerEvaluation();
    } catch (const std::exception &e) {
        core::LogError(std::string("客显评价图片显示失败：") + e.what());
    }
}

void EvaluationPromptModel::Key(char key)
{
    if (Closed())
        return;
    switch (key) {
    case '1':
        Finish(EvaluationKey1);
        return;
    case '2':
        Finish(EvaluationKey2);
        return;
    case '3':
        Finish(EvaluationKey3);
        return;
    default:
        m_text = kWrongKeyText;
        if (Changed)
            Changed();
    }
}

void EvaluationPromptModel::Cancel()
{
    if (!Closed() && !m_force)
        Finish(EvaluationCancelled);
}

void EvaluationPromptModel::Finish(int result)
{
    try {
        m_devices.HideCustomerPayPanel();
    } catch (const std::exception &e) {
        core::LogError(std::string("客显支付面板隐藏失败：") + e.what());
    }
    m_result = result;
    if (Changed)
        Changed();
}

} // namespace checkout
