#include "checkout/history/SettleAbnormalDeposit.h"

#include "calc/coupons/MarketActionSends.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/memberdto.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/states/DocStates.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/DepositPresents.h"
#include "params/members/StoredValueSave.h"
#include "params/session/SessionState.h"
#include "platform/cards/ISmartCardService.h"
#include "services/cards.h"
#include "services/json/member/OptionalDepositJson.h"

#include <cmath>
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

//! The till's own class name of an error ("ECardServiceError"), for the error log.
std::string DepositErrorClass(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const core::Exception *>(&e))
        return own->ClassName();
    return "Exception";
}

//! The card takes deposits in its usable state only; told when it does not.
bool DepositCardUsable(const model::TCardUser &user, core::IPrompt &prompt)
{
    const std::unique_ptr<model::TState> usable = paramdocs::CardStateInitOrEnabled();
    const model::TState *state = user.PeekCardUserState();
    if (state && state->Code == usable->Code)
        return true;
    prompt.message(core::Format("当前消费卡状态为[%s]，不能存款！", state ? state->Name : std::string()));
    return false;
}

void SetDepositType(model::TCardDeposit &deposit)
{
    deposit.DepositType = deposit.DepositMoney >= 0 && deposit.DepositInvoice >= 0 ? "存款" : "反存款";
}

constexpr const char *kDepositCardWriteFailed =
    "写卡失败,可能是由于卡片没有放置到读写器上。\r\n\r\n按确认按钮后系统将重新写卡：%s";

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
    // The run works on a copy: a stop part way (the gift money added, the count raised) leaves
    // the shown deposit as it was for the next attempt.
    std::unique_ptr<model::TCardDeposit> work = model::CloneOf(deposit);
    bool settled = false;
    try {
        settled = Run(*work);
    } catch (const std::exception &e) {
        core::LogError(std::string("存款单据确认失败：") + e.what());
        m_parts.Prompt.message(e.what());
    }
    if (settled)
        deposit.Assign(work.get());
    if (m_parts.EnableBrowsing)
        m_parts.EnableBrowsing(true);
    return settled;
}

std::string SettleAbnormalDeposit::RefundPayNo(const model::TCardDeposit &deposit) const
{
    // A refund number is its pay number and one suffix letter, or two where the one-letter number
    // had been issued before: the pay number is taken from what the refund kept, never read off
    // the refund number.
    if (m_parts.KeptRefundPayNo) {
        try {
            if (std::string kept = m_parts.KeptRefundPayNo(deposit.DepositFid, deposit.DepositPayNo); !kept.empty())
                return kept;
        } catch (const std::exception &e) {
            core::LogError(core::Format("存款退款[%s]资金日志读取失败：%s", deposit.DepositFid, std::string(e.what())));
        }
    }
    // the refunded deposit's own number, which its refund was drawn from
    const std::string &refunded = deposit.DepositAntiFid;
    if (!refunded.empty() && deposit.DepositPayNo.size() > refunded.size()
        && deposit.DepositPayNo.compare(0, refunded.size(), refunded) == 0)
        return refunded;
    // a record of an older till that kept neither
    return deposit.DepositPayNo.substr(0, deposit.DepositPayNo.size() - 1);
}

