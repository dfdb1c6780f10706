// Running numbers, shift blocks, document numbers and the till's letters.
#include "localdb/PKFBGenerator.h"

#include "LocalDbFixture.h"
#include "core/Exception.h"
#include "localdb/DaoEngine.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

namespace localdbtest {
namespace {

using localdb::TPKFBGenerator;

//! Hands out the numbers it was given, in turn.
class ListedRandom final : public localdb::IRandomSource
{
public:
    // The list needs at least one number, since Next takes its position modulo the size.
    explicit ListedRandom(std::vector<int> draws)
        : m_draws(std::move(draws))
    {}
    // Notes the bound and returns the next listed number as it is, without fitting it to the
    // bound. After the last number it starts again: {0, 23} gives 0, 23, 0 and so on.
    int Next(int bound) override
    {
        bounds.push_back(bound);
        const int value = m_draws[m_next % m_draws.size()];
        ++m_next;
        return value;
    }
    std::vector<int> bounds;

private:
    std::vector<int> m_draws;
    std::size_t m_next = 0;
};

// The generator's settings are static, so each test sets them anew and TearDown clears them. The
// start is machine 2 of tenant 1001, branch 7, with a clock standing at 2024-03-01 14:30:15, which
// makes every part of a number predictable.
class KeyGeneratorTest : public LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        // the counter tables come with the schema upgrade the fixture runs
        Configure(2, "1001", 7);
    }
    void TearDown() override
    {
        // Empty settings release the clock and the random source of this test, so that later tests
        // in the process do not inherit them.
        TPKFBGenerator::Configure({});
        LocalDbTest::TearDown();
    }
    // May be called again within a test. Each call makes a new ListedRandom, so the draws begin at
    // the front and the recorded bounds are empty, while the clock stays the same.
    void Configure(int sequence, std::string tenant, int branch, std::vector<int> draws = {0})
    {
        localdb::TKeyGeneratorSettings s;
        s.MachineSequence = sequence;
        s.TenantCode = std::move(tenant);
        s.BranchNum = branch;
        s.Clock = clock;
        random = std::make_shared<ListedRandom>(std::move(draws));
        s.Random = random;
        TPKFBGenerator::Configure(s);
    }
    // The counter as stored text for branch 7 of tenant 1001; empty when there is none. Other
    // tenants or branches cannot be looked up with it.
    std::string Stored(const std::string &item, const std::string &day = "20240301")
    {
        return TPKFBGenerator::GetBizdayKey(Session(), item, day, 7, "1001");
    }
    std::shared_ptr<core::FixedClock> clock =
        std::make_shared<core::FixedClock>("2024-03-01 14:30:15");
    std::shared_ptr<ListedRandom> random;
};

TEST_F(KeyGeneratorTest, DocumentNumbersCountPerDayAndKindFromTheWorkedExample)
{
    soci::session &s = Session();
    // The number is tenant 1001, branch 07, year 24, day of the year 061 (31 + 29 + 1 for 1
    // March), machine 002 and counter 0001.
    EXPECT_EQ(TPKFBGenerator::PeekBizdayNo(s, "POS_ORDER", "1001", 7, "20240301"),
              "100107240610020001");
    EXPECT_EQ(Stored("POS_ORDER"), ""); // peeking stores nothing
    EXPECT_EQ(TPKFBGenerator::NextBizdayNo(s, "POS_ORDER", "1001", 7, "20240301"),
              "100107240610020001");
    EXPECT_EQ(Stored("POS_ORDER"), "1");
    EXPECT_EQ(TPKFBGenerator::NextBizdayNo(s, "POS_ORDER", "1001", 7, "20240301"),
              "100107240610020002");
    EXPECT_EQ(Stored("POS_ORDER"), "2");
    // Peeking shows the number that NextBizdayNo would give, 2 + 1, and leaves the counter at 2.
    EXPECT_EQ(TPKFBGenerator::PeekBizdayNo(s, "POS_ORDER", "1001", 7, "20240301"),
              "100107240610020003");
    // Each kind has its own counter but leaves no mark in the number, so the first payment has the
    // same text as the first order.
    EXPECT_EQ(TPKFBGenerator::NextBizdayNo(s, "PAYMENT", "1001", 7, "20240301"),
              "100107240610020001");
    // The next day starts at 0001 again, and its day of the year is 062. The day comes from the
    // argument, as the clock has not moved.
    EXPECT_EQ(TPKFBGenerator::NextBizdayNo(s, "POS_ORDER", "1001", 7, "20240302"),
              "100107240620020001");
    // No day is passed here, so 24061 comes from the clock.
    EXPECT_EQ(TPKFBGenerator::BizdayNoPrefix("1001", 7), "10010724061002");
}

