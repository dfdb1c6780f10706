/*
 * Keeps the contents of the layout settings pages: five grids of action names as text rows, and
 * screen values reached by control name. LoadLayoutPages sets the controls and fills the grids
 * from the first source that has data; the editing methods then change rows and report each
 * changed grid to the observer. GridToActionList and ActionListToXmlEntries lead back to lists
 * that can be stored. A filled grid has at least one row, and a single row without a name stands
 * for an empty grid, which the row helpers rely on.
 */
#include "settings/layout/LayoutPages.h"

#include "core/Codec.h"
#include "core/prompt/IPrompt.h"
#include "params/layout/ActionSequences.h"
#include "settings/SetupControls.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace settings::layout {

namespace {

// The name is also the identity by which lists and grids are matched; an empty key means no
// shortcut.
struct TBuiltinAction
{
    const char *Name;
    const char *Key;
};

// The sale screen's functions in their built-in order.
const TBuiltinAction kBuiltinActions[] = {
    {"结算", "F2"},         {"挂单", "F3"},         {"消费券", "F4"},       {"前台发卡", "F5"},
    {"卡存款", "F6"},       {"卡查询", "F7"},       {"商品查询", ""},       {"交易查询", "F9"},
    {"整单取消", "F10"},    {"反结帐", "F11"},      {"现金结算", "+"},      {"卡结算", "-"},
    {"会员录入", "c"},      {"会员卡读券", "t"},    {"修改会员信息", ""},   {"挂失/换卡", ""},
    {"未扣款查询", ""},     {"卡初始化", ""},       {"卡回收", ""},         {"积分转储值", ""},
    {"积分兑换", ""},       {"线上结算", ""},       {"其他收支", ""},       {"选择客户", ""},
    {"组合拆分", ""},       {"商品盘点", ""},       {"实时营业统计", ""},   {"条码秤模式", ""},
    {"下传条码秤", ""},     {"包装打印", ""},       {"在线订单", ""},       {"打开钱箱", ""},
    {"销售员", ""},         {"整单备注", ""},       {"续卡", ""},           {"库存查询", ""},
    {"电子券", ""},         {"会员卡管理", ""},     {"付费会员", ""},       {"绑定储值卡", ""},
    {"价签打印", ""},       {"AI识别", ""},         {"设置终端商品", ""},   {"上新采集", ""},
    {"AI重连", ""},         {"商品券核销", ""},     {"自选套餐", ""},       {"取消促销", ""},
    {"生成内部申请单", ""}, {"次卡兑换", ""},       {"次卡购买", ""},       {"兑奖", ""},
};

// Serves twice: as the default list, numbered in this order, and as the full set from which the
// buttons not yet chosen are worked out.
const TBuiltinAction kOrderButtons[] = {
    {"删除", "u"}, {"赠送", "s"}, {"退货", "a"}, {"更改数量", "*"}, {"修改单价", "w"},
    {"去皮", ""},  {"归零", ""},  {"重称", ""},  {"累加", ""},      {"AI识别", ""},
};

// Indexed by the numeric value of TGridId, so the order here must match the enum's.
constexpr const char *kGridNames[] = {"asgAction", "asgDetailAction", "asgOriDetail", "asgInput",
                                      "asgCard"};

std::string Trimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

//! Column 0 as a number: empty, "-" or any other text reads as 0.
int OrderNumber(const std::string &text)
{
    const std::string trimmed = Trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // The whole text must be a number: "12" gives 12, but "12a" stops early and gives 0, as does a
    // value too large for int.
    if (error != std::errc() || end != trimmed.data() + trimmed.size())
        return 0;
    return value;
}

// Compares the exact text without trimming, so a name with extra blanks counts as a different
// action.
bool HasName(const model::TActionSequenceArray &list, const std::string &name)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list[i]->ActionName == name)
            return true;
    return false;
}

//! Column 0 as 1, 2, 3 in row order; an empty grid's one row stays blank.
void Renumber(TActionGrid &grid)
{
    for (std::size_t i = 0; i < grid.Rows.size(); ++i)
        grid.Rows[i].Order = grid.Rows.size() == 1 && grid.Rows[i].Name.empty()
                                 ? std::string()
                                 : std::to_string(i + 1);
}

