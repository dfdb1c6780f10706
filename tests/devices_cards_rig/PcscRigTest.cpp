// The member-card readers through a real pcscd: the card service reads and writes the card the
// test plays on a virtual reader, the contact card number is read from it, and a daemon that
// has stopped is a reader that cannot open.
#include "CardsFixture.h"

#include "devices/cards/ContactIcCard.h"
#include "devices/cards/pcsc/PcscRfBackend.h"
#include "devices/cards/pcsc/SimulatedPcscCard.h"
#include "devices/cards/readers/CardLibraries.h"
#include "support/DeviceFakes.h"
#include "support/VirtualPcscReader.h"

namespace {

using namespace devices::cards;
using cardstest::Failure;
using testsupport::VirtualPcscReader;

// Drives the member-card readers through a PC/SC daemon and a virtual reader that all cases of the
// suite share. A case lays a card through the simulated reader, switches the reader libraries to
// PC/SC with UsePcsc and then inserts a card backed by the same field, so writes can be checked in
// the blocks. The contact case picks its reader from the settings alone. The order of the cases
// matters, because the final one stops the shared daemon.
class PcscRig : public cardstest::CardsTest
{
protected:
    static void SetUpTestSuite() { rig = new VirtualPcscReader(); }
    static void TearDownTestSuite()
    {
        delete rig;
        rig = nullptr;
    }

    void SetUp() override
    {
        // A machine that cannot run the rig skips the case, whereas a rig that started with an
        // error fails it. TearDown still runs after a skip.
        if (!rig->SkipReason().empty())
            GTEST_SKIP() << rig->SkipReason();
        ASSERT_EQ(rig->Error(), "");
        for (const auto &[key, value] :
             {std::pair{pcsc::kCardReaderBackendKey, "pcsc"}, std::pair{pcsc::kCardReaderPcscNameKey, "Till Virtual"},
              std::pair{pcsc::kContactReaderPcscNameKey, "Till Virtual"}})
            Settings().Write(key, value);
        reader.Port = 100;
    }
    void TearDown() override
    {
        rig->Remove();
        EXPECT_EQ(rig->Error(), "");
    }
    // The destructor body runs before the members are destroyed, so the global pointer to the
    // library registry is withdrawn while that registry still exists.
    ~PcscRig() override { UseCardReaderLibraries(nullptr); }

    platform::SettingsFile Settings() const { return platform::SettingsFile(dir / "TillSettings.ini"); }

    //! The readers on PC/SC from here on (the cards were laid through the simulated reader).
    void UsePcsc()
    {
        backends = std::make_unique<devices::DeviceBackendRegistry>(
            CardReaderBackends(devices::DeviceBackendRegistry(), Settings()));
        // The library registry is given the backend registry by dereferencing it, so the backends
        // are built first. The member order also destroys the libraries before the backends.
        libraries = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), *backends, nullptr);
        UseCardReaderLibraries(libraries.get());
    }

    void ExpectNoSecrets(const testsupport::LogCapture &capture) const
    {
        const std::string logged = capture.Text();
        std::vector<std::string> secrets = cardstest::CardSecretTexts(3283263748u);
        // Beside the keys, the log must not show the start of card commands, the serial in
        // decimal, or 3132333435363738, which is the contact number 12345678 as hexadecimal
        // character codes.
        for (const char *command : {"FF82", "FF 82", "FFB0", "FFD6", "3283263748", "3132333435363738"})
            secrets.emplace_back(command);
        for (const std::string &secret : secrets)
            EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    }

    static inline VirtualPcscReader *rig = nullptr;
    testsupport::TempDir dir;
    std::unique_ptr<devices::DeviceBackendRegistry> backends;
    std::unique_ptr<devices::VendorLibraryRegistry> libraries;
    TMWRfReader reader;
};

TEST_F(PcscRig, TheCardServiceReadsAndWritesThePlayedCard)
{
    testsupport::LogCapture capture;
    LayIssuedCard(3283263748u, 123.45, "8800012345");
    UsePcsc();
    // The played card shares the field in which the card was laid, so a block written through
    // PC/SC is visible in Field() below.
    rig->Insert(std::make_shared<pcsc::SimulatedPcscCard>(card.SharedField()));
    ASSERT_EQ(rig->Error(), "");

    reader.Open();
    reader.SelectCard();
    EXPECT_EQ(reader.SerialNo, 3283263748u);
    reader.Close();

    TMifareCardService service(reader, &state);
    const platform::TCardData data = service.ReadCardData(false);
    EXPECT_EQ(data.CenterData.PrintedNum, "8800012345");
    EXPECT_EQ(data.CenterData.CardUserNum, 200001);
    EXPECT_NEAR(data.PurseData.Balance, 123.45, 1e-9);

    platform::TCenterData centre = data.CenterData;
    centre.PrintedNum = "8800099999";
    service.WriteCenterData(centre);
    EXPECT_EQ(platform::BlockToText(Field().Block(0, 5)), "8800099999");
    EXPECT_EQ(service.ReadCenterData().PrintedNum, "8800099999");

    // The card goes before the reader looks for it.
    rig->Remove();
    reader.Open();
    // Opening succeeds without a card, because it concerns the reader alone; the absence is
    // reported when a card is selected.
    EXPECT_EQ(Failure([&] { reader.SelectCard(); }), "卡片[寻找]失败，请检查卡片是否放置正确。");
    reader.Close();
    ExpectNoSecrets(capture);
}

TEST_F(PcscRig, TheContactCardNumberIsReadFromTheCard)
{
    testsupport::LogCapture capture;
    pcsc::ContactMemory numbered{};
    const std::string digits = "12345678";
    // The digits are placed as plain characters from byte 96, the offset at which the contact card
    // number is read.
    std::copy(digits.begin(), digits.end(), numbered.begin() + 96);
    pcsc::ContactMemory blank;
    blank.fill(0xFF);
    // A null memory stands for an empty reader. That row expects the text of the failure, while
    // the others expect the number returned.
    const std::pair<const pcsc::ContactMemory *, std::string> rows[] = {
        {&numbered, "12345678"}, {&blank, ""}, {nullptr, "读写器中无卡！"}};
    for (const auto &[memory, expected] : rows) {
        if (memory)
            rig->Insert(std::make_shared<pcsc::SimulatedPcscCard>(*memory));
        else
            rig->Remove();
        ASSERT_EQ(rig->Error(), "");
        std::unique_ptr<IContactIcReader> contact = ContactIcReaderFor(Settings());
        const std::string read = memory ? ReadIcCardText(*contact) : Failure([&] { ReadIcCardText(*contact); });
        EXPECT_EQ(read, expected);
    }
    ExpectNoSecrets(capture);
}

// Last: it stops the daemon the other cases use.
TEST_F(PcscRig, ADaemonThatHasStoppedIsAReaderThatCannotOpen)
{
    UsePcsc();
    rig->Stop();
    // The capture starts after the daemon has stopped, so the single warning counted below belongs
    // to the attempt to open the reader.
    testsupport::LogCapture capture;
    std::string cls;
    EXPECT_EQ(Failure([&] { reader.Open(); }, &cls), "读写器设备打开失败，请检查读写器电源灯是否亮起。");
    EXPECT_EQ(cls, "EMWRfError");
    EXPECT_EQ(capture.Count("WARN] PC/SC服务未启动"), 1u);
}

} // namespace
