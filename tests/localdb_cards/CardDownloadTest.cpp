// The bulk saves of the card downloads on a real database: card users from a transfer text
// and from an array, the abnormal-card list and the replacements; each a whole or nothing,
// a failure leaving its dump in the log folder without card secrets.
#include "CardTestSupport.h"
#include "localdb/AutoCommit.h"
#include "localdb/FailureDump.h"
#include "localdb/cards/CardDownloadStore.h"
#include "localdb/cards/CardExceptionTables.h"
#include "localdb/cards/CardUserFBDao.h"
#include "localdb/cards/LocalCardUserService.h"

#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace cardtest {
namespace {

constexpr const char *kMachine = "00-0C-29-AB-CD-EF";

//! One CARD_USER element as the head office writes it (blanks around the numbers).
std::string CardUserXml(int num, const std::string &name, const std::string &phone)
{
    const std::string n = std::to_string(num);
    return "<CARD_USER><CARD_USER_NUM> " + n + " </CARD_USER_NUM>"
           "<SYSTEM_BOOK_CODE>1001</SYSTEM_BOOK_CODE>"
           "<CARD_USER_CUST_NAME>" + name + "</CARD_USER_CUST_NAME>"
           "<CARD_USER_PHONE>" + phone + "</CARD_USER_PHONE>"
           "<CARD_USER_PASSWORD>pw-secret-" + n + "</CARD_USER_PASSWORD>"
           "<CARD_USER_CARD_TYPE> 2 </CARD_USER_CARD_TYPE>"
           "<CARD_USER_PHYSICAL_NUM>PH" + n + "</CARD_USER_PHYSICAL_NUM>"
           "<CARD_USER_PRINTED_NUM>P" + n + "</CARD_USER_PRINTED_NUM>"
           "<CARD_USER_STATE_CODE>2</CARD_USER_STATE_CODE><CARD_USER_STATE_NAME>启用</CARD_USER_STATE_NAME>"
           "<CARD_USER_DEPOSIT_COUNT>0</CARD_USER_DEPOSIT_COUNT><CARD_USER_CONSUME_COUNT>0</CARD_USER_CONSUME_COUNT>"
           "<CARD_USER_BALANCE_COUNT>0</CARD_USER_BALANCE_COUNT>"
           "<CARD_USER_TOTAL_CASH> 0 </CARD_USER_TOTAL_CASH><CARD_USER_TOTAL_INVOICE>0</CARD_USER_TOTAL_INVOICE>"
           "<CARD_USER_LOCKED>0</CARD_USER_LOCKED>"
           "<CARD_USER_LAST_EDIT_TIME>20240301T08:00:00</CARD_USER_LAST_EDIT_TIME>"
           "<CARD_USER_UUID>uuid-" + n + "</CARD_USER_UUID></CARD_USER>";
}

//! A download set of the card users with these numbers, in the order given.
std::unique_ptr<model::TSynchBasic> CardSet(const std::vector<int> &nums,
                                            const std::string &phone = "139")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"GBK\"?><CARD_USERS>";
    for (std::size_t i = 0; i < nums.size(); ++i) {
        const std::string name = nums[i] % 7 == 0 ? "O'Brien" : "会员" + std::to_string(nums[i]);
        text += CardUserXml(nums[i], name, phone);
    }
    text += "</CARD_USERS>";
    auto set = std::make_unique<model::TSynchBasic>();
    set->SystemBookCode = "1001";
    set->BranchNum = 7;
    set->SynchBasicItemName = "CARD_USER";
    set->SynchBasicItemContent = text;
    return set;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> nums(last - first + 1);
    std::iota(nums.begin(), nums.end(), first);
    return nums;
}

