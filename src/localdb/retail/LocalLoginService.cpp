#include "localdb/retail/LocalLoginService.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/AppUserFBDao.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/retail/LocalShiftOperations.h"

namespace localdb {

namespace {
//! The branch number whose users may log in at every branch of their tenant.
constexpr int kTenantBranchNum = 99;
} // namespace

TLocalLoginService::TLocalLoginService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TAppUser> TLocalLoginService::Login(const std::string &SystemBookCode,
                                                           std::int32_t BranchNum,
                                                           const std::string &UserCode,
                                                           const std::string &Password,
                                                           const std::string &TerminalId,
                                                           const std::string &AVersion,
                                                           std::string &AMessage)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    TShopDBPool::LogInfo(core::Format("帐套[%s]分店[%d]终端[%s]版本[%s]用户[%s]开始登录",
                                      SystemBookCode,
                                      BranchNum,
                                      TerminalId,
                                      AVersion,
                                      UserCode));
    soci::session &connection = pool.GetConnection();

    const std::unique_ptr<model::TBranch> branch =
        CoBranchFBDao::Create(connection, pool.GetDBType())->Read(SystemBookCode, BranchNum);
    if (!branch) {
        // a till set up for a branch it never received cannot check anybody
        AMessage = core::Format("帐套[%s]分店[%d]不存在！ ", SystemBookCode, BranchNum);
        TShopDBPool::LogWarn(AMessage);
        return nullptr;
    }
    if (!branch->BranchActived) {
        AMessage = core::Format("帐套[%s]分店[%d]已停用！ ", SystemBookCode, BranchNum);
        TShopDBPool::LogWarn(AMessage);
        return nullptr;
    }

    std::shared_ptr<IAppUserFBDao> users = CoAppUserFBDao::Create(connection, pool.GetDBType());
    std::unique_ptr<model::TAppUser> user = users->FindByCode(SystemBookCode, BranchNum, UserCode);
    if (!user && BranchNum != kTenantBranchNum)
        user = users->FindByCode(SystemBookCode, kTenantBranchNum, UserCode);
    if (!user) {
        TShopDBPool::LogWarn(core::Format(
            "帐套[%s]分店[%d]终端[%s]版本[%s]用户[%s]登录失败，用户编码为[%s]的用户不存在！ ",
            SystemBookCode,
            BranchNum,
            TerminalId,
            AVersion,
            UserCode,
            UserCode));
        AMessage = core::Format("用户[%s][%s]登录失败，用户编码为[%s]的用户不存在！ ",
                                SystemBookCode,
                                UserCode,
                                UserCode);
        return nullptr;
    }

    if (!core::MatchesEncrypted(user->AppUserPassword, user->AppUserPwKey, Password)) {
        TShopDBPool::LogWarn(core::Format("帐套[%s]分店[%d]终端[%s]版本[%s]用户[%s]登录失败，"
                                          "密码错误！注意用户密码大小写敏感 ",
                                          SystemBookCode,
                                          BranchNum,
                                          TerminalId,
                                          AVersion,
                                          UserCode));
        AMessage = core::Format(
            "用户[%s][%s]登录失败，密码错误！注意用户密码大小写敏感 ", SystemBookCode, UserCode);
        return nullptr;
    }

    TShopDBPool::LogInfo(core::Format("帐套[%s]分店[%d]终端[%s]版本[%s]用户[%s]登录成功！ ",
                                      SystemBookCode,
                                      BranchNum,
                                      TerminalId,
                                      AVersion,
                                      UserCode));
    user->BranchNum = BranchNum;
    return user;
}

void TLocalLoginService::Logout() {}

std::unique_ptr<model::TShiftTable>
TLocalLoginService::GetActiveShiftTable(const std::string &ABookCode, std::int32_t ABranchNum)
{
    return TLocalShiftOperations(m_pool).GetActiveShiftTable(ABookCode, ABranchNum);
}

std::unique_ptr<model::TShiftTable> TLocalLoginService::GetShiftTable(std::int32_t AppUserNum,
                                                                      core::TDateTime ABizDate)
{
    return TLocalShiftOperations(m_pool).GetShiftTable(AppUserNum, ABizDate);
}

std::unique_ptr<model::TShiftTable>
TLocalLoginService::NewShiftTable(const model::TShiftTable *AShiftTable)
{
    if (!AShiftTable)
        throw core::Exception("开班失败：没有班次");
    // the caller's record stays as given; the numbered, stamped shift is the result
    auto shift = CastRecord<model::TShiftTable>(AShiftTable->Clone());
    return TLocalShiftOperations(m_pool).NewShiftTable(*shift);
}

std::unique_ptr<model::TShiftTableArray>
TLocalLoginService::FindShiftTableByBranchAndDate(const std::string &ASystemBookCode,
                                                  std::int32_t ABranchNum,
                                                  core::TDateTime AStartDate,
                                                  core::TDateTime AEndDate)
{
    return TLocalShiftOperations(m_pool).FindShiftTableByBranchAndDate(
        ASystemBookCode, ABranchNum, AStartDate, AEndDate);
}

void TLocalLoginService::UpdateNeedCarry(const model::TShiftTable *AShiftTable)
{
    if (!AShiftTable)
        throw core::Exception("标记交班失败：没有班次");
    TLocalShiftOperations(m_pool).UpdateNeedCarry(*AShiftTable);
}

} // namespace localdb
