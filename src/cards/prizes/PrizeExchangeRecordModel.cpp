#include "cards/prizes/PrizeExchangeRecordModel.h"

#include "cards/common/DepositPaymentTypes.h"
#include "cards/common/OnlineFeePayment.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/items.h"
#include "model/runtime/CloneOf.h"
#include "model/StateOps.h"
#include "params/documents/SaveDocumentOnce.h"
#include "params/money/CompletionShift.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyJournal.h"
#include "params/money/OwedByTheCustomer.h"
#include "params/money/RefundsFoundGiven.h"
#include "params/payment/OnlinePayQueries.h"
#include "services/json/logistics/WholesaleOrderJson.h"
#include "services/jsonrpc/JsonUtils.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <cmath>
#include <exception>

namespace cards {

namespace {

constexpr const char *kPrizeCash = "现金";
constexpr const char *kPrizeOnlineTender = "线上结算";
constexpr int kPrizeMemoChars = 100;
// the follow-ups of an exchange or a refund, and what an exchange's details keep for them
constexpr const char *kPrizeUsedPiecesFollowUp = "usedPieces";
constexpr const char *kPrizeDrawerFollowUp = "drawer";
constexpr const char *kPrizeUsedKeyDetail = "usedKey";
constexpr const char *kPrizeUsedValueDetail = "usedValue";
constexpr const char *kPrizeUsedUntilDetail = "usedUntil";

//! The journal's record of a step, never raising: the exchange goes on whatever the disk does.
void PrizeJournalled(const params::TMoneyJournal *journal, const std::function<void()> &write)
{
    if (!journal)
        return;
    try {
        write();
    } catch (const std::exception &e) {
        core::LogError(std::string("兑奖记录失败：") + e.what());
    }
}

//! The entry at the stage, with the booking's records as they are now.
void PrizeStaged(PrizeBooking &booking, params::TMoneyStage stage)
{
    booking.Entry->Stage = stage;
    booking.Entry->LastError.clear();
    booking.Entry->Records.clear();
    booking.Entry->Records.push_back(model::CloneOf(*booking.Doc));
    booking.Entry->Records.push_back(model::CloneOf(*booking.Record));
}

void PrizeAdvance(PrizeBooking &booking, const params::TMoneyJournal *journal, params::TMoneyStage stage)
{
    PrizeStaged(booking, stage);
    PrizeJournalled(journal, [&] { journal->Write(*booking.Entry); });
}

//! The name of the item, or of its grade when it has one the till knows.
std::string PrizeItemName(const PrizeExchangePorts &ports, const model::TPosItem *item, int itemNum, int gradeNum)
{
    if (gradeNum != 0 && ports.GradeName) {
        std::string grade = ports.GradeName(itemNum, gradeNum);
        if (!grade.empty())
            return grade;
    }
    return item ? item->ItemName : std::string();
}

//! The income posted once: a post whose reply was lost (or a till stopped inside it) leaves
//! the document pending under its bill number, and nothing is posted again before the server,
//! asked by that number, proves it holds none. A booking taken up again (`mayBeSent`) whose
//! document is no longer pending may have been posted just before the till stopped: the server
//! is asked by the bill number first. Without a journal nothing outlives the dialog.
std::unique_ptr<model::TOtherInout> SavePrizeIncomeOnce(const model::TOtherInout &doc, const PrizeExchangePorts &ports,
                                                        bool mayBeSent)
{
    if (!ports.Journal || !ports.Clock)
        return ports.SaveAndAudit(doc);
    params::PendingDocumentStore pending(config::AppPaths(ports.Journal->Folder().parent_path()), *ports.Clock);
    // (a manager's finding answers for a query that cannot tell: the closing by hand)
    std::function<std::unique_ptr<model::TOtherInout>()> find;
    if (ports.ReadIncome)
        find = [&]() -> std::unique_ptr<model::TOtherInout> {
            return services::ReadBackRecord([&] { return ports.ReadIncome(doc.OtherInoutBillNo); },
                                            [&] { return model::CloneOf(doc); });
        };
    if (mayBeSent && find && !pending.Find(kPrizeIncomeDocumentKind, doc.OtherInoutBillNo)) {
        if (auto held = find()) {
            core::LogInfo(core::Format("兑奖费用单[%s]已在服务器，不再上传", doc.OtherInoutBillNo));
            return held;
        }
    }
    return params::SaveDocumentOnce<model::TOtherInout>(
        pending, kPrizeIncomeDocumentKind, doc.OtherInoutBillNo, services::json::TOtherInoutJson::ToJson(doc, true),
        [&] { return ports.SaveAndAudit(doc); }, find);
}

//! The payment service's read-back of an exchange's payment by its pay number, never raising: a
//! read that raised, or none, cannot tell.
//! By the mode the payment was made in (`entry`'s): a code the customer may still pay is not
//! believed unpaid unless the read-back closed it.
services::TPeerOutcome PrizePaymentHeld(const PrizeExchangePorts &ports, const params::TMoneyEntry &entry)
{
    const std::string &payNo = entry.PaymentRef;
    const std::optional<std::string> mode = params::PayModeOf(entry);
    if (payNo.empty() || (!ports.ReadBackPaymentMadeIn && !ports.ReadBackPayment))
        return services::TPeerOutcome::Unknown("兑奖支付结果无法回查");
    try {
        if (ports.ReadBackPaymentMadeIn)
            return ports.ReadBackPaymentMadeIn(payNo, mode);
        return params::WithoutClosingTheCode(ports.ReadBackPayment(payNo), mode);
    } catch (const std::exception &e) {
        return services::TPeerOutcome::Unknown(e.what());
    }
}

} // namespace

PrizeBooking::~PrizeBooking() = default;

void NotePrizeFailure(params::TMoneyEntry &entry, const params::TMoneyJournal *journal, const std::exception &e)
{
    if (services::TPeerOutcome::OfFailure(e).IsRefused()) {
        // the centre said no: nothing of it is sent again before the cashier retries it
        entry.Stage = params::TMoneyStage::Refused;
        PrizeJournalled(journal, [&] { journal->Note(entry, std::string("中心拒绝：") + e.what()); });
        return;
    }
    PrizeJournalled(journal, [&] { journal->Note(entry, e.what()); });
}

std::string PrizeRefusedText(const params::TMoneyEntry &entry)
{
    const auto *doc = entry.RecordAs<model::TOtherInout>(0);
    return core::Format("%s单据[%s]金额[%.2f]被中心拒绝", entry.Kind == kPrizeRefundJournalKind ? "兑奖退款" : "兑奖",
                        entry.DocumentNum, doc ? std::fabs(doc->OtherInoutMoney) : 0.0);
}

std::string PrizeTextHead(const std::string &text, std::size_t chars)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == chars)
            return text.substr(0, i);
    return text;
}

