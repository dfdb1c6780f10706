// The shared magnetic card reader of the till: one device that the card-number dialog hooks
// while it is open. A swipe raises the data event with the two tracks; a failed read raises
// the error event. After either, the listener clears the reader's input and enables data
// events again. The tracks carry card numbers: they are never logged.
#pragma once

#include <functional>
#include <string>

namespace platform {

class IMagneticCardReader
{
public:
    using TDataEvent = std::function<void()>;
    using TErrorEvent = std::function<void()>;

    virtual ~IMagneticCardReader() = default;

    //! Hooks (or, with empty functions, unhooks) the listener's events.
    virtual void SetEvents(TDataEvent onData, TErrorEvent onError) = 0;
    virtual void SetDataEventEnabled(bool enabled) = 0;
    virtual bool DataEventEnabled() const = 0;
    virtual std::string Track1Data() const = 0;
    virtual std::string Track2Data() const = 0;
    //! Forgets the tracks of the last swipe.
    virtual void ClearInput() = 0;
};

//! The reader as the card screens use it when the till has no device (no event ever comes)
//! and in tests (Swipe and Fail raise the events when data events are enabled).
class TSimulatedMagneticCardReader final : public IMagneticCardReader
{
public:
    void SetEvents(TDataEvent onData, TErrorEvent onError) override;
    void SetDataEventEnabled(bool enabled) override { m_enabled = enabled; }
    bool DataEventEnabled() const override { return m_enabled; }
    std::string Track1Data() const override { return m_track1; }
    std::string Track2Data() const override { return m_track2; }
    void ClearInput() override;

    //! A swipe: the tracks are taken and the data event raised (nothing while disabled).
    void Swipe(const std::string &track1, const std::string &track2);
    //! A failed read: the error event.
    void Fail();
    bool Hooked() const { return static_cast<bool>(m_onData); }

private:
    TDataEvent m_onData;
    TErrorEvent m_onError;
    bool m_enabled = false;
    std::string m_track1;
    std::string m_track2;
};

} // namespace platform