class CardDownloadTest : public CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        service = std::make_unique<localdb::TLocalCardUserService>(pool.get(), clock, kMachine);
    }

    localdb::TCardUserFBDao Users() { return localdb::TCardUserFBDao(Session(), "Firebird"); }
    void StoreCardUsers(int first, int last, const std::string &phone)
    {
        auto dao = Users();
        for (int num = first; num <= last; ++num) {
            auto user = MakeCardUser(num);
            user->CardUserPhone = phone;
            dao.Insert(*user);
        }
    }
    //! Every card user row, for before/after comparisons.
    std::string Snapshot()
    {
        auto all = Users().FindAll();
        std::vector<std::string> rows;
        for (int i = 0; i < all->Count(); ++i) {
            const model::TCardUser &u = *all->GetItems(i);
            rows.push_back(std::to_string(u.CardUserNum) + ":" + u.CardUserPhone + ":"
                           + u.CardUserCustName + ":" + u.PeekCardUserState()->Name);
        }
        std::sort(rows.begin(), rows.end());
        std::string text;
        for (const std::string &r : rows)
            text += r + "\n";
        return text;
    }
    //! The dump's text, after checking that only the till's user can read it.
    std::string Dump(const char *name)
    {
        const auto path = localdb::DumpFolder() / name;
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        return FileText(path);
    }

    std::unique_ptr<localdb::TLocalCardUserService> service;
};

TEST_F(CardDownloadTest, ADownloadStoresEveryCardUserWithOneLogEntryEach)
{
    // no card user in the set: nothing written, nothing left open
    auto none = service->Synchronize(CardSet({}).get());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
    EXPECT_FALSE(localdb::InExplicitTransaction(Session()));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user"), 0);

    StoreCardUsers(401, 800, "137");
    auto logs = service->Synchronize(CardSet(Range(1, 1200)).get());
    ASSERT_EQ(logs->Count(), 1200);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user"), 1200);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user WHERE card_user_phone = '139'"), 1200)
        << "the stored 400 are updated";
    EXPECT_EQ(Users().Read(700)->CardUserCustName, "O'Brien");
    EXPECT_EQ(Users().Read(700)->CardUserPassword, "pw-secret-700");
    for (int i : {0, 500, 1199}) {
        const model::TObjectSyncLog &log = *logs->GetItems(i);
        EXPECT_EQ(log.SystemBookCode, "1001");
        EXPECT_EQ(log.BranchNum, 7);
        EXPECT_EQ(log.SyncLogItem, kMachine);
        EXPECT_EQ(log.SyncLogObjectId, "uuid-" + std::to_string(i + 1));
        EXPECT_EQ(log.SyncLogTime, clock->Now());
    }
    EXPECT_FALSE(localdb::InExplicitTransaction(Session()));
    EXPECT_EQ(LogText().find("pw-secret"), std::string::npos);
}

TEST_F(CardDownloadTest, AFailedDownloadLeavesTheCardUsersAsTheyWere)
{
    StoreCardUsers(401, 800, "137");
    const std::string before = Snapshot();
    FailWrites("card_user", "NEW.card_user_num = 700");
    EXPECT_ANY_THROW(service->Synchronize(CardSet(Range(1, 1200), "139").get()));
    EXPECT_EQ(Snapshot(), before) << "one transaction: the first batches are not kept";
    EXPECT_FALSE(localdb::InExplicitTransaction(Session()));
    Exec("DROP TRIGGER fail_card_user");

    // a download in descending order updates the stored cards instead of failing on the key
    std::vector<int> descending = Range(300, 900);
    std::reverse(descending.begin(), descending.end());
    auto logs = service->Synchronize(CardSet(descending, "136").get());
    EXPECT_EQ(logs->Count(), 601);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user"), 601);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user WHERE card_user_phone = '136'"), 601);

    // a text that does not read changes nothing
    auto bad = CardSet({1});
    bad->SynchBasicItemContent += "<";
    EXPECT_ANY_THROW(service->Synchronize(bad.get()));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user"), 601);
}

