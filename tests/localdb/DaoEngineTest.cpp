// The data-access conventions on real tables: trimming, Booleans, NULLs,
// numbers, dates, memos, and the core operations of the system_book DAO.
#include "localdb/DaoEngine.h"

#include "LocalDbFixture.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/FbSession.h"
#include "localdb/FieldList.h"
#include "localdb/LocalService.h"
#include "localdb/SystemBookFBDao.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "model/sync.h"

#include <gtest/gtest.h>
#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

namespace localdbtest {
namespace {

using localdb::CoSystemBookFBDao;
using localdb::ISystemBookFBDao;
using model::TSystemBook;

// Keeps the texts exactly as given, padding included, so that a test can watch the DAO trim them.
// BookKey is left at its default for the caller to fill.
std::unique_ptr<TSystemBook> Book(std::string code, std::string name, bool actived = true)
{
    auto book = std::make_unique<TSystemBook>();
    book->BookCode = std::move(code);
    book->BookName = std::move(name);
    book->BookActived = actived;
    return book;
}

class SystemBookDao : public LocalDbTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the session and the pool used on the next line are what it
        // prepares.
        LocalDbTest::SetUp();
        dao = CoSystemBookFBDao::Create(Session(), pool->GetDBType());
        ASSERT_TRUE(dao);
    }
    // Reads one value as the database holds it, past the DAO's own conversions, so a test can tell
    // a stored -1 from a Boolean read back. The indicator is needed because soci throws on a NULL
    // fetched without one. The commit ends the session's current transaction, so a call in the
    // middle of a unit of work would commit that unit too.
    std::string Raw(const std::string &sql)
    {
        std::string value;
        soci::indicator ind;
        Session() << sql, soci::into(value, ind);
        Session().commit();
        return ind == soci::i_null ? "<null>" : value;
    }
    std::shared_ptr<ISystemBookFBDao> dao;
};

TEST(SystemBookDaoFactory, AnswersOnlyForFirebirdExactly)
{
    // The session works on a copy in a temporary folder, which leaves the shared template as it
    // was.
    testsupport::TempDir folder;
    std::filesystem::copy_file(TemplateDatabase(), folder / "x.FDB");
    soci::session session(soci::firebird,
                          "service=" + (folder / "x.FDB").string()
                              + " user=SYSDBA password=any charset=UTF8");
    const struct
    {
        const char *type;
        bool dao;
    } cases[] = {{"Firebird", true},
                 {"firebird", false},
                 {"FIREBIRD", false},
                 {"MSSQL", false},
                 {"", false},
                 {"Firebird ", false}};
    // The type is matched to the letter: other capitals, an empty name and even one trailing blank
    // get a null DAO instead of an exception.
    for (const auto &c : cases)
        EXPECT_EQ(CoSystemBookFBDao::Create(session, c.type) != nullptr, c.dao) << c.type;
}

TEST_F(SystemBookDao, TextsAreTrimmedWhenWrittenAndKeysFindTheTrimmedRow)
{
    auto book = Book("  1001 \t", "  Shop One  ");
    book->BookKey = "\n key text \n";
    const TSystemBook &saved = dao->Save(*book);
    // Save hands back the caller's own object, not a copy, which is why the addresses are
    // compared.
    EXPECT_EQ(&saved, book.get());
    EXPECT_EQ(book->BookCode, "  1001 \t"); // the caller's record is left as it was

    EXPECT_EQ(Raw("select system_book_code from system_book"), "1001");
    EXPECT_EQ(Raw("select book_name from system_book"), "Shop One");
    // The key is trimmed on reading as well as on writing, so a padded key still reaches the row
    // stored as 1001. The line breaks around the key text went the same way as blanks and tabs.
    auto read = dao->Read(" 1001 ");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->BookName, "Shop One");
    EXPECT_EQ(read->BookKey, "key text");
    EXPECT_TRUE(dao->Exists("1001  "));

    book->BookName = "Renamed";
    // The record still carries its padded code here, so this update finds its row because the key
    // is trimmed when it is bound.
    dao->Update(*book);
    EXPECT_EQ(Raw("select book_name from system_book"), "Renamed");
    // The name is empty and differs from the stored one: a delete goes by the key alone.
    dao->Delete(*Book(" 1001", ""));
    EXPECT_FALSE(dao->Exists("1001"));
    EXPECT_NO_THROW(dao->Delete(*Book("absent", ""))); // deleting nothing is no error
}

TEST_F(SystemBookDao, ColumnLengthsCountCharactersNotBytes)
{
    // a 50-character Chinese name is 150 bytes of UTF-8: it fits VARCHAR(50) of a UTF8 database
    std::string name;
    for (int i = 0; i < 50; ++i)
        name += "店";
    // Fifty characters of three bytes each are 150 bytes. A check that counted bytes against the
    // column's 50 would cut this name after 16 characters.
    dao->Save(*Book("CN", name));
    EXPECT_EQ(dao->Read("CN")->BookName, name);
    // a 51st character does not fit: it is cut, never half of it
    dao->Save(*Book("CN2", name + "店"));
    // The text of 51 characters, 153 bytes, comes back as the first 50 characters, and the save
    // raises nothing.
    EXPECT_EQ(dao->Read("CN2")->BookName, name);
}