// True only for the single nameless row; a grid with no rows at all is not counted as empty here.
bool EmptyGrid(const TActionGrid &grid)
{
    return grid.Rows.size() == 1 && grid.Rows[0].Name.empty();
}

//! Appends a named row at the end (into the one empty row of an empty grid) and makes it
//! current.
void AppendRow(TActionGrid &grid, TGridRow row)
{
    // Filling the blank row in place keeps it from staying above the first real entry.
    if (EmptyGrid(grid))
        grid.Rows[0] = std::move(row);
    else
        grid.Rows.push_back(std::move(row));
    grid.Current = static_cast<int>(grid.Rows.size()) - 1;
}

//! Takes out a row; the only row of a grid is emptied instead.
void TakeRow(TActionGrid &grid, int row)
{
    if (grid.Rows.size() == 1)
        grid.Rows[0] = TGridRow();
    else
        grid.Rows.erase(grid.Rows.begin() + row);
    // Taking the last of five rows while it is current moves Current from 4 to 3; in other cases
    // the index stays and points to the row that moved up.
    grid.Current = std::min(grid.Current, static_cast<int>(grid.Rows.size()) - 1);
}

// Gives the caller a list of its own, empty when the source is null, so it can be changed without
// touching the source.
std::unique_ptr<model::TActionSequenceArray> Copy(const model::TActionSequenceArray *list)
{
    auto copy = std::make_unique<model::TActionSequenceArray>();
    if (list)
        copy->Assign(list);
    return copy;
}

} // namespace

const char *GridName(TGridId grid)
{
    return kGridNames[static_cast<int>(grid)];
}

// Leaves `grid` as it was when the name is unknown, so the result must be checked first.
bool GridByName(const std::string &name, TGridId &grid)
{
    for (int i = 0; i < 5; ++i)
        if (name == kGridNames[i]) {
            grid = static_cast<TGridId>(i);
            return true;
        }
    return false;
}

const std::vector<std::string> &ShortcutKeys()
{
    // Built once, on the first call. The order is the one in which KeyChoices offers the keys:
    // letters, signs, F2 to F11, then the named keys.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list;
        for (char c = 'a'; c <= 'z'; ++c)
            list.emplace_back(1, c);
        for (const char *key : {".", ",", "*", "-", "+", "/"})
            list.emplace_back(key);
        for (int f = 2; f <= 11; ++f)
            list.push_back("F" + std::to_string(f));
        for (const char *key : {"Ins", "Home", "PgUp", "Del", "End", "PgDn"})
            list.emplace_back(key);
        return list;
    }();
    return keys;
}

// ActionOrder is not set here; FillMainActionGrid numbers these entries by their place in the
// grid.
std::unique_ptr<model::TActionSequenceArray> NewBuiltinMainActionList(bool cardPayDiscount)
{
    auto list = std::make_unique<model::TActionSequenceArray>();
    const auto add = [&list](const char *name, const char *key) {
        model::TActionSequence *action = list->Add();
        action->ActionName = name;
        action->ActionShortCut = key;
    };
    for (const TBuiltinAction &action : kBuiltinActions) {
        add(action.Name, action.Key);
        // With the discount option two more actions go in straight after this one, so everything
        // behind them moves down by two.
        if (cardPayDiscount && std::string(action.Name) == "会员卡管理") {
            add("商品调价", "");
            add("积分预兑换", "");
        }
    }
    return list;
}

std::unique_ptr<model::TActionSequenceArray> NewDefaultOrderButtonList()
{
    auto list = std::make_unique<model::TActionSequenceArray>();
    int order = 0;
    for (const TBuiltinAction &button : kOrderButtons) {
        model::TActionSequence *action = list->Add();
        action->ActionName = button.Name;
        // Counted up before use, so the first button gets 1.
        action->ActionOrder = ++order;
        action->ActionShortCut = button.Key;
    }
    return list;
}

std::unique_ptr<model::TActionSequenceArray>
XmlEntriesToActionList(const config::TActionSequenceList &entries)
{
    return params::ActionSequencesFromList(entries);
}

// Orders go out as they are stored, without sorting or renumbering; entries keep the list's
// sequence.
config::TActionSequenceList ActionListToXmlEntries(const model::TActionSequenceArray &list)
{
    config::TActionSequenceList entries;
    for (int i = 0; i < list.Count(); ++i)
        entries.push_back({list[i]->ActionName, list[i]->ActionOrder, list[i]->ActionShortCut});
    return entries;
}

