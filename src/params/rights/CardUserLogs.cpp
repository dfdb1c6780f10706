/*
 * Builds one card user log from the active shift, the logged-in user and the session's clock and
 * saves it; the two public writers only choose the card user number and the branch name.
 */
#include "params/rights/CardUserLogs.h"

#include "core/Exception.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/session/SessionState.h"

namespace params {

namespace {

void SaveLog(int cardUserNum, const std::string &branchName, const std::string &type)
{
    ISessionState &session = Session();
    auto shift = session.ActiveShift();
    auto user = session.ActiveUser();
    // Both are dereferenced below, so the check comes before any field is filled and nothing is
    // saved without them.
    if (!shift || !user)
        throw core::Exception("卡日志需要当前班次和登录用户");
    model::TCardUserLog log;
    // Book and branch number come from the shift, while the branch name is the caller's.
    log.SystemBookCode = shift->BookCode;
    log.BranchNum = shift->BranchNum;
    log.CardUserLogType = type;
    log.CardUserNum = cardUserNum;
    log.CardUserLogOperator = user->AppUserName;
    log.CardUserLogTime = session.Now();
    log.CardUserLogBranchName = branchName;
    log.ShiftTableBizday = shift->ShiftTableBizday;
    log.ShiftTableNum = shift->ShiftTableNum;
    log.CardUserRevokeMoney = 0;
    localdb::CreateCardUserQueryService(false)->SaveCardUserLog(&log);
}

} // namespace

void WriteCardUserLog(const model::TCardUser &cardUser, const std::string &type)
{
    SaveLog(cardUser.CardUserNum, Session().BranchName(), type);
}

void WriteCardDepositUserLog(const model::TCardDeposit &deposit, const std::string &type)
{
    SaveLog(deposit.DepositCustNum, deposit.DepositBranchName, type);
}

} // namespace params
