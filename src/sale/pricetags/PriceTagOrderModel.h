// Price tags from business documents ("选择单据"): the head office's transfer-out orders, the
// approved price-tag requests, the cached special-price promotions and the price adjustments
// (the branch's own and the head office's), listed by kind and period. The ticked documents
// become one price-tag line per item (and grade); one promotion or adjustment can also print
// its tags directly, through the direct-print list ("价签打印") of its tag entries.
#pragma once

#include "core/TDateTime.h"
#include "model/items.h"
#include "model/logistics.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "params/pricetags/PosItemEx.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace core {
class IPrompt;
}
namespace platform {
class IBeeper;
}
namespace services {
class IBizJsonRpcService;
}

namespace sale {

class IBarItemPicker;

enum class TPriceTagOrderKind {
    TransferOut = 0,
    Request = 1,
    Promotion = 2,
    Adjustment = 3,
    HeadOfficeAdjustment = 4
};

struct TPriceTagOrderEnv
{
    std::string BookCode;
    int BranchNum = 0;
    core::IPrompt *Prompt = nullptr;
    //! The business server; its errors reach the caller.
    services::IBizJsonRpcService *Biz = nullptr;
    //! "Now" of the periods; null: the wall clock.
    const core::IClock *Clock = nullptr;
    //! Config.xml ItemFilterType: 0 shorthand, 1 Chinese name, 2 code.
    int InputMode = 0;
    //! The direct print of one document's tag entries.
    std::function<void(params::TPosItemExList entries)> ShowOrderPriceTags;
};

//! One listed document with the texts of its row.
struct TPriceTagOrderRow
{
    bool Ticked = false;
    std::string Fid;
    std::string KindName;
    std::string Auditor;
    std::string AuditTime;
    std::string Memo;
    std::string Sku;
    std::string Amount;
    std::string PrintCount;
    //! Position in the list of the kind queried.
    int Index = 0;
    //! The kind queried (the choice may have changed since).
    TPriceTagOrderKind Kind = TPriceTagOrderKind::TransferOut;
};

class TPriceTagOrderModel
{
public:
    explicit TPriceTagOrderModel(TPriceTagOrderEnv env);
    ~TPriceTagOrderModel();

    //! The period of the time choice (0 "当天" to 3 "前十五天") ending at 23:59:59.999 today.
    static std::pair<core::TDateTime, core::TDateTime> TimeRange(int timeIndex,
                                                                 core::TDateTime now);

    void ChooseKind(TPriceTagOrderKind kind);
    TPriceTagOrderKind Kind() const { return m_kind; }
    int TimeIndex = 0;
    bool TimeRangeVisible() const { return m_kind != TPriceTagOrderKind::Promotion; }
    bool KeywordVisible() const { return m_kind == TPriceTagOrderKind::Promotion; }
    bool DirectPrintVisible() const { return m_kind >= TPriceTagOrderKind::Promotion; }
    //! "品项", "数量", "打印次数" are shown for price-tag requests only.
    bool RequestColumnsVisible() const { return m_kind == TPriceTagOrderKind::Request; }

    //! "查询": the documents of the kind (and period, or keyword), none ticked. A failing
    //! server call shows its text and leaves the list as it was.
    void Query();
    const std::vector<TPriceTagOrderRow> &Rows() const { return m_rows; }
    //! Title and the documents, at least 2.
    int GridRowCount() const { return std::max<int>(2, static_cast<int>(m_rows.size()) + 1); }

    //! The keyword box changed: a long enough text lists the promotions again (typed).
    void KeywordChanged(const std::string &text);
    //! Enter in the keyword box: the promotions whose barcodes equal the text (scanned).
    void KeywordEntered();
    //! "..": the code keyboard.
    void TapKeyword();
    std::string Keyword;

    void TickAll(bool ticked);
    void Toggle(int row);