TEST_F(SystemBookDao, BooleansAreStoredAsMinusOneAndZeroAndNullReadsFalse)
{
    dao->Save(*Book("A", "yes", true));
    dao->Save(*Book("B", "no", false));
    EXPECT_EQ(Raw("select book_actived from system_book where system_book_code = 'A'"), "-1");
    EXPECT_EQ(Raw("select book_actived from system_book where system_book_code = 'B'"), "0");

    // Rows C and D are written by plain SQL because the DAO itself stores neither a 1 nor a
    // missing Boolean. A 1 from another writer must read as true just like the DAO's own -1.
    Session() << "insert into system_book (system_book_code, book_name, book_actived) "
                 "values ('C', 'other writer', 1)";
    Session() << "insert into system_book (system_book_code, book_name) values ('D', 'null')";
    Session().commit();
    EXPECT_TRUE(dao->Read("C")->BookActived);
    EXPECT_FALSE(dao->Read("D")->BookActived);
    EXPECT_EQ(dao->FindAll().size(), 4u);

    // a column whose NULL means true (as the upgrade's backfill of such columns does)
    const localdb::TDaoTable nullTrue(
        "system_book",
        TSystemBook::kClassInfo,
        {{"system_book_code", "BookCode", localdb::TParamKind::String, localdb::col::Key},
         {"book_actived",
          "BookActived",
          localdb::TParamKind::Boolean,
          localdb::col::NullReadsTrue}});
    // The same row D that read false through the DAO's map reads true here; the flag on the column
    // makes the whole difference, not the stored data.
    auto row = nullTrue.Read(Session(), {std::string("D")});
    ASSERT_TRUE(row);
    EXPECT_TRUE(static_cast<TSystemBook &>(*row).BookActived);

    // a column read only when it holds a value: its NULL leaves what the field held (here what
    // the column before it set), while a plain NULL Boolean would have reset it to false
    for (const bool keeps : {true, false}) {
        // Both Boolean entries fill the same field, in map order. For row D the first turns NULL
        // into true; the second then either leaves that true (keeps) or resets it to false. Row B
        // holds 0, a real value, so it reads false in both rounds.
        const localdb::TDaoTable onlyValues(
            "system_book",
            TSystemBook::kClassInfo,
            {{"system_book_code", "BookCode", localdb::TParamKind::String, localdb::col::Key},
             {"book_actived",
              "BookActived",
              localdb::TParamKind::Boolean,
              localdb::col::NullReadsTrue},
             {"book_actived",
              "BookActived",
              localdb::TParamKind::Boolean,
              localdb::col::NotWritten | (keeps ? localdb::col::NullKeepsField : 0u)}});
        auto d = onlyValues.Read(Session(), {std::string("D")});
        auto b = onlyValues.Read(Session(), {std::string("B")});
        EXPECT_EQ(keeps, static_cast<TSystemBook &>(*d).BookActived) << keeps;
        EXPECT_FALSE(static_cast<TSystemBook &>(*b).BookActived) << keeps;
    }
}

TEST_F(SystemBookDao, RefreshOfADeletedRowHandsBackNullAndFindAllOfNothingIsEmpty)
{
    EXPECT_TRUE(dao->FindAll().empty());
    dao->Save(*Book("1001", "One"));
    std::unique_ptr<TSystemBook> book = dao->Read("1001");
    Session() << "update system_book set book_name = 'Changed'";
    Session().commit();
    // Refresh takes the owning pointer itself, because it may have to empty it: a row that is gone
    // leaves null behind, not the stale record. Callers must check the pointer before using the
    // record again.
    dao->Refresh(book);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->BookName, "Changed");
    Session() << "delete from system_book";
    Session().commit();
    dao->Refresh(book);
    EXPECT_EQ(book, nullptr);
    EXPECT_EQ(dao->Read("1001"), nullptr);
}

