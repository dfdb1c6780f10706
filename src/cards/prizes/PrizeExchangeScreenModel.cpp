/*
 * Turns the prize activities into tiles the cashier filters and picks, lists the day's exchange
 * records and refunds one of them. Open loads the activities, FillTiles derives the tiles from
 * them, and Exchange hands the current tile to the record dialog. A refund runs in a fixed order:
 * numbers drawn, journal entry written, channel called, entry marked done, records saved,
 * follow-ups run, entry removed. A refund the journal already holds for the same record is
 * completed instead of a new one being started. Entries the centre refused are listed from the
 * journal and either retried under their own number or given up.
 */
#include "cards/prizes/PrizeExchangeScreenModel.h"

#include "cards/common/DepositPaymentTypes.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/Pinyin.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/items.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlinePayQueries.h"

#include <cctype>
#include <cmath>
#include <exception>

namespace cards {

namespace {

// Counted in characters of the UTF-8 text, not in bytes, since PrizeTextHead does the cutting.
constexpr std::size_t kPrizeFilterChars = 50;

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for the
// negative values the bytes of Chinese text have where char is signed.
std::string PrizeUpper(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A null item, one the lookup did not find, counts as unusable, so callers may dereference the
// item once this returned true.
bool PrizeItemUsable(const model::TPosItem *item)
{
    return item && !item->ItemEliminativeFlag && !item->ItemDelTag;
}

// The grade's name replaces the item's name instead of being appended to it. Grade 0, a missing
// GradeName port or an unknown grade falls back to the item name.
std::string PrizeDisplayName(const PrizeExchangePorts &ports, const model::TPosItem &item, int gradeNum)
{
    if (gradeNum != 0 && ports.GradeName) {
        std::string grade = ports.GradeName(item.ItemNum, gradeNum);
        if (!grade.empty())
            return grade;
    }
    return item.ItemName;
}

// For journal changes made once the outcome of the money is settled: a failure is logged and
// swallowed, so it cannot stop the steps that still have to follow. Without a journal the callback
// is not run, which is why the callers' lambdas dereference the journal unchecked.
void PrizeRefundJournalled(const params::TMoneyJournal *journal, const std::function<void()> &write)
{
    if (!journal)
        return;
    try {
        write();
    } catch (const std::exception &e) {
        core::LogError(std::string("兑奖退款记录失败：") + e.what());
    }
}

//! The online refund numbered before anything is sent: the pseudo order of the exchange's
//! payment and a refund number of its pay number, both written into the entry with the money
//! the channel gives back. False (the cashier told) when either cannot be had: nothing was sent.
bool NumberPrizeRefund(const PrizeExchangePorts &ports, const model::TOtherInout &doc, const std::string &payNo,
                       params::TMoneyEntry &entry, std::unique_ptr<model::TPosOrder> &order)
{
    // Stays empty when a port is missing or hands back nothing without raising; the messages below
    // then use their general text.
    std::string failure;
    try {
        order = ports.BuildRefundOrder(doc, payNo);
        if (order && ports.NewRefundNo) {
            // The pay number is read from the pseudo order first because the refund number is
            // drawn for it. Both are needed later, when PrizeRefundHeld asks the payment service
            // about this refund.
            entry.RefundPayNo = params::OrderPayNumber(*order);
            entry.RefundNo = ports.NewRefundNo(entry.RefundPayNo);
        }
    } catch (const std::exception &e) {
        failure = e.what();
    }
    // Order, refund number and the channel port must all be there; if one is missing the refund
    // stops here, before the journal entry is written and the channel called.
    if (order && !entry.RefundNo.empty() && ports.RefundOnline) {
        entry.Peer = params::cardpeer::kOnlinePayment;
        // Taken while the document's money is still positive; Refund turns its sign only after the
        // channel has answered.
        entry.Amount = doc.OtherInoutMoney;
        return true;
    }
    core::LogError(core::Format("兑奖退款失败[%s]！", failure.empty() ? std::string("生成退款单号失败") : failure));
    ports.Prompt->systemBox("提示",
                            core::Format("兑奖退款失败[%s]", failure.empty() ? std::string("生成退款单号失败") : failure),
                            core::SystemIcon::Error);
    return false;
}

//! What the payment service holds of the entry's refund under its number: refunded, no such
//! refund, or unknown (a read that raised or cannot tell, or no read-back at all).
services::EPeerOutcome PrizeRefundHeld(const PrizeExchangePorts &ports, const params::TMoneyEntry &entry)
{
    // Unknown is the cautious answer: it keeps the entry open, while Refused would let the caller
    // drop it and start a new refund.
    if (!ports.ReadBackRefund)
        return services::EPeerOutcome::Unknown;
    try {
        return ports.ReadBackRefund(entry.RefundPayNo, entry.RefundNo).Kind;
    } catch (const std::exception &e) {
        core::LogError(std::string("兑奖退款回查失败：") + e.what());
        return services::EPeerOutcome::Unknown;
    }
}

} // namespace

std::vector<std::string> PrizeTileLines(const TPrizeOffer &offer)
{
    return {"兑换：" + offer.ExchangeText, "商品：" + offer.ItemText,
            core::Format("数量：%.f；加价：%.2f", offer.ExchangeOneNum, offer.ExchangeAddMoney),
            "开始：" + core::FormatDateTime("yyyy-mm-dd", offer.ExchangeDateFrom),
            "结束：" + core::FormatDateTime("yyyy-mm-dd", offer.ExchangeDateTo)};
}

PrizeExchangeScreenModel::PrizeExchangeScreenModel(const PrizeExchangePorts &ports)
    : m_ports(ports)
{}

// On failure the earlier activities and tiles stay as they were, because the assignment is reached
// only when the query returned.
bool PrizeExchangeScreenModel::Open()
{
    try {
        m_activities = m_ports.FindActivities();
    } catch (const std::exception &e) {
        core::LogError(std::string("查询兑奖活动失败：") + e.what());
        return false;
    }
    FillTiles();
    return true;
}

// The filter is kept as typed, only shortened; FillTiles raises it to upper case for the
// comparison, so InputFilter can offer the cashier's own text again.
void PrizeExchangeScreenModel::SetFilter(const std::string &text)
{
    m_filter = PrizeTextHead(text, kPrizeFilterChars);
    FillTiles();
}

bool PrizeExchangeScreenModel::InputFilter()
{
    const auto code = m_ports.Prompt->inputCode("请输入兑换商品速记码过滤：", m_filter, false);
    // Cancelling keeps the present filter. An empty text that was confirmed goes on to SetFilter
    // and shows the offers unfiltered.
    if (!code)
        return false;
    SetFilter(*code);
    return true;
}

// Rebuilds the tiles from the loaded activities without asking the server for them again. The item
// handed out must be usable, in stock and not stopped for sale; the exchange item must only be
// usable. Offers failing a check are left out silently.
void PrizeExchangeScreenModel::FillTiles()
{
    const std::string filter = PrizeUpper(m_filter);
    m_tiles.clear();
    for (const TPrizeActivity &activity : m_activities)
        for (const TPrizeOffer &detail : activity.Details) {
            const auto item = m_ports.FindItem ? m_ports.FindItem(detail.ItemNum) : nullptr;
            if (!PrizeItemUsable(item.get()))
                continue;
            // False skips reading the storehouse's inventory, which would otherwise happen for
            // each offer at every change of the filter.
            if (m_ports.OutOfStock && m_ports.OutOfStock(*item, false))
                continue;
            if (m_ports.SaleCeased && m_ports.SaleCeased(*item, detail.ItemGradeNum))
                continue;
            // FindItem needs no check here: without it the first lookup gave null and the offer
            // was already skipped.
            const auto exchange = m_ports.FindItem(detail.ExchangeItemNum);
            if (!PrizeItemUsable(exchange.get()))
                continue;
            // A copy is completed, so the loaded activities keep what the server sent and the next
            // refill starts from the same data.
            TPrizeOffer offer = detail;
            offer.ItemText = PrizeDisplayName(m_ports, *item, detail.ItemGradeNum);
            offer.ExchangeText = PrizeDisplayName(m_ports, *exchange, detail.ExchangeItemGradeNum);
            if (m_ports.LevelPrice)
                offer.ItemRegularPrice = m_ports.LevelPrice(*exchange);
            // A match in either name is enough, anywhere in its pinyin initials. The filter "kl"
            // becomes "KL" and finds "可乐" whether it is the item or the exchange item.
            if (!filter.empty() && core::GetPinyinInitials(offer.ItemText).find(filter) == std::string::npos &&
                core::GetPinyinInitials(offer.ExchangeText).find(filter) == std::string::npos)
                continue;
            m_tiles.push_back(std::move(offer));
        }
    // A shorter list may leave the selection past its end. It returns to 0 even when no tile is
    // left, so an index of 0 does not prove that a tile exists.
    if (m_current >= static_cast<int>(m_tiles.size()))
        m_current = 0;
}

// Rounds up, so a last row that is only partly filled counts: with 4 columns, 9 tiles give (9 + 4
// - 1) / 4 = 3 rows. An empty list still gives one row, and Columns one column, so the grid never
// has a size of zero.
int PrizeExchangeScreenModel::Rows() const
{
    const int tiles = static_cast<int>(m_tiles.size());
    return tiles == 0 ? 1 : (tiles + kPrizeTileColumns - 1) / kPrizeTileColumns;
}

// Fewer tiles than one full row shrink the grid to that many columns.
int PrizeExchangeScreenModel::Columns() const
{
    const int tiles = static_cast<int>(m_tiles.size());
    if (tiles == 0)
        return 1;
    return tiles < kPrizeTileColumns ? tiles : kPrizeTileColumns;
}

// An index outside the tiles is ignored and the earlier selection stays.
void PrizeExchangeScreenModel::SetCurrent(int index)
{
    if (index >= 0 && index < static_cast<int>(m_tiles.size()))
        m_current = index;
}

std::string PrizeExchangeScreenModel::TilePicture() const
{
    try {
        return m_ports.TilePicture ? m_ports.TilePicture() : std::string();
    } catch (const std::exception &e) {
        // without a readable layout the tiles are plain
        core::LogError(std::string("读取兑奖图片失败：") + e.what());
        return {};
    }
}

bool PrizeExchangeScreenModel::Exchange()
{
    // Also catches the empty list, where the selection is 0 but there is no tile to open.
    if (m_current < 0 || m_current >= static_cast<int>(m_tiles.size()))
        return false;
    if (!ShowPosExchangeRecordForm(m_tiles[static_cast<std::size_t>(m_current)], m_ports))
        return false;
    m_ports.Prompt->message("兑奖成功！");
    return true;
}

void PrizeExchangeScreenModel::ShowRecords()
{
    const core::TDateTime today = core::DateOf(m_ports.Clock->Now());
    try {
        // Covers the whole business-clock day, from 00:00:00.000 to 23:59:59.999 of the till's
        // current date.
        m_records = m_ports.PageRecords(today, today + core::EncodeTime(23, 59, 59, 999).Value());
    } catch (const std::exception &e) {
        core::LogError(std::string("查询记录失败：") + e.what());
        // Old rows must not stay after a failed query, since Refund picks its record by index from
        // this list.
        m_records.clear();
    }
}

// The rows keep the order of the records, none left out, so a row's index is the index Refund
// expects.
std::vector<PrizeRecordRow> PrizeExchangeScreenModel::RecordRows() const
{
    std::vector<PrizeRecordRow> rows;
    for (const TPrizeRecord &r : m_records) {
        PrizeRecordRow row;
        row.Fid = r.RecordFid;
        row.Item = r.ItemName;
        row.Shares = core::Format("%.f", r.ExchangeAmount);
        row.Exchange = r.ExchangeItemName;
        row.Operator = r.RecordOperator;
        row.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", r.CreateTime);
        row.State = r.RefundFlag ? "已退款" : "销售";
        // Refund records are written with negated amounts, so the sign tells them apart. The state
        // above comes from the flag instead, which marks a record that has been refunded.
        row.Refund = r.ExchangeAmount <= 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Finds the refund by the record it gives back, not by its own number, which a new attempt would
// not know. The entry is filled only when true is returned.
bool PrizeExchangeScreenModel::PendingRefundOf(const std::string &recordFid, params::TMoneyEntry &entry) const
{
    if (!m_ports.Journal)
        return false;
    for (const auto &file : m_ports.Journal->Files()) {
        try {
            params::TMoneyEntry read = params::TMoneyJournal::Read(file);
            // Slot 1 holds the exchange record and slot 0 the other-income document, in the order
            // Refund pushes them.
            const auto *record = read.RecordAs<model::TPosExchangeRecordPosDTO>(1);
            if (read.Kind == kPrizeRefundJournalKind && record && record->RefundRecordFid == recordFid) {
                entry = std::move(read);
                return true;
            }
        } catch (const std::exception &) {
            // an unreadable file is the resolver's to set aside
        }
    }
    return false;
}

// Finishes a refund left in the journal through RetryPrizeEntry. True means the refund is
// complete; false means it is still open or that nothing went back.
bool PrizeExchangeScreenModel::CompletePendingRefund(params::TMoneyEntry &entry)
{
    core::IPrompt &prompt = *m_ports.Prompt;
    // A refund whose result was not learnt is read back under its refund number, never sent
    // again; the cashier's refund key on a refused refund is its retry under the same number.
    const bool channelOpen = PrizeChannelOpen(entry);
    // Whether the channel was open had to be noted before this call, because the call can change
    // the entry's stage and the answer decides below how a settled entry is understood.
    const params::TMoneyResolution resolved = RetryPrizeEntry(entry, *m_ports.Journal, m_ports);
    if (!params::IsSettled(resolved)) {
        // Still open in the channel: the cashier gets the refund number and amount to look up.
        // Otherwise the money is not in doubt and only the saves are behind, refused or merely
        // unfinished.
        if (PrizeChannelOpen(entry)) {
            const auto *doc = entry.RecordAs<model::TOtherInout>(0);
            prompt.message(entry.RefundNo.empty() || !doc
                               ? std::string("该兑换记录的退款结果未确认，请到交易查询中确认结果！")
                               : core::Format("该兑换记录的退款结果未确认，请到交易查询中确认结果！\r\n退款单号[%s]金额[%.2f]",
                                              entry.RefundNo, std::fabs(doc->OtherInoutMoney)));
        } else
            prompt.message(entry.Stage == params::TMoneyStage::Refused
                               ? PrizeRefusedText(entry) + "[" + entry.LastError + "]，请稍后再试！"
                               : core::Format("该兑换记录的退款尚未完成[%s]，请稍后再试！", entry.LastError));
        return false;
    }
    PrizeRefundJournalled(m_ports.Journal, [&] { m_ports.Journal->Remove(entry); });
    if (channelOpen && resolved == params::TMoneyResolution::Done) {
        // the payment service holds no such refund: nothing went back, the refund may start anew
        prompt.message("该兑换记录的退款未成功，请重新退款！");
        return false;
    }
    // the completion opened the drawer as the refund's follow-up
    prompt.message("退款成功！");
    ShowRecords();
    return true;
}

// Gives back the added money of one listed exchange and books it. False covers a refused or
// cancelled start as well as a refund whose money moved but whose records are not all saved; in
// that last case the journal entry stays and the next call completes it.
bool PrizeExchangeScreenModel::Refund(int index)
{
    if (m_refundBusy || index < 0 || index >= static_cast<int>(m_records.size()))
        return false;
    core::IPrompt &prompt = *m_ports.Prompt;
    // Copied because ShowRecords replaces the list at the end of a successful refund.
    const TPrizeRecord record = m_records[static_cast<std::size_t>(index)];
    if (record.RefundFlag) {
        prompt.message("该兑换记录已退款，无法再退款！");
        return false;
    }
    if (record.ExchangeAmount <= 0) {
        prompt.message("该兑换记录是退款，无法再退款！");
        return false;
    }
    m_refundBusy = true;
    // Clears the busy flag on every way out, early returns and exceptions included.
    struct Idle
    {
        bool &busy;
        ~Idle() { busy = false; }
    } idle{m_refundBusy};
    // A refund a failure left is completed, never paid out again.
    if (params::TMoneyEntry pending; PendingRefundOf(record.RecordFid, pending))
        return CompletePendingRefund(pending);
    if (!prompt.confirm(core::Format("确认退货兑奖商品，退款金额[%.2f]？", record.ExchangeAddMoney)))
        return false;

    const PrizeExchangeTill &till = m_ports.Till;
    const core::TDateTime now = m_ports.Clock->Now();
    PrizeBooking booking;
    booking.Record = std::make_unique<model::TPosExchangeRecordPosDTO>();
    model::TPosExchangeRecordPosDTO &refund = *booking.Record;
    refund.ShiftTableNum = std::to_string(till.ShiftTableNum);
    refund.ShiftTableBizday = till.ShiftTableBizday;
    refund.ItemNum = record.ItemNum;
    refund.ItemGradeNum = record.ItemGradeNum;
    refund.ExchangeItemNum = record.ExchangeItemNum;
    refund.ExchangeItemGradeNum = record.ExchangeItemGradeNum;
    refund.StorehouseNum = till.StorehouseNum;
    refund.RecordOperator = till.Operator;
    refund.PosExchangeNo = record.PosExchangeNo;
    refund.PaymentType = record.PaymentType;
    // Amounts are negated: an exchange of 2 shares with 3.00 added is refunded as -2 shares and
    // -3.00. The negative share count also stops a refund from being refunded itself.
    refund.ItemAmount = -record.ItemAmount;
    refund.ExchangeAmount = -record.ExchangeAmount;
    refund.ExchangeAddMoney = -record.ExchangeAddMoney;
    // The link PendingRefundOf searches for; without it a refund left half done would not be found
    // and could be paid again.
    refund.RefundRecordFid = record.RecordFid;
    refund.ItemRegularPrice = record.ItemRegularPrice;

    // The document carries the money as a positive amount up to the channel's answer and is
    // negated only for booking.
    booking.Doc = PrizeOtherIncome(m_ports, record.PaymentType, record.ExchangeAddMoney, "兑奖退回");
    model::TOtherInout &doc = *booking.Doc;
    try {
        doc.OtherInoutBillNo = m_ports.NextBillNo(till.ShiftTableBizday);
    } catch (const std::exception &e) {
        prompt.systemBox("提示", core::Format("兑奖退款失败[%s]", std::string(e.what())), core::SystemIcon::Error);
        return false;
    }
    // Bill, record and journal entry share one number, so the server's copy of either can be
    // looked up from the entry alone.
    refund.TillRecordNo = doc.OtherInoutBillNo;

    booking.Entry = std::make_unique<params::TMoneyEntry>();
    params::TMoneyEntry &entry = *booking.Entry;
    entry.Kind = kPrizeRefundJournalKind;
    entry.DocumentNum = doc.OtherInoutBillNo;
    entry.PaymentRef = record.PaymentTransactionNo;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
    // Clones, so later changes to the working document do not reach the entry until it is
    // rewritten below. Document first, record second: readers rely on these positions.
    entry.Records.push_back(model::CloneOf(doc));
    entry.Records.push_back(model::CloneOf(refund));
    // Amounts up to 0.0001 count as no money, so an exchange without added money never goes to the
    // channel, whatever its tender was.
    const bool online = doc.OtherInoutMoney > 0.0001 && m_ports.IsOnlineTender && m_ports.IsOnlineTender(record.PaymentType);
    std::unique_ptr<model::TPosOrder> refundOrder;
    // Must come before the journal is written, so that the entry on disk already holds the refund
    // number a read-back needs after a crash.
    if (online && !NumberPrizeRefund(m_ports, doc, record.PaymentTransactionNo, entry, refundOrder))
        return false;
    // a channel refund is in flight under its refund number before the channel is called
    entry.Stage = online ? params::TMoneyStage::InFlight : params::TMoneyStage::Done;
    if (m_ports.Journal) {
        try {
            m_ports.Journal->Write(entry);
        } catch (const std::exception &e) {
            // without its journal entry no money may go back
            prompt.systemBox("提示", core::Format("兑奖退款失败[%s]", std::string(e.what())), core::SystemIcon::Error);
            return false;
        }
    }

    // With nothing to give back the record is still booked, as cash, and its sign is left alone.
    if (doc.OtherInoutMoney <= 0.0001) {
        doc.OtherInoutPaymentType = "现金";
        doc.AccountBankNum = m_ports.AccountBankNum ? m_ports.AccountBankNum("现金") : 0;
    } else {
        if (online) {
            params::TTerminalAnswer answer;
            try {
                answer = m_ports.RefundOnline(*refundOrder, record.PaymentType, entry.RefundNo);
            } catch (const std::exception &e) {
                // raised after the call may have left: only the service's own refusal proves nothing went back
                answer.Outcome = services::TPeerOutcome::OfFailure(e);
                answer.Message = e.what();
            }
            if (answer.Outcome.IsRefused() && !answer.Outcome.NotSent) {
                // a refusal is read back before it is believed: the service may hold the refund,
                // and a read-back that cannot tell leaves it unknown (one that never left the
                // till gave nothing back)
                switch (PrizeRefundHeld(m_ports, entry)) {
                case services::EPeerOutcome::Done:
                    core::LogInfo(core::Format("兑奖退款[%s]退款单号[%s]回查已退款", entry.DocumentNum, entry.RefundNo));
                    // The read-back overrules the refusal: from here the refund counts as paid and
                    // its records are saved as usual.
                    answer.Outcome = services::TPeerOutcome::Done({entry.RefundNo, std::nullopt, {}});
                    break;
                case services::EPeerOutcome::Unknown:
                    core::LogWarn(core::Format("兑奖退款[%s]退款单号[%s]被拒绝，回查无法确认", entry.DocumentNum,
                                               entry.RefundNo));
                    answer.Outcome = services::TPeerOutcome::Unknown(answer.Message);
                    break;
                case services::EPeerOutcome::Refused:
                    break;
                }
            }
            if (!answer.Paid()) {
                core::LogError(core::Format("兑奖退款失败[%s]！", answer.Message));
                if (answer.Outcome.IsUnknown()) {
                    // The money may have gone back: the entry stays under its refund number, so
                    // neither the next refund key nor the login sends it again; both read it back.
                    entry.Stage = params::TMoneyStage::Unknown;
                    PrizeRefundJournalled(m_ports.Journal, [&] { m_ports.Journal->Note(entry, kPrizeRefundUnconfirmed); });
                    prompt.message(core::Format("退款结果获取异常，请重试！\r\n退款单号[%s]金额[%.2f]", entry.RefundNo,
                                                doc.OtherInoutMoney));
                } else {
                    // Nothing went back, so the entry goes and the next attempt starts a new
                    // refund with a new refund number.
                    PrizeRefundJournalled(m_ports.Journal, [&] { m_ports.Journal->Remove(entry); });
                    // a refund that never left the till is told as the centre not reached
                    prompt.message(answer.Outcome.NeverSent() ? std::string(services::kNotSentText)
                                                              : std::string("退款结果获取异常，请重试！"));
                }
                return false;
            }
        }
        // The other-income record of a refund is negative, 5.00 becoming -5.00. Texts that show
        // the amount later take its absolute value.
        doc.OtherInoutMoney = -doc.OtherInoutMoney;
    }
    entry.Stage = params::TMoneyStage::Done;
    // The entry's first clones still hold the positive amount and the earlier tender; they are
    // replaced so that a later completion books what was actually given back.
    entry.Records.clear();
    entry.Records.push_back(model::CloneOf(doc));
    entry.Records.push_back(model::CloneOf(refund));
    // The money is already back at this point, so a journal failure is only logged and the saves
    // still run.
    PrizeRefundJournalled(m_ports.Journal, [&] { m_ports.Journal->Write(entry); });

    try {
        CompletePrizeSaves(booking, m_ports);
    } catch (const std::exception &e) {
        // paid out: the entry keeps the refund until its records are on the servers
        core::LogError(core::Format("兑奖退款[%s]未完成：%s", doc.OtherInoutBillNo, std::string(e.what())));
        entry.Stage = booking.Entry->Stage;
        // Decides whether the entry becomes refused, which in turn selects the text the cashier
        // sees below.
        NotePrizeFailure(entry, m_ports.Journal, e);
        const std::string text = entry.Stage == params::TMoneyStage::Refused
                                     ? core::Format("%s[%s]，再次退款将以原单号重试！", PrizeRefusedText(entry),
                                                    std::string(e.what()))
                                     : core::Format("兑奖退款未完成[%s]，再次退款将补做未完成的步骤！", std::string(e.what()));
        prompt.systemBox("提示", text, core::SystemIcon::Error);
        return false;
    }
    RefundDone(booking);
    return true;
}

// The follow-ups run while the entry still exists, because each marks itself there as done; the
// entry is removed only afterwards.
void PrizeExchangeScreenModel::RefundDone(PrizeBooking &booking)
{
    RunPrizeFollowUps(*booking.Entry, m_ports.Journal, m_ports);
    PrizeRefundJournalled(m_ports.Journal, [&] { m_ports.Journal->Remove(*booking.Entry); });
    m_ports.Prompt->message("退款成功！");
    ShowRecords();
}

// Reads the journal anew at each call and takes both exchanges and refunds.
std::vector<PrizeRefusedEntry> PrizeExchangeScreenModel::RefusedEntries() const
{
    std::vector<PrizeRefusedEntry> refused;
    if (!m_ports.Journal)
        return refused;
    for (const auto &file : m_ports.Journal->Files()) {
        try {
            const params::TMoneyEntry read = params::TMoneyJournal::Read(file);
            if ((read.Kind != kPrizeExchangeJournalKind && read.Kind != kPrizeRefundJournalKind)
                || read.Stage != params::TMoneyStage::Refused)
                continue;
            const auto *doc = read.RecordAs<model::TOtherInout>(0);
            // Absolute, because a refund's document is stored with negative money.
            refused.push_back({read.Kind, read.DocumentNum, doc ? std::fabs(doc->OtherInoutMoney) : 0.0,
                               doc ? doc->OtherInoutPaymentType : std::string(), PrizeRefusedText(read)});
        } catch (const std::exception &) {
            // an unreadable file is the resolver's to set aside
        }
    }
    return refused;
}

// Reads the entry again by kind and number, so one that has been removed or has left the refused
// stage since it was listed gives false. The entry may have been overwritten even then.
bool PrizeExchangeScreenModel::RefusedEntry(const std::string &kind, const std::string &documentNum,
                                            params::TMoneyEntry &entry) const
{
    if (!m_ports.Journal)
        return false;
    try {
        entry = params::TMoneyJournal::Read(m_ports.Journal->FileOf(kind, documentNum));
    } catch (const std::exception &) {
        return false;
    }
    return entry.Stage == params::TMoneyStage::Refused;
}

void PrizeExchangeScreenModel::NameRefused()
{
    const std::vector<PrizeRefusedEntry> refused = RefusedEntries();
    if (refused.empty())
        return;
    std::string text = "以下兑奖单据已被中心拒绝，请以原单号重试或放弃并退还顾客款项：";
    for (const PrizeRefusedEntry &r : refused)
        text += "\n" + r.Text;
    m_ports.Prompt->longMessage(text);
}

// Sends a refused entry again under its own number. When it does not settle, the entry stays in
// the journal and the reason it keeps is shown.
bool PrizeExchangeScreenModel::RetryRefused(const std::string &kind, const std::string &documentNum)
{
    params::TMoneyEntry entry;
    if (!RefusedEntry(kind, documentNum, entry))
        return false;
    core::IPrompt &prompt = *m_ports.Prompt;
    if (!params::IsSettled(RetryPrizeEntry(entry, *m_ports.Journal, m_ports))) {
        prompt.message(core::Format("%s重试未完成[%s]！", PrizeRefusedText(entry), entry.LastError));
        return false;
    }
    // the completion ran the follow-ups (the drawer among them)
    PrizeRefundJournalled(m_ports.Journal, [&] { m_ports.Journal->Remove(entry); });
    prompt.message(kind == kPrizeRefundJournalKind ? "退款成功！" : "兑奖成功！");
    return true;
}

// Drops a refused entry for good and tells the cashier what to do about the money.
bool PrizeExchangeScreenModel::GiveUpRefused(const std::string &kind, const std::string &documentNum)
{
    params::TMoneyEntry entry;
    if (!RefusedEntry(kind, documentNum, entry))
        return false;
    try {
        // A failure here stops the operation, unlike the other removals: the cashier must not be
        // told to hand money back while the entry can still be retried.
        m_ports.Journal->Remove(entry);
    } catch (const std::exception &e) {
        m_ports.Prompt->systemBox("提示", core::Format("兑奖单据放弃失败[%s]", std::string(e.what())),
                                  core::SystemIcon::Error);
        return false;
    }
    const auto *doc = entry.RecordAs<model::TOtherInout>(0);
    const double money = doc ? std::fabs(doc->OtherInoutMoney) : 0.0;
    core::LogWarn(PrizeRefusedText(entry) + "，收银员已放弃");
    // The two kinds need opposite instructions: for an exchange the customer's money is returned,
    // for a refund nothing more is paid. The payment reference tells whether the refund belonged
    // to a channel payment.
    if (kind == kPrizeRefundJournalKind)
        m_ports.Prompt->message(
            entry.PaymentRef.empty()
                ? core::Format("兑奖退款单据[%s]已放弃，请勿向顾客退款[%.2f]！", documentNum, money)
                : core::Format("兑奖退款单据[%s]已放弃，渠道已退款[%.2f]，请联系总部核实！", documentNum, money));
    else
        m_ports.Prompt->message(core::Format("兑奖单据[%s]已放弃，请将收取的款项[%.2f]退还顾客！", documentNum, money));
    return true;
}

void PrizeExchangeScreenModel::AskRefused()
{
    // Walks a list taken beforehand, so retrying or removing entries inside the loop does not
    // disturb it. Each entry is asked about once; one whose retry fails is named again the next
    // time the screen opens.
    for (const PrizeRefusedEntry &r : RefusedEntries()) {
        if (m_ports.Prompt->confirm(r.Text + "，按【确定】以原单号重试，按【取消】放弃并退还顾客款项！"))
            RetryRefused(r.Kind, r.DocumentNum);
        else
            GiveUpRefused(r.Kind, r.DocumentNum);
    }
}

// Returns true only when the screen ran and answered 1. When the activities cannot be loaded it
// ends before the refused entries are asked about.
bool ShowPosExchangeActivityForm(const PrizeExchangePorts &ports,
                                 const std::function<int(PrizeExchangeScreenModel &model)> &runScreen)
{
    PrizeExchangeScreenModel model(ports);
    if (!model.Open())
        return false;
    // what the centre refused waits for the cashier's answer before anything else
    model.AskRefused();
    return runScreen && runScreen(model) == 1;
}

} // namespace cards
