/*
 * Decides whether the current user may act on a resource and writes the till's retail log records.
 * Check settles a request from the user's own rights or tells the public check to ask the
 * registered authorizer; the two public checks differ in what they report about who approved. The
 * log writers take a prefilled record from NewLog, add their own fields and pass it to Save,
 * except WriteReturnLogs, which goes through WriteRetailPosLog for each returned line. The
 * authorizer is shared state behind a mutex, and no log is stored in practice mode.
 */
#include "params/rights/RightsChecks.h"

#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/state.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <mutex>

namespace params {

namespace {

// Guards g_authorizer and nothing else. It is not recursive, so it must not be held while an
// authorizer runs.
std::mutex g_rightsLock;
std::shared_ptr<IAuthorizer> g_authorizer;

std::shared_ptr<IAuthorizer> Authorizer()
{
    std::lock_guard<std::mutex> guard(g_rightsLock);
    // The copy keeps the authorizer alive if another is registered during a request, and lets the
    // request run with the lock released.
    return g_authorizer;
}

//! The rights check up to the authorisation: 1 granted outright, 0 refused (and shown), -1 when
//! the caller must ask the authoriser (then set).
int Check(const std::string &resource,
          const std::string &action,
          std::shared_ptr<IAuthorizer> &authorizer)
{
    ISessionState &session = Session();
    if (session.HasPrivilege(resource, action))
        return 1;
    if (GetPosSaleParam()->EnableUserAuthorization) {
        authorizer = Authorizer();
        // With authorisation enabled but nobody registered, the code logs a warning and falls
        // through to the ordinary refusal.
        if (authorizer)
            return -1;
        session.Log().LogWarn(core::Format(
            "没有可用的临时授权，按无权限处理：[%s][%s]", resource, action));
    }
    const std::string text = core::Format("当前用户没有[%s][%s]权限！", resource, action);
    // The prompt is reached through the cached lists; without them the refusal goes to the log
    // instead. The answer of confirm is ignored, so the box only informs.
    if (TCachedLists *lists = session.CachedLists())
        lists->Prompt().confirm(text);
    else
        session.Log().LogWarn(text);
    return 0;
}

void Save(const model::TRetailPosLog &log)
{
    localdb::GetPaymentService(false)->SaveRetailPosLog(&log);
}

//! A log with the till's shared fields: book, branch, shift, user, time, machine, terminal.
std::unique_ptr<model::TRetailPosLog> NewLog(const std::string &type)
{
    ISessionState &session = Session();
    auto log = std::make_unique<model::TRetailPosLog>();
    log->SystemBookCode = session.BookCode();
    log->BranchNum = session.BranchNum();
    // Without a shift or a user the fields keep their defaults and the log is still written,
    // unlike the card user log, which throws.
    if (auto shift = session.ActiveShift()) {
        log->RetailPosLogBizday = shift->ShiftTableBizday;
        log->RetailPosLogShiftNum = shift->ShiftTableNum;
    }
    if (auto user = session.ActiveUser())
        log->RetailPosLogOperator = user->AppUserName;
    log->RetailPosLogTime = session.Now();
    log->RetailPosLogSynchFlag = false;
    log->RetailPosLogMachine = session.PosMachineName();
    log->PosMachineTerminalId = session.TerminalId();
    log->RetailPosLogType = type;
    return log;
}

bool IsStateCode(const model::TPosOrderDetail &line, int code)
{
    const model::TState *state = line.PeekOrderDetailState();
    // A line without a state matches no code.
    return state && state->Code == code;
}

} // namespace

void RegisterAuthorizer(std::shared_ptr<IAuthorizer> authorizer)
{
    std::lock_guard<std::mutex> guard(g_rightsLock);
    // Passing null removes the authorizer, after which Check refuses where it would have asked.
    g_authorizer = std::move(authorizer);
}

std::shared_ptr<IAuthorizer> GetAuthorizer()
{
    return Authorizer();
}

bool CheckPrivilege(const std::string &resourceName,
                    std::string &authoriser,
                    const std::string &action)
{
    std::shared_ptr<IAuthorizer> authorizer;
    const int checked = Check(resourceName, action, authorizer);
    // Must come before the request below, because authorizer is set only for -1. On this path
    // authoriser keeps the caller's text, whether access was granted or refused.
    if (checked >= 0)
        return checked > 0;
    // Cleared before asking, so a declined request leaves no earlier name behind.
    authoriser.clear();
    std::shared_ptr<const model::TAppUser> user =
        authorizer->RequestTempAuthorization(resourceName, action);
    if (!user)
        return false;
    authoriser = user->AppUserName;
    return true;
}

bool CheckPrivilegeUser(const std::string &resourceName,
                        std::shared_ptr<const model::TAppUser> &authoriser,
                        const std::string &action)
{
    // Reset before the check, so a true result with a null authoriser means the user's own right
    // was enough.
    authoriser = nullptr;
    std::shared_ptr<IAuthorizer> authorizer;
    const int checked = Check(resourceName, action, authorizer);
    if (checked >= 0)
        return checked > 0;
    authoriser = authorizer->RequestTempAuthorization(resourceName, action);
    return authoriser != nullptr;
}

void WriteRetailPosLog(const std::string &type,
                       int itemNum,
                       const std::string &itemName,
                       double money,
                       const std::string &memo,
                       const std::string &authoriser,
                       const std::string &orderNo,
                       double price2,
                       int packageItemNum,
                       double quantity)
{
    if (Session().PracticeMode())
        return;
    auto log = NewLog(type);
    log->RetailPosLogItemNum = itemNum;
    log->RetailPosLogItemName = itemName;
    log->RetailPosLogMemo = memo;
    log->RetailPosLogAuthorize = authoriser;
    log->RetailPosLogMoney = money;
    log->RetailPosLogOrderNo = orderNo;
    log->RetailPosLogPrice2 = price2;
    // Compares the absolute value so that negative return quantities are stored: -2 is kept, while
    // 0 leaves the record's default amount.
    if (std::fabs(quantity) > 0.0001)
        log->RetailPosLogAmount = quantity;
    // Comes after the general rule on purpose: this type records an amount of 1 whatever quantity
    // was passed.
    if (type == "去皮")
        log->RetailPosLogAmount = 1;
    // For this type the money argument carries the weight: 0.35 is stored as amount 0.35 with
    // money 0. packageItemNum is used for this type alone and ignored for the others.
    if (type == "包装盒重量") {
        log->RetailPosLogAmount = money;
        log->RetailPosLogMoney = 0;
        log->PosItemPackageNum = packageItemNum;
    }
    Save(*log);
}

void WriteDepositChangeLog(const std::string &type,
                           const std::string &subject,
                           const std::string &orderNo,
                           double oldMoney,
                           double newMoney)
{
    if (Session().PracticeMode())
        return;
    auto log = NewLog(type);
    log->RetailPosLogItemNum = 0;
    log->RetailPosLogItemName = subject;
    log->RetailPosLogMemo = core::Format("原存款金额%f修改为现存款金额%f", oldMoney, newMoney);
    // The new balance is the money of the record; the old one survives only in the memo text.
    log->RetailPosLogMoney = newMoney;
    log->RetailPosLogOrderNo = orderNo;
    log->RetailPosLogPrice2 = 0;
    log->RetailPosLogAmount = 1;
    Save(*log);
}

void WritePriceChangeLog(const model::TPosOrderDetail &line,
                         const std::string &authoriser,
                         const std::string &orderNo,
                         double newPrice,
                         double price2)
{
    if (Session().PracticeMode())
        return;
    auto log = NewLog("修改价格");
    double difference = line.OrderDetailStdPrice - newPrice;
    // Makes the difference positive for a raised price too. From 10 to 12 gives -2, turned into 2,
    // and an amount of 3 logs money 6; from 10 to 8 logs 6 as well. The direction is read from the
    // standard price and the new price, which are both stored.
    if (difference <= -0.0001)
        difference = -difference;
    log->RetailPosLogItemNum = line.ItemNum;
    log->RetailPosLogItemName = line.OrderDetailItem;
    log->RetailPosLogMemo =
        core::Format("原单价%f修改为现单价%f", line.OrderDetailStdPrice, newPrice);
    log->RetailPosLogAuthorize = authoriser;
    log->RetailPosLogMoney = difference * line.OrderDetailAmount;
    log->RetailPosLogOrderNo = orderNo;
    log->RetailPosLogStdPrice = line.OrderDetailStdPrice;
    log->RetailPosLogPrice = newPrice;
    log->RetailPosLogPrice2 = price2;
    log->RetailPosLogAmount = line.OrderDetailAmount;
    Save(*log);
}

void WriteReturnLogs(const model::TPosOrder *order)
{
    const model::TPosOrderDetailArray *lines = order ? order->PeekPosOrderDetailArray() : nullptr;
    if (!lines)
        return;
    // Each line is saved separately, so an exception at one line skips the rest after earlier ones
    // have already gone to Save.
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail *line = lines->GetItems(i);
        if (!line)
            continue;
        double money = 0;
        // State 4 takes the payment money as it stands. State 2 counts only with a negative amount
        // and logs the money without its sign: amount -1 with payment -15 gives 15, amount 1 is
        // skipped. Other states write nothing.
        if (IsStateCode(*line, 4))
            money = line->OrderDetailPaymentMoney;
        else if (IsStateCode(*line, 2) && line->OrderDetailAmount < 0)
            money = std::fabs(line->OrderDetailPaymentMoney);
        else
            continue;
        // The arguments are positional: the referenced bill number becomes the memo, the line's
        // auditor the authoriser, and the two zeros are price2 and the package item number. The
        // amount keeps its sign. Practice mode is tested inside the call.
        WriteRetailPosLog("退货",
                          line->ItemNum,
                          line->OrderDetailItem,
                          money,
                          order->OrderRefBillNo,
                          line->OrderDetailAuditor,
                          order->OrderNo,
                          0,
                          0,
                          line->OrderDetailAmount);
    }
}

} // namespace params
