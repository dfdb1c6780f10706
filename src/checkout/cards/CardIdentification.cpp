#include "checkout/cards/CardIdentification.h"
#include "checkout/cards/GiftCardInputModel.h"

#include "config/PosConfig.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "model/cards.h"
#include "model/sales.h"
#include "paramdocs/states/DocStates.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

using C = IdentifyCheck;

std::vector<CardIdentifyPolicy> MakePolicies()
{
    CardIdentifyPolicy settlement;
    settlement.Caller = CardIdentifyCaller::Settlement;
    settlement.NoUserText = "当前消费卡用户不存在，请确认是否为合法消费卡用户!";
    settlement.State2FormerMedium = kMediumChip;
    settlement.ServerChecks = {C::UserState,
                               C::Storage,
                               C::TypeEnabled,
                               C::NoUser,
                               C::Branch,
                               C::StateInitEnabled,
                               C::Locked,
                               C::SameCard,
                               C::EntryCard};
    settlement.ReaderChecks = {C::PrintedNum,
                               C::TypeEnabled,
                               C::SameBook,
                               C::LoadCardUser,
                               C::CardDeadline,
                               C::ResetInputKind,
                               C::Memcache,
                               C::CloudCheck,
                               C::NoUser,
                               C::Branch,
                               C::StateInitEnabled,
                               C::Locked,
                               C::SameCard,
                               C::Totals,
                               C::EntryCard};

    CardIdentifyPolicy dialog;
    dialog.Caller = CardIdentifyCaller::PaymentDialog;
    dialog.OnlineCheck = false;
    dialog.CheckNumberAndLog = false;
    dialog.PaymentBoxOnCancel = false;
    dialog.NoUserText = "当前消费卡用户不存在，请确认是否为合法消费卡用户！";
    dialog.ReaderErrorAsTip = true;
    dialog.ReaderBeeps = true;
    dialog.ReaderLogs = false;
    dialog.OnlineSwitchAsksPrintedNum = false;
    dialog.SwitchLogs = false;
    dialog.ServerChecks = {C::UserState,
                           C::Storage,
                           C::TypeEnabled,
                           C::OncePerOrder,
                           C::NoUser,
                           C::UserDeadline,
                           C::StateInitEnabled,
                           C::Locked,
                           C::Branch,
                           C::StateExactly3,
                           C::EntryCard};
    dialog.ReaderChecks = {C::PrintedNum,
                           C::SameBook,
                           C::TypeEnabled,
                           C::OncePerOrder,
                           C::LoadCardUser,
                           C::CardDeadline,
                           C::NoUser,
                           C::StateInitEnabled,
                           C::Locked,
                           C::SameCard,
                           C::Branch,
                           C::Memcache,
                           C::CloudCheck,
                           C::ChipState2,
                           C::EntryCard};

    CardIdentifyPolicy wallet = dialog;
    wallet.Caller = CardIdentifyCaller::ChangeWallet;
    wallet.OrderCardFirst = true;
    wallet.ReadByPrintedNum = true;
    wallet.GiftCardCodes = false;
    wallet.State8CardNumbers = true;
    wallet.State2Switches = false;
    wallet.ServerChecks = {C::UserState,
                           C::NoUser,
                           C::UserDeadline,
                           C::StateInitEnabled,
                           C::Locked,
                           C::Branch,
                           C::StateExactly3};
    wallet.ReaderChecks = {C::SameBook,
                           C::CardDeadline,
                           C::LoadCardUser,
                           C::NoUser,
                           C::StateInitEnabled,
                           C::Locked,
                           C::SameCard,
                           C::Branch,
                           C::RemoteCloudCheck,
                           C::ChipState2};
    return {settlement, dialog, wallet};
}

int StateCode(const model::TCardUser &card)
{
    return params::CardUserStateCode(card);
}

std::string StateName(const model::TCardUser &card)
{
    return params::CardUserStateName(card);
}

