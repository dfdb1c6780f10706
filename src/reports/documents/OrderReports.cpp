/*
 * Turns the lines and header of three stock documents into named report fields, and puts the lines
 * in the order asked for by a marker text inside the chosen template. The constructors only
 * register getters, which capture references and look items, branches and clients up when a field
 * is read, so the caller's order must outlive the form. Fill must run after the template is
 * loaded, because it searches that template for the marker and then rebuilds m_view, the list that
 * maps a printed row to a document line. Line() goes through this view, so sorting rearranges the
 * rows and leaves the document alone. PrintTransferOutOrder at the end runs the whole sequence:
 * choose, load, fill, print.
 */
#include "reports/documents/OrderReports.h"

#include "core/Gbk.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/layout/ItemCategories.h"
#include "params/promotions/PromotionLists.h"
#include "params/retail/ListGetters.h"
#include "params/retail/RemoteClients.h"
#include "params/session/SessionState.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportPrinting.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <sstream>

namespace reports {

namespace {

using V = ReportValue;

// These overloads let Member pick the report type from the type of the field it is given.
V ToValue(const std::string &text) { return V(text); }
V ToValue(double number) { return V(number); }
// Widens to the 64-bit integer value. Without this overload an int argument would fit the double
// and the bool version equally well, and the call would not compile.
V ToValue(std::int32_t number) { return V(static_cast<std::int64_t>(number)); }
// Without its own overload a flag would be promoted to int and reach the report as a number.
V ToValue(bool flag) { return V(flag); }
V ToValue(core::TDateTime time) { return V(time); }

//! A getter of the line's field of that member.
template <class TLine, class TField, class LineAt>
DocumentDataSet::Getter Member(LineAt line, TField TLine::*field)
{
    // The row is resolved when the field is read, not when the getter is registered. That is why a
    // getter made in a constructor still follows the order that Fill sets up later. The line
    // accessor is copied into the getter, so whatever it refers to must stay alive as long as the
    // data set.
    return [line, field](int row) { return ToValue(line(row).*field); };
}

std::string Gbk(const std::string &text)
{
    // Sort keys go through here so that lines are ordered by GBK bytes; comparing the UTF-8
    // strings directly would order Chinese text differently.
    return core::Utf8ToGbk(text, core::GbkMode::Lenient);
}

//! Every text of a band, its cells' and its positioned objects'.
void CollectTexts(const Band &band, std::vector<const std::string *> &texts)
{
    // The pointers refer to strings inside the template itself, so the collected list is valid
    // only while that template is neither reloaded nor changed.
    for (const Row &row : band.rows)
        for (const Cell &cell : row.cells)
            if (cell.kind == CellKind::Text)
                texts.push_back(&cell.text);
    for (const Cell &object : band.objects)
        if (object.kind == CellKind::Text)
            texts.push_back(&object.text);
}

void CollectTexts(const DataBand &data, std::vector<const std::string *> &texts)
{
    // Recursion takes in details nested to any depth, so a marker is found in an inner detail band
    // or a footer as well as in the master band.
    CollectTexts(data.band, texts);
    for (const DataBand &detail : data.details)
        CollectTexts(detail, texts);
    CollectTexts(data.footer, texts);
}

// A marker counts only when it fills a whole line of the text, compared exactly.
// "Total\r\nSortItemCode" holds the line "SortItemCode", while "SortItemCode:" or a line with a
// trailing blank does not.
bool HoldsLine(const std::string &text, std::string_view wanted)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline splits at the line feed only, so text with Windows line ends keeps a carriage
        // return that would defeat the comparison.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == wanted)
            return true;
    }
    return false;
}

//! The identity order of a document's lines.
std::vector<int> DocumentOrder(int count)
{
    // A negative count would become a huge size once cast to an unsigned type, so it is raised to
    // zero first. A count of 3 gives 0, 1, 2.
    std::vector<int> order(static_cast<std::size_t>(std::max(count, 0)));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

//! The item's fields the three forms share, in the order they list them.
template <class ItemAt>
void AddItemPrices(DocumentDataSet &set, ItemAt item, bool levelPricesListed)
{
    // A text field of the item, held as a String or a Text.
    auto text = [item](auto model::TPosItem::*field) {
        // The item is looked up again for each field and row, and nothing is held between reads.
        // An item that is no longer found gives an empty value, so the line still prints with the
        // fields it carries itself. The explicit std::string conversion is what lets one lambda
        // serve both kinds of text member.
        return [item, field](int row) {
            const auto found = item(row);
            return found ? V(std::string((*found).*field)) : V();
        };
    };
    // Like the text getter, a missing item gives an empty value rather than 0, so a template can
    // tell an unknown price from a price of zero.
    auto number = [item](double model::TPosItem::*field) {
        return [item, field](int row) {
            const auto found = item(row);
            return found ? V((*found).*field) : V();
        };
    };
    // Captures the set by reference, which is fine because this lambda runs only during the call
    // and is not stored in a getter. With the flag off, the level prices, the wholesale prices and
    // the store place are still registered, but as unlisted.
    auto add = [&set](bool listed, const char *name, DocumentDataSet::Getter getter) {
        if (listed)
            set.Listed(name, std::move(getter));
        else
            set.Unlisted(name, std::move(getter));
    };
    set.Listed("PosItemName", text(&model::TPosItem::ItemName));
    set.Listed("ItemRegularPrice", number(&model::TPosItem::ItemRegularPrice));
    add(levelPricesListed, "ItemLevel2Price", number(&model::TPosItem::ItemLevel2Price));
    add(levelPricesListed, "ItemLevel3Price", number(&model::TPosItem::ItemLevel3Price));
    add(levelPricesListed, "ItemLevel4Price", number(&model::TPosItem::ItemLevel4Price));
    add(levelPricesListed, "ItemWholesalePrice", number(&model::TPosItem::ItemWholesalePrice));
    add(levelPricesListed, "ItemLevel2Wholesale", number(&model::TPosItem::ItemLevel2Wholesale));
    add(levelPricesListed, "ItemLevel3Wholesale", number(&model::TPosItem::ItemLevel3Wholesale));
    add(levelPricesListed, "ItemLevel4Wholesale", number(&model::TPosItem::ItemLevel4Wholesale));
    add(levelPricesListed, "ItemStorePlace", text(&model::TPosItem::ItemStorePlace));
    set.Listed("ItemCategory", text(&model::TPosItem::ItemCategory));
    set.Listed("ItemCategoryCode", text(&model::TPosItem::ItemCategoryCode));
}

//! The view of the lines by the marker's order (Category or document order for the forms
//! without the transfer-out's orders).
template <class LineAt>
std::vector<int> CategoryView(int count, std::optional<LineOrder> order, LineAt itemNumOf)
{
    // An empty optional also compares unequal to Category, so a template without a marker and a
    // marker with some other order both end here with the lines as entered.
    if (order != LineOrder::Category)
        return DocumentOrder(count);
    std::vector<LineSortKey> keys;
    keys.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const int itemNum = itemNumOf(i);
        const auto item = params::FindPosItemByNum(itemNum);
        // A line whose item is not found gets an empty category, which sorts ahead of all others.
        // The second key stays empty, so within a category the item number decides.
        keys.push_back({Gbk(item ? item->ItemCategoryCode : std::string()), std::string(), itemNum});
    }
    return SortedLinePositions(keys);
}

} // namespace

