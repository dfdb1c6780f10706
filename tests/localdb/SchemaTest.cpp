// The built-in schema script as a new database gets it, and the splitter that runs it.
#include "LocalDbFixture.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/SchemaScript.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <regex>

namespace localdbtest {
namespace {

// Returns the count printed behind a label, or -1 when the label is not there. A query that failed
// or printed nothing therefore cannot pass for an expected 0. The label goes into the pattern
// unescaped, so it has to consist of plain letters.
int CountFromIsql(const std::string &output, const std::string &label)
{
    // each query prints "<label> <count>"
    const std::regex line("(?:^|\n)" + label + R"(\s+(\d+))");
    std::smatch match;
    if (!std::regex_search(output, match, line))
        return -1;
    return std::stoi(match[1]);
}

// Builds a database from the built-in script in an empty folder, without the shared template, and
// counts what the engine's own catalogue holds afterwards.
TEST(SchemaScript, FreshDatabaseHoldsExactlyTheScriptsObjects)
{
    testsupport::TempDir folder;
    core::InitLogging(folder.Path());
    {
        localdb::TShopDBPool pool(SettingsIn(folder.Path()),
                                  std::make_unique<localdb::TBookInfoFile>(folder / "BookInfo"));
    } // released: isql-fb opens the file on its own
    // Logging ends before the ASSERT below, which leaves the test at once when it fails and would
    // skip a later call.
    core::ShutdownLogging();
    const std::filesystem::path db = folder / "SHOPDATA_1001.FDB";
    ASSERT_TRUE(std::filesystem::exists(db));

    // The first column of each query is a label that CountFromIsql looks for. The filters drop the
    // engine's own objects; names starting with RDB$ among the domains are those the engine makes
    // for columns without a named one. Two primary keys have names that stop at 30 characters and
    // so differ from PK_ plus the table name: BADPKNAMES leaves them out, and NAMEDPKS checks that
    // both are there.
    const std::string output = RunIsql(db, R"(
select 'DOMAINS', count(*) from rdb$fields where rdb$system_flag = 0 and rdb$field_name not starting with 'RDB$';
select 'TABLES', count(*) from rdb$relations where rdb$system_flag = 0 and rdb$view_source is null;
select 'VIEWS', count(*) from rdb$relations where rdb$system_flag = 0 and rdb$view_source is not null;
select 'FKS', count(*) from rdb$relation_constraints where rdb$constraint_type = 'FOREIGN KEY';
select 'PKS', count(*) from rdb$relation_constraints where rdb$constraint_type = 'PRIMARY KEY' and rdb$relation_name not starting with 'RDB$' and rdb$relation_name not starting with 'MON$' and rdb$relation_name not starting with 'SEC$';
select 'GENERATORS', count(*) from rdb$generators where rdb$system_flag = 0;
select 'TRIGGERS', count(*) from rdb$triggers where rdb$system_flag = 0;
select 'PROCEDURES', count(*) from rdb$procedures where rdb$system_flag = 0;
select 'INDEXONLY', count(*) from rdb$indices i where i.rdb$system_flag = 0 and not exists (select 1 from rdb$relation_constraints c where c.rdb$index_name = i.rdb$index_name);
select 'QUOTED', count(*) from rdb$fields where rdb$field_name = 'dm_type(int)';
select 'DEFAULTS', count(*) from rdb$relation_fields where rdb$default_source is not null and rdb$system_flag = 0;
select 'DELTAG', count(*) from rdb$relation_fields where rdb$relation_name = 'APP_USER' and rdb$field_name = 'APP_USER_DEL_TAG' and rdb$default_source containing 'DEFAULT 0';
select 'BADPKNAMES', count(*) from rdb$relation_constraints where rdb$constraint_type = 'PRIMARY KEY' and rdb$relation_name not starting with 'RDB$' and rdb$relation_name not starting with 'MON$' and rdb$relation_name not starting with 'SEC$' and rdb$constraint_name <> 'PK_' || trim(rdb$relation_name) and rdb$constraint_name not in ('PK_REQUEST_ORDER_PURCHASE_ORDE', 'PK_POLICY_PROMOTION_MONEY_DETA');
select 'NAMEDPKS', count(*) from rdb$relation_constraints where rdb$constraint_name in ('PK_REQUEST_ORDER_PURCHASE_ORDE', 'PK_POLICY_PROMOTION_MONEY_DETA');
select 'CASCADES', count(*) from rdb$ref_constraints where rdb$delete_rule <> 'RESTRICT' or rdb$update_rule <> 'RESTRICT';
select 'CHARSET', count(*) from rdb$database where rdb$character_set_name = 'UTF8';
)");
    // TABLES and PKS agree at 113 because each table has a primary key. INDEXONLY counts indexes
    // that belong to no constraint, CASCADES foreign keys with a rule other than RESTRICT. A
    // change of the schema script changes these numbers, and those of domains, tables and foreign
    // keys also stand in the statement count of the next test.
    const struct
    {
        const char *label;
        int expected;
    } cases[] = {
        {"DOMAINS", 49},
        {"TABLES", 113},
        {"VIEWS", 0},
        {"FKS", 134},
        {"PKS", 113},
        {"GENERATORS", 0},
        {"TRIGGERS", 0},
        {"PROCEDURES", 0},
        {"INDEXONLY", 0},
        {"QUOTED", 1},
        {"DEFAULTS", 1},
        {"DELTAG", 1},
        {"BADPKNAMES", 0},
        {"NAMEDPKS", 2},
        {"CASCADES", 0},
        {"CHARSET", 1},
    };
    // The check does not stop at the first difference, so one run shows all counts that have
    // moved, each with the full output of isql.
    for (const auto &c : cases)
        EXPECT_EQ(CountFromIsql(output, c.label), c.expected) << c.label << "\n" << output;
}

TEST(SchemaScript, IsCarriedUnderItsName)
{
    EXPECT_FALSE(localdb::BuiltInScript("mysqlfile").empty());
    // An unknown name raises; an empty script would otherwise lead to a database without tables.
    EXPECT_THROW(localdb::BuiltInScript("SHOPDATA"), core::Exception);
    const auto statements = localdb::SplitSqlScript(localdb::BuiltInScript("mysqlfile"));
    // One statement for each domain, table and foreign key, 296 together. That leaves none for the
    // primary keys, which are part of their tables' statements.
    EXPECT_EQ(statements.size(), 49u + 113u + 134u);
    // Domains have to come before the tables that use them. The closing semicolon is not part of
    // the statement.
    EXPECT_EQ(statements.front(), "CREATE DOMAIN dm_addr AS VARCHAR(250)");
}

TEST(SplitSqlScript, CutsOnlyAtSemicolonsOutsideQuotesAndComments)
{
    // Pieces are trimmed, and empty ones or those holding only a comment are dropped: "  a  ;\n\n
    // ;  b" gives a and b, the last without needing a semicolon. A doubled quote stays inside its
    // text, so the semicolon in 'it''s; fine' does not cut. Comments are removed, a line comment
    // up to its line break.
    const struct
    {
        const char *script;
        std::vector<std::string> statements;
    } cases[] = {
        {"a; b;", {"a", "b"}},
        {"  a  ;\n\n ;  b", {"a", "b"}},
        {"insert into t values ('x;y'); c", {"insert into t values ('x;y')", "c"}},
        {"select 'it''s; fine' from d", {"select 'it''s; fine' from d"}},
        {"create domain \"a;b\" as int; e", {"create domain \"a;b\" as int", "e"}},
        {"/* banner; with ; */ f; /* only a comment */;", {"f"}},
        {"g -- trailing; comment\n; h", {"g", "h"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(localdb::SplitSqlScript(c.script), c.statements) << c.script;
}

TEST(SplitSqlScript, RefusesAScriptCutOffInsideQuoteOrComment)
{
    // With the quote still open it is unknown where the statement ends, so the splitter raises
    // instead of returning a half statement that could be run. An open comment is treated the same
    // way, although "a" before it is complete.
    EXPECT_THROW(localdb::SplitSqlScript("insert into t values ('open"), core::Exception);
    EXPECT_THROW(localdb::SplitSqlScript("a; /* open comment"), core::Exception);
}

} // namespace
} // namespace localdbtest
