// The card key material: TillSettings.ini protected with the local key, the refusals without it
// or with an unknown derivation, and what the log of card work may hold. The contact IC card's
// number as well.
#include "CardsFixture.h"

#include "devices/cards/ContactIcCard.h"
#include "devices/cards/TIcCardReaderAdapter.h"
#include "devices/cards/readers/CardKeys.h"
#include "devices/cards/service/CardKeyMaterial.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "config/AppPaths.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace devices::cards;
using cardstest::Failure;

// Checks that card keys are demanded before a card is touched, stored in protected form and kept
// out of the log. The service cases share the fixture's simulated field: a card is laid with the
// key material then in force, so changing the material or derivation afterwards makes the same
// card unreadable. The storage cases write into a temporary directory and read back through the
// settings file and local key there. A scripted contact reader covers the card number, and the
// last case puts both kinds of reader behind one adapter.
class CardSecrets : public cardstest::CardsTest
{
};

TEST_F(CardSecrets, WithoutKeyMaterialNothingTouchesACard)
{
    card.LayEncryptedCard(1);
    SetCardKeyMaterial(std::nullopt);
    std::string cls;
    EXPECT_EQ(Failure([&] { Service()->ReadCardData(true); }, &cls), "会员卡密钥未配置，请联系管理员！");
    EXPECT_EQ(cls, "ECardServiceError");
    EXPECT_EQ(Failure([&] { Service()->EncryptCard(); }), "会员卡密钥未配置，请联系管理员！");
    EXPECT_EQ(Failure([&] { Service()->Consume(1, 0, 0); }), "会员卡密钥未配置，请联系管理员！");
    EXPECT_EQ(Failure([&] { Service()->DeliveryCard(platform::TCenterData{}); }),
              "会员卡密钥未配置，请联系管理员！");
    // The access count is still zero after four refused operations, so the keys are demanded
    // before the card is approached and not when a sector fails to open.
    EXPECT_EQ(Field().CardAccesses(), 0u);

    TCardKeyMaterial other = testsupport::SimulatedSmartCard::TestKeyMaterial();
    other.Derivation = "tenant-own";
    SetCardKeyMaterial(other);
    EXPECT_EQ(Failure([&] { Service()->GetSerialNo(); }),
              "会员卡密钥派生方式[tenant-own]不可用，请联系管理员！");
    EXPECT_EQ(Field().CardAccesses(), 0u);

    // A tenant's own function, registered under its name, keys the cards.
    class Fixed final : public IDeriveSectorKey
    {
    public:
        TSectorKey Derive(const TSectorKey &base, const std::string &, int sector, std::int32_t) const override
        {
            // Just the last of the six bytes changes: base A0A1A2A3A4A5 gives A0A1A2A3A403 for
            // sector 3. The unnamed arguments play no part.
            TSectorKey key = base;
            key[5] = static_cast<std::uint8_t>(sector);
            return key;
        }
    };
    RegisterSectorKeyDerivation("tenant-own", std::make_shared<Fixed>());
    Field().RemoveCards();
    // The material set above already names tenant-own, so this card gets the fixed keys. Card 1
    // had to leave the field because it was laid under the earlier material.
    card.LayEncryptedCard(2);
    EXPECT_EQ(Service()->ReadIssueData().State, 0);
    // The same card under the built-in derivation carries other keys.
    SetCardKeyMaterial(testsupport::SimulatedSmartCard::TestKeyMaterial());
    // Card 2 is still in the field, so wrong keys are reported as an invalid card, not as missing
    // configuration.
    EXPECT_THAT(Failure([&] { Service()->ReadIssueData(); }), testing::HasSubstr("当前放置的卡片无效"));
    RegisterSectorKeyDerivation("tenant-own", nullptr);
}

