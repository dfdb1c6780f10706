#include "support/SimulatedSmartCard.h"

#include "devices/cards/readers/CardLibraries.h"
#include "devices/cards/service/MifareCardService.h"

namespace testsupport {

using namespace devices::cards;

SimulatedSmartCard::SimulatedSmartCard(params::ISessionState *session)
    : m_session(session)
    , m_field(std::make_shared<SimulatedRfField>())
{
    m_backends.Use(kDcRf32File, m_field);
    m_backends.Use(kMwRf32File, m_field);
    m_libraries = std::make_unique<devices::VendorLibraryRegistry>(m_dir.Path(), m_backends, nullptr);
    UseCardReaderLibraries(m_libraries.get());
    SetCardKeyMaterial(TestKeyMaterial());
    m_reader.Port = 100;
    m_kphReader.Port = 100;
}

SimulatedSmartCard::~SimulatedSmartCard()
{
    SetCardKeyMaterial(std::nullopt);
    UseCardReaderLibraries(nullptr);
}

TCardKeyMaterial SimulatedSmartCard::TestKeyMaterial()
{
    TCardKeyMaterial material;
    material.KeyA = *SectorKeyFromHex("A0A1A2A3A4A5");
    material.KeyB = *SectorKeyFromHex("B0B1B2B3B4B5");
    material.AccessConditions = "78-77-88-69";
    material.KeyValue = 7;
    return material;
}

void SimulatedSmartCard::LayTransportCard(std::uint32_t serial)
{
    m_field->Lay(SimulatedMifareCard(serial));
}

void SimulatedSmartCard::LayEncryptedCard(std::uint32_t serial)
{
    m_field->Lay(SimulatedMifareCard::Keyed(serial, RequireCardKeys()));
}

void SimulatedSmartCard::LayCard(const platform::TCardData &data)
{
    // Written while it is the only card on the reader; the others come back afterwards.
    std::vector<SimulatedMifareCard> others;
    for (std::size_t i = 0; i < m_field->CardCount(); ++i)
        others.push_back(m_field->Card(i));
    m_field->RemoveCards();
    LayEncryptedCard(data.SerialNo);
    CreateCardService()->WriteCardData(data);
    const SimulatedMifareCard written = m_field->Card(0);
    m_field->RemoveCards();
    for (SimulatedMifareCard &card : others)
        m_field->Lay(std::move(card));
    m_field->Lay(written);
    m_field->ClearJournal();
}

std::unique_ptr<platform::ISmartCardService> SimulatedSmartCard::CreateCardService()
{
    return std::make_unique<TMifareCardService>(m_reader, m_session);
}

std::unique_ptr<platform::ISmartCardService> SimulatedSmartCard::CreateKphCardService()
{
    return std::make_unique<TMifareCardService>(m_kphReader, m_session);
}

} // namespace testsupport
