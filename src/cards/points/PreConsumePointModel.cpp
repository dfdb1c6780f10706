/*
 * Exchanges a member's points for up to three lines of goods that are saved now and handed over
 * later. Opening turns a typed or IC card into the card and member the model works on; a refusal
 * or a cancel gives null. The lines hold indexes into the goods list the constructor builds, and a
 * change of goods or count recalculates points and total. Booking checks card, points and lines
 * first, then saves one record per line that carries points. The pick-up page loads the open
 * records afresh each time it is shown, and a row leaves it once its pick-up went through.
 */
#include "cards/points/PreConsumePointModel.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"

#include <cmath>
#include <typeinfo>

namespace cards {

namespace {

constexpr const char *kNoPoints = "当前会员卡不支持积分！";
// Bounds both the total points, by absolute value, and the count of the first line; exactly
// 1000000 still passes.
constexpr double kMaxPreConsumeInput = 1000000;
// Progress shown while each of the three lines is saved, indexed by line; 100 is set after the
// loop, so a run with only the second line goes from 35 to 100.
const int kLineProgress[] = {10, 35, 60};

// Reads the member without letting a failure stop the opening: a missing port or an exception
// gives null, and the card opens without a member. The points then show as 0.00, and the checks
// before booking can still learn the balance through ReadAvailablePoints.
std::unique_ptr<model::TCustomerDTO> MemberOrNone(int cardUserNum, const PreConsumePointOpenPorts &ports)
{
    if (!ports.ReadMember)
        return nullptr;
    try {
        return ports.ReadMember(cardUserNum);
    } catch (const std::exception &e) {
        core::LogError(std::string("读取会员积分失败：") + e.what());
        return nullptr;
    }
}

} // namespace

// The number the open records are looked up by; the chip's data comes before a typed card user,
// and 0 means the card has neither.
int PreConsumePointCard::CardUserNum() const
{
    if (CardData)
        return CardData->CenterData.CardUserNum;
    return CardUser ? CardUser->CardUserNum : 0;
}

std::string PreConsumePointCard::PrintedNum() const
{
    if (CardData)
        return CardData->CenterData.PrintedNum;
    return CardUser ? CardUser->CardUserPrintedNum : std::string();
}

// Gives a card with either CardUser or CardData set, which the later methods rely on when they
// dereference one of the two. Null means refused or cancelled; a medium that is neither typed nor
// IC after the mapping below also ends in null, without a text.
std::unique_ptr<PreConsumePointCard> OpenPreConsumePoint(std::string medium, const std::string &printedNum,
                                                         int cardUserNum, const PreConsumePointOpenPorts &ports)
{
    core::IPrompt &prompt = *ports.Prompt;
    if (medium.empty())
        medium = ports.DefaultMedium;
    // An electronic card takes the typed card's path, which is also why the call further down that
    // reopens an IC card as electronic cannot come back to the IC branch.
    if (medium == "电子卡")
        medium = "磁条卡";
    auto card = std::make_unique<PreConsumePointCard>();
    card->Medium = medium;
    if (medium == "磁条卡") {
        std::unique_ptr<model::TCardUser> user;
        // A known number is looked up and checked against the printed number; 0 means no card was
        // named yet, so the cashier enters one. Both ways then meet the same state and card type
        // checks.
        if (cardUserNum != 0) {
            try {
                user = ports.ReadCardUser(cardUserNum);
            } catch (const std::exception &e) {
                prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
                return nullptr;
            }
            if (!user)
                return nullptr;
            std::string refusal;
            if (!ports.CheckPrintedNum(*user, printedNum, refusal)) {
                if (!refusal.empty()) // a declined tip has been answered already
                    prompt.message(refusal);
                return nullptr;
            }
        } else if (!ports.InputCardUser || !ports.InputCardUser(user) || !user) {
            return nullptr;
        }
        if (const std::string refusal = ports.CheckState(*user); !refusal.empty()) {
            prompt.message(refusal);
            return nullptr;
        }
        if (!ports.SupportsPoints(user->CardUserCardType)) {
            prompt.message(kNoPoints);
            return nullptr;
        }
        // The member is read before the card user is moved into the card, since user is empty
        // after the move.
        card->Member = MemberOrNone(user->CardUserNum, ports);
        card->CardUser = std::move(user);
        return card;
    }
    if (medium != "IC卡")
        return nullptr;

    const PointIcRead read = ReadPointIcCard(ports.ReadIcCard, ports.WritePending, prompt);
    if (read.What == PointIcRead::Next::Stop)
        return nullptr;
    // The card on the reader has become an electronic one: the opening starts over with the
    // numbers read from it, and the typed path repeats its own checks on them.
    if (read.What == PointIcRead::Next::ReopenElectronic)
        return OpenPreConsumePoint("电子卡", read.PrintedNum, read.CardUserNum, ports);
    const platform::TCardData &data = read.Card;
    if (!ports.SupportsPoints(data.CenterData.CardType)) {
        prompt.message(kNoPoints);
        return nullptr;
    }
    // The chip holds the book code as a number and the till holds it as text, so the two are
    // compared as decimal text.
    if (std::to_string(data.CenterData.BookCode) != ports.BookCode) {
        prompt.message(core::Format("会员卡号[%s]为非本帐套发售的卡号，不允许使用！", data.CenterData.PrintedNum));
        return nullptr;
    }
    card->Member = MemberOrNone(data.CenterData.CardUserNum, ports);
    card->CardData = data;
    return card;
}

// --- the screen -----------------------------------------------------------------------------

PreConsumePointModel::PreConsumePointModel(PreConsumePointCard card, PreConsumePointTill till,
                                           PointGoodsSources goods, PreConsumePointPorts ports)
    : m_card(std::move(card))
    , m_till(std::move(till))
    , m_sources(std::move(goods))
    , m_ports(std::move(ports))
{
    // the activity goods of today; the card programme's goods are not reserved ahead
    m_goods = BuildPointGoodsList(false, m_sources);
}

// The member's name wins when there is one; an empty name falls back to the name on the chip or of
// the card user.
std::string PreConsumePointModel::HolderName() const
{
    if (m_card.Member && !m_card.Member->Name.empty())
        return m_card.Member->Name;
    if (m_card.CardData)
        return m_card.CardData->CustData.CustName;
    return m_card.CardUser ? m_card.CardUser->CardUserCustName : std::string();
}

std::string PreConsumePointModel::IdType() const
{
    if (m_card.CardData)
        return m_card.CardData->CustData.IdCardType;
    return m_card.CardUser ? m_card.CardUser->CardUserIdCardType : std::string();
}

std::string PreConsumePointModel::IdNumber() const
{
    if (m_card.CardData)
        return m_card.CardData->CustData.IdCardNum;
    return m_card.CardUser ? m_card.CardUser->CardUserIdCardNum : std::string();
}

std::string PreConsumePointModel::AvailableText() const
{
    return core::FormatFloat("0.00", m_card.Member ? m_card.Member->Point : 0);
}

// A pack of several pieces shows its size before the name: an amount of 3 gives "3*name", an
// amount of 1 the name alone.
std::string PreConsumePointModel::Caption(const TSortPoitObject &goods)
{
    if (goods.Detail && goods.Detail->PointOrderDetailAmount > 1)
        return core::Format("%d*%s", static_cast<int>(goods.Detail->PointOrderDetailAmount), goods.Name);
    return goods.Name;
}

std::string PreConsumePointModel::PointsText(double points)
{
    return core::FormatFloat("0.##", points);
}

// Points of a line are the goods' points times the count, and the total is summed anew over the
// lines: 50 points x 2 and 30 x 1 give 100 + 30 = 130. A line without goods keeps the points it
// has, so whoever clears the goods must also zero them. The caller has checked the line number.
void PreConsumePointModel::Recalculate(int line)
{
    PreConsumeLine &l = m_lines[static_cast<std::size_t>(line)];
    if (l.Goods >= 0)
        l.Points = m_goods[static_cast<std::size_t>(l.Goods)].Points * l.Count;
    m_total = 0;
    for (const PreConsumeLine &each : m_lines)
        m_total += each.Points;
}

// Takes an index into the goods list, or -1 to clear the line; anything outside is ignored and the
// line stays as it was.
void PreConsumePointModel::ChooseGoods(int line, int goods)
{
    if (line < 0 || line > 2 || goods < -1 || goods >= static_cast<int>(m_goods.size()))
        return;
    PreConsumeLine &l = m_lines[static_cast<std::size_t>(line)];
    l.Goods = goods;
    // Recalculate leaves a line without goods alone, so without this the old points would stay in
    // the total.
    if (goods < 0)
        l.Points = 0;
    Recalculate(line);
}

void PreConsumePointModel::SetCount(int line, int count)
{
    if (line < 0 || line > 2)
        return;
    m_lines[static_cast<std::size_t>(line)].Count = count;
    Recalculate(line);
}

// False on a line out of range or a cancelled pad, with the count unchanged.
bool PreConsumePointModel::InputCount(int line)
{
    if (line < 0 || line > 2)
        return false;
    const std::optional<double> entered =
        m_ports.Prompt->inputWholeNumber(m_lines[static_cast<std::size_t>(line)].Count, "");
    if (!entered)
        return false;
    SetCount(line, static_cast<int>(std::lround(*entered)));
    return true;
}

bool PreConsumePointModel::PickGoods(int line)
{
    if (line < 0 || line > 2 || !m_ports.RunGoodsPicker)
        return false;
    std::shared_ptr<const model::TPointExchange> exchange;
    std::shared_ptr<const model::TPointOrderDetail> detail;
    if (!SelectPointExchangeGoods(m_goods, m_sources, {}, false, m_ports.RunGoodsPicker, exchange, detail) || !detail)
        return false;
    // The picker answers with an order detail, while a line stores a list index, so the entry is
    // found again by item number; the first match is taken. False when the list has no such item.
    for (std::size_t i = 0; i < m_goods.size(); ++i)
        if (m_goods[i].Detail && m_goods[i].Detail->ItemNum == detail->ItemNum) {
            ChooseGoods(line, static_cast<int>(i));
            return true;
        }
    return false;
}

// Runs everything that can refuse a booking before anything is saved, and hands back the balance
// the records will carry.
bool PreConsumePointModel::Checks(int &available)
{
    core::IPrompt &prompt = *m_ports.Prompt;
    const PointCardFacts facts =
        m_card.Ic() ? PointCardFactsOf(*m_card.CardData) : PointCardFactsOf(*m_card.CardUser);
    // the member record holds the points while the member centre serves them
    available = m_card.Member ? m_card.Member->Point : 0;
    // A balance read now replaces the one from the opening; when the read gives no value, the
    // opening one stands, or 0 without a member.
    if (m_ports.ReadAvailablePoints)
        if (const std::optional<int> now = m_ports.ReadAvailablePoints(facts.CardUserNum))
            available = *now;

    PointCardCheckPorts checks;
    checks.Prompt = m_ports.Prompt;
    checks.Clock = m_ports.Clock;
    checks.LoadCardUser = m_ports.LoadCardUser;
    PointCardCheckTexts texts;
    texts.NoCardUser = "当前消费卡用户不存在，请确认是否为合法消费卡用户!";
    texts.AskOperationTip = true;
    if (!CheckPointCard(facts, m_card.Ic() ? nullptr : m_card.CardUser.get(), checks, texts))
        return false;

    // The sum is tested, not the lines: +100 and -100 cancel out and are refused here. The
    // tolerance of 0.001 absorbs floating-point rest and is the same one Book uses to skip a line.
    if (std::fabs(m_total) <= 0.001) {
        prompt.message("本次兑换积分数为零，输入有误！");
        return false;
    }
    if (std::fabs(m_total) > kMaxPreConsumeInput) {
        prompt.message("本次兑换积分数输入值不合法！");
        return false;
    }
    // A negative total passes this comparison whatever the balance, as long as that is not
    // negative itself, and is put to the cashier as a reversal next.
    if (m_total > available) {
        prompt.message("[本次兑换积分]大于[可用积分]，不能操作！");
        return false;
    }
    if (m_total < 0 && !prompt.confirm("如果[本次兑换积分]小于0，系统将对消费卡做积分反消费操作！是否继续？"))
        return false;
    const int first = m_lines[0].Count;
    if (first < 0) {
        prompt.message("兑换数量不能为负！");
        return false;
    }
    if (std::abs(first) > kMaxPreConsumeInput) {
        prompt.message("兑换数量输入值不合法！");
        return false;
    }
    // Book uses the goods index of each line with points without testing it, so a line with points
    // and no goods has to be stopped here.
    for (int i = 0; i < 3; ++i) {
        const PreConsumeLine &l = m_lines[static_cast<std::size_t>(i)];
        if (std::fabs(l.Points) > 0.001 && l.Goods < 0) {
            prompt.message(core::Format("请选择兑换物品%d！", i + 1));
            return false;
        }
    }
    return true;
}

// Fills what the lines share: till, card, member, balance and time. Book reuses this one record
// and sets the goods, points and amount for each line.
std::unique_ptr<model::TConsumePoint> PreConsumePointModel::Record(int available) const
{
    auto r = std::make_unique<model::TConsumePoint>();
    r->SystemBookCode = m_till.BookCode;
    r->BranchNum = m_till.BranchNum;
    r->ConsumePointBranchName = m_till.BranchName;
    if (m_card.Ic()) {
        const platform::TCardData &data = *m_card.CardData;
        r->ConsumePointCustNum = data.CenterData.CardUserNum;
        r->ConsumePointPrintedNum = data.CenterData.PrintedNum;
        r->ConsumePointCustName = data.CustData.CustName;
        r->ConsumePointCardType = data.CenterData.CardType;
        r->ConsumePointPhysicalNum = std::to_string(data.SerialNo);
    } else {
        const model::TCardUser &user = *m_card.CardUser;
        r->ConsumePointCustNum = user.CardUserNum;
        r->ConsumePointPrintedNum = user.CardUserPrintedNum;
        r->ConsumePointCustName = user.CardUserCustName;
        r->ConsumePointCardType = user.CardUserCardType;
        r->ConsumePointPhysicalNum = user.CardUserPhysicalNum;
    }
    r->ConsumePointBalance = available;
    r->ConsumePointOperator = m_till.Operator;
    r->ShiftTableNum = m_till.ShiftTableNum;
    r->ShiftTableBizday = m_till.ShiftTableBizday;
    r->ConsumePointStorehouseNum = m_till.StorehouseNum;
    r->ConsumePointDate = m_ports.Clock->Now();
    if (m_card.Member)
        r->CustomerId = std::to_string(m_card.Member->CustomerId);
    return r;
}

// Saves the lines one after the other. An exception from a save ends the run: lines saved before
// it stay saved, and later ones are not sent.
bool PreConsumePointModel::Book()
{
    if (m_busy || !m_enabled)
        return false;
    if (m_ports.CheckOnline && !m_ports.CheckOnline())
        return false;
    const PointBusyScope busy(m_busy);
    int available = 0;
    if (!Checks(available))
        return false;

    core::IPrompt &prompt = *m_ports.Prompt;
    // Switched off only after the checks, so a refused check leaves the action usable. It is not
    // switched on again after a failure, because some lines may be booked already and a second run
    // would send them again.
    m_enabled = false;
    // Declared outside the try so that the handler can close it; it is still null when building
    // the record or reading the serial raised.
    std::unique_ptr<core::IProgress> progress;
    try {
        // An IC card's serial from the opening is replaced by one read now; if that read raises,
        // nothing has been saved yet.
        std::unique_ptr<model::TConsumePoint> record = Record(available);
        if (m_card.Ic() && m_ports.ReadPhysicalNum)
            record->ConsumePointPhysicalNum = m_ports.ReadPhysicalNum();
        progress = prompt.progress("开始积分兑换", 100);
        double lastSent = 0;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const PreConsumeLine &l = m_lines[i];
            if (std::fabs(l.Points) <= 0.001)
                continue;
            const TSortPoitObject &goods = m_goods[static_cast<std::size_t>(l.Goods)];
            // Each record carries the balance before its own line. With 500 available and lines of
            // 100, 0 and 50 points, the first goes with 500, the second is skipped, and the third
            // goes with 500 - 100 = 400.
            record->ConsumePointBalance -= lastSent;
            // The record is reused, so a number left from the line before must not go along with
            // this one.
            record->ConsumePointFid.clear();
            record->ConsumePointPoint = l.Points;
            record->ConsumePointAmount = l.Count;
            // The amount counts pieces, not packs: 2 packs of 3 give 6, while the memo keeps the
            // count of 2. Goods without a usable pack size use the count as it is.
            if (goods.Detail && goods.Detail->PointOrderDetailAmount > 0.001)
                record->ConsumePointAmount = l.Count * goods.Detail->PointOrderDetailAmount;
            record->ConsumePointMemo = core::Format("兑换物品=%s|物品数量=%d", goods.Name, l.Count);
            record->ConsumePointItemNum = goods.Detail ? goods.Detail->ItemNum : 0;
            record->ConsumePointItemName = goods.Name;
            record->ConsumePointItemCode = goods.Code;
            record->PointOrderFid = goods.Detail ? goods.Detail->PointOrderFid : std::string();
            progress->set(kLineProgress[i], core::Format("正在操作[%s]", record->ConsumePointMemo));
            m_ports.Save(*record);
            lastSent = l.Points;
            if (i == 2)
                prompt.message("请等待小票打印完成后再点击确定！");
            try {
                if (m_ports.Print)
                    m_ports.Print(*record);
            } catch (const std::exception &e) {
                // the centre holds the booking; only its voucher is missing
                core::LogError(std::string("积分预兑换小票打印失败:") + e.what());
            }
        }
        progress->set(100, "");
        progress->close();
        return true;
    } catch (const std::exception &e) {
        core::LogError(std::string("积分兑换保存数据库失败") + core::ErrorClassName(e) + ":" + e.what());
        if (progress)
            progress->close();
        prompt.systemBox("错误", core::Format("保存数据库失败！:%s", e.what()), core::SystemIcon::Error);
        return false;
    }
}