TEST_F(KeyGeneratorTest, WiderFieldsLengthenTheNumberAndNothingIsCut)
{
    // The widths are minimums: tenant 94 is filled up to 0094 and branch 3 to 03, while 60506 and
    // 123 are written in full and make the number 19 digits long.
    const struct
    {
        std::string tenant;
        int branch;
        std::string expected;
    } cases[] = {
        {"1001", 7, "100107240610020001"},
        {"60506", 7, "6050607240610020001"},
        {"1001", 123, "1001123240610020001"},
        {"94", 3, "009403240610020001"},
    };
    // Each case is another pair of tenant and branch with a counter of its own, so all four end in
    // 0001 although day and kind are the same.
    for (const auto &c : cases)
        EXPECT_EQ(
            TPKFBGenerator::NextBizdayNo(Session(), "POS_ORDER", c.tenant, c.branch, "20240301"),
            c.expected);
}

TEST_F(KeyGeneratorTest, CounterKeepsCountingPastNineThousandNineHundredNinetyNine)
{
    // Seeding the counter saves 9999 calls. The next one is 10000, written with five digits, so
    // the number grows from 18 to 19 digits instead of wrapping to 0000.
    TPKFBGenerator::SetBizdayKey(Session(), "1001", "9999", "POS_ORDER", "20240301", 7);
    EXPECT_EQ(TPKFBGenerator::NextBizdayNo(Session(), "POS_ORDER", "1001", 7, "20240301"),
              "1001072406100210000");
    EXPECT_EQ(TPKFBGenerator::NextBizdayNo(Session(), "POS_ORDER", "1001", 7, "20240301"),
              "1001072406100210001");
    EXPECT_EQ(Stored("POS_ORDER"), "10001");
}

TEST_F(KeyGeneratorTest, ABrokenCounterRaisesInsteadOfStartingAgain)
{
    // Counters are stored as text, so a value that is no number can get in. Starting again at 1
    // would hand out numbers that are already in use; the calls raise and leave the text as it
    // was.
    TPKFBGenerator::SetBizdayKey(Session(), "1001", "12a", "POS_ORDER", "20240301", 7);
    EXPECT_THROW(TPKFBGenerator::NextBizdayNo(Session(), "POS_ORDER", "1001", 7, "20240301"),
                 core::EConvertError);
    EXPECT_EQ(Stored("POS_ORDER"), "12a");
    EXPECT_THROW(
        TPKFBGenerator::AdvanceBizdayKey(Session(), "POS_ORDER", 100, "20240301", 7, "1001"),
        core::EConvertError);
    // a counter that cannot be stored raises too (the tables are gone; the session's prepared
    // statements go first, as before any change of a table)
    localdb::ClearStatementCache(Session());
    Session() << "drop table key_generator_bizday";
    // Firebird carries out the drop at the commit, so the table is really gone only after this
    // line.
    Session().commit();
    EXPECT_THROW(TPKFBGenerator::NextBizdayNo(Session(), "POS_ORDER", "1001", 7, "20240301"),
                 std::exception);
}