// The sequence of the entries is a priority, since FindSortMarker returns the first entry it finds
// in the template. Entries mapped to Document are not idle: they end the search. A template
// holding both "SortItemCode" and "SortLastSupplier" keeps the document order, because
// "SortItemCode" stands earlier. Moving an entry can therefore change how existing templates
// print.
const std::vector<SortMarker> &TransferOutSortMarkers()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<SortMarker> markers = {
        {"ItemCategory", LineOrder::Category},
        {"SortCategory", LineOrder::Category},
        {"SortTopCategory", LineOrder::TopCategory},
        {"SortItemStorePlace", LineOrder::StorePlace},
        {"SortItemStorePlaceName", LineOrder::Document},
        {"SortItemCategoryPlace", LineOrder::Document},
        {"SortItemCode", LineOrder::Document},
        {"SortItemCategoryName", LineOrder::Document},
        {"SortUseUnit", LineOrder::Document},
        {"SortLastSupplier", LineOrder::LastSupplier},
    };
    return markers;
}

const std::vector<SortMarker> &WholesaleSortMarkers()
{
    // "SortItemStorePlace" means document order here, though it sorts by store place on the
    // transfer-out form. CategoryView acts on Category alone, so giving an entry here another
    // order would have no effect unless that function learns it too.
    static const std::vector<SortMarker> markers = {
        {"SortCategory", LineOrder::Category},
        {"SortItemCategoryName", LineOrder::Document},
        {"SortItemCode", LineOrder::Document},
        {"SortUseUnit", LineOrder::Document},
        {"SortItemStorePlace", LineOrder::Document},
        {"SortItemCategoryPlace", LineOrder::Document},
    };
    return markers;
}

const std::vector<SortMarker> &ProcessingInSortMarkers()
{
    // Both forms share one list, so a change to the wholesale markers also changes the
    // processing-in form.
    return WholesaleSortMarkers();
}

// Answers nothing when no marker is present, which is different from a marker that asks for
// document order, although the Fill methods here treat the two alike.
std::optional<LineOrder> FindSortMarker(const ReportTemplate &report, const std::vector<SortMarker> &markers)
{
    // All texts are gathered first because the priority runs over the markers and not over the
    // position in the template; stopping at the first text that holds some marker would let the
    // layout decide.
    std::vector<const std::string *> texts;
    for (const Band *band : {&report.title, &report.pageHeader})
        CollectTexts(*band, texts);
    for (const DataBand &data : report.masters)
        CollectTexts(data, texts);
    for (const Band *band : {&report.summary, &report.pageFooter})
        CollectTexts(*band, texts);
    // Markers form the outer loop: an earlier marker in the page footer wins over a later marker
    // in the title.
    for (const SortMarker &marker : markers)
        for (const std::string *text : texts)
            if (HoldsLine(*text, marker.text))
                return marker.order;
    return std::nullopt;
}

std::vector<int> SortedLinePositions(const std::vector<LineSortKey> &keys)
{
    // The result lists document indexes in print order and does not move the keys. Take the keys
    // ("02", item 7), ("01", item 9) and ("01", item 3) with empty second parts: the answer is 2,
    // 1, 0, so the first printed row is the third line of the document.
    std::vector<int> positions = DocumentOrder(static_cast<int>(keys.size()));
    // Stable, so two lines of the same item with equal keys keep the sequence in which they were
    // entered.
    std::stable_sort(positions.begin(), positions.end(), [&keys](int a, int b) {
        const LineSortKey &x = keys[static_cast<std::size_t>(a)];
        const LineSortKey &y = keys[static_cast<std::size_t>(b)];
        // std::string compares its bytes as unsigned characters: the GBK byte order
        if (const int first = x.first.compare(y.first); first != 0)
            return first < 0;
        if (const int second = x.second.compare(y.second); second != 0)
            return second < 0;
        // The item number is compared as a number, so 9 comes before 10, unlike the two text keys,
        // where "10" would come before "9".
        return x.itemNum < y.itemNum;
    });
    return positions;
}

