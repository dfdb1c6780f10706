// Process-wide values that the settings screen sets and the sale, payment and recognition code
// read: the weight unit shown for jin items, the bank terminal's machine or port in force, and
// the grade of the recognition library. Safe to read from any thread.
#pragma once

#include <mutex>
#include <string>

namespace params {

class TTillRuntime
{
public:
    //! "斤", or "500g" while the till weighs in half kilos.
    std::string WeightUnitText() const;
    void SetWeightUnitText(std::string text);
    //! The bank terminal's machine ("S100") or serial port ("COM3"); empty until set.
    std::string BankTerminalMachine() const;
    void SetBankTerminalMachine(std::string machine);
    //! 0 until the library is first graded, then 1 and up.
    int AiDllLevel() const;
    void SetAiDllLevel(int level);
    //! The pay centre ("http://host:port/tundraCenter"), in front of the payment-code addresses
    //! that are not whole addresses; set by the main window at start, empty until then.
    std::string PayCenterBaseUrl() const;
    void SetPayCenterBaseUrl(std::string url);

private:
    mutable std::mutex m_lock;
    std::string m_weightUnit = "斤";
    std::string m_bankMachine;
    int m_aiLevel = 0;
    std::string m_payCenter;
};

//! The one set of the process.
TTillRuntime &TillRuntime();

} // namespace params
