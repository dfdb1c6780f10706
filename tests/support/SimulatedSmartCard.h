// A member card on a simulated reader for tests: the till's own card service over a simulated
// field, both reader libraries behind it, and test key material in the key store for the life
// of the object. Cards are laid on the field in transport state, encrypted with the test keys,
// or written from a TCardData; the field's fault plan and journal stay reachable.
#pragma once

#include "devices/cards/readers/CardReaders.h"
#include "devices/cards/readers/SimulatedRfField.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "platform/cards/ISmartCardService.h"
#include "support/TempDir.h"

#include <memory>

namespace params {
class ISessionState;
}

namespace testsupport {

class SimulatedSmartCard final : public platform::ICardServiceFactory
{
public:
    //! A null session means the process's session (the till's branch and clock).
    explicit SimulatedSmartCard(params::ISessionState *session = nullptr);
    ~SimulatedSmartCard() override;
    SimulatedSmartCard(const SimulatedSmartCard &) = delete;
    SimulatedSmartCard &operator=(const SimulatedSmartCard &) = delete;

    //! The key material the simulated cards are encrypted with.
    static devices::cards::TCardKeyMaterial TestKeyMaterial();

    devices::cards::SimulatedRfField &Field() { return *m_field; }
    std::shared_ptr<devices::cards::SimulatedRfField> SharedField() { return m_field; }
    devices::DeviceBackendRegistry &Backends() { return m_backends; }
    //! The reader of the services made here (dcrf32, port 100).
    devices::cards::TDcRfReader &Reader() { return m_reader; }

    void LayTransportCard(std::uint32_t serial);
    //! A card with the test keys and nothing written (state 0).
    void LayEncryptedCard(std::uint32_t serial);
    //! A card with the test keys holding `data` (its serial is data.SerialNo); the journal
    //! starts empty afterwards.
    void LayCard(const platform::TCardData &data);

    std::unique_ptr<platform::ISmartCardService> CreateCardService() override;
    std::unique_ptr<platform::ISmartCardService> CreateKphCardService() override;

private:
    TempDir m_dir;
    params::ISessionState *m_session;
    devices::DeviceBackendRegistry m_backends;
    std::shared_ptr<devices::cards::SimulatedRfField> m_field;
    std::unique_ptr<devices::VendorLibraryRegistry> m_libraries;
    devices::cards::TDcRfReader m_reader;
    devices::cards::TKPHMWRfReader m_kphReader;
};

} // namespace testsupport
