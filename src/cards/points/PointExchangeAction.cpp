/*
 * Takes a member's points for up to three rows of goods or coupons and books each row at the
 * centre. Run first settles the card's older open exchanges, then checks amounts, activity totals,
 * stock and member limits, and only then sends the rows one after another. Each row has its own
 * number and a journal entry that moves from in flight to booked and is removed after the voucher.
 * A row's Sent and Tried flags carry its state from one F2 to the next, so a retry skips booked
 * rows and asks the centre about doubtful ones. The card's points are lowered in place as rows are
 * booked and read again after a failure.
 */
#include "cards/points/PointExchangeAction.h"

#include "cards/common/OpenCardOps.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <typeinfo>

namespace cards {

namespace {

// Bounds the total, the points of a row and the quantity of a row alike.
constexpr double kMaxInput = 1000000;

// Indexed by row, like kRowProgress and the texts in CheckActivityTotals, so a fourth row would
// need an entry in each.
const char *const kRowOrdinals[] = {"第一份", "第二份", "第三份"};
//! A row whose save went out without an answer that tells.
constexpr const char *kRowNotConfirmed =
    "第%d行积分兑换[%s]积分[%.0f]会员中心尚未确认是否扣除；再次确定将先向会员中心核实，不会重复扣积分！";
//! A row whose earlier save may be booked and whose record the centre could not be asked for.
constexpr const char *kRowUnknown =
    "第%d行积分兑换[%s]积分[%.0f]会员中心尚未确认是否扣除，暂时无法查询，请稍后再试；核实前不会重复扣积分！";
//! A row an earlier F2 left unconfirmed that the centre's record shows booked: done now, its
//! voucher printed, its points not taken again.
constexpr const char *kRowFoundBooked = "第%d行积分兑换[%s]积分[%.0f]经核实会员中心已扣除，兑换已完成，未重复扣积分！";
// The progress in percent shown when each row starts; 100 is set after the last one.
const int kRowProgress[] = {10, 35, 60};

double RowAmountPerUnit(const model::TPointOrderDetail &detail)
{
    return detail.PointOrderDetailAmount;
}

// A limit within 0.001 of zero means that the detail has none.
bool HasMemberLimit(const model::TPointOrderDetail &detail)
{
    return std::fabs(detail.PointOrderDetailOneAmount) > 0.001;
}

const model::TPointOrderDetail *ActivityGoods(const PointExchangeRow &row)
{
    return row.Goods && row.Goods->Detail ? row.Goods->Detail.get() : nullptr;
}

// The exchange's item comes before the activity detail's, and 0 stands for a row without either.
int RowItemNum(const PointExchangeRow &row)
{
    if (!row.Goods)
        return 0;
    return row.Goods->Exchange ? row.Goods->Exchange->ItemNum : row.Goods->Detail ? row.Goods->Detail->ItemNum : 0;
}

// The action reuses one record for all rows, so a journal entry needs its own copy.
std::unique_ptr<model::TConsumePoint> CopyOf(const model::TConsumePoint &record)
{
    auto copy = std::make_unique<model::TConsumePoint>();
    copy->Assign(&record);
    return copy;
}

} // namespace

// The cache key under which a member's taken pieces are kept. Activity A1, item 7 and customer 55
// give POINTORDER_A1_7_55, and grade 3 makes it POINTORDER_A1_7_3_55. WritePointMemberLimit takes
// the activity back out of the second part, so the order of the parts must stay.
std::string MemberLimitKey(const model::TPointOrderDetail &detail, const std::string &customerId)
{
    if (detail.ItemGradeNum != 0)
        return core::Format("POINTORDER_%s_%s_%s_%s", detail.PointOrderFid, std::to_string(detail.ItemNum),
                            std::to_string(detail.ItemGradeNum), customerId);
    return core::Format("POINTORDER_%s_%s_%s", detail.PointOrderFid, std::to_string(detail.ItemNum), customerId);
}

// The factor between a grade and its item. No grade, an unknown grade or a rate of 0.0001 or less
// counts as 1, which also keeps CheckActivityTotals from dividing by zero.
double PointGradeRate(const PointExchangePorts &ports, int itemNum, std::int64_t gradeNum)
{
    if (gradeNum == 0 || !ports.FindGrade)
        return 1;
    const auto grade = ports.FindGrade(itemNum, gradeNum);
    return grade && grade->ItemGradeRate > 0.0001 ? grade->ItemGradeRate : 1;
}

double PointMemberLimitTaken(const PointExchangePorts &ports, const std::string &key)
{
    if (!ports.ReadPosCache)
        return 0;
    const std::string value = ports.ReadPosCache(key);
    char *end = nullptr;
    const double read = std::strtod(value.c_str(), &end);
    // The whole text must be a number; an empty value or one with trailing characters counts as
    // nothing taken.
    return !value.empty() && end && *end == '\0' ? read : 0;
}

// Stores a member's taken pieces until the activity ends. Returns the activity the key names, or
// null when the key has the wrong shape or the activity is not found. A failed write is logged and
// still returns the activity.
const model::TPointOrder *WritePointMemberLimit(const PointExchangePorts &ports, const std::string &key,
                                                const std::string &value)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = key.find('_', start)) != std::string::npos; start = at + 1)
        parts.push_back(key.substr(start, at - start));
    // The text behind the last underscore is the customer, so a key splits into four parts, or
    // five with a grade.
    parts.push_back(key.substr(start));
    const auto activities = ports.Activities ? ports.Activities() : nullptr;
    if ((parts.size() != 4 && parts.size() != 5) || !activities)
        return nullptr;
    const model::TPointOrder *activity = nullptr;
    for (int i = 0; i < activities->Count() && !activity; ++i)
        if (const model::TPointOrder *a = activities->GetItems(i); a && a->PointOrderFid == parts[1])
            activity = a;
    if (!activity)
        return nullptr;
    // The limit lasts through the activity's last day, up to the midnight after it. With the end
    // on the 10th and the time 22:00 that day, 7200 seconds are left.
    const core::TDateTime end = core::DateOf(activity->PointOrderEnd) + 1;
    const auto seconds = core::MillisecondsBetween(end, ports.Clock->Now()) / 1000;
    try {
        if (ports.WritePosCache)
            ports.WritePosCache(key, value, static_cast<int>(seconds));
    } catch (const std::exception &e) {
        // the points are booked; a lost limit must not invite booking them again
        core::LogError(std::string("会员兑换限量保存失败") + core::ErrorClassName(e) + ":" + e.what());
    }
    return activity;
}