// --- the logistics forms' base ---------------------------------------------------------------

OrderReportForm::OrderReportForm(std::string kind, const char *headerSet, const char *lineSet, int lineCount)
    : PrintForm(std::move(kind))
    , m_view(DocumentOrder(lineCount))
    , m_header(headerSet, [] { return 1; })
    , m_lines(lineSet, [this] { return static_cast<int>(m_view.size()); })
{
    // The header set always has one row, while the line set counts m_view each time it is asked,
    // so it follows a view replaced by Fill. Its counter captures this, which means a copied or
    // moved form would still count the rows of the old object.
    AddDataSet(m_header);
    AddDataSet(m_lines);
}

// --- transfer-out order ----------------------------------------------------------------------

TransferOutOrderReportForm::TransferOutOrderReportForm(const model::TTransferOutOrder &order)
    : OrderReportForm(kind::TransferOutOrder, "frxsrdtstOutOrder", "frxsrdtstOutOrderDetail",
                      LineCount(order.PeekOutOrderDetailArray()))
    , m_order(order)
{
    // The local is a reference, so capturing it by reference binds the getters to the caller's
    // order and not to something that ends with the constructor.
    const model::TTransferOutOrder &o = m_order;
    // The row is ignored because the header set has a single row. The explicit return type
    // matters: without it the lambda would copy the whole order on each read.
    auto header = [&o](int) -> const model::TTransferOutOrder & { return o; };
    using O = model::TTransferOutOrder;
    // The print count shown is the number of the copy being printed: a stored count of 2 prints as
    // 3. It is widened before the addition, so the sum cannot overflow, and the order's own
    // counter is left as it is.
    m_header.Listed("OutOrderFid", Member(header, &O::OutOrderFid))
        .Listed("OutOrderOperator", Member(header, &O::OutOrderOperator))
        .Listed("OutOrderMemo", Member(header, &O::OutOrderMemo))
        .Listed("OutOrderCreator", Member(header, &O::OutOrderCreator))
        .Listed("OutOrderAuditor", Member(header, &O::OutOrderAuditor))
        .Listed("RequestOrderFids", Member(header, &O::RequestOrderFids))
        .Listed("Branch", [&o](int) { return V(DocumentBranchName(o.SystemBookCode, o.BranchNum)); })
        .Listed("OutBranch", [&o](int) {
            // An order without a book code of its own for the out branch is taken to stay within
            // the book of the order, so the name is looked up there.
            return V(DocumentBranchName(o.OutSystemBookCode.empty() ? o.SystemBookCode : o.OutSystemBookCode,
                                        o.OutBranchNum));
        })
        .Listed("Storehouse", [&o](int) { return V(StorehouseNameOrEmpty(o.StorehouseNum)); })
        .Listed("OutOrderDate", [&o](int) { return DateTimeOrEmpty(o.OutOrderDate); })
        .Listed("OutOrderStateCode", [&o](int) { return StateCode(o.PeekOutOrderState()); })
        .Listed("OutOrderStateName", [&o](int) { return StateName(o.PeekOutOrderState()); })
        .Unlisted("OutOrderTransferFlag", Member(header, &O::OutOrderTransferFlag))
        .Listed("BranchNum", Member(header, &O::BranchNum))
        .Listed("OutBranchNum", Member(header, &O::OutBranchNum))
        .Listed("OutOrderCreateTime", Member(header, &O::OutOrderCreateTime))
        .Listed("OutOrderAuditTime", Member(header, &O::OutOrderAuditTime))
        .Listed("OutOrderPrintCount",
                [&o](int) { return V(static_cast<std::int64_t>(o.OutOrderPrintCount) + 1); });
    // Finds the branch of BranchNum, not the out branch. An unknown branch leaves the contact
    // fields empty.
    auto branchField = [&o](std::string model::TBranch::*field) {
        return [&o, field](int) {
            const model::TBranch *branch = FindDocumentBranch(o.SystemBookCode, o.BranchNum);
            return branch ? V((*branch).*field) : V();
        };
    };
    m_header.Listed("BranchLinkMan", branchField(&model::TBranch::BranchLinkMan))
        .Listed("BranchPhone", branchField(&model::TBranch::BranchPhone))
        .Listed("BranchAddr", branchField(&model::TBranch::BranchAddr))
        .Listed("BranchPostcode", branchField(&model::TBranch::BranchPostcode))
        .Listed("PricePrivilege", [](int) { return V(HoldsCostPriceRight()); });

    // Every line getter below reaches its line through this accessor, and so through the sorted
    // view. Reading the detail array directly with a row number would mix fields of different
    // lines once the view is sorted.
    auto line = [this](int row) -> const model::TOutOrderDetail & { return Line(row); };
    // Resolves the item together with its variant, for the fields that depend on the matrix
    // number; the plain item lookup below ignores the variant.
    auto lineItem = [line](int row) {
        const model::TOutOrderDetail &l = line(row);
        return FindLineItem(l.ItemNum, l.OutOrderDetailItemMatrixNum);
    };
    auto item = [line](int row) { return params::FindPosItemByNum(line(row).ItemNum); };
    // A line with a policy number is marked as a special price in front of its name: "苹果" with a
    // policy prints as "【特价】苹果", without one as "苹果".
    auto itemName = [line](int row) {
        const model::TOutOrderDetail &l = line(row);
        return (l.OutOrderDetailPolicyNo.empty() ? std::string() : std::string("【特价】")) + l.OutOrderDetailItemName;
    };
    using D = model::TOutOrderDetail;
    // These values come from the line as saved with the order, so a reprint shows the names and
    // prices of that time even if the item has changed since.
    m_lines.Listed("OutOrderFid", Member(line, &D::OutOrderFid))
        .Listed("OutOrderDetailNum", Member(line, &D::OutOrderDetailNum))
        .Listed("OutOrderDetailItemCode", Member(line, &D::OutOrderDetailItemCode))
        .Listed("OutOrderDetailItemSpec", Member(line, &D::OutOrderDetailItemSpec))
        .Listed("OutOrderDetailItemUnit", Member(line, &D::OutOrderDetailItemUnit))
        .Listed("OutOrderDetailItemAssistUnit", Member(line, &D::OutOrderDetailItemAssistUnit))
        .Listed("OutOrderDetailQty", Member(line, &D::OutOrderDetailQty))
        .Listed("OutOrderDetailInventoryQty", Member(line, &D::OutOrderDetailInventoryQty))
        .Listed("OutOrderDetailAssistQty", Member(line, &D::OutOrderDetailAssistQty))
        .Listed("OutOrderDetailInventoryAssistQty", Member(line, &D::OutOrderDetailInventoryAssistQty))
        .Listed("OutOrderDetailCost", Member(line, &D::OutOrderDetailCost))
        .Listed("OutOrderDetailSubtotal", Member(line, &D::OutOrderDetailSubtotal))
        .Listed("OutOrderDetailPrice", Member(line, &D::OutOrderDetailPrice))
        .Listed("OutOrderDetailSaleSubtotal", Member(line, &D::OutOrderDetailSaleSubtotal))
        .Unlisted("OutOrderDetailTaxRate", Member(line, &D::OutOrderDetailTaxRate))
        .Listed("OutOrderDetailMemo", Member(line, &D::OutOrderDetailMemo))
        .Listed("OutOrderDetailUseUnit", Member(line, &D::OutOrderDetailUseUnit))
        .Listed("OutOrderDetailUseQty", Member(line, &D::OutOrderDetailUseQty))
        .Listed("OutOrderDetailUsePrice", Member(line, &D::OutOrderDetailUsePrice))
        .Listed("OutOrderDetailUseRate", Member(line, &D::OutOrderDetailUseRate))
        .Listed("OutOrderDetailPeriod", Member(line, &D::OutOrderDetailPeriod))
        .Listed("OutOrderDetailLotNumber", Member(line, &D::OutOrderDetailLotNumber))
        .Listed("OutOrderDetailPresentUseUnit", Member(line, &D::OutOrderDetailPresentUseUnit))
        .Listed("OutOrderDetailPresentUseQty", Member(line, &D::OutOrderDetailPresentUseQty))
        .Listed("OutOrderDetailTare", Member(line, &D::OutOrderDetailTare))
        .Listed("OutOrderDetailPolicyNo", Member(line, &D::OutOrderDetailPolicyNo))
        .Listed("OutOrderDetailStdPrice", Member(line, &D::OutOrderDetailStdPrice));
    // Unlike the fields above, these are read from the item as it is now, and are empty when the
    // item cannot be found.
    auto itemText = [item](auto model::TPosItem::*field) {
        return [item, field](int row) {
            const auto found = item(row);
            return found ? V(std::string((*found).*field)) : V();
        };
    };
    auto itemNumber = [item](double model::TPosItem::*field) {
        return [item, field](int row) {
            const auto found = item(row);
            return found ? V((*found).*field) : V();
        };
    };
    m_lines.Listed("PosItemName", itemText(&model::TPosItem::ItemName))
        .Listed("ItemRegularPrice", itemNumber(&model::TPosItem::ItemRegularPrice))
        .Listed("ItemCategory", itemText(&model::TPosItem::ItemCategory))
        .Listed("ItemCategoryCode", itemText(&model::TPosItem::ItemCategoryCode))
        .Listed("ItemEnName", itemText(&model::TPosItem::ItemEnName))
        .Listed("ItemStorePlace", itemText(&model::TPosItem::ItemStorePlace))
        .Listed("ItemPlace", itemText(&model::TPosItem::ItemPlace))
        .Listed("ItemBrand", itemText(&model::TPosItem::ItemBrand))
        .Listed("ItemWholesalePrice", itemNumber(&model::TPosItem::ItemWholesalePrice))
        .Listed("ItemLevel2Wholesale", itemNumber(&model::TPosItem::ItemLevel2Wholesale))
        .Listed("ItemLevel3Wholesale", itemNumber(&model::TPosItem::ItemLevel3Wholesale))
        .Listed("ItemLevel4Wholesale", itemNumber(&model::TPosItem::ItemLevel4Wholesale));
    AddVariantFields(m_lines, lineItem, true);
    // Builds one getter per price level for the out branch. The level is captured by value because
    // each getter outlives this call.
    auto outBranchPrice = [&o, item](int level) {
        return [&o, item, level](int row) {
            const auto found = item(row);
            // A missing item gives 0.0 here, not an empty value as in the other item fields, so
            // the column stays numeric for templates that calculate with it.
            if (!found)
                return V(0.0);
            return V(params::GetItemLevelPriceAtBranch(DocumentBook(o.SystemBookCode), o.OutBranchNum, *found, 0,
                                                       false, level));
        };
    };
    m_lines.Listed("OutOrderDetailItemName", [itemName](int row) { return V(itemName(row)); })
        .Listed("ItemNum",
                [itemName, lineItem](int row) {
                    // Despite its name, this field answers a name. When both the item and its
                    // variant are found it is the item's current name combined with the variant;
                    // in every other case it is the line's own name with the policy prefix where
                    // one applies.
                    const LineItem found = lineItem(row);
                    if (found.variant && found.item)
                        return V(NameWithVariant(found.item->ItemName, found.variant.get()));
                    return V(itemName(row));
                })
        .Unlisted("OutOrderDetailInvalidDate", [line](int row) { return DateTimeOrEmpty(line(row).OutOrderDetailInvalidDate); })
        .Listed("OutOrderDetailProducingDate",
                [line](int row) { return V(DayTextOrEmpty(line(row).OutOrderDetailProducingDate)); })
        .Listed("InBranchSalePrice", Member(line, &D::OutOrderDetailSalePrice))
        .Listed("OutBranchSalePrice", outBranchPrice(1))
        .Listed("OutBranchSaleLevel2Price", outBranchPrice(2))
        .Listed("ItemTopCategory", [this, item](int row) { return V(TopCategoryName(item(row).get())); })
        .Listed("OutOrderDetailQtyEx",
                [line, item](int row) {
                    // The quantity text needs the item, so without one the field is empty while
                    // the plain OutOrderDetailQty still prints.
                    const auto found = item(row);
                    return found ? V(params::FormatQuantityInUnits(*found, line(row).OutOrderDetailQty)) : V();
                })
        .Listed("PolicyPromotionInfo",
                [&o, line](int row) { return V(params::FindPolicySpecialPriceText(line(row).ItemNum, o.BranchNum)); })
        .Listed("LastSupplierName",
                [line](int row) {
                    // Fill uses the same replacement text as its sort key, so lines without a
                    // supplier stand together under the label that is printed for them. Change
                    // both places together.
                    const std::string &name = line(row).LastSupplierName;
                    return V(name.empty() ? std::string(kUnknownSupplierText) : name);
                })
        .ListedEmpty("ItemMatrixNum");
}

