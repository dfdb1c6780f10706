// The touch item picker ("商品选择"): category tiles, the item (or grade, or check-order line)
// tiles of the chosen category, the search box and the bulk buttons, over four callers: the
// item-by-item stock check (a line's item at once), the till's own item list, the price-tag
// list and the component-item price adjustment (items and grades toggled into the caller's
// list of copies). The shared item records are never written: the stop state of an item lives
// in the picker's own memo.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/logistics.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace core {
class IPrompt;
class IScheduler;
}
namespace platform {
class IBeeper;
}

namespace sale {

enum class TPickerMode { CheckOrder, TerminalItems, PriceTags, AdjustmentItems };

struct TItemPickerEnv
{
    TPickerMode Mode = TPickerMode::TerminalItems;
    core::IPrompt *Prompt = nullptr;
    platform::IBeeper *Beeper = nullptr;
    int BranchNum = 0;
    //! The tenant loads its items per category and per search (IsTenantLazyItemLoad).
    bool LazyItemLoad = false;
    //! The tenant searches only on "查询" (TenantsPickerQueryButton).
    bool QueryButton = false;
    //! Config.xml ItemFilterType: 0 shorthand, 1 Chinese name, 2 code.
    int InputMode = 0;
    //! The touch layout's UserJinPrice and the till's name of the jin.
    bool JinPrice = false;
    std::string WeightUnit = "斤";
    int TileWidth = 100;
    //! The stock rows of the till's storehouse (price tags with "仅显示有库存商品").
    std::function<std::unique_ptr<model::TInventoryArray>()> StockRows;
    //! The item service of a lazily loaded tenant: a category's items, and a search (input
    //! mode as text, the text in upper case, the exact flag of "精确查询" on "查询").
    std::function<std::unique_ptr<model::TPosItemArray>(const std::string &category)> CategoryItems;
    std::function<std::unique_ptr<model::TPosItemArray>(const std::string &mode, const std::string &text,
                                                        std::optional<bool> exact)>
        SearchItems;
    //! Set while the picker is open; the main window runs no queued command meanwhile.
    std::atomic<bool> *OpenFlag = nullptr;
};

//! Sets the open flag for its life: cleared on every way out, a throw included.
class TItemPickerOpenGuard
{
public:
    explicit TItemPickerOpenGuard(std::atomic<bool> *flag);
    ~TItemPickerOpenGuard();
    TItemPickerOpenGuard(const TItemPickerOpenGuard &) = delete;
    TItemPickerOpenGuard &operator=(const TItemPickerOpenGuard &) = delete;

private:
    std::atomic<bool> *m_flag;
};

//! Puts the focus back into the search box whenever it has lost it, on the form's timer; a
//! failure of either call is ignored.
class TPickerFocusKeeper
{
public:
    static constexpr std::chrono::milliseconds kInterval{500};

    TPickerFocusKeeper(core::IScheduler &scheduler, std::function<bool()> hasFocus, std::function<void()> focus);
    ~TPickerFocusKeeper();
    TPickerFocusKeeper(const TPickerFocusKeeper &) = delete;
    TPickerFocusKeeper &operator=(const TPickerFocusKeeper &) = delete;

    void Start();
    void Stop();

private:
    void Tick();

    core::IScheduler &m_scheduler;
    std::function<bool()> m_hasFocus;
    std::function<void()> m_focus;
    std::uint64_t m_timer = 0;
    bool m_running = false;
};

struct TPickerTile
{
    enum class TKind { Category, Item, Grade, Line };
    TKind Kind = TKind::Item;
    const model::TPosItemCategory *Category = nullptr;
    const model::TPosItem *Item = nullptr;
    const model::TPosItemGrade *Grade = nullptr;
    const model::TCheckOrderDetail *Line = nullptr;
};

//! What a tile shows.
struct TPickerTileText
{
    //! "0.00/unit"; empty for a subcategory.
    std::string Price;
    std::vector<std::string> NameLines;
    //! "【成分】", "【停售】", "特" or empty; drawn in red.
    std::string Mark;
    enum class TColour { Black, Red, Blue } Colour = TColour::Black;
    bool Selected = false;
};

//! The shortest search text by input mode (GBK bytes after trimming): 4 for the Chinese name,
//! 3 for the code (the "#" of the number pad counted), 2 for the shorthand; nothing when
//! shorter, else the text to match: pinyin initials of a Chinese name, a code without its "#".
std::optional<std::string> PickerSearchText(const std::string &typed, int inputMode);

//! The form's size on a screen: screen width + the right button column − OrderDetailWidth
//! (417 when 0) − 113 wide, screen height + the bottom panel − 145 high; the whole screen when
//! that is narrower than 900 or lower than 700.
struct TPickerSize
{
    int Width = 0;
    int Height = 0;
};
TPickerSize PickerFormSize(int screenWidth, int screenHeight, int buttonColumnWidth, int orderDetailWidth,
                           int bottomPanelHeight);
//! The keyboards grow on tills of the three scale systems with a 1920-wide or 1080-high screen.
bool PickerKeyboardsGrow(const std::string &scaleSystemType, int screenWidth, int screenHeight);
//! "切换": shorthand → Chinese name → code → shorthand.
inline int NextPickerInputMode(int mode)
{
    return (mode + 1) % 3;
}
//! The box after a number-pad key typed itself: a "#" in front when it has none.
std::string NumberPadText(const std::string &typed);

class TItemPickerModel
{
public:
    static constexpr const char *kCaption = "商品选择";

