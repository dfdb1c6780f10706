// The client account table on a real database: dates, the read-only picture, the look-ups and
// their trimming rules, the fid list and the edit-time watermark.
#include "SaleOrderFixture.h"
#include "localdb/orders/PosClientFBDao.h"
#include "model/runtime/TROBinaryMemoryStream.h"

#include <gtest/gtest.h>

#include <set>

namespace orderstest {
namespace {

// Derives code, pinyin, phone and account number from the fid, so fid 001 has code C001 and pinyin
// PY001 and the look-up cases can be read without a table. Birth, last purchase and the deleted
// tag are left at their defaults for the tests to set.
std::unique_ptr<model::TPosClient> MakeClient(const std::string &fid,
                                              const std::string &name,
                                              const std::string &book = "1001")
{
    auto client = std::make_unique<model::TPosClient>();
    client->ClientFid = fid;
    client->SystemBookCode = book;
    client->BranchNum = 7;
    client->ClientName = name;
    client->ClientCode = "C" + fid;
    client->ClientPinyin = "PY" + fid;
    client->ClientPhone = "1380000" + fid;
    client->ClientAcctNo = "A" + fid;
    client->ClientUsualDiscount = 0.95;
    client->ClientPriceLevel = 2;
    client->ClientLastEditTime = At("2024-02-01 08:00:00");
    client->ClientActived = true;
    return client;
}

// Reduces a result to its fids so that row order does not matter in a comparison. A set also drops
// duplicates, so a row returned twice would not be noticed here.
std::set<std::string> Fids(const model::TPosClientArray &clients)
{
    std::set<std::string> fids;
    for (int i = 0; i < clients.Count(); ++i)
        fids.insert(clients[i]->ClientFid);
    return fids;
}

class ClientTableTest : public SaleOrderFixture
{
protected:
    std::shared_ptr<localdb::IPosClientFBDao> Dao()
    {
        return localdb::CoPosClientFBDao::Create(Session(), "Firebird");
    }
};

TEST_F(ClientTableTest, DatesPictureAndNullFlagsFollowTheWriteAndReadRules)
{
    auto dao = Dao();
    auto zero = MakeClient("001", "零日期");
    // Replaces the edit time that MakeClient gives, so that all dates of this client are zero.
    zero->ClientLastEditTime = core::TDateTime();
    dao->Insert(*zero);
    auto dated = MakeClient("002", "有日期");
    // The time of day is there to be lost: the birth column keeps the day, while the last purchase
    // is a full timestamp.
    dated->ClientBirth = At("1990-05-06 13:14:15");
    dated->ClientLastPurchase = At("2024-02-29 18:00:01");
    dao->Insert(*dated);

    // zero dates are NULL, the edit time is always written (zero as 1899-12-30)
    for (const char *column :
         {"client_birth", "client_last_purchase", "client_last_email_date", "client_last_sms_date"})
        EXPECT_EQ(Text(std::string("SELECT CAST(") + column
                       + " AS VARCHAR(30)) FROM pos_client WHERE client_fid = '001'"),
                  "<null>")
            << column;
    // The cast shows what the table holds, apart from how the DAO reads it. 1899-12-30 is day zero
    // of TDateTime, which is why the read below still yields 0.
    EXPECT_EQ(Text("SELECT CAST(client_last_edit_time AS VARCHAR(30)) FROM pos_client WHERE client_fid = '001'"),
              "1899-12-30 00:00:00.0000");
    auto read = dao->Read("001");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ClientBirth.Value(), 0);
    EXPECT_EQ(read->ClientLastPurchase.Value(), 0);
    EXPECT_EQ(read->ClientLastEditTime.Value(), 0);
    EXPECT_EQ(localdb::items::OrderReadStep().load(), 44);
    // DATE keeps the day only
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", dao->Read("002")->ClientBirth), "1990-05-06 00:00:00");

    // Insert leaves the picture NULL; Update keeps the one stored
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_client WHERE client_picture IS NULL"), 2);
    // A NULL picture reads as no stream at all, not as an empty one, so callers have to test the
    // pointer.
    EXPECT_EQ(read->PeekClientPicture(), nullptr);
    // The picture is put in by SQL because neither Insert nor Update of the DAO writes it.
    Exec("UPDATE pos_client SET client_picture = 'JPEG-BYTES' WHERE client_fid = '002'");
    auto pictured = dao->Read("002");
    ASSERT_NE(pictured->PeekClientPicture(), nullptr);
    EXPECT_EQ(pictured->PeekClientPicture()->Bytes(), "JPEG-BYTES");
    pictured->ClientName = "改名";
    // Changes the picture in the record together with the name. After Update the new name is
    // stored and the old bytes are still there.
    pictured->GetClientPicture()->SetBytes("OTHER");
    dao->Update(*pictured);
    auto updated = dao->Read("002");
    EXPECT_EQ(updated->ClientName, "改名");
    EXPECT_EQ(updated->PeekClientPicture()->Bytes(), "JPEG-BYTES");