const model::TOutOrderDetail &TransferOutOrderReportForm::Line(int row) const
{
    // Position turns the printed row into an index of the detail array. Nothing is checked for
    // null here, so the row has to be one that the line set counts.
    return *(*m_order.PeekOutOrderDetailArray())[Position(row)];
}

// Gives the sort key for the top-category order. It is empty without an item or when no top
// category is found, and such lines then sort first.
std::string TransferOutOrderReportForm::TopCategoryCode(const model::TPosItem *item)
{
    if (!item)
        return {};
    // The category list is fetched on first use and kept for the life of the form, shared with
    // TopCategoryName. Sorting and printing thus work from the same list, and a category changed
    // in between does not show on this form.
    if (!m_categories)
        m_categories = params::ShareItems(params::GetPosItemCategories());
    const auto top = params::FindTopItemCategory(*m_categories, item->ItemCategoryCode);
    return top ? top->PosItemCategoryCode : std::string();
}

// Gives the printed counterpart of the code used for sorting. A template that does not ask for the
// top category causes no fetch of the list through this path.
std::string TransferOutOrderReportForm::TopCategoryName(const model::TPosItem *item)
{
    if (!item)
        return {};
    if (!m_categories)
        m_categories = params::ShareItems(params::GetPosItemCategories());
    const auto top = params::FindTopItemCategory(*m_categories, item->ItemCategoryCode);
    return top ? top->PosItemCategoryName : std::string();
}