TLayoutPages::TLayoutPages(TSetupControls &controls, TLayoutEnvironment environment)
    : m_controls(controls), m_env(std::move(environment))
{
    // Only these two grids carry shortcut keys. In the others keys are dropped both on filling and
    // on reading back.
    Mutable(TGridId::Action).HasKeyColumn = true;
    Mutable(TGridId::DetailAction).HasKeyColumn = true;
}

TActionGrid &TLayoutPages::Mutable(TGridId grid)
{
    return m_grids[static_cast<int>(grid)];
}

const TActionGrid &TLayoutPages::Grid(TGridId grid) const
{
    return m_grids[static_cast<int>(grid)];
}

void TLayoutPages::Changed(TGridId grid) const
{
    if (m_observer)
        m_observer(grid);
}

void TLayoutPages::SetCurrent(TGridId grid, int row)
{
    TActionGrid &g = Mutable(grid);
    // Choosing the row that is already current reports nothing, so an observer that sets the same
    // row again does not start a loop.
    if (row < 0 || row >= static_cast<int>(g.Rows.size()) || row == g.Current)
        return;
    g.Current = row;
    Changed(grid);
}

// --- Loading ----------------------------------------------------------------------------------

void TLayoutPages::LoadLayoutPages(const config::TRetailPosConfig *settings,
                                   const model::TTouchFormStyle &working)
{
    TSetupControls &c = m_controls;
    // 1. The screen values: the till's own layout section, else the working layout.
    const config::TTouchFormStyleXml *section =
        settings && settings->TouchFormStyleXml ? &*settings->TouchFormStyleXml : nullptr;
    // The section is taken as a whole: once it exists, its values are used even where they are
    // zero.
    if (section) {
        c.SetIndex("cbbDetailFont", section->ActionPageIndex);
        c.SetNumber("edtCategoryWidth", section->CategoryWidth);
        c.SetNumber("edtCategoryHeigh", section->CategoryHeigh);
        c.SetNumber("edtCategorySize", section->CategorySize);
        c.SetNumber("edtPosItemWidth", section->PosItemWidth);
        c.SetNumber("edtPosItemHeigh", section->PosItemHeigh);
        c.SetNumber("edtPosItemSize", section->PositemSize);
        c.SetChecked("chkShowStantPrice", section->ShowStandardPrice);
        c.SetNumber("edtDetailWidth", section->OrderDetailWidth);
        c.SetNumber("edtItemRate", section->ItemQueryRate);
        c.SetChecked("chkUseJinPrice", section->UserJinPrice);
        c.SetChecked("chkShowJin", section->ShowScreenJin);
    } else {
        // This branch does not set edtItemRate, which keeps what it showed, nor chkShowJin, which
        // ApplyJinRule clears below when the jin price is off.
        c.SetIndex("cbbDetailFont", working.ActionPageIndex);
        c.SetNumber("edtCategoryWidth", working.CategoryWidth);
        c.SetNumber("edtCategoryHeigh", working.CategoryHeigh);
        c.SetNumber("edtCategorySize", working.CategorySize);
        c.SetNumber("edtPosItemWidth", working.PosItemWidth);
        c.SetNumber("edtPosItemHeigh", working.PosItemHeigh);
        c.SetNumber("edtPosItemSize", working.PositemSize);
        c.SetChecked("chkShowStantPrice", working.ShowStandardPrice);
        c.SetNumber("edtDetailWidth", working.OrderDetailWidth);
        c.SetChecked("chkUseJinPrice", working.UserJinPrice);
    }
    // 2. The jin options.
    ApplyJinRule(section ? section->OrderJin : working.OrderJin, settings);

    // 3. Bottom buttons: the till's own list, else what the sale screen shows now.
    if (settings && settings->ActionSequenceList && !settings->ActionSequenceList->empty()) {
        // An empty stored list counts as none, so this is reached only with at least one entry.
        FillMainActionGrid(*XmlEntriesToActionList(*settings->ActionSequenceList));
    } else {
        // Held until the copy is made. The copy is needed because filling may rename entries, and
        // this list is the one in use on the sale screen.
        std::shared_ptr<const model::TActionSequenceArray> shown;
        if (m_env.MainActionSequence)
            shown = m_env.MainActionSequence();
        FillMainActionGrid(*Copy(shown.get()));
    }

    // 4.-6. The other lists: the till's own, else the working layout's, else the defaults.
    const auto pick = [](const std::optional<config::TActionSequenceList> &own,
                         const model::TActionSequenceArray *layout,
                         const std::function<std::unique_ptr<model::TActionSequenceArray>()> &fallback) {
        // An empty list is passed over like a missing one, so a till that stored no entries gets
        // the layout's list.
        if (own && !own->empty())
            return XmlEntriesToActionList(*own);
        if (layout && layout->Count() > 0)
            return Copy(layout);
        // The fallback functions may be unset; the grid then starts with its single blank row.
        return fallback ? fallback() : std::make_unique<model::TActionSequenceArray>();
    };
    // Takes the place of the till's own list when there are no settings, which sends pick on to
    // the working layout.
    const std::optional<config::TActionSequenceList> none;
    FillOrderButtonGrids(*pick(settings ? settings->DetailActionSequenceList : none,
                               working.PeekDetailActionSequenceList(),
                               [] { return NewDefaultOrderButtonList(); }));
    FillInputFormGrid(*pick(settings ? settings->InputActionSequenceList : none,
                            working.PeekInputActionSequenceList(), m_env.DefaultInputList));
    FillCardFormGrid(*pick(settings ? settings->CardActionSequenceList : none,
                           working.PeekCardActionSequenceList(), m_env.DefaultCardList));
    // Brings the key columns in line with chkEnableShortcut once the grids are filled.
    EnableShortcutClicked();
}