// Fills what all rows of one exchange share: till, card, member, shift and time. Number, points,
// goods and memo are left to the caller. The clock port must be set.
std::unique_ptr<model::TConsumePoint> NewPointRecord(const PointExchangeCard &card, const PointExchangeTill &till,
                                                     const PointExchangePorts &ports, const std::string &type)
{
    auto record = std::make_unique<model::TConsumePoint>();
    record->SystemBookCode = till.BookCode;
    record->BranchNum = till.BranchNum;
    record->ConsumePointBranchName = till.BranchName;
    record->ConsumePointCustNum = card.CardUserNum;
    record->ConsumePointPrintedNum = card.PrintedNum;
    record->ConsumePointCardType = card.CardType;
    // With a reader port the physical number is read afresh; otherwise the card's known number is
    // used.
    record->ConsumePointPhysicalNum = ports.ReadPhysicalNum ? ports.ReadPhysicalNum() : card.PhysicalNum;
    // The member's name comes first, then the card holder's, and a single space when both are
    // empty.
    record->ConsumePointCustName = !card.Member.Name.empty()     ? card.Member.Name
                                   : !card.HolderName.empty() ? card.HolderName
                                                                : std::string(" ");
    record->CustomerId = std::to_string(card.Member.CustomerId);
    record->CustomerPhone = card.Member.Phone;
    record->ConsumePointBalance = card.Member.Point;
    record->ConsumePointOperator = till.Operator;
    record->ShiftTableNum = till.ShiftTableNum;
    record->ShiftTableBizday = till.ShiftTableBizday;
    record->ConsumePointStorehouseNum = till.StorehouseNum;
    record->ConsumePointDate = ports.Clock->Now();
    record->ConsumePointType = type;
    return record;
}

// The card is held by reference: Run lowers its points in place, so it must outlive the action.
PointExchangeAction::PointExchangeAction(PointExchangeCard &card, PointExchangeTill till, PointExchangePorts ports)
    : m_card(card)
    , m_till(std::move(till))
    , m_ports(std::move(ports))
{}