void TransferOutOrderReportForm::Fill()
{
    // The name is a report variable on this form, while the wholesale and processing-in forms
    // offer it as a header field.
    Variables().Set("AppUserName", V(PrintingUserName()));
    const model::TOutOrderDetailArray *lines = m_order.PeekOutOrderDetailArray();
    const int count = LineCount(lines);
    // Reset before the marker is looked for, so that filling again after loading a template
    // without a marker does not keep an earlier sort, and so that the early return below leaves a
    // complete view.
    m_view = DocumentOrder(count);
    const std::optional<LineOrder> order = FindSortMarker(GetReport().Template(), TransferOutSortMarkers());
    if (!order || *order == LineOrder::Document)
        return;
    std::vector<LineSortKey> keys;
    keys.reserve(static_cast<std::size_t>(count));
    // Walks the document's own indexes and not Line(), because the view is what is being built.
    // There must be one key for each line, in document order, since the sorted positions are
    // indexes into this list.
    for (int i = 0; i < count; ++i) {
        const model::TOutOrderDetail &line = *(*lines)[i];
        const auto item = params::FindPosItemByNum(line.ItemNum);
        const std::string category = item ? item->ItemCategoryCode : std::string();
        LineSortKey key;
        key.itemNum = line.ItemNum;
        // Each order fills only the keys it needs; those left empty compare equal, and the item
        // number then decides.
        switch (*order) {
        case LineOrder::Category:
            key.first = Gbk(category);
            break;
        case LineOrder::TopCategory:
            // Groups by top category first and by the item's own category inside it. Lines with
            // the pairs ("01", "0102"), ("02", "0201") and ("01", "0101") print in the order 2, 0,
            // 1.
            key.first = Gbk(TopCategoryCode(item.get()));
            key.second = Gbk(category);
            break;
        case LineOrder::StorePlace:
            // An unknown item and an item without a place share the empty key, so both come first,
            // ordered by item number.
            key.first = Gbk(item ? item->ItemStorePlace : std::string());
            break;
        case LineOrder::LastSupplier:
            key.first = Gbk(line.LastSupplierName.empty() ? std::string(kUnknownSupplierText) : line.LastSupplierName);
            break;
        case LineOrder::Document:
            break;
        }
        keys.push_back(std::move(key));
    }
    m_view = SortedLinePositions(keys);
}

std::string TransferOutOrderReportForm::BuiltInTemplateText() const
{
    return ResourceText(":/reports/documents/TransferOutOrder.xml");
}

// --- wholesale order -------------------------------------------------------------------------