double BalanceOf(const model::TCardUser &card)
{
    const model::TCardBalance *balance = card.PeekCardBalance();
    return balance ? balance->CardBalanceMoney : 0;
}

//! The end of the deadline day lies before now.
bool PastDeadline(core::TDateTime deadline, core::TDateTime now)
{
    if (deadline.Value() <= 0)
        return false;
    const core::TDateTime end(core::DateOf(deadline).Value() + 1 - 1.0 / 86400000.0);
    return end < now;
}

std::string Masked(const std::string &number)
{
    return core::MaskPaymentCode(number);
}

//! The text of a reader failure, with the error's class where the policy shows it.
std::string ReaderErrorText(const CardIdentifyPolicy &policy, const std::exception &error)
{
    if (!policy.ReaderErrorAsTip)
        return "读卡失败，请检查卡片是否放置正确！";
    const auto *own = dynamic_cast<const core::Exception *>(&error);
    return std::string("请将卡片放到读写器上！\r\n") + (own ? own->ClassName() : "Exception")
           + error.what();
}

class Identification
{
public:
    Identification(const CardIdentifyPolicy &policy,
                   const CardIdentifyParts &parts,
                   model::TPosOrder &order)
        : m_policy(policy)
        , m_parts(parts)
        , m_reads(parts.Reads.Filled())
        , m_order(order)
    {}

    CardIdentified Run(const std::string &medium, const std::string &printedNum, int cardUserNum);

private:
    void Say(const std::string &text) { m_parts.Prompt.message(text); }
    bool Stop(const std::string &text = {})
    {
        if (!text.empty())
            Say(text);
        m_result.Outcome = IdentifyOutcome::Stopped;
        return false;
    }
    bool HandOver(int result)
    {
        m_result.Outcome = IdentifyOutcome::HandedOver;
        m_result.HandedOverResult = result;
        return false;
    }
    bool
    Restart(const std::string &printedNum, int cardUserNum, const char *before, const char *after)
    {
        if (!m_parts.Restart)
            return Stop();
        if (m_policy.SwitchLogs && before)
            core::LogInfo(std::string(before) + Masked(printedNum));
        const int result = m_parts.Restart(kMediumElectronic, printedNum, cardUserNum);
        if (m_policy.SwitchLogs && after)
            core::LogInfo(std::string(after) + Masked(printedNum));
        return HandOver(result);
    }
    CardInputKind LastInputKind() const
    {
        return m_parts.Ports.LastCardInputKind ? m_parts.Ports.LastCardInputKind()
                                               : CardInputKind::None;
    }
    void ResetInputKind() const
    {
        if (m_parts.Ports.ResetLastCardInputKind)
            m_parts.Ports.ResetLastCardInputKind();
    }

    bool ServerPath(const std::string &printedNum, int cardUserNum);
    bool ReaderPath();
    bool Switches(const platform::TCardData &card, platform::ISmartCardService &service);
    bool RunChecks(const std::vector<IdentifyCheck> &checks);
    bool Check(IdentifyCheck check);
    void KeepServerCard();

    const CardIdentifyPolicy &m_policy;
    const CardIdentifyParts &m_parts;
    CardIdentifyReads m_reads;
    model::TPosOrder &m_order;
    CardIdentified m_result;
    //! The chip card's type while the card user is not loaded yet.
    int m_cardType = 0;
    //! The memcache copy of the chip card's card user, for the cloud check.
    std::unique_ptr<model::TCardUser> m_memcache;
};