    //! `selection` is the caller's list (list modes), `order` the check order (check-order mode).
    TItemPickerModel(TItemPickerEnv env, model::TPosItemArray *selection, const model::TCheckOrder *order);
    ~TItemPickerModel();

    //! Builds the item list by the mode's filters and lays out the top-level categories, the
    //! first one chosen.
    void Load();
    const std::vector<const model::TPosItem *> &Items() const { return m_items; }
    const std::vector<const model::TPosItemCategory *> &CategoryTiles() const { return m_categoryTiles; }
    //! A category tile: its subcategories, then its items.
    void ChooseCategory(int index);
    //! "向上": the top-level categories again.
    void Up();
    bool UpShown() const { return m_upShown; }
    const std::vector<TPickerTile> &Tiles() const { return m_tiles; }
    TPickerTileText TileText(const TPickerTile &tile) const;

    //! A tile click; true when the picker closes with OK (a check-order line).
    bool Click(int index);
    //! The item of the clicked check-order line.
    const model::TPosItem *Picked() const { return m_picked; }

    //! "切换" on a keyboard.
    void SetInputMode(int mode) { m_env.InputMode = mode; }
    int InputMode() const { return m_env.InputMode; }

    //! The search box changed (searches unless the tenant searches on "查询" only).
    void TypeSearch(const std::string &text);
    //! "查询".
    void Query(const std::string &text, bool exact);
    //! Enter in the box: the barcode's item alone; false with the beep and the message when
    //! there is none. True also clears the box.
    bool EnterBarcode(const std::string &text);

    //! The filter boxes; each reloads.
    void SetShowStopped(bool show);
    void SetStockOnly(bool stockOnly);
    void SetNonDiscountOnly(bool nonDiscount);
    //! "类别商品全选", "商品全选" (asked), "清除所选" (asked).
    void SelectCategoryItems();
    void SelectAllItems();
    void ClearSelection();

    //! Whether the selection holds the item (by number), or the grade of the item.
    bool IsSelected(const model::TPosItem &item) const;
    bool IsGradeSelected(const model::TPosItem &item, const model::TPosItemGrade &grade) const;
    //! The picker's memo of stopped items (by item number).
    bool IsStopped(const model::TPosItem &item) const;

private:
    bool ListMode() const { return m_env.Mode != TPickerMode::CheckOrder; }
    //! The first line of each item on the check order.
    std::unordered_map<int, const model::TCheckOrderDetail *> OrderLines() const;
    void AddItemTile(const model::TPosItem &item,
                     const std::unordered_map<int, const model::TCheckOrderDetail *> &lines);
    void FillItemTiles(const model::TPosItemCategory *category);
    void ShowMatches(const std::vector<const model::TPosItem *> &matches);
    //! `typed` is the trimmed box, `text` what PickerSearchText made of it.
    bool Matches(const model::TPosItem &item, const std::string &typed, const std::string &text) const;
    void Search(const std::string &text, std::optional<bool> exact);
    void ToggleItem(const model::TPosItem &item);
    void ToggleGrade(const model::TPosItem &item, const model::TPosItemGrade &grade);
    void ShowGrades(const model::TPosItem &item);
    void AddToSelection(const model::TPosItem &item);
    int SelectionIndex(int itemNum) const;
    //! Price tags with stock only: no stock row above 0.0001, or a kit with a component unknown
    //! or out of stock.
    bool StockHidden(const model::TPosItem &item, const std::unordered_set<int> &inStock) const;
    void KeepItems(std::unique_ptr<model::TPosItemArray> items);

    TItemPickerEnv m_env;
    model::TPosItemArray *m_selection;
    const model::TCheckOrder *m_order;
    std::shared_ptr<const model::TPosItemArray> m_base;
    //! Items come from the item service per category and per search: the tenant's choice, or
    //! while the fill builds the cached list.
    bool LoadsLazily() const;
    std::vector<std::unique_ptr<model::TPosItemArray>> m_fetched;
    std::vector<std::shared_ptr<const void>> m_owners;
    std::vector<const model::TPosItem *> m_items;
    std::unordered_map<int, bool> m_stopped;
    std::vector<std::shared_ptr<const model::TPosItemCategory>> m_categories;
    std::vector<const model::TPosItemCategory *> m_categoryTiles;
    const model::TPosItemCategory *m_category = nullptr;
    std::vector<TPickerTile> m_tiles;
    const model::TPosItem *m_picked = nullptr;
    bool m_showStopped = true;
    bool m_stockOnly = false;
    bool m_nonDiscountOnly = false;
    bool m_upShown = false;
};

} // namespace sale
