#include "cards/timescard/TimesCardPurchaseModel.h"

#include "cards/iccard/IcCardRoutines.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "params/money/CompletionShift.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"
#include "services/json/JsonValueForms.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/rpc/MemberRpcService.h"
#include "platform/Sleeper.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace cards {

namespace {

constexpr double kPriceTolerance = 0.0001;
constexpr int kSaleBookingTries = 3;

double Day(core::TDateTime value)
{
    return std::floor(value.Value());
}

} // namespace

// A sale on its way to the centre is one card-journal entry, kept on disk only once it is paid:
// record 0 the log as the till keeps it, record 1 the member (id and phone), record 2 the
// booking's facts in a member-register record: BillNo the log number, PriceType the card
// type's id, Name its name, PaymentType the tender, BranchNum and AccountBranchNum the
// booking's branches, Phone the member's phone, and, once LevelId is 1, PrintNum the ids of
// the member's cards of the type before the first try ("," between them).
struct TimesCardPurchaseModel::Pending
{
    params::TMoneyEntry Entry;
};

namespace {

model::TVipCardUserLog &SaleLog(const params::TMoneyEntry &entry)
{
    return *entry.RecordAs<model::TVipCardUserLog>(0);
}

model::TCustomerRegister &SaleFacts(const params::TMoneyEntry &entry)
{
    return *entry.RecordAs<model::TCustomerRegister>(2);
}

bool IsWholeSaleEntry(const params::TMoneyEntry &entry)
{
    return entry.RecordAs<model::TVipCardUserLog>(0) && entry.RecordAs<model::TCustomerDTO>(1)
           && entry.RecordAs<model::TCustomerRegister>(2);
}

services::json::TExchangeCardTypeRequest SaleRequest(const params::TMoneyEntry &entry)
{
    const model::TVipCardUserLog &log = SaleLog(entry);
    const model::TCustomerRegister &facts = SaleFacts(entry);
    services::json::TExchangeCardTypeRequest sale;
    sale.CustomerId = std::to_string(entry.RecordAs<model::TCustomerDTO>(1)->CustomerId);
    sale.BillNo = facts.BillNo;
    sale.CardTypeId = facts.PriceType;
    sale.PaymentType = facts.PaymentType;
    sale.BranchNum = facts.BranchNum;
    sale.Amount = 1;
    sale.AccountBranchNum = facts.AccountBranchNum;
    sale.ShiftTableNum = std::to_string(log.ShiftTableNum);
    sale.ShiftTableBizday = log.ShiftTableBizday;
    return sale;
}

//! The ids of the member's cards of the type; none without a phone to look them up by.
std::vector<std::string> CardsOfType(services::rpc::IMemberRpcService &centre, const std::string &bookCode,
                                     const model::TCustomerRegister &facts)
{
    std::vector<std::string> ids;
    // the member's phone as the centre keeps it, without the blanks a screen may carry
    const std::string phone(core::TrimControl(facts.Phone));
    if (phone.empty())
        return ids;
    for (const auto &card : centre.FindEnableCard(bookCode, phone, ""))
        if (card.CardTypeId == facts.PriceType)
            ids.push_back(card.CardId);
    return ids;
}

std::string JoinIds(const std::vector<std::string> &ids)
{
    std::string text;
    for (const std::string &id : ids)
        text += (text.empty() ? "" : ",") + id;
    return text;
}

bool HeldBefore(const std::string &joined, const std::string &id)
{
    std::size_t from = 0;
    while (from <= joined.size()) {
        const std::size_t to = std::min(joined.find(',', from), joined.size());
        if (joined.compare(from, to - from, id) == 0)
            return true;
        from = to + 1;
    }
    return false;
}

void WriteQuietly(const params::TMoneyJournal *journal, const params::TMoneyEntry &entry)
{
    if (journal)
        try {
            journal->Write(entry);
        } catch (const std::exception &e) {
            core::LogError(std::string("次卡购买单据记录失败：") + e.what());
        }
}

//! Books the sale of the entry: before the first try the member's cards of the type are
//! remembered; before a later one a card the member did not hold then is the sale booked by
//! a try whose answer was lost. True when the centre holds the sale.
//! A cash sale whose booking the centre has not confirmed: its bill number and amount.
constexpr const char *kCashSaleUnknown =
    "次卡购买单据[%s]金额[%.2f]已收款，会员中心尚未确认是否售出，请勿重新收款；"
    "再按确定将先向会员中心核实，未售出才重新提交！";

//! A sale paid online whose payment was never learnt.
constexpr const char *kOnlineSaleUnknown =
    "次卡购买单据[%s]金额[%.2f]支付结果未知，系统将按此单号核实，请勿重新收款！";

bool BookSale(params::TMoneyEntry &entry, const params::TMoneyJournal *journal,
              services::rpc::IMemberRpcService &centre, platform::ISleeper *sleeper, int tries,
              const std::function<void(const services::json::TExchangeCardTypeRequest &sale)> &send,
              std::string &firstError)
{
    model::TCustomerRegister &facts = SaleFacts(entry);
    const std::string &book = SaleLog(entry).SystemBookCode;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        try {
            if (attempt > 1 && sleeper)
                sleeper->Sleep(std::chrono::seconds(3));
            if (facts.LevelId == 0) {
                std::vector<std::string> before;
                try {
                    before = CardsOfType(centre, book, facts);
                } catch (const std::exception &) {
                    // nothing went out yet; a person's finding answers for the read that cannot
                    // (the closing by hand): held, the centre holds the sale; not held, it goes out
                    // now and a later try takes the cards before it (the centre answers a bill
                    // number sent again with its earlier sale)
                    switch (services::TStandInAnswer::For(services::EHeld::CannotTell)) {
                    case services::EHeld::Held:
                        core::LogInfo(core::Format("次卡购买单据号[%s]按人工核实结果已售出", facts.BillNo));
                        return true;
                    case services::EHeld::NotHeld:
                        send(SaleRequest(entry));
                        return true;
                    case services::EHeld::CannotTell:
                        break;
                    }
                    throw;
                }
                if (services::TFindingCheck::Living()) {
                    // a check of a person's finding, which stood in for this read when it could
                    // not answer: the sale goes out only once the cards before it are kept, so a
                    // read that answers now tells the centre holds no sale of it (one sent all
                    // the same is answered under its bill number when sent again)
                    std::string why;
                    const services::EHeld held =
                        services::ReadBack([]() -> std::optional<bool> { return false; }, &why);
                    if (held == services::EHeld::Held)
                        return true;
                    if (held == services::EHeld::CannotTell)
                        throw core::Exception(why);
                }
                facts.PrintNum = JoinIds(before);
                facts.LevelId = 1;
                WriteQuietly(journal, entry);
            } else {
                // a card of the type the member did not hold before is the earlier send's sale; a
                // read that fails cannot tell (a manager's finding answers for it: the closing by hand)
                std::string why;
                const services::EHeld held = services::ReadBack(
                    [&]() -> std::optional<bool> {
                        for (const std::string &id : CardsOfType(centre, book, facts))
                            if (!HeldBefore(facts.PrintNum, id))
                                return true;
                        return false;
                    },
                    &why);
                if (held == services::EHeld::Held) {
                    core::LogInfo(core::Format("远程校验次卡购买单据号[%s]成功", facts.BillNo));
                    return true;
                }
                if (held == services::EHeld::CannotTell)
                    throw core::Exception(why);
            }
            send(SaleRequest(entry));
            return true;
        } catch (const services::rpc::ETimesCardBillBooked &) {
            // sent again under its own bill number: the centre holds the earlier send's sale
            core::LogInfo(core::Format("次卡购买单据号[%s]会员中心已售出，按已售出完成", facts.BillNo));
            return true;
        } catch (const std::exception &e) {
            if (firstError.empty())
                firstError = e.what();
            if (attempt > 1)
                core::LogError(core::Format("第[%d]次次卡购买远程保存失败：", attempt) + e.what());
        }
    }
    return false;
}

} // namespace