CardIdentified
Identification::Run(const std::string &medium, const std::string &printedNum, int cardUserNum)
{
    // the wallet dialog of an order that has its card already opens on that card
    if (m_policy.OrderCardFirst && m_order.OrderCardUserNum != 0) {
        std::unique_ptr<model::TCardUser> card;
        try {
            card = m_reads.ReadCardUser(m_order.OrderCardUserNum);
        } catch (const std::exception &e) {
            m_parts.Prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            Stop();
            return std::move(m_result);
        }
        if (!card) {
            Stop(m_policy.NoUserText);
            return std::move(m_result);
        }
        m_result.WorkMedium = m_result.RecordedMedium =
            card->CardUserStorage.empty() ? kMediumMagnetic : card->CardUserStorage;
        m_result.CardUser = std::move(card);
        KeepServerCard();
        m_result.Outcome = IdentifyOutcome::Identified;
        return std::move(m_result);
    }

    if (medium.empty()) {
        m_result.WorkMedium = m_result.RecordedMedium = m_reads.ConfiguredMedium();
    } else if (medium == kMediumElectronic) {
        m_result.WorkMedium = kMediumMagnetic;
        m_result.RecordedMedium = kMediumElectronic;
    } else {
        m_result.WorkMedium = m_result.RecordedMedium = medium;
    }
    bool identified = false;
    if (m_result.WorkMedium == kMediumMagnetic)
        identified = ServerPath(printedNum, cardUserNum) && RunChecks(m_policy.ServerChecks);
    else if (m_result.WorkMedium == kMediumChip)
        identified = ReaderPath() && RunChecks(m_policy.ReaderChecks);
    if (identified)
        m_result.Outcome = IdentifyOutcome::Identified;
    else if (m_result.Outcome == IdentifyOutcome::Identified)
        m_result.Outcome = IdentifyOutcome::Stopped;
    if (m_result.Outcome != IdentifyOutcome::Identified)
        m_result.CardUser.reset();
    return std::move(m_result);
}

void Identification::KeepServerCard()
{
    const model::TCardUser &card = *m_result.CardUser;
    m_result.Balance = BalanceOf(card);
    m_result.NeverUsed = card.CardUserDepositCount == 0 && card.CardUserConsumeCount == 0;
    m_result.PhysicalNum = card.CardUserPhysicalNum;
    m_result.PrintedNum = card.CardUserPrintedNum;
    m_result.Password = card.CardUserPassword;
}

bool Identification::ServerPath(const std::string &printedNum, int cardUserNum)
{
    if (m_policy.OnlineCheck && !m_reads.CheckOnlineState(m_parts.Prompt))
        return Stop();
    std::unique_ptr<model::TCardUser> card;
    if (cardUserNum != 0 || (m_policy.ReadByPrintedNum && !printedNum.empty())) {
        try {
            card = m_policy.ReadByPrintedNum && !printedNum.empty()
                       ? m_reads.ReadByPrintedNum(printedNum, printedNum)
                       : m_reads.ReadCardUser(cardUserNum);
        } catch (const std::exception &e) {
            m_parts.Prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return Stop();
        }
        ResetInputKind();
        m_result.InputKind = CardInputKind::None;
        if (m_policy.CheckNumberAndLog) {
            std::string message;
            if (!params::CheckCardPrintedNum(card.get(), printedNum, message, m_parts.Prompt))
                return Stop(message);
            core::LogInfo("电子卡录入：" + std::to_string(cardUserNum) + " 卡号："
                          + Masked(printedNum));
        }
    } else {
        if (!m_parts.Ports.InputCardUser)
            return Stop("当前版本暂不支持会员卡录入！");
        if (!m_parts.Ports.InputCardUser(card, "会员卡消费") || !card) {
            if (m_policy.PaymentBoxOnCancel && m_parts.ReturnPaymentBox)
                m_parts.ReturnPaymentBox(m_order);
            return Stop();
        }
        m_result.InputKind = LastInputKind();
        if (m_parts.Ports.IsPayCodeWithoutCardUser
            && m_parts.Ports.IsPayCodeWithoutCardUser(*card)) {
            const std::string code = card->CardUserPrintedNum;
            card.reset();
            if (!m_policy.GiftCardCodes || !m_parts.GiftCardCode)
                return Stop();
            const std::optional<int> settled =
                m_parts.GiftCardCode(m_order, code, IsGiftCardCodeV2(code));
            if (settled)
                return HandOver(*settled);
            return Stop();
        }
        if (m_policy.CheckNumberAndLog)
            core::LogInfo("ID卡录入：" + Masked(card->CardUserPrintedNum));
    }
    m_result.CardUser = std::move(card);
    if (m_result.CardUser)
        KeepServerCard();
    return true;
}