WholesaleOrderReportForm::WholesaleOrderReportForm(const model::TWholesaleOrder &order, ClientLookup clients)
    : OrderReportForm(kind::WholesaleOrder, "frxdsWholesale", "frxdsDetail",
                      LineCount(order.PeekWholesaleOrderDetailArray()))
    , m_order(order)
    , m_clients(std::move(clients))
{
    // A caller may pass its own client lookup; an empty one falls back to the shared lookup, so
    // m_clients can be called without a test afterwards.
    if (!m_clients)
        m_clients = [](const std::string &bookCode, const std::string &clientFid) {
            return params::FindPosClientByNum(bookCode, clientFid);
        };
    const model::TWholesaleOrder &o = m_order;
    auto header = [&o](int) -> const model::TWholesaleOrder & { return o; };
    using O = model::TWholesaleOrder;
    // The print count is raised by one for the copy being printed, as on the transfer-out form,
    // without touching the order.
    m_header.Listed("AppUserName", [](int) { return V(PrintingUserName()); })
        .Listed("OrderFid", Member(header, &O::WholesaleOrderFid))
        .Listed("OrderBookFid", Member(header, &O::WholesaleBookFid))
        .Listed("Branch", [&o](int) { return V(BranchNumberAndName(o.SystemBookCode, o.BranchNum)); })
        .Listed("Storehouse", [&o](int) { return V(params::GetStorehouseName(o.StorehouseNum)); })
        .Listed("OrderDate", Member(header, &O::WholesaleOrderDate))
        .Listed("OrderPaymentDate", Member(header, &O::WholesaleOrderPaymentDate))
        .Listed("OrderOperator", Member(header, &O::WholesaleOrderSeller))
        .Listed("OrderStateCode", [&o](int) { return StateCode(o.PeekWholesaleOrderState()); })
        .Listed("OrderStateName", [&o](int) { return StateName(o.PeekWholesaleOrderState()); })
        .Listed("OrderMemo", Member(header, &O::WholesaleOrderMemo))
        .Listed("OrderCreator", Member(header, &O::WholesaleOrderCreator))
        .Listed("OrderAuditor", Member(header, &O::WholesaleOrderAuditor))
        .Listed("Client", Member(header, &O::ClientName))
        .Listed("WholesaleOrderPayType", Member(header, &O::WholesaleOrderPayType))
        .Listed("WholesaleOrderPayMoney", Member(header, &O::WholesaleOrderPayMoney))
        .Listed("WholesaleOrderPayDiscount", Member(header, &O::WholesaleOrderPayDiscount))
        .Listed("WholesaleOrderPrintCount",
                [&o](int) { return V(static_cast<std::int64_t>(o.WholesaleOrderPrintCount) + 1); });
    using C = model::TPosClient;
    // Pairs a template field with the client member of the same name; a further text member needs
    // just one more entry here.
    static const std::pair<const char *, std::string C::*> clientFields[] = {
        {"ClientAddr01", &C::ClientAddr01},     {"ClientAddr02", &C::ClientAddr02}, {"ClientPhone", &C::ClientPhone},
        {"ClientFax", &C::ClientFax},           {"ClientMobile", &C::ClientMobile}, {"ClientShipAddr", &C::ClientShipAddr},
        {"ClientZip", &C::ClientZip},           {"ClientNoteInfo", &C::ClientNoteInfo},
        {"ClientAcctNo", &C::ClientAcctNo},
    };
    // The init capture copies the member pointer into the getter. Plain capture of a structured
    // binding is not allowed before C++20, and capturing it by reference would tie the getter to a
    // loop variable.
    for (const auto &[name, field] : clientFields)
        m_header.Listed(name, [this, field = field](int) {
            // The client is looked up only when a template reads one of these fields; without a
            // client they are empty. The "Client" field above is separate: it prints the name
            // saved in the order.
            const model::TPosClient *client = Client();
            return client ? V((*client).*field) : V();
        });

    auto line = [this](int row) -> const model::TWholesaleOrderDetail & { return Line(row); };
    auto lineItem = [line](int row) {
        const model::TWholesaleOrderDetail &l = line(row);
        return FindLineItem(l.ItemNum, l.OrderDetailItemMatrixNum);
    };
    // Looks the item up by number alone, for quantity texts and prices; variant fields use
    // lineItem instead.
    auto item = [line](int row) { return params::FindPosItemByNum(line(row).ItemNum); };
    using D = model::TWholesaleOrderDetail;
    m_lines.Unlisted("OrderFid", Member(line, &D::WholesaleOrderFid))
        .Listed("DetailNum", Member(line, &D::OrderDetailNum))
        .Listed("DetailItemName", Member(line, &D::OrderDetailItemName))
        .Listed("DetailItemSpec", Member(line, &D::OrderDetailItemSpec))
        .Listed("DetailItemUnit", Member(line, &D::OrderDetailItemUnit))
        .Listed("DetailQty", Member(line, &D::OrderDetailQty))
        .Listed("DetailAssistQty", Member(line, &D::OrderDetailAssistQty))
        .Listed("DetailPresentQty", Member(line, &D::OrderDetailPresentQty))
        .Listed("DetailAssistPresentQty", Member(line, &D::OrderDetailAssistPresentQty))
        .Listed("DetailPrice", Member(line, &D::OrderDetailPrice))
        .Listed("DetailMoney", Member(line, &D::OrderDetailMoney))
        .Listed("DetailCost", Member(line, &D::OrderDetailCost))
        .Listed("DetailMemo", Member(line, &D::OrderDetailMemo))
        .Listed("DetailLotNum", Member(line, &D::OrderDetailLotNumber))
        .Listed("OrderDetailUseRate", Member(line, &D::OrderDetailUseRate))
        .Listed("OrderDetailUseQty", Member(line, &D::OrderDetailUseQty))
        .Listed("OrderDetailUsePrice", Member(line, &D::OrderDetailUsePrice))
        .Listed("OrderDetailUseUnit", Member(line, &D::OrderDetailUseUnit))
        .Listed("OrderDetailInventoryQty", Member(line, &D::OrderDetailInventoryQty))
        .Listed("OrderDetailSalePrice", Member(line, &D::OrderDetailSalePrice))
        .Listed("OrderDetailPeriod", Member(line, &D::OrderDetailPeriod))
        .Listed("OrderDetailPresentUnit", Member(line, &D::OrderDetailPresentUnit))
        .Listed("OrderDetailPresentUseQty", Member(line, &D::OrderDetailPresentUseQty))
        .Listed("ItemNum",
                [line, lineItem](int row) {
                    // Answers the name saved on the line, extended by the variant, and not a
                    // number. The transfer-out form takes the item's current name in the same
                    // place.
                    return V(NameWithVariant(line(row).OrderDetailItemName, lineItem(row).variant.get()));
                })
        .Listed("DetailProductingDate", [line](int row) { return V(DayTextOrEmpty(line(row).OrderDetailProductingDate)); })
        .Listed("DetailQtyEx",
                [line, item](int row) {
                    const auto found = item(row);
                    return found ? V(params::FormatQuantityInUnits(*found, line(row).OrderDetailQty)) : V();
                })
        .Listed("OrderDetailInventoryQtyEx", [line, item](int row) {
            const auto found = item(row);
            // The inventory quantity is multiplied by the use rate before it is split into units:
            // a quantity of 3 at a rate of 12 is formatted as 36.
            const model::TWholesaleOrderDetail &l = line(row);
            return found ? V(params::FormatQuantityInUnits(*found, l.OrderDetailInventoryQty * l.OrderDetailUseRate)) : V();
        });
    // The flag makes the level prices, wholesale prices and store place listed fields on this
    // form.
    AddItemPrices(m_lines, item, true);
    AddVariantFields(m_lines, lineItem, true);
    m_lines.ListedEmpty("DetailItemCode");
}