// Reads chkUseJinPrice from the control and not from a parameter, so that box must be set before
// the call.
void TLayoutPages::ApplyJinRule(bool orderJin, const config::TRetailPosConfig *settings)
{
    TSetupControls &c = m_controls;
    if (c.Checked("chkUseJinPrice")) {
        c.SetEnabled("chkOrderJin", true);
        c.SetChecked("chkOrderJin", orderJin);
        // Only enabled: its tick comes from the loading step before.
        c.SetEnabled("chkShowJin", true);
        c.SetEnabled("chkMainJin", true);
        // This tick comes from the till's options, not from the layout; without settings it is
        // off.
        c.SetChecked("chkMainJin", settings && settings->PosOption.ShowJinUnit > 0);
        return;
    }
    // With the jin price off, the dependent options are both cleared and locked, so no tick
    // remains on a disabled box.
    for (const char *name : {"chkOrderJin", "chkShowJin", "chkMainJin"}) {
        c.SetChecked(name, false);
        c.SetEnabled(name, false);
    }
}

void TLayoutPages::UseJinPriceClicked()
{
    TSetupControls &c = m_controls;
    const bool on = c.Checked("chkUseJinPrice");
    for (const char *name : {"chkOrderJin", "chkShowJin", "chkMainJin"}) {
        // Switching on only unlocks the boxes and ticks none, while switching off clears them. Off
        // and on again therefore leaves all three unticked.
        if (!on)
            c.SetChecked(name, false);
        c.SetEnabled(name, on);
    }
}

void TLayoutPages::EnableShortcutClicked()
{
    const bool shown = m_controls.Checked("chkEnableShortcut");
    for (TGridId grid : {TGridId::Action, TGridId::DetailAction}) {
        TActionGrid &g = Mutable(grid);
        // A grid already in the wanted state is skipped, so its observer is not called for
        // nothing.
        if (g.KeyColumnVisible == shown)
            continue;
        g.KeyColumnVisible = shown;
        Changed(grid);
    }
}

// --- Filling ----------------------------------------------------------------------------------

