// The package choices of the sale screen, without Qt: the tile pickers of a packaging article
// ("包装物品选择", the box a weighed item lies in, with its count) and of a customised package
// ("自选套餐选择", a set menu valid now), and the filling of the chosen package's groups with
// items and whole counts. What they hand back are copies; the cached lists are never written.
#pragma once

#include "core/TDateTime.h"
#include "model/items.h"
#include "model/promotions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace sale {

//! The name lines of a tile of that width: the whole name when it fits width × 10 / 80 GBK
//! bytes, else up to three lines of that many bytes, never splitting a character.
std::vector<std::string> PackageTileLines(const std::string &name, int tileWidth);

class TPackageChoiceModel
{
public:
    static constexpr const char *kBoxCaption = "包装物品选择";
    static constexpr const char *kPackageCaption = "自选套餐选择";
    static constexpr int kColumns = 6;
    static constexpr int kRowsPerPage = 5;
    static constexpr int kTileWidth = 80;
    static constexpr int kTileHeight = 75;
    //! The filter box holds at most this many GBK bytes.
    static constexpr int kFilterMaxBytes = 50;

    struct TTile
    {
        std::string Name;
        //! The bottom line: the box's weight in whole grams and "g", or the package's group count.
        std::string Bottom;
    };

    //! The packaging articles that may be used at the branch (an empty branch list: everywhere).
    //! The list stays the caller's (the cache's).
    TPackageChoiceModel(core::IPrompt &prompt,
                        std::shared_ptr<const model::TPosItemPackageArray> boxes,
                        int branchNum);
    //! The customised packages given (those valid now).
    TPackageChoiceModel(core::IPrompt &prompt,
                        std::shared_ptr<const model::TCustomizePackageArray> packages);

    const char *Caption() const { return m_boxes ? kBoxCaption : kPackageCaption; }

    //! Cut to kFilterMaxBytes; refills the tiles.
    void SetFilter(const std::string &text);
    const std::string &Filter() const { return m_filter; }
    //! The "..." button: "请输入关键字过滤：", put into the filter on OK.
    void TapFilterButton();

    //! The rows used (at least 1); with one row the columns shrink to the tiles (at least 1).
    int Rows() const;
    int Columns() const;
    //! The tile of a cell; null for an empty cell.
    const TTile *TileAt(int row, int column) const;
    std::size_t TileCount() const { return m_tiles.size(); }

    int CurrentRow() const { return m_row; }
    int CurrentColumn() const { return m_column; }
    void SetCurrent(int row, int column);
    //! Moves the current cell by rows and columns, staying inside the grid.
    void Move(int rows, int columns);

    //! A tap on a tile: it becomes current and is chosen.
    bool Tap(int row, int column);
    //! OK (Enter) on the current tile: for a box the count is asked (starting at 1) and a
    //! count below 0.0001 refused with "包装盒数量不能为0！". True when a choice is made.
    bool Ok();

    //! The chosen box, a copy carrying the count in PosItemPackageAmount; null before a choice.
    std::unique_ptr<model::TPosItemPackage> TakeBox() { return std::move(m_box); }
    //! The chosen package, a copy; null before a choice.
    std::unique_ptr<model::TCustomizePackage> TakePackage() { return std::move(m_package); }

private:
    struct TEntry
    {
        TTile Tile;
        std::string Initials;
        int Index = 0;
    };
    void Refill();
    std::optional<std::size_t> IndexAt(int row, int column) const;

    core::IPrompt &m_prompt;
    std::shared_ptr<const model::TPosItemPackageArray> m_boxes;
    std::shared_ptr<const model::TCustomizePackageArray> m_packages;
    std::vector<TEntry> m_all;
    std::vector<const TEntry *> m_shown;
    std::vector<TTile> m_tiles;
    std::string m_filter;
    int m_row = 0;
    int m_column = 0;
    std::unique_ptr<model::TPosItemPackage> m_box;
    std::unique_ptr<model::TCustomizePackage> m_package;
};

struct TPackageGroupEnv
{
    core::IPrompt *Prompt = nullptr;
    //! The clock of OK's time-window check; null: the wall clock.
    const core::IClock *Clock = nullptr;
    //! The cached traffic items keep their items out (the tenant lists IsTenantCardPayDiscount,
    //! or the till talks to the test server).
    bool TrafficItemsOut = false;
    //! Whether the item can be sold now (stock, or no stock needed); unset: the till's stock
    //! rule (GetItemSaleStock above 0, or the item does not need stock).
    std::function<bool(const model::TPosItem &)> CanSell;
};

class TPackageGroupModel
{
public:
    static constexpr const char *kCaption = "自选套餐选择";

    struct TItemRow
    {
        //! The candidate of the row.
        std::size_t Candidate = 0;
        std::string Name;
        std::string Price;
        //! The count; blank for 0.
        std::string Count;
    };

    //! Builds the candidates: copies of the package's group details with their count at 0 and
    //! the package's name, without the items missing from the cached list, stopped, deleted,
    //! eliminated, of type 9 or 11, or kept out as traffic items. The package is copied.
    TPackageGroupModel(TPackageGroupEnv env, const model::TCustomizePackage &package);

    //! "<package name>-<groups>分组".
    std::string Title() const;
    int GroupCount() const;
    //! The group's cell in the <BR> markup: name, "请选择%d件", "已选%d".
    std::string GroupText(int group) const;
    int SelectedGroup() const { return m_group; }
    //! Lists the group's candidates that are found and can be sold now.
    void SelectGroup(int group);
    const std::vector<TItemRow> &ItemRows() const { return m_rows; }

    //! The count cell of a row: "请输入数量：" (a double tap: "请输入份数："); the whole part
    //! is kept. A negative count is refused.
    void TapCount(int row, bool doubleTap = false);
    //! Sets a row's count (cut to a whole number) and the selected group's chosen count.
    bool SetCount(int row, double count);

    //! "数量合计：" and "商品合计：" figures: Σ counts as "%d", Σ count × price as "%.2f".
    std::string CountTotal() const;
    std::string MoneyTotal() const;

    //! The checks of OK in order; true when the choice may be handed out.
    bool Ok();
    //! The candidates (copies with their counts); null before OK passed.
    std::unique_ptr<model::TCustomizePackageGroupDetailArray> TakeResult()
    {
        return std::move(m_result);
    }

    const model::TCustomizePackageGroupDetailArray &Candidates() const { return *m_candidates; }

private:
    bool Sellable(const model::TPosItem &item) const;
    model::TCustomizePackageGroup *Group(int group) const;
    std::int64_t GroupSum(int groupNum) const;
    void RecountGroup();

    TPackageGroupEnv m_env;
    std::unique_ptr<model::TCustomizePackage> m_package;
    std::unique_ptr<model::TCustomizePackageGroupDetailArray> m_candidates;
    std::vector<TItemRow> m_rows;
    int m_group = -1;
    std::unique_ptr<model::TCustomizePackageGroupDetailArray> m_result;
};

} // namespace sale