bool Identification::ReaderPath()
{
    try {
        std::unique_ptr<platform::ISmartCardService> service = m_reads.CardService();
        if (m_policy.ReaderLogs)
            core::LogInfo("开始读卡");
        platform::TCardData card = service->ReadCardData(m_policy.ReaderBeeps);
        if (m_policy.ReaderLogs)
            core::LogInfo("完成读卡" + Masked(card.CenterData.PrintedNum));
        // a card write the cashier gave up on earlier is made before the card is used
        if (m_parts.Ports.WritePendingCardData) {
            std::string printed;
            int cardUserNum = 0;
            const int pending = m_parts.Ports.WritePendingCardData(card, printed, cardUserNum);
            if (pending < 0)
                return Stop();
            if (pending == 1) {
                m_result.CardData = card;
                return Restart(printed, cardUserNum, "开始切换电子卡消费1：", "完成切换电子卡消费1：");
            }
            if (pending == 2)
                card = service->ReadCardData(m_policy.ReaderBeeps);
        }
        m_result.CardData = card;
        if (!Switches(card, *service))
            return false;
    } catch (const std::exception &e) {
        core::LogError(std::string("读卡失败：") + e.what());
        const std::string text = ReaderErrorText(m_policy, e);
        if (m_policy.ReaderErrorAsTip)
            m_parts.Prompt.tip(text);
        else
            Say(text);
        return Stop();
    }
    const platform::TCardData &card = *m_result.CardData;
    m_cardType = card.CenterData.CardType;
    m_result.PhysicalNum = std::to_string(card.SerialNo);
    m_result.PrintedNum = card.CenterData.PrintedNum;
    m_result.Balance = card.PurseData.Balance;
    m_result.NeverUsed = card.TotalData.DepositCount == 0 && card.TotalData.ConsumeCount == 0;
    // the card's records carry no password of their own: the card user's is asked for
    m_result.InputKind = CardInputKind::Reader;
    return true;
}

//! The card states and their switches; true when the card is used as it is.
bool Identification::Switches(const platform::TCardData &card, platform::ISmartCardService &service)
{
    const TCardTenderPorts &ports = m_parts.Ports;
    const int state = card.IssueData.State;
    const std::string book = std::to_string(card.CenterData.BookCode);
    auto printedNumOf = [&](const platform::TCenterData &centre, std::string &printed) {
        printed = centre.PrintedNum;
        return !ports.GetCardPrintedNum || ports.GetCardPrintedNum(centre, printed);
    };
    if (state == platform::cardstate::ECard) {
        if (m_policy.State8CardNumbers)
            return Restart(
                card.CenterData.PrintedNum, card.CenterData.CardUserNum, nullptr, nullptr);
        std::string printed;
        int cardUserNum = card.CenterData.CardUserNum;
        if (ports.IsOriginalSystemCard && ports.IsOriginalSystemCard(book)) {
            if (!ports.SwitchOriginalMemberCard
                || !ports.SwitchOriginalMemberCard(card, printed, cardUserNum, kMediumElectronic))
                return Stop();
            return Restart(printed, cardUserNum, "开始切换电子卡消费1：", "完成切换电子卡消费1：");
        }
        if (!printedNumOf(card.CenterData, printed))
            return Stop();
        return Restart(printed, cardUserNum, "开始电子卡消费：", "完成电子卡消费：");
    }
    if (state != platform::cardstate::Issued)
        return Stop(
            core::Format("消费卡处于[%s]状态，不能继续操作", platform::CardStateName(state)));
    if (!m_policy.State2Switches)
        return true;
    if (ports.IsOriginalSystemCard && ports.IsOriginalSystemCard(book)) {
        std::string printed;
        int cardUserNum = card.CenterData.CardUserNum;
        if (!ports.SwitchOriginalMemberCard
            || !ports.SwitchOriginalMemberCard(
                card, printed, cardUserNum, m_policy.State2FormerMedium))
            return Stop();
        return Restart(printed, cardUserNum, "开始切换电子卡消费1：", "完成切换电子卡消费1：");
    }
    std::string completed;
    if (ports.CompleteElectronicCardSwitch && ports.CompleteElectronicCardSwitch(card, completed))
        return Restart(completed,
                       card.CenterData.CardUserNum,
                       "开始切换电子卡消费1：",
                       "完成切换电子卡消费1：");
    if (m_reads.EnableIcOnline() && ports.SwitchIcCardToElectronicCard
        && ports.SwitchIcCardToElectronicCard(false)) {
        const platform::TCardData again = service.ReadCardData(m_policy.ReaderBeeps);
        m_result.CardData = again;
        if (again.IssueData.State == platform::cardstate::ECard) {
            std::string printed = again.CenterData.PrintedNum;
            if (m_policy.OnlineSwitchAsksPrintedNum && !printedNumOf(again.CenterData, printed))
                return Stop();
            return Restart(printed,
                           again.CenterData.CardUserNum,
                           "开始切换电子卡消费：",
                           "完成切换电子卡消费：");
        }
    }
    return true;
}

