#include "checkout/history/SettleAbnormalDeposit.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "paramdocs/states/DocStates.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"
#include "services/cards.h"

#include <cmath>
#include <typeinfo>
#include <utility>

namespace checkout {

namespace {

bool DepositInActiveShift(const model::TCardDeposit &deposit)
{
    const std::shared_ptr<const model::TShiftTable> shift = params::Session().ActiveShift();
    return shift && deposit.SystemBookCode == shift->BookCode && deposit.BranchNum == shift->BranchNum
           && deposit.ShiftTableBizday == shift->ShiftTableBizday && deposit.ShiftTableNum == shift->ShiftTableNum;
}

bool EndsWithUpperLetter(const std::string &text)
{
    return !text.empty() && text.back() >= 'A' && text.back() <= 'Z';
}

} // namespace

SettleAbnormalDeposit::SettleAbnormalDeposit(DepositSettleParts parts)
    : m_parts(std::move(parts))
{}

bool SettleAbnormalDeposit::Pay(model::TCardDeposit &deposit)
{
    if (!DepositInActiveShift(deposit)) {
        m_parts.Prompt.message("不是本班次的账单，不允许操作！");
        return false;
    }
    if (m_parts.Deposits.CheckTmpDepositFid(deposit.DepositFid)) {
        m_parts.Prompt.message("该存款单据已处理，不允许操作！");
        return false;
    }
    if (m_parts.EnableBrowsing)
        m_parts.EnableBrowsing(false);
    bool settled = false;
    try {
        settled = Run(deposit);
    } catch (const std::exception &e) {
        core::LogError(std::string("存款单据确认失败：") + e.what());
        m_parts.Prompt.message(e.what());
    }
    if (m_parts.EnableBrowsing)
        m_parts.EnableBrowsing(true);
    return settled;
}

bool SettleAbnormalDeposit::Run(model::TCardDeposit &deposit)
{
    core::IPrompt &prompt = m_parts.Prompt;
    const bool refund = EndsWithUpperLetter(deposit.DepositPayNo);
    OnlinePayAppealAnswer answer;
    if (refund) {
        const std::string base = deposit.DepositPayNo.substr(0, deposit.DepositPayNo.size() - 1);
        std::string transactionNo;
        const std::string error = m_parts.QueryOnlineRefundResult
                                      ? m_parts.QueryOnlineRefundResult(base, deposit.DepositPayNo, transactionNo)
                                      : std::string("单据未退款");
        if (!error.empty()) {
            prompt.message(core::Format("[调整已收款失败]原因：%s", error));
            return false;
        }
        deposit.ChannelTransactionNo = transactionNo;
    } else {
        answer = m_parts.Appeal(deposit.DepositFid, deposit.DepositOperator);
        if (!answer.Error.empty()) {
            prompt.message(core::Format("[调整已收款失败]原因：%s", answer.Error));
            return false;
        }
        if (m_parts.AlipayType && m_parts.AlipayType() == "如意支付")
            deposit.DepositPaymentTypeName = answer.Channel;
        else if (answer.Channel == "建行龙支付")
            deposit.DepositPaymentTypeName = answer.Channel;
        else if (answer.Channel.find("数字人民币") != std::string::npos)
            deposit.DepositPaymentTypeName = "数字人民币";
        deposit.ChannelTransactionNo = answer.TransactionNo;
    }
    if (deposit.DepositCategory == 1 && !CentreCard(deposit, refund, answer))
        return false;
    CommonEnd(deposit);
    return true;
}

bool SettleAbnormalDeposit::CentreCard(model::TCardDeposit &deposit, bool refund, const OnlinePayAppealAnswer &answer)
{
    core::IPrompt &prompt = m_parts.Prompt;
    std::unique_ptr<model::TCardUser> user =
        m_parts.RemoteReadCardUser ? m_parts.RemoteReadCardUser(deposit.DepositCustNum) : nullptr;
    if (!user) {
        prompt.message("查询不到对应的会员卡");
        return false;
    }
    const std::unique_ptr<model::TState> usable = paramdocs::CardStateInitOrEnabled();
    const model::TState *state = user->PeekCardUserState();
    if (!state || state->Code != usable->Code) {
        prompt.message(core::Format("当前消费卡状态为[%s]，不能存款！", state ? state->Name : std::string()));
        return false;
    }
    const double balance = user->PeekCardBalance() ? user->PeekCardBalance()->CardBalanceMoney : 0;
    if (refund && balance < std::fabs(deposit.DepositMoney) - 1e-9) {
        prompt.message("卡内余额不足，无法退款");
        return false;
    }
    try {
        deposit.DepositType = deposit.DepositMoney >= 0 && deposit.DepositInvoice >= 0 ? "存款" : "反存款";
        deposit.DepositCount = user->CardUserDepositCount + 1;
        if (std::fabs(answer.ReceivedMoney) > 0.001)
            deposit.DepositCash = answer.ReceivedMoney;
        // the centre may hold the deposit already (the till stopped after posting it)
        std::unique_ptr<model::TCardDeposit> centre =
            m_parts.RemoteReadCardDeposit ? m_parts.RemoteReadCardDeposit(deposit.DepositFid) : nullptr;
        if (centre && params::SameCardDeposit(centre.get(), &deposit)) {
            core::LogInfo("单边账存款校验成功");
        } else {
            m_parts.RemoteCardDeposit(deposit);
            core::LogInfo("单边账存款申述成功");
        }
        if (m_parts.LocalDataMode) {
            deposit.DepositSynchFlag = true;
            m_parts.Deposits.DepositCenter(&deposit);
        }
        m_parts.Deposits.DeleteTmpDeposit(deposit.DepositFid);
    } catch (const std::exception &e) {
        if (m_parts.ErrorLog)
            m_parts.ErrorLog(std::string("卡存款保存数据库失败") + typeid(e).name() + ":" + e.what());
        return false;
    }
    return true;
}

void SettleAbnormalDeposit::CommonEnd(model::TCardDeposit &deposit)
{
    core::LogInfo(core::Format("存款单据号[%s]收银重新确认为支付成功。", deposit.DepositFid));
    m_parts.Prompt.message(core::Format("单据[%s]已调整为已收款。", deposit.DepositFid));
    deposit.DepositState = "成功";
    if (m_parts.SendDepositMarketTickets)
        m_parts.SendDepositMarketTickets(deposit);
    if (m_parts.PrintDepositReceipt)
        m_parts.PrintDepositReceipt(deposit);
}

} // namespace checkout