// The page changes even when its records cannot be read; the message is shown and the rows loaded
// earlier stay.
void PreConsumePointModel::ShowPage(PreConsumePage page)
{
    m_page = page;
    if (page != PreConsumePage::PickUp)
        return;
    try {
        std::unique_ptr<model::TConsumePointArray> found = m_ports.FindOpen(m_card.CardUserNum());
        std::vector<std::unique_ptr<model::TConsumePoint>> rows;
        for (int i = 0; found && i < found->Count(); ++i) {
            // The rows are copied because they outlive the array they came in.
            auto copy = std::make_unique<model::TConsumePoint>();
            copy->Assign(found->GetItems(i));
            rows.push_back(std::move(copy));
        }
        // Replaced only once the new list is complete, so an exception halfway does not leave a
        // partial one; a null answer empties the list.
        m_open = std::move(rows);
    } catch (const std::exception &e) {
        m_ports.Prompt->message(e.what());
    }
}

bool PreConsumePointModel::PickUp(int row)
{
    if (row < 0 || row >= static_cast<int>(m_open.size()))
        return false;
    const model::TConsumePoint &record = *m_open[static_cast<std::size_t>(row)];
    if (!m_ports.Prompt->confirm(
            core::Format("确定要操作取货[%s]*[%f]", record.ConsumePointItemName, record.ConsumePointAmount)))
        return false;
    try {
        m_ports.PickUp(record);
    } catch (const std::exception &e) {
        m_ports.Prompt->message(e.what());
        return false;
    }
    // Done last, since record refers into this row, and only after the port accepted the pick-up;
    // a declined or failed one keeps its row for another try.
    m_open.erase(m_open.begin() + row);
    return true;
}

} // namespace cards
