/*
 * Tests the storage of till users: the download with its role and branch links, password
 * enciphering, password changes and the lookups for log-in and cards. Branches and roles are
 * stored first, because users refer to them by number. Downloads go through the service, while the
 * log-in cases use the user DAO directly. The tests then read the same database through the
 * service, the DAO or plain SQL, so links and flags are checked as well as the user objects.
 */
#include "BaseDataTest.h"
#include "core/Codec.h"
#include "localdb/basedata/AppUserFBDao.h"
#include "localdb/basedata/LocalAppUserService.h"
#include "localdb/basedata/PrivilegeFBDaos.h"
#include "model/settings.h"
#include "model/state.h"

#include <gtest/gtest.h>

#include <regex>

using namespace basedatatest;

namespace {

// The user has a plain password and no key, which is the case where storing has to create a key
// and encipher. State code 1 is the one the log-in lookups accept.
std::unique_ptr<model::TAppUser> MakeUser(int num, const std::string &name)
{
    auto u = std::make_unique<model::TAppUser>();
    u->AppUserNum = num;
    u->AppUserCode = "c" + std::to_string(num);
    u->AppUserName = name;
    u->AppUserPassword = "123";
    auto state = std::make_unique<model::TState>();
    state->Code = 1;
    state->Name = "正常";
    u->SetAppUserState(std::move(state));
    return u;
}

// Adds a role that carries nothing but its number; the role itself is stored by the fixture.
void AddRole(model::TAppUser &user, int roleNum)
{
    user.GetSystemRoleList()->Add()->SystemRoleNum = roleNum;
}

} // namespace

class UserDataTest : public BaseDataTest
{
protected:
    void SetUp() override
    {
        BaseDataTest::SetUp();
        // Branch 8 has no users from the download, so lookups there must come back empty, and a
        // test can link a user to it by hand.
        for (int num : {7, 8})
            BranchDao().Save(*MakeBranch(num));
        localdb::TSystemRoleFBDao roles(Session(), "Firebird");
        for (int num : {1, 2}) {
            model::TSystemRole role;
            role.SystemRoleNum = num;
            role.SystemBookCode = "1001";
            role.SystemRoleName = "角色" + std::to_string(num);
            role.SystemRoleCategory = "POS";
            roles.Save(role);
        }
    }

    //! Users 3 (A, no key, roles 2 and 1, branch record 7) and 7 (B, own key, role 1, branch 7).
    std::unique_ptr<model::TSynchBasic> UserDownload(const std::string &digest)
    {
        auto d = Download("用户", digest);
        auto a = MakeUser(3, "A");
        AddRole(*a, 2);
        AddRole(*a, 1);
        a->SetBranch(MakeBranch(7));
        d->GetAppUserList()->Add(std::move(a));
        // The two users describe their links in different forms: A through a role list and a
        // branch object, B through the plain numbers SystemRoleNum and BranchNum. Both forms must
        // end in stored relations. B also brings a key, which marks its password as already
        // enciphered.
        auto b = MakeUser(7, "B");
        b->AppUserPwKey = "00112233445566778899AABBCCDDEEFF";
        b->AppUserPassword = "stored-cipher";
        b->SystemRoleNum = 1;
        b->BranchNum = 7;
        d->GetAppUserList()->Add(std::move(b));
        return d;
    }

    localdb::TLocalAppUserService service{nullptr};
};

