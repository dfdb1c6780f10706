// The PIN pad driven through YLE900R_Api.dll: its four exports over the vendor seam, the
// password read into a 251-byte buffer the caller owns. Without the library every call is
// answered "not online"; an answer that fills the whole buffer is refused as a bad call.
#pragma once

#include "devices/vendor/VendorLibrary.h"
#include "platform/cards/PinPad.h"

namespace devices::cards {

inline constexpr const char *kYle900File = "YLE900R_Api.dll";
inline constexpr std::size_t kYle900BufferSize = 251;

class TYle900PinPad final : public platform::IPinPad
{
public:
    explicit TYle900PinPad(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    int Open(int port) override;
    int SetTimeOut(int seconds) override;
    platform::TPinPadEntry GetPassword(int mode) override;
    void Close() override;

private:
    TVendorLibrary &m_lib;
};

} // namespace devices::cards