TimesCardPurchaseModel::~TimesCardPurchaseModel() = default;
TimesCardPurchaseModel::TimesCardPurchaseModel(TimesCardPurchaseModel &&) noexcept = default;

TimesCardPurchaseModel::TimesCardPurchaseModel(TimesCardPurchaseParts parts, std::unique_ptr<model::TCustomerDTO> member)
    : m_parts(std::move(parts))
    , m_member(std::move(member))
{
    if (m_parts.CashUsable)
        m_tenders.emplace_back("现金");
    if (m_parts.BankCardUsable)
        m_tenders.emplace_back("银联卡");
    m_tenders.emplace_back(kOnlineTender);
    for (const std::string &name : m_parts.OtherTenders)
        m_tenders.push_back(name);
}

void TimesCardPurchaseModel::Show()
{
    m_types.clear();
    for (auto &type : params::RemoteFindExchangeCardTypes(*m_parts.Member))
        if (type.Enable && type.AllowOfflinePurchase)
            m_types.push_back(std::move(type));
    m_type.reset();
    m_enabledCards = params::RemoteCountEnableCard(*m_parts.Member, std::to_string(m_member->CustomerId));
    LoadJournalled();
}

void TimesCardPurchaseModel::LoadJournalled()
{
    if (!m_parts.Journal || m_pending)
        return;
    for (params::TMoneyEntry &entry : ReadableCardOps(*m_parts.Journal)) {
        if (entry.Kind != kTimesCardJournalKind || !IsWholeSaleEntry(entry)
            || entry.RecordAs<model::TCustomerDTO>(1)->CustomerId != m_member->CustomerId
            || entry.Stage == params::TMoneyStage::Numbered || entry.Stage == params::TMoneyStage::Refused)
            continue;
        // a payment never learnt is read back first; what that settles is not this screen's
        if (params::MayHaveMoved(entry.Stage)
            && params::IsSettled(params::ResolveMoneyOp(entry, *m_parts.Journal)))
            continue;
        core::LogInfo(core::Format("次卡购买单据[%s]已收款未完成登记，确定后重新登记", entry.DocumentNum));
        m_pending = std::make_unique<Pending>();
        m_pending->Entry = std::move(entry);
        return;
    }
}