bool Identification::RunChecks(const std::vector<IdentifyCheck> &checks)
{
    for (IdentifyCheck check : checks)
        if (!Check(check))
            return false;
    return true;
}

bool Identification::Check(IdentifyCheck check)
{
    model::TCardUser *card = m_result.CardUser.get();
    const platform::TCardData *chip = m_result.CardData ? &*m_result.CardData : nullptr;
    const auto parameter = params::GetCardParameter();
    switch (check) {
    case C::UserState: {
        std::string message;
        if (!params::CheckCardUserState(card, "消费", message))
            return Stop(message);
        return true;
    }
    case C::Storage:
        if (card && card->CardUserStorage == kMediumChip) {
            if (LastInputKind() == CardInputKind::Reader && m_parts.Restart)
                return HandOver(m_parts.Restart(kMediumChip, {}, 0));
            return Stop("当前会员卡为IC卡， 请重新读取卡消费处理！");
        }
        return true;
    case C::TypeEnabled:
        if (!params::IsCardTypeEnabled(card ? card->CardUserCardType : m_cardType))
            return Stop("当前会员卡类型未启用！");
        return true;
    case C::OncePerOrder:
        if (OrderHasCardPayment(m_order, m_result.PrintedNum))
            return Stop(core::Format("卡号[%s]支付只能输入一次！", m_result.PrintedNum));
        return true;
    case C::PrintedNum: {
        if (!chip)
            return true;
        std::string printed = chip->CenterData.PrintedNum;
        if (m_parts.Ports.GetCardPrintedNum
            && !m_parts.Ports.GetCardPrintedNum(chip->CenterData, printed))
            return Stop();
        m_result.PrintedNum = printed;
        return true;
    }
    case C::SameBook:
        if (chip
            && !core::IsSameSystemBook(std::to_string(chip->CenterData.BookCode),
                                       m_reads.BookCode()))
            return Stop(core::Format("会员卡号[%s]为非本帐套发售的卡号，不允许使用！",
                                     m_result.PrintedNum));
        return true;
    case C::LoadCardUser:
        if (!chip)
            return true;
        m_result.CardUser = m_reads.LoadCardUser(
            chip->CenterData.CardUserNum, m_result.PrintedNum, m_result.PhysicalNum);
        if (model::TCardUser *loaded = m_result.CardUser.get()) {
            loaded->CardUserDeadline = chip->IssueData.Deadline;
            loaded->CardUserCardType = chip->CenterData.CardType;
            loaded->CardUserEnrollShop = chip->IssueData.BranchNum;
            loaded->CardUserBirth = chip->CustData.Birth;
            loaded->CardUserCustName = chip->CustData.CustName;
            loaded->CardUserPhone = chip->CustData.Phone;
            m_result.Password = loaded->CardUserPassword;
        }
        return true;
    case C::CardDeadline:
        if (chip && params::IsCardTypeWithDeadline(chip->CenterData.CardType)
            && PastDeadline(chip->IssueData.Deadline, m_reads.Now()))
            return Stop("当前消费卡用户已过有效期，不能继续使用！");
        return true;
    case C::UserDeadline:
        if (card && params::IsCardTypeWithDeadline(card->CardUserCardType)
            && PastDeadline(card->CardUserDeadline, m_reads.Now()))
            return Stop("当前消费卡用户已过有效期，不能继续使用！");
        return true;
    case C::ResetInputKind:
        ResetInputKind();
        return true;
    case C::Memcache:
        if (chip) {
            std::unique_ptr<model::TCardUser> copy =
                m_reads.ReadMemcache(chip->CenterData.CardUserNum);
            if (copy && card)
                card->CardUserOpenId = copy->CardUserOpenId;
            m_memcache = std::move(copy);
        }
        return true;
    case C::CloudCheck:
        if (chip && !m_reads.CloudCheck(std::move(m_memcache), *chip, m_parts.Prompt))
            return Stop();
        if (chip && m_policy.ReaderLogs) {
            core::LogInfo("IC卡消费：" + Masked(m_result.PrintedNum));
            core::LogInfo("完成校验卡");
        }
        return true;
    case C::RemoteCloudCheck: {
        if (!chip || !card)
            return true;
        std::unique_ptr<model::TCardUser> server;
        try {
            server = m_reads.ReadCardUser(card->CardUserNum);
        } catch (const std::exception &e) {
            m_parts.Prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return Stop();
        }
        if (!server || !m_reads.CloudCheck(model::CloneOf(*server), *chip, m_parts.Prompt))
            return Stop();
        // the change wallet's balance is the server's
        if (const model::TCardBalance *balance = server->PeekCardBalance())
            card->GetCardBalance()->CardChangeMoney = balance->CardChangeMoney;
        return true;
    }
    case C::ChipState2:
        if (chip && chip->IssueData.State != platform::cardstate::Issued)
            return Stop(core::Format("当前消费卡处于[%s]状态，不能消费。",
                                     platform::CardStateName(chip->IssueData.State)));
        return true;
    case C::NoUser:
        if (!card)
            return Stop(m_policy.NoUserText);
        return true;
    case C::Branch:
        if (!params::IsCardUsableInBranch(card->CardUserEnrollShop, card->CardUserCardType))
            return Stop("当前消费卡不允许在本店使用！");
        return true;
    case C::StateInitEnabled:
        if (StateCode(*card) != paramdocs::CardStateInitOrEnabled()->Code)
            return Stop(core::Format("当前消费卡状态为[%s]，不能消费！", StateName(*card)));
        return true;
    case C::StateExactly3:
        if (StateCode(*card) != 3)
            return Stop(core::Format("当前消费卡处于[%s]状态，不能消费。", StateName(*card)));
        return true;
    case C::Locked:
        if (card->CardUserLocked)
            return Stop(core::Format("消费卡[%s]存在异常意外:[此卡已被中心锁定]",
                                     card->CardUserPrintedNum));
        return true;
    case C::SameCard:
        if (m_result.PrintedNum != card->CardUserPrintedNum
            || m_result.PhysicalNum != card->CardUserPhysicalNum)
            return Stop("该用户已换新卡，旧卡不允许使用！");
        return true;
    case C::Totals:
        if (chip
            && std::fabs(chip->PurseData.TotalDeposit - chip->PurseData.TotalConsume
                         - chip->PurseData.Balance)
                   > 0.01 + 1e-9) {
            if (m_parts.Prompt.confirm(
                    "会员卡内存款金额和消费金额的差额和卡内余额不一致，是否修复？")
                && m_parts.Ports.RepairIcCardTotals)
                m_parts.Ports.RepairIcCardTotals(*chip);
            return Stop();
        }
        return true;
    case C::EntryCard:
        if (parameter && parameter->EntryCardIsTheSettlementCard && m_order.OrderCardUserNum != 0
            && m_order.OrderCardUserNum != card->CardUserNum)
            return Stop(core::Format(
                "当前账单录入卡[%s],消费卡[%s], 录入卡跟消费卡必须一致，才能消费使用！",
                m_order.OrderPrintedNum,
                m_result.PrintedNum));
        return true;
    }
    return true;
}

} // namespace

