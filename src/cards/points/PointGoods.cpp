/*
 * Gathers what points can buy into one list, and backs the picker screen that filters, pages and
 * selects from it. Data flows one way: the sources are read into entries, the entries are sorted
 * by points, and the picker turns those that pass its filter into cells holding an index back into
 * the list. The checks for branch, period, limit and repeats are free functions, so the list
 * builder and the limit query judge an activity by the same rules. The amounts taken come from the
 * caller; nothing here asks the server for them.
 */
#include "cards/points/PointGoods.h"

#include "core/DateUtils.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Pinyin.h"
#include "params/cache/SharedList.h"
#include "params/items/ItemLookup.h"
#include "params/members/CardLookups.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <cmath>

namespace cards {

namespace {

//! Delphi's DayOfWeek counts from Sunday; the week mask from Monday.
int MondayFirstWeekday(core::TDateTime day)
{
    const int sundayFirst = core::DayOfWeek(day);
    // Sunday, 1, becomes 7; Monday, 2, becomes 1; Saturday, 7, becomes 6.
    return sundayFirst == 1 ? 7 : sundayFirst - 1;
}

} // namespace

bool PointAppliesToBranch(const model::TAppliedBranchArray *branches, int branchNum)
{
    // No list means no restriction. A list holding nothing but null items is not empty, and so
    // admits no branch.
    if (!branches || branches->Count() == 0)
        return true;
    for (int i = 0; i < branches->Count(); ++i)
        if (const model::TAppliedBranch *b = branches->GetItems(i))
            if (b->AppliedBranchNum == 0 || b->AppliedBranchNum == branchNum)
                return true;
    return false;
}

std::string PointFilterKeyword(std::string text)
{
    // Only a to z are changed, without regard to the locale; every other byte passes through as it
    // is.
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

PointGoodsSources TillPointGoodsSources(const core::IClock &clock, bool withCardGoods)
{
    PointGoodsSources sources;
    if (withCardGoods)
        sources.CardGoods = params::GetPointExchanges();
    sources.Activities = params::GetPointExchangeActivities();
    sources.BranchNum = params::Session().BranchNum();
    // Read once, so that one build judges all its activities against the same moment.
    sources.Today = clock.Now();
    // Captures nothing, so the sources can be copied and kept after the clock is gone.
    sources.FindItem = [](int itemNum) { return params::FindPosItemByNum(itemNum); };
    return sources;
}

bool IsPointActivityValidToday(const model::TPointOrder &activity, core::TDateTime today)
{
    if (!core::IsDateInRange(activity.PointOrderStart, activity.PointOrderEnd, today))
        return false;
    if (activity.PointOrderWeek.empty())
        return true;
    // The mask is indexed from 0 for Monday: with "1111100", Friday reads position 4 and is open,
    // Saturday reads position 5 and is closed.
    const std::size_t position = static_cast<std::size_t>(MondayFirstWeekday(today)) - 1;
    // The size is tested before the character is read; a mask shorter than seven characters closes
    // the days past its end.
    return position < activity.PointOrderWeek.size() && activity.PointOrderWeek[position] == '1';
}

bool IsRepeatedPointActivity(const model::TPointOrder &activity, std::set<std::string> &seen)
{
    // The empty test comes first, so a blank number never enters the set and two activities
    // without a number are both kept. Otherwise the call changes `seen`, so asking twice about one
    // activity reports it as a repeat.
    return !activity.PointOrderFid.empty() && !seen.insert(activity.PointOrderFid).second;
}

TPointGoodsList BuildPointGoodsList(bool withCardGoods, const PointGoodsSources &sources)
{
    TPointGoodsList list;
    if (withCardGoods && sources.CardGoods) {
        for (int i = 0; i < sources.CardGoods->Count(); ++i) {
            auto goods = params::ShareItem(sources.CardGoods, i);
            if (!goods || !PointAppliesToBranch(goods->PeekAppliedBranchArray(), sources.BranchNum))
                continue;
            TSortPoitObject entry;
            entry.Points = goods->GoodsPoint;
            entry.Name = goods->GoodsName;
            // Code and barcodes are filled only here. Goods that don't take the item's name, or
            // whose item isn't found, keep GoodsName and can be filtered by pinyin initials alone.
            if (goods->NameIsItemName && sources.FindItem)
                if (const auto item = sources.FindItem(goods->ItemNum)) {
                    entry.Code = item->ItemCode;
                    entry.Name = item->ItemName;
                    if (const model::TItemBarArray *bars = item->PeekItemBarList())
                        for (int b = 0; b < bars->Count(); ++b)
                            if (const model::TItemBar *bar = bars->GetItems(b))
                                entry.Barcodes.push_back(bar->ItemBarCode);
                }
            // Moved last, because the lines above still read from `goods`.
            entry.Exchange = std::move(goods);
            list.push_back(std::move(entry));
        }
    }
    if (sources.Activities) {
        // A list that names an activity twice (a branch listed twice for it) offers it once.
        std::set<std::string> seen;
        for (int i = 0; i < sources.Activities->Count(); ++i) {
            auto activity = params::ShareItem(sources.Activities, i);
            // The repeat test must stay last: it notes the number, and an expired or coupon row
            // noted first would hide a valid row with the same number.
            if (!activity || activity->PointOrderType == kCouponActivity ||
                !IsPointActivityValidToday(*activity, sources.Today) || IsRepeatedPointActivity(*activity, seen))
                continue;
            const model::TPointOrderDetailArray *details = activity->PeekPointOrderDetailArray();
            for (int d = 0; details && d < details->Count(); ++d) {
                const model::TPointOrderDetail *detail = details->GetItems(d);
                if (!detail)
                    continue;
                TSortPoitObject entry;
                // Aliasing pointer: it points at the detail but shares ownership of the activity,
                // which holds the detail. The detail therefore lives as long as any entry or
                // caller keeps this pointer.
                entry.Detail = std::shared_ptr<const model::TPointOrderDetail>(activity, detail);
                entry.Activity = activity;
                entry.Points = detail->PointOrderDetailPoint;
                entry.Name = detail->PointOrderDetailItemName;
                list.push_back(std::move(entry));
            }
        }
    }
    // Stable, so goods with equal points keep the order they were added in: card goods before
    // activity goods, each in source order.
    std::stable_sort(list.begin(), list.end(),
                     [](const TSortPoitObject &a, const TSortPoitObject &b) { return a.Points < b.Points; });
    return list;
}

bool MatchPointGoodsFilter(const TSortPoitObject &entry, const std::string &keyword)
{
    if (keyword.empty())
        return true;
    // Raised here as well, so a caller may pass the text as typed; raising it twice changes
    // nothing.
    const std::string key = PointFilterKeyword(keyword);
    // The initials match on any part, while code and barcodes must match whole: typing the first
    // digits of a barcode doesn't find it.
    if (core::GetPinyinInitials(entry.Name).find(key) != std::string::npos)
        return true;
    if (!entry.Code.empty() && entry.Code == key)
        return true;
    return std::find(entry.Barcodes.begin(), entry.Barcodes.end(), key) != entry.Barcodes.end();
}

std::string PointGoodsCaption(const TSortPoitObject &entry)
{
    if (entry.Detail && entry.Detail->PointOrderDetailAmount > 1)
        return core::Format("%.2f*%s", entry.Detail->PointOrderDetailAmount, entry.Detail->PointOrderDetailItemName);
    return entry.Name;
}

bool IsPointGoodsItemGone(const TSortPoitObject &entry, const PointGoodsSources &sources)
{
    // Goods count as gone only on proof: without a lookup, or with an item the lookup doesn't
    // find, they stay on offer.
    if (!sources.FindItem)
        return false;
    const int itemNum = entry.Exchange ? entry.Exchange->ItemNum : entry.Detail ? entry.Detail->ItemNum : 0;
    const auto item = sources.FindItem(itemNum);
    return item && (item->ItemEliminativeFlag || item->ItemDelTag);
}

// Shared by the sold-out test and the limit query, so the goods asked about are the ones later
// judged.
bool HasTotalLimit(const model::TPointOrderDetail &detail)
{
    return std::fabs(detail.PointOrderDetailTotalAmount) > 0.001;
}

double FindConsumePointAmount(const std::vector<TPointDetailItem> &taken, const model::TPointOrderDetail &detail)
{
    // The first matching row wins and amounts are not added up. With grade 0 in the detail, a row
    // of any grade matches.
    for (const TPointDetailItem &item : taken)
        if (item.PointOrderFid == detail.PointOrderFid && item.ItemNum == detail.ItemNum &&
            (detail.ItemGradeNum == 0 || item.ItemGradeNum == detail.ItemGradeNum))
            return item.Amount;
    return 0;
}

bool IsPointGoodsSoldOut(const model::TPointOrderDetail &detail, const std::vector<TPointDetailItem> &taken,
                         double gradeRate)
{
    if (!HasTotalLimit(detail))
        return false;
    // rounded first, so that 19.9999 taken of 20 is not sold out by the last bits of a double
    const double pieces = FindConsumePointAmount(taken, detail) / gradeRate;
    // With 40 taken at a rate of 2, pieces is 20; against a total of 20 the difference is 0, which
    // is sold out. With 38 taken it is -1, and goods are left.
    const double left = std::round((pieces - detail.PointOrderDetailTotalAmount) * 1e8) / 1e8;
    return left > -0.0001;
}

std::vector<TPointDetailItem> LimitedGoodsQuery(const model::TPointOrderArray *activities, core::TDateTime today)
{
    std::vector<TPointDetailItem> query;
    if (!activities)
        return query;
    std::set<std::string> seen;
    for (int i = 0; i < activities->Count(); ++i) {
        const model::TPointOrder *activity = activities->GetItems(i);
        // The same three tests in the same order as in BuildPointGoodsList, so the query covers
        // the activities whose goods are listed.
        if (!activity || activity->PointOrderType == kCouponActivity || !IsPointActivityValidToday(*activity, today)
            || IsRepeatedPointActivity(*activity, seen))
            continue;
        const model::TPointOrderDetailArray *details = activity->PeekPointOrderDetailArray();
        for (int d = 0; details && d < details->Count(); ++d)
            if (const model::TPointOrderDetail *detail = details->GetItems(d))
                if (HasTotalLimit(*detail))
                    query.push_back({detail->ItemNum, detail->ItemGradeNum, activity->PointOrderFid, 0});
    }
    return query;
}

// --- the goods picker ---------------------------------------------------------------------

PointGoodsPickerModel::PointGoodsPickerModel(TPointGoodsList list, PointGoodsSources sources,
                                             std::vector<TPointDetailItem> taken, bool online)
    : m_list(std::move(list))
    , m_sources(std::move(sources))
    , m_taken(std::move(taken))
    , m_online(online)
{
    // Fill reads the list, sources, taken amounts and online flag, so it runs after all of them
    // are set.
    Fill();
}

void PointGoodsPickerModel::SetFilter(const std::string &text)
{
    // Kept as typed for Filter(); Fill raises its own copy.
    m_filter = text;
    Fill();
}

void PointGoodsPickerModel::Fill()
{
    m_cells.clear();
    // The old position refers to cells just thrown away, so cursor and page start over.
    m_current = 0;
    m_page = 0;
    const std::string keyword = PointFilterKeyword(m_filter);
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        const TSortPoitObject &entry = m_list[i];
        if (entry.Detail && entry.Detail->PointOrderDetailMoney != 0)
            continue; // goods that cost money are bought on the purchase page
        if (!MatchPointGoodsFilter(entry, keyword) || IsPointGoodsItemGone(entry, m_sources))
            continue;
        PointPickerCell cell;
        // The index is into m_list, not m_cells: if entry 0 costs money and is skipped, cell 0
        // holds index 1.
        cell.Index = static_cast<int>(i);
        cell.Name = PointGoodsCaption(entry);
        cell.Points = "积分:" + core::FormatFloat("0.0", entry.Points);
        // Offline nothing is marked, and card goods, having no Detail, are never marked.
        cell.SoldOut = m_online && entry.Detail && IsPointGoodsSoldOut(*entry.Detail, m_taken);
        m_cells.push_back(std::move(cell));
    }
}

int PointGoodsPickerModel::Rows() const
{
    // Rounds up: 13 cells give (13 + 5) / 6 = 3 rows. An empty grid still counts as one row.
    return std::max(1, static_cast<int>((m_cells.size() + kColumns - 1) / kColumns));
}

int PointGoodsPickerModel::Columns() const
{
    if (Rows() > 1)
        return kColumns;
    return std::max(1, static_cast<int>(m_cells.size()));
}

int MovePointGridCell(int current, int count, int columns, int rows, int steps)
{
    if (count <= 0)
        return 0;
    const int used = std::max(1, (count + columns - 1) / columns);
    // A single row is only as wide as its cells, so with 4 cells a step right from cell 3 stays
    // there. `columns` must be above 0.
    const int shown = used > 1 ? columns : count;
    const int row = std::clamp(current / columns + rows, 0, used - 1);
    const int column = std::clamp(current % columns + steps, 0, shown - 1);
    const int target = row * columns + column;
    // The last row may be partly filled. With 8 cells in 6 columns, down from cell 1 reaches 7,
    // but down from cell 4 would reach 10, so it stays at 4.
    return target < count ? target : current;
}

void PointGoodsPickerModel::Move(int rows, int columns, bool shortcuts)
{
    if (!shortcuts || m_cells.empty())
        return;
    m_current = MovePointGridCell(m_current, static_cast<int>(m_cells.size()), kColumns, rows, columns);
    // The page follows the cursor: cell 31 is in row 5, which is on page 1, both counted from 0.
    m_page = m_current / kColumns / kRowsPerPage;
}

int PointGoodsPickerModel::Pages() const
{
    return (Rows() + kRowsPerPage - 1) / kRowsPerPage;
}

// Turns the page only; m_current stays, and the next effective Move returns to the page of the
// cell it lands on.
void PointGoodsPickerModel::PriorPage()
{
    if (m_page > 0)
        --m_page;
}

void PointGoodsPickerModel::NextPage()
{
    if (m_page + 1 < Pages())
        ++m_page;
}

bool PointGoodsPickerModel::Pick(int cell)
{
    if (cell < 0 || cell >= static_cast<int>(m_cells.size()))
        return false;
    // Points into m_list, which no method changes after construction, so a pick survives a new
    // filter. It must not be used after the model is destroyed.
    m_picked = &m_list[static_cast<std::size_t>(m_cells[static_cast<std::size_t>(cell)].Index)];
    return true;
}

bool SelectPointExchangeGoods(const TPointGoodsList &list, const PointGoodsSources &sources,
                              std::vector<TPointDetailItem> taken, bool online, const PointGoodsPickerRunner &run,
                              std::shared_ptr<const model::TPointExchange> &exchange,
                              std::shared_ptr<const model::TPointOrderDetail> &detail)
{
    // Cleared before anything can fail, so a cancelled picker leaves no goods from an earlier
    // call.
    exchange.reset();
    detail.reset();
    // An empty list asks for a fresh one, card goods included; a filled list is used as given.
    PointGoodsPickerModel picker(list.empty() ? BuildPointGoodsList(true, sources) : list, sources, std::move(taken),
                                 online);
    if (!run || !run(picker) || !picker.Picked())
        return false;
    // The shared pointers are copied out because Picked() points into the local picker, which ends
    // with this call.
    exchange = picker.Picked()->Exchange;
    detail = picker.Picked()->Detail;
    return exchange || detail;
}

} // namespace cards
