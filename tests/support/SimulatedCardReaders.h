// Card readers for tests: an IC reader that answers what the test put on it, and a magnetic
// reader whose Swipe and Fail raise the events the listener hooked (only while data events are
// enabled, as a reader raises one event per read and waits to be armed again).
#pragma once

#include "core/Exception.h"
#include "platform/cards/IIcCardReader.h"
#include "platform/cards/IMagneticCardReader.h"

#include <cstdint>
#include <string>

namespace testsupport {

//! A non-empty Error makes every read raise it.
class SimulatedIcCardReader final : public platform::IIcCardReader
{
public:
    std::string ReadCardNumber() override
    {
        Check();
        return Number;
    }
    platform::TIcCardData ReadCentreData() override
    {
        Check();
        return Data;
    }
    std::uint32_t ReadSerial() override
    {
        Check();
        return Serial;
    }

    std::string Number;
    platform::TIcCardData Data;
    std::uint32_t Serial = 0;
    std::string Error;

private:
    void Check() const
    {
        if (!Error.empty())
            throw core::Exception(Error);
    }
};

class SimulatedMagneticCardReader final : public platform::IMagneticCardReader
{
public:
    void SetEvents(TDataEvent onData, TErrorEvent onError) override
    {
        m_onData = std::move(onData);
        m_onError = std::move(onError);
    }
    void SetDataEventEnabled(bool enabled) override { m_enabled = enabled; }
    bool DataEventEnabled() const override { return m_enabled; }
    std::string Track1Data() const override { return m_track1; }
    std::string Track2Data() const override { return m_track2; }
    void ClearInput() override
    {
        m_track1.clear();
        m_track2.clear();
    }

    //! A swipe: the tracks are taken and the data event raised (nothing while disabled).
    void Swipe(const std::string &track1, const std::string &track2)
    {
        if (!m_enabled)
            return;
        m_track1 = track1;
        m_track2 = track2;
        m_enabled = false;
        if (m_onData)
            m_onData();
    }
    //! A failed read: the error event.
    void Fail()
    {
        if (!m_enabled)
            return;
        m_enabled = false;
        if (m_onError)
            m_onError();
    }
    bool Hooked() const { return static_cast<bool>(m_onData); }

private:
    TDataEvent m_onData;
    TErrorEvent m_onError;
    bool m_enabled = false;
    std::string m_track1;
    std::string m_track2;
};

} // namespace testsupport
