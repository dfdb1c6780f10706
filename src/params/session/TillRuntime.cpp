#include "params/session/TillRuntime.h"

#include <utility>

namespace params {

std::string TTillRuntime::WeightUnitText() const
{
    std::lock_guard guard(m_lock);
    return m_weightUnit;
}

void TTillRuntime::SetWeightUnitText(std::string text)
{
    std::lock_guard guard(m_lock);
    m_weightUnit = std::move(text);
}

std::string TTillRuntime::BankTerminalMachine() const
{
    std::lock_guard guard(m_lock);
    return m_bankMachine;
}

void TTillRuntime::SetBankTerminalMachine(std::string machine)
{
    std::lock_guard guard(m_lock);
    m_bankMachine = std::move(machine);
}

int TTillRuntime::AiDllLevel() const
{
    std::lock_guard guard(m_lock);
    return m_aiLevel;
}

void TTillRuntime::SetAiDllLevel(int level)
{
    std::lock_guard guard(m_lock);
    m_aiLevel = level;
}

std::string TTillRuntime::PayCenterBaseUrl() const
{
    std::lock_guard guard(m_lock);
    return m_payCenter;
}

void TTillRuntime::SetPayCenterBaseUrl(std::string url)
{
    std::lock_guard guard(m_lock);
    m_payCenter = std::move(url);
}

TTillRuntime &TillRuntime()
{
    static TTillRuntime runtime;
    return runtime;
}

} // namespace params