TEST_F(SystemBookDao, SaveOrUpdateInsertsOnceThenUpdatesAndFindersBindTheirValues)
{
    dao->SaveOrUpdate(*Book("1001", "First"));
    // The trailing blank is trimmed before the lookup, so this counts as the same key and updates;
    // the single row found below is the proof.
    dao->SaveOrUpdate(*Book("1001 ", "Second"));
    const auto all = dao->FindAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->BookName, "Second");

    dao->Save(*Book("0999", "Before"));
    const localdb::TDaoTable &table = localdb::TSystemBookFBDao::Table();
    // The same argument takes a bare ordering or, further down, a condition. Rows were saved as
    // 1001 then 0999, and a descending sort puts 1001 first.
    const auto ordered = table.FindWhere(Session(), "order by system_book_code desc", {});
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(static_cast<TSystemBook &>(*ordered[0]).BookCode, "1001");
    // A bound text is trimmed like a key, so " Before " matches the stored "Before".
    const auto found =
        table.FindWhere(Session(), "book_name = :name", {{"name", std::string(" Before ")}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(static_cast<TSystemBook &>(*found[0]).BookCode, "0999");
}

TEST_F(SystemBookDao, ExistsCountsAnyMatchingRowSoSaveOrUpdateAddsNoDuplicate)
{
    // a table whose DAO key is not its primary key
    Session() << "create table dup_probe (system_book_code varchar(20), book_name varchar(50))";
    // Firebird makes a new table usable once its creation is committed, so the inserts have to
    // wait for this.
    Session().commit();
    Session() << "insert into dup_probe values ('K', 'a')";
    Session() << "insert into dup_probe values ('K', 'b')";
    Session().commit();
    const localdb::TDaoTable probe(
        "dup_probe",
        TSystemBook::kClassInfo,
        {{"system_book_code", "BookCode", localdb::TParamKind::String, localdb::col::Key},
         {"book_name", "BookName", localdb::TParamKind::String}});
    // Two rows carry the key K. If Exists asked for exactly one match it would answer false, and
    // SaveOrUpdate would insert a third row.
    EXPECT_TRUE(probe.Exists(Session(), {std::string("K")}));
    probe.SaveOrUpdate(Session(), *Book("K", "c"));
    // Still two rows, and both now hold 'c': the update reaches every row with the key, not just
    // the first.
    EXPECT_EQ(probe.CountWhere(Session(), "system_book_code = :code", {{"code", std::string("K")}}),
              2);
    EXPECT_EQ(Raw("select count(*) from dup_probe where book_name = 'c'"), "2");
}

TEST_F(SystemBookDao, LongMemoTextsRoundTripAndOneWriterStoresManyRows)
{
    // One piece is 32 bytes (seven characters of three bytes and eleven of one), so the loop ends
    // at 1250 pieces, 40000 bytes. That is more than a Firebird VARCHAR can hold, so the text has
    // to travel as a real blob.
    std::string text;
    while (text.size() < 40000)
        text += "收银台备注文本 memo text ";
    auto book = Book("M", "memo");
    book->BookKey = text;
    dao->Save(*book);
    // The text ends in a blank, which is trimmed from memos as well, hence the comparison with the
    // trimmed text.
    EXPECT_EQ(dao->Read("M")->BookKey, localdb::TrimBlanks(text));

    {
        // One writer serves three rows, each with its own memo, so a value left over from the row
        // before would show up in the reads below. The block ends the writer before the commit,
        // which the writer leaves to its caller.
        localdb::TDaoTable::TWriter writer(localdb::TSystemBookFBDao::Table(),
                                           Session(),
                                           localdb::TDaoTable::TWriter::TMode::Insert);
        for (int i = 0; i < 3; ++i) {
            auto row = Book("W" + std::to_string(i), "row");
            row->BookKey = "key " + std::to_string(i);
            writer.Write(*row);
        }
    }
    Session().commit();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dao->Read("W" + std::to_string(i))->BookKey, "key " + std::to_string(i));
}

TEST_F(SystemBookDao, NumbersDatesAndNullsFollowTheColumns)
{
    // The bank and branch rows further down name book 1001, so it is stored first.
    dao->Save(*Book("1001", "One"));
    // account_bank: money NUMERIC(16,4) keeps its scale; the optional branch is NULL when <= 0
    const localdb::TDaoTable banks(
        "account_bank",
        model::TAccountBank::kClassInfo,
        {{"account_bank_num", "AccountBankNum", localdb::TParamKind::Integer, localdb::col::Key},
         {"system_book_code", "SystemBookCode", localdb::TParamKind::String},
         {"account_bank_name", "AccountBankName", localdb::TParamKind::String},
         {"account_bank_balance", "AccountBankBalance", localdb::TParamKind::Bcd},
         {"account_bank_cash_flag", "AccountBankCashFlag", localdb::TParamKind::Boolean},
         {"account_bank_no", "AccountBankNo", localdb::TParamKind::String},
         {"account_bank_branch_num",
          "AccountBankBranchNum",
          localdb::TParamKind::Integer,
          localdb::col::NullWhenNotPositive}});
    // Most of these have no exact binary form, so a conversion that cut instead of rounding could
    // lose the last digit. The list has a negative amount and one that uses all four decimals of
    // the column; each must come back as the same double.
    const double amounts[] = {3.456, 0.29, 2.675, -0.29, 12345678.1234};
    int num = 1;
    for (double amount : amounts) {
        model::TAccountBank bank;
        bank.AccountBankNum = num++;
        bank.SystemBookCode = "1001";
        bank.AccountBankName = "Cash";
        bank.AccountBankBalance = amount;
        banks.Save(Session(), bank);
        // The cast picks the integer form of a key value; the key column is declared as Integer in
        // the map.
        auto back = banks.Read(Session(), {std::int64_t(bank.AccountBankNum)});
        ASSERT_TRUE(back);
        EXPECT_DOUBLE_EQ(static_cast<model::TAccountBank &>(*back).AccountBankBalance, amount);
    }
    EXPECT_EQ(Raw("select cast(account_bank_balance as varchar(30)) from account_bank "
                  "where account_bank_num = 1"),
              "3.4560");
    // No test line sets the branch number, so its default goes through the map's
    // NullWhenNotPositive and is stored as NULL, not as a zero.
    EXPECT_EQ(Raw("select account_bank_branch_num from account_bank where account_bank_num = 1"),
              "<null>");

    // synch_basic: a date-time column and a NOT NULL memo
    Session() << "insert into branch (system_book_code, branch_num, branch_code, branch_name, "
                 "branch_actived, branch_rdc) values ('1001', 7, '07', 'Seven', -1, 0)";
    Session().commit();
    const localdb::TDaoTable synch(
        "synch_basic",
        model::TSynchBasic::kClassInfo,
        {{"system_book_code", "SystemBookCode", localdb::TParamKind::String, localdb::col::Key},
         {"branch_num", "BranchNum", localdb::TParamKind::Integer, localdb::col::Key},
         {"synch_basic_item_name",
          "SynchBasicItemName",
          localdb::TParamKind::String,
          localdb::col::Key},
         {"synch_basic_item_content", "SynchBasicItemContent", localdb::TParamKind::Memo},
         {"synch_basic_digest", "SynchBasicDigest", localdb::TParamKind::String},
         {"synch_basic_time", "SynchBasicTime", localdb::TParamKind::DateTime}});
    model::TSynchBasic basic;
    basic.SystemBookCode = "1001";
    basic.BranchNum = 7;
    basic.SynchBasicItemName = "POS_ITEM";
    basic.SynchBasicItemContent = "";
    basic.SynchBasicDigest = "d";
    basic.SynchBasicTime = core::EncodeDateTime(2024, 3, 1, 14, 30, 15, 0);
    synch.Save(Session(), basic);
    // The key values are given in the order in which the map lists its key columns: book, branch,
    // item name.
    auto back =
        synch.Read(Session(), {std::string("1001"), std::int64_t(7), std::string("POS_ITEM")});
    ASSERT_TRUE(back);
    const auto &row = static_cast<model::TSynchBasic &>(*back);
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", row.SynchBasicTime),
              "2024-03-01 14:30:15");
    // The memo column refuses NULL, so an empty text has to be stored as an empty text and not
    // turned into NULL on the way.
    EXPECT_EQ(row.SynchBasicItemContent, "");
}