TEST_F(CardDownloadTest, TheArraySaveUpdatesFifteenColumnsAndInsertsNewCardsWhole)
{
    auto stored = MakeCardUser(5, "旧名字");
    stored->CardUserDepositCount = 3;
    stored->CardUserConsumeCount = 4;
    stored->CardUserTotalCash = 88.5;
    stored->CardUserTotalInvoice = 9.25;
    stored->CardUserAddress = "北京路1号";
    stored->CardUserUuid = "kept-uuid";
    Users().Insert(*stored);

    model::TCardUserArray list;
    list.Add(MakeCardUser(5, "O'Brien 李 "));
    model::TCardUser &changed = *list.GetItems(0);
    changed.CardUserPhone = " 13999999999 ";
    changed.CardUserTips = "it's";
    changed.GetCardUserState()->Code = 4;
    changed.GetCardUserState()->Name = "挂失";
    changed.CardUserLocked = true;
    changed.CardUserDepositCount = 99;
    changed.CardUserTotalCash = 1;
    changed.CardUserAddress = "别处";
    changed.CardUserUuid = "other";
    list.Add(MakeCardUser(6, "D'Arcy"));
    list.GetItems(1)->CardUserTotalCash = 12.345;
    list.GetItems(1)->CardUserTotalInvoice = 0.005;
    service->UpdateFlagList(&list);

    auto five = Users().Read(5);
    EXPECT_EQ(Text("SELECT card_user_cust_name FROM card_user WHERE card_user_num = 5"),
              "OBrien 李 ") << "apostrophes removed, not trimmed";
    EXPECT_EQ(five->CardUserPhone, "13999999999");
    EXPECT_EQ(five->CardUserTips, "it's");
    EXPECT_EQ(five->PeekCardUserState()->Code, 4);
    EXPECT_TRUE(five->CardUserLocked);
    EXPECT_EQ(five->CardUserDepositCount, 3);
    EXPECT_EQ(five->CardUserConsumeCount, 4);
    EXPECT_DOUBLE_EQ(five->CardUserTotalCash, 88.5);
    EXPECT_DOUBLE_EQ(five->CardUserTotalInvoice, 9.25);
    EXPECT_EQ(five->CardUserAddress, "北京路1号");
    EXPECT_EQ(five->CardUserUuid, "kept-uuid");
    auto six = Users().Read(6);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->CardUserCustName, "DArcy");
    EXPECT_DOUBLE_EQ(six->CardUserTotalCash, 12.35);
    EXPECT_DOUBLE_EQ(six->CardUserTotalInvoice, 0.01);
    EXPECT_EQ(six->CardUserUuid, "uuid-6");

    // an empty array runs nothing
    const std::string before = Snapshot();
    model::TCardUserArray empty;
    service->UpdateFlagList(&empty);
    EXPECT_EQ(Snapshot(), before);

    // a failure rolls back the whole array and leaves the dump without card secrets
    list.GetItems(0)->CardUserCustName = "又改了";
    list.Add(MakeCardUser(7));
    FailWrites("card_user", "NEW.card_user_num = 7");
    try {
        service->UpdateFlagList(&list);
        ADD_FAILURE() << "not raised";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("injected failure"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("pw-secret"), std::string::npos);
    }
    EXPECT_EQ(Snapshot(), before);
    const std::string dump = Dump(localdb::kCardUserDumpFile);
    EXPECT_NE(dump.find("INSERT INTO card_user"), std::string::npos);
    EXPECT_NE(dump.find("UPDATE card_user SET card_user_cust_name = '又改了'"), std::string::npos);
    EXPECT_NE(dump.find("'***'"), std::string::npos);
    EXPECT_EQ(dump.find("pw-secret"), std::string::npos);
    EXPECT_EQ(dump.find("ID330102"), std::string::npos);
    EXPECT_EQ(LogText().find("pw-secret"), std::string::npos);
}