const CardIdentifyPolicy &CardIdentifyPolicyOf(CardIdentifyCaller caller)
{
    static const std::vector<CardIdentifyPolicy> policies = MakePolicies();
    return policies[static_cast<std::size_t>(caller)];
}

CardIdentifyReads CardIdentifyReads::Filled() const
{
    CardIdentifyReads reads = *this;
    if (!reads.ConfiguredMedium)
        reads.ConfiguredMedium = [] {
            const auto pos = params::HasSession() ? params::Session().PosConfig() : nullptr;
            return std::string(pos && pos->Reader.CardType == "0000" ? kMediumMagnetic
                                                                     : kMediumChip);
        };
    if (!reads.CheckOnlineState)
        reads.CheckOnlineState = [](core::IPrompt &prompt) {
            if (params::HasSession() && params::Session().IsLocalDataMode()
                && !params::Session().IsOnline()) {
                prompt.message("系统当前状态为[脱机]无法操作此功能，请稍候再试！");
                return false;
            }
            return true;
        };
    if (!reads.ReadCardUser)
        reads.ReadCardUser = [](int cardUserNum) {
            return params::RemoteReadCardUser(cardUserNum, "");
        };
    if (!reads.ReadByPrintedNum)
        reads.ReadByPrintedNum = [](const std::string &printedNum, const std::string &physicalNum) {
            return params::ReadCardUserByPrintedNum(printedNum, physicalNum, "");
        };
    if (!reads.LoadCardUser)
        reads.LoadCardUser =
            [](int cardUserNum, const std::string &printedNum, const std::string &physicalNum) {
                return localdb::CreateCardUserService(false)->LoadCardUser(
                    cardUserNum, printedNum, physicalNum);
            };
    if (!reads.ReadMemcache)
        reads.ReadMemcache = [](int cardUserNum) {
            return params::RemoteReadMemcacheCardUser(cardUserNum);
        };
    if (!reads.CardService)
        reads.CardService = [] { return platform::CardServiceFactory().CreateCardService(); };
    if (!reads.EnableIcOnline)
        reads.EnableIcOnline = [] {
            return params::HasSession() && params::Session().CachedLists()
                   && params::Session().CachedLists()->GetEnableIcOnline();
        };
    if (!reads.CloudCheck)
        reads.CloudCheck = [](std::unique_ptr<model::TCardUser> card,
                              const platform::TCardData &onCard,
                              core::IPrompt &prompt) {
            return params::CloudCheckCardUser(
                std::move(card), platform::IcCardDataOf(onCard), prompt);
        };
    if (!reads.BookCode)
        reads.BookCode = [] {
            return params::HasSession() ? params::Session().BookCode() : std::string();
        };
    if (!reads.Now)
        reads.Now = [] { return params::HasSession() ? params::Session().Now() : core::Now(); };
    return reads;
}

CardIdentified IdentifyCard(const CardIdentifyPolicy &policy,
                            const CardIdentifyParts &parts,
                            model::TPosOrder &order,
                            const std::string &medium,
                            const std::string &printedNum,
                            int cardUserNum)
{
    return Identification(policy, parts, order).Run(medium, printedNum, cardUserNum);
}

bool OrderHasCardPayment(const model::TPosOrder &order, const std::string &printedNum)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &payment = *(*payments)[i];
        if (payment.PaymentPayBy == "储值卡" && payment.PaymentBillNo == printedNum)
            return true;
    }
    return false;
}

} // namespace checkout