void TimesCardPurchaseModel::ChooseType(std::size_t index)
{
    if (index < m_types.size())
        m_type = index;
}

void TimesCardPurchaseModel::ChooseTender(std::size_t index)
{
    if (index < m_tenders.size())
        m_tender = index;
}

void TimesCardPurchaseModel::PickType()
{
    Show();
    std::vector<std::string> names;
    for (const auto &type : m_types)
        names.push_back(type.Name);
    if (!m_parts.SelectComboItem)
        return;
    if (const auto chosen = m_parts.SelectComboItem(names))
        ChooseType(*chosen);
}

void TimesCardPurchaseModel::PickTender()
{
    if (!m_parts.SelectComboItem)
        return;
    if (const auto chosen = m_parts.SelectComboItem(m_tenders))
        ChooseTender(*chosen);
}

std::vector<std::string> TimesCardPurchaseModel::TypeCells() const
{
    if (!m_type)
        return {"", "", "", ""};
    const services::json::TExchangeCardType &t = m_types[*m_type];
    return {t.Channel, std::to_string(t.ExchangeTime),
            t.ExpireTime.Value() == 0 ? std::string("永久有效") : core::FormatDateTime("yyyy-mm-dd", t.ExpireTime),
            core::FormatFloat("#,###.##", t.SellPrice)};
}

bool TimesCardPurchaseModel::CheckTerms(const services::json::TExchangeCardType &fresh) const
{
    const services::json::TExchangeCardType &shown = m_types[*m_type];
    return fresh.Enable && fresh.AllowOfflinePurchase && std::fabs(fresh.SellPrice - shown.SellPrice) <= kPriceTolerance
           && fresh.ExchangeTime == shown.ExchangeTime && fresh.Channel == shown.Channel
           && fresh.ValidDay == shown.ValidDay;
}