std::unique_ptr<model::TOtherInout> PrizeOtherIncome(const PrizeExchangePorts &ports, const std::string &tender,
                                                     double money, const std::string &memo)
{
    const PrizeExchangeTill &till = ports.Till;
    const core::TDateTime now = ports.Clock->Now();
    auto made = std::make_unique<model::TOtherInout>();
    model::TOtherInout &doc = *made;
    doc.SystemBookCode = till.BookCode;
    doc.BranchNum = till.BranchNum;
    doc.OtherInoutCreator = till.Operator;
    doc.OtherInoutOperator = till.Operator;
    doc.OtherInoutDate = now;
    doc.OtherInoutCreateTime = now;
    doc.OtherInoutKind = "兑奖";
    doc.OtherInoutPaymentType = tender;
    doc.OtherInoutMoney = money;
    doc.OtherInoutMachine = till.MachineId;
    doc.OtherInoutFlag = true;
    doc.OtherInoutShiftTableNum = till.ShiftTableNum;
    doc.OtherInoutBizday = till.ShiftTableBizday;
    doc.AccountBankNum = ports.AccountBankNum ? ports.AccountBankNum(tender) : 0;
    doc.SetOtherInoutState(model::MakeState(1, "制单"));
    doc.OtherInoutMemo = memo;
    return made;
}

std::string PrizeUsedKey(const TPrizeOffer &offer)
{
    return core::Format("POSEXCHANGE_%s_%d", offer.PosExchangeNo, offer.PosExchangeDetailNum);
}

int MinutesToEndOfDay(core::TDateTime lastDay, core::TDateTime now)
{
    const core::TDateTime end = core::DateOf(lastDay) + core::EncodeTime(23, 59, 59, 999).Value();
    if (end - now <= 0)
        return 1;
    const auto minutes = core::MillisecondsBetween(end, now) / 60000;
    return minutes > 0 ? static_cast<int>(minutes) : 1;
}

PrizeExchangeRecordModel::PrizeExchangeRecordModel(const PrizeExchangePorts &ports, TPrizeOffer offer)
    : m_ports(ports)
    , m_offer(std::move(offer))
{
    const auto exchange = m_ports.FindItem ? m_ports.FindItem(m_offer.ExchangeItemNum) : nullptr;
    m_exchangeText = PrizeItemName(m_ports, exchange.get(), m_offer.ExchangeItemNum, m_offer.ExchangeItemGradeNum);
    m_item = m_ports.FindItem ? m_ports.FindItem(m_offer.ItemNum) : nullptr;
    m_itemText = PrizeItemName(m_ports, m_item.get(), m_offer.ItemNum, m_offer.ItemGradeNum);
    m_tenders = m_ports.Tenders;
    if (!m_tenders.empty())
        m_tender = 0;
    m_focus = Focus::Shares;
}

PrizeExchangeRecordModel::~PrizeExchangeRecordModel()
{
    if (m_pending && m_pending->Doc)
        core::LogWarn(core::Format("兑奖单据[%s]已收款未完成保存，留待补做", m_pending->Doc->OtherInoutBillNo));
}

double PrizeExchangeRecordModel::Pieces() const
{
    return m_shares * m_offer.ExchangeOneNum;
}

double PrizeExchangeRecordModel::Money() const
{
    return m_shares * m_offer.ExchangeAddMoney;
}

std::string PrizeExchangeRecordModel::MoneyText() const
{
    return core::FormatFloat("0.00", Money());
}

void PrizeExchangeRecordModel::SetShares(double shares)
{
    // a paid exchange keeps what was paid for
    if (m_pending || m_busy)
        return;
    m_shares = static_cast<int>(std::trunc(shares));
}

bool PrizeExchangeRecordModel::InputShares()
{
    if (m_pending || m_busy)
        return false;
    const auto value = m_ports.Prompt->inputWholeNumber(m_shares, "");
    if (!value)
        return false;
    SetShares(*value);
    return true;
}

void PrizeExchangeRecordModel::SelectTender(int index)
{
    if (m_pending || m_busy)
        return;
    if (index >= -1 && index < static_cast<int>(m_tenders.size()))
        m_tender = index;
}

bool PrizeExchangeRecordModel::PickTender()
{
    if (m_pending || m_busy)
        return false;
    const auto index = m_ports.Prompt->selectCombo(m_tenders);
    if (!index)
        return false;
    SelectTender(static_cast<int>(*index));
    return true;
}

void PrizeExchangeRecordModel::SetMemo(const std::string &memo)
{
    m_memo = PrizeTextHead(memo, kPrizeMemoChars);
}

