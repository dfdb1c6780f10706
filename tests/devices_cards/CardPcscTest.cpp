// The member-card readers on PC/SC over the in-process transport: the commands each library
// entry point sends, the serial's byte order, the card service over simulated cards, the
// contact IC card, the settings that choose the backend, and what reaches the log.
#include "CardsFixture.h"

#include "devices/cards/pcsc/PcscContactIcReader.h"
#include "devices/cards/pcsc/PcscRfBackend.h"
#include "devices/cards/pcsc/SimulatedPcscTransport.h"
#include "devices/cards/readers/CardLibraries.h"
#include "support/DeviceFakes.h"

namespace {

using namespace devices::cards;
using namespace devices::cards::pcsc;
using cardstest::Failure;

// The readers are picked by a part of this name: "PICC" matches it, "ACR122" does not.
const char *const kPcscTestReader = "ACS ACR1252 Dual Reader PICC 00 00";

// Taking ints lets the tables mix hex and decimal without narrowing errors. Values above 255 would
// lose their high bits.
ApduBytes PcscTestBytes(std::initializer_list<int> bytes)
{
    ApduBytes out;
    for (const int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

//! A PC/SC reader with the fixture's field of cards on it, behind both reader libraries.
class CardPcsc : public cardstest::CardsTest
{
protected:
    // Both library files get a backend of their own, but the two transports share one simulated
    // card field. The empty "Other Reader" is added first, so the tests pass only if the reader is
    // chosen by name and not by position.
    CardPcsc()
    {
        for (const char *file : {kDcRf32File, kMwRf32File}) {
            auto transport = std::make_unique<SimulatedPcscTransport>();
            transport->AddReader("Other Reader 00 00", nullptr);
            transport->AddReader(kPcscTestReader, contactless);
            // The raw pointer has to be taken before the transport is moved into the backend,
            // which then owns it. The order of the loop makes index 0 the dcrf32 transport and
            // index 1 the mwrf32 one.
            transports.push_back(transport.get());
            backends.Use(file, std::make_shared<PcscRfBackend>(std::move(transport),
                                                               PcscRfOptions{"PICC", SerialOrder::Lsb}));
        }
        // The registry is built once both files have their backends, and only then handed to the
        // readers.
        libraries = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), backends, nullptr);
        UseCardReaderLibraries(libraries.get());
        reader.Port = 100;
    }
    // The readers hold the registry by a global pointer. It must be cleared here, before the
    // members are destroyed, or it would point at a dead object.
    ~CardPcsc() override { UseCardReaderLibraries(nullptr); }

    std::unique_ptr<platform::ISmartCardService> PcscService()
    {
        // The service is given the address of the fixture's state, so it must not outlive the
        // test.
        return std::make_unique<TMifareCardService>(reader, &state);
    }
    SimulatedPcscTransport &MwTransport() { return *transports[1]; }

    // Members are built in this order and destroyed in reverse, so the registry goes before the
    // backends it was built from.
    testsupport::TempDir dir;
    std::shared_ptr<SimulatedPcscCard> contactless = std::make_shared<SimulatedPcscCard>(card.SharedField());
    devices::DeviceBackendRegistry backends;
    std::vector<SimulatedPcscTransport *> transports;
    std::unique_ptr<devices::VendorLibraryRegistry> libraries;
    TMWRfReader reader;
};

// Each row calls one entry point with a good reply and with three bad ones. It checks that exactly
// one command went out, byte for byte, and that only the good reply gives status 0.
TEST_F(CardPcsc, EachEntryPointSendsItsCommandAndAnswersTheStatusWord)
{
    card.LayTransportCard(7);
    // This test uses a backend of its own with default options, so no reader name is set and the
    // only reader added is taken.
    PcscRfBackend backend(std::make_unique<SimulatedPcscTransport>(), {});
    auto &transport = static_cast<SimulatedPcscTransport &>(backend.Transport());
    transport.AddReader(kPcscTestReader, contactless);
    // An open call answers a positive handle, or 0 on failure; value_or(0) folds a missing answer
    // into the same failure.
    const std::int64_t handle = backend.Call("dc_init", {std::int64_t{100}, std::int64_t{115200}}).value_or(0);
    ASSERT_GT(handle, 0);
    devices::VendorBuffer serial(4);
    // The card is found once up front, so the calls in the table start from a selected card.
    ASSERT_EQ(backend.Call("dc_card", {handle, std::int64_t{0}, devices::Lend(serial)}), 0);

    devices::VendorBuffer keyBytes(6);
    keyBytes.Write(0, "\xA0\xA1\xA2\xA3\xA4\xA5");
    devices::VendorBuffer block(16);
    devices::VendorBuffer data(16);
    data.Write(0, "0123456789ABCDEF");
    // A good read reply is sixteen data bytes followed by the status word 90 00. 0x5A is the
    // letter Z, which the check after the loop looks for.
    const ApduBytes blockReply = [] {
        ApduBytes r(16, 0x5A);
        r.push_back(0x90);
        r.push_back(0x00);
        return r;
    }();
    // sent is the exact command expected on the wire, and okReply is what the reader answers when
    // all goes well.
    struct Row
    {
        const char *entry;
        std::vector<devices::VendorArg> args;
        ApduBytes sent;
        ApduBytes okReply;
    };
    // Mode 0 stands for key A in slot 0 and mode 4 for key B in slot 1. Authentication names a
    // block, not a sector: sector 5 becomes block 5 * 4 = 20 with 0x61 for key B, and sector 2
    // becomes block 8 with 0x60 for key A. Loading a key does not send the sector at all.
    const Row rows[] = {
        {"dc_load_key", {handle, std::int64_t{0}, std::int64_t{5}, devices::Lend(keyBytes)},
         PcscTestBytes({0xFF, 0x82, 0x00, 0x00, 0x06, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}), {0x90, 0x00}},
        {"rf_load_key_hex", {handle, std::int64_t{4}, std::int64_t{5}, std::string("A0A1A2A3A4A5")},
         PcscTestBytes({0xFF, 0x82, 0x00, 0x01, 0x06, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}), {0x90, 0x00}},
        {"dc_authentication", {handle, std::int64_t{4}, std::int64_t{5}},
         PcscTestBytes({0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, 0x00, 20, 0x61, 0x01}), {0x90, 0x00}},
        {"rf_authentication", {handle, std::int64_t{0}, std::int64_t{2}},
         PcscTestBytes({0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, 0x00, 8, 0x60, 0x00}), {0x90, 0x00}},
        {"dc_read", {handle, std::int64_t{25}, devices::Lend(block)},
         PcscTestBytes({0xFF, 0xB0, 0x00, 25, 0x10}), blockReply},
        {"rf_write", {handle, std::int64_t{24}, devices::Lend(data)},
         [] {
             // The header ends in the length 0x10, and the sixteen data bytes follow it directly.
             ApduBytes a = PcscTestBytes({0xFF, 0xD6, 0x00, 24, 0x10});
             for (const char c : std::string("0123456789ABCDEF"))
                 a.push_back(static_cast<std::uint8_t>(c));
             return a;
         }(),
         {0x90, 0x00}},
        {"dc_card", {handle, std::int64_t{0}, devices::Lend(serial)},
         PcscTestBytes({0xFF, 0xCA, 0x00, 0x00, 0x00}), PcscTestBytes({1, 2, 3, 4, 0x90, 0x00})},
    };
    // The reply the reader sends and the status the entry point answers.
    const std::pair<ApduBytes, bool> replies[] = {
        {{}, true}, {{0x63, 0x00}, false}, {{0x90}, false}, {{}, false}};
    // The bad replies are a refusal of 63 00, a lone 90 that is too short to be a status word, and
    // an empty one. Each must come out as a non-zero status.
    for (const Row &row : rows) {
        for (std::size_t r = 0; r < std::size(replies); ++r) {
            const bool ok = replies[r].second;
            // Row 0 is the good reply; the last an empty planned reply, a transport error.
            transport.ClearSent();
            // The bytes of the first reply entry are not used: the row's own okReply takes their
            // place, because reads and the serial query need data before the status word.
            transport.ReplyNth(1, ok ? row.okReply : replies[r].first);
            const devices::VendorResult status = backend.Call(row.entry, row.args);
            // This stops the test before the next line indexes an empty list.
            ASSERT_EQ(transport.Sent().size(), 1u) << row.entry;
            EXPECT_EQ(transport.Sent()[0], row.sent) << row.entry;
            EXPECT_EQ(status == 0, ok) << row.entry << " reply " << r;
        }
    }
    // The failed reads came after the good one and lent the same buffer, so Z bytes here also show
    // that a failure does not overwrite the caller's data.
    EXPECT_EQ(std::string(block.Bytes()), std::string(16, 'Z'));

    // The log of commands is emptied because the calls that follow must all be settled without
    // sending anything to the card.
    transport.ClearSent();
    // A hex key must have twelve digits; four are refused before any command is built.
    EXPECT_NE(backend.Call("rf_load_key_hex", {handle, std::int64_t{0}, std::int64_t{1}, std::string("A0A1")}), 0);
    // Mode 2 is neither of the key modes used above and is refused.
    EXPECT_NE(backend.Call("dc_load_key", {handle, std::int64_t{2}, std::int64_t{1}, devices::Lend(keyBytes)}), 0);
    // The beep is answered with success although nothing is sent, so callers that beep after an
    // operation do not fail.
    EXPECT_EQ(backend.Call("rf_beep", {handle, std::int64_t{5}}), 0);
    // No value means the backend gives no answer for this entry point, which is different from a
    // call that ran and failed.
    EXPECT_EQ(backend.Call("dc_halt", {handle}), std::nullopt);
    EXPECT_TRUE(backend.Exports("dc_pro_command_hex"));
    // A handle other than the one given out is refused, so a stale handle cannot reach the card.
    EXPECT_NE(backend.Call("dc_read", {handle + 1, std::int64_t{1}, devices::Lend(block)}), 0);
    EXPECT_TRUE(transport.Sent().empty());
    EXPECT_EQ(backend.Call("dc_exit", {handle}), 0);
    EXPECT_FALSE(transport.Connected());
}

// The order decides how the same bytes become a number. 04 A1 B2 C3 is 0xC3B2A104 = 3283263748
// with the lowest byte first, and 0x04A1B2C3 = 77705923 with the highest first. Sector keys are
// derived from the serial, so the wrong order would make valid cards unreadable.
TEST_F(CardPcsc, TheSerialIsTheFirstFourUidBytesInTheSettingsOrder)
{
    card.LayTransportCard(7);
    struct Row
    {
        ApduBytes uid;
        SerialOrder order;
        std::uint32_t serial;
    };
    // The seven-byte row gives the same serial as the four-byte one because its last three bytes
    // are dropped. Two long UIDs with the same first four bytes therefore share a serial.
    const Row rows[] = {
        {PcscTestBytes({0x04, 0xA1, 0xB2, 0xC3}), SerialOrder::Lsb, 3283263748u},
        {PcscTestBytes({0x04, 0xA1, 0xB2, 0xC3}), SerialOrder::Msb, 77705923u},
        {PcscTestBytes({0xFF, 0xFF, 0xFF, 0xFF}), SerialOrder::Lsb, 4294967295u},
        {PcscTestBytes({0x04, 0xA1, 0xB2, 0xC3, 0x11, 0x22, 0x33}), SerialOrder::Lsb, 3283263748u},
    };
    for (const Row &row : rows) {
        PcscRfBackend backend(std::make_unique<SimulatedPcscTransport>(), {"", row.order});
        auto &transport = static_cast<SimulatedPcscTransport &>(backend.Transport());
        transport.AddReader(kPcscTestReader, contactless);
        const std::int64_t handle = backend.Call("rf_init", {std::int64_t{0}, std::int64_t{115200}}).value_or(0);
        ApduBytes reply = row.uid;
        reply.push_back(0x90);
        reply.push_back(0x00);
        // The planned reply stands in for the card's real UID, so the serial 7 it was laid with
        // plays no part in the rows.
        transport.ReplyNth(1, reply);
        devices::VendorBuffer serial(4);
        ASSERT_EQ(backend.Call("rf_card", {handle, std::int64_t{1}, devices::Lend(serial)}), 0);
        // ReadInt32 is signed: four FF bytes read as -1, and the cast turns that into 4294967295.
        EXPECT_EQ(static_cast<std::uint32_t>(serial.ReadInt32()), row.serial);
    }
    // Through the reader, the simulated card's own UID gives back the serial it was made with.
    Field().RemoveCards();
    card.LayTransportCard(3283263748u);
    reader.SelectCard();
    EXPECT_EQ(reader.SerialNo, 3283263748u);
    // The UID query is the very first command, so opening the reader sends nothing to a card.
    EXPECT_EQ(MwTransport().Sent()[0], PcscTestBytes({0xFF, 0xCA, 0x00, 0x00, 0x00}));
    // Two cards answer in turn, so the reader sees two serials.
    card.LayTransportCard(99);
    EXPECT_EQ(Failure([&] { reader.SelectCard(); }), "不能同时操作多张卡片。");
}

// One test follows a card through its life over PC/SC, compares the result with the vendor path,
// then breaks things in several ways and finally searches the log. The parts share the fixture's
// field, so cards are removed between them.
TEST_F(CardPcsc, TheCardServiceRunsTheLifeCycleOverTheReader)
{
    // The capture starts before the first operation, so the search at the end covers the successes
    // and the failures alike.
    testsupport::LogCapture capture;
    // The same steps run over both backends. Their order matters: the card must be keyed before
    // centre data is written, issued after that, and only then take money.
    const auto run = [&](platform::ISmartCardService &service) {
        service.EncryptCard();
        platform::TCenterData centre;
        centre.BookCode = 5123;
        centre.CardUserNum = 9;
        centre.PrintedNum = "P1";
        service.DeliveryCard(centre);
        service.IssueCard({}, false, core::TDateTime{});
        service.Deposit(100.00, 100.00, 0, 0);
        service.Consume(30.00, 0, 0);
        return service.ReadCardData(false);
    };
    card.LayTransportCard(3283263748u);
    const platform::TCardData overPcsc = run(*PcscService());
    // 100.00 deposited less 30.00 consumed.
    EXPECT_EQ(overPcsc.PurseData.Balance, 70.00);
    EXPECT_EQ(overPcsc.IssueData.State, platform::cardstate::Issued);
    EXPECT_EQ(overPcsc.SerialNo, 3283263748u);
    // Without this check the test could pass over some other backend; the number of commands shows
    // that the work really went through the transport.
    EXPECT_GT(MwTransport().Sent().size(), 50u);
    // The same counters and records as over the vendor library.
    Field().RemoveCards();
    // The same serial is used again so that both runs work on a card with the same identity and
    // their records can be compared directly.
    card.LayTransportCard(3283263748u);
    devices::VendorLibraryRegistry vendor(dir.Path(), card.Backends(), nullptr);
    // The vendor registry is put in place for one run only. It is a local object, and the calls
    // below need the PC/SC libraries again, so the pointer is switched back straight after.
    UseCardReaderLibraries(&vendor);
    const platform::TCardData overVendor = run(*Service());
    UseCardReaderLibraries(libraries.get());
    EXPECT_EQ(overPcsc.TotalData, overVendor.TotalData);
    EXPECT_EQ(overPcsc.PurseData, overVendor.PurseData);
    EXPECT_EQ(overPcsc.CenterData, overVendor.CenterData);
    EXPECT_EQ(overPcsc.TotalData.DepositCount, 1);
    EXPECT_EQ(overPcsc.TotalData.ConsumeCount, 1);

    // A card keyed for another tenant.
    Field().RemoveCards();
    TCardKeyMaterial other = testsupport::SimulatedSmartCard::TestKeyMaterial();
    other.KeyA = *SectorKeyFromHex("C0C1C2C3C4C5");
    other.KeyB = *SectorKeyFromHex("D0D1D2D3D4D5");
    // The foreign keys are in force only while the card is made, because RequireCardKeys reads the
    // current global material. With the tenant's own keys restored, the service meets a card it
    // cannot open.
    SetCardKeyMaterial(other);
    Field().Lay(SimulatedMifareCard::Keyed(55, RequireCardKeys()));
    SetCardKeyMaterial(testsupport::SimulatedSmartCard::TestKeyMaterial());
    EXPECT_THAT(Failure([&] { PcscService()->ReadCenterData(); }),
                testing::HasSubstr("卡片验证失败：当前放置的卡片无效。"));

    // A write the card keeps one byte different from.
    Field().RemoveCards();
    LayInitialisedCard(56);
    // The fault waits for the first write, so the ReadCenterData call that follows is not
    // affected. The write itself seems to succeed, and only the comparison after reading back
    // notices the difference, at block 4.
    Field().FailNth("write", 1, RfFault::WriteReadsBackDiffers);
    platform::TCenterData centre = PcscService()->ReadCenterData();
    centre.PrintedNum = "P2";
    EXPECT_THAT(Failure([&] { PcscService()->WriteCenterData(centre); }),
                testing::HasSubstr("读回的数据与写入的不符:4"));

    // A transport that breaks mid-read is a reader failure, not a crash.
    Field().FailNth("read", 1, RfFault::Raise);
    EXPECT_THAT(Failure([&] { PcscService()->ReadCenterData(); }), testing::HasSubstr("读写器[读卡]失败！"));

    const std::string logged = capture.Text();
    std::vector<std::string> secrets = cardstest::CardSecretTexts(3283263748u);
    // These are the foreign key, the start of the key, authentication and read commands in several
    // spellings, and the serial in decimal and as the hex number C3B2A104. A log with raw commands
    // in it would leak the sector keys.
    for (const char *command : {"C0C1C2C3C4C5", "FF82", "FF 82", "ff82", "FFB0", "FF 86", "C3B2A104", "3283263748"})
        secrets.emplace_back(command);
    for (const std::string &secret : secrets)
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

// A missing service or reader is reported as an ordinary failure to open, with one warning in the
// log that tells the two causes apart.
TEST_F(CardPcsc, ADaemonOrReaderThatIsNotThereIsAReaderThatCannotOpen)
{
    testsupport::LogCapture capture;
    MwTransport().SetDaemonRunning(false);
    EXPECT_EQ(Failure([&] { reader.Open(); }), "读写器设备打开失败，请检查读写器电源灯是否亮起。");
    EXPECT_EQ(capture.Count("WARN] PC/SC服务未启动"), 1u);

    // "ACR122" is close to the attached ACR1252 but is not part of its name, so nothing matches
    // and the open call answers 0.
    PcscRfBackend unmatched(std::make_unique<SimulatedPcscTransport>(), {"ACR122", SerialOrder::Lsb});
    static_cast<SimulatedPcscTransport &>(unmatched.Transport()).AddReader(kPcscTestReader, contactless);
    EXPECT_EQ(unmatched.Call("dc_init", {std::int64_t{100}, std::int64_t{115200}}), 0);
    EXPECT_EQ(capture.Count("WARN] 未找到PC/SC读写器[ACR122]"), 1u);
    // An empty reader opens, and finding the card fails.
    MwTransport().SetDaemonRunning(true);
    // Opening does not need a card. The same transport works again once the service is back,
    // without being rebuilt.
    reader.Open();
    EXPECT_EQ(Failure([&] { reader.SelectCard(); }), "卡片[寻找]失败，请检查卡片是否放置正确。");
}

// The number is kept as ASCII text at offset 96 of the card's memory.
TEST_F(CardPcsc, TheContactCardNumberIsReadAsHexadecimalText)
{
    ContactMemory numbered{};
    const std::string digits = "12345678";
    // Offset 96 is 0x60, the address in the expected read command. That command asks for 0x14 = 20
    // bytes, so eight digits arrive with twelve zero bytes after them, which must not show up in
    // the text.
    std::copy(digits.begin(), digits.end(), numbered.begin() + 96);
    ContactMemory blank;
    blank.fill(0xFF);
    auto contact = std::make_shared<SimulatedPcscCard>(numbered);
    // An erased card holds FF throughout and counts as having no number, which is not an error. A
    // slot without a card is one.
    const std::pair<const ContactMemory *, std::string> rows[] = {
        {&numbered, "12345678"}, {&blank, ""}, {nullptr, "读写器中无卡！"}};
    for (const auto &[memory, expected] : rows) {
        auto transport = std::make_unique<SimulatedPcscTransport>();
        // The reference stays valid after the move because only the ownership of the object
        // changes, not its place in memory.
        SimulatedPcscTransport &sent = *transport;
        transport->AddReader(kPcscTestReader, contactless);
        transport->AddReader("ACS ACR1252 Dual Reader SAM 00 01",
                             memory ? std::make_shared<SimulatedPcscCard>(*memory) : nullptr);
        // The two readers differ only in the slot part of their names. "SAM" must pick the contact
        // slot although the contactless one was added first.
        PcscContactIcReader ic(std::move(transport), "SAM");
        if (memory) {
            EXPECT_EQ(ReadIcCardText(ic), expected);
            // One command selects the memory card type and one reads the number; nothing else may
            // be sent.
            EXPECT_THAT(sent.Sent(), testing::ElementsAre(PcscTestBytes({0xFF, 0xA4, 0x00, 0x00, 0x01, 0x06}),
                                                          PcscTestBytes({0xFF, 0xB0, 0x00, 0x60, 0x14})));
        } else {
            EXPECT_EQ(Failure([&] { ReadIcCardText(ic); }), expected);
        }
        // The connection is released after a read and equally after a failure.
        EXPECT_FALSE(sent.Connected());
    }
}

TEST(CardPcscChoice, TheSettingsPutTheReadersOnPcsc)
{
    testsupport::TempDir dir;
    const std::filesystem::path file = dir.Path() / "TillSettings.ini";
    struct Row
    {
        const char *backend;
        const char *simulate;
        const char *expected;
    };
    // Simulation wins over the pcsc setting. "vendor" and an empty choice come out as absent
    // because the registry passed in has no backends of its own.
    const Row rows[] = {{"pcsc", "1", "simulated"}, {"pcsc", "", "pcsc"}, {"", "", "absent"},
                        {"vendor", "", "absent"}};
    for (const Row &row : rows) {
        // The rows share one file, so each writes both settings; otherwise a value from the row
        // before would carry over.
        platform::SettingsFile settings(file);
        settings.Write("TillCardReaderBackend", row.backend);
        settings.Write("SimulateDevices", row.simulate);
        devices::DeviceBackendRegistry chosen = CardReaderBackends(devices::DeviceBackendRegistry(), settings);
        const auto dc = chosen.For(kDcRf32File);
        // The backend is recognised by its type, and "other" makes an unexpected one show up in
        // the failure text.
        const std::string kind = std::dynamic_pointer_cast<SimulatedRfField>(dc)   ? "simulated"
                                 : std::dynamic_pointer_cast<PcscRfBackend>(dc)    ? "pcsc"
                                 : std::dynamic_pointer_cast<devices::AbsentBackend>(dc) ? "absent"
                                                                                 : "other";
        EXPECT_EQ(kind, row.expected) << row.backend << "/" << row.simulate;
        // The mwrf32 library and the contact reader must follow the same choice as dcrf32, or a
        // till would end up with half its readers on PC/SC.
        const bool pcscMw = std::dynamic_pointer_cast<PcscRfBackend>(chosen.For(kMwRf32File)) != nullptr;
        EXPECT_EQ(pcscMw, kind == "pcsc");
        const bool pcscContact = dynamic_cast<PcscContactIcReader *>(ContactIcReaderFor(settings).get()) != nullptr;
        EXPECT_EQ(pcscContact, kind == "pcsc");
    }
    platform::SettingsFile settings(file);
    settings.Write("TillCardSerialOrder", "msb");
    settings.Write("TillCardReaderPcscName", "PICC");
    const PcscRfOptions options = PcscRfOptions::FromSettings(settings);
    EXPECT_EQ(options.Order, SerialOrder::Msb);
    EXPECT_EQ(options.ReaderName, "PICC");
    // With no settings file at all, the order falls back to lowest byte first.
    EXPECT_EQ(PcscRfOptions::FromSettings(platform::SettingsFile(dir.Path() / "none.ini")).Order, SerialOrder::Lsb);
}

} // namespace