void TimesCardPurchaseModel::Release(const std::string &typeId)
{
    try {
        m_parts.Member->InventoryUpdate(m_parts.Session->BookCode(), typeId, -1);
    } catch (const std::exception &e) {
        core::LogError(core::Format("控制库存错误 %s", e.what()));
    }
}

bool TimesCardPurchaseModel::Deliver(bool &closeCancel)
{
    closeCancel = false;
    core::IPrompt &prompt = *m_parts.Prompt;
    if (m_busy || !m_deliverEnabled || (m_parts.CheckOnline && !m_parts.CheckOnline()))
        return false;
    m_busy = true;
    struct Idle
    {
        bool &busy;
        ~Idle() { busy = false; }
    } idle{m_busy};

    if (m_pending)
        return BookPending();
    if (!m_type) {
        prompt.message("请选择次卡名称！");
        return false;
    }
    const std::string &book = m_parts.Session->BookCode();
    const services::json::TExchangeCardType shown = m_types[*m_type];
    std::optional<services::json::TExchangeCardType> fresh;
    try {
        for (auto &type : params::RemoteFindExchangeCardTypes(*m_parts.Member))
            if (type.Id == shown.Id)
                fresh = std::move(type);
    } catch (const std::exception &e) {
        core::LogError(std::string("次卡类型读取失败：") + e.what());
        prompt.message("次卡类型读取失败，请重试！", true);
        return false;
    }
    if (!fresh || !CheckTerms(*fresh)) {
        prompt.message("次卡售卖信息有变更，请重新选择后下单！");
        return false;
    }
    const core::TDateTime now = m_parts.Clock->Now();
    if (fresh->PurchaseFrom.Value() != 0 && fresh->PurchaseTo.Value() != 0
        && (Day(now) < Day(fresh->PurchaseFrom) || Day(now) > Day(fresh->PurchaseTo))) {
        prompt.message("次卡未在可购买时间范围内，请重新选择后下单！");
        return false;
    }
    if (!m_tender) {
        prompt.message("请选择[收款方式]！", true);
        return false;
    }
    const std::string tender = m_tenders[*m_tender];
    const bool online = tender == kOnlineTender || core::IsOnlinePaymentType(tender);

    auto log = std::make_unique<model::TVipCardUserLog>();
    params::ISessionState &session = *m_parts.Session;
    log->SystemBookCode = book;
    log->BranchNum = session.BranchNum();
    if (const auto shift = session.ActiveShift()) {
        log->ShiftTableBizday = shift->ShiftTableBizday;
        log->ShiftTableNum = shift->ShiftTableNum;
    }
    const auto user = session.ActiveUser();
    log->VipCardUserOperator = user ? user->AppUserName : std::string();
    log->VipCardUserState = 1;
    log->VipCardUserPayment = tender;
    log->VipCardUserType = "次卡购买";
    log->VipCardUserPhone = services::json::TrimText(m_member->Phone);
    log->VipCardUserMoney = fresh->SellPrice;
    log->VipCardUserDate = now;
    log->VipCardUserBirthday = now;
    log->VipCardUserValidDate = core::StrToDateTime("2100-01-01 00:00:01");
    log->VipCardUserLevel = m_parts.LevelRank;
    log->VipCardUserLevelName = m_parts.LevelName;
    log->VipCardUserSyncFlag = false;
    try {
        log->VipCardUserLogFid = m_parts.NextLogNumber();
    } catch (const std::exception &e) {
        core::LogError(std::string("生成会员单据号失败Exception:") + e.what());
        prompt.systemBox("错误", core::Format("生成会员号失败！:%s", e.what()), core::SystemIcon::Error);
        m_deliverEnabled = false;
        return false;
    }

    core::LogDebug(core::Format("开始Corvid控制 %s库存%f; ", fresh->Id, 1.0));
    try {
        m_parts.Member->InventoryUpdate(book, fresh->Id, 1);
    } catch (const std::exception &e) {
        core::LogError(core::Format("控制库存错误 %s", e.what()));
        prompt.message(std::string("次卡购买库存限制错误：") + e.what());
        return false;
    }
    core::LogDebug(core::Format("完成Corvid控制 %s库存%f; ", fresh->Id, 1.0));

    auto pending = std::make_unique<Pending>();
    params::TMoneyEntry &entry = pending->Entry;
    entry.Kind = kTimesCardJournalKind;
    entry.DocumentNum = log->VipCardUserLogFid;
    entry.PaymentRef = log->VipCardUserPayNo;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
    auto facts = std::make_unique<model::TCustomerRegister>();
    facts->BillNo = log->VipCardUserLogFid;
    facts->PriceType = fresh->Id;
    facts->Name = fresh->Name;
    facts->PaymentType = tender;
    facts->BranchNum = session.BranchNum();
    facts->AccountBranchNum = m_parts.SaleToCenterAccount && online ? 99 : session.BranchNum();
    facts->Phone = log->VipCardUserPhone;
    facts->TransactionNo = log->VipCardUserPayNo;
    // the member only as far as the booking and its read-back need
    auto member = std::make_unique<model::TCustomerDTO>();
    member->CustomerId = m_member->CustomerId;
    member->Phone = log->VipCardUserPhone;
    entry.Records.push_back(std::move(log));
    entry.Records.push_back(std::move(member));
    entry.Records.push_back(std::move(facts));

    if (online) {
        if (fresh->SellPrice < -0.001) {
            Release(fresh->Id);
            prompt.message("线上支付交易不允许小于0！");
            return false;
        }
        // journalled under the bill number before the customer's money moves, in flight under
        // the pay number once it is drawn
        WriteQuietly(m_parts.Journal, entry);
        const auto calling = [&](const std::string &payNo) {
            SaleLog(entry).VipCardUserPayNo = payNo;
            SaleFacts(entry).TransactionNo = payNo;
            entry.PaymentRef = payNo;
            entry.Peer = params::cardpeer::kOnlinePayment;
            entry.Amount = SaleLog(entry).VipCardUserMoney;
            if (m_parts.Journal)
                try {
                    m_parts.Journal->Mark(entry, params::TMoneyStage::InFlight);
                } catch (const std::exception &e) {
                    core::LogError(std::string("次卡购买单据记录失败：") + e.what());
                }
        };
        TimesCardPayResult paid;
        try {
            if (m_parts.PayOnline)
                paid = m_parts.PayOnline(SaleLog(entry), calling);
        } catch (const std::exception &e) {
            // raised once the payment was called: the money may be taken
            paid.Outcome = entry.Stage == params::TMoneyStage::InFlight ? services::TPeerOutcome::OfFailure(e)
                                                                       : services::TPeerOutcome::Refused(e.what());
        }
        if (!paid.PayTypeName.empty()) {
            SaleLog(entry).VipCardUserPayment = paid.PayTypeName;
            SaleFacts(entry).PaymentType = paid.PayTypeName;
        }
        if (paid.Outcome.IsUnknown()) {
            // the money may be taken: the sale stays journalled with its reservation under both
            // numbers and is read back before it is booked or paid again
            if (m_parts.Journal)
                try {
                    m_parts.Journal->Mark(entry, params::TMoneyStage::Unknown);
                } catch (const std::exception &e) {
                    core::LogError(std::string("次卡购买单据记录失败：") + e.what());
                }
            closeCancel = true;
            return false;
        }
        if (!paid.Outcome.IsDone()) {
            // Nothing was taken: the reserved card goes back to the stock.
            if (m_parts.Journal)
                try {
                    m_parts.Journal->Remove(entry);
                } catch (const std::exception &e) {
                    core::LogError(std::string("次卡购买单据记录失败：") + e.what());
                }
            Release(fresh->Id);
            if (!paid.Told && !paid.Outcome.Reason.empty()) {
                core::LogError(core::Format("在线续卡支付支付失败[%s]", paid.Outcome.Reason));
                prompt.systemBox("提示", core::Format("次卡购买支付失败[%s]", paid.Outcome.Reason),
                                 core::SystemIcon::Information);
            }
            closeCancel = true;
            return false;
        }
        const services::TPeerProof &proof = paid.Outcome.Proof;
        if (!proof.Number.empty()) {
            SaleLog(entry).VipCardUserPayNo = proof.Number;
            SaleFacts(entry).TransactionNo = proof.Number;
            entry.PaymentRef = proof.Number;
        }
        if (proof.Amount && std::fabs(*proof.Amount) > kPriceTolerance)
            SaleLog(entry).VipCardUserMoney = *proof.Amount;
    }

    if (!online)
        return BookCash(std::move(pending));
    if (m_parts.Journal)
        try {
            m_parts.Journal->Mark(entry, params::TMoneyStage::Done);
        } catch (const std::exception &e) {
            // the sale goes on: the screen itself keeps it until it is booked
            core::LogError(std::string("次卡购买单据记录失败：") + e.what());
        }
    m_pending = std::move(pending);
    return BookPending();
}

