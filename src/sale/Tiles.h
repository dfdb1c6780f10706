// The sale screen's two touch grids as cell models: the category grid (item labels as "-99"
// pseudo-categories first, then categories) and the item grid (sub-categories, items, grades
// and matrices), their paging, and the text drawn on a tile. The frame's operations over them
// are TSaleScreenModel's (Tiles.cpp); the Qt grid only paints the cells.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/settings.h"
#include "model/sync.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace services {
class ILogContext;
}

namespace sale {

//! The tile width of a layout that names none (a stored layout without its sizes): the default
//! layout's width, for the grids' columns and the painted tiles alike.
inline constexpr int kDefaultTileWidth = 80;

//! One item of the frame's sellable list, with what the frame gives it: its sequence (from
//! the item sort parameter) and the search text of a kit (its components' pinyin, names or
//! codes). The item itself belongs to the cached list.
struct TTileItem
{
    const model::TPosItem *Item = nullptr;
    int Sequence = 0;
    std::string SecondBarcode;
};

//! Where each category's tiles lie in a tile list, and those with item labels: the runs of
//! consecutive tiles of one category code, in list order (a list sorted by category holds one run
//! a category), and the runs of tiles whose items carry a label. A category's or a label's grid
//! then reads its own tiles, not every item of a catalogue. It serves only the list it was built
//! over, as it was (its storage and length); tiles strewn over the list in more runs than an
//! index is worth are left unindexed, and the list read whole for them.
class TTileListIndex
{
public:
    //! A run of tiles [First, Last).
    struct TSpan
    {
        std::size_t First = 0;
        std::size_t Last = 0;
        bool operator==(const TSpan &) const = default;
    };

    TTileListIndex() = default;
    explicit TTileListIndex(const std::vector<TTileItem> &tiles);
    //! Built over `tiles` as they are now, with their categories' runs.
    bool CoversCategories(const std::vector<TTileItem> &tiles) const;
    //! Built over `tiles` as they are now, with the runs of the labelled tiles.
    bool CoversLabels(const std::vector<TTileItem> &tiles) const;
    //! The runs of the tiles whose category code is one of `codes`, in list order.
    std::vector<TSpan> CategorySpans(const std::unordered_set<std::string> &codes) const;
    //! The runs of the tiles whose items carry one label or more, in list order.
    const std::vector<TSpan> &LabelledSpans() const { return m_labelled; }

private:
    bool Covers(const std::vector<TTileItem> &tiles) const;
    const TTileItem *m_of = nullptr;
    std::size_t m_count = 0;
    bool m_categories = false;
    bool m_labels = false;
    std::unordered_map<std::string, std::vector<TSpan>> m_runs;
    std::vector<TSpan> m_labelled;
};

enum class ETileKind
{
    Category,
    Label,
    SubCategory,
    Item,
    Grade,
    Matrix,
};

//! One cell and the object it holds.
struct TTileCell
{
    ETileKind Kind = ETileKind::Item;
    std::shared_ptr<const model::TPosItemCategory> Category;
    //! A label's pseudo-category: number and name.
    std::string LabelNum;
    std::string LabelName;
    const model::TPosItem *Item = nullptr;
    const model::TPosItemGrade *Grade = nullptr;
    const model::TItemMatrix *Matrix = nullptr;
};

//! A tile grid: cells left to right, wrapping after the last column.
struct TTileGrid
{
    std::vector<TTileCell> Cells;
    int Columns = 1;
    //! Rows one page shows (grid height / row height, at least 1).
    int RowsPerPage = 1;
    //! The page shown (0-based); a page past the last hides the grid.
    int Page = 0;
    bool Hidden = false;
    //! The highlighted cell (index into Cells), -1 when none.
    int Selected = -1;
    //! Which laying of the screen's item tiles these cells are (0: none: any other grid, made
    //! anywhere, is no laying of them).
    unsigned long ItemLaying = 0;

    int RowCount() const
    {
        const int rows = (static_cast<int>(Cells.size()) + Columns - 1) / (Columns > 0 ? Columns : 1);
        return rows < 1 ? 1 : rows;
    }
    int PageCount() const { return (RowCount() + RowsPerPage - 1) / (RowsPerPage > 0 ? RowsPerPage : 1); }
    //! The cells of the page shown; none while hidden.
    std::vector<int> CellsOnPage() const;
};

//! The page buttons of the item grid: five numbers, the highlighted one (1 to 5).
struct TPageButtons
{
    int Numbers[5] = {1, 2, 3, 4, 5};
    int Highlighted = 1;
    int Block = 0;
};

//! The text drawn on a tile: the price line, a red "[label]" prefix, the name lines.
struct TTileText
{
    std::string PriceLine;
    std::string LabelPrefix;
    //! Pixels the first name line moves right after the label prefix.
    int LabelOffset = 0;
    std::vector<std::string> NameLines;
    //! Top of the first name line, and the distance between lines.
    int FirstLineTop = 0;
    int LineStep = 15;
};

//! The first name line's width in GBK bytes: trunc(column width x 10 / 80), scaled by
//! 9 / font size above size 9.
int TileFirstLineBytes(int columnWidth, int fontSize);
//! The name wrapped by its GBK bytes: the first line `firstBytes`, then 10 bytes a line, never
//! splitting a double-byte character, three lines at most. The wrapping errors are logged with
//! their number; after error 1 the whole text is the first line, after 2 or 3 that line is
//! empty.
std::vector<std::string> WrapTileName(const std::string &name, int firstBytes, services::ILogContext *log);

//! The tile code of an item: empty without barcodes; else the first barcode unless it begins
//! with "69", then the item code.
std::string GetTileCodeText(const model::TPosItem &item);

//! The text of a tile of the item grid.
TTileText BuildTileText(const TTileCell &cell,
                        const model::TTouchFormStyle &style,
                        bool anyCardTypeTenant,
                        services::ILogContext *log);

} // namespace sale