// Books the rows of the goods or coupon page, and returns true when the screen may close. After a
// false, the rows keep their numbers and flags, and the same rows must be passed in again for a
// retry to be recognised.
bool PointExchangeAction::Run(PointPage page, PointExchangeRows &rows)
{
    // The busy flag turns away a second F2 that arrives while a prompt or a remote call of the
    // first still runs.
    if (page == PointPage::Purchase || m_busy)
        return false;
    if (m_ports.CheckOnline && !m_ports.CheckOnline())
        return false;
    m_busy = true;
    // Lowers the flag on each way out, early returns and exceptions included.
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{m_busy};

    core::IPrompt &prompt = *m_ports.Prompt;
    // An earlier exchange of this card left open (its points' booking never learnt, its voucher
    // not printed) is read back first: while it stays open this F2 takes no points. The rows of
    // this screen's own earlier F2 are read back by the rows themselves.
    const int cardUserNum = m_card.CardUserNum;
    // Picks the journal entries of this card whose number belongs to none of the present rows. A
    // card user number of 0 matches nothing.
    const auto earlierExchange = [&rows, cardUserNum](const params::TMoneyEntry &entry) {
        return cardUserNum != 0 && entry.CardUserNum == cardUserNum
               && std::none_of(rows.begin(), rows.end(),
                               [&entry](const PointExchangeRow &row) { return row.Fid == entry.DocumentNum; });
    };
    if (!SettleOpenOps(m_ports.Journal, kPointExchangeJournal, earlierExchange, prompt, "此卡", "积分兑换"))
        return false;
    // Rows booked by an earlier F2 have already lowered the card's points, so only the rest is
    // measured against them.
    double total = 0;
    for (const PointExchangeRow &row : rows)
        if (!row.Sent)
            total += row.Points;
    if (!Checks(page, rows, total))
        return false;
    // The activity's total is counted at the server, so this check is made online only.
    if (page == PointPage::Goods && m_till.Online && !CheckActivityTotals(rows))
        return false;
    if (page == PointPage::Goods && !CheckStockAndLimits(rows))
        return false;

    const std::string customerId = std::to_string(m_card.Member.CustomerId);
    const bool goods = page == PointPage::Goods;
    std::unique_ptr<core::IProgress> progress;
    // The row the catch block has to answer for; null means the failure belongs to no row.
    PointExchangeRow *inFlight = nullptr;
    int inFlightRow = 0;
    try {
        // every row is numbered before the first is sent; a retry keeps the numbers
        for (PointExchangeRow &row : rows)
            if (!row.Sent && row.Points != 0 && (goods || row.Coupon) && row.Fid.empty())
                row.Fid = m_ports.NextFid();

        // One record serves all rows, so each pass must overwrite or clear what the row before
        // left in it.
        auto record = NewPointRecord(m_card, m_till, m_ports, goods ? kPointExchangeGoodsType : kPointExchangeCouponType);
        double balance = m_card.Member.Point;
        bool anySaved = false;
        std::vector<std::string> foundBooked;
        progress = prompt.progress(goods ? "开始积分兑换物品" : "开始积分兑换消费券", 100);
        // The log gets the masked card number.
        const std::string shown = core::MaskPaymentCode(m_card.PrintedNum);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            PointExchangeRow &row = rows[i];
            if (row.Sent || row.Points == 0 || (!goods && !row.Coupon))
                continue;
            record->ConsumePointFid = row.Fid;
            record->ConsumePointPoint = row.Points;
            // The record carries the balance before its own row. With 500 points and rows of 100
            // and 150, the records say 500 and 400, and the card ends at 250.
            record->ConsumePointBalance = balance;
            // Drops the coupons of the row before, which would otherwise stay on this record.
            record->SetPresendTicketSendDetails(nullptr);
            const int n = static_cast<int>(i) + 1;
            if (goods)
                FillGoodsFields(*record, row);
            bool held = false;
            if (row.Tried) {
                // an earlier save of this row may have been booked: the centre is asked first
                const std::optional<bool> found = HeldBefore(*record);
                // No answer is not a no: sending again could take the points twice, so the whole
                // run stops here.
                if (!found) {
                    progress->close();
                    prompt.systemBox("提示", core::Format(kRowUnknown, n, row.Fid, row.Points),
                                     core::SystemIcon::Warning);
                    Refresh();
                    return false;
                }
                // A yes skips the save and goes on with the steps after it, voucher included. A no
                // clears Tried, and the row is sent like a new one under the same number.
                held = *found;
                if (!held)
                    row.Tried = false;
            }
            inFlight = &row;
            inFlightRow = n;
            if (held) {
                core::LogInfo(core::Format("%s积分兑换[%s]会员中心已保存，不再重复提交", kRowOrdinals[i], row.Fid));
                foundBooked.push_back(core::Format(kRowFoundBooked, n, row.Fid, row.Points));
            } else if (goods) {
                progress->set(kRowProgress[i], core::Format("正在操作[%s]", record->ConsumePointMemo));
                core::LogInfo(core::Format("开始%s积分兑换%s", kRowOrdinals[i], shown));
                // in flight under the row's own number before the first byte of its save
                JournalRow(*record, params::TMoneyStage::InFlight);
                // Set between the journal entry and the save. If the entry cannot be written,
                // nothing has been sent and the failure is an ordinary one; from here on a failure
                // leaves the row in doubt.
                row.Tried = true;
                m_ports.SaveGoodsPoints(*record, customerId);
                core::LogInfo(core::Format("完成%s积分兑换%s", kRowOrdinals[i], shown));
            } else {
                const PointCouponChoice &coupon = *row.Coupon;
                record->ConsumePointAmount = row.Count;
                record->ConsumePointItemNum = 0;
                record->ConsumePointItemName.clear();
                // A coupon bought at its parameter's own point value belongs to no activity, so
                // the number is emptied.
                record->PointOrderFid = coupon.Detail ? coupon.Detail->PointOrderFid : std::string();
                record->ConsumePointMemo = core::Format("兑换消费券类型=%s|物品数量=%d", coupon.Name, row.Count);
                progress->set(kRowProgress[i], core::Format("正在操作[%s]", record->ConsumePointMemo));
                core::LogInfo(core::Format("开始积分兑换券%d", n));
                // The send comes before the journal entry and before Tried, so a failure here
                // leaves the row's points unbooked and free to retry.
                const std::unique_ptr<model::TTicketSend> send =
                    m_ports.IssueCoupons(*record, coupon, m_card.Member);
                if (!send) {
                    // nothing was booked for this row: no point record, no voucher
                    prompt.message(core::Format("消费券发放失败，第%d行未兑换", n));
                    // The later rows are still tried; this one stays unsent and keeps its number.
                    continue;
                }
                // Stands in when the send has no detail list, since the save takes a reference.
                const model::TTicketSendDetailArray none;
                const model::TTicketSendDetailArray *coupons = send->PeekTicketSendDetailList();
                JournalRow(*record, params::TMoneyStage::InFlight);
                row.Tried = true;
                auto issued = m_ports.SaveCouponPoints(*record, customerId, coupons ? *coupons : none);
                // Attached before the booked entry and the voucher are made from this record.
                record->SetPresendTicketSendDetails(std::move(issued));
                core::LogInfo(core::Format("生成券明细数据%d", n));
                core::LogInfo(core::Format("完成积分兑换券%d", n));
            }
            row.Sent = true;
            row.Tried = false;
            // The row is settled, so a failure further down no longer puts its booking in doubt.
            inFlight = nullptr;
            anySaved = true;
            m_exchanged += row.Points;
            balance -= row.Points;
            // The screen's points follow each booked row, so a retry after a later failure is
            // checked against what is left.
            m_card.Member.Point = static_cast<int>(std::lround(balance));
            // booked: a stop before the voucher leaves it for the login to print
            JournalRow(*record, params::TMoneyStage::Central);
            if (goods && i == 2)
                prompt.message("请等待小票打印完成后再点击确定！");
            // The points are already taken, so a printer failure is logged and does not fail the
            // row.
            try {
                if (m_ports.Print)
                    m_ports.Print(*record);
            } catch (const std::exception &e) {
                core::LogError(std::string("积分兑换小票打印失败:") + e.what());
            }
            if (!goods) {
                core::LogInfo(core::Format("打印积分兑换明细%d", n));
                if (i == 2)
                    prompt.message("请等待小票打印完成后再点击确定！");
            }
            // The entry goes only after the print step, because until then it is what remembers
            // the voucher.
            RemoveRow(row.Fid);
        }
        // Reached only when no row threw or stayed unknown. After a stop halfway, the next F2
        // works the limits out again with the booked rows included.
        if (goods)
            SaveMemberLimits();
        progress->set(100, "");
        progress->close();
        // the cashier was told these rows were unconfirmed: the screen closing says nothing of them
        for (const std::string &text : foundBooked)
            prompt.message(text);
        // On the coupon page the screen stays open when no coupon row has been booked by this F2
        // or an earlier one.
        if (!goods && !anySaved && m_exchanged == 0)
            return false;
        return true;
    } catch (const std::exception &e) {
        core::LogError(std::string("积分兑换保存数据库失败") + core::ErrorClassName(e) + ":" + e.what());
        // a refusal the centre's record confirms leaves the row unbooked and ends its entry; a
        // centre that booked the row and answered an error object in place of it has taken the
        // points, so anything else, a refusal the read-back cannot check included, keeps the
        // entry, of unknown outcome, for the next F2 or the login to read back
        if (inFlight && inFlight->Tried) {
            const services::TPeerOutcome failed = services::TPeerOutcome::OfFailure(e);
            // The comparison with false holds only for a definite no from the centre; an empty
            // answer does not equal false and goes to the other branch. So a request that never
            // left, or a refusal the centre confirms, frees the row, while a timeout leaves it
            // Tried.
            if (failed.NeverSent() || (failed.IsRefused() && HeldInFlight(inFlight->Fid) == false)) {
                inFlight->Tried = false;
                RemoveRow(inFlight->Fid);
            } else {
                MarkRowUnknown(inFlight->Fid, e.what());
            }
        }
        if (progress)
            progress->close();
        // Tried still set means the outcome is unknown, so the cashier gets a warning with the
        // row's number and not a plain failure.
        if (inFlight && inFlight->Tried)
            prompt.systemBox("提示", core::Format(kRowNotConfirmed, inFlightRow, inFlight->Fid, inFlight->Points),
                             core::SystemIcon::Warning);
        else
            prompt.systemBox("错误", core::Format("保存数据库失败！:%s", services::CashierFailureText(e)), core::SystemIcon::Error);
        // The centre may have taken points the screen does not know of, so they are read again
        // before the next try.
        Refresh();
        return false;
    }
}

