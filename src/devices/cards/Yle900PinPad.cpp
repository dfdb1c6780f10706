#include "devices/cards/Yle900PinPad.h"

namespace devices::cards {

namespace {

int PadResult(const VendorResult &result)
{
    return result ? static_cast<int>(*result) : platform::pinpadcode::kNotOnline;
}

} // namespace

int TYle900PinPad::Open(int port)
{
    return PadResult(m_lib.Invoke("YLE900R_Open", {std::int64_t{port}}));
}

int TYle900PinPad::SetTimeOut(int seconds)
{
    return PadResult(m_lib.Invoke("YLE900R_SetTimeOut", {std::int64_t{seconds}}));
}

platform::TPinPadEntry TYle900PinPad::GetPassword(int mode)
{
    VendorBuffer buffer(kYle900BufferSize);
    platform::TPinPadEntry entry;
    entry.Code = PadResult(m_lib.Invoke("YLE900R_GetPassWord", {std::int64_t{mode}, Lend(buffer)}));
    if (entry.Code == platform::pinpadcode::kOk) {
        const std::string_view bytes = buffer.Bytes();
        // a text without its terminating NUL ran over the buffer: nothing of it is taken
        if (bytes.find('\0') == std::string_view::npos)
            entry.Code = platform::pinpadcode::kBadArgument;
        else
            entry.Text = std::string(bytes.substr(0, bytes.find('\0')));
    }
    // the digits do not stay in the lent buffer
    buffer.Write(0, std::string(buffer.Size(), '\0'));
    return entry;
}

void TYle900PinPad::Close()
{
    m_lib.Invoke("YLE900R_Close");
}

} // namespace devices::cards