TEST_F(CardDownloadTest, TheAbnormalCardListReplacesTheTableWhole)
{
    localdb::TCardUserExceptionFBDao exceptions(Session(), "Firebird");
    model::TCardUserException old;
    old.ExceptionCardPhysicalNum = "OLD";
    old.ExceptionCardPrintedNum = "OLD";
    old.ExceptionCardUserNum = 1;
    old.ExceptionCardUserName = "旧";
    old.ExceptionMessage = "旧";
    old.ExceptionCardUserBookCode = "1001";
    exceptions.Insert(old);

    model::TCardUserArray cards;
    cards.Add(MakeCardUser(2));
    cards.Add(MakeCardUser(3));
    cards.GetItems(0)->CardUserTips = " 请联系总部 ";
    cards.GetItems(0)->CardUserLocked = true;
    cards.GetItems(0)->GetCardUserState()->Code = 4;
    cards.GetItems(0)->GetCardUserState()->Name = "挂失";
    EXPECT_EQ(service->SynchronizeArray(&cards, 7), nullptr) << "no log array";
    auto rows = exceptions.FindAll();
    ASSERT_EQ(rows->Count(), 2);
    auto two = exceptions.Read("PH2", "P2", 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->ExceptionCardUserName, "");
    EXPECT_EQ(two->ExceptionCardUserLevel, 0);
    EXPECT_TRUE(two->ExceptionCardUserLocked);
    EXPECT_EQ(two->PeekExceptionCardUserState()->Name, "挂失");
    EXPECT_EQ(Text("SELECT exception_message FROM card_user_exception WHERE "
                   "exception_card_user_num = 2"),
              " 请联系总部 ") << "written untrimmed";

    // the same card twice fails on the key and keeps the rows before
    cards.Add(MakeCardUser(3));
    EXPECT_ANY_THROW(service->SynchronizeArray(&cards, 7));
    EXPECT_EQ(exceptions.FindAll()->Count(), 2);
    const std::string dump = Dump(localdb::kCardExceptionDumpFile);
    EXPECT_NE(dump.find("DELETE FROM card_user_exception"), std::string::npos);
    EXPECT_NE(dump.find("INSERT INTO card_user_exception"), std::string::npos);
    EXPECT_EQ(dump.find("pw-secret"), std::string::npos);

    model::TCardUserArray empty;
    service->SynchronizeArray(&empty, 7);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user_exception"), 0);
}

TEST_F(CardDownloadTest, ReplacementsAreImportedOnceEach)
{
    localdb::TLocalCardUserQueryService queries(pool.get());
    model::TReplaceCardArray replacements;
    replacements.Add(MakeReplacement("R1", 5, "2024-03-01 10:00:00"));
    replacements.Add(MakeReplacement("R2", 6, "2024-03-01 11:00:00"));
    replacements.Add(MakeReplacement("R1", 5, "2024-03-01 12:00:00"));
    model::TReplaceCard &r2 = *replacements.GetItems(1);
    r2.ReplaceCardCustName = "O'Neil";
    r2.ReplaceCardMemo = " it's ";
    r2.ReplaceCardMoney = 5.555;
    queries.ImportReplaceCard(&replacements);

    localdb::TReplaceCardFBDao dao(Session(), "Firebird");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM replace_card"), 2) << "a number given twice once";
    EXPECT_EQ(dao.Read("R1")->ReplaceCardOperateTime, At("2024-03-01 10:00:00"));
    EXPECT_EQ(Text("SELECT replace_card_pay_no FROM replace_card WHERE replace_card_fid = 'R1'"),
              "<null>") << "the pay number is not written";
    EXPECT_EQ(Text("SELECT repalce_card_cust_name || '|' || replace_card_memo FROM replace_card "
                   "WHERE replace_card_fid = 'R2'"),
              "ONeil| it's ");
    EXPECT_DOUBLE_EQ(dao.Read("R2")->ReplaceCardMoney, 5.56);

    // all stored already: nothing written, nothing left open
    const long long before = Scalar("SELECT COUNT(*) FROM replace_card");
    queries.ImportReplaceCard(&replacements);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM replace_card"), before);
    EXPECT_FALSE(localdb::InExplicitTransaction(Session()));

    // a failure keeps the table and dumps the replacements
    model::TReplaceCardArray failing;
    failing.Add(MakeReplacement("R3", 5, "2024-03-02 10:00:00"));
    failing.Add(MakeReplacement("R4", 5, "2024-03-02 10:00:00"));
    FailWrites("replace_card", "NEW.replace_card_fid = 'R4'");
    EXPECT_ANY_THROW(queries.ImportReplaceCard(&failing));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM replace_card"), before);
    EXPECT_NE(Dump(localdb::kReplaceCardDumpFile).find("'R3'"), std::string::npos);
}

} // namespace
} // namespace cardtest