// Writes the row's entry with a copy of the record at the given stage. Without a journal it does
// nothing. Exceptions pass to Run, so a row whose in-flight entry cannot be written is not sent.
void PointExchangeAction::JournalRow(const model::TConsumePoint &record, params::TMoneyStage stage)
{
    if (!m_ports.Journal)
        return;
    params::TMoneyEntry entry;
    entry.Kind = kPointExchangeJournal;
    entry.DocumentNum = record.ConsumePointFid;
    entry.CardUserNum = m_card.CardUserNum;
    entry.Peer = kPointExchangePeer;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_ports.Clock->Now());
    entry.Records.push_back(CopyOf(record));
    m_ports.Journal->Mark(entry, stage);
}

// Moves the row's entry to unknown and notes the error with it. It is called from a catch block,
// so its own failures are logged and not thrown.
void PointExchangeAction::MarkRowUnknown(const std::string &fid, const std::string &error) const
{
    if (!m_ports.Journal)
        return;
    try {
        const std::filesystem::path file = m_ports.Journal->FileOf(kPointExchangeJournal, fid);
        if (!std::filesystem::exists(file))
            return;
        // The stored entry is read back and changed, which keeps the record written before the
        // save.
        params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
        entry.Stage = params::TMoneyStage::Unknown;
        m_ports.Journal->Note(entry, error);
    } catch (const std::exception &noted) {
        // the entry stays in flight: it is read back all the same
        core::LogError(core::Format("积分兑换[%s]记录失败：%s", fid, noted.what()));
    }
}