TEST_F(KeyGeneratorTest, AnInvalidBusinessDayFailsBeforeAnyStatement)
{
    // One case each for a missing digit, a day February does not have even in a leap year, eight
    // characters that are not all digits, and letters.
    for (const char *day : {"2024031", "20240230", "2024-3-1", "abcdefgh"})
        EXPECT_THROW(TPKFBGenerator::NextBizdayNo(Session(), "POS_ORDER", "1001", 7, day),
                     core::EConvertError)
            << day;
    // The counter of the valid day 20240301 was not created by the failed calls either.
    EXPECT_EQ(Stored("POS_ORDER"), "");
}

TEST_F(KeyGeneratorTest, AdvanceMovesTheCounterOn)
{
    // With no counter stored, an advance by 100 ends at 101, not 100; from then on it adds exactly
    // 100, so the second gives 201 and the next document number ends in 0202.
    TPKFBGenerator::AdvanceBizdayKey(Session(), "CARD_DEPOSIT", 100, "20240301", 7, "1001");
    EXPECT_EQ(Stored("CARD_DEPOSIT"), "101");
    TPKFBGenerator::AdvanceBizdayKey(Session(), "CARD_DEPOSIT", 100, "20240301", 7, "1001");
    EXPECT_EQ(Stored("CARD_DEPOSIT"), "201");
    EXPECT_EQ(TPKFBGenerator::NextBizdayNo(Session(), "CARD_DEPOSIT", "1001", 7, "20240301"),
              "100107240610020202");
}

TEST_F(KeyGeneratorTest, BookKeysAreStoredPerTenant)
{
    // A missing key reads as 0. The value goes in as text and comes back as an integer, and a
    // second write replaces the first.
    EXPECT_EQ(TPKFBGenerator::GetBookKey(Session(), "1001", "POS_MACHINE_SEQUENCE"), 0);
    TPKFBGenerator::SetBookKey(Session(), "1001", "3", "POS_MACHINE_SEQUENCE");
    TPKFBGenerator::SetBookKey(Session(), "1001", "4", "POS_MACHINE_SEQUENCE");
    EXPECT_EQ(TPKFBGenerator::GetBookKey(Session(), "1001", "POS_MACHINE_SEQUENCE"), 4);
    EXPECT_EQ(TPKFBGenerator::GetBookKey(Session(), "2002", "POS_MACHINE_SEQUENCE"), 0);
}

TEST_F(KeyGeneratorTest, RunningNumbersAndShiftBlocks)
{
    soci::session &s = Session();
    EXPECT_EQ(TPKFBGenerator::NextNum(s, "synch_log", "synch_log_num"), 1);
    // A table of its own gives the test known contents. It is committed before the inserts,
    // because Firebird makes a new table usable only after the commit.
    s << "create table block_probe (system_book_code varchar(20), branch_num integer, "
         "shift_table_bizday varchar(8), shift_table_num integer, order_no varchar(20))";
    s.commit();
    s << "insert into block_probe values ('1001', 7, '20240301', 5, 'A')";
    s << "insert into block_probe values ('1001', 7, '20240301', 41, 'B')";
    s.commit();
    // The next number is the highest one plus 1, so the gap between 5 and 41 is not filled: 42. On
    // an empty table it is 1, as for synch_log above.
    EXPECT_EQ(TPKFBGenerator::NextNum(s, "block_probe", "shift_table_num"), 42);
    // Restricted to one order_no, the highest is taken among the matching rows: 5 + 1 for A, and 1
    // for C, which has no row.
    EXPECT_EQ(TPKFBGenerator::NextNumBy(s, "block_probe", "order_no", "A", "shift_table_num"), 6);
    EXPECT_EQ(TPKFBGenerator::NextNumBy(s, "block_probe", "order_no", "C", "shift_table_num"), 1);
    EXPECT_EQ(TPKFBGenerator::NextNumBy2(
                  s, "block_probe", "order_no", "B", "branch_num", 7, "shift_table_num"),
              42);
    // Table and column names become part of the statement's text and cannot be bound as values, so
    // a name with other characters in it is refused.
    EXPECT_THROW(TPKFBGenerator::NextNum(s, "block_probe; drop table x", "n"), core::Exception);

    // Asks for the next shift number of one tenant, branch and day. It reads the rows but inserts
    // none, so repeated calls give the same answer until a row is added.
    auto block = [&] {
        return TPKFBGenerator::NextBlockNum(s,
                                            "block_probe",
                                            "shift_table_num",
                                            "system_book_code",
                                            "1001",
                                            "branch_num",
                                            7,
                                            "shift_table_bizday",
                                            "20240301");
    };
    // Machine number 0 has no block of its own and counts from 1.
    Configure(0, "1001", 7);
    s << "delete from block_probe";
    s.commit();
    EXPECT_EQ(block(), 1);
    Configure(3, "1001", 7);
    // Machine 3 starts at 3 * 1000 + 1, so tills that work apart do not give out the same shift
    // number.
    EXPECT_EQ(block(), 3001);
    s << "insert into block_probe values ('1001', 7, '20240301', 3001, 'S')";
    // A row of machine 4 on the same day. The highest number overall would lead to 4002; only the
    // block of machine 3 may count, which gives 3002.
    s << "insert into block_probe values ('1001', 7, '20240301', 4001, 'other till')";
    s.commit();
    EXPECT_EQ(block(), 3002);
}