TEST_F(CardSecrets, TheMaterialIsStoredProtectedAndReadBack)
{
    testsupport::TempDir dir;
    const platform::SettingsFile settings(dir.Path() / "TillSettings.ini");
    const config::LocalSecret secret(dir.Path() / "local.key");
    EXPECT_FALSE(ReadCardKeyMaterial(settings, secret).has_value());
    // Malformed values are refused: here key A has two bytes instead of six, and in the next call
    // the access bytes number three instead of four.
    EXPECT_THROW(WriteCardKeyMaterial(settings, secret, "A0A1", "B0B1B2B3B4B5", "78-77-88-69", "7", ""),
                 core::EClientHint);
    EXPECT_THROW(WriteCardKeyMaterial(settings, secret, "A0A1A2A3A4A5", "B0B1B2B3B4B5", "78-77-88", "7", ""),
                 core::EClientHint);
    WriteCardKeyMaterial(settings, secret, "A0A1A2A3A4A5", "B0B1B2B3B4B5", "78-77-88-69", "7", "");
    std::ifstream in(settings.Path());
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The key value is searched together with its setting name, since a lone 7 could turn up by
    // chance in the protected text.
    for (const char *plain : {"A0A1A2A3A4A5", "B0B1B2B3B4B5", "78-77-88-69", "TillCardKeyValue=7"})
        EXPECT_EQ(file.find(plain), std::string::npos) << plain;
    EXPECT_NE(file.find("TillCardKeyA=enc1:"), std::string::npos);
    EXPECT_NE(file.find("TillCardKeyDerivation=hmac-sha256"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(settings.Path()).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);

    const std::optional<TCardKeyMaterial> read = ReadCardKeyMaterial(settings, secret);
    ASSERT_TRUE(read.has_value());
    const TCardKeyMaterial expected = testsupport::SimulatedSmartCard::TestKeyMaterial();
    EXPECT_EQ(read->KeyA, expected.KeyA);
    EXPECT_EQ(read->KeyB, expected.KeyB);
    EXPECT_EQ(read->AccessConditions, expected.AccessConditions);
    EXPECT_EQ(read->KeyValue, 7);
    EXPECT_EQ(read->Derivation, "hmac-sha256");
    // Another installation's key cannot read them.
    const config::LocalSecret otherKey(dir.Path() / "other.key");
    // A wrong local key gives an empty result, the same answer as for settings that do not exist,
    // and does not throw.
    EXPECT_FALSE(ReadCardKeyMaterial(settings, otherKey).has_value());
}

TEST(CardKeyInstallation, TillconfigStoresTheKeysFromStandardInput)
{
    testsupport::TempDir home;
    // The shell's printf turns each escape into a line break, so the program receives four lines
    // in this order: key A, key B, access bytes, key value.
    const std::string command = "printf 'A0A1A2A3A4A5\\nB0B1B2B3B4B5\\n78-77-88-69\\n7\\n' | '" +
                                testsupport::InBuild(TILLCONFIG_BIN) + "' '" + home.Path().string() +
                                "' --card-keys >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const config::AppPaths paths(home.Path());
    const std::optional<TCardKeyMaterial> read = ReadCardKeyMaterial(
        platform::SettingsFile::InProgramDir(home.Path()), config::LocalSecret(paths.LocalKeyFile()));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->KeyB, testsupport::SimulatedSmartCard::TestKeyMaterial().KeyB);
    // One byte is too short for a key and the other three lines are absent, so the program must
    // end with a nonzero status.
    const std::string bad = "printf 'A0\\n' | '" + testsupport::InBuild(TILLCONFIG_BIN) + "' '" +
                            home.Path().string() + "' --card-keys >/dev/null 2>&1";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

TEST_F(CardSecrets, TheLogOfCardWorkHoldsNoKeyBlockOrFullNumber)
{
    testsupport::LogCapture capture;
    LayIssuedCard(99, 30, "6222020200112233");
    Service()->Consume(3, 0, 0);
    Service()->ReadCardData(true);
    card.CreateKphCardService()->GetSerialNo();
    // Failure catches a core::Exception and its text is ignored here; the call is made so that
    // whatever this path logs is searched too.
    Failure([&] { Service()->Deposit(0, 200000000, 0, 0); });
    const std::string text = capture.Text();
    for (const char *secret : {"A0A1A2A3A4A5", "B0B1B2B3B4B5", "78-77-88-69", "6222020200112233",
                               "78 77 88 69"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

class ScriptedContactReader final : public IContactIcReader
{
public:
    int CardPresent() override
    {
        events.push_back("present");
        return present ? 0 : 1;
    }
    int ReadCard(int zone, int offset, int length, std::string &buffer) override
    {
        events.push_back("read " + std::to_string(zone) + "," + std::to_string(offset) + "," +
                         std::to_string(length) + "," + std::to_string(buffer.size()));
        // Replacing as many characters as the content has keeps the buffer's length when the
        // content fits, so the caller sees its own filling behind it. A failed read leaves the
        // buffer untouched.
        if (readStatus == 0)
            buffer.replace(0, content.size(), content);
        return readStatus;
    }
    void Close() override { events.push_back("close"); }

    bool present = true;
    int readStatus = 0;
    std::string content;
    std::vector<std::string> events;
};

TEST(ContactIcCard, NumbersBlankCardsAndFailures)
{
    testsupport::LogCapture capture;
    ScriptedContactReader reader;
    // Twenty-nine and three make 32 F characters, the hexadecimal form of sixteen FF bytes, which
    // must count as a card without a number.
    reader.content = std::string(29, 'F') + "FFF";
    EXPECT_EQ(ReadIcCardText(reader), "");
    EXPECT_THAT(reader.events, testing::ElementsAre("present", "read 1,96,20,301", "close"));
    // Each pair is the hexadecimal code of a digit: 38 38 30 30 31 32 33 34 becomes 88001234, and
    // the blanks around the text are dropped.
    reader.content = " 3838303031323334 ";
    EXPECT_EQ(ReadIcCardText(reader), "88001234");
    EXPECT_FALSE(capture.Contains("3838303031323334"));
    reader.readStatus = 3;
    EXPECT_EQ(Failure([&] { ReadIcCardText(reader); }), "读卡错误");
    // Close comes last even when the read has failed, so an error does not leave the reader open.
    EXPECT_EQ(reader.events.back(), "close");
    reader.present = false;
    reader.events.clear();
    EXPECT_EQ(Failure([&] { ReadIcCardText(reader); }), "读写器中无卡！");
    EXPECT_THAT(reader.events, testing::ElementsAre("present", "close"));
    TAbsentContactIcReader absent;
    EXPECT_EQ(Failure([&] { ReadIcCardText(absent); }), "读写器中无卡！");
    EXPECT_EQ(MaskedCardText("6222020200112233"), "************2233");
}

TEST_F(CardSecrets, TheScreensReaderReadsThroughTheRegisteredFactory)
{
    LayIssuedCard(555, 66.6, "P-555");
    TAbsentContactIcReader contact;
    TIcCardReaderAdapter adapter(contact);
    EXPECT_EQ(Failure([&] { adapter.ReadSerial(); }), "ICardServiceFactory接口尚未实现！");
    platform::RegisterCardServiceFactory(&card);
    EXPECT_EQ(adapter.ReadSerial(), 555u);
    const platform::TIcCardData data = adapter.ReadCentreData();
    EXPECT_EQ(data.PrintedNum, "P-555");
    EXPECT_EQ(data.CardUserNum, 200001);
    EXPECT_EQ(data.ConsumeCount, 1);
    EXPECT_NEAR(data.Balance, 66.6, 1e-9);
    EXPECT_NEAR(data.TotalDeposit, 66.6, 1e-9);
    EXPECT_EQ(Field().Count("beep"), 0u);
    EXPECT_EQ(Failure([&] { adapter.ReadCardNumber(); }), "读写器中无卡！");
    // The registered pointer refers to a member of the fixture, so it must be replaced before the
    // test object is destroyed.
    platform::RegisterCardServiceFactory(nullptr);
}

} // namespace
