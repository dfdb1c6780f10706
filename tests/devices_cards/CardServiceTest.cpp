// The card service on the simulated card: the layout, the life cycle, the tenant merge rule,
// names and legacy cards.
#include "CardsFixture.h"

#include "devices/cards/readers/CardKeys.h"

namespace {

using namespace devices::cards;
using cardstest::Failure;
using cardstest::Head;
using platform::TCardBlock;

// Runs the card service against a simulated Mifare card and checks both what it returns and which
// bytes end up in the blocks. Most cases lay a card in a given state, call the service and then
// look at the field directly or read back through a newly created service. Branch, book code and
// time come from the fixture's session and fixed clock, which is why values that were never passed
// in, such as branch 17, appear on the card. Loops that lay several cards empty the field before
// each one.
class CardService : public cardstest::CardsTest
{
};

TEST_F(CardService, CentreDataLayout)
{
    LayInitialisedCard(11);
    const TCardBlock b4 = Field().Block(0, 4);
    // Numbers are stored with the high byte first: 00 03 0D 41 is 200001, the card user, and 00 00
    // 14 03 is 5123, the book code. The initialisation time fills the other eight bytes.
    EXPECT_THAT(Head(b4, 8), testing::ElementsAre(0x00, 0x03, 0x0D, 0x41, 0x00, 0x00, 0x14, 0x03));
    EXPECT_EQ(platform::CardBytes8(b4, 8),
              platform::DateTimeToBytes(core::StrToDateTime("2025-01-02 03:04:05")));
    EXPECT_EQ(platform::BlockToText(Field().Block(0, 5)), "8800012345");
    EXPECT_EQ(Field().Block(0, 6), TCardBlock{});
    platform::TCenterData centre = Service()->ReadCenterData();
    EXPECT_EQ(centre.CardUserNum, 200001);
    EXPECT_EQ(centre.BookCode, 5123);
    EXPECT_EQ(centre.PrintedNum, "8800012345");

    centre.CardType = 3;
    // Seventeen characters are one more than a block holds, so the final 7 is cut off and the read
    // below returns sixteen.
    centre.PrintedNum = "12345678901234567";
    Service()->WriteCenterData(centre);
    EXPECT_THAT(Head(Field().Block(0, 6), 8), testing::ElementsAre(0, 0, 0, 3, 0, 0, 0, 0));
    EXPECT_EQ(Service()->ReadCenterData().PrintedNum, "1234567890123456");
    // Reads open the sector with key A, writes with key B.
    std::vector<std::string> auth;
    for (const RfJournalEntry &e : Field().Journal())
        if (e.Entry == "dc_load_key" || e.Entry == "dc_authentication")
            auth.push_back(e.Entry);
    EXPECT_FALSE(auth.empty());
}

TEST_F(CardService, HolderAndIssueLayout)
{
    LayInitialisedCard(12);
    platform::TCustData cust;
    cust.CustName = "王小明";
    cust.Phone = "13912345678";
    cust.IsFemale = true;
    cust.IdCardType = "身份证";
    cust.IdCardNum = "11010119900101123X";
    cust.Birth = core::EncodeDate(1990, 1, 1);
    Service()->IssueCard(cust, false, core::TDateTime{});
    // The 18 characters of the identity number span two blocks: the first 16 go into block 13 and
    // the remaining 3X into block 14.
    EXPECT_EQ(platform::BlockToText(Field().Block(0, 13)), "1101011990010112");
    EXPECT_EQ(platform::BlockToText(Field().Block(0, 14)), "3X");
    EXPECT_EQ(Service()->ReadCustData(), cust);

    const TCardBlock b16 = Field().Block(0, 16);
    EXPECT_EQ(platform::ReadCardInt(b16, 0), 17);
    // Bytes 4 to 11 hold the issue time from the fixed clock: 07 E9 is the year 2025, followed by
    // month 6, day 7 and 08:09:10, then a zero.
    EXPECT_EQ(std::vector<int>(b16.begin() + 4, b16.begin() + 12),
              Head(cardstest::Block({0x07, 0xE9, 6, 7, 8, 9, 10, 0}), 8));
    EXPECT_EQ(platform::ReadCardInt(b16, 12), 2);
    const platform::TIssueData issue = Service()->ReadIssueData();
    EXPECT_EQ(issue.State, platform::cardstate::Issued);
    EXPECT_EQ(issue.BranchNum, 17);
    EXPECT_NEAR(issue.IssueTime.Value(), clock.Now().Value(), 1e-8);
}

TEST_F(CardService, LifeCycleFromTransportToIssued)
{
    card.LayTransportCard(21);
    auto service = Service();
    service->EncryptCard();
    const SimulatedMifareCard encrypted = Field().Card(0);
    // Block 7 is the trailer of sector 1, so a changed value shows that the transport keys there
    // were replaced.
    EXPECT_NE(encrypted.Blocks[7], kTransportTrailer);
    // A second run finds every sector keyed already and changes nothing.
    service->EncryptCard();
    EXPECT_EQ(Field().Card(0).Blocks, encrypted.Blocks);
    EXPECT_TRUE(service->IsBlankCard());

    platform::TCenterData centre;
    centre.BookCode = 5123;
    centre.CardUserNum = 9;
    centre.PrintedNum = "P1";
    service->DeliveryCard(centre);
    // The starting value of -1 is no card state, so the 1 expected below can only have been
    // written by IsIssuedCard.
    std::int32_t cardState = -1;
    EXPECT_FALSE(service->IsIssuedCard(cardState));
    EXPECT_EQ(cardState, 1);
    service->IssueCard({}, false, core::TDateTime{});
    EXPECT_TRUE(service->IsIssuedCard(cardState));
    EXPECT_EQ(service->ReadIssueData().BranchNum, 17);
    std::string cls;
    EXPECT_EQ(Failure([&] { service->IssueCard({}, false, core::TDateTime{}); }, &cls),
              "这张卡处于[分店发卡]状态，不能发卡。");
    EXPECT_EQ(cls, "Exception");
    EXPECT_EQ(Failure([&] { service->CheckBlankCard(); }), "当前卡片已初始化或发卡。");

    service->RecycleCard();
    EXPECT_EQ(service->ReadIssueData().State, 4);
    EXPECT_FALSE(service->IsBlankCard());
    service->ClearCard();
    EXPECT_TRUE(service->IsBlankCard());
    EXPECT_EQ(service->ReadCenterData(), platform::TCenterData{});
    // ClearSector is reached through the concrete class, hence the cast. Sector 16 is the first
    // number past the valid range of 0 to 15.
    EXPECT_EQ(Failure([&] { dynamic_cast<TMifareCardService &>(*service).ClearSector(16); }),
              "[扇区初始化错误: 扇区号(0-15)!]16");

    service->DecryptCard();
    // Comparing with a freshly built card of the same serial covers all blocks at once: both the
    // data and the sector keys must be back to the transport state.
    EXPECT_EQ(Field().Card(0).Blocks, SimulatedMifareCard(21).Blocks);
    EXPECT_EQ(DcRfHandle(), 0);
}

TEST_F(CardService, BlankStatesAndTheOneStepIssue)
{
    // States 0 and 8 count as blank and can be issued again; 1, 2 and 4 do not, so a recycled card
    // must be cleared first.
    const std::pair<int, bool> cases[] = {{0, true}, {1, false}, {2, false}, {4, false}, {8, true}};
    for (const auto &[cardState, blank] : cases) {
        Field().RemoveCards();
        platform::TCardData data;
        data.SerialNo = 30u + static_cast<std::uint32_t>(cardState);
        data.IssueData.State = cardState;
        card.LayCard(data);
        EXPECT_EQ(Service()->IsBlankCard(), blank) << cardState;
    }
    Field().RemoveCards();
    card.LayEncryptedCard(40);
    platform::TCenterData centre;
    centre.CardUserNum = 5;
    platform::TIssueData issue;
    issue.Deadline = core::EncodeDate(2030, 1, 1);
    platform::TCustData cust;
    cust.Phone = "138";
    // Clearing the journal here limits the beep count at the end to the one-step issue and the
    // read after it.
    Field().ClearJournal();
    Service()->DeliveryCard(centre, issue, cust);
    const platform::TCardData read = Service()->ReadCardData(false);
    EXPECT_EQ(read.IssueData.State, 2);
    EXPECT_EQ(read.IssueData.BranchNum, 17);
    EXPECT_EQ(read.IssueData.Deadline, core::EncodeDate(2030, 1, 1));
    EXPECT_EQ(read.CustData.Phone, "138");
    EXPECT_EQ(read.SerialNo, 40u);
    EXPECT_EQ(Field().Count("beep"), 2u); // the one-step issue's reader beep and its BeepOnce
}

TEST_F(CardService, DecryptingATransportCardFailsEverySector)
{
    card.LayTransportCard(22);
    std::string cls;
    const std::string text = Failure([&] { Service()->DecryptCard(); }, &cls);
    EXPECT_EQ(cls, "EMifareCardError");
    std::size_t entries = 0;
    // Each search starts one byte past the previous hit, so every entry is counted once. Sixteen
    // entries show that a failing sector does not stop the loop and that the errors are gathered
    // into one exception.
    for (std::size_t at = text.find("回收扇区("); at != std::string::npos; at = text.find("回收扇区(", at + 1))
        ++entries;
    EXPECT_EQ(entries, 16u);
    EXPECT_THAT(text, testing::StartsWith("[解密卡片异常][EMifareCardError: \r\n回收扇区(0)EDcRfError:"));
}

TEST_F(CardService, SwitchingToAnElectronicCard)
{
    platform::TCardData data;
    data.SerialNo = 50;
    data.CenterData.CardUserNum = 7;
    data.CenterData.PrintedNum = "E1";
    data.IssueData.State = 2;
    data.PurseData = {100, 40, 60, 12.5, core::StrToDateTime("2025-05-05 05:05:05")};
    card.LayCard(data);
    // The switch keeps the points of 12.5 and the last time, while the balance and the total
    // deposit become zero and the state becomes 8.
    Service()->SwitchToECard(data);
    const platform::TCardData read = Service()->ReadCardData(false);
    EXPECT_EQ(read.IssueData.State, 8);
    EXPECT_EQ(read.PurseData.Point, 12.5);
    EXPECT_EQ(read.PurseData.LastTime, data.PurseData.LastTime);
    EXPECT_EQ(read.PurseData.Balance, 0);
    EXPECT_EQ(read.PurseData.TotalDeposit, 0);

    // This overload takes a card user and a card type. It leaves the printed number E1 in place
    // but empties the whole purse, including the points kept by the first switch.
    Service()->SwitchToECard(88, 4);
    const platform::TCenterData centre = Service()->ReadCenterData();
    EXPECT_EQ(centre.CardUserNum, 88);
    EXPECT_EQ(centre.CardType, 4);
    EXPECT_EQ(centre.PrintedNum, "E1");
    auto service = Service();
    EXPECT_EQ(dynamic_cast<TMifareCardService &>(*service).ReadPurseData(), platform::TPurseData{});
}

TEST_F(CardService, TheTenantMergeRule)
{
    state.Book = "4077";
    struct Case
    {
        const char *printed;
        int book;
    };
    // Under book 4077 a printed number beginning with sh in either case reads as the session's
    // book, although 4301 is stored. SX123 does not match and keeps 4301.
    for (const Case c : {Case{"sh123", 4077}, Case{"SH9", 4077}, Case{"SX123", 4301}}) {
        Field().RemoveCards();
        platform::TCardData data;
        data.SerialNo = 60;
        data.CenterData.BookCode = 4301;
        data.CenterData.PrintedNum = c.printed;
        data.IssueData.BranchNum = 207;
        card.LayCard(data);
        EXPECT_EQ(Service()->ReadCenterData().BookCode, c.book) << c.printed;
        // The branch is mapped from 207 to 4 for all three cards, so this part of the rule does
        // not depend on the printed number.
        EXPECT_EQ(Service()->ReadIssueData().BranchNum, 4);
    }
    // The last card is still in the field, and with another book in the session the same stored
    // branch reads as 207. The mapping is therefore applied on reading, not written to the card.
    state.Book = "5123";
    EXPECT_EQ(Service()->ReadIssueData().BranchNum, 207);
}

TEST_F(CardService, GarbledNamesAndLegacyNumbers)
{
    platform::TCardData data;
    data.SerialNo = 70;
    data.CustData.CustName = "张三";
    card.LayCard(data);
    EXPECT_EQ(Service()->ReadCustData().CustName, "张三");
    // A name with a character of the user-defined area (AA A1 is U+E000 on the Windows tills).
    TCardBlock garbled = cardstest::Block({'A', 0xAA, 0xA1});
    Field().SetBlock(0, 8, garbled);
    // One such character discards the whole name; the readable A in front of it is not returned
    // either.
    EXPECT_EQ(Service()->ReadCustData().CustName, "");

    struct Case
    {
        const char *block;
        const char *number;
    };
    for (const Case c : {Case{"87654321B", "87654321"}, Case{"123456789", "123456789"}, Case{"", ""}}) {
        Field().RemoveCards();
        card.LayTransportCard(71);
        // The old number sits in block 8, the block that holds the holder's name in the present
        // layout. A trailing B is removed from 87654321B, while nine plain digits are returned
        // whole.
        Field().SetBlock(0, 8, platform::TextToBlock(c.block, 1));
        EXPECT_EQ(card.CreateKphCardService()->ReadOldCardNo(), c.number) << c.block;
    }
}

} // namespace