// Kind and number are enough to name the entry. A failure is logged and does not stop the run.
void PointExchangeAction::RemoveRow(const std::string &fid) const
{
    if (!m_ports.Journal)
        return;
    params::TMoneyEntry entry;
    entry.Kind = kPointExchangeJournal;
    entry.DocumentNum = fid;
    try {
        m_ports.Journal->Remove(entry);
    } catch (const std::exception &e) {
        // the login reads the row back and finds it booked and printed
        core::LogError(core::Format("积分兑换[%s]记录删除失败：%s", fid, e.what()));
    }
}

// Asks the centre about a row after its save failed, using the record from the journal. The result
// is empty when there is no journal, no file, no readable record or no answer.
std::optional<bool> PointExchangeAction::HeldInFlight(const std::string &fid) const
{
    if (!m_ports.Journal)
        return std::nullopt;
    try {
        const std::filesystem::path file = m_ports.Journal->FileOf(kPointExchangeJournal, fid);
        if (!std::filesystem::exists(file))
            return std::nullopt;
        const params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
        const auto *record = entry.RecordAs<model::TConsumePoint>(0);
        return record ? HeldBefore(*record) : std::nullopt;
    } catch (const std::exception &unread) {
        core::LogError(core::Format("积分兑换[%s]记录读取失败：%s", fid, unread.what()));
        return std::nullopt;
    }
}