void TLayoutPages::FillMainActionGrid(model::TActionSequenceArray &list)
{
    // Works on the caller's list and may rename entries in it, hence the non-const parameter. Rows
    // keep the list's sequence; ActionOrder is only shown and does not sort them.
    TActionGrid &grid = Mutable(TGridId::Action);
    grid.Rows.clear();
    bool memberSeen = false;
    for (int i = 0; i < list.Count(); ++i) {
        model::TActionSequence &entry = *list[i];
        // The online payment's former name.
        if (entry.ActionName == "支付宝结算")
            entry.ActionName = "线上结算";
        if (entry.ActionName == "会员录入") {
            // Only the first entry of this name gets a row; repeats are dropped from the grid but
            // stay in the list.
            if (memberSeen)
                continue;
            memberSeen = true;
        }
        grid.Rows.push_back(
            {std::to_string(entry.ActionOrder), entry.ActionName, entry.ActionShortCut});
    }
    // Every built-in action the list lacks follows it, with its default key.
    const auto builtin = NewBuiltinMainActionList(m_env.CardPayDiscount);
    // The renaming above matters here: an entry with the old payment name now counts as present
    // and is not added twice. After three rows, the first missing action gets order 4. An empty
    // list therefore yields the full built-in set.
    for (int i = 0; i < builtin->Count(); ++i) {
        const model::TActionSequence &action = *(*builtin)[i];
        if (HasName(list, action.ActionName))
            continue;
        grid.Rows.push_back({std::to_string(grid.Rows.size() + 1), action.ActionName,
                             action.ActionShortCut});
    }
    if (grid.Rows.empty())
        grid.Rows.resize(1);
    grid.Current = 0;
    Changed(TGridId::Action);
}

// Replaces all rows and makes the first one current. Keys of a grid without a key column are left
// out, so they cannot come back when it is read.
void TLayoutPages::FillRows(TGridId id, const model::TActionSequenceArray &list)
{
    TActionGrid &grid = Mutable(id);
    grid.Rows.clear();
    for (int i = 0; i < list.Count(); ++i)
        grid.Rows.push_back({std::to_string(list[i]->ActionOrder), list[i]->ActionName,
                             grid.HasKeyColumn ? list[i]->ActionShortCut : std::string()});
    if (grid.Rows.empty())
        grid.Rows.resize(1);
    grid.Current = 0;
    Changed(id);
}

void TLayoutPages::FillOrderButtonGrids(const model::TActionSequenceArray &list)
{
    FillRows(TGridId::DetailAction, list);
    // The second grid gets what the first lacks, so a built-in button appears in one of the two.
    // Names that are not built in stay in the chosen grid only.
    TActionGrid &available = Mutable(TGridId::OriDetail);
    available.Rows.clear();
    for (const TBuiltinAction &button : kOrderButtons)
        if (!HasName(list, button.Name))
            available.Rows.push_back({std::to_string(available.Rows.size() + 1), button.Name, ""});
    if (available.Rows.empty())
        available.Rows.resize(1);
    available.Current = 0;
    Changed(TGridId::OriDetail);
}

void TLayoutPages::FillInputFormGrid(const model::TActionSequenceArray &list)
{
    FillRows(TGridId::Input, list);
}

void TLayoutPages::FillCardFormGrid(const model::TActionSequenceArray &list)
{
    FillRows(TGridId::Card, list);
}

// The reverse of filling. Nameless rows are skipped, so an empty grid gives an empty list and not
// one blank entry. Order comes from the text of column 0, where "-" reads as 0.
std::unique_ptr<model::TActionSequenceArray> TLayoutPages::GridToActionList(TGridId id) const
{
    const TActionGrid &grid = Grid(id);
    auto list = std::make_unique<model::TActionSequenceArray>();
    for (const TGridRow &row : grid.Rows) {
        const std::string name = Trimmed(row.Name);
        if (name.empty())
            continue;
        model::TActionSequence *action = list->Add();
        action->ActionName = name;
        action->ActionOrder = OrderNumber(row.Order);
        action->ActionShortCut = grid.HasKeyColumn ? Trimmed(row.Key) : std::string();
    }
    return list;
}

// Both grids with keys are searched, because a shortcut is meant to be unique across them. The row
// being edited is included, which KeyChoices allows for.
bool TLayoutPages::IsShortcutInUse(const std::string &key) const
{
    for (TGridId id : {TGridId::Action, TGridId::DetailAction})
        for (const TGridRow &row : Grid(id).Rows)
            if (Trimmed(row.Key) == key)
                return true;
    return false;
}

// --- Editing ----------------------------------------------------------------------------------