const model::TWholesaleOrderDetail &WholesaleOrderReportForm::Line(int row) const
{
    // As on the transfer-out form, the row passes through the view first and must lie within the
    // counted lines.
    return *(*m_order.PeekWholesaleOrderDetailArray())[Position(row)];
}

const model::TPosClient *WholesaleOrderReportForm::Client()
{
    // The outer value records that the lookup has been made, the inner pointer what it found. A
    // client that is not found is stored as null, so the nine client fields do not repeat a failed
    // lookup. An order without a client id stores null without calling the lookup at all. The
    // pointer returned stays owned by the form.
    if (!m_client)
        m_client = m_order.ClientFid.empty() ? nullptr : m_clients(DocumentBook(m_order.SystemBookCode), m_order.ClientFid);
    return m_client->get();
}

void WholesaleOrderReportForm::Fill()
{
    // The template must already be loaded, since its texts decide the order. The number accessor
    // is called only for indexes below the line count and only when sorting by category, so other
    // templates cost no item lookups here.
    const model::TWholesaleOrderDetailArray *lines = m_order.PeekWholesaleOrderDetailArray();
    m_view = CategoryView(LineCount(lines), FindSortMarker(GetReport().Template(), WholesaleSortMarkers()),
                          [lines](int i) { return (*lines)[i]->ItemNum; });
}

std::string WholesaleOrderReportForm::BuiltInTemplateText() const
{
    return ResourceText(":/reports/documents/WholesaleOrder.xml");
}

// --- processing-in order ---------------------------------------------------------------------