// Has three outcomes: true when the centre holds the record, false when it does not, and empty
// when it could not be asked. Callers must not treat empty as false, because only false allows the
// row to be sent again.
std::optional<bool> PointExchangeAction::HeldBefore(const model::TConsumePoint &record) const
{
    if (!m_ports.HeldAtCentre)
        return std::nullopt;
    try {
        return m_ports.HeldAtCentre(record);
    } catch (const std::exception &e) {
        core::LogError(core::Format("积分兑换[%s]远程校验失败：%s", record.ConsumePointFid, e.what()));
        return std::nullopt;
    }
}

// Checks the entered numbers before anything is asked of the server, and shows the first refusal.
// The total is that of the unsent rows, and booked rows are skipped throughout.
bool PointExchangeAction::Checks(PointPage page, PointExchangeRows &rows, double total)
{
    core::IPrompt &prompt = *m_ports.Prompt;
    if (total == 0) {
        prompt.message("本次兑换积分数为零，输入有误！");
        return false;
    }
    if (std::fabs(total) > kMaxInput) {
        prompt.message("本次兑换积分数输入值不合法！");
        return false;
    }
    // With 300 points left and unsent rows of 200 and 150, the total of 350 is refused, although
    // each row alone would pass.
    if (total > m_card.Member.Point) {
        prompt.message("[本次兑换积分]大于[可用积分]，不能操作！");
        return false;
    }
    const bool goods = page == PointPage::Goods;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PointExchangeRow &row = rows[i];
        if (row.Sent)
            continue;
        // What counts as chosen depends on the page: goods on one, a coupon on the other.
        const bool chosen = goods ? row.Goods.has_value() : row.Coupon.has_value();
        if (chosen) {
            if (row.Count < 1) {
                prompt.message("兑换数量不能为零或负！");
                return false;
            }
            if (std::abs(row.Count) > kMaxInput) {
                prompt.message("兑换数量输入值不合法！");
                return false;
            }
        }
        // A row with points must name what they buy; a row without points may stay empty.
        if (std::fabs(row.Points) > 0.001 && !chosen) {
            prompt.message(core::Format(goods ? "请选择兑换物品%d！" : "请选择消费券%d！", static_cast<int>(i) + 1));
            return false;
        }
        if (std::fabs(row.Points) > kMaxInput) {
            prompt.message("兑换积分输入值不合法！");
            return false;
        }
    }
    // Quantity and points of a goods row must point the same way, so 2 pieces for -100 points are
    // refused.
    if (goods)
        for (const PointExchangeRow &row : rows)
            if (!row.Sent && ((row.Count < -0.001 && row.Points > 0.001) || (row.Count > 0.001 && row.Points < -0.001))) {
                prompt.message("兑换数量与积分不允许正负不同！");
                return false;
            }
    // A negative total gives points back to the card, so the cashier has to agree to it.
    if (total < 0 && !prompt.confirm("如果[本次兑换积分]小于0，系统将对消费卡做积分反消费操作！是否继续？"))
        return false;
    return true;
}