    // NULL client_shared and client_actived read false without an error
    Exec("UPDATE pos_client SET client_shared = NULL WHERE client_fid = '001'");
    EXPECT_FALSE(dao->Read("001")->ClientShared);
    // Any test for exactly 1 would fail here: -1 in the flag column has to read as true as well.
    Exec("UPDATE pos_client SET client_shared = -1 WHERE client_fid = '001'");
    EXPECT_TRUE(dao->Read("001")->ClientShared);

    // the last purchase alone, zero written as 1899-12-30
    zero->ClientLastPurchase = At("2024-03-01 09:30:00");
    // The name is changed to prove that it is not written, and the fid gets blanks to prove that
    // the key is trimmed.
    zero->ClientName = "不写";
    zero->ClientFid = " 001 ";
    dao->UpdateLastPurchase(*zero);
    auto bought = dao->Read("001");
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", bought->ClientLastPurchase), "2024-03-01 09:30:00");
    EXPECT_EQ(bought->ClientName, "零日期");
    // The same column follows two rules: Insert turns a zero last purchase into NULL,
    // UpdateLastPurchase writes it as the zero date. Both read back as 0, but SQL that tests for
    // NULL sees a difference.
    zero->ClientLastPurchase = core::TDateTime();
    dao->UpdateLastPurchase(*zero);
    EXPECT_EQ(Text("SELECT CAST(client_last_purchase AS VARCHAR(30)) FROM pos_client WHERE client_fid = '001'"),
              "1899-12-30 00:00:00.0000");

    // An unknown fid gives an empty pointer and no exception.
    EXPECT_FALSE(dao->Read("404"));
    EXPECT_FALSE(dao->Exists("404"));
    EXPECT_TRUE(dao->Exists("001"));
}

TEST_F(ClientTableTest, LookUpsTrimAsToldAndNeverFindDeletedClients)
{
    auto dao = Dao();
    dao->Insert(*MakeClient("001", "王小明"));
    dao->Insert(*MakeClient("002", "李小红"));
    auto gone = MakeClient("003", "王老五");
    // The deleted client shares 王 with client 001, and client 004 has the same full name in
    // another book. A look-up that ignores the deleted tag or the book would therefore return too
    // many fids.
    gone->ClientDelTag = true;
    dao->Insert(*gone);
    dao->Insert(*MakeClient("004", "王小明", "2002")); // another book

    // A case owns the array that its finder returned. A plain array of cases is used because the
    // unique_ptr member cannot be copied, as filling a std::vector from a braced list would
    // require.
    struct Case
    {
        const char *what;
        std::unique_ptr<model::TPosClientArray> found;
        std::set<std::string> fids;
    };
    // The finders run while this array is filled, before the first comparison. Y00 occurs in
    // PY001, PY002 and PY003, and the last is left out as deleted. Names and pinyin for equality
    // are compared whole, and codes and phones are bound with their leading blank, so they miss.
    Case cases[] = {
        {"name contains, empty text", dao->FindByName("1001", "", false), {"001", "002"}},
        {"name contains 王", dao->FindByName("1001", " 王 ", false), {"001"}},
        {"name equal, trimmed", dao->FindByName("1001", " 王小明 ", true), {"001"}},
        {"name equal, part only", dao->FindByName("1001", "王", true), {}},
        {"pinyin contains", dao->FindByPinyin("1001", "Y00", false), {"001", "002"}},
        {"pinyin equal", dao->FindByPinyin("1001", "PY002", true), {"002"}},
        {"code", dao->FindByCode("1001", "C001"), {"001"}},
        {"code with a leading blank", dao->FindByCode("1001", " C001"), {}},
        {"deleted code", dao->FindByCode("1001", "C003"), {}},
        {"phone", dao->FindByPhone("1001", "1380000002"), {"002"}},
        {"phone with a leading blank", dao->FindByPhone("1001", " 1380000002"), {}},
        {"book with the deleted", dao->FindByBook("1001"), {"001", "002", "003"}},
        {"every book", dao->FindAll(), {"001", "002", "003", "004"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Fids(*c.found), c.fids) << c.what;

    const localdb::TClientFidSet fids = dao->FindClientFids();
    // The fid set covers both books and includes the deleted client 003.
    EXPECT_EQ(fids, (localdb::TClientFidSet{"001", "002", "003", "004"}));

    EXPECT_EQ(dao->FindMaxClientEditTime("9999").Value(), 0);
    auto newer = MakeClient("005", "新");
    // Later than the 1 February that MakeClient gives the others, so the maximum must move to this
    // client.
    newer->ClientLastEditTime = At("2024-02-20 10:11:12");
    dao->Insert(*newer);
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", dao->FindMaxClientEditTime("1001")),
              "2024-02-20 10:11:12");

    dao->Delete(*newer);
    EXPECT_FALSE(dao->Exists("005"));
}

} // namespace
} // namespace orderstest