//! A table of the test's own with a 200-character memo, a NOT NULL number without a default
//! and one with a default, mapped onto a branch record.
class EngineWriteChecks : public LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        // The region has no default, so a NULL for it must be refused, while the days fall back to
        // 3. These two columns and the 200-character memo are what the tests below rely on.
        Session() << "create table write_probe (probe_book varchar(20) not null, probe_num "
                     "integer not null, probe_memo varchar(200), probe_region integer not null, "
                     "probe_days integer default 3 not null, primary key (probe_book, probe_num))";
        Session().commit();
    }
    static const localdb::TDaoTable &Probe()
    {
        using localdb::TParamKind;
        namespace col = localdb::col;
        // Built once and shared by the tests, since the map holds no session; each call is given
        // one. The branch fields are mere carriers here: BranchName holds the memo and
        // BranchOffLineDay the days. A zero in either number is bound as NULL, but only the days
        // column may then take the schema's default.
        static const localdb::TDaoTable table(
            "write_probe",
            model::TBranch::kClassInfo,
            {{"probe_book", "BookCode", TParamKind::String, col::Key},
             {"probe_num", "BranchNum", TParamKind::Integer, col::Key},
             {"probe_memo", "BranchName", TParamKind::String},
             {"probe_region", "BranchRegionNum", TParamKind::Integer, col::NullWhenZero},
             {"probe_days",
              "BranchOffLineDay",
              TParamKind::Integer,
              col::NullWhenZero | col::DefaultWhenNull}});
        return table;
    }
    // Passing region 0 is how a test asks for a NULL in the NOT NULL column. The 9 days differ
    // from the schema's default of 3, so a test can see which of the two was stored.
    static std::unique_ptr<model::TBranch> Row(int num, std::string memo, int region = 1)
    {
        auto row = std::make_unique<model::TBranch>();
        row->BookCode = "1001";
        row->BranchNum = num;
        row->BranchName = std::move(memo);
        row->BranchRegionNum = region;
        row->BranchOffLineDay = 9;
        return row;
    }
    // Looks up by number alone, which is enough while a test uses each number once. No indicator
    // is bound, so a NULL memo cannot be read this way; Count with an "is null" condition serves
    // for that.
    std::string Memo(int num)
    {
        std::string value;
        Session() << "select probe_memo from write_probe where probe_num = :n",
            soci::into(value), soci::use(num, "n");
        Session().commit();
        return value;
    }
    // The condition is pasted into the statement, so it must be complete SQL; the default keeps
    // the WHERE valid when all rows are meant.
    long long Count(const std::string &where = "1 = 1")
    {
        int count = 0;
        Session() << "select count(*) from write_probe where " + where, soci::into(count);
        Session().commit();
        return count;
    }
    // Reads the whole log afresh on each call. The log keeps growing during a test, so compare a
    // count with one taken earlier when the text is not unique.
    std::size_t Occurrences(const std::string &text)
    {
        const std::string log = LogText();
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos;
             at = log.find(text, at + 1))
            ++n;
        return n;
    }
    static std::string Repeat(const std::string &piece, int times)
    {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    }
    //! Every byte sequence a well-formed UTF-8 character, counted.
    static std::size_t WellFormedCharacters(const std::string &text)
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i < text.size(); ++count) {
            // The first byte tells the length: 备 starts with E5 and has three bytes, 😀 starts with
            // F0 and has four. A byte from 80 to BF cannot start a character and gives 0, which
            // the check below turns into a failure.
            const auto lead = static_cast<unsigned char>(text[i]);
            const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3
                                       : lead >= 0xC0                  ? 2
                                                                       : 0;
            // A character whose last bytes are missing is caught here, which is exactly what a cut
            // by bytes would leave at the end of a text.
            if (length == 0 || i + length > text.size())
                return std::string::npos;
            for (std::size_t k = 1; k < length; ++k)
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                    return std::string::npos;
            i += length;
        }
        return count;
    }
};