// Holds each unsent activity row against the total amount its activity may give out, counting the
// other unsent rows of the same item with it.
bool PointExchangeAction::CheckActivityTotals(const PointExchangeRows &rows)
{
    static const char *const kShort[] = {"兑换物品数量不足, 无法兑换，请联系总部处理！",
                                         "兑换物品2数量不足, 无法兑换，请联系总部处理！",
                                         "兑换物品3数量不足, 无法兑换，请联系总部处理！"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PointExchangeRow &row = rows[i];
        const model::TPointOrderDetail *detail = ActivityGoods(row);
        if (row.Sent || !detail || !HasTotalLimit(*detail))
            continue;
        // rows already booked are in the server's count now, so they are not counted again
        double taken = 0;
        // Without an answer from the server, nothing counts as taken.
        if (m_ports.TakenOfTotal)
            taken = m_ports.TakenOfTotal(*detail).value_or(0);
        const double own = row.Count * RowAmountPerUnit(*detail);
        double others = 0;
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const model::TPointOrderDetail *other = ActivityGoods(rows[j]);
            // Rows are matched by item number alone, so different grades of one item draw on the
            // same total.
            if (j != i && !rows[j].Sent && other && HasTotalLimit(*other) && other->ItemNum == detail->ItemNum)
                others += rows[j].Count * RowAmountPerUnit(*other);
        }
        const double rate = PointGradeRate(m_ports, detail->ItemNum, detail->ItemGradeNum);
        // The taken amount is divided by the grade's rate before it is subtracted. With a total of
        // 10, others 2, own 3 and 12 taken at rate 2, the rest is 10 - 2 - 3 - 6 = -1 and the row
        // is refused; with 10 taken it is exactly 0 and passes. The 0.001 absorbs rounding.
        if (detail->PointOrderDetailTotalAmount - others - own - taken / rate < -0.001) {
            m_ports.Prompt->message(kShort[i]);
            return false;
        }
    }
    return true;
}

// Checks the stock of the unsent goods and, online, the member's own limit, and collects in
// m_limits the values SaveMemberLimits writes after the booking.
bool PointExchangeAction::CheckStockAndLimits(PointExchangeRows &rows)
{
    // An earlier F2 that failed may have left values behind, and they are worked out anew.
    m_limits.clear();
    const std::string customerId = std::to_string(m_card.Member.CustomerId);
    std::array<std::string, 3> keys;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PointExchangeRow &row = rows[i];
        if (!row.Goods)
            continue;
        const auto item = m_ports.FindItem ? m_ports.FindItem(RowItemNum(row)) : nullptr;
        if (!item)
            continue; // goods unknown to the till skip the stock and member-limit checks
        // A booked row is past the stock check, but it goes on to the limit check below, because
        // its pieces may not have been written to the cache yet.
        if (!row.Sent && m_ports.OutOfStock && m_ports.OutOfStock(*item)) {
            m_ports.Prompt->message(core::Format("商品项目[%s]库存不足，不允许销售！", item->ItemName));
            return false;
        }
        const model::TPointOrderDetail *detail = ActivityGoods(row);
        if (!detail || !HasMemberLimit(*detail) || !m_till.Online)
            continue;
        // Stays empty for rows without a member limit, so the comparison below does not match
        // them.
        keys[i] = MemberLimitKey(*detail, customerId);
        const double taken = PointMemberLimitTaken(m_ports, keys[i]);
        // the pieces of earlier rows of the same goods count with this one
        double quantity = row.Count;
        for (std::size_t j = 0; j < i; ++j)
            if (keys[j] == keys[i] && rows[j].Count > 0.001)
                quantity += rows[j].Count;
        const double pieces = quantity * RowAmountPerUnit(*detail);
        // With a limit of 5, 2 taken and two rows of the same goods with 1 and 2 pieces, the
        // second row counts 3 and leaves exactly 0, which passes. One piece more is refused.
        if (detail->PointOrderDetailOneAmount - taken - pieces < -0.001) {
            m_ports.Prompt->message("会员兑换物品数量不足, 无法兑换，请联系总部处理！");
            return false;
        }
        const std::string value = core::FormatFloat("0.000", taken + pieces);
        bool replaced = false;
        // The later row's value already includes the earlier ones, so it replaces theirs. In that
        // example 3.000 gives way to 5.000, and one value per key is written.
        for (auto &[key, kept] : m_limits)
            if (key == keys[i]) {
                kept = value;
                replaced = true;
            }
        if (!replaced)
            m_limits.emplace_back(keys[i], value);
    }
    return true;
}