bool PrizeExchangeRecordModel::Check(double &newUsed)
{
    core::IPrompt &prompt = *m_ports.Prompt;
    if (m_tender < 0 || m_tender >= static_cast<int>(m_tenders.size())) {
        m_focus = Focus::Tender;
        prompt.message("请选择[支付方式]！");
        return false;
    }
    const double shares = std::fabs(static_cast<double>(m_shares));
    if (shares < 0.000001 || shares > 1000000) {
        m_focus = Focus::Shares;
        prompt.message("请填写[数量]！");
        return false;
    }
    newUsed = 0;
    if (m_offer.ExchangeAllNum > 0.001) {
        if (m_ports.IsOnline && !m_ports.IsOnline()) {
            prompt.message("网络异常，请重试！");
            return false;
        }
        double used = 0;
        try {
            const std::string text = m_ports.ReadCache ? m_ports.ReadCache(PrizeUsedKey(m_offer)) : std::string();
            if (!core::TryStrToFloat(text, used))
                used = 0;
        } catch (const std::exception &e) {
            core::LogError(std::string("读取兑奖数量失败：") + e.what());
            used = 0;
        }
        if (m_offer.ExchangeAllNum - used - Pieces() < -0.001) {
            prompt.message(core::Format("兑奖商品数量不足[%f], 无法兑换，请联系总部处理！", m_offer.ExchangeAllNum - used));
            return false;
        }
        newUsed = used + Pieces();
    }
    if (m_item && m_ports.OutOfStock && m_ports.OutOfStock(*m_item, !m_ports.Till.LocalDataMode)) {
        prompt.message(core::Format("商品项目[%s]库存不足，不允许销售！", m_item->ItemName));
        return false;
    }
    return prompt.confirm(core::Format("确认兑奖商品[%s]，收款金额[%.2f]？", m_itemText, Money()));
}

bool PrizeExchangeRecordModel::BuildBooking(PrizeBooking &booking, const std::string &tender)
{
    const PrizeExchangeTill &till = m_ports.Till;
    // the cashier's memo is not kept: the records say what they are
    booking.Doc = PrizeOtherIncome(m_ports, tender, Money(), "兑奖");
    model::TOtherInout &doc = *booking.Doc;
    booking.Record = std::make_unique<model::TPosExchangeRecordPosDTO>();
    model::TPosExchangeRecordPosDTO &record = *booking.Record;
    record.ShiftTableBizday = till.ShiftTableBizday;
    record.ShiftTableNum = std::to_string(till.ShiftTableNum);
    record.ItemNum = m_offer.ItemNum;
    record.ItemGradeNum = m_offer.ItemGradeNum;
    record.ExchangeItemNum = m_offer.ExchangeItemNum;
    record.ExchangeItemGradeNum = m_offer.ExchangeItemGradeNum;
    record.StorehouseNum = till.StorehouseNum;
    record.PosExchangeNo = m_offer.PosExchangeNo;
    record.PaymentType = tender;
    record.RecordOperator = till.Operator;
    record.ItemAmount = Pieces();
    record.ExchangeAmount = m_shares;
    record.ExchangeAddMoney = Money();
    if (m_item && m_ports.LevelPrice)
        record.ItemRegularPrice = m_ports.LevelPrice(*m_item);
    try {
        doc.OtherInoutBillNo = m_ports.NextBillNo(till.ShiftTableBizday);
    } catch (const std::exception &e) {
        m_ports.Prompt->systemBox("提示", core::Format("兑奖活动错误[%s]", std::string(e.what())),
                                  core::SystemIcon::Error);
        return false;
    }
    record.TillRecordNo = doc.OtherInoutBillNo;
    return true;
}

