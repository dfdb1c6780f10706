// The devices of the member input dialog: the shared magnetic reader (a swipe is looked up at
// once, an error shows its box and re-arms), the IC panel's read of the card on the reader (an
// issued card must still carry its card user's serial, a card switched to an electronic card
// need not), the payment box's member page with the Alipay user ids and NFC codes it hands back,
// and the IoT device's payment codes. The box and the IoT device call back on their own threads:
// what they hand over reaches the dialog through the dispatcher on the user-interface thread,
// and is dropped there once the dialog has closed. Codes reach the log masked, IoT data never.
#pragma once

#include "cards/input/DialogDeviceLink.h"
#include "cards/member/MemberInputModel.h"

#include <functional>
#include <memory>
#include <string>

namespace cards {

struct MemberInputDeviceParts : DialogDeviceParts
{
    //! Lets pending window messages run before a reader message; null: nothing to run.
    std::function<void()> ProcessMessages;
};

class MemberInputDevices
{
public:
    //! Hooks the devices into the dialog and arms the reader; the destructor unhooks them.
    MemberInputDevices(MemberInputModel &dialog, MemberInputDeviceParts parts);
    ~MemberInputDevices();
    MemberInputDevices(const MemberInputDevices &) = delete;
    MemberInputDevices &operator=(const MemberInputDevices &) = delete;

    //! The IC panel: reads the card and hands its card user over, or shows why not.
    void ReadIcCard();
    //! Called after a device input was taken (it may have closed the dialog).
    void SetChanged(std::function<void()> changed) { m_link.SetChanged(std::move(changed)); }

private:
    void OnSwipe();
    std::unique_ptr<model::TCardUser> ReadByPrintedNumber();
    std::unique_ptr<model::TCardUser> ReadByState();

    MemberInputModel &m_dialog;
    MemberInputDeviceParts m_parts;
    DialogDeviceLink m_link;
};

} // namespace cards