void TLayoutPages::Move(TGridId id, bool up)
{
    TActionGrid &grid = Mutable(id);
    const int row = grid.Current;
    const int last = static_cast<int>(grid.Rows.size()) - 1;
    // The first row cannot go up nor the last one down; nothing is reported then.
    if (row < 0 || row > last || (up && row == 0) || (!up && row == last))
        return;
    // Only moving up is refused, and only in the main grid; such a row can still go down. The
    // refusal holds without a prompt too, just silently.
    if (id == TGridId::Action && up
        && (grid.Rows[row].Name == "条码后六位查询" || grid.Rows[row].Name == "应用调价")) {
        // These two are used through their key only.
        if (m_env.Prompt)
            m_env.Prompt->message("该按钮仅作快捷键使用，不允许设置显示！");
        return;
    }
    const int other = up ? row - 1 : row + 1;
    // Name and key travel together while the order texts stay, and Renumber then rewrites those.
    // A, B, C with C current and moved up gives A, C, B numbered 1 to 3, and the current row
    // follows C.
    std::swap(grid.Rows[row].Name, grid.Rows[other].Name);
    std::swap(grid.Rows[row].Key, grid.Rows[other].Key);
    grid.Current = other;
    Renumber(grid);
    Changed(id);
}

void TLayoutPages::AddOrderButton()
{
    TActionGrid &available = Mutable(TGridId::OriDetail);
    TActionGrid &chosen = Mutable(TGridId::DetailAction);
    const int row = available.Current;
    // The nameless row of an empty grid is not a button and cannot be added.
    if (row < 0 || row >= static_cast<int>(available.Rows.size()) || available.Rows[row].Name.empty())
        return;
    // Must come before TakeRow, which erases the name being copied. The new row has no key, even
    // if the button has a default one.
    AppendRow(chosen, {"", available.Rows[row].Name, ""});
    TakeRow(available, row);
    Renumber(chosen);
    Renumber(available);
    // Both grids are complete and numbered before either observer call, so an observer may read
    // the two together.
    Changed(TGridId::DetailAction);
    Changed(TGridId::OriDetail);
}

void TLayoutPages::RemoveOrderButton()
{
    TActionGrid &available = Mutable(TGridId::OriDetail);
    TActionGrid &chosen = Mutable(TGridId::DetailAction);
    const int row = chosen.Current;
    if (row < 0 || row >= static_cast<int>(chosen.Rows.size()) || chosen.Rows[row].Name.empty())
        return;
    // The key stays behind.
    AppendRow(available, {"", chosen.Rows[row].Name, ""});
    // The button was put at the end of the available grid, not back in its built-in place; its key
    // is lost with this row.
    TakeRow(chosen, row);
    Renumber(chosen);
    Renumber(available);
    Changed(TGridId::DetailAction);
    Changed(TGridId::OriDetail);
}

void TLayoutPages::RestoreMainActions()
{
    // Filling from an empty list makes every built-in action count as missing, so all are added in
    // built-in order with their default keys.
    model::TActionSequenceArray none;
    FillMainActionGrid(none);
}

void TLayoutPages::CopyMainActions()
{
    const auto head = m_env.HeadOfficeLayout ? m_env.HeadOfficeLayout() : nullptr;
    // Without a head office layout or list this gives the same result as RestoreMainActions, since
    // an empty list is completed from the built-in actions.
    FillMainActionGrid(*Copy(head ? head->PeekActionSequenceList() : nullptr));
}

void TLayoutPages::RestoreOrderButtons()
{
    // The default list names every built-in button, so the available grid ends up empty.
    FillOrderButtonGrids(*NewDefaultOrderButtonList());
}

void TLayoutPages::CopyOrderButtons()
{
    const auto head = m_env.HeadOfficeLayout ? m_env.HeadOfficeLayout() : nullptr;
    // With no head office list the chosen grid becomes empty and all the buttons move to the
    // available grid; the defaults are not used here.
    FillOrderButtonGrids(*Copy(head ? head->PeekDetailActionSequenceList() : nullptr));
}

void TLayoutPages::RestoreInputForm()
{
    // Without a source of defaults the grid is left with one blank row.
    auto list = m_env.DefaultInputList ? m_env.DefaultInputList()
                                       : std::make_unique<model::TActionSequenceArray>();
    FillInputFormGrid(*list);
}