TEST_F(UserDataTest, DownloadStoresUsersWithRolesAndBranchAndEnciphersPasswordsWithoutKey)
{
    ASSERT_TRUE(service.Synchronize(UserDownload("d1").get()));

    auto a = service.ReadAppUser(3);
    ASSERT_TRUE(a);
    EXPECT_EQ("1001", a->BookCode); // taken from the download
    // A came without a key, so one was generated: 32 upper-case hex digits, with the cipher text
    // in lower-case hex. Enciphering "123" again with the stored key must give the same text,
    // which shows that key and password belong together.
    EXPECT_TRUE(std::regex_match(a->AppUserPwKey, std::regex("[0-9A-F]{32}")));
    EXPECT_TRUE(std::regex_match(a->AppUserPassword, std::regex("[0-9a-f]+")));
    EXPECT_EQ(core::EncryptWithHexKey("123", a->AppUserPwKey), a->AppUserPassword);
    EXPECT_TRUE(core::MatchesEncrypted(a->AppUserPassword, a->AppUserPwKey, "123"));
    ASSERT_TRUE(a->PeekSystemRoleList());
    EXPECT_EQ(2, a->PeekSystemRoleList()->Count());
    ASSERT_TRUE(a->PeekBranch());
    EXPECT_EQ(7, a->PeekBranch()->BranchNum);
    EXPECT_EQ(1, a->PeekAppUserState()->Code);
    ASSERT_TRUE(a->PeekUserProperty());
    EXPECT_TRUE(a->PeekUserProperty()->FrontTILLUser);

    auto b = service.ReadAppUser(7);
    ASSERT_TRUE(b);
    EXPECT_EQ("00112233445566778899AABBCCDDEEFF", b->AppUserPwKey);
    // Text that arrives with a key is stored untouched; enciphering it a second time would make
    // the password unusable.
    EXPECT_EQ("stored-cipher", b->AppUserPassword);
    EXPECT_EQ(1, b->PeekSystemRoleList()->Count());

    // Number and name alternate, separated by semicolons, and a branch without users gives an
    // empty string.
    EXPECT_EQ("3;A;7;B", service.FindAllAppUserNums("1001", 7));
    EXPECT_EQ("", service.FindAllAppUserNums("1001", 8));
    EXPECT_EQ(2, service.FindByBranch("1001", 7)->Count());
    EXPECT_EQ(2, service.FindBySystemBookCode("1001")->Count());

    auto listed = service.FindByBranchNotRole("1001", 7);
    ASSERT_EQ(2, listed->Count());
    for (int i = 0; i < listed->Count(); ++i) {
        const model::TAppUser *user = listed->GetItems(i);
        // Despite the name of the lookup, the users carry their roles: two for A (number 3) and
        // one for B.
        EXPECT_EQ(user->AppUserNum == 3 ? 2 : 1, user->PeekSystemRoleList()->Count());
    }
    try {
        service.Save(nullptr);
        ADD_FAILURE() << "Save is the server's";
    } catch (const core::Exception &e) {
        EXPECT_EQ("TLocalAppUserService接口尚未实现！", e.Text());
    }
}

TEST_F(UserDataTest, UnchangedDigestWritesNothingAndAFailedDownloadKeepsTheOldSet)
{
    ASSERT_TRUE(service.Synchronize(UserDownload("d1").get()));
    // This key was made when A was first stored. Finding it again after the refused download shows
    // that the old row is back in place.
    const std::string keyBefore = service.ReadAppUser(3)->AppUserPwKey;

    auto same = UserDownload("d1");
    // Removes B from the list. Had the set been written, the branch would no longer have two
    // users; the result false tells the caller that nothing was done.
    same->GetAppUserList()->Delete(1);
    EXPECT_FALSE(service.Synchronize(same.get()));
    EXPECT_EQ(2, service.FindByBranch("1001", 7)->Count());

    // the second user names a branch the till does not know: the whole download is refused
    auto broken = UserDownload("d2");
    // Index 1 is B, so the valid user A comes before the failing one. A's roles and key must still
    // be the old ones, and the digest stays "d1", so a later "d2" still counts as changed.
    broken->GetAppUserList()->GetItems(1)->BranchNum = 55;
    EXPECT_ANY_THROW(service.Synchronize(broken.get()));
    EXPECT_EQ(2, service.FindByBranch("1001", 7)->Count());
    EXPECT_EQ(keyBefore, service.ReadAppUser(3)->AppUserPwKey);
    EXPECT_EQ(2, service.ReadAppUser(3)->PeekSystemRoleList()->Count());
    EXPECT_EQ("d1",
              Text("SELECT CAST(branch_resource_param AS VARCHAR(50)) FROM branch_resource "
                   "WHERE branch_resource_name = '用户_DIGEST'"));

    // a changed digest with no users leaves every user deleted and without relations
    EXPECT_TRUE(service.Synchronize(Download("用户", "d3").get()));
    EXPECT_EQ(0, service.FindByBranch("1001", 7)->Count());
    EXPECT_EQ(0, Scalar("SELECT COUNT(*) FROM user_role"));
    EXPECT_EQ(0, Scalar("SELECT COUNT(*) FROM branch_user"));
    EXPECT_TRUE(localdb::TAppUserFBDao(Session(), "Firebird").FindActiveNums().empty());
    EXPECT_EQ(2u, localdb::TAppUserFBDao(Session(), "Firebird").FindAllNums().size());
}