PrizeExchangeRecordModel::Outcome PrizeExchangeRecordModel::PayOnline(PrizeBooking &booking)
{
    model::TOtherInout &doc = *booking.Doc;
    model::TPosExchangeRecordPosDTO &record = *booking.Record;
    core::IPrompt &prompt = *m_ports.Prompt;
    if (!m_ports.OnlinePayments || !m_ports.Scheduler || !m_ports.BuildPayOrder) {
        prompt.message("线上结算接口尚未配置！");
        return Outcome::Stay;
    }
    const TOnlineFeeParts parts = OnlineFeePartsOf(m_ports);
    TOnlineFeeTexts texts;
    texts.Reverse = "线上支付交易不允许小于0！";
    texts.FailedLog = "在线其他收支支付支付失败[%s]";
    texts.Failed = "在线结算支付失败[%s]";
    OnlineFeePayment fee(parts, texts);
    if (!fee.AskPayCode(doc.OtherInoutMoney))
        return Outcome::Stay;
    doc.OtherInoutPaymentType = fee.PayTypeName();
    record.PaymentType = fee.PayTypeName();
    std::unique_ptr<model::TPosOrder> order;
    try {
        order = m_ports.BuildPayOrder(doc, fee.Code(), fee.BankReference());
    } catch (const std::exception &e) {
        prompt.systemBox("提示", core::Format("在线结算支付失败[%s]", std::string(e.what())), core::SystemIcon::Error);
        return Outcome::Stay;
    }
    if (!order)
        return Outcome::Stay;
    const std::string orderNo = order->OrderNo;
    doc.OtherInoutPayNo = orderNo;
    record.PaymentTransactionNo = orderNo;
    // the payment is in the journal, in flight under its pay number, before its first byte
    // leaves: a till that dies waiting leaves its trace; without that trace nothing is paid
    booking.Entry->PaymentRef = orderNo;
    // read back by the mode it is paid in, whatever the till's mode is by then
    KeepFeePayMode(*booking.Entry, m_ports.OnlinePayments);
    PrizeStaged(booking, params::TMoneyStage::InFlight);
    if (m_ports.Journal) {
        try {
            m_ports.Journal->Write(*booking.Entry);
        } catch (const std::exception &e) {
            prompt.systemBox("提示", core::Format("在线结算支付失败[%s]", std::string(e.what())), core::SystemIcon::Error);
            return Outcome::Stay;
        }
    }
    services::TPeerOutcome paid = fee.Pay(std::move(order), m_ports.Till.Operator);
    if (m_ports.ClearCustomerScreen)
        m_ports.ClearCustomerScreen();
    if (paid.IsRefused() && !paid.NotSent) {
        // a refusal is read back before it is believed: a service that booked the payment and
        // answered a code in place of its record has taken the money (one that never left the
        // till took nothing)
        const services::TPeerOutcome seen = PrizePaymentHeld(m_ports, *booking.Entry);
        if (seen.IsDone() && (!seen.Proof.Amount || std::fabs(*seen.Proof.Amount - doc.OtherInoutMoney) <= 0.001)) {
            core::LogInfo(core::Format("其他收支单据号[%s]支付单号[%s]回查为支付成功。", doc.OtherInoutBillNo, orderNo));
            paid = seen;
        } else if (!seen.IsRefused()) {
            paid = services::TPeerOutcome::Unknown(seen.Reason);
            prompt.message(core::Format("[调整已收款失败]支付单[%s]金额[%.2f]支付结果未知，系统将按此单号继续核实，请勿重复收款！",
                                        orderNo, doc.OtherInoutMoney));
        }
    }
    if (!paid.IsDone()) {
        // an outcome never learnt stays in the journal for the cashier to settle
        if (paid.IsUnknown()) {
            booking.Entry->Stage = params::TMoneyStage::Unknown;
            PrizeJournalled(m_ports.Journal, [&] { m_ports.Journal->Note(*booking.Entry, "兑奖支付结果未确认"); });
        } else
            PrizeJournalled(m_ports.Journal, [&] { m_ports.Journal->Remove(*booking.Entry); });
        return Outcome::Cancel;
    }
    if (fee.Confirmed()) {
        core::LogInfo(core::Format("其他收支单据号[%s]收银确认为支付成功。", doc.OtherInoutBillNo));
        if (m_ports.WritePayAdjustLog)
            m_ports.WritePayAdjustLog("其他收支收银员确认调整为支付成功", orderNo, doc.OtherInoutMoney);
    }
    if (!fee.PaidTypeName().empty()) {
        doc.OtherInoutPaymentType = fee.PaidTypeName();
        record.PaymentType = fee.PaidTypeName();
    }
    if (m_ports.AccountBankNum)
        doc.AccountBankNum = m_ports.AccountBankNum(doc.OtherInoutPaymentType);
    return Outcome::Ok;
}

void CompletePrizeSaves(PrizeBooking &booking, const PrizeExchangePorts &ports)
{
    params::TMoneyEntry &entry = *booking.Entry;
    if (entry.Stage == params::TMoneyStage::Numbered || params::MayHaveMoved(entry.Stage))
        throw std::runtime_error(entry.Kind == kPrizeRefundJournalKind ? "退款结果未确认" : "支付结果未确认");
    if (entry.Stage == params::TMoneyStage::Refused) {
        // the cashier's retry under the same number: whatever reached the servers is read back
        // by it before anything is sent again
        entry.Stage = params::TMoneyStage::Done;
        booking.RecordMayBeSent = true;
        booking.IncomeMayBeSent = true;
    }
    if (entry.Stage == params::TMoneyStage::Done) {
        const model::TPosExchangeRecordPosDTO &record = *booking.Record;
        // a record that may be on the server already is sent again only when the server,
        // asked by the till's number, holds none: a lost reply never books it twice
        bool held = false;
        if (booking.RecordMayBeSent) {
            if (!ports.ReadRecord || record.TillRecordNo.empty())
                throw std::runtime_error("兑奖记录上传结果未确认，无法查询");
            if (const std::optional<TPrizeRecord> found = ports.ReadRecord(record.TillRecordNo)) {
                // the server's record of this number proves this exchange only with its money
                if (std::fabs(found->ExchangeAddMoney - record.ExchangeAddMoney) > 0.001)
                    throw std::runtime_error(core::Format("兑奖记录[%s]金额与服务器不一致", record.TillRecordNo));
                core::LogInfo(core::Format("兑奖记录[%s]已在服务器，不再上传", record.TillRecordNo));
                held = true;
            }
        }
        if (!held) {
            booking.RecordMayBeSent = true;
            ports.UploadRecord(record);
        }
        PrizeAdvance(booking, ports.Journal, params::TMoneyStage::Central);
    }
    if (entry.Stage == params::TMoneyStage::Central) {
        model::TOtherInout &doc = *booking.Doc;
        doc.OtherInoutAuditMan = ports.Till.Operator;
        if (std::fabs(doc.OtherInoutMoney) > 0.001 && ports.SaveAndAudit)
            if (auto saved = SavePrizeIncomeOnce(doc, ports, booking.IncomeMayBeSent))
                booking.Doc = std::move(saved);
        if (ports.SaveLocal) {
            try {
                ports.SaveLocal(*booking.Doc);
            } catch (const std::exception &e) {
                // the server holds it: the till's copy is only a copy
                core::LogError(std::string("兑奖费用单本地保存失败：") + e.what());
            }
        }
        PrizeAdvance(booking, ports.Journal, params::TMoneyStage::Local);
    }
}

