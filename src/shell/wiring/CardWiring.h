// What the card screens reach in the running till, registered once for the run and withdrawn
// when it ends: the choice of one card among several, the card number dialog with the shared
// magnetic and IC readers, and the one pass of the message loop that ends a card look-up. The
// till has no card reader device of its own yet: the magnetic reader never raises an event and
// every IC read fails with the reader's text.
#pragma once

#include "cards/dialogs/CardNoInputModel.h"
#include "cards/dialogs/TFrmTouchSelectCardUser.h"
#include "core/prompt/IPrompt.h"
#include "platform/cards/IIcCardReader.h"
#include "platform/cards/IMagneticCardReader.h"

namespace shell {

class TCardWiring
{
public:
    //! The prompt must outlive the wiring.
    explicit TCardWiring(core::IPrompt &prompt);
    ~TCardWiring();
    TCardWiring(const TCardWiring &) = delete;
    TCardWiring &operator=(const TCardWiring &) = delete;

    platform::IMagneticCardReader &MagneticReader() { return m_magneticReader; }
    platform::IIcCardReader &IcReader() { return m_icReader; }
    const cards::TCardNoInputPorts &NumberDialog() const { return m_numberDialog; }

private:
    cards::TQtCardUserChooser m_chooser;
    platform::TSimulatedMagneticCardReader m_magneticReader;
    platform::TAbsentIcCardReader m_icReader;
    cards::TCardNoInputPorts m_numberDialog;
};

} // namespace shell
