/*
 * Offers boxes or set menus as a filterable grid of tiles, then lets the groups of a chosen set
 * menu be filled with counted items. The picker builds its full entry list once; filtering derives
 * the visible tiles from it, and confirming clones the source object behind the current tile. The
 * group model works on its own copy of the package and a flat candidate list spanning the groups.
 * Counts live in that list, the visible rows point into it by index, and the final checks read it
 * before a copy is released.
 */
#include "sale/dialogs/PackageChoiceModel.h"

#include "calc/items/SaleStock.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "core/Pinyin.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/items/TillItems.h"

#include <algorithm>
#include <cmath>

namespace sale {

namespace {

// Serves fractional box counts and whole item counts alike: for the latter, 0 falls below it and 1
// above, so it separates unchosen from chosen.
constexpr double kLeastPackageCount = 0.0001;
constexpr int kMaxPackageTileLines = 3;

// Changes ASCII a to z and leaves other bytes alone, so multi-byte characters survive.
std::string PackageFilterUpper(std::string text)
{
    for (char &ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

// An empty list means no restriction, but a filled list without a matching entry shuts the box
// out; null entries are passed over.
bool BoxUsableAtBranch(const model::TPosItemPackage &box, int branchNum)
{
    const model::TAppliedBranchArray *branches = box.PeekAppliedBranchArray();
    if (!branches || branches->Count() == 0)
        return true;
    for (int i = 0; i < branches->Count(); ++i)
        if (branches->GetItems(i) && branches->GetItems(i)->AppliedBranchNum == branchNum)
            return true;
    return false;
}

} // namespace

std::vector<std::string> PackageTileLines(const std::string &name, int tileWidth)
{
    // Multiplying first matters in integer arithmetic: width 80 gives 10 and width 100 gives 12,
    // whereas 10 / 80 alone would be 0. A 35-letter ASCII name at width 80 shows its first 30
    // letters on three lines and drops the rest.
    const int perLine = tileWidth * 10 / 80;
    if (static_cast<int>(core::GbkWidth(name)) <= perLine)
        return {name};
    std::vector<std::string> lines;
    std::string rest = name;
    while (!rest.empty() && static_cast<int>(lines.size()) < kMaxPackageTileLines) {
        std::string head = core::TruncateToWidth(rest, perLine);
        // When not even one character fits, the remainder would never shrink and the tile would
        // fill up with blank lines.
        if (head.empty())
            break;
        // The cut uses the string's own byte length, not its GBK width, and must come before head
        // is moved away.
        rest.erase(0, head.size());
        lines.push_back(std::move(head));
    }
    return lines;
}

// --- tile pickers --------------------------------------------------------------------------------

TPackageChoiceModel::TPackageChoiceModel(core::IPrompt &prompt,
                                         std::shared_ptr<const model::TPosItemPackageArray> boxes,
                                         int branchNum)
    : m_prompt(prompt)
    , m_boxes(boxes ? std::move(boxes) : std::make_shared<const model::TPosItemPackageArray>())
{
    for (int i = 0; i < m_boxes->Count(); ++i) {
        const model::TPosItemPackage *box = m_boxes->GetItems(i);
        if (!box || !BoxUsableAtBranch(*box, branchNum))
            continue;
        TEntry entry;
        entry.Tile.Name = box->PosItemPackageName;
        // Rounds to the nearest gram, halves away from zero: 12.5 shows as "13g".
        entry.Tile.Bottom = std::to_string(std::llround(box->PosItemPackageWeight)) + "g";
        entry.Initials = core::GetPinyinInitials(box->PosItemPackageName);
        // Skipped boxes make the entry list shorter than the source, so the source position is
        // stored for Ok to find the box again.
        entry.Index = i;
        m_all.push_back(std::move(entry));
    }
    Refill();
}

// Leaves m_boxes null, which is how Caption tells the two modes apart, while Ok looks at
// m_packages. A null argument becomes an empty list, so the mode stays recognisable even with
// nothing to show.
TPackageChoiceModel::TPackageChoiceModel(
    core::IPrompt &prompt, std::shared_ptr<const model::TCustomizePackageArray> packages)
    : m_prompt(prompt)
    , m_packages(packages ? std::move(packages)
                          : std::make_shared<const model::TCustomizePackageArray>())
{
    for (int i = 0; i < m_packages->Count(); ++i) {
        const model::TCustomizePackage *package = m_packages->GetItems(i);
        if (!package)
            continue;
        const model::TCustomizePackageGroupArray *groups = package->PeekGroupList();
        TEntry entry;
        entry.Tile.Name = package->CustomizePackageName;
        entry.Tile.Bottom = std::to_string(groups ? groups->Count() : 0);
        entry.Initials = core::GetPinyinInitials(package->CustomizePackageName);
        entry.Index = i;
        m_all.push_back(std::move(entry));
    }
    Refill();
}

void TPackageChoiceModel::SetFilter(const std::string &text)
{
    m_filter = core::TruncateToWidth(text, kFilterMaxBytes);
    Refill();
}

void TPackageChoiceModel::TapFilterButton()
{
    // Cancelling keeps the present filter, whereas confirming an empty text clears it and brings
    // all tiles back.
    if (const auto text = m_prompt.inputCode("请输入关键字过滤：", m_filter, false))
        SetFilter(*text);
}

// Rebuilds m_shown and m_tiles in step, so one index serves both. The shown pointers refer into
// m_all, which therefore must not grow or be reordered without another refill. The position
// returns to the first cell because the old one may no longer exist.
void TPackageChoiceModel::Refill()
{
    const std::string wanted = PackageFilterUpper(m_filter);
    m_shown.clear();
    m_tiles.clear();
    // The text may match anywhere in the initials but is not compared with the name: "bz" becomes
    // "BZ" and finds "HBZX".
    for (const TEntry &entry : m_all)
        if (wanted.empty() || entry.Initials.find(wanted) != std::string::npos) {
            m_shown.push_back(&entry);
            m_tiles.push_back(entry.Tile);
        }
    m_row = 0;
    m_column = 0;
}

// Rounds up to whole rows: 13 tiles give (13 + 5) / 6 = 3. The minimum of 1 here and in Columns
// keeps the upper bounds in Move from falling below 0, which std::clamp does not allow.
int TPackageChoiceModel::Rows() const
{
    const int count = static_cast<int>(m_tiles.size());
    return std::max(1, (count + kColumns - 1) / kColumns);
}

int TPackageChoiceModel::Columns() const
{
    if (Rows() > 1)
        return kColumns;
    return std::max(1, static_cast<int>(m_tiles.size()));
}

// The last row may be partly empty, so being inside the grid is not enough: with 13 tiles, row 2
// column 0 is index 12, but column 1 gives 13 and yields nothing.
std::optional<std::size_t> TPackageChoiceModel::IndexAt(int row, int column) const
{
    if (row < 0 || column < 0 || column >= Columns() || row >= Rows())
        return std::nullopt;
    const std::size_t index = static_cast<std::size_t>(row * kColumns + column);
    if (index >= m_tiles.size())
        return std::nullopt;
    return index;
}

const TPackageChoiceModel::TTile *TPackageChoiceModel::TileAt(int row, int column) const
{
    const auto index = IndexAt(row, column);
    return index ? &m_tiles[*index] : nullptr;
}

// A position outside the grid is ignored. An empty cell of the last row is accepted, and Ok then
// declines it.
void TPackageChoiceModel::SetCurrent(int row, int column)
{
    if (row >= 0 && row < Rows() && column >= 0 && column < Columns()) {
        m_row = row;
        m_column = column;
    }
}

void TPackageChoiceModel::Move(int rows, int columns)
{
    SetCurrent(std::clamp(m_row + rows, 0, Rows() - 1),
               std::clamp(m_column + columns, 0, Columns() - 1));
}

bool TPackageChoiceModel::Tap(int row, int column)
{
    SetCurrent(row, column);
    // SetCurrent does not report a refused position, so it is compared here; otherwise a tap
    // outside the grid would choose the tile that was current before.
    if (m_row != row || m_column != column)
        return false;
    return Ok();
}

bool TPackageChoiceModel::Ok()
{
    const auto index = IndexAt(m_row, m_column);
    if (!index)
        return false;
    // Goes from visible tile to entry to source position, since filtering and skipped items shift
    // the indexes.
    const int source = m_shown[*index]->Index;
    if (m_packages) {
        m_package = model::CloneOf(*m_packages->GetItems(source));
        return true;
    }
    const std::optional<double> count = m_prompt.inputNumber(1, std::string());
    if (!count)
        return false;
    if (*count < kLeastPackageCount) {
        m_prompt.message("包装盒数量不能为0！");
        return false;
    }
    // The source list is shared and const, so the count is written to a clone. Cancelling or a
    // refused count returns earlier and leaves any former choice in place.
    m_box = model::CloneOf(*m_boxes->GetItems(source));
    m_box->PosItemPackageAmount = *count;
    return true;
}

// --- group filling -------------------------------------------------------------------------------

TPackageGroupModel::TPackageGroupModel(TPackageGroupEnv env,
                                       const model::TCustomizePackage &package)
    : m_env(std::move(env))
    , m_package(model::CloneOf(package))
    , m_candidates(std::make_unique<model::TCustomizePackageGroupDetailArray>())
{
    std::shared_ptr<const model::TPosItemArray> traffic;
    if (m_env.TrafficItemsOut) {
        // An empty list is treated like a switched-off filter, so the tests below need only check
        // the pointer.
        traffic = params::GetCachePosTrafficItems();
        if (traffic && traffic->Count() == 0)
            traffic.reset();
    }
    for (int g = 0; g < GroupCount(); ++g) {
        model::TCustomizePackageGroup *group = Group(g);
        if (!group)
            continue;
        // Chosen quantities start from zero on the model's own copy, whatever the given package
        // carried.
        group->SelectQuantity = 0;
        const model::TCustomizePackageGroupDetailArray *details = group->PeekGroupDetailList();
        for (int d = 0; details && d < details->Count(); ++d) {
            const model::TCustomizePackageGroupDetail *detail = details->GetItems(d);
            if (!detail)
                continue;
            const params::TPosItemPtr item = params::FindCachedPosItemByNum(detail->ItemNum);
            if (!item)
                continue;
            // A graded detail is judged by the grade's sale stop in place of the item's own. If
            // the grade cannot be found, neither stop is tested and the detail goes on to the
            // checks below.
            if (detail->ItemGradeNum != 0) {
                const params::TPosItemGradePtr grade =
                    params::FindPosItemGrade(detail->ItemNum, detail->ItemGradeNum);
                if (grade) {
                    const auto branchGrade =
                        params::FindBranchItemGrade(detail->ItemNum, detail->ItemGradeNum);
                    if (params::IsGradeSaleCeased(*item, *grade, branchGrade.get()))
                        continue;
                    if (traffic
                        && params::PosItemListContainsGrade(
                            traffic.get(), detail->ItemNum, detail->ItemGradeNum))
                        continue;
                }
            } else if (params::IsItemSaleCeased(*item)) {
                continue;
            }
            // These item-level exclusions apply to graded and ungraded details alike.
            if (item->ItemDelTag || item->ItemEliminativeFlag || item->ItemType == 9
                || item->ItemType == 11)
                continue;
            if (traffic && params::PosItemListContains(traffic.get(), detail->ItemNum))
                continue;
            std::unique_ptr<model::TCustomizePackageGroupDetail> copy = model::CloneOf(*detail);
            // Any count preset in the package would otherwise enter the totals and group sums.
            copy->PackageNum = 0;
            copy->CustomizePackageName = m_package->CustomizePackageName;
            m_candidates->Add(std::move(copy));
        }
    }
    // Fills the rows for the first group straight away; without groups the selection stays at -1.
    if (GroupCount() > 0)
        SelectGroup(0);
}

std::string TPackageGroupModel::Title() const
{
    return core::Format("%s-%d分组", m_package->CustomizePackageName, GroupCount());
}

int TPackageGroupModel::GroupCount() const
{
    const model::TCustomizePackageGroupArray *groups = m_package->PeekGroupList();
    return groups ? groups->Count() : 0;
}

// Gives writable access into the owned package even from const methods; the constructor and
// RecountGroup store chosen quantities through it. Callers must handle null, for a bad index as
// well as an empty slot.
model::TCustomizePackageGroup *TPackageGroupModel::Group(int group) const
{
    model::TCustomizePackageGroupArray *groups = m_package->PeekGroupList();
    if (!groups || group < 0 || group >= groups->Count())
        return nullptr;
    return groups->GetItems(group);
}

std::string TPackageGroupModel::GroupText(int group) const
{
    const model::TCustomizePackageGroup *g = Group(group);
    if (!g)
        return std::string();
    return g->GroupName + "<BR>" + core::Format("请选择%d件", g->PurchaseQuantity) + "<BR>"
           + core::Format("已选%d", g->SelectQuantity);
}

// A supplied CanSell replaces the stock rule entirely rather than adding to it.
bool TPackageGroupModel::Sellable(const model::TPosItem &item) const
{
    if (m_env.CanSell)
        return m_env.CanSell(item);
    return calc::GetItemSaleStock(item) > 0 || !params::ItemNeedsStockToSell(item);
}

// An invalid group leaves the current group and its rows untouched. Candidates that cannot be sold
// now are just not listed: a count already entered stays on them, still enters the totals, and is
// caught by Ok.
void TPackageGroupModel::SelectGroup(int group)
{
    const model::TCustomizePackageGroup *g = Group(group);
    if (!g)
        return;
    m_group = group;
    m_rows.clear();
    for (int i = 0; i < m_candidates->Count(); ++i) {
        const model::TCustomizePackageGroupDetail *detail = m_candidates->GetItems(i);
        if (detail->CustomizePackageNo != g->CustomizePackageNo || detail->GroupNum != g->GroupNum)
            continue;
        const params::TPosItemPtr item = params::FindCachedPosItemByNum(detail->ItemNum);
        if (!item || !Sellable(*item))
            continue;
        TItemRow row;
        // Rows skip candidates, so row and candidate numbers differ; edits must go through this
        // index.
        row.Candidate = static_cast<std::size_t>(i);
        row.Name = item->ItemName;
        // The grade's name replaces the item's when the grade is known; otherwise the item name
        // stands.
        if (detail->ItemGradeNum != 0)
            if (const auto grade = params::FindPosItemGrade(detail->ItemNum, detail->ItemGradeNum))
                row.Name = grade->ItemGradeName;
        row.Price = core::FormatFloat("0.00", detail->PackagePrice);
        row.Count = detail->PackageNum == 0 ? std::string() : std::to_string(detail->PackageNum);
        m_rows.push_back(std::move(row));
    }
}

void TPackageGroupModel::TapCount(int row, bool doubleTap)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    const model::TCustomizePackageGroupDetail *detail =
        m_candidates->GetItems(static_cast<int>(m_rows[row].Candidate));
    // The prompt starts from the present count, and cancelling changes nothing.
    const std::optional<double> count =
        m_env.Prompt->inputNumber(detail->PackageNum, doubleTap ? "请输入份数：" : "请输入数量：");
    if (count)
        SetCount(row, *count);
}

bool TPackageGroupModel::SetCount(int row, double count)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    // A negative count would take items off the group's sum and sell a negative line.
    if (count < 0) {
        m_env.Prompt->message("数量不能小于0！");
        return false;
    }
    TItemRow &shown = m_rows[static_cast<std::size_t>(row)];
    model::TCustomizePackageGroupDetail *detail =
        m_candidates->GetItems(static_cast<int>(shown.Candidate));
    // The fraction is cut, not rounded: 2.7 is stored as 2, and 0.5 becomes 0 and shows blank.
    detail->PackageNum = static_cast<std::int32_t>(std::trunc(count));
    shown.Count = detail->PackageNum == 0 ? std::string() : std::to_string(detail->PackageNum);
    // Must follow the write above, because the sum is read back from the candidates.
    RecountGroup();
    return true;
}

std::int64_t TPackageGroupModel::GroupSum(int groupNum) const
{
    std::int64_t sum = 0;
    for (int i = 0; i < m_candidates->Count(); ++i)
        if (m_candidates->GetItems(i)->GroupNum == groupNum)
            sum += m_candidates->GetItems(i)->PackageNum;
    return sum;
}

// The quantity is summed anew instead of adjusted, so changing a count from 2 to 3 adds one, not
// three.
void TPackageGroupModel::RecountGroup()
{
    if (model::TCustomizePackageGroup *group = Group(m_group))
        group->SelectQuantity = static_cast<std::int32_t>(GroupSum(group->GroupNum));
}

std::string TPackageGroupModel::CountTotal() const
{
    std::int64_t sum = 0;
    for (int i = 0; i < m_candidates->Count(); ++i)
        sum += m_candidates->GetItems(i)->PackageNum;
    return core::Format("%d", sum);
}

// Covers the candidates of all groups, not just the visible one: 2 at 3.50 and 1 at 4.00 give
// "11.00".
std::string TPackageGroupModel::MoneyTotal() const
{
    double money = 0;
    for (int i = 0; i < m_candidates->Count(); ++i)
        money += m_candidates->GetItems(i)->PackageNum * m_candidates->GetItems(i)->PackagePrice;
    return core::Format("%.2f", money);
}

bool TPackageGroupModel::Ok()
{
    static const core::SystemClock wallClock;
    const core::IClock &clock = m_env.Clock ? *m_env.Clock : wallClock;
    // Validity is tested at confirmation, since the package's time window can close while the
    // groups are being filled.
    if (!params::IsCustomizePackageValidAt(*m_package, clock.Now(), false)) {
        m_env.Prompt->message("套餐已过期，请重新选择！");
        return false;
    }
    if (m_candidates->Count() == 0) {
        m_env.Prompt->message("请选择对应套餐商品！");
        return false;
    }
    for (int i = 0; i < m_candidates->Count(); ++i) {
        const model::TCustomizePackageGroupDetail *detail = m_candidates->GetItems(i);
        // Items that were not chosen may be out of stock without blocking the package.
        if (detail->PackageNum < kLeastPackageCount)
            continue;
        const params::TPosItemPtr item = params::FindCachedPosItemByNum(detail->ItemNum);
        // Stock can change after the rows were listed, so chosen items are tested again. An item
        // gone from the cache is refused too and named by its number.
        if (!item || !Sellable(*item)) {
            m_env.Prompt->message(
                core::Format("商品项目[%s]库存不足，不允许销售！",
                             item ? item->ItemName : std::to_string(detail->ItemNum)));
            return false;
        }
    }
    for (int g = 0; g < GroupCount(); ++g) {
        const model::TCustomizePackageGroup *group = Group(g);
        if (!group)
            continue;
        // The sum must match exactly: a group asking for 2 refuses both 1 and 3. A group left
        // without candidates passes only if it asks for 0.
        if (GroupSum(group->GroupNum) != group->PurchaseQuantity) {
            m_env.Prompt->message(
                core::Format("套餐分组[%s]未满足套餐明细数量，请重新选择！", group->GroupName));
            return false;
        }
    }
    // The result includes candidates with a count of 0. Cloning keeps the working list intact, so
    // Ok can run again after the result is taken.
    m_result = model::CloneOf(*m_candidates);
    return true;
}

} // namespace sale