bool PrizeExchangeRecordModel::Save(PrizeBooking &booking)
{
    try {
        CompletePrizeSaves(booking, m_ports);
    } catch (const std::exception &e) {
        core::LogError(core::Format("兑奖单据[%s]保存失败：%s", booking.Doc->OtherInoutBillNo, std::string(e.what())));
        NotePrizeFailure(*booking.Entry, m_ports.Journal, e);
        // a later OK goes on under the same number: what the servers may hold is read back first
        booking.IncomeMayBeSent = true;
        const std::string text =
            booking.Entry->Stage == params::TMoneyStage::Refused
                ? core::Format("%s[%s]，按【确定】以原单号重试，或在兑奖界面放弃并退还顾客款项！",
                               PrizeRefusedText(*booking.Entry), std::string(e.what()))
                : core::Format("兑奖活动错误[%s]", std::string(e.what()));
        m_ports.Prompt->systemBox("提示", text, core::SystemIcon::Error);
        return false;
    }
    return true;
}

void PrizeExchangeRecordModel::Finish(PrizeBooking &booking)
{
    // the entry is still open while they go: a till stopped in between sends only what is left
    RunPrizeFollowUps(*booking.Entry, m_ports.Journal, m_ports);
    PrizeJournalled(m_ports.Journal, [&] { m_ports.Journal->Remove(*booking.Entry); });
}

void RunPrizeFollowUps(params::TMoneyEntry &entry, const params::TMoneyJournal *journal, const PrizeExchangePorts &ports)
{
    const auto *doc = entry.RecordAs<model::TOtherInout>(0);
    std::vector<params::TMoneyFollowUp> steps;
    const services::TJsonValue details =
        entry.Details.empty() ? services::TJsonValue::object() : services::TJsonValue::parse(entry.Details, nullptr, false);
    if (entry.Kind == kPrizeExchangeJournalKind && details.is_object() && details.contains(kPrizeUsedKeyDetail)
        && ports.WriteCache) {
        const std::string key = details.value(kPrizeUsedKeyDetail, std::string());
        const std::string value = details.value(kPrizeUsedValueDetail, std::string());
        const core::TDateTime until(details.value(kPrizeUsedUntilDetail, 0.0));
        steps.push_back({kPrizeUsedPiecesFollowUp, "兑奖数量保存失败", [&ports, key, value, until] {
                             core::LogInfo("key:" + key + "; value:" + value);
                             ports.WriteCache(key, value, MinutesToEndOfDay(until, ports.Clock->Now()));
                         }});
    }
    if (doc && ports.Drawer)
        steps.push_back({kPrizeDrawerFollowUp, "打开钱箱失败", [&ports, type = doc->OtherInoutPaymentType] {
                             OpenCashDrawerFor(DrawerRule::Standard, type, *ports.Drawer);
                         }});
    // the exchange is booked: a lost count or a drawer that did not open never invites booking it again
    (void)params::RunMoneyFollowUps(entry, journal, steps);
}

PrizeExchangeRecordModel::Outcome PrizeExchangeRecordModel::Confirm()
{
    if (m_busy)
        return Outcome::Stay;
    m_busy = true;
    struct Idle
    {
        bool &busy;
        ~Idle() { busy = false; }
    } idle{m_busy};
    m_focus = Focus::None;

    // A paid exchange is only completed: never checked, numbered or paid again.
    if (m_pending) {
        if (!Save(*m_pending))
            return Outcome::Stay;
        Finish(*m_pending);
        m_pending.reset();
        return Outcome::Ok;
    }
    double newUsed = 0;
    if (!Check(newUsed))
        return Outcome::Stay;
    m_newUsed = newUsed;
    const std::string chosen = m_tenders[static_cast<std::size_t>(m_tender)];
    auto booking = std::make_unique<PrizeBooking>();
    if (!BuildBooking(*booking, chosen))
        return Outcome::Stay;
    model::TOtherInout &doc = *booking->Doc;
    booking->Entry = std::make_unique<params::TMoneyEntry>();
    params::TMoneyEntry &entry = *booking->Entry;
    entry.Kind = kPrizeExchangeJournalKind;
    entry.DocumentNum = doc.OtherInoutBillNo;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_ports.Clock->Now());
    if (m_offer.ExchangeAllNum > 0.001 && m_newUsed > 0.0001) {
        // the cache's count is raised once the exchange is booked, by the screen or by the
        // resolver that completes it
        services::TJsonValue used = services::TJsonValue::object();
        used[kPrizeUsedKeyDetail] = PrizeUsedKey(m_offer);
        used[kPrizeUsedValueDetail] = core::FormatFloat("0.000", m_newUsed);
        used[kPrizeUsedUntilDetail] = m_offer.ExchangeDateTo.Value();
        entry.Details = used.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
    }
    if (doc.OtherInoutMoney <= 0.0001) {
        doc.OtherInoutPaymentType = kPrizeCash;
        booking->Record->PaymentType = kPrizeCash;
        doc.AccountBankNum = m_ports.AccountBankNum ? m_ports.AccountBankNum(kPrizeCash) : 0;
    } else if (chosen == kPrizeOnlineTender || (m_ports.IsOnlineTender && m_ports.IsOnlineTender(chosen))) {
        // a cancelled pay code keeps the dialog open; a payment that did not go through closes it
        if (const Outcome paid = PayOnline(*booking); paid != Outcome::Ok)
            return paid;
    }

    // Paid: from here on the exchange lives in the journal until every save is done.
    PrizeAdvance(*booking, m_ports.Journal, params::TMoneyStage::Done);
    m_pending = std::move(booking);
    if (!Save(*m_pending))
        return Outcome::Stay;
    Finish(*m_pending);
    m_pending.reset();
    return Outcome::Ok;
}

bool ShowPosExchangeRecordForm(const TPrizeOffer &offer, const PrizeExchangePorts &ports)
{
    PrizeExchangeRecordModel model(ports, offer);
    return ports.RunRecordDialog && ports.RunRecordDialog(model) == 1;
}

