// The embedded Firebird engine runs inside the test process: no server, a
// database file in a temporary folder, reached through SOCI.
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <filesystem>
#include <ibase.h>
#include <string>

namespace {

// SOCI cannot create a database; fbclient's immediate statement can.
void CreateDatabase(const std::filesystem::path &file)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const std::string sql = "CREATE DATABASE '" + file.string()
                            + "' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 8192 "
                              "DEFAULT CHARACTER SET UTF8";
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), 3, nullptr)) {
        char text[512];
        const ISC_STATUS *p = status;
        std::string message;
        while (fb_interpret(text, sizeof text, &p))
            message += std::string(text) + "; ";
        FAIL() << "CREATE DATABASE failed: " << message;
    }
    isc_detach_database(status, &db);
}

TEST(FirebirdSmokeTest, EmbeddedDatabaseStoresChineseTextWithNamedParameters)
{
    testsupport::TempDir dir;
    const auto file = dir / "smoke.fdb";
    ASSERT_NO_FATAL_FAILURE(CreateDatabase(file));
    ASSERT_TRUE(std::filesystem::exists(file));

    {
        soci::session sql("firebird", "service=" + file.string()
                                          + " user=SYSDBA password=masterkey charset=UTF8");
        sql << "CREATE TABLE ITEM (ITEM_NUM INTEGER NOT NULL PRIMARY KEY, ITEM_NAME VARCHAR(60))";
        sql.commit();

        soci::transaction tr(sql);
        int num = 7;
        std::string name = "零售前台销售参数";
        sql << "INSERT INTO ITEM (ITEM_NUM, ITEM_NAME) VALUES (:num, :name)", soci::use(num, "num"),
            soci::use(name, "name");
        tr.commit();

        std::string read;
        sql << "SELECT ITEM_NAME FROM ITEM WHERE ITEM_NUM = :num", soci::use(num, "num"),
            soci::into(read);
        EXPECT_EQ(read, name);
    }

    std::filesystem::remove(file);
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
