#include "cards/points/PointsToDepositModel.h"

#include "cards/iccard/PendingDepositWrites.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardRemote.h"
#include "params/members/StoredValueSave.h"
#include "platform/Sleeper.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <cmath>
#include <typeinfo>

namespace cards {

namespace {

constexpr const char *kNoRule = "当前没有设置兑换规则！";
constexpr const char *kReadFailed = "读卡失败，请检查卡片是否放置正确！";
constexpr const char *kCardSwapped = "积分转储值过程中，请勿换卡！";

std::string ClassOf(const std::exception &e)
{
    return core::ErrorClassName(e);
}

//! The card password rule: asked when the rule wants it, the card has one and the member was
//! not found by a customer payment code. False when the entry failed or was cancelled.
bool PasswordPasses(const model::TPointDepositRule &rule, const std::string &password,
                    const PointToDepositOpenPorts &ports)
{
    if (!rule.CheckPsw || password.empty() || password == "0" || ports.LastInputWasPayCode)
        return true;
    return ports.VerifyPassword && ports.VerifyPassword(password);
}

//! The member of the card, or null with the refusal shown.
std::unique_ptr<model::TCustomerDTO> MemberOf(int cardUserNum, const std::string &printedNum,
                                              const PointToDepositOpenPorts &ports)
{
    std::unique_ptr<model::TCustomerDTO> member = ports.ReadMember(cardUserNum);
    if (!member) {
        ports.Prompt->message(core::Format("会员卡号[%s]没有身份，无法使用！", printedNum));
        return nullptr;
    }
    if (member->Level == 0) {
        ports.Prompt->message("当前会员卡未设置等级，无法录入！");
        return nullptr;
    }
    return member;
}

std::unique_ptr<model::TCardDeposit> CopyDeposit(const model::TCardDeposit &deposit)
{
    auto copy = std::make_unique<model::TCardDeposit>();
    copy->Assign(&deposit);
    return copy;
}

std::string PointMemo(double money)
{
    return "积分转储值,存入金额[" + core::FloatToStr(money) + "]元";
}

//! Sends the point movement of the entry (its first record), journaled in flight before it goes,
//! and leaves the entry as the answer says: proven at the centre, it goes; proven never sent, it
//! stays numbered for the login to send under the same number; refused, or not learnt, it stays
//! open for a person (the centre answers no read of a movement: sent again, it could take the
//! points twice). `failure` the cashier's words of a refusal. A resolver's entry done is left to
//! the resolve, which removes what it settles.
services::TPeerOutcome SendMovement(params::TMoneyEntry &entry, const params::TMoneyJournal *journal,
                                    const std::function<void(const model::TClientPoint &)> &send,
                                    std::string &failure, bool removeWhenDone = true)
{
    const auto *movement = entry.RecordAs<model::TClientPoint>(0);
    const auto *point = entry.RecordAs<model::TConsumePoint>(1);
    if (!movement || !send)
        return services::TPeerOutcome::Unknown("积分变动记录不完整");
    const double points = point ? point->ConsumePointPoint : 0;
    services::TPeerOutcome outcome = services::TPeerOutcome::Done({entry.DocumentNum, points, {}});
    try {
        if (journal)
            journal->Mark(entry, params::TMoneyStage::InFlight);
        else
            entry.Stage = params::TMoneyStage::InFlight;
    } catch (const std::exception &e) {
        // nothing goes out that the journal could not keep as going out
        core::LogError(core::Format("积分转储值[%s]积分变动日志写入失败，未上传：%s", entry.DocumentNum, e.what()));
        return services::TPeerOutcome::NotSentRefusal(e.what());
    }
    try {
        send(*movement);
    } catch (const std::exception &e) {
        outcome = services::TPeerOutcome::OfFailure(e);
        failure = services::CashierFailureText(e);
        core::LogError("积分转储值积分变动上传失败" + ClassOf(e) + ":" + e.what());
    }
    try {
        if (outcome.IsDone()) {
            if (journal && removeWhenDone)
                journal->Remove(entry);
        } else if (outcome.NeverSent()) {
            if (journal)
                journal->Mark(entry, params::TMoneyStage::Numbered);
        } else {
            // a refusal nothing can read back proves nothing either way: as one not learnt
            entry.Stage = params::TMoneyStage::Unknown;
            if (journal)
                params::NoteCheckedByHand(entry, *journal,
                                          (outcome.IsRefused() ? "会员中心拒绝积分变动：" : "会员中心积分变动结果未知：")
                                              + (outcome.Reason.empty() ? failure : outcome.Reason));
        }
    } catch (const std::exception &e) {
        // the entry stays in flight: the login names it for a person
        core::LogError(core::Format("积分转储值[%s]积分变动日志写入失败：%s", entry.DocumentNum, e.what()));
    }
    if (outcome.IsDone())
        core::LogInfo(core::Format("积分转储值[%s]积分变动已上传：积分[%.0f]", entry.DocumentNum, points));
    return outcome;
}

} // namespace

std::string PointToDepositCard::PrintedNum() const
{
    if (CardData)
        return CardData->CenterData.PrintedNum;
    return CardUser ? CardUser->CardUserPrintedNum : std::string();
}

std::unique_ptr<PointToDepositCard> OpenPointToDeposit(std::string medium, const std::string &printedNum,
                                                       const std::string &physicalNum,
                                                       const PointToDepositOpenPorts &ports)
{
    core::IPrompt &prompt = *ports.Prompt;
    if (medium.empty())
        medium = ports.DefaultMedium;
    if (medium == "电子卡")
        medium = "磁条卡";
    std::unique_ptr<model::TPointDepositRule> rule = ports.ReadRule ? ports.ReadRule() : nullptr;
    if (!rule || rule->PointValue == 0 || std::fabs(rule->MoneyValue) <= 1e-12) {
        prompt.message(kNoRule);
        return nullptr;
    }
    auto card = std::make_unique<PointToDepositCard>();
    card->Medium = medium;
    if (medium == "磁条卡") {
        std::unique_ptr<model::TCardUser> user;
        if (!printedNum.empty() && !physicalNum.empty()) {
            try {
                user = ports.ReadCardUser(printedNum, physicalNum);
            } catch (const std::exception &e) {
                prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
                return nullptr;
            }
        } else if (!ports.InputCardUser || !ports.InputCardUser(user)) {
            return nullptr;
        }
        if (!user)
            return nullptr;
        if (const std::string refusal = ports.CheckState(*user); !refusal.empty()) {
            prompt.message(refusal);
            return nullptr;
        }
        if (user->CardUserStorage != "电子卡") {
            prompt.message("当前会员卡非电子卡，必须使用实体卡操作！");
            return nullptr;
        }
        if (!ports.CardTypeEnabled(user->CardUserCardType)) {
            prompt.message(iccardtexts::kTypeDisabled);
            return nullptr;
        }
        if (!PasswordPasses(*rule, user->CardUserPassword, ports))
            return nullptr;
        card->Member = MemberOf(user->CardUserNum, user->CardUserPrintedNum, ports);
        if (!card->Member)
            return nullptr;
        card->CardUser = std::move(user);
        card->Rule = std::move(rule);
        return card;
    }
    if (medium != "IC卡")
        return nullptr;

    const PointIcRead read = ReadPointIcCard(ports.ReadIcCard, ports.WritePending, prompt);
    if (read.What == PointIcRead::Next::Stop)
        return nullptr;
    if (read.What == PointIcRead::Next::ReopenElectronic)
        return OpenPointToDeposit("电子卡", read.PrintedNum, read.PrintedNum, ports);
    const platform::TCardData &data = read.Card;
    if (!ports.CardTypeEnabled(data.CenterData.CardType)) {
        prompt.message(iccardtexts::kTypeDisabled);
        return nullptr;
    }
    if (std::to_string(data.CenterData.BookCode) != ports.BookCode) {
        prompt.message(core::Format("会员卡号[%s]为非本帐套发售的卡号，不允许使用！", data.CenterData.PrintedNum));
        return nullptr;
    }
    if (!PasswordPasses(*rule, ports.IcCardPassword ? ports.IcCardPassword(data) : std::string(), ports))
        return nullptr;
    card->Member = MemberOf(data.CenterData.CardUserNum, data.CenterData.PrintedNum, ports);
    if (!card->Member)
        return nullptr;
    card->CardData = data;
    card->Rule = std::move(rule);
    return card;
}

// --- the screen -----------------------------------------------------------------------------

PointsToDepositModel::PointsToDepositModel(PointToDepositCard card, PointToDepositTill till, PointToDepositPorts ports)
    : m_card(std::move(card))
    , m_till(std::move(till))
    , m_ports(std::move(ports))
{
    m_available = m_card.Member->Point;
    SetPoints(static_cast<double>((m_available / m_card.Rule->PointValue) * m_card.Rule->PointValue));
}

std::string PointsToDepositModel::HolderName() const
{
    return m_card.Member->Name;
}

std::string PointsToDepositModel::IdType() const
{
    return m_card.Member->CertificateType;
}

std::string PointsToDepositModel::IdNumber() const
{
    return m_card.Member->CertificateId;
}

std::string PointsToDepositModel::RuleText() const
{
    return "积分每" + std::to_string(m_card.Rule->PointValue) + "分，换储值金额" +
           core::FloatToStr(m_card.Rule->MoneyValue) + "元";
}

std::string PointsToDepositModel::DepositText() const
{
    return core::FormatFloat("0.##", m_deposit);
}

void PointsToDepositModel::SetPoints(double points)
{
    m_points = std::round(points);
    // whole steps only, truncated toward zero as a reversal is
    const long long steps = static_cast<long long>(m_points) / m_card.Rule->PointValue;
    m_deposit = static_cast<double>(steps) * m_card.Rule->MoneyValue;
}

bool PointsToDepositModel::InputPoints()
{
    const std::optional<double> entered = m_ports.Prompt->inputWholeNumber(m_points, "");
    if (!entered)
        return false;
    SetPoints(*entered);
    return true;
}

bool PointsToDepositModel::Checks()
{
    core::IPrompt &prompt = *m_ports.Prompt;
    const PointCardFacts facts = CardFacts();
    PointCardCheckPorts checks;
    checks.Prompt = m_ports.Prompt;
    checks.Clock = m_ports.Clock;
    checks.LoadCardUser = m_ports.LoadCardUser;
    if (!CheckPointCard(facts, m_card.Ic() ? nullptr : m_card.CardUser.get(), checks))
        return false;

    const int step = m_card.Rule->PointValue;
    const long long points = static_cast<long long>(m_points);
    if (points == 0) {
        prompt.message("兑换积分数为零，输入有误！");
        return false;
    }
    if (points % step != 0) {
        prompt.message(core::Format("兑换积分必须为[%d]的整数倍！", step));
        return false;
    }
    if (points > m_available) {
        prompt.message("[兑换积分]大于[可用积分]，不能操作！");
        return false;
    }
    if (points < 0 && !prompt.confirm("如果[兑换积分]小于0，系统将对消费卡做积分反消费操作！是否继续？"))
        return false;

    try {
        if (!m_ports.CheckDayLimit(std::to_string(m_card.Member->CustomerId), m_deposit)) {
            prompt.message("当日积分转储值已达到上限，请明天再进行操作！");
            return false;
        }
    } catch (const std::exception &e) {
        core::LogError("校验商户积分转储值日上限失败" + ClassOf(e) + ":" + e.what());
        prompt.systemBox("错误", core::Format("校验上限失败:%s", e.what()), core::SystemIcon::Error);
        return false;
    }
    return true;
}

PointCardFacts PointsToDepositModel::CardFacts() const
{
    return m_card.Ic() ? PointCardFactsOf(*m_card.CardData) : PointCardFactsOf(*m_card.CardUser);
}

std::unique_ptr<model::TConsumePoint> PointsToDepositModel::PointRecord() const
{
    auto p = std::make_unique<model::TConsumePoint>();
    p->SystemBookCode = m_till.BookCode;
    p->BranchNum = m_till.BranchNum;
    p->ConsumePointBranchName = m_till.BranchName;
    const PointCardFacts card = CardFacts();
    p->ConsumePointCustNum = card.CardUserNum;
    p->ConsumePointPrintedNum = card.PrintedNum;
    p->ConsumePointPhysicalNum = card.PhysicalNum;
    p->ConsumePointCustName = card.CustName;
    p->ConsumePointCardType = card.CardType;
    p->ConsumePointBalance = m_available;
    p->ConsumePointPoint = m_points;
    p->ConsumePointMoney = m_deposit;
    p->ConsumePointOperator = m_till.Operator;
    p->ShiftTableNum = m_till.ShiftTableNum;
    p->ShiftTableBizday = m_till.ShiftTableBizday;
    p->ConsumePointMemo = PointMemo(m_deposit);
    p->ConsumePointType = kPointToDepositType;
    p->ConsumePointDate = m_ports.Clock->Now();
    p->CustomerId = std::to_string(m_card.Member->CustomerId);
    if (!m_card.Member->Phone.empty())
        p->CustomerPhone = m_card.Member->Phone;
    return p;
}

std::unique_ptr<model::TCardDeposit> PointsToDepositModel::DepositRecord() const
{
    auto d = std::make_unique<model::TCardDeposit>();
    d->SystemBookCode = m_till.BookCode;
    d->BranchNum = m_till.BranchNum;
    d->DepositBranchName = m_till.BranchName;
    d->DepositOperator = m_till.Operator;
    d->ShiftTableNum = m_till.ShiftTableNum;
    d->ShiftTableBizday = m_till.ShiftTableBizday;
    const PointCardFacts card = CardFacts();
    d->DepositCustNum = card.CardUserNum;
    d->DepositPrintedNum = card.PrintedNum;
    d->DepositPhysicalNum = card.PhysicalNum;
    d->DepositCardType = card.CardType;
    d->DepositCustName = card.CustName;
    if (m_card.Ic()) {
        const platform::TCardData &data = *m_card.CardData;
        d->DepositCount = data.TotalData.DepositCount + 1;
        d->DepositBalance = data.PurseData.Balance;
        d->CardUserPhone = data.CustData.Phone;
        d->DepositCategory = 3;
    } else {
        const model::TCardUser &user = *m_card.CardUser;
        d->DepositCount = user.CardUserDepositCount + 1;
        const model::TCardBalance *balance = user.PeekCardBalance();
        d->DepositBalance = balance ? balance->CardBalanceMoney : 0;
        d->DepositPresentBalance = balance ? balance->CardBalancePresentMoney : 0;
        d->CardUserPhone = user.CardUserPhone;
        d->DepositCategory = 1;
    }
    const model::TCustomerDTO &member = *m_card.Member;
    if (!member.Name.empty())
        d->DepositCustName = member.Name;
    d->DepositMoney = m_deposit;
    // a bonus balance is stored value the customer did not pay in
    d->DepositCash = m_card.Rule->RedemptionBalanceType == "BONUS" ? 0 : m_deposit;
    d->DepositInvoice = 0;
    d->DepositMemo = kPointToDepositType;
    d->DepositPaymentTypeName = "积分";
    d->DepositPaymentType = 0;
    d->DepositType = m_points < 0 ? "反存款" : "存款";
    d->DepositMachine = m_till.MachineId;
    d->DepositOpenId = m_till.DepositOpenId;
    d->DepositOperatePhone = d->CardUserPhone;
    if (!member.Phone.empty()) {
        d->CardUserPhone = member.Phone;
        d->DepositOperatePhone = member.Phone;
    }
    d->CustomerId = std::to_string(member.CustomerId);
    d->DepositDate = m_ports.Clock->Now();
    return d;
}

bool PointsToDepositModel::Exchange()
{
    if (m_busy || !m_enabled)
        return false;
    if (m_ports.CheckOnline && !m_ports.CheckOnline())
        return false;
    const PointBusyScope busy(m_busy);
    if (!Checks())
        return false;

    // from here on the conversion is one-way on this screen
    m_enabled = false;
    std::unique_ptr<model::TConsumePoint> point = PointRecord();
    std::unique_ptr<model::TCardDeposit> deposit = DepositRecord();
    try {
        // the deposit's own number keys its journal entry and its read-back
        deposit->DepositFid = "A" + m_ports.NextDepositFid();
    } catch (const std::exception &e) {
        core::LogError("生成存款单据号失败" + ClassOf(e) + ":" + e.what());
        m_ports.Prompt->systemBox("错误", core::Format("生成存款单据号失败！:%s", e.what()), core::SystemIcon::Error);
        m_enabled = true;
        return false;
    }
    const bool done = m_card.Ic() ? RunIc(*point, *deposit) : RunTyped(*point, *deposit);
    if (!done)
        return false;
    PrintVoucher(*point);
    return true;
}

void PointsToDepositModel::OpenEntry(const model::TConsumePoint &point, const model::TCardDeposit &deposit)
{
    m_entry = std::make_unique<params::TMoneyEntry>();
    m_entry->Kind = kPointToDepositJournal;
    m_entry->DocumentNum = deposit.DepositFid;
    m_entry->CardUserNum = deposit.DepositCustNum;
    if (m_card.Ic())
        m_entry->CardSerial = std::to_string(m_card.CardData->SerialNo);
    m_entry->Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_ports.Clock->Now());
    m_entry->Records.push_back(CopyDeposit(deposit));
    auto copy = std::make_unique<model::TConsumePoint>();
    copy->Assign(&point);
    m_entry->Records.push_back(std::move(copy));
    if (m_ports.Journal)
        m_ports.Journal->Write(*m_entry);
}

