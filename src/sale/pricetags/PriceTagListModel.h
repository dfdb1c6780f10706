// The till's price-tag workbench ("价签打印"): a list of items to print tags for, filled by a
// scanned or typed code, by the touch item picker or from source documents, with copies per
// row, price filters over the rows, and the print of the rows shown. The price-tag requests
// the printed rows came from are reported to the server once each, and only when tags went
// to the printer.
//
// Every row holds copies of its item and grade: the cached records are never changed.
#pragma once

#include "core/TDateTime.h"
#include "model/items.h"
#include "model/sales.h"
#include "params/pricetags/PosItemEx.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace platform {
class IBeeper;
}

namespace sale {

//! "打印" with no row to print.
inline constexpr const char *kNothingToPrint = "没有需要打印的价签！";


class IBarItemPicker;

struct TPriceTagListEnv
{
    std::string BookCode;
    int BranchNum = 0;
    core::IPrompt *Prompt = nullptr;
    platform::IBeeper *Beeper = nullptr;
    IBarItemPicker *Picker = nullptr;
    //! "Now" of the new-item mark; null: the wall clock.
    const core::IClock *Clock = nullptr;
    //! The front end shows its shortcut keys: a scan also finds item codes and pinyin.
    bool ShortcutEnabled = false;
    //! The tenant is in TenantsPriceTagScanByBarcode: scans look up barcodes only.
    bool ScanByBarcode = false;
    //! Config.xml EnableBarQuery, for the barcode look-up.
    bool EnableBarQuery = false;
    //! PosConfig.xml PriceTagCenter: the head office's tag formats are offered too.
    bool IncludeHeadquarters = false;
    //! The tenant is on the new user centre (grade units shown); null: no.
    std::function<bool()> NewUserCentre;
    //! The touch item picker in its price-tag mode; true with the chosen items (graded items
    //! carry only the chosen grades).
    std::function<bool(model::TPosItemArray &items)> SelectItems;
    //! The source-document dialog; null when cancelled.
    std::function<std::unique_ptr<model::TPosOrderDetailArray>()> SelectOrderLines;
    //! One more print of the price-tag request on the server; never raises.
    std::function<void(const std::string &requestFid)> ReportPrintCount;
};

//! One data row of the list.
struct TPriceTagListRow
{
    std::shared_ptr<const model::TPosItem> Item;
    std::shared_ptr<const model::TPosItemGrade> Grade;
    int Copies = 0;
    //! The price-tag request numbers the row came from, separated by ",".
    std::string RequestNumbers;
    std::string Code;
    std::string Barcode;
    std::string Name;
    std::string Category;
    std::string Brand;
    std::string Unit;
    //! Standard price and prices 2 to 4.
    std::array<double, 4> Prices{};
};

enum class TPriceTagFilter { All, StandardOnly, Price2, Price3, Price4, Min, Discount, Policy };

//! A print entry: the tag, the row's request numbers and the filter flags (0 not set, 1 set;
//! the promotion flag 1 with a running special price, 2 without).
struct TPriceTagListEntry
{
    std::shared_ptr<params::TPosItemEx> Tag;
    std::string RequestNumbers;
    int Standard = 0;
    int Price2 = 0;
    int Price3 = 0;
    int Price4 = 0;
    int Min = 0;
    int Discount = 0;
    int Policy = 0;
};

class TPriceTagListModel
{
public:
    explicit TPriceTagListModel(TPriceTagListEnv env);
    ~TPriceTagListModel();

    //! The text of the input box (the view keeps it in step).
    std::string Input;
    //! Enter in the input box: the item of the code is appended (or the refusal shown).
    void Scan();
    //! "...": the code keyboard replaces the input text.
    void TapKeyboard();
    //! "添加商品".
    void AddItems();
    //! "选择单据": the lines are appended without a duplicate test.
    void SelectOrders();
    //! "删除商品": the data row (0-based) goes.
    void DeleteRow(int row);
    //! "清空", after the question.
    void Clear();
    //! "设置份数": every row's copies.
    void SetAllCopies();
    //! A click on a row's copies.
    void EditCopies(int row);
    //! "打印": the rows shown with copies above 0.
    void Print();
    //! A filter panel.
    void Filter(TPriceTagFilter filter);

    const std::vector<TPriceTagListRow> &Rows() const { return m_rows; }
    //! Title, the data rows (at least one, empty), footer.
    int GridRowCount() const { return static_cast<int>(m_rows.empty() ? 1 : m_rows.size()) + 2; }
    int FooterCopies() const;
    //! The promotion panel's caption now.
    const char *PolicyCaption() const;
    TPriceTagFilter ChosenFilter() const { return m_filter; }
    const std::vector<TPriceTagListEntry> &Entries() const { return m_entries; }

private:
    void Append(std::shared_ptr<const model::TPosItem> item,
                std::shared_ptr<const model::TPosItemGrade> grade,
                const std::string &requests,
                int copies);
    TPriceTagListRow MakeRow(std::shared_ptr<const model::TPosItem> item,
                             std::shared_ptr<const model::TPosItemGrade> grade,
                             const std::string &requests,
                             int copies) const;
    bool Listed(int itemNum, std::int64_t gradeNum) const;
    void RebuildEntries();
    std::vector<TPriceTagListEntry> EntriesOfRows() const;
    void ComputeFlags();
    void Beep(int frequency);

    TPriceTagListEnv m_env;
    std::vector<TPriceTagListRow> m_rows;
    std::vector<TPriceTagListEntry> m_entries;
    TPriceTagFilter m_filter = TPriceTagFilter::All;
    //! The promotion panel shows the items with a running special price on its next click.
    bool m_policyWith = true;
};

//! Whether the item counts as new: the whole days since its creation are at most the item
//! parameters' ItemNewBoundDay.
bool IsNewPriceTagItem(const model::TPosItem &item, core::TDateTime now);

} // namespace sale