bool PrizeChannelOpen(const params::TMoneyEntry &entry)
{
    // an older till numbered its channel calls before sending them: such an entry may have moved
    return params::MayHaveMoved(entry.Stage)
           || (entry.Stage == params::TMoneyStage::Numbered && !entry.PaymentRef.empty());
}

namespace {

constexpr const char *kPrizeRefundByQuery = "兑奖退款结果未确认，请到交易查询中确认结果";
constexpr const char *kPrizePaymentUnconfirmed = "兑奖支付结果未确认，待核实";

//! A refund through the channel whose result was not learnt, read back under its own refund
//! number: nullopt when the service holds it (the entry marked Done, its saves to follow), Done
//! when it holds no such refund (nothing went back: the entry is over), Pending while it cannot
//! tell. An entry of an older till without its refund number cannot be asked: it stays open.
std::optional<params::TMoneyResolution> ReadBackPrizeRefund(params::TMoneyEntry &entry,
                                                            const params::TMoneyJournal &journal,
                                                            const PrizeExchangePorts &ports)
{
    if (entry.RefundNo.empty()) {
        // sent by an older till without a number of its own: the cashier settles it by the
        // transaction query
        params::NoteCheckedByHand(entry, journal, kPrizeRefundByQuery);
        return params::TMoneyResolution::Pending;
    }
    const std::string what = core::Format("兑奖退款[%s]退款单号[%s]", entry.DocumentNum, entry.RefundNo);
    services::TPeerOutcome seen = services::TPeerOutcome::Unknown(kPrizeRefundUnconfirmed);
    if (ports.ReadBackRefund) {
        try {
            seen = ports.ReadBackRefund(entry.RefundPayNo, entry.RefundNo);
        } catch (const std::exception &e) {
            // a read that raised proves nothing either way
            seen = services::TPeerOutcome::Unknown(e.what());
        }
    }
    // (a manager's finding answers for a read-back that cannot tell: the closing by hand)
    seen = services::WithStandIn(std::move(seen));
    // the refund's record and income booked on a person's word that it went back: only the
    // refund is owed, sent again as the screen sent it, under its own number
    const params::TRefundAgain again = [&ports](const params::TMoneyEntry &owed) {
        const auto *doc = owed.RecordAs<model::TOtherInout>(0);
        const auto *record = owed.RecordAs<model::TPosExchangeRecordPosDTO>(1);
        if (!doc || !record || !ports.BuildRefundOrder || !ports.RefundOnline)
            return services::TPeerOutcome::Refused("兑奖退款无法补退");
        // (the exchange's transaction number the screen numbered the refund's order with)
        std::unique_ptr<model::TPosOrder> order = ports.BuildRefundOrder(*doc, owed.PaymentRef);
        if (!order)
            return services::TPeerOutcome::Refused("兑奖退款无法补退");
        return ports.RefundOnline(*order, record->PaymentType, owed.RefundNo).Outcome;
    };
    if (const std::optional<params::TMoneyResolution> owed =
            params::RefundFoundGivenAnswered(services::HeldOf(seen.Kind), entry, journal, again, what))
        return owed;
    if (seen.IsDone()) {
        core::LogInfo(what + "回查已退款，继续完成");
        // the money went back: the income the saves book is the payout, as the screen books it
        if (auto *doc = entry.RecordAs<model::TOtherInout>(0))
            doc->OtherInoutMoney = -std::fabs(doc->OtherInoutMoney);
        entry.Stage = params::TMoneyStage::Done;
        journal.Write(entry);
        return std::nullopt;
    }
    if (seen.IsRefused()) {
        core::LogWarn(what + "回查未退款，已关闭（款项未退回）");
        return params::TMoneyResolution::Done;
    }
    journal.Note(entry, seen.Reason.empty() || seen.Reason == kPrizeRefundUnconfirmed
                            ? std::string(kPrizeRefundUnconfirmed)
                            : std::string(kPrizeRefundUnconfirmed) + "：" + seen.Reason);
    return params::TMoneyResolution::Pending;
}

//! What a manager's finding of an exchange whose payment no read-back can tell makes its resolve
//! do, as he is told before he confirms it.
const bool kPrizeFindingEffectRegistered = [] {
    params::RegisterHandFindingEffect(kPrizeExchangeJournalKind,
                                      [](const params::TMoneyEntry &entry, params::EHandFinding finding) {
                                          if (!PrizeChannelOpen(entry) || entry.PaymentRef.empty())
                                              return std::string();
                                          return finding == params::EHandFinding::Moved
                                                     ? std::string("系统将按顾客已付款完成兑奖记录，不再收款。")
                                                     : params::PaymentReversedFirstText(entry.PaymentRef);
                                      });
    return true;
}();

//! An exchange's online payment whose result was not learnt, read back by its pay number: nullopt
//! when the service holds it paid with the exchange's money (the entry marked Done, its saves to
//! follow), Done when it proves nothing was taken (the entry is over), Pending while it cannot tell
//! or holds another amount (never paid again: the cashier is told the number and both amounts).
std::optional<params::TMoneyResolution> ReadBackPrizePayment(params::TMoneyEntry &entry,
                                                             const params::TMoneyJournal &journal,
                                                             const PrizeExchangePorts &ports, double money)
{
    const std::string what = core::Format("兑奖[%s]支付单号[%s]", entry.DocumentNum, entry.PaymentRef);
    // (a manager's finding answers for a read-back that cannot tell: the closing by hand)
    const bool findingToAnswer = services::TStandInAnswer::Answering();
    const services::TPeerOutcome seen = services::WithStandIn(PrizePaymentHeld(ports, entry));
    if (seen.IsRefused() && findingToAnswer && !services::TStandInAnswer::Answering()) {
        // "not paid" is a manager's word: the payment is reversed under its pay number first, so
        // that what the customer paid (or may still pay with the code) is given back whatever
        // happened; only a reversal the service took gives the exchange up
        services::TPeerOutcome closed = services::TPeerOutcome::Unknown("兑奖支付无法撤销");
        try {
            if (ports.ReversePayment)
                closed = ports.ReversePayment(entry.PaymentRef);
        } catch (const std::exception &e) {
            closed = services::TPeerOutcome::Unknown(e.what());
        }
        if (!closed.IsRefused()) {
            const std::string note =
                core::Format("已按[资金未发生]核实，支付单号[%s]的付款撤销未确认，待撤销后关闭：%s", entry.PaymentRef, closed.Reason);
            core::LogWarn(what + note);
            journal.Note(entry, note);
            return params::TMoneyResolution::Pending;
        }
    }
    if (seen.IsDone()) {
        if (seen.Proof.Amount && std::fabs(*seen.Proof.Amount - money) > 0.001) {
            // the service took another amount under this number: nothing here proves this exchange
            core::LogWarn(core::Format("%s回查已支付金额[%.2f]与兑奖金额[%.2f]不一致", what, *seen.Proof.Amount, money));
            journal.Note(entry, core::Format("兑奖支付单号[%s]已支付金额[%.2f]与兑奖金额[%.2f]不一致，请核实后处理",
                                             entry.PaymentRef, *seen.Proof.Amount, money));
            return params::TMoneyResolution::Pending;
        }
        core::LogInfo(what + "回查已支付，继续完成");
        // booked under its pay type's account, as the screen books a payment it saw through
        if (auto *paid = entry.RecordAs<model::TOtherInout>(0); paid && ports.AccountBankNum)
            paid->AccountBankNum = ports.AccountBankNum(paid->OtherInoutPaymentType);
        entry.Stage = params::TMoneyStage::Done;
        journal.Write(entry);
        return std::nullopt;
    }
    if (seen.IsRefused() && services::TFindingCheck::Living()) {
        // booked on a person's word that the customer paid, and the service proves he never did:
        // the prize left with him unpaid. Nothing can be sent again (his payment code was for that
        // one payment), and no record the till could write would say what happened (the prize is
        // gone, its fee never came): the exchange stands as booked and stays open for a person,
        // named until he collects the fee or takes the prize back
        const double fee = entry.Amount ? *entry.Amount : money;
        core::LogError(core::Format("%s经核实顾客未支付，兑奖已按人工核实完成，待人工处理", what));
        params::KeepOwedByTheCustomer(entry, journal,
                                      core::Format("兑奖单[%s]支付单号[%s]金额[%.2f]顾客未支付，请向顾客收取%.2f元或收回奖品",
                                                   entry.DocumentNum, entry.PaymentRef, fee, fee));
        return params::TMoneyResolution::Pending;
    }
    if (seen.IsRefused()) {
        core::LogWarn(what + "回查未支付，已关闭（未收款）");
        return params::TMoneyResolution::Done;
    }
    journal.Note(entry, seen.Reason.empty() ? std::string(kPrizePaymentUnconfirmed)
                                            : std::string(kPrizePaymentUnconfirmed) + "：" + seen.Reason);
    return params::TMoneyResolution::Pending;
}

//! A shift closed since the money moved is uploaded and never changes: what completes now is
//! booked into the till's open shift (the exchange record too while it is not sent), and the
//! completed line says so. Nothing when the till has no open shift or it is the booking's own.
std::string BookIntoTheOpenShift(PrizeBooking &booking, const PrizeExchangeTill &till)
{
    model::TOtherInout &doc = *booking.Doc;
    const params::TShiftOfTill open{till.ShiftTableBizday, till.ShiftTableNum};
    const std::string was = core::Format("%s-%d", doc.OtherInoutBizday, doc.OtherInoutShiftTableNum);
    if (!params::MoveIntoOpenShift(doc.OtherInoutBizday, doc.OtherInoutShiftTableNum, open))
        return {};
    core::LogInfo(core::Format("兑奖单据[%s]原班次[%s]已交班，计入当前班次[%s-%d]", doc.OtherInoutBillNo, was,
                               open.Bizday, open.Num));
    const params::TMoneyStage stage = booking.Entry->Stage;
    if (stage == params::TMoneyStage::Done || stage == params::TMoneyStage::Refused) {
        booking.Record->ShiftTableNum = std::to_string(open.Num);
        booking.Record->ShiftTableBizday = open.Bizday;
    }
    return params::BookedIntoOpenShiftText(open);
}

//! An exchange whose payment is still open is the payment the cashier was asked about under its
//! pay number ("…请勿重复收款" names it so): the login names it by that one number, and so does
//! the line that tells it completed by the read-back.
params::TOpenMoneyOp PrizeOpOf(const params::TMoneyEntry &entry, bool paymentWasOpen)
{
    params::TOpenMoneyOp op = params::MoneyOpOf(entry);
    if (paymentWasOpen && entry.Kind == kPrizeExchangeJournalKind && !entry.PaymentRef.empty())
        op.DocumentNum = entry.PaymentRef;
    return op;
}

params::TMoneyResolution CompletePrizeEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                            const PrizeExchangePorts &ports, bool cashierRetries)
{
    // a fee the customer still owes is a person's to collect
    if (const std::optional<params::TMoneyResolution> owed = params::ResolveOwedByTheCustomer(entry))
        return *owed;
    const bool paymentWasOpen = entry.Kind == kPrizeExchangeJournalKind && PrizeChannelOpen(entry);
    const auto *doc = entry.RecordAs<model::TOtherInout>(0);
    const auto *record = entry.RecordAs<model::TPosExchangeRecordPosDTO>(1);
    if (!doc || !record) {
        // nothing is left to read back by: only a person can settle it
        params::NoteCheckedByHand(entry, journal, "兑奖单据不完整");
        return params::TMoneyResolution::Pending;
    }
    if (entry.Stage == params::TMoneyStage::Numbered && entry.PaymentRef.empty())
        return params::TMoneyResolution::Done; // numbered only: nothing left the till
    if (entry.Kind == kPrizeRefundJournalKind && params::MayHaveMoved(entry.Stage)) {
        // the refund may have gone back unanswered: the payment service's read-back settles it
        if (const std::optional<params::TMoneyResolution> settled = ReadBackPrizeRefund(entry, journal, ports))
            return *settled;
    } else if (entry.Kind == kPrizeExchangeJournalKind && PrizeChannelOpen(entry)) {
        // the payment may have been taken unanswered: the payment service's read-back by the
        // till's pay number settles it
        if (const std::optional<params::TMoneyResolution> settled =
                ReadBackPrizePayment(entry, journal, ports, std::fabs(doc->OtherInoutMoney)))
            return *settled;
    } else if (PrizeChannelOpen(entry)) {
        // an older till's refund numbered before it was sent has no refund number to ask by
        params::NoteCheckedByHand(entry, journal, kPrizeRefundByQuery);
        return params::TMoneyResolution::Pending;
    }
    // a refusal is the cashier's to retry or give up on the prize screen, never sent again by itself
    if (entry.Stage == params::TMoneyStage::Refused && !cashierRetries)
        return params::TMoneyResolution::Pending;
    PrizeBooking booking;
    booking.Doc = model::CloneOf(*doc);
    booking.Record = model::CloneOf(*record);
    booking.Entry = std::make_unique<params::TMoneyEntry>();
    booking.Entry->Kind = entry.Kind;
    booking.Entry->DocumentNum = entry.DocumentNum;
    booking.Entry->PaymentRef = entry.PaymentRef;
    booking.Entry->Time = entry.Time;
    booking.Entry->Stage = entry.Stage;
    booking.Entry->RefundPayNo = entry.RefundPayNo;
    booking.Entry->RefundNo = entry.RefundNo;
    booking.Entry->Details = entry.Details;
    // taken up from the journal: an earlier attempt may have sent the record and the income
    booking.RecordMayBeSent = true;
    booking.IncomeMayBeSent = true;
    const std::string shiftNote = BookIntoTheOpenShift(booking, ports.Till);
    PrizeExchangePorts resolving = ports;
    resolving.Journal = &journal;
    try {
        CompletePrizeSaves(booking, resolving);
    } catch (const std::exception &e) {
        entry.Stage = booking.Entry->Stage;
        NotePrizeFailure(entry, &journal, e);
        return params::TMoneyResolution::Pending;
    }
    // booked: what the screen would have done after the money moved follows, once
    entry.Stage = booking.Entry->Stage;
    RunPrizeFollowUps(entry, &journal, ports);
    if (!shiftNote.empty())
        params::AddCompletedNote(entry, shiftNote);
    if (paymentWasOpen && params::CompletedOnTheRoad(PrizeOpOf(entry, true)))
        return params::TMoneyResolution::Done; // told by the line above, once
    return params::TMoneyResolution::Completed;
}

} // namespace