bool TimesCardPurchaseModel::BookCash(std::unique_ptr<Pending> pending)
{
    // Cash or a card terminal: the cashier holds the money. A refused booking (or one never
    // sent) gives the reservation back and the sale is not kept; a booking whose outcome is
    // unknown is held open under its bill number, journalled and named to the cashier, and the
    // next F2 (or the login's resolver) reads the member's cards back before it sends again.
    params::TMoneyEntry &entry = pending->Entry;
    if (m_parts.Journal)
        try {
            m_parts.Journal->Mark(entry, params::TMoneyStage::Done);
        } catch (const std::exception &e) {
            core::LogError(std::string("次卡购买单据记录失败：") + e.what());
        }
    bool sent = false;
    bool refused = false;
    const auto send = [&](const services::json::TExchangeCardTypeRequest &sale) {
        std::string answer;
        sent = true;
        try {
            params::RemotePurchaseExchangeCard(*m_parts.Member, sale, answer);
        } catch (const std::exception &e) {
            refused = services::FailureOutcome(e) == services::EPeerOutcome::Refused;
            throw;
        }
    };
    std::string error;
    if (BookSale(entry, m_parts.Journal, *m_parts.Member, m_parts.Sleeper, 1, send, error)) {
        SaveBooked(entry, m_parts.Journal);
        return true;
    }
    core::LogError(std::string("次卡类型购买失败！\n") + error);
    if (!sent || refused) {
        if (m_parts.Journal)
            try {
                m_parts.Journal->Remove(entry);
            } catch (const std::exception &e) {
                core::LogError(std::string("次卡购买单据记录失败：") + e.what());
            }
        Release(SaleFacts(entry).PriceType);
        m_parts.Prompt->systemBox("错误", core::Format("次卡类型购买失败：%s", error), core::SystemIcon::Error);
        return false;
    }
    if (m_parts.Journal)
        try {
            m_parts.Journal->Note(entry, error);
        } catch (const std::exception &e) {
            core::LogError(std::string("次卡购买单据记录失败：") + e.what());
        }
    m_parts.Prompt->systemBox("错误",
                              core::Format(kCashSaleUnknown, entry.DocumentNum, SaleLog(entry).VipCardUserMoney),
                              core::SystemIcon::Error);
    m_pending = std::move(pending);
    return false;
}