    //! "确定(F2)": one line per item (and grade) of the ticked documents; empty when nothing
    //! is ticked; null when a server call failed (its text shown, the dialog stays).
    std::unique_ptr<model::TPosOrderDetailArray> Confirm();
    //! "按单据打印价签".
    void PrintDirect();

private:
    void QueryDocuments();
    std::unique_ptr<model::TPosOrderDetailArray> BuildLines();
    void PrintDocument();
    //! Runs the action; a failure's text is shown and false answered.
    template <class TAction>
    bool Guarded(TAction action);
    bool PromotionMatches(const model::TPolicyPromotion &promotion) const;
    void ListPromotions();
    void AddLine(model::TPosOrderDetailArray &lines,
                 const model::TPosItem &item,
                 std::int64_t gradeNum,
                 double amount,
                 const std::string &requestFid) const;

    TPriceTagOrderEnv m_env;
    TPriceTagOrderKind m_kind = TPriceTagOrderKind::TransferOut;
    //! The keyword was scanned (Enter), not typed.
    bool m_scanned = false;
    std::vector<TPriceTagOrderRow> m_rows;
    std::unique_ptr<model::TTransferOutOrderArray> m_outOrders;
    std::unique_ptr<model::TPricetagRequestArray> m_requests;
    std::vector<std::shared_ptr<const model::TPolicyPromotion>> m_promotions;
    std::unique_ptr<model::TPriceAdjustmentArray> m_adjustments;
    //! The promotion list the rows point into.
    std::shared_ptr<const model::TPolicyPromotionArray> m_promotionList;
};

//! The line of the price-tag table: the item's level-1 price, money and discount, the sale
//! state, the cost at the till's branch.
std::unique_ptr<model::TPosOrderDetail> MakePriceTagLine(const model::TPosItem &item,
                                                         std::int64_t gradeNum,
                                                         double amount,
                                                         const std::string &requestNumbers);

struct TOrderPriceTagsEnv
{
    core::IPrompt *Prompt = nullptr;
    platform::IBeeper *Beeper = nullptr;
    IBarItemPicker *Picker = nullptr;
    bool ShortcutEnabled = false;
    bool EnableBarQuery = false;
    //! PosConfig.xml PriceTagCenter.
    bool IncludeHeadquarters = false;
};

//! One row of the direct print.
struct TOrderPriceTagRow
{
    bool Ticked = true;
    std::shared_ptr<params::TPosItemEx> Entry;
    std::string Code;
    std::string Barcode;
    std::string Name;
    std::string Unit;
    std::array<double, 4> Prices{};
    int Copies = 0;
    std::string Spec;
    std::string Memo;
};

//! The direct print of one document's tags: every row ticked at first, copies per row, the
//! scan box that picks rows, the print of the ticked rows with copies.
class TOrderPriceTagsModel
{
public:
    //! The entries must not be empty (ShowOrderPriceTags refuses an empty list at once).
    TOrderPriceTagsModel(TOrderPriceTagsEnv env, params::TPosItemExList entries);

    const std::vector<TOrderPriceTagRow> &Rows() const { return m_rows; }
    std::vector<TOrderPriceTagRow> &Rows() { return m_rows; }
    int FooterCopies() const;
    void TickAll(bool ticked);
    void Toggle(int row);
    //! The number box: starts at the item parameters' PriceTagCopyDefaultValue.
    int Amount = 0;
    //! A click on the number box.
    void TapAmount();
    //! "设置": the box's number into every row.
    void SetAll();
    std::string Input;
    //! Enter in the scan box.
    void Scan();
    //! "打印": the ticked rows with copies above 0; the number of tags printed.
    int Print();

private:
    TOrderPriceTagsEnv m_env;
    std::vector<TOrderPriceTagRow> m_rows;
    bool m_scannedOnce = false;
};

//! Shows the direct print for the entries; false at once for an empty list, and false after
//! it closes (it never closes with OK).
using TOrderPriceTagsView = std::function<void(TOrderPriceTagsModel &model)>;
bool ShowOrderPriceTags(TOrderPriceTagsEnv env,
                        params::TPosItemExList entries,
                        const TOrderPriceTagsView &view);

} // namespace sale