void PointsToDepositModel::Mark(params::TMoneyStage stage)
{
    if (!m_entry)
        return;
    m_entry->Stage = stage;
    if (m_ports.Journal)
        m_ports.Journal->Mark(*m_entry, stage);
}

void PointsToDepositModel::Note(const std::string &why)
{
    if (!m_entry || !m_ports.Journal)
        return;
    try {
        m_ports.Journal->Note(*m_entry, why);
    } catch (const std::exception &) {
        // the entry keeps its stage; the reason is in the log
    }
}

void PointsToDepositModel::CloseEntry()
{
    if (m_entry && m_ports.Journal)
        m_ports.Journal->Remove(*m_entry);
    m_entry.reset();
}

void PointsToDepositModel::ShowSaveFailure(const std::exception &e)
{
    core::LogError("积分转储值保存数据库失败" + ClassOf(e) + ":" + e.what());
    m_ports.Prompt->systemBox("错误", core::Format("保存数据库失败！:%s", services::CashierFailureText(e)), core::SystemIcon::Error);
}

bool PointsToDepositModel::RunTyped(model::TConsumePoint &point, model::TCardDeposit &deposit)
{
    if (m_till.LocalDataMode)
        deposit.DepositSynchFlag = true; // the centre has it: the upload leaves it alone
    try {
        OpenEntry(point, deposit);
        // from the first post on the centre may hold both records
        Mark(params::TMoneyStage::InFlight);
    } catch (const std::exception &e) {
        ShowSaveFailure(e);
        m_enabled = true; // nothing was sent
        return false;
    }
    platform::RealSleeper realSleeper;
    platform::ISleeper &sleeper = m_ports.Sleeper ? *m_ports.Sleeper : realSleeper;
    const params::TStoredValueTexts texts{"积分转储值远程保存失败", "远程校验积分转储值成功",
                                          "开始第[%d]次积分转储值远程保存", "第[%d]次积分转储值远程保存失败：",
                                          "第[%d]次远程校验积分转储值失败："};
    try {
        params::TStoredValueResult<model::TCardDeposit> saved;
        try {
            saved = params::SaveCardDepositWithReadBack(
                deposit,
                [&](const model::TCardDeposit &sent) {
                    m_ports.SendToCentre(point, sent);
                    return CopyDeposit(sent);
                },
                [&](const std::string &fid) { return m_ports.ReadDeposit(fid); }, sleeper, texts);
        } catch (const std::exception &) {
            // the centre refused both records: nothing is booked
            CloseEntry();
            throw;
        }
        if (!saved.Outcome.IsDone()) {
            // the centre may hold them: the journal settles it by reading the deposit back, and
            // the cashier is told which conversion waits, never the transport's words
            Note(saved.Outcome.Reason);
            core::LogError(core::Format("积分转储值[%s]结果未知：%s", deposit.DepositFid, saved.Outcome.Reason));
            m_ports.Prompt->systemBox("提示", core::Format(kPointToDepositUnknown, deposit.DepositFid, deposit.DepositMoney),
                                      core::SystemIcon::Error);
            return false;
        }
        Mark(params::TMoneyStage::Central);
        if (m_till.LocalDataMode) {
            m_ports.SaveLocalDeposit(deposit);
            Mark(params::TMoneyStage::Local);
        }
    } catch (const std::exception &e) {
        Note(e.what());
        ShowSaveFailure(e);
        return false;
    }
    CloseEntry();
    return true;
}

