// Zero ("归零") and tare ("去皮") per scale model, as data: the bytes the model takes on the
// shared port, or the text that says the scale must be worked on by hand. Models that zero and
// tare through their control port or library add their rows with their readers.
#pragma once

#include <string_view>

namespace devices {

inline constexpr const char *kZeroUnsupported = "当前设备不支持，请在电子秤上操作【置零】！";
inline constexpr const char *kTareUnsupported = "当前设备不支持，请在电子秤上操作【去皮】！";

//! Where a model's zero and tare go.
enum class ScaleCommandChannel {
    SharedPort, //!< the shared scale port
    Control,    //!< the port control's output
    Connector   //!< a request to the scale connector
};

struct TScaleCommandRow
{
    std::string_view CalcType;
    //! The model cannot be zeroed or tared from the till (the two texts above).
    bool Unsupported = false;
    std::string_view Zero;
    std::string_view Tare;
    //! Not empty: tare toggles; this is sent to take the tare off again.
    std::string_view TareOff;
    //! Sent again (a bounded number of times) until the port takes it.
    bool Repeat = false;
    //! The tip line is cleared after a zero.
    bool ClearTipAfterZero = false;
    ScaleCommandChannel Channel = ScaleCommandChannel::SharedPort;
    //! Not empty: the tare sent while the net indicator is lit.
    std::string_view TareWhenNet;
};

//! The row of the model; null for a model without one.
const TScaleCommandRow *FindScaleCommands(std::string_view calcType);

} // namespace devices
