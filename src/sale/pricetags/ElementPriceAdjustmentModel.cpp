/*
 * Edits the lines of one price adjustment order as working copies and writes them back to the
 * order only when a save passes its checks. Each row pairs a line with its item and, for a
 * component, the made kit whose prices the line takes over. The row's kit pointer and the line's
 * ParentItemNum describe the same link: ReadBack copies the pointer into the number, Refill turns
 * the number back into the pointer. The rule model works directly on the rows' lines through raw
 * pointers, so Rules calls ReadBack before opening it and passes Refill as its refresh callback.
 * Rows without a line are blank entry rows, skipped by the rules and by the save.
 */
#include "sale/pricetags/ElementPriceAdjustmentModel.h"

#include "core/Format.h"
#include "core/MoneyRound.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemCache.h"
#include "sale/dialogs/SelectionModels.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "sale/BarcodeSearch.h"
#include "sale/pricetags/PriceTagTexts.h"

#include <cmath>

namespace sale {

namespace {

using namespace pricetagtext;

// These item types steer the kit handling: a component needs a made kit before it can be saved
// where the branch uses kits, and a made kit itself is then refused as a line.
constexpr int kMadeKitType = 6;
constexpr int kAdjustComponentType = 9;
// Tested as a bit of the state code, not as its value: code 3 contains it (3 & 2 = 2) and counts
// as audited, code 1 does not.
constexpr int kAuditedState = 2;

//! A price below this is negative; above kSetPrice it is set.
constexpr double kNegativePrice = -0.001;
// Doubles as the tolerance when the minimum price is compared with a selling price, so a minimum
// of 5.00005 against a price of 5 still passes.
constexpr double kSetPrice = 0.0001;

// A null item counts as no component, so a line whose item could not be found is never asked for a
// made kit.
bool IsComponent(const std::shared_ptr<const model::TPosItem> &item)
{
    return item && item->ItemType == kAdjustComponentType;
}

// Returns a pointer into the line, valid as long as the line lives; null tells SetPrice that the
// column holds no price.
double *PriceCell(model::TElementPriceAdjustmentDetail &line, int column)
{
    switch (column) {
    case TElementPriceAdjustmentModel::kColRegular:
        return &line.AdjustmentDetailRegularPrice;
    case TElementPriceAdjustmentModel::kColLevel2:
        return &line.AdjustmentDetailLevel2Price;
    case TElementPriceAdjustmentModel::kColLevel3:
        return &line.AdjustmentDetailLevel3Price;
    case TElementPriceAdjustmentModel::kColLevel4:
        return &line.AdjustmentDetailLevel4Price;
    default:
        return nullptr;
    }
}

// Copies the four selling prices but not the minimum price: a line keeps its own minimum when a
// kit is chosen in the table, while ApplyKit copies the kit's minimum itself.
void TakeKitPrices(model::TElementPriceAdjustmentDetail &line, const model::TPosItem &kit)
{
    line.AdjustmentDetailRegularPrice = kit.ItemRegularPrice;
    line.AdjustmentDetailLevel2Price = kit.ItemLevel2Price;
    line.AdjustmentDetailLevel3Price = kit.ItemLevel3Price;
    line.AdjustmentDetailLevel4Price = kit.ItemLevel4Price;
}

//! The field of a rule's source or target name; null for a name outside the list.
double *RuleField(model::TElementPriceAdjustmentDetail &line, const std::string &name)
{
    // The names are matched as whole strings and must stay identical to the entries of Sources and
    // Targets, which are the texts the rules look up here.
    static const std::pair<const char *, double model::TElementPriceAdjustmentDetail::*> kFields[] =
        {
            {"原标准售价", &model::TElementPriceAdjustmentDetail::AdjustmentDetailOriRegularPrice},
            {"原售价2", &model::TElementPriceAdjustmentDetail::AdjustmentDetailOriLevel2Price},
            {"原售价3", &model::TElementPriceAdjustmentDetail::AdjustmentDetailOriLevel3Price},
            {"原售价4", &model::TElementPriceAdjustmentDetail::AdjustmentDetailOriLevel4Price},
            {"原最低售价", &model::TElementPriceAdjustmentDetail::AdjustmentDetailOriMinPrice},
            {"现标准售价", &model::TElementPriceAdjustmentDetail::AdjustmentDetailRegularPrice},
            {"现售价2", &model::TElementPriceAdjustmentDetail::AdjustmentDetailLevel2Price},
            {"现售价3", &model::TElementPriceAdjustmentDetail::AdjustmentDetailLevel3Price},
            {"现售价4", &model::TElementPriceAdjustmentDetail::AdjustmentDetailLevel4Price},
            {"现最低售价", &model::TElementPriceAdjustmentDetail::AdjustmentDetailMinPrice},
        };
    for (const auto &[text, field] : kFields)
        if (name == text)
            return &(line.*field);
    return nullptr;
}

} // namespace

// The result follows the order of the cached list, and the rule model's KitIndex counts in such a
// snapshot.
std::vector<std::shared_ptr<const model::TPosItem>> CachedMadeKitItems()
{
    std::vector<std::shared_ptr<const model::TPosItem>> kits;
    // none while the fill builds the list (never waited for on the screen)
    const auto list = params::ItemCacheFilling() ? nullptr : params::GetCacheFilterPosItems();
    // Each entry points at an item inside the list but shares ownership of the whole list, so the
    // kits stay valid for the caller even if the cache drops that list meanwhile.
    for (int i = 0; list && i < list->Count(); ++i)
        if (const model::TPosItem *item = list->GetItems(i); item && item->ItemType == kMadeKitType)
            kits.emplace_back(list, item);
    return kits;
}

// Works on clones of the order's lines, so leaving without a save changes nothing in the order.
// The order is held by reference and must outlive this model.
TElementPriceAdjustmentModel::TElementPriceAdjustmentModel(TElementPriceAdjustmentEnv env,
                                                           model::TElementPriceAdjustment &order)
    : m_env(std::move(env))
    , m_order(order)
{
    params::TCachedLists *lists = params::Session().CachedLists();
    const model::TBranch *branch =
        lists ? lists->FindCacheBranch(m_env.BookCode, m_env.BranchNum) : nullptr;
    // A branch that cannot be found is treated as one that uses kits, which keeps the stricter
    // checks on.
    m_needsKits = !branch || branch->BranchKitEnabled;
    Fid = order.ElementPriceAdjustmentFid;
    const model::TState *state = order.PeekElementPriceAdjustmentState();
    StateName = state ? state->Name : "";
    m_audited = state && (state->Code & kAuditedState) != 0;
    Creator = order.ElementPriceAdjustmentCreator;
    // A zero time means that no creation time is set; the text then stays as it was initialised
    // instead of showing the zero date. In the pattern "nn" stands for the minutes.
    if (order.ElementPriceAdjustmentCreateTime != core::TDateTime(0))
        CreateTime = core::FormatDateTime("mm-dd hh:nn", order.ElementPriceAdjustmentCreateTime);
    Memo = order.ElementPriceAdjustmentMemo;
    const std::string &level = order.ElementPriceAdjustmentLevel;
    // One character per price kind, regular price first: "1011" turns on kinds 0, 2 and 3 and
    // turns off kind 1. A shorter text is ignored as a whole, so the kinds keep their initial
    // values. Save writes the same form.
    if (level.size() >= 4)
        for (int i = 0; i < 4; ++i)
            PriceKinds[i] = level[static_cast<std::size_t>(i)] == '1';
    // The regular price is switched on at load whatever the stored text says; it can still be
    // turned off before saving.
    PriceKinds[0] = true;
    if (const model::TElementPriceAdjustmentDetailArray *lines =
            order.PeekElementPriceAdjustmentDetailArray())
        for (int i = 0; i < lines->Count(); ++i)
            if (const model::TElementPriceAdjustmentDetail *line = lines->GetItems(i)) {
                TElementAdjustmentRow row;
                row.Line = model::CloneOf(*line);
                // The lookup may find nothing; Save then names the line by its item number in its
                // messages.
                row.Item = params::FindPosItemByNum(line->ItemNum);
                if (line->ParentItemNum != 0)
                    row.Kit = params::FindPosItemByNum(line->ParentItemNum);
                m_rows.push_back(std::move(row));
            }
    // The table keeps at least one row, so that there is a blank one to type a code into.
    if (m_rows.empty())
        m_rows.emplace_back();
    if (m_env.HasPrivilege && !m_env.HasPrivilege("商品档案", "编辑"))
        m_okEnabled = false;
}

TElementPriceAdjustmentModel::~TElementPriceAdjustmentModel() = default;

// The order of the checks matters: the tick column is answered before the audited state, so ticks
// can be changed even on an audited order. A blank row accepts only a code, and a row with a line
// no longer accepts one.
bool TElementPriceAdjustmentModel::Editable(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    if (column == kColTick)
        return true;
    if (m_audited)
        return false;
    const TElementAdjustmentRow &r = m_rows[static_cast<std::size_t>(row)];
    if (!r.Line)
        return column == kColCode;
    switch (column) {
    case kColRegular:
    case kColLevel2:
    case kColLevel3:
    case kColLevel4:
        // With a kit chosen the prices come from the kit, and ReadBack copies them again on
        // saving, so a typed price would be overwritten.
        return !r.Kit;
    case kColKit:
    case kColStock:
    case kColStockButton:
        return true;
    default:
        return false;
    }
}

// The tick decides which lines the rules touch. It does not decide what is saved: Save takes
// unticked lines as well.
void TElementPriceAdjustmentModel::SetTicked(int row, bool ticked)
{
    if (row >= 0 && row < static_cast<int>(m_rows.size())
        && m_rows[static_cast<std::size_t>(row)].Line)
        m_rows[static_cast<std::size_t>(row)].Line->AdjustmentDetailState = ticked;
}

void TElementPriceAdjustmentModel::TickAll(bool ticked)
{
    for (TElementAdjustmentRow &row : m_rows)
        if (row.Line)
            row.Line->AdjustmentDetailState = ticked;
}

bool TElementPriceAdjustmentModel::SetPrice(int row, int column, double value)
{
    if (!Editable(row, column))
        return false;
    double *cell = PriceCell(*m_rows[static_cast<std::size_t>(row)].Line, column);
    if (!cell)
        return false;
    *cell = value;
    return true;
}

// Builds a line for an item with its prices at the branch. The caller owns the result; nothing is
// added to the table here.
std::unique_ptr<model::TElementPriceAdjustmentDetail>
TElementPriceAdjustmentModel::NewLine(const model::TPosItem &item) const
{
    auto line = std::make_unique<model::TElementPriceAdjustmentDetail>();
    line->ElementPriceAdjustmentFid = m_order.ElementPriceAdjustmentFid;
    line->ItemNum = item.ItemNum;
    line->AdjustmentDetailState = true;
    // Taken from the item record itself, unlike the prices below, which are looked up for the
    // branch and may differ from it.
    line->AdjustmentDetailCenterPrice = item.ItemRegularPrice;
    const auto price = [&](bool takeZero, int level) {
        return params::GetItemLevelPriceAtBranch(
            m_env.BookCode, m_env.BranchNum, item, 0, takeZero, level);
    };
    // Original and current price start out equal, so a new line stands for no change until a price
    // is edited. The original fields are not written again by this model or by the rules.
    line->AdjustmentDetailOriRegularPrice = line->AdjustmentDetailRegularPrice = price(false, 1);
    line->AdjustmentDetailOriLevel2Price = line->AdjustmentDetailLevel2Price = price(true, 2);
    line->AdjustmentDetailOriLevel3Price = line->AdjustmentDetailLevel3Price = price(true, 3);
    line->AdjustmentDetailOriLevel4Price = line->AdjustmentDetailLevel4Price = price(true, 4);
    // Level -1 asks the price lookup for the minimum price; levels 1 to 4 are the selling prices.
    line->AdjustmentDetailOriMinPrice = line->AdjustmentDetailMinPrice = price(false, -1);
    line->ParentItemNum = 0;
    line->AdjustmentDetailStock = 0;
    return line;
}

// Guards the rule that an item is listed only once; EnterCode and AddItems both ask it before they
// add a line.
bool TElementPriceAdjustmentModel::HasItem(int itemNum) const
{
    for (const TElementAdjustmentRow &row : m_rows)
        if (row.Line && row.Line->ItemNum == itemNum)
            return true;
    return false;
}

// Fills the trailing blank row if there is one, otherwise appends a row. The item must not be
// null, and the caller has to rule out duplicates first.
void TElementPriceAdjustmentModel::AddLine(std::shared_ptr<const model::TPosItem> item)
{
    if (m_rows.empty() || m_rows.back().Line)
        m_rows.emplace_back();
    TElementAdjustmentRow &row = m_rows.back();
    row.Line = NewLine(*item);
    row.Item = std::move(item);
    row.TypedCode.clear();
}

void TElementPriceAdjustmentModel::EnsureEmptyRow()
{
    if (m_rows.empty() || m_rows.back().Line)
        m_rows.emplace_back();
}

// Turns a typed code into a line in the same row. If the search result is not 1, or the item is
// already listed, the typed code stays in the row and no line is made.
void TElementPriceAdjustmentModel::EnterCode(int row, const std::string &code)
{
    if (!Editable(row, kColCode) || m_rows[static_cast<std::size_t>(row)].Line)
        return;
    m_rows[static_cast<std::size_t>(row)].TypedCode = code;
    const TItemSearchResult found = FindPosItemByCodeExact(code, m_env.Picker);
    if (found.Result != 1 || !found.Item || HasItem(found.Item->ItemNum))
        return;
    TElementAdjustmentRow &target = m_rows[static_cast<std::size_t>(row)];
    target.Line = NewLine(*found.Item);
    // Points at the found item while sharing ownership of whatever the search names as its owner,
    // so the item lives as long as the row needs it.
    target.Item = std::shared_ptr<const model::TPosItem>(found.Owner, found.Item);
    target.TypedCode.clear();
    // Has to come last: inserting may move the rows in memory, after which the reference to the
    // filled row is no longer valid.
    m_rows.insert(m_rows.begin() + row + 1, TElementAdjustmentRow{});
}

// Walks the four selling prices from left to right and then goes down one row, to the regular
// price or, on a blank row, to the code. From level 4 of row 0 with a line in row 1 it goes to the
// regular price of row 1; on the last row it stays where it is.
std::pair<int, int> TElementPriceAdjustmentModel::NextCell(int row, int column) const
{
    switch (column) {
    case kColRegular:
        return {row, kColLevel2};
    case kColLevel2:
        return {row, kColLevel3};
    case kColLevel3:
        return {row, kColLevel4};
    case kColLevel4: {
        if (row + 1 >= static_cast<int>(m_rows.size()))
            return {row, column};
        return {row + 1, m_rows[static_cast<std::size_t>(row + 1)].Line ? kColRegular : kColCode};
    }
    default:
        return {row, column};
    }
}

std::vector<std::shared_ptr<const model::TPosItem>>
TElementPriceAdjustmentModel::KitChoices(int row) const
{
    if (!m_needsKits || row < 0 || row >= static_cast<int>(m_rows.size())
        || !IsComponent(m_rows[static_cast<std::size_t>(row)].Item))
        return {};
    // the made kits are found in the whole sellable list, which a fill may still be building
    if (m_env.Prompt && TPosItemChoiceModel::SaysItemsLoading(*m_env.Prompt))
        return {};
    return CachedMadeKitItems();
}

// A null kit removes the choice. The line then keeps the prices it took from the kit and its old
// ParentItemNum until the next ReadBack sets the number to 0; the price cells become editable
// again at once.
void TElementPriceAdjustmentModel::ChooseKit(int row, std::shared_ptr<const model::TPosItem> kit)
{
    if (!Editable(row, kColKit))
        return;
    TElementAdjustmentRow &r = m_rows[static_cast<std::size_t>(row)];
    if (!r.Line || !IsComponent(r.Item))
        return;
    if (!kit) {
        r.Kit = nullptr;
        return;
    }
    r.Line->ParentItemNum = kit->ItemNum;
    TakeKitPrices(*r.Line, *kit);
    r.Kit = std::move(kit);
}

// Picks a kit through the selection dialog. Unlike ChooseKit, an empty result means that nothing
// was picked and leaves the present kit in place.
void TElementPriceAdjustmentModel::DoubleClick(int row)
{
    if (m_audited || row < 0 || row >= static_cast<int>(m_rows.size()) || !m_env.SelectMadeKitItem)
        return;
    TElementAdjustmentRow &r = m_rows[static_cast<std::size_t>(row)];
    if (!r.Line || !IsComponent(r.Item))
        return;
    if (auto kit = m_env.SelectMadeKitItem()) {
        r.Line->ParentItemNum = kit->ItemNum;
        TakeKitPrices(*r.Line, *kit);
        r.Kit = std::move(kit);
    }
}

void TElementPriceAdjustmentModel::EditStock(int row)
{
    if (!Editable(row, kColStockButton) || !m_rows[static_cast<std::size_t>(row)].Line)
        return;
    model::TElementPriceAdjustmentDetail &line = *m_rows[static_cast<std::size_t>(row)].Line;
    // An empty result leaves the stock unchanged.
    if (const auto value = m_env.Prompt->inputNumber(line.AdjustmentDetailStock, ""))
        line.AdjustmentDetailStock = *value;
}

void TElementPriceAdjustmentModel::AddItems()
{
    if (m_audited || !m_env.SelectItems)
        return;
    model::TPosItemArray chosen;
    if (!m_env.SelectItems(chosen))
        return;
    auto progress = m_env.Prompt->progress(kImportStart, 100);
    if (progress)
        progress->set(10, kImportStart);
    const int n = chosen.Count();
    for (int b = 0; b < n; ++b) {
        const model::TPosItem *item = chosen.GetItems(b);
        if (!item)
            continue;
        // Only a branch that uses kits refuses made kits; elsewhere they are added like ordinary
        // items. A refusal skips this item and goes on with the rest.
        if (item->ItemType == kMadeKitType && m_needsKits) {
            m_env.Prompt->systemBox("提示",
                                    core::Format(kMadeKitRefused, item->ItemName),
                                    core::SystemIcon::Information);
            continue;
        }
        // The first 10 percent are already shown, the items share the other 90: with 4 items the
        // third one (b = 2) shows 2 * 90 / 4 + 10 = 55.
        if (progress)
            progress->set(b * 90 / n + 10, core::Format(kImporting, item->ItemName));
        // Checked for each item after the previous one was added, so an item chosen twice also
        // gives a single line. The item is cloned because the chosen list ends with this method.
        if (!HasItem(item->ItemNum))
            AddLine(std::shared_ptr<const model::TPosItem>(model::CloneOf(*item)));
    }
    EnsureEmptyRow();
    if (progress)
        progress->close();
}

// A blank row cannot be deleted, and deleting the last remaining row leaves a new blank one in its
// place.
void TElementPriceAdjustmentModel::DeleteRow(int row)
{
    if (m_audited || row < 0 || row >= static_cast<int>(m_rows.size())
        || !m_rows[static_cast<std::size_t>(row)].Line)
        return;
    m_rows.erase(m_rows.begin() + row);
    if (m_rows.empty())
        m_rows.emplace_back();
}

// Brings the lines into step with the kits of their rows. With forSave it also demands a made kit
// for each component and stops with a message at the first row that fails; rows before it have
// then been updated, but the order has not been touched.
bool TElementPriceAdjustmentModel::ReadBack(bool forSave)
{
    for (TElementAdjustmentRow &row : m_rows) {
        if (!row.Line)
            continue;
        model::TElementPriceAdjustmentDetail &line = *row.Line;
        // A line keeps the combination item of its row, so that the rules leave the prices
        // that come from that item alone.
        line.ParentItemNum = row.Kit ? row.Kit->ItemNum : 0;
        if (!forSave)
            continue;
        // Without kits at the branch no link to one is stored; prices taken from a kit earlier
        // stay in the line.
        if (!m_needsKits) {
            line.ParentItemNum = 0;
            continue;
        }
        if (!IsComponent(row.Item))
            continue;
        const std::string name = row.Item->ItemName;
        if (!row.Kit) {
            m_env.Prompt->systemBox(
                "提示", core::Format(kNeedsMadeKit, name), core::SystemIcon::Information);
            return false;
        }
        if (row.Kit->ItemType != kMadeKitType) {
            m_env.Prompt->systemBox(
                "提示", core::Format(kWrongMadeKit, name), core::SystemIcon::Information);
            return false;
        }
        line.ParentItemNum = row.Kit->ItemNum;
        // Copied afresh, so that the saved selling prices are those of the kit now held by the
        // row.
        TakeKitPrices(line, *row.Kit);
    }
    return true;
}

// The reverse of ReadBack, run after a rule changed the lines. Without it a kit set by ApplyKit
// would be missing from the row, and the next ReadBack would reset ParentItemNum to 0.
void TElementPriceAdjustmentModel::Refill()
{
    for (TElementAdjustmentRow &row : m_rows)
        if (row.Line)
            row.Kit = row.Line->ParentItemNum != 0
                          ? params::FindPosItemByNum(row.Line->ParentItemNum)
                          : nullptr;
}

void TElementPriceAdjustmentModel::Rules()
{
    if (m_audited || !m_env.ShowRules)
        return;
    // the rules offer the made kits of the whole sellable list
    if (m_env.Prompt && TPosItemChoiceModel::SaysItemsLoading(*m_env.Prompt))
        return;
    // The rules skip lines by ParentItemNum, so it must match the rows first: a line whose kit was
    // just removed would otherwise still be passed over.
    ReadBack(false);
    std::vector<model::TElementPriceAdjustmentDetail *> lines;
    for (TElementAdjustmentRow &row : m_rows)
        if (row.Line)
            lines.push_back(row.Line.get());
    // The rule model lives only for this method and borrows pointers to the lines, so rows must
    // not be deleted while the rules are shown, and the callback must not keep the model.
    TPriceAdjustmentRuleModel rules(
        *m_env.Prompt, std::move(lines), [this] { Refill(); }, m_env.SelectMadeKitItem);
    m_env.ShowRules(rules);
}

// Checks everything before the first write to the order, so a refused save leaves the order as it
// was. ReadBack runs first because the price checks below must see the prices taken over from the
// kits.
bool TElementPriceAdjustmentModel::Save()
{
    if (!OkEnabled())
        return false;
    if (!ReadBack(true))
        return false;
    std::vector<const TElementAdjustmentRow *> lines;
    for (const TElementAdjustmentRow &row : m_rows)
        if (row.Line)
            lines.push_back(&row);
    if (lines.empty()) {
        m_env.Prompt->systemBox("提示", kNoLines, core::SystemIcon::Information);
        return false;
    }
    if (!PriceKinds[0] && !PriceKinds[1] && !PriceKinds[2] && !PriceKinds[3]) {
        m_env.Prompt->systemBox("提示", kNoPriceKind, core::SystemIcon::Information);
        return false;
    }
    // Reports only the first fault of the first faulty line. A minimum of 5 with a regular price
    // of 0 is refused, but with a level 2 price of 0 it passes, because levels 2 to 4 count as not
    // set up to 0.0001.
    for (const TElementAdjustmentRow *row : lines) {
        const model::TElementPriceAdjustmentDetail &l = *row->Line;
        const std::string name = row->Item ? row->Item->ItemName : std::to_string(l.ItemNum);
        const double min = l.AdjustmentDetailMinPrice;
        const char *fault = nullptr;
        if (l.AdjustmentDetailRegularPrice < kNegativePrice)
            fault = kBadRegular;
        else if (min < kNegativePrice)
            fault = kBadMin;
        else if (l.AdjustmentDetailLevel2Price < kNegativePrice)
            fault = kBadLevel2;
        else if (l.AdjustmentDetailLevel3Price < kNegativePrice)
            fault = kBadLevel3;
        else if (l.AdjustmentDetailLevel4Price < kNegativePrice)
            fault = kBadLevel4;
        else if (min - l.AdjustmentDetailRegularPrice > kSetPrice)
            fault = kMinAboveRegular;
        else if (l.AdjustmentDetailLevel2Price > kSetPrice
                 && min - l.AdjustmentDetailLevel2Price > kSetPrice)
            fault = kMinAboveLevel2;
        else if (l.AdjustmentDetailLevel3Price > kSetPrice
                 && min - l.AdjustmentDetailLevel3Price > kSetPrice)
            fault = kMinAboveLevel3;
        else if (l.AdjustmentDetailLevel4Price > kSetPrice
                 && min - l.AdjustmentDetailLevel4Price > kSetPrice)
            fault = kMinAboveLevel4;
        if (fault) {
            m_env.Prompt->tip(core::Format(fault, name));
            return false;
        }
    }
    // The order receives copies, so the rows keep their own lines after the save.
    auto array = std::make_unique<model::TElementPriceAdjustmentDetailArray>();
    for (const TElementAdjustmentRow *row : lines)
        array->Add(model::CloneOf(*row->Line));
    if (m_env.User)
        if (const auto user = m_env.User())
            m_order.SetAppUser(model::CloneOf(*user));
    std::string level;
    for (bool kind : PriceKinds)
        level += kind ? "1" : "0";
    m_order.ElementPriceAdjustmentLevel = level;
    m_order.ElementPriceAdjustmentMemo = Memo;
    m_order.SetElementPriceAdjustmentDetailArray(std::move(array));
    return true;
}

// --- rule dialog -------------------------------------------------------------------------------

const std::vector<std::string> &TPriceAdjustmentRuleModel::RoundTypes()
{
    // RoundType is an index into this list and the text itself is handed to RoundMoney, so both
    // order and wording matter. RoundUnits works the same way.
    static const std::vector<std::string> kTypes = {"四舍五入", "舍零", "舍入"};
    return kTypes;
}

const std::vector<std::string> &TPriceAdjustmentRuleModel::RoundUnits()
{
    static const std::vector<std::string> kUnits = {"元", "角", "分"};
    return kUnits;
}

const std::vector<std::string> &TPriceAdjustmentRuleModel::Targets()
{
    static const std::vector<std::string> kTargets = {
        "现标准售价", "现售价2", "现售价3", "现售价4", "现最低售价"};
    return kTargets;
}

const std::vector<std::string> &TPriceAdjustmentRuleModel::Sources()
{
    static const std::vector<std::string> kSources = {"原标准售价",
                                                      "原售价2",
                                                      "原售价3",
                                                      "原售价4",
                                                      "原最低售价",
                                                      "现标准售价",
                                                      "现售价2",
                                                      "现售价3",
                                                      "现售价4",
                                                      "现最低售价"};
    return kSources;
}

// The lines are borrowed and must outlive this model. The made kits are a snapshot taken at
// construction, so KitIndex keeps its meaning while the dialog is open.
TPriceAdjustmentRuleModel::TPriceAdjustmentRuleModel(
    core::IPrompt &prompt,
    std::vector<model::TElementPriceAdjustmentDetail *> lines,
    std::function<void()> refresh,
    std::function<std::shared_ptr<const model::TPosItem>()> selectMadeKit)
    : m_prompt(prompt)
    , m_lines(std::move(lines))
    , m_refresh(std::move(refresh))
    , m_selectMadeKit(std::move(selectMadeKit))
    , m_kits(CachedMadeKitItems())
{}

// Rules are numbered from 1, while their Target, Source and Value entries count from 0. Rule 1
// takes a percentage of the source price, rule 2 adds an amount to it, rule 3 sets a fixed price
// and needs no source.
void TPriceAdjustmentRuleModel::Apply(int rule)
{
    if (rule < 1 || rule > 3)
        return;
    const std::string &target = Target[rule - 1];
    if (target.empty() || (rule < 3 && Source[rule - 1].empty())) {
        m_prompt.systemBox("提示", kBadRule, core::SystemIcon::Information);
        return;
    }
    // An index outside the list is pulled to its nearest end, for example -1 to the first entry,
    // so that at() does not throw.
    const std::string &mode =
        RoundTypes().at(static_cast<std::size_t>(std::clamp(RoundType, 0, 2)));
    const std::string &unit =
        RoundUnits().at(static_cast<std::size_t>(std::clamp(RoundUnit, 0, 2)));
    for (model::TElementPriceAdjustmentDetail *line : m_lines) {
        // Prices of a line with a kit belong to that kit and are left alone, as are unticked
        // lines.
        if (line->ParentItemNum != 0 || !line->AdjustmentDetailState)
            continue;
        double *field = RuleField(*line, target);
        // Only current prices may be written; the original ones remain as the base for further
        // rules.
        if (!field || target.rfind("现", 0) != 0)
            continue;
        double source = 0;
        if (rule < 3)
            if (const double *from = RuleField(*line, Source[rule - 1]))
                source = *from;
        double value = 0;
        // With a source of 8: rule 1 at 90 gives 8 * 90 / 100 = 7.2, rule 2 at -0.5 gives 7.5,
        // each before rounding. Applying a rule twice from a current price onto itself compounds
        // (10, 9, 8.1); from an original price it gives the same result again.
        switch (rule) {
        case 1:
            value = source * Value[0] / 100;
            break;
        case 2:
            value = source + Value[1];
            break;
        default:
            value = Value[2];
            break;
        }
        *field = core::RoundMoney(mode, unit, value);
    }
    if (m_refresh)
        m_refresh();
}

void TPriceAdjustmentRuleModel::PickKit()
{
    if (!m_selectMadeKit)
        return;
    const auto kit = m_selectMadeKit();
    if (!kit)
        return;
    // Matched by item number, since the picked item may be a different object from the one in the
    // snapshot. A kit that is not in the snapshot leaves KitIndex unchanged.
    for (std::size_t i = 0; i < m_kits.size(); ++i)
        if (m_kits[i]->ItemNum == kit->ItemNum)
            KitIndex = static_cast<int>(i);
}

// Gives the chosen kit to the ticked component lines, replacing a kit they already have; other
// lines are passed over.
void TPriceAdjustmentRuleModel::ApplyKit()
{
    if (KitIndex < 0 || KitIndex >= static_cast<int>(m_kits.size())) {
        m_prompt.systemBox("提示", kChooseMadeKit, core::SystemIcon::Information);
        return;
    }
    const model::TPosItem &kit = *m_kits[static_cast<std::size_t>(KitIndex)];
    for (model::TElementPriceAdjustmentDetail *line : m_lines) {
        if (!line->AdjustmentDetailState)
            continue;
        // The borrowed lines carry only the item number, so the item type has to be looked up
        // here.
        const params::TPosItemPtr item = params::FindPosItemByNum(line->ItemNum);
        if (!item || item->ItemType != kAdjustComponentType)
            continue;
        line->ParentItemNum = kit.ItemNum;
        TakeKitPrices(*line, kit);
        line->AdjustmentDetailMinPrice = kit.ItemMinPrice;
    }
    // Lets the table take over the new ParentItemNum values as its rows' kits.
    if (m_refresh)
        m_refresh();
}

} // namespace sale