bool PointsToDepositModel::RunIc(model::TConsumePoint &point, model::TCardDeposit &deposit)
{
    core::IPrompt &prompt = *m_ports.Prompt;
    try {
        const std::string serial = m_ports.ReadPhysicalNum();
        if (serial != std::to_string(m_card.CardData->SerialNo))
            throw core::Exception(kCardSwapped);
        point.ConsumePointPhysicalNum = serial;
        deposit.DepositPhysicalNum = serial;
    } catch (const std::exception &e) {
        core::LogError(std::string("积分转储值读取卡号失败：") + e.what());
        prompt.message(e.what() == std::string(kCardSwapped) ? kCardSwapped : kReadFailed);
        m_enabled = true;
        return false;
    }
    std::unique_ptr<model::TClientPoint> movement;
    try {
        OpenEntry(point, deposit);
        movement = m_ports.SaveThroughPointService(point, deposit);
        // the records stand: what is left is the card, which the card's next read also writes
        params::TMoneyEntry waiting;
        waiting.Kind = params::cardop::kDeposit;
        waiting.DocumentNum = deposit.DepositFid;
        waiting.CardUserNum = deposit.DepositCustNum;
        waiting.CardSerial = m_entry->CardSerial;
        waiting.Stage = params::TMoneyStage::Local;
        waiting.Time = m_entry->Time;
        waiting.Records.push_back(CopyDeposit(deposit));
        if (m_ports.Journal) {
            m_ports.Journal->Write(waiting);
            m_ports.Journal->Remove(*m_entry);
        }
        *m_entry = std::move(waiting);
    } catch (const std::exception &e) {
        Note(e.what());
        ShowSaveFailure(e);
        return false;
    }
    if (m_till.LocalDataMode && movement) {
        movement->ClientPointMemo = PointMemo(m_deposit);
        movement->CustomerId = std::to_string(m_card.Member->CustomerId);
        SendPointMovement(*movement, point, deposit);
    }
    if (!WriteCard(deposit))
        return false;
    try {
        if (m_ports.UploadDeposit)
            m_ports.UploadDeposit(deposit);
    } catch (const std::exception &e) {
        core::LogError(std::string("积分转储值上传存款失败：") + e.what());
    }
    return true;
}