// Puts the row's goods, memo, amount and price on the shared record. The row must have goods,
// which Checks demands of a row with points.
void PointExchangeAction::FillGoodsFields(model::TConsumePoint &record, const PointExchangeRow &row) const
{
    record.ConsumePointMemo.clear();
    record.ConsumePointItemNum = 0;
    record.ConsumePointItemName.clear();
    // each row carries its own activity and price, never the row before's
    record.PointOrderFid.clear();
    record.ConsumePointPrice = 0;
    const TSortPoitObject &goods = *row.Goods;
    const int itemNum = RowItemNum(row);
    const auto item = m_ports.FindItem ? m_ports.FindItem(itemNum) : nullptr;
    if (goods.Exchange) {
        const model::TPointExchange &e = *goods.Exchange;
        record.ConsumePointItemNum = e.ItemNum;
        record.ConsumePointItemGradeNum = e.ItemGradeNum;
        // When the exchange goes by the item's name, the memo prefers the grade's name. If the
        // till does not know the item, the exchange's own goods name is used.
        if (e.NameIsItemName && item) {
            record.ConsumePointItemName = item->ItemName;
            const auto grade = m_ports.FindGrade ? m_ports.FindGrade(e.ItemNum, e.ItemGradeNum) : nullptr;
            record.ConsumePointMemo = core::Format("兑换物品=%s|物品数量=%d", grade ? grade->ItemGradeName : item->ItemName,
                                                   row.Count);
        } else {
            record.ConsumePointItemName = e.GoodsName;
            record.ConsumePointMemo = core::Format("兑换物品=%s|物品数量=%d", e.GoodsName, row.Count);
        }
        // The amount is booked in the item's own unit: 4 pieces of a grade with rate 0.5 are 2.
        record.ConsumePointAmount = row.Count * PointGradeRate(m_ports, e.ItemNum, e.ItemGradeNum);
    } else if (goods.Detail) {
        const model::TPointOrderDetail &d = *goods.Detail;
        record.PointOrderFid = d.PointOrderFid;
        record.ConsumePointItemNum = d.ItemNum;
        record.ConsumePointItemGradeNum = d.ItemGradeNum;
        record.ConsumePointItemName = d.PointOrderDetailItemName;
        // A detail that gives several pieces per unit shows both figures. With 3 per unit and a
        // quantity of 2, the memo reads 3.00 times the name and 6.00 pieces.
        if (d.PointOrderDetailAmount > 1)
            record.ConsumePointMemo = core::Format("兑换物品=%.2f*%s|物品数量=%.2f", d.PointOrderDetailAmount,
                                                   d.PointOrderDetailItemName, row.Count * d.PointOrderDetailAmount);
        else
            record.ConsumePointMemo = core::Format("兑换物品=%s|物品数量=%d", d.PointOrderDetailItemName, row.Count);
        // An amount of 0.001 or less counts as one piece per unit, so the booked amount does not
        // fall to zero.
        const double perUnit = d.PointOrderDetailAmount > 0.001 ? d.PointOrderDetailAmount : 1;
        record.ConsumePointAmount = row.Count * perUnit * PointGradeRate(m_ports, d.ItemNum, d.ItemGradeNum);
    }
    // Comes after the branches above, because the price depends on the grade they set.
    if (item && m_ports.LevelPrice)
        record.ConsumePointPrice = m_ports.LevelPrice(*item, record.ConsumePointItemGradeNum);
}

// Writes the collected limits once the rows are through, then empties the list so they are not
// written twice.
void PointExchangeAction::SaveMemberLimits()
{
    for (const auto &[key, value] : m_limits)
        if (WritePointMemberLimit(m_ports, key, value))
            core::LogInfo("KeyStr:" + key + "; value:" + value);
    m_limits.clear();
}

void PointExchangeAction::Refresh()
{
    if (!m_ports.ReadMemberPoints)
        return;
    try {
        // An empty answer or a failure keeps the points the card already shows.
        if (const std::optional<int> points = m_ports.ReadMemberPoints(m_card.Member))
            m_card.Member.Point = *points;
    } catch (const std::exception &e) {
        core::LogError(std::string("读取会员积分失败:") + e.what());
    }
}

} // namespace cards