TEST(KeyGeneratorLetters, MachineLettersAndPadding)
{
    // Up to Y it is one letter. From 26 on, the last letter is the remainder by 26 counted from A
    // = 0 and the one before it the quotient counted from A = 1: 51 = 1 * 26 + 25 gives AZ, 52 = 2
    // * 26 + 0 gives BA. After ZZ comes ZBA, not AAA. Zero and negative numbers give no letters.
    const struct
    {
        int sequence;
        const char *letters;
    } cases[] = {{1, "A"},
                 {2, "B"},
                 {25, "Y"},
                 {26, "AA"},
                 {27, "AB"},
                 {51, "AZ"},
                 {52, "BA"},
                 {701, "ZZ"},
                 {702, "ZBA"},
                 {0, ""},
                 {-3, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(TPKFBGenerator::MachineLetters(c.sequence), c.letters) << c.sequence;
    // The width is a minimum: a longer text stays whole, and an empty one becomes all zeros.
    // Integers are taken as well as text.
    EXPECT_EQ(TPKFBGenerator::PadZero("7", 2), "07");
    EXPECT_EQ(TPKFBGenerator::PadZero("12345", 4), "12345");
    EXPECT_EQ(TPKFBGenerator::PadZero("", 3), "000");
    EXPECT_EQ(TPKFBGenerator::PadZero(61, 3), "061");
}

TEST_F(KeyGeneratorTest, ExternalNumbersCarryLettersTimeAndRandomLetters)
{
    Configure(2, "1001", 7, {0, 23});
    // Machine letter B, branch 07, day 24061, clock time 143015, then one letter for each draw.
    // The tenant is not part of the text.
    EXPECT_EQ(TPKFBGenerator::NextExternalNo("20240301", 7), "B0724061143015AY");
    EXPECT_EQ(random->bounds, (std::vector<int>{24, 24})); // draws from 0 to 23: never "Z"

    Configure(2, "60506", 7, {13, 14, 22, 1});
    // Draw 13 gives N and 14 gives P: the alphabet leaves out O, which is why 22 is X and 23 is Y.
    // This tenant gets four random letters where 1001 got two.
    EXPECT_EQ(TPKFBGenerator::NextExternalNo("20240301", 7), "B0724061143015NPXB");
    Configure(2, "1001", 100, {1});
    EXPECT_EQ(TPKFBGenerator::NextExternalNo("20240301", 7).size(), 18u);
}

} // namespace
} // namespace localdbtest