bool TimesCardPurchaseModel::BookPending()
{
    params::TMoneyEntry &entry = m_pending->Entry;
    if (params::MayHaveMoved(entry.Stage)
        && (!m_parts.Journal || !params::IsSettled(params::ResolveMoneyOp(entry, *m_parts.Journal)))) {
        // the customer's payment is not known: nothing is booked or charged before it is
        m_parts.Prompt->systemBox("提示",
                                  core::Format(kOnlineSaleUnknown, entry.DocumentNum, SaleLog(entry).VipCardUserMoney),
                                  core::SystemIcon::Warning);
        return false;
    }
    if (params::MayHaveMoved(entry.Stage)) {
        // settled by its read-back (booked, or proven not paid): the member's cards tell which
        m_parts.Prompt->message(core::Format("次卡购买单据[%s]已核实处理完成，请重新查询会员次卡！", entry.DocumentNum));
        m_pending.reset();
        return false;
    }
    std::string error;
    bool booked = false;
    if (entry.Stage == params::TMoneyStage::Central) {
        booked = true;
    } else {
        const auto send = [this](const services::json::TExchangeCardTypeRequest &sale) {
            std::string answer;
            params::RemotePurchaseExchangeCard(*m_parts.Member, sale, answer);
        };
        booked = BookSale(entry, m_parts.Journal, *m_parts.Member, m_parts.Sleeper, kSaleBookingTries, send, error);
    }
    if (!booked) {
        // The customer paid: the reservation and the pay number stay for the next F2 or the
        // journal's resolver, which book again without taking the money again.
        core::LogError(std::string("次卡类型购买失败！\n") + error);
        core::LogError(core::Format("次卡购买单据号[%s]已支付[%s]，待重新提交", entry.DocumentNum,
                                    core::MaskPaymentCode(entry.PaymentRef)));
        if (m_parts.Journal)
            try {
                m_parts.Journal->Note(entry, error);
            } catch (const std::exception &e) {
                core::LogError(std::string("次卡购买单据记录失败：") + e.what());
            }
        m_parts.Prompt->systemBox("错误", core::Format("次卡类型购买失败：%s", error), core::SystemIcon::Error);
        return false;
    }
    if (m_parts.Journal)
        try {
            m_parts.Journal->Mark(entry, params::TMoneyStage::Central);
        } catch (const std::exception &e) {
            core::LogError(std::string("次卡购买单据记录失败：") + e.what());
        }
    const auto done = std::move(m_pending);
    SaveBooked(done->Entry, m_parts.Journal);
    return true;
}