// The cut is counted in characters of any width. In the mixed case a piece has three characters,
// so 200 characters are 66 whole pieces (198) and the first two of the next, "a备". The text of
// exactly 200 shows that the limit itself is neither cut nor reported.
TEST_F(EngineWriteChecks, ATextLongerThanItsColumnIsCutOnACharacterWithOneWarnLine)
{
    const struct
    {
        const char *name;
        std::string memo;
        std::string stored;
        bool cut;
    } cases[] = {
        {"300 Latin letters", std::string(300, 'm'), std::string(200, 'm'), true},
        {"300 Chinese characters", Repeat("备", 300), Repeat("备", 200), true},
        {"mixed widths", Repeat("a备€", 100), Repeat("a备€", 66) + "a备", true},
        {"four-byte characters", Repeat("😀", 201), Repeat("😀", 200), true},
        {"exactly the column", Repeat("备", 200), Repeat("备", 200), false},
    };
    int num = 0;
    for (const auto &c : cases) {
        ++num;
        // The log carries the warnings of the earlier cases, so this case is judged by the
        // increase.
        const std::size_t warnsBefore = Occurrences("[ WARN]");
        Probe().Save(Session(), *Row(num, c.memo));
        const std::string stored = Memo(num);
        EXPECT_EQ(stored, c.stored) << c.name;
        EXPECT_EQ(WellFormedCharacters(stored), c.cut ? 200u : WellFormedCharacters(c.memo))
            << c.name;
        // The line names the table, the column, the full key and both lengths in characters, not
        // bytes: the Chinese case reports 300 and 200, not 900. The row number in it makes the
        // line unique to its case.
        const std::string warn = "文本超过字段长度已截断: 表[write_probe] 字段[probe_memo] 键["
                                 "probe_book='1001', probe_num="
                                 + std::to_string(num) + "] 文本长度["
                                 + std::to_string(WellFormedCharacters(c.memo))
                                 + "] 字段长度[200]";
        EXPECT_EQ(Occurrences(warn), c.cut ? 1u : 0u) << c.name << "\n" << LogText();
        EXPECT_EQ(Occurrences("[ WARN]") - warnsBefore, c.cut ? 1u : 0u) << c.name;
    }

    // an update is cut the same way, and a bulk writer too
    auto updated = Row(1, Repeat("改", 250));
    // 250 characters replace the memo of row 1, and 200 of them are kept.
    Probe().Update(Session(), *updated);
    EXPECT_EQ(Memo(1), Repeat("改", 200));
    {
        localdb::TDaoTable::TWriter writer(
            Probe(), Session(), localdb::TDaoTable::TWriter::TMode::Insert);
        writer.Write(*Row(20, Repeat("批", 300)));
    }
    Session().commit();
    EXPECT_EQ(Memo(20), Repeat("批", 200));

    // a key is never cut: the database refuses it and nothing is stored
    auto longKey = Row(30, "memo");
    // One character more than the key column's 20. Cutting it could make it equal to another row's
    // key, so the write has to fail instead.
    longKey->BookCode = std::string(21, 'k');
    EXPECT_THROW(Probe().Save(Session(), *longKey), std::exception);
    EXPECT_EQ(Count("probe_num = 30"), 0);
}

TEST_F(EngineWriteChecks, ANullForANotNullColumnIsRefusedBeforeAnythingOfTheUnitIsWritten)
{
    // one unit: a good row, then one whose region binds NULL; the second is refused before its
    // statement runs and the unit is rolled back whole
    try {
        // The exception leaves the lambda through WithTransaction, which rolls back and passes it
        // on to the catch below. Row 1 is valid by itself, so its absence afterwards proves the
        // rollback.
        localdb::WithTransaction(Session(), [&] {
            Probe().Save(Session(), *Row(1, "first"));
            Probe().Save(Session(), *Row(2, "second", 0));
        });
        FAIL() << "a NULL region was written";
    } catch (const localdb::EDatabaseError &e) {
        // The wording is that of Firebird's own validation error, with the names in capitals as
        // the database stores unquoted names, so callers see the same text whichever side refuses.
        EXPECT_STREQ(e.what(),
                     "validation error for column \"WRITE_PROBE\".\"PROBE_REGION\", value "
                     "\"*** null ***\"");
    }
    EXPECT_EQ(Count(), 0);

    // alone, through an update, and through a bulk writer: refused, nothing changes
    EXPECT_THROW(Probe().Save(Session(), *Row(3, "alone", 0)), localdb::EDatabaseError);
    EXPECT_EQ(Count(), 0);
    Probe().Save(Session(), *Row(4, "kept", 5));
    // The memo of this update is valid, but the refusal covers the whole statement: memo and
    // region both keep their old values.
    EXPECT_THROW(Probe().Update(Session(), *Row(4, "changed", 0)), localdb::EDatabaseError);
    EXPECT_EQ(Memo(4), "kept");
    EXPECT_EQ(Count("probe_region = 5"), 1);
    {
        localdb::TDaoTable::TWriter writer(
            Probe(), Session(), localdb::TDaoTable::TWriter::TMode::Insert);
        EXPECT_THROW(writer.Write(*Row(5, "bulk", 0)), localdb::EDatabaseError);
    }
    // The writer leaves the transaction open after its refusal, so the test ends it. Row 4,
    // committed before, is the one row left.
    Session().rollback();
    EXPECT_EQ(Count(), 1);

    // a column whose map says so gets the schema's default in place of the NULL
    auto defaulted = Row(6, "default");
    // Zero becomes NULL by the map, and the NULL then becomes the schema's 3. Without the first
    // step a plain 0 would be stored.
    defaulted->BranchOffLineDay = 0;
    Probe().Save(Session(), *defaulted);
    EXPECT_EQ(Count("probe_num = 6 and probe_days = 3"), 1);
    auto given = Row(7, "given");
    Probe().Save(Session(), *given);
    EXPECT_EQ(Count("probe_num = 7 and probe_days = 9"), 1);
}

