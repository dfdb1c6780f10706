#include "platform/cards/IMagneticCardReader.h"

namespace platform {

void TSimulatedMagneticCardReader::SetEvents(TDataEvent onData, TErrorEvent onError)
{
    m_onData = std::move(onData);
    m_onError = std::move(onError);
}

void TSimulatedMagneticCardReader::ClearInput()
{
    m_track1.clear();
    m_track2.clear();
}

void TSimulatedMagneticCardReader::Swipe(const std::string &track1, const std::string &track2)
{
    if (!m_enabled)
        return;
    m_track1 = track1;
    m_track2 = track2;
    // A reader raises one event per read and waits to be enabled again.
    m_enabled = false;
    if (m_onData)
        m_onData();
}

void TSimulatedMagneticCardReader::Fail()
{
    if (!m_enabled)
        return;
    m_enabled = false;
    if (m_onError)
        m_onError();
}

} // namespace platform
