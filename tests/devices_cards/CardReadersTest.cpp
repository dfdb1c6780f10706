// The contactless readers over the simulated field: selection, keys, read-back, handles, the
// absent library, the reader the settings name and the settings screen's reader tests.
#include "CardsFixture.h"

#include "config/ICCardConfig.h"
#include "devices/cards/readers/CardLibraries.h"
#include "devices/cards/service/CardServiceFactory.h"
#include "support/DeviceSettings.h"

namespace {

using namespace devices::cards;
using cardstest::Failure;
using platform::TCardBlock;

class CardReaders : public cardstest::CardsTest
{
protected:
    // This is the fixture's one dcrf32 reader. Tests that open it close it again, because the open
    // handle belongs to the family and not to the object.
    TDcRfReader &Reader() { return card.Reader(); }
};

// SelectCard insists on a single card. Select(false) gives up that check and takes the first card
// laid, here 1001.
TEST_F(CardReaders, TwoCardsOnTheReaderAreRefusedUnlessOneIsTaken)
{
    card.LayEncryptedCard(1001);
    card.LayEncryptedCard(1002);
    std::string cls;
    EXPECT_EQ(Failure([&] { Reader().SelectCard(); }, &cls), "不能同时操作多张卡片。");
    EXPECT_EQ(cls, "EDcRfError");
    Reader().Select(false);
    EXPECT_EQ(Reader().SerialNo, 1001u);
    Reader().Close();
}

TEST_F(CardReaders, NoCardFailsTheSearch)
{
    EXPECT_EQ(Failure([&] { Reader().SelectCard(); }), "卡片[寻找]失败，请检查卡片是否放置正确。");
    card.LayEncryptedCard(5);
    // With a card present, a fault at the third card call gives the selection message instead of
    // the search message. The name "card" has no prefix, so it can match the entry points of both
    // libraries.
    Field().FailNth("card", 3);
    EXPECT_EQ(Failure([&] { Reader().SelectCard(); }), "卡片[选择]失败，请检查卡片是否放置正确。");
    Reader().Close();
}

// 0xFFFFFFFF would be -1 if it were treated as signed anywhere on the way. The text form goes into
// the sector keys, so a minus sign there would lock the card out.
TEST_F(CardReaders, ASerialWithTheTopBitSetIsKeyedAndShownUnsigned)
{
    card.LayEncryptedCard(0xFFFFFFFFu);
    EXPECT_EQ(Service()->GetSerialNo(), 4294967295u);
    EXPECT_EQ(Reader().SerialText(), "4294967295");
    // The keys of that card were derived from "4294967295": its sectors open.
    EXPECT_EQ(Service()->ReadIssueData().State, 0);
}

// Writing is followed by a read of the same block and a comparison. When they differ the call
// fails, but the data has already gone to the card and is not put back.
TEST_F(CardReaders, AWriteThatReadsBackDifferentlyFailsAfterItWasSent)
{
    card.LayEncryptedCard(77);
    Reader().SelectCard();
    // Sector 5 covers blocks 20 to 23, so this opens block 21 for the write.
    Reader().AuthKeyB(5);
    Field().FailNth("write", 1, RfFault::WriteReadsBackDiffers);
    const TCardBlock data = cardstest::Block({1, 2, 3});
    EXPECT_EQ(Failure([&] { Reader().WriteBlock(21, data); }), "读回的数据与写入的不符:21");
    const std::vector<RfJournalEntry> journal = Field().Journal();
    // The size is checked first because size() - 2 on a shorter journal would wrap round to a huge
    // index.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[journal.size() - 2].Entry, "dc_write");
    // The read is the last entry, so the reader neither tries again nor repairs the block after a
    // mismatch.
    EXPECT_EQ(journal.back().Entry, "dc_read");
    Reader().Close();
}

// The access rights are enforced by the card: key A opens the sector for reading, and a write
// needs a new authentication with key B.
TEST_F(CardReaders, DataIsReadWithKeyAAndWrittenWithKeyBOnly)
{
    card.LayEncryptedCard(78);
    Reader().SelectCard();
    Reader().AuthKeyA(5);
    // This read works under key A; the write below, under the same key, is refused with the
    // reader's general write error.
    EXPECT_EQ(Reader().ReadBlock(20), TCardBlock{});
    EXPECT_EQ(Failure([&] { Reader().WriteBlock(20, cardstest::Block({9})); }), "读写器[写卡]失败！");
    Reader().AuthKeyB(5);
    Reader().WriteBlock(20, cardstest::Block({9}));
    EXPECT_EQ(Field().Block(0, 20), cardstest::Block({9}));
    EXPECT_EQ(Failure([&] { Reader().ReadCtlBlock(23); }), "[ReadCtlBlock]not implemented");
    Reader().Close();
}

// A card still on its transport keys is reported as an invalid card, while trouble with loading a
// key is reported as a fault of the reader. Staff act on that difference.
TEST_F(CardReaders, ACardWithoutTheTenantsKeysIsInvalid)
{
    card.LayTransportCard(79);
    Reader().SelectCard();
    EXPECT_THAT(Failure([&] { Reader().AuthKeyA(1); }), testing::HasSubstr("当前放置的卡片无效"));
    // The same card opens with the default key without being selected again after the failed
    // attempt.
    Reader().AuthDefault(1);
    Field().FailNth("load_key", 1);
    EXPECT_EQ(Failure([&] { Reader().AuthKeyA(1); }), "读写器[初始化异常]，请检查读写器。");
    Reader().Close();
}

// A handle is shared by all readers of a family, so opening a second object first closes what the
// first had open. The first object's handle is dead from then on.
TEST_F(CardReaders, OpeningAFamilyClosesWhatItHadOpen)
{
    Reader().Open();
    const std::int64_t first = DcRfHandle();
    EXPECT_GT(first, 0);
    TDcRfReader other;
    other.Open();
    const std::vector<RfJournalEntry> journal = Field().Journal();
    // The three entries are the first open, the forced close and the second open, in that order.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[1].Entry, "dc_exit");
    EXPECT_EQ(journal[2].Entry, "dc_init");
    EXPECT_NE(DcRfHandle(), first);
    // The mwrf32 families keep handles of their own.
    TMWRfReader mw;
    mw.Open();
    EXPECT_GT(MwRfHandle(), 0);
    // TKPHMWRfReader has a handle of its own, which stays 0 while TMWRfReader is open.
    EXPECT_EQ(KphMwRfHandle(), 0);
    mw.Close();
    other.Close();
    EXPECT_EQ(DcRfHandle(), 0);
}

// The same encrypted card opens for TMWRfReader but is refused for TKPHMWRfReader, so the two
// families are not interchangeable on a card.
TEST_F(CardReaders, KeysTravelAsBytesOrTwelveHexDigits)
{
    card.LayEncryptedCard(80);
    TMWRfReader mw;
    mw.SelectCard();
    mw.AuthKeyA(1);
    TKPHMWRfReader legacy;
    legacy.SelectCard();
    EXPECT_THAT(Failure([&] { legacy.AuthKeyA(1); }), testing::HasSubstr("当前放置的卡片无效"));
    legacy.Close();
    mw.Close();
    // Each byte gives two upper-case digits with its leading zero kept, 0x05 as "05", so a
    // six-byte key comes out at twelve digits.
    EXPECT_EQ(KeyToHex({0x0A, 0x1B, 0x00, 0xFF, 0x05, 0xC0}), "0A1B00FF05C0");
    bool sawHexKey = false;
    for (const RfJournalEntry &e : Field().Journal())
        sawHexKey = sawHexKey || e.Entry == "rf_load_key_hex";
    EXPECT_TRUE(sawHexKey);
    // Selecting and authenticating make no sound, even when they fail.
    EXPECT_EQ(Field().Count("beep"), 0u);
}

TEST_F(CardReaders, TheLibrariesAreBoundAtStartWithTheirEntryPoints)
{
    devices::DeviceBackendRegistry backends;
    auto field = std::make_shared<SimulatedRfField>();
    backends.Use(kDcRf32File, field);
    // One field stands behind both files, so either library sees the same cards.
    backends.Use(kMwRf32File, field);
    testsupport::TempDir dir;
    // Entry points are looked up by the registry, and the checks below need no reader to be opened
    // first.
    devices::VendorLibraryRegistry libraries(dir.Path(), backends, nullptr);
    for (const char *entry : {"dc_init", "dc_card", "dc_load_key", "dc_write", "dc_pro_command_hex"})
        EXPECT_TRUE(libraries.Library(kDcRf32File).Resolved(entry)) << entry;
    EXPECT_TRUE(libraries.Library(kMwRf32File).Resolved("rf_load_key_hex"));
    // The exact count makes a dropped or added entry show up here.
    EXPECT_EQ(DcRf32Entries().size(), 123u);
}

TEST(CardReadersAbsent, OpenFailsWithTheReadersText)
{
    // No registry at all is a valid state. Opening then fails with an ordinary reader error, and
    // each family raises its own class.
    UseCardReaderLibraries(nullptr);
    TDcRfReader dc;
    std::string cls;
    EXPECT_EQ(Failure([&] { dc.Open(); }, &cls),
              "读写器设备打开失败，请检查读写器。调用dc_init()函数出错!");
    EXPECT_EQ(cls, "EDcRfError");
    TMWRfReader mw;
    EXPECT_EQ(Failure([&] { mw.Open(); }, &cls), "读写器设备打开失败，请检查读写器电源灯是否亮起。");
    EXPECT_EQ(cls, "EMWRfError");
    TKPHMWRfReader legacy;
    // Only the class is of interest here, so the returned message is left unused.
    Failure([&] { legacy.Open(); }, &cls);
    EXPECT_EQ(cls, "EKPHMWRfError");
    // Without the simulators asked for, nothing stands behind the libraries.
    testsupport::TempDir dir;
    devices::DeviceBackendRegistry chosen =
        CardReaderBackends(devices::DeviceBackendRegistry(), platform::SettingsFile(dir.Path() / "TillSettings.ini"));
    EXPECT_FALSE(chosen.For(kDcRf32File)->Load(dir.Path() / kDcRf32File));
    platform::SettingsFile(dir.Path() / "TillSettings.ini").Write("SimulateDevices", "1");
    // The registry is chosen again because the first was picked from the settings as they stood
    // before this write.
    chosen = CardReaderBackends(devices::DeviceBackendRegistry(),
                                platform::SettingsFile(dir.Path() / "TillSettings.ini"));
    EXPECT_NE(std::dynamic_pointer_cast<SimulatedRfField>(chosen.For(kDcRf32File)), nullptr);
    // Both files share one simulated field, so a card laid for one library is seen by the other.
    EXPECT_EQ(chosen.For(kDcRf32File), chosen.For(kMwRf32File));
}

// "RF-U010" is the one name here that picks TMWRfReader. The comparison is case-sensitive, and any
// other name tried falls back to TDcRfReader without an error.
TEST(CardReaderChoice, TheSettingsNameTheReader)
{
    config::TICCardConfig settings(testsupport::TempDeviceSettings());
    settings.Reader.Name = "RF-U010";
    std::unique_ptr<TCardReader> reader = MakeCardReader(settings);
    EXPECT_NE(dynamic_cast<TMWRfReader *>(reader.get()), nullptr);
    EXPECT_EQ(reader->Port, 100);
    settings.Reader.Name = "RF-XXX";
    reader = MakeCardReader(settings);
    EXPECT_NE(dynamic_cast<TDcRfReader *>(reader.get()), nullptr);
    EXPECT_EQ(reader->Port, 100);
    settings.Reader.Name = "rf-u010";
    EXPECT_NE(dynamic_cast<TDcRfReader *>(MakeCardReader(settings).get()), nullptr);
}

// These helpers open the reader themselves, so they must also close it. A handle left open after a
// failed test would stay with the whole family.
TEST_F(CardReaders, TheSettingsScreensTestsCloseTheReaderAlsoOnFailure)
{
    TestDcRfReader(100);
    EXPECT_EQ(Field().Count("beep"), 2u);
    EXPECT_EQ(Field().Journal().front().Entry, "dc_init");
    EXPECT_EQ(Field().Journal().back().Entry, "dc_exit");
    Field().ClearJournal();
    // Raise makes the call throw instead of returning a bad status, so the close has to happen
    // while the exception passes through.
    Field().FailNth("beep", 1, RfFault::Raise);
    EXPECT_NE(Failure([] { TestDcRfReader(3); }), "");
    EXPECT_EQ(Field().Journal().back().Entry, "dc_exit");
    EXPECT_EQ(DcRfHandle(), 0);

    card.LayEncryptedCard(4242);
    EXPECT_EQ(ReadDcRfSerialNo(100), 4242u);
    EXPECT_EQ(ReadMWRfSerialNo(), 4242u);
    TestMWRfReader();
    Field().RemoveCards();
    // Reading the serial with no card fails, and the zero handle afterwards shows that the mwrf32
    // side cleans up as well.
    EXPECT_NE(Failure([] { ReadMWRfSerialNo(); }), "");
    EXPECT_EQ(MwRfHandle(), 0);
}

} // namespace