TEST_F(EngineWriteChecks, AHandWrittenWriteIsCheckedAsTheWritersAreAndWritesNothingWhenRefused)
{
    using localdb::RunWrite;
    using localdb::TParamKind;
    using localdb::TSqlParam;
    // The last placeholder is called :region while its column is probe_region, and an update below
    // uses :memo for probe_memo. A check therefore has to pair values with columns by their place
    // in the statement, not by name.
    const std::string insert =
        "INSERT INTO write_probe (probe_book, probe_num, probe_memo, probe_region) "
        "VALUES (:probe_book, :probe_num, :probe_memo, :region)";
    // An empty variant (monostate) stands for NULL. The kind is given beside it because a NULL
    // value does not tell its own type.
    auto row = [](int num, localdb::TSqlValue memo, localdb::TSqlValue region) {
        return std::vector<TSqlParam>{{"probe_book", std::string("1001")},
                                      {"probe_num", std::int64_t(num), TParamKind::Integer},
                                      {"probe_memo", std::move(memo)},
                                      {"region", std::move(region), TParamKind::Integer}};
    };
    const std::string tooLong = Repeat("备", 201);
    const std::string nullRegion = "validation error for column \"WRITE_PROBE\".\"PROBE_REGION\", "
                                   "value \"*** null ***\"";
    // Unlike the table writers, which cut a long text and warn, a hand-written statement is
    // refused when a text is too long. The names are in capitals here because there is no column
    // map to take them from.
    const std::string longMemo =
        "文本超过字段长度: 表[WRITE_PROBE] 字段[PROBE_MEMO] 文本长度[201] 字段长度[200]";
    // This row is the yardstick: after each refused statement it must still hold the memo "kept"
    // and region 5, and still be the only row.
    RunWrite(Session(), insert, row(1, std::string("kept"), std::int64_t(5)));
    const struct
    {
        const char *name;
        std::string sql;
        std::vector<TSqlParam> params;
        std::string error;
    } cases[] = {
        {"a NULL inserted into a NOT NULL column", insert,
         row(2, std::string("new"), std::monostate{}), nullRegion},
        {"a text inserted longer than its column", insert, row(3, tooLong, std::int64_t(1)),
         longMemo},
        {"a NULL set into a NOT NULL column",
         "UPDATE write_probe SET probe_memo = :probe_memo, probe_region = :probe_region "
         "WHERE probe_book = :probe_book AND probe_num = :probe_num",
         {{"probe_memo", std::string("changed")},
          {"probe_region", std::monostate{}, TParamKind::Integer},
          {"probe_book", std::string("1001")},
          {"probe_num", std::int64_t(1), TParamKind::Integer}},
         nullRegion},
        {"a text set longer than its column",
         "UPDATE write_probe SET probe_region = :probe_region, probe_memo = :memo "
         "WHERE probe_num = :probe_num",
         {{"probe_region", std::int64_t(7), TParamKind::Integer},
          {"memo", tooLong},
          {"probe_num", std::int64_t(1), TParamKind::Integer}},
         longMemo},
    };
    for (const auto &c : cases) {
        try {
            RunWrite(Session(), c.sql, c.params);
            ADD_FAILURE() << c.name << ": written";
        } catch (const localdb::EDatabaseError &e) {
            // Only the database error with the exact text passes. Another exception type is
            // reported by the handler below, and the loop goes on to the next case.
            EXPECT_EQ(e.what(), c.error) << c.name;
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
        EXPECT_EQ(Count(), 1) << c.name;
        EXPECT_EQ(Memo(1), "kept") << c.name;
        // The last case sets a valid region 7 ahead of its long memo; finding 5 here shows that
        // not even the valid part was written.
        EXPECT_EQ(Count("probe_region = 5"), 1) << c.name;
    }

    // a refused statement of a unit leaves nothing of the unit's earlier ones
    EXPECT_THROW(localdb::WithTransaction(Session(),
                                          [&] {
                                              // Row 4 is accepted and written inside the unit; the
                                              // refusal of row 5 then takes it back, so the count
                                              // stays 1.
                                              RunWrite(Session(), insert,
                                                       row(4, std::string("first"),
                                                           std::int64_t(1)));
                                              RunWrite(Session(), insert,
                                                       row(5, tooLong, std::int64_t(1)));
                                          }),
                 localdb::EDatabaseError);
    EXPECT_EQ(Count(), 1);
    // a column at its length and a NULL where the column takes one are written
    RunWrite(Session(), insert, row(6, Repeat("备", 200), std::int64_t(1)));
    RunWrite(Session(), insert, row(7, std::monostate{}, std::int64_t(1)));
    EXPECT_EQ(Memo(6), Repeat("备", 200));
    // Counted rather than read, because Memo cannot fetch a NULL.
    EXPECT_EQ(Count("probe_num = 7 and probe_memo is null"), 1);
}

TEST_F(EngineWriteChecks, AnUpdateAfterExistsThatChangesNoRowRaises)
{
    Probe().Save(Session(), *Row(1, "stored"));
    // Exists binds the key trimmed; a key column written as it is binds it untrimmed, so the
    // UPDATE that follows misses the row Exists found
    using localdb::TParamKind;
    namespace col = localdb::col;
    const localdb::TDaoTable untrimmed(
        "write_probe",
        model::TBranch::kClassInfo,
        {{"probe_book", "BookCode", TParamKind::String, col::Key | col::NoTrimWrite},
         {"probe_num", "BranchNum", TParamKind::Integer, col::Key},
         {"probe_memo", "BranchName", TParamKind::String},
         {"probe_region", "BranchRegionNum", TParamKind::Integer}});
    auto padded = Row(1, "changed");
    // The extra blank must lead: SQL comparison ignores trailing blanks, so "1001 " would still
    // match the row and the update would not miss.
    padded->BookCode = " 1001";
    // Establishes that Exists does find the row, so that SaveOrUpdate below takes its update path
    // and not the insert.
    ASSERT_TRUE(untrimmed.Exists(Session(), untrimmed.KeyOf(*padded)));
    try {
        untrimmed.SaveOrUpdate(Session(), *padded);
        FAIL() << "the missed update passed silently";
    } catch (const localdb::EDatabaseError &e) {
        // The message has to name the table and the key, so that the row can be found from the
        // error alone.
        EXPECT_NE(std::string(e.what()).find("write_probe"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("probe_num=1"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Memo(1), "stored");
    EXPECT_EQ(Count(), 1);
    // a plain Update of a key without a row still changes nothing and raises nothing
    EXPECT_EQ(untrimmed.Update(Session(), *padded), 0);
    // and a found row is updated
    Probe().SaveOrUpdate(Session(), *Row(1, "changed"));
    EXPECT_EQ(Memo(1), "changed");
}

//! The pool's session keeps its prepared statements: the reads below run on kept statements,
//! memo columns included, across the transactions of the session and of another connection.
class ReadsTogether : public SystemBookDao
{
protected:
    std::string KeyOf(const std::string &code)
    {
        auto book = dao->Read(code);
        return book ? book->BookKey : "<none>";
    }
    // The same read as KeyOf, run in the session's shared read transaction; comparing the two
    // shows whether both paths see the same data.
    std::string KeyTogether(const std::string &code)
    {
        return localdb::ReadTogether(Session(), [&] { return KeyOf(code); });
    }
    //! The number the engine gives the next transaction that takes one.
    long NextTransaction()
    {
        const char items[] = {isc_info_next_transaction};
        char buffer[32];
        ISC_STATUS_ARRAY status;
        // The question goes to the database connection and names no transaction, so asking does
        // not use up a number and two answers can be compared.
        EXPECT_EQ(isc_database_info(status, localdb::SessionDatabaseHandle(Session()), sizeof items, items,
                                    sizeof buffer, buffer),
                  0);
        EXPECT_EQ(buffer[0], isc_info_next_transaction);
        // The reply is the item's code, a two-byte length with the low byte first, then the number
        // in that many bytes. With a length of 4, for example, the number is in bytes 3 to 6.
        const short length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
        return isc_vax_integer(buffer + 3, length);
    }
    // Writes over a second connection and commits, so the change is visible to others before the
    // call returns. The values are pasted into the statement and must not contain quotes.
    void UpdateKeyElsewhere(const std::string &code, const std::string &key)
    {
        std::unique_ptr<soci::session> other = pool->CloneConnection();
        *other << "update system_book set book_key = '" + key + "' where system_book_code = '" + code + "'";
        other->commit();
    }
};

TEST_F(ReadsTogether, KeptMemoReadsSeeEveryCommittedChangeInAndOutOfTheReadTransaction)
{
    auto first = Book("A", "a");
    first->BookKey = "first";
    dao->Save(*first);
    // The memo is left out and so is NULL; the DAO reads it as an empty text.
    Session() << "insert into system_book (system_book_code, book_name, book_actived) values ('N', 'n', -1)";
    Session().commit();

    // a row with a memo, one whose memo is NULL, then the first again: the same kept statement
    // in the read transaction, in the automatic one and in the read transaction again
    EXPECT_EQ(KeyTogether("A"), "first");
    // The statement has just delivered "first" for row A. An empty answer shows that a NULL memo
    // does not leave the previous row's text behind.
    EXPECT_EQ(KeyOf("N"), "");
    EXPECT_EQ(KeyTogether("N"), "");
    EXPECT_EQ(KeyOf("A"), "first");

    // the read transaction stays open from one read to the next and still reads what another
    // connection committed meanwhile
    UpdateKeyElsewhere("A", "second");
    // The transaction was open before the other connection committed. Under snapshot isolation
    // this would still read "first", so it has to see newly committed data.
    EXPECT_EQ(KeyTogether("A"), "second");
    EXPECT_EQ(KeyOf("A"), "second");
    // A key without a row, on the same kept statement, must give no record rather than the last
    // one fetched.
    EXPECT_EQ(KeyTogether("Z"), "<none>");

    // and what this session wrote itself
    first->BookKey = "third";
    dao->Update(*first);
    EXPECT_EQ(KeyTogether("A"), "third");
}

TEST_F(ReadsTogether, ReadsTogetherStartNoTransactionOfTheirOwn)
{
    auto book = Book("A", "a");
    book->BookKey = "k";
    dao->Save(*book);
    // This first read opens the shared read transaction. It has to come before the number is
    // taken, or its own start would count against the five reads below.
    EXPECT_EQ(KeyTogether("A"), "k");
    const long before = NextTransaction();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(KeyTogether("A"), "k");
    // Five reads and the counter has not moved: they all ran in the transaction that was already
    // open.
    EXPECT_EQ(NextTransaction(), before);
    // an ordinary read ends its own transaction, and the session starts the next one
    EXPECT_EQ(KeyOf("A"), "k");
    EXPECT_GT(NextTransaction(), before);
}

TEST_F(ReadsTogether, AWriteAmongTheReadsIsRefusedAndTheSessionGoesOnAsBefore)
{
    auto book = Book("A", "a");
    {
        // Held open by hand so that a write can be tried in the middle. Shared() tells that the
        // reads use the session's read transaction and not one the caller had started.
        localdb::TReadTogether together(Session());
        ASSERT_TRUE(together.Shared());
        EXPECT_THROW(dao->Save(*book), std::exception);
    }
    // Shows two things at once: the refused save stored nothing, and ordinary reads work again
    // once the block has ended.
    EXPECT_EQ(KeyOf("A"), "<none>");
    // the session's own transactions are untouched: a write commits as ever
    book->BookKey = "stored";
    dao->Save(*book);
    // A second connection cannot see uncommitted work, so finding the row from here proves that
    // the save was committed.
    std::unique_ptr<soci::session> other = pool->CloneConnection();
    std::string key;
    *other << "select cast(book_key as varchar(100)) from system_book where system_book_code = 'A'", soci::into(key);
    EXPECT_EQ(key, "stored");
    other->commit();

    // inside an explicit transaction the reads are that transaction's: they see its own writes
    {
        localdb::TLocalTransaction transaction(Session());
        book->BookKey = "uncommitted";
        dao->Update(*book);
        localdb::TReadTogether together(Session());
        // A transaction is already running, so the reads join it. In the separate read transaction
        // they would miss the update made just above.
        EXPECT_FALSE(together.Shared());
        EXPECT_EQ(KeyOf("A"), "uncommitted");
        // The group of reads is finished first, while the transaction it joined still runs; the
        // rollback then discards "uncommitted", as the last check confirms.
        together.Finish();
        transaction.Rollback();
    }
    EXPECT_EQ(KeyTogether("A"), "stored");
}

TEST_F(ReadsTogether, ClearingTheKeptStatementsEndsTheReadTransactionSoTablesCanChange)
{
    Session() << "create table read_probe (probe_num integer not null primary key, probe_memo blob sub_type text)";
    Session().commit();
    Session() << "insert into read_probe values (1, 'memo')";
    Session().commit();
    const localdb::TDaoTable probe("read_probe",
                                   model::TBranch::kClassInfo,
                                   {{"probe_num", "BranchNum", localdb::TParamKind::Integer, localdb::col::Key},
                                    {"probe_memo", "BranchName", localdb::TParamKind::Memo}});
    auto read = [&] {
        auto row = probe.Read(Session(), {std::int64_t(1)});
        return row ? static_cast<model::TBranch &>(*row).BranchName : std::string("<none>");
    };
    // After this read the statement on the table is still kept and the read transaction still
    // open, and both would stand in the way of the drop.
    EXPECT_EQ(localdb::ReadTogether(Session(), read), "memo");
    localdb::ClearStatementCache(Session());
    // The commit belongs inside the check: Firebird carries out a drop when it is committed, so a
    // table still in use would show up there.
    EXPECT_NO_THROW({
        Session() << "drop table read_probe";
        Session().commit();
    });
}

TEST(DaoTableMap, AMistakeInTheColumnMapIsFoundAtOnce)
{
    // The map is checked against the class when the table is constructed, with no database at
    // hand: first a field name that the class does not have, then a Boolean field declared as
    // Integer.
    EXPECT_THROW(
        localdb::TDaoTable(
            "system_book",
            TSystemBook::kClassInfo,
            {{"system_book_code", "NoSuchField", localdb::TParamKind::String, localdb::col::Key}}),
        core::Exception);
    EXPECT_THROW(
        localdb::TDaoTable(
            "system_book",
            TSystemBook::kClassInfo,
            {{"book_actived", "BookActived", localdb::TParamKind::Integer, localdb::col::Key}}),
        core::Exception);
    const localdb::TDaoTable &table = localdb::TSystemBookFBDao::Table();
    // The columns follow the order of the map, and each placeholder has its column's name. In the
    // update the key column is missing from SET and appears in WHERE alone, so an update never
    // changes a row's key.
    EXPECT_EQ(table.InsertSql(),
              "INSERT INTO system_book (system_book_code, book_name, book_key, "
              "book_actived) VALUES (:system_book_code, :book_name, :book_key, "
              ":book_actived)");
    EXPECT_EQ(table.UpdateSql(),
              "UPDATE system_book SET book_name = :book_name, book_key = "
              ":book_key, book_actived = :book_actived WHERE system_book_code "
              "= :system_book_code");
}

} // namespace
} // namespace localdbtest