void TimesCardPurchaseModel::SaveBooked(const params::TMoneyEntry &entry, const params::TMoneyJournal *journal)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    try {
        if (m_parts.SaveLog)
            m_parts.SaveLog(SaleLog(entry));
        if (journal)
            journal->Remove(entry);
    } catch (const std::exception &e) {
        // The centre has sold the card: its stock stays taken; only the till's copy is missing
        // (a journalled sale keeps it for the resolver).
        core::LogError(std::string("次卡类型购买失败！\n") + e.what());
        prompt.systemBox("错误", core::Format("次卡类型购买失败：%s", e.what()), core::SystemIcon::Error);
    }
    prompt.message(core::Format("次卡类型[%s]购买成功！", SaleFacts(entry).Name), true);
}

params::TMoneyResolution ResolveTimesCardEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                services::rpc::IMemberRpcService &centre,
                                                const std::function<void(const model::TVipCardUserLog &log)> &saveLog,
                                                const params::TPaymentReadBack &readBackPayment)
{
    if (!IsWholeSaleEntry(entry)) {
        params::NoteCheckedByHand(entry, journal, "次卡购买单据不完整");
        return params::TMoneyResolution::Pending;
    }
    if (const auto settled = params::ReadBackPaymentFirst(entry, journal, readBackPayment))
        return *settled;
    // A check of a person's finding that the money moved runs over the till's copy his finding
    // kept (in its shift): only what the centre lacks goes out, the copy stands as it is.
    const bool keptOnAFinding = services::TFindingCheck::KeptOnAFinding();
    // paid: the sale goes to the centre and the till's copy into the shift open now
    model::TVipCardUserLog &log = SaleLog(entry);
    if (!keptOnAFinding)
        (void)params::BookIntoOpenShift(entry, log.ShiftTableBizday, log.ShiftTableNum, params::OpenShiftOfTill(),
                                        "次卡购买");
    if (entry.Stage != params::TMoneyStage::Central) {
        std::string error;
        const std::string book = SaleLog(entry).SystemBookCode;
        const auto send = [&centre, &book](const services::json::TExchangeCardTypeRequest &sale) {
            std::string answer;
            centre.PurchaseExchangeCard(book, sale, answer);
        };
        if (!BookSale(entry, &journal, centre, nullptr, 1, send, error)) {
            journal.Note(entry, error);
            return params::TMoneyResolution::Pending;
        }
        journal.Mark(entry, params::TMoneyStage::Central);
    }
    if (!keptOnAFinding)
        saveLog(SaleLog(entry));
    return params::TMoneyResolution::Completed;
}

} // namespace cards