namespace {

//! The income an exchange or a refund posts is one of its steps: named and read back with it.
const bool kPrizeIncomeStepRegistered = [] {
    params::RegisterMoneyStepKind(kPrizeIncomeDocumentKind, kPrizeExchangeJournalKind);
    params::RegisterMoneyStepKind(kPrizeIncomeDocumentKind, kPrizeRefundJournalKind);
    return true;
}();

//! An exchange whose payment is open is named by the pay number it was asked about under.
const bool kPrizeExchangeNamerRegistered = [] {
    params::RegisterMoneyOpenNamer(kPrizeExchangeJournalKind, [](const params::TMoneyEntry &entry) {
        params::TOpenMoneyOp op = PrizeOpOf(entry, PrizeChannelOpen(entry));
        // a refusal the centre gave after the payment stands for the cashier to retry or give up
        op.ReadBackByItself = entry.Stage != params::TMoneyStage::Refused;
        return std::vector<params::TOpenMoneyOp>{op};
    });
    return true;
}();

//! A refund that gave money back through the channel is named with its refund's number too, under
//! which the cashier finds it in the payment service's transaction query.
const bool kPrizeRefundNamerRegistered = [] {
    params::RegisterMoneyOpenNamer(kPrizeRefundJournalKind, [](const params::TMoneyEntry &entry) {
        params::TOpenMoneyOp op = params::MoneyOpOf(entry);
        if (!entry.RefundNo.empty())
            op.Note = "退款单号[" + entry.RefundNo + "]";
        return std::vector<params::TOpenMoneyOp>{op};
    });
    return true;
}();

} // namespace

params::TMoneyResolution ResolvePrizeEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                            const PrizeExchangePorts &ports)
{
    return CompletePrizeEntry(entry, journal, ports, false);
}

params::TMoneyResolution RetryPrizeEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                          const PrizeExchangePorts &ports)
{
    return CompletePrizeEntry(entry, journal, ports, true);
}

} // namespace cards

namespace cards {
namespace {

//! A prize's refund given through the payment channel cannot be taken back: a finding that it was
//! not given waits for the channel's own read-back of the refund.
const bool kPrizeRefundWaitsRegistered = [] {
    params::RegisterNotMovedWaitsForItsReadBack(kPrizeRefundJournalKind,
                                                [](const params::TMoneyEntry &entry) { return !entry.RefundNo.empty(); });
    return true;
}();

} // namespace
} // namespace cards