void PointsToDepositModel::SendPointMovement(const model::TClientPoint &movement, const model::TConsumePoint &point,
                                             const model::TCardDeposit &deposit)
{
    params::TMoneyEntry entry;
    entry.Kind = kPointToDepositPointsJournal;
    entry.KindText = kPointToDepositPointsKindText;
    entry.DocumentNum = deposit.DepositFid;
    entry.CardUserNum = deposit.DepositCustNum;
    entry.Peer = "member centre";
    // numbered first: a till stopped before the movement went out leaves it for the login to send
    entry.Stage = params::TMoneyStage::Numbered;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_ports.Clock->Now());
    entry.Records.push_back(model::CloneOf(movement));
    // the conversion's points and card name the entry
    entry.Records.push_back(model::CloneOf(point));
    try {
        if (m_ports.Journal)
            m_ports.Journal->Write(entry);
    } catch (const std::exception &e) {
        // nothing goes out that the journal could not keep: the till holds both records and the
        // card still gets its money, the cashier is told
        core::LogError(core::Format("积分转储值[%s]积分变动日志写入失败，未上传：%s", deposit.DepositFid, e.what()));
        ShowSaveFailure(e);
        return;
    }
    std::string failure;
    const services::TPeerOutcome outcome = SendMovement(entry, m_ports.Journal, m_ports.SaveClientPoint, failure);
    if (outcome.IsDone())
        return;
    // the till holds both records and the card gets its money all the same: the movement stays
    // open under its number, and the cashier is told which
    if (outcome.NeverSent())
        m_ports.Prompt->systemBox(
            "错误", core::Format(kPointToDepositPointsNotSent, deposit.DepositFid, point.ConsumePointPoint),
            core::SystemIcon::Error);
    else if (outcome.IsRefused())
        m_ports.Prompt->systemBox(
            "错误", core::Format(kPointToDepositPointsRefused, deposit.DepositFid, point.ConsumePointPoint, failure),
            core::SystemIcon::Error);
    else
        m_ports.Prompt->systemBox(
            "错误", core::Format(kPointToDepositPointsUnknown, deposit.DepositFid, point.ConsumePointPoint),
            core::SystemIcon::Error);
}