TEST_F(UserDataTest, ChangePasswordWritesOnlyThePasswordAndKeepsEveryBranchLink)
{
    auto user = MakeUser(4, "C");
    user->BranchNum = 7;
    user->BookCode = "1001";
    localdb::TAppUserFBDao(Session(), "Firebird").Save(*user);
    // Save linked the user to branch 7; this adds a second link that the user object knows nothing
    // about.
    Exec("INSERT INTO branch_user VALUES (4, '1001', 8)");

    // The object carries just the number and the new password. Its other fields hold defaults, and
    // none of them may overwrite the stored user or its two branch links.
    model::TAppUser change;
    change.AppUserNum = 4;
    change.AppUserPassword = "new-pass";
    service.ChangePassword(&change);
    auto stored = service.ReadAppUser(4);
    EXPECT_TRUE(std::regex_match(stored->AppUserPwKey, std::regex("[0-9A-F]{32}")));
    EXPECT_EQ(core::EncryptWithHexKey("new-pass", stored->AppUserPwKey), stored->AppUserPassword);
    EXPECT_EQ(2, Scalar("SELECT COUNT(*) FROM branch_user WHERE app_user_num = 4"));

    // The first change created a key because the user had none; the second must keep that key and
    // encipher the new password with it.
    change.AppUserPassword = "other";
    service.ChangePassword(&change);
    auto again = service.ReadAppUser(4);
    EXPECT_EQ(stored->AppUserPwKey, again->AppUserPwKey);
    EXPECT_EQ(core::EncryptWithHexKey("other", again->AppUserPwKey), again->AppUserPassword);

    // No user 99 is stored, so the change is refused with an exception and does not pass silently.
    change.AppUserNum = 99;
    EXPECT_THROW(service.ChangePassword(&change), core::Exception);
}

// Three users share book and branch and differ in one respect: the first is an ordinary active
// user, the second has a company user id, the third has state code 2. Log-in by code, log-in by
// card and the list of active numbers accept the first alone.
TEST_F(UserDataTest, OnlyActiveOwnUsersAreFoundForLogInAndCards)
{
    localdb::TAppUserFBDao dao(Session(), "Firebird");
    auto own = MakeUser(1, "own");
    own->BookCode = "1001";
    own->BranchNum = 7;
    own->AppUserAuthorizeCard = "CARD1";
    dao.Save(*own);
    auto company = MakeUser(2, "company");
    company->BookCode = "1001";
    company->BranchNum = 7;
    company->CompanyUserId = "X1";
    company->AppUserAuthorizeCard = "CARD2";
    dao.Save(*company);
    auto off = MakeUser(5, "off");
    off->BookCode = "1001";
    off->BranchNum = 7;
    off->GetAppUserState()->Code = 2;
    dao.Save(*off);

    EXPECT_TRUE(dao.FindByCode("1001", 7, "c1"));
    // The user is active but linked to branch 7, so the same code finds nobody in branch 8.
    EXPECT_FALSE(dao.FindByCode("1001", 8, "c1"));
    EXPECT_FALSE(dao.FindByCode("1001", 7, "c2"));
    EXPECT_FALSE(dao.FindByCode("1001", 7, "c5"));
    EXPECT_TRUE(dao.ReadAuthorizeCard("1001", "CARD1"));
    EXPECT_FALSE(dao.ReadAuthorizeCard("1001", "CARD2"));
    EXPECT_EQ((std::vector<std::string>{"1"}), dao.FindActiveNums());

    // a NULL deleted flag is not "0": the branch list leaves the user out
    Exec("UPDATE app_user SET app_user_del_tag = NULL WHERE app_user_num = 5");
    // User 5 drops out through the NULL flag. The company user is still listed, so this lookup is
    // wider than the one for log-in.
    EXPECT_EQ(2, dao.FindByBranch("1001", 7)->Count());

    // The DAO's Delete removes the row itself together with its branch links, in contrast to the
    // download, which keeps the row and marks it.
    dao.Delete(*own);
    EXPECT_FALSE(dao.Exists(1));
    EXPECT_EQ(0, Scalar("SELECT COUNT(*) FROM branch_user WHERE app_user_num = 1"));
}