ProcessingInOrderReportForm::ProcessingInOrderReportForm(const model::TProcessingInOrder &order)
    : OrderReportForm(kind::ProcessingInOrder, "frxdsProcessingIn", "frxdsDetail",
                      LineCount(order.PeekProcessingInOrderDetailArray()))
    , m_order(order)
{
    const model::TProcessingInOrder &o = m_order;
    auto header = [&o](int) -> const model::TProcessingInOrder & { return o; };
    using O = model::TProcessingInOrder;
    // The order date is offered under two names with the same value, so templates using either one
    // print it.
    m_header.Unlisted("AppUserName", [](int) { return V(PrintingUserName()); })
        .Listed("OrderFid", Member(header, &O::ProcessingInOrderFid))
        .Listed("Branch", [&o](int) { return V(BranchNumberAndName(o.SystemBookCode, o.BranchNum)); })
        .Listed("Storehouse", [&o](int) { return V(params::GetStorehouseName(o.StorehouseNum)); })
        .Listed("OrderDate", Member(header, &O::ProcessingInOrderDate))
        .Listed("ProcessingInOrderDate", Member(header, &O::ProcessingInOrderDate))
        .Listed("OrderOperator", Member(header, &O::ProcessingInOrderOperator))
        .Listed("OrderMemo", Member(header, &O::ProcessingInOrderMemo))
        .Listed("OrderCreator", Member(header, &O::ProcessingInOrderCreator))
        .Listed("OrderAuditor", Member(header, &O::ProcessingInOrderAuditor))
        .Listed("OrderStateCode", [&o](int) { return StateCode(o.PeekProcessingInOrderState()); })
        .Listed("OrderStateName", [&o](int) { return StateName(o.PeekProcessingInOrderState()); })
        .ListedEmpty("OrderBookFid");

    // Goes through the view like the other two forms, so these getters also follow the order set
    // by Fill.
    auto line = [this](int row) -> const model::TProcessingInOrderDetail & { return Line(row); };
    auto item = [line](int row) { return params::FindPosItemByNum(line(row).ItemNum); };
    using D = model::TProcessingInOrderDetail;
    // Here ItemNum really is the item's number, unlike the wholesale and transfer-out forms, where
    // the field of that name answers a text. A template moved between the forms will print
    // something different.
    m_lines.Unlisted("OrderFid", Member(line, &D::ProcessingInOrderFid))
        .Listed("DetailNum", Member(line, &D::ProcessingInOrderDetailNum))
        .Listed("ItemNum", Member(line, &D::ItemNum))
        .Listed("DetailItemName", Member(line, &D::ProcessingInOrderDetailItemName))
        .Listed("DetailItemSpec", Member(line, &D::ProcessingInOrderDetailItemSpec))
        .Listed("DetailItemUnit", Member(line, &D::ProcessingInOrderDetailItemUnit))
        .Listed("DetailQty", Member(line, &D::ProcessingInOrderDetailQty))
        .Listed("DetailAssistQty", Member(line, &D::ProcessingInOrderDetailAssistQty))
        .Listed("DetailPrice", Member(line, &D::ProcessingInOrderDetailPrice))
        .Listed("DetailMoney", Member(line, &D::ProcessingInOrderDetailMoney))
        .Listed("DetailMemo", Member(line, &D::ProcessingInOrderDetailMemo))
        .Listed("DetailLotNum", Member(line, &D::ProcessingInOrderDetailLotNumber))
        .Listed("DetailProductingDate",
                [line](int row) { return V(DayTextOrEmpty(line(row).ProcessingInOrderDetailProducingDate)); })
        .Listed("OrderDetailUseRate", Member(line, &D::ProcessingInOrderDetailRate))
        .Listed("OrderDetailUseQty", Member(line, &D::ProcessingInOrderDetailUseQty))
        .Listed("OrderDetailUseUnit", Member(line, &D::ProcessingInOrderDetailUseUnit));
    // The level prices, wholesale prices and store place stay unlisted on this form; the remaining
    // shared fields are listed as on the wholesale form.
    AddItemPrices(m_lines, item, false);
    m_lines.ListedEmpty("DetailItemCode");
    // This form resolves its lines by item number only and has no variant lookup to pass, so the
    // variant fields are registered without one.
    AddEmptyVariantFields(m_lines);
}

const model::TProcessingInOrderDetail &ProcessingInOrderReportForm::Line(int row) const
{
    // The same path from printed row to document line as in the other forms, with the same need
    // for a row within the count.
    return *(*m_order.PeekProcessingInOrderDetailArray())[Position(row)];
}

void ProcessingInOrderReportForm::Fill()
{
    const model::TProcessingInOrderDetailArray *lines = m_order.PeekProcessingInOrderDetailArray();
    // Uses the processing-in marker list, and like the wholesale form sorts only for a category
    // marker.
    m_view = CategoryView(LineCount(lines), FindSortMarker(GetReport().Template(), ProcessingInSortMarkers()),
                          [lines](int i) { return (*lines)[i]->ItemNum; });
}

std::string ProcessingInOrderReportForm::BuiltInTemplateText() const
{
    return ResourceText(":/reports/documents/ProcessingInOrder.xml");
}

// --- the print entry -------------------------------------------------------------------------

bool PrintTransferOutOrder(const model::TTransferOutOrder &order,
                           std::unique_ptr<model::TReport> &reportTemplate,
                           const std::string &printerName,
                           int copies)
{
    // The form borrows the order and lives only for this call, so the report and its getters must
    // be finished with before returning.
    TransferOutOrderReportForm form(order);
    Report &report = form.GetReport();
    // A template handed in by the caller skips the choice. The pointer is an in-out parameter: the
    // first call may fill it, and passing it again for the next order prints that one with the
    // same template and without asking.
    if (reportTemplate) {
        report.LoadFromText(reportTemplate->ReportFile, form.Kind(), reportTemplate->ReportName);
        // Fill has to follow the load, because the sort marker is read from the loaded template;
        // in the reverse order the lines would be sorted by whatever template was there before.
        form.Fill();
        return PrintOnSystemPrinter(report, printerName, true, copies);
    }
    KindTemplate chosen;
    // Without a chosen template nothing is loaded or printed, and the caller's pointer stays
    // empty.
    if (!ChooseKindTemplate(kTransferOutOrderOverrideFile, form.Kind(), TemplateSelection::ChooseOrDefault, chosen))
        return false;
    std::string printMode;
    LoadChosenTemplate(report, chosen, form.Kind(), printMode);
    // The caller receives its own copy, independent of the chosen record. It is handed over before
    // printing, so the choice is kept even if the print then fails. A choice without a record
    // leaves the pointer empty, and the next call chooses again.
    if (chosen.record != nullptr)
        reportTemplate.reset(static_cast<model::TReport *>(chosen.record->Clone().release()));
    form.Fill();
    ReportEnvironment &env = Environment();
    // The brand dispatch is tried first and may be absent. When it does not take the report,
    // printing goes on to the system printer below, so a false answer here is not yet a failure.
    if (env.dispatch != nullptr && env.dispatch->PrintReportByBrand(printerName, report, printMode, false, false))
        return true;
    // without a printer the preview, which closes once the cashier prints from it
    return PrintOnSystemPrinter(report, printerName, !printerName.empty(), copies);
}

// --- the design entries ----------------------------------------------------------------------

int DesignTransferOutOrderReport(const model::TReport *)
{
    // The record is left unnamed because the answer does not depend on it; a null record is
    // therefore accepted, here and in the two entries below.
    return RefuseDocumentDesign();
}

int DesignWholesaleOrderReport(const model::TReport *)
{
    return RefuseDocumentDesign();
}

int DesignProcessingInOrderReport(const model::TReport *)
{
    return RefuseDocumentDesign();
}

} // namespace reports