params::TMoneyResolution ResolvePointToDepositPoints(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                     const std::function<void(const model::TClientPoint &)> &send)
{
    if (entry.Stage == params::TMoneyStage::Numbered) {
        // it never left the till: sent now, under the same number
        std::string failure;
        const services::TPeerOutcome outcome = SendMovement(entry, &journal, send, failure, false);
        if (outcome.IsDone())
            return params::TMoneyResolution::Completed;
        return params::TMoneyResolution::Pending;
    }
    if (!params::MayHaveMoved(entry.Stage))
        return params::TMoneyResolution::Done;
    // the centre keeps nothing to read back: a person's finding answers instead. Held, the
    // movement is the centre's; not held, it is still owed and goes under its number as one that
    // never left
    switch (services::TStandInAnswer::For(services::EHeld::CannotTell)) {
    case services::EHeld::Held: return params::TMoneyResolution::Completed;
    case services::EHeld::NotHeld: {
        std::string failure;
        return SendMovement(entry, &journal, send, failure, false).IsDone() ? params::TMoneyResolution::Completed
                                                                            : params::TMoneyResolution::Pending;
    }
    case services::EHeld::CannotTell: break;
    }
    if (!params::CheckedByHand(entry))
        params::NoteCheckedByHand(entry, journal, "会员中心积分变动结果未知");
    return params::TMoneyResolution::Pending;
}

