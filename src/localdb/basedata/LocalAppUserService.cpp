/*
 * Answers user queries from the local database and writes to it in two places, a password change
 * and the user download. The methods take the connection and database type from the given pool or
 * the default one and work through a DAO made for that call, so the service keeps no state but the
 * pool pointer. Both writes run in one transaction, and in both a user without a key gets a new
 * one, which then encrypts the password.
 */
#include "localdb/basedata/LocalAppUserService.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/basedata/AppUserFBDao.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "platform/MachineIdentity.h"

#include <unordered_set>

namespace localdb {

namespace {
// The returned pointer lives to the end of the calling expression, which is long enough for the
// one-call reads below; the writing methods create their DAO themselves because they also need the
// connection for the transaction.
std::shared_ptr<IAppUserFBDao> UserDao(TShopDBPool &pool)
{
    return CoAppUserFBDao::Create(pool.GetConnection(), pool.GetDBType());
}
} // namespace

TLocalAppUserService::TLocalAppUserService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TAppUserArray>
TLocalAppUserService::FindBySystemBookCode(const std::string &ASystemBookCode)
{
    return UserDao(PoolOrDefault(m_pool))->FindBySystemBook(ASystemBookCode);
}

void TLocalAppUserService::ChangePassword(const model::TAppUser *AAppUser)
{
    if (!AAppUser)
        throw core::Exception("修改密码失败：没有用户");
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    std::shared_ptr<IAppUserFBDao> dao = CoAppUserFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] {
        std::unique_ptr<model::TAppUser> stored = dao->Read(AAppUser->AppUserNum);
        if (!stored)
            throw core::Exception("修改密码失败：用户" + std::to_string(AAppUser->AppUserNum)
                                  + "不存在");
        if (stored->AppUserPwKey.empty())
            stored->AppUserPwKey = platform::NewGuidText();
        // Needs the key settled above: an existing key is kept and used again, a new one is
        // written together with the password it encrypts.
        stored->AppUserPassword =
            core::EncryptWithHexKey(AAppUser->AppUserPassword, stored->AppUserPwKey);
        dao->UpdatePassword(*stored);
    });
}

std::unique_ptr<model::TAppUserArray>
TLocalAppUserService::FindByBranch(const std::string &SystemBookCode, std::int32_t BranchNum)
{
    return UserDao(PoolOrDefault(m_pool))->FindByBranch(SystemBookCode, BranchNum);
}

bool TLocalAppUserService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return false;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    TSynchDigest digest(connection, *SynchBasic);
    if (digest.Unchanged())
        return false;
    std::shared_ptr<IAppUserFBDao> dao = CoAppUserFBDao::Create(connection, pool.GetDBType());
    const model::TAppUserArray *users = SynchBasic->PeekAppUserList();
    WithTransaction(connection, [&] {
        dao->ClearBeforeSynchronize();
        // Read after the clearing and in the same transaction, so the set shows the rows as that
        // step left them. The numbers are texts, which is why the test below converts: user 7 is
        // looked up as "7".
        const std::vector<std::string> nums = dao->FindAllNums();
        const std::unordered_set<std::string> stored(nums.begin(), nums.end());
        for (int i = 0; users && i < users->Count(); ++i) {
            const model::TAppUser *given = users->GetItems(i);
            if (!given)
                continue;
            const model::TBranch *branch = given->PeekBranch();
            // Either source of the branch is enough: a branch object numbered 0 with BranchNum 3
            // passes, and only when both are missing or zero is the user refused.
            if ((!branch || branch->BranchNum == 0) && given->BranchNum == 0) {
                // a user without a branch cannot be linked to one: refused alone, the set stays
                core::LogWarn(core::Format("下载的用户[%d %s]没有所属分店(branchNum)，未保存该用户",
                                           given->AppUserNum, given->AppUserCode));
                continue;
            }
            // A copy is changed because the download is const; the book, key and password filled
            // in below never reach the caller's object.
            auto user = CastRecord<model::TAppUser>(given->Clone());
            if (user->BookCode.empty())
                user->BookCode = SynchBasic->SystemBookCode;
            // A user that brings a key is passed on with key and password unchanged.
            if (user->AppUserPwKey.empty()) {
                // the till keeps no password in clear: a user that brings none gets a key
                user->AppUserPwKey = platform::NewGuidText();
                user->AppUserPassword =
                    core::EncryptWithHexKey(user->AppUserPassword, user->AppUserPwKey);
            }
            if (stored.count(std::to_string(user->AppUserNum))) {
                dao->UpdateUserOnly(*user);
                dao->AddRelations(*user);
            } else {
                dao->Save(*user);
            }
        }
        // Reached also with a null or empty list, and refused users do not hold it back; the same
        // download then counts as unchanged.
        digest.Store();
    });
    return true;
}

std::unique_ptr<model::TAppUser> TLocalAppUserService::ReadAppUser(std::int32_t AAppUserNum)
{
    return UserDao(PoolOrDefault(m_pool))->Read(AAppUserNum);
}

std::unique_ptr<model::TAppUserArray>
TLocalAppUserService::FindByBranchNotRole(const std::string &SystemBookCode, std::int32_t BranchNum)
{
    return UserDao(PoolOrDefault(m_pool))->FindByBranchWithCachedRoles(SystemBookCode, BranchNum);
}

std::string TLocalAppUserService::FindAllAppUserNums(const std::string &SystemBookCode,
                                                     std::int32_t BranchNum)
{
    std::vector<std::string> list;
    try {
        list = UserDao(PoolOrDefault(m_pool))->FindNumsAndNames(SystemBookCode, BranchNum);
    } catch (const std::exception &e) {
        // an error must not read as "the branch has no users"
        core::LogError(std::string("读取收银员列表失败: ") + e.what());
        throw;
    }
    // The separator goes before every element but the first: the elements 1, A, 2, B give
    // "1;A;2;B", and an empty list gives an empty text.
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i)
            text += ';';
        text += list[i];
    }
    return text;
}

std::unique_ptr<model::TAppUser>
TLocalAppUserService::ReadAuthorizeCard(const std::string &SystemBookCode, const std::string &ACard)
{
    return UserDao(PoolOrDefault(m_pool))->ReadAuthorizeCard(SystemBookCode, ACard);
}

} // namespace localdb