bool SettleAbnormalDeposit::Run(model::TCardDeposit &deposit)
{
    core::IPrompt &prompt = m_parts.Prompt;
    const bool refund = EndsWithUpperLetter(deposit.DepositPayNo);
    OnlinePayAppealAnswer answer;
    if (refund) {
        const std::string base = RefundPayNo(deposit);
        std::string transactionNo;
        const services::TPeerOutcome refunded =
            m_parts.QueryOnlineRefundResult ? m_parts.QueryOnlineRefundResult(base, deposit.DepositPayNo, transactionNo)
                                            : services::TPeerOutcome::Refused("单据未退款");
        if (!refunded.IsDone()) {
            prompt.message(core::Format("[调整已收款失败]原因：%s", refunded.Reason));
            return false;
        }
        deposit.ChannelTransactionNo = transactionNo;
    } else {
        answer = m_parts.Appeal(deposit.DepositFid, deposit.DepositOperator);
        if (!answer.Outcome.IsDone()) {
            prompt.message(core::Format("[调整已收款失败]原因：%s", answer.Outcome.Reason));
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

    std::unique_ptr<model::TOptionalDepositApply> gift;
    if (!deposit.DepositGiftedJson.empty()) {
        core::LogInfo("开始应用储值有礼");
        try {
            gift = services::json::TOptionalDepositApplyJson::FromJsonText(deposit.DepositGiftedJson);
        } catch (const std::exception &e) {
            // an unreadable gift is not applied; the deposit itself stands
            core::LogError(std::string("储值有礼读取失败：") + e.what());
        }
        if (gift) {
            deposit.DepositGifted = true;
            deposit.DepositMoney += gift->PresentMoney;
        }
        core::LogInfo("完成应用储值有礼");
    }

    if (deposit.DepositCategory == 1 && !CentreCard(deposit, refund, answer))
        return false;
    if (deposit.DepositCategory == 3 && !IcCard(deposit, refund))
        return false;
    if (refund && m_parts.CloseJournalled) {
        try {
            m_parts.CloseJournalled(deposit.DepositFid);
        } catch (const std::exception &e) {
            // the login's resolver finds it booked at the centre and at the till
            core::LogError(core::Format("存款退款[%s]资金日志关闭失败：%s", deposit.DepositFid, std::string(e.what())));
        }
    }
    CommonEnd(deposit, refund, gift.get());
    return true;
}

bool SettleAbnormalDeposit::CentreCard(model::TCardDeposit &deposit, bool refund, const OnlinePayAppealAnswer &answer)
{
    core::IPrompt &prompt = m_parts.Prompt;
    std::unique_ptr<model::TCardUser> user;
    try {
        if (m_parts.RemoteReadCardUser)
            user = m_parts.RemoteReadCardUser(deposit.DepositCustNum);
    } catch (const std::exception &e) {
        prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
        return false;
    }
    if (!user) {
        prompt.message("查询不到对应的会员卡");
        return false;
    }
    if (!DepositCardUsable(*user, prompt))
        return false;
    const double balance = user->PeekCardBalance() ? user->PeekCardBalance()->CardBalanceMoney : 0;
    if (refund && balance < std::fabs(deposit.DepositMoney) - 1e-9) {
        prompt.message("卡内余额不足，无法退款");
        return false;
    }
    try {
        SetDepositType(deposit);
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
        MarkOncePresent(deposit);
        m_parts.Deposits.DeleteTmpDeposit(deposit.DepositFid);
    } catch (const std::exception &e) {
        DepositSaveFailed(e);
        return false;
    }
    return true;
}

bool SettleAbnormalDeposit::IcCard(model::TCardDeposit &deposit, bool refund)
{
    core::IPrompt &prompt = m_parts.Prompt;
    platform::TCardData read;
    bool onReader = false;
    try {
        if (m_parts.CardService) {
            read = m_parts.CardService()->ReadCardData(false);
            onReader = true;
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("读卡失败：") + e.what());
    }
    if (!onReader) {
        prompt.message("查询不到会员卡，请放置会员卡！");
        return false;
    }
    if (read.CenterData.CardUserNum != deposit.DepositCustNum) {
        prompt.message("会员卡跟存款卡数据不一致，请换卡处理！");
        return false;
    }
    std::unique_ptr<model::TCardUser> user =
        m_parts.LoadCardUser
            ? m_parts.LoadCardUser(read.CenterData.CardUserNum, read.CenterData.PrintedNum, std::to_string(read.SerialNo))
            : nullptr;
    if (!user) {
        prompt.message("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
        return false;
    }
    if (!DepositCardUsable(*user, prompt))
        return false;
    if (refund && read.PurseData.Balance < std::fabs(deposit.DepositMoney) - 1e-9) {
        prompt.message("卡内余额不足，无法退款");
        return false;
    }
    try {
        SetDepositType(deposit);
        deposit.DepositCount = read.TotalData.DepositCount + 1;
        if (std::unique_ptr<model::TCardDeposit> stored = m_parts.Deposits.DepositCenter(&deposit))
            deposit.Assign(stored.get());
        m_parts.Deposits.DeleteTmpDeposit(deposit.DepositFid);
    } catch (const std::exception &e) {
        DepositSaveFailed(e);
        return false;
    }
    // The deposit is stored: a card left unwritten is brought up to it by the card screens'
    // repair of the card's totals, never by a second deposit.
    if (!WriteIcCard(deposit, read))
        deposit.DepositState = "成功(未写卡)";
    MarkOncePresent(deposit);
    if (m_parts.StartDepositUpload)
        m_parts.StartDepositUpload(deposit);
    return true;
}

bool SettleAbnormalDeposit::WriteIcCard(const model::TCardDeposit &deposit, const platform::TCardData &read)
{
    core::IPrompt &prompt = m_parts.Prompt;
    for (int attempt = 1;; ++attempt) {
        try {
            std::unique_ptr<platform::ISmartCardService> reader = m_parts.CardService();
            if (reader->GetSerialNo() != read.SerialNo)
                throw platform::ECardServiceError("存款过程中，不允许更换卡片！");
            // a write that landed and still reported a failure shows in the balance: not again
            if (std::fabs(std::fabs(reader->GetBalance() - read.PurseData.Balance) - std::fabs(deposit.DepositMoney))
                > 0.01)
                params::WriteDepositOnCard(*reader, deposit, read.IssueData.BranchNum);
            return true;
        } catch (const std::exception &e) {
            if (attempt >= kDepositCardWriteAttempts) {
                if (m_parts.ErrorLog)
                    m_parts.ErrorLog(std::string("消费卡保存数据库成功，但存款写卡失败：") + deposit.DepositFid + " "
                                     + DepositErrorClass(e) + ":" + e.what());
                return false;
            }
            prompt.systemBox("错误", core::Format(kDepositCardWriteFailed, std::string(e.what())),
                             core::SystemIcon::Error);
            try {
                if (m_parts.CardService()->GetSerialNo() != read.SerialNo)
                    prompt.message("存款过程中，不允许更换卡片！");
            } catch (const std::exception &again) {
                core::LogError(std::string("读卡失败：") + again.what());
            }
        }
    }
}

void SettleAbnormalDeposit::DepositSaveFailed(const std::exception &e)
{
    if (m_parts.ErrorLog)
        m_parts.ErrorLog(std::string("卡存款保存数据库失败") + DepositErrorClass(e) + ":" + e.what());
    // the till has no error pane of its own on the main window: without a word the cashier
    // would take the deposit for settled
    m_parts.Prompt.message(core::Format("卡存款保存数据库失败：%s", std::string(e.what())));
}

void SettleAbnormalDeposit::MarkOncePresent(const model::TCardDeposit &deposit)
{
    if (deposit.DepositPresentNo.empty() || deposit.CustomerId.empty() || !m_parts.SetPosCache)
        return;
    const std::shared_ptr<const model::TDepositPresent> present = params::FindDepositPresent(deposit.DepositPresentNo);
    if (!present || !present->OnceCustomerDeposit)
        return;
    const int seconds = params::OnceDepositKeySeconds(*present, m_parts.Now ? m_parts.Now() : core::Now());
    if (seconds <= 0)
        return;
    const std::string key = params::OnceDepositKey(present->PresentCode, deposit.CustomerId);
    params::AddOnceDepositKey(key);
    try {
        m_parts.SetPosCache(key, "YES", seconds);
    } catch (const std::exception &e) {
        core::LogError(std::string("保存存款赠金记录失败：") + e.what());
    }
}

void SettleAbnormalDeposit::CommonEnd(model::TCardDeposit &deposit, bool refund, model::TOptionalDepositApply *gift)
{
    core::IPrompt &prompt = m_parts.Prompt;
    if (gift && m_parts.ApplyOptionalDepositGift) {
        gift->PresentMoney = 0;
        try {
            m_parts.ApplyOptionalDepositGift(*gift, deposit);
        } catch (const std::exception &e) {
            core::LogError(std::string("应用储值有礼失败：") + e.what());
        }
    }
    if (refund && deposit.DepositPayNo.size() > 1 && m_parts.FindTicketsByDepositFid) {
        const std::string base = RefundPayNo(deposit);
        std::unique_ptr<model::TTicketSendDetailArray> granted;
        try {
            granted = m_parts.FindTicketsByDepositFid(base);
        } catch (const std::exception &e) {
            // The deposit is settled already: only its coupons stay as they are, and the
            // settling still ends (state, coupons earned, receipt) instead of leaving a stored
            // deposit shown as failed.
            prompt.systemBox("提示", core::Format("查询存款赠券失败[%s]", std::string(e.what())),
                             core::SystemIcon::Information);
        }
        if (granted) {
            const auto invalid = calc::coupons::CouponsToInvalidate(*granted, "原单储值退款", deposit.DepositFid);
            if (invalid->Count() > 0 && m_parts.InvalidateTickets)
                m_parts.InvalidateTickets(*invalid);
        }
    }
    core::LogInfo(core::Format("存款单据号[%s]收银重新确认为支付成功。", deposit.DepositFid));
    prompt.message(core::Format("单据[%s]已调整为已收款。", deposit.DepositFid));
    if (deposit.DepositState != "成功(未写卡)")
        deposit.DepositState = "成功";
    if (m_parts.SendDepositMarketTickets)
        m_parts.SendDepositMarketTickets(deposit);
    if (m_parts.PrintDepositReceipt) {
        try {
            m_parts.PrintDepositReceipt(deposit);
        } catch (const std::exception &e) {
            core::LogError(std::string("打印存款凭证失败：") + e.what());
        }
    }
}

} // namespace checkout