void TLayoutPages::CopyInputForm()
{
    const auto head = m_env.HeadOfficeLayout ? m_env.HeadOfficeLayout() : nullptr;
    FillInputFormGrid(*Copy(head ? head->PeekInputActionSequenceList() : nullptr));
}

// Copies screen values only; the action grids are untouched. Without a head office layout nothing
// changes at all.
void TLayoutPages::CopyScreen()
{
    if (!m_env.HeadOfficeLayout)
        return;
    const auto head = m_env.HeadOfficeLayout();
    if (!head)
        return;
    const auto fallback = m_env.DefaultLayout ? m_env.DefaultLayout()
                                              : std::make_unique<model::TTouchFormStyle>();
    TSetupControls &c = m_controls;
    // Index 0 is a real choice, so only a negative value leaves the control as it is.
    if (head->ActionPageIndex >= 0)
        c.SetIndex("cbbDetailFont", head->ActionPageIndex);
    // A size of 0 or less counts as not set: a head office width of 0 gives the default layout's
    // width, while 80 is taken as it is.
    const auto size = [&c](const char *name, int value, int otherwise) {
        c.SetNumber(name, value > 0 ? value : otherwise);
    };
    size("edtCategoryHeigh", head->CategoryHeigh, fallback->CategoryHeigh);
    size("edtCategoryWidth", head->CategoryWidth, fallback->CategoryWidth);
    size("edtCategorySize", head->CategorySize, fallback->CategorySize);
    size("edtPosItemWidth", head->PosItemWidth, fallback->PosItemWidth);
    size("edtPosItemHeigh", head->PosItemHeigh, fallback->PosItemHeigh);
    size("edtPosItemSize", head->PositemSize, fallback->PositemSize);
    size("edtDetailWidth", head->OrderDetailWidth, fallback->OrderDetailWidth);
    c.SetChecked("chkShowStantPrice", head->ShowStandardPrice);
    c.SetChecked("chkUseJinPrice", head->UserJinPrice);
}

// --- Keys and drawing -------------------------------------------------------------------------

bool TLayoutPages::CanEditKey(TGridId id, int row) const
{
    const TActionGrid &grid = Grid(id);
    return grid.HasKeyColumn && row >= 0 && row < static_cast<int>(grid.Rows.size());
}

std::vector<std::string> TLayoutPages::KeyChoices(TGridId id, int row) const
{
    // The blank choice comes first, so a key can be removed again.
    std::vector<std::string> choices{""};
    if (!CanEditKey(id, row))
        return choices;
    const TGridRow &cell = Grid(id).Rows[row];
    // The item search is the input box's own: it never gets a key.
    if (cell.Name == "商品查询")
        return choices;
    const std::string own = Trimmed(cell.Key);
    // The row's own key counts as in use, so the loop below skips it and it has to be added here.
    // With F2 on this row and F3 on another, the choices are blank, F2 and then the free keys,
    // without F3.
    if (!own.empty())
        choices.push_back(own);
    for (const std::string &key : ShortcutKeys())
        if (!IsShortcutInUse(key))
            choices.push_back(key);
    return choices;
}

bool TLayoutPages::SetKey(TGridId id, int row, const std::string &key)
{
    const std::vector<std::string> choices = KeyChoices(id, row);
    // Uses the same choices as the drop-down, so a key that is neither free nor the row's own is
    // refused and nothing is reported.
    if (std::find(choices.begin(), choices.end(), key) == choices.end())
        return false;
    Mutable(id).Rows[row].Key = key;
    Changed(id);
    return true;
}

TRowStyle TLayoutPages::RowStyle(TGridId grid, int row)
{
    // Rows counted from 1: the sale screen's 12 bottom buttons, its 20 more-functions buttons,
    // then actions reached by key only; at most 9 order buttons are shown.
    const int n = row + 1;
    // 12 + 20 = 32 rows have a button, so the second flag starts at 33. Row index 11 sets the
    // first flag, 12 to 31 set neither, and 32 sets the second.
    if (grid == TGridId::Action)
        return {n <= 12, n >= 33};
    // There is no middle range here: every row sets exactly one of the flags, changing between
    // index 8 and 9.
    if (grid == TGridId::DetailAction)
        return {n <= 9, n >= 10};
    return {};
}

} // namespace settings::layout
