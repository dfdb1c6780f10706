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

//! A till with no magnetic-stripe reader attached: the listener may hook and arm it, but no swipe
//! and no read error ever comes, and the tracks stay empty.
class TAbsentMagneticCardReader final : public IMagneticCardReader
{
public:
    void SetEvents(TDataEvent, TErrorEvent) override {}
    void SetDataEventEnabled(bool enabled) override { m_enabled = enabled; }
    bool DataEventEnabled() const override { return m_enabled; }
    std::string Track1Data() const override { return {}; }
    std::string Track2Data() const override { return {}; }
    void ClearInput() override {}

private:
    bool m_enabled = false;
};

} // namespace platform
