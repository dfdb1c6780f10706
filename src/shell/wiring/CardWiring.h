// What the card screens reach in the running till, registered once for the run and withdrawn
// when it ends: the choice of one card among several, the card number dialog with the shared
// magnetic and IC readers, the member-card service factory over the till's contactless reader
// (with the card key material of TillSettings.ini in the key store), and the one pass of the
// message loop that ends a card look-up. No magnetic-stripe reader is attached (the absent
// reader: no swipe ever comes, the number is typed); the IC reader reads the contactless card
// through the factory, and the contact card through the reader the settings beside the program
// name choose (Absent unless the card readers are on PC/SC). The card
// deposit screens' platform coupon entry is the sale side's electronic coupon dialog in
// card-deposit mode.
#pragma once

#include "cards/deposit/PlatformCouponEntry.h"
#include "cards/dialogs/CardNoInputModel.h"
#include "cards/dialogs/CustomerChoiceModel.h"
#include "cards/dialogs/TFrmTouchSelectCardUser.h"
#include "cards/issue/CardDeliverModel.h"
#include "core/prompt/IPrompt.h"
#include "devices/cards/ContactIcCard.h"
#include "devices/cards/TIcCardReaderAdapter.h"
#include "devices/cards/service/CardServiceFactory.h"
#include "platform/cards/IIcCardReader.h"
#include "platform/cards/IMagneticCardReader.h"

#include <memory>

namespace shell {

class TAppContext;
class TShellStartupSteps;

//! The post-login hook that completes the card operations a crash or a lost reply left in the
//! card journal of the program folder.
inline constexpr const char *kCardOperationsHook = "card operations";

//! Registers the journal's resolvers of deposits, reversed deposits and card payments over the
//! till's member-centre client and local card services, and the post-login hook, which tells
//! the cashier (through the steps' prompt) every operation still open after it.
//! An issue completed there sends what follows it (the opening-card coupons on the run's jobs).
void RegisterCardOperationsRecovery(TShellStartupSteps &steps, TAppContext &context);

//! The read-back of a card issue at the member centre: the cards of a phone and a card's issue
//! records, over the till's card service.
cards::IssueReadBack TillIssueReadBack();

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
    //! The member-card service factory over the contactless reader.
    platform::ICardServiceFactory &CardServices() { return m_cardServices; }
    //! The contact IC card reader of the installation (the plain card numbers).
    devices::cards::IContactIcReader &ContactReader() { return *m_contactReader; }

private:
    cards::TQtCardUserChooser m_chooser;
    cards::TQtCustomerChooser m_customerChooser;
    platform::TAbsentMagneticCardReader m_magneticReader;
    std::unique_ptr<devices::cards::IContactIcReader> m_contactReader;
    devices::cards::TIcCardReaderAdapter m_icReader{*m_contactReader};
    devices::cards::TCardServiceFactory m_cardServices;
    cards::TCardNoInputPorts m_numberDialog;
    std::unique_ptr<cards::IPlatformCouponEntry> m_couponEntry;
};

} // namespace shell