namespace {

//! A movement that never left the till is sent by the login: no finding has anything to answer.
const bool kPointToDepositNamerRegistered = [] {
    params::RegisterMoneyOpenNamer(kPointToDepositPointsJournal, [](const params::TMoneyEntry &entry) {
        params::TOpenMoneyOp op = params::MoneyOpOf(entry);
        if (entry.Stage == params::TMoneyStage::Numbered)
            op.NotForAFinding = "（尚未发送，系统将在登录时重新发送）";
        return std::vector<params::TOpenMoneyOp>{op};
    });
    return true;
}();

} // namespace

bool PointsToDepositModel::WriteCard(const model::TCardDeposit &deposit)
{
    core::IPrompt &prompt = *m_ports.Prompt;
    for (;;) {
        for (int attempt = 0; attempt < kCardWriteAttempts; ++attempt) {
            try {
                std::unique_ptr<platform::ISmartCardService> reader = m_ports.CardService();
                const platform::TCardData now = reader->ReadCardData(false);
                if (now.SerialNo != m_card.CardData->SerialNo)
                    throw core::Exception(kCardSwapped);
                switch (WhatTheCardShows(now, deposit)) {
                case CardShows::SomethingElse: throw core::Exception("卡内余额与存款记录不符");
                case CardShows::TheDeposit: break; // an earlier attempt landed after all
                case CardShows::Nothing: WriteDepositOnCard(*reader, deposit, now.IssueData.BranchNum); break;
                }
                Mark(params::TMoneyStage::Card);
                CloseEntry();
                return true;
            } catch (const std::exception &e) {
                core::LogError("消费卡保存数据库成功，但积分写卡失败：" + ClassOf(e) + e.what());
                Note(e.what());
                prompt.systemBox("错误",
                                 core::Format("消费卡保存数据库成功，但积分写卡失败,需查询确认卡内结余后作相应的修正操作！：%s",
                                              e.what()),
                                 core::SystemIcon::Error);
            }
        }
        // the journal keeps the write for the card's next read
        if (prompt.confirm(iccardtexts::kGiveUp))
            return false;
    }
}

