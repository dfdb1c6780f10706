// The report forms of the logistics documents: the transfer-out order ("调出单报表"), printed
// when a requisition becomes a transfer-out order, and the wholesale ("批发销售单报表") and
// processing-in ("加工入库单报表") orders, designed only. A template may reorder the lines by a
// sort marker: a line of one of its texts equal to a marker's name. The reordering is the
// report's own view of the lines; the caller's document keeps its order and its fields, and
// the print count shown is the stored one plus 1 (printing changes no business record).
#pragma once

#include "model/logistics.h"
#include "model/reports.h"
#include "model/sales.h"
#include "model/wholesale.h"
#include "reports/documents/DocumentFields.h"
#include "reports/engine/TemplateModel.h"
#include "reports/templates/PrintForm.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

inline constexpr const char *kTransferOutOrderOverrideFile = "report/TransferOutOrder.fr3";
inline constexpr const char *kUnknownSupplierText = "未知供应商";

//! How a sort marker orders the lines.
enum class LineOrder { Document, Category, TopCategory, StorePlace, LastSupplier };

struct SortMarker
{
    std::string_view text;
    LineOrder order;
};

//! The markers of each form in the order they are tried.
const std::vector<SortMarker> &TransferOutSortMarkers();
const std::vector<SortMarker> &WholesaleSortMarkers();
const std::vector<SortMarker> &ProcessingInSortMarkers();

//! The order of the first marker (in the markers' order) that a text of the template holds as
//! a line of its own; nothing when it holds none.
std::optional<LineOrder> FindSortMarker(const ReportTemplate &report, const std::vector<SortMarker> &markers);

//! A line's sort keys: two texts (compared by their GBK bytes) and the item number.
struct LineSortKey
{
    std::string first;
    std::string second;
    int itemNum = 0;
};
//! The positions of the lines in the keys' order; equal keys keep the document's order.
std::vector<int> SortedLinePositions(const std::vector<LineSortKey> &keys);

//! A logistics document's form: a one-row header set and a line set that walks the report's
//! view of the document's lines (the document's order until Fill applies a marker).
class OrderReportForm : public PrintForm
{
public:
    IReportDataSet &Header() { return m_header; }
    IReportDataSet &Lines() { return m_lines; }

protected:
    OrderReportForm(std::string kind, const char *headerSet, const char *lineSet, int lineCount);

    //! The document's position of the view's row.
    int Position(int row) const { return m_view[static_cast<std::size_t>(row)]; }

    std::vector<int> m_view;
    DocumentDataSet m_header;
    DocumentDataSet m_lines;
};

class TransferOutOrderReportForm final : public OrderReportForm
{
public:
    explicit TransferOutOrderReportForm(const model::TTransferOutOrder &order);

    //! Orders the view of the lines by the loaded template's marker; "AppUserName".
    void Fill() override;

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TOutOrderDetail &Line(int row) const;
    std::string TopCategoryCode(const model::TPosItem *item);
    std::string TopCategoryName(const model::TPosItem *item);

    const model::TTransferOutOrder &m_order;
    std::optional<std::vector<std::shared_ptr<const model::TPosItemCategory>>> m_categories;
};

class WholesaleOrderReportForm final : public OrderReportForm
{
public:
    //! The client of the order by tenant and client number; null when unknown.
    using ClientLookup =
        std::function<std::unique_ptr<model::TPosClient>(const std::string &bookCode, const std::string &clientFid)>;

    //! Unset lookup: the till's client look-up.
    explicit WholesaleOrderReportForm(const model::TWholesaleOrder &order, ClientLookup clients = {});

    //! Orders the view of the lines by the loaded template's marker.
    void Fill() override;

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TWholesaleOrderDetail &Line(int row) const;
    const model::TPosClient *Client();

    const model::TWholesaleOrder &m_order;
    ClientLookup m_clients;
    std::optional<std::unique_ptr<model::TPosClient>> m_client;
};

class ProcessingInOrderReportForm final : public OrderReportForm
{
public:
    explicit ProcessingInOrderReportForm(const model::TProcessingInOrder &order);

    //! Orders the view of the lines by the loaded template's marker.
    void Fill() override;

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TProcessingInOrderDetail &Line(int row) const;

    const model::TProcessingInOrder &m_order;
};

//! Prints a transfer-out order. A given template prints at once on the printer and copies
//! given. Otherwise the override file, else the kind's records (a copy of the record chosen is
//! handed back in `reportTemplate`, so that the caller's next print reuses it without asking),
//! else the built-in template; then the brand printers, the named printer at once, or without
//! a name the preview. True when it went to a printer.
bool PrintTransferOutOrder(const model::TTransferOutOrder &order,
                           std::unique_ptr<model::TReport> &reportTemplate,
                           const std::string &printerName,
                           int copies);

//! The design entries: the till has no report designer, so each says so, changes no record
//! and answers 0.
int DesignTransferOutOrderReport(const model::TReport *record);
int DesignWholesaleOrderReport(const model::TReport *record);
int DesignProcessingInOrderReport(const model::TReport *record);

} // namespace reports