void PointsToDepositModel::PrintVoucher(const model::TConsumePoint &point)
{
    if (!m_ports.Print)
        return;
    try {
        if (m_ports.AskBeforePrint && m_ports.AskBeforePrint()
            && !m_ports.Prompt->confirm("是否需要打印积分兑换凭证！"))
            return;
        m_ports.Print(point);
    } catch (const std::exception &e) {
        core::LogError(std::string("积分兑换凭证打印失败:") + e.what());
    }
}

params::TMoneyResolution ResolvePointToDeposit(
    params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
    const std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &sent)> &readBack,
    const std::function<void(const model::TCardDeposit &deposit)> &saveLocally)
{
    const model::TCardDeposit *deposit = entry.RecordAs<model::TCardDeposit>();
    if (!deposit) {
        params::NoteCheckedByHand(entry, journal, "卡操作日志没有单据记录");
        return params::TMoneyResolution::Pending;
    }
    const std::string what = core::Format("积分转储值[%s]", entry.DocumentNum);
    if (entry.Stage == params::TMoneyStage::Numbered) {
        core::LogInfo(what + "未发送，已取消");
        return params::TMoneyResolution::Done;
    }
    // in flight or of unknown outcome (and at Done, as an older till left a conversion sent):
    // only the centre's answer under the deposit's number settles it
    if (params::MayHaveMoved(entry.Stage) || entry.Stage == params::TMoneyStage::Done) {
        // (a manager's finding answers for a read that cannot tell: the closing by hand)
        std::string why;
        const bool findingToAnswer = services::TStandInAnswer::Answering();
        const services::EHeld held = services::ReadBack(
            [&]() -> std::optional<bool> {
                const std::unique_ptr<model::TCardDeposit> read = readBack(*deposit);
                return read && params::SameCardDeposit(read.get(), deposit);
            },
            &why);
        if (held == services::EHeld::CannotTell) {
            journal.Note(entry, why);
            core::LogError(what + "远程校验失败：" + why);
            return params::TMoneyResolution::Pending;
        }
        if (held == services::EHeld::NotHeld && findingToAnswer && !services::TStandInAnswer::Answering()) {
            // "not booked" is a manager's word: the centre keeps no undoing of a conversion under
            // its number, so only its own read of the deposit makes his word true; until it
            // answers, the conversion stays open with his finding (the member's points are never
            // taken as untouched while the centre may hold them moved)
            constexpr const char *kWaits = "已按[资金未发生]核实，待会员中心可查询确认未保存后关闭";
            journal.Note(entry, kWaits);
            core::LogWarn(what + kWaits);
            return params::TMoneyResolution::Pending;
        }
        if (held == services::EHeld::Held && findingToAnswer && !services::TStandInAnswer::Answering()) {
            // "booked" is a manager's word alike: the till records a conversion only once the
            // centre's own read shows it holds it (a conversion sent again could move the
            // member's points twice), so until it answers the conversion stays open with his
            // finding, and nothing is recorded that the centre may never have booked
            constexpr const char *kWaits = "已按[资金已发生]核实，待会员中心可查询确认已保存后完成";
            journal.Note(entry, kWaits);
            core::LogWarn(what + kWaits);
            return params::TMoneyResolution::Pending;
        }
        if (held == services::EHeld::NotHeld) {
            // the centre never booked it, and the cashier was told it failed
            core::LogInfo(what + "中心未保存，已取消");
            return params::TMoneyResolution::Done;
        }
        core::LogInfo(what + "远程已保存");
        journal.Mark(entry, params::TMoneyStage::Central);
    }
    const bool booking = entry.Stage == params::TMoneyStage::Central;
    if (booking && saveLocally) {
        try {
            model::TCardDeposit local;
            local.Assign(deposit);
            local.DepositSynchFlag = true;
            saveLocally(local);
        } catch (const std::exception &e) {
            journal.Note(entry, e.what());
            core::LogError(what + "本地补保存失败：" + e.what());
            return params::TMoneyResolution::Pending;
        }
        core::LogInfo(what + "本地补保存成功");
    }
    // the centre holds the conversion and the till's record was completed now: the cashier is
    // told the conversion was done (an entry already kept at the till had nothing left here)
    return booking ? params::TMoneyResolution::Completed : params::TMoneyResolution::Done;
}

} // namespace cards
