// The order-line labels: a cup sticker for a drink, a label for a weighed line. After payment
// one label prints per whole unit of every counted line whose item asks for a label, numbered
// "<total>-<running number>"; the sale screen prints the label of one line directly. Each
// label prints from a copy of its line, so the order and what is stored and uploaded keep
// their own values. The label printer is the LabelWinName of the receipt printer section.
#pragma once

#include "core/TDateTime.h"
#include "model/sales.h"
#include "reports/engine/DataSet.h"
#include "reports/templates/PrintForm.h"

#include <memory>
#include <string>

namespace model {
class TReport;
}

namespace reports {

class IReceiptLookups;

inline constexpr const char *kOrderLabelFile = "report/PosOrderDetail.fr3";

//! What a label shows of the till: its tenant and branch, and the print date.
struct OrderLabelContext
{
    std::string BookCode;
    int BranchNum = 0;
    core::TDateTime PrintDate;
};

//! The label print form: one line (its own copy) and the data set frxsrdtstOrderDetail of one
//! row. The built-in label draws "称重条码" as EAN-13 when it is 13 digits, else as Code 128.
class TFrmRptPosOrderDetail final : public PrintForm
{
public:
    TFrmRptPosOrderDetail(const model::TPosOrderDetail &line,
                          IReceiptLookups &lookups,
                          OrderLabelContext context);

    const model::TPosOrderDetail &Line() const { return *m_line; }
    IReportDataSet &DataSet() { return m_set; }

    //! The print date of the built-in label (Var_PrintDate).
    void Fill() override;

protected:
    std::string BuiltInTemplateText() const override;
    void BeforeObjectPrint(const std::string &name, PrintObject &object) override;

private:
    std::unique_ptr<model::TPosOrderDetail> m_line;
    OrderLabelContext m_context;
    FieldDataSet m_set;
};

//! The labels of a paid order: nothing without a label printer or with PaymentPrintLabel off.
//! Lines of items with ItemPrintLabelFlag count with their amount truncated to a whole number
//! (cancelled lines too); lines below one unit (returns among them) print none. Each label
//! prints as PrintLineLabel does, its template settled for that label; the order's lines keep
//! the tag ("total-running") and the order's external number of their last label. Printing
//! errors reach the caller.
void PrintOrderLabels(model::TPosOrder &order);

//! The label of one line, `copies` times: nothing without a line, without a label printer or
//! while the branch's switch turns the kind off; the template is settled on every call. A
//! brand label printer takes the copies itself, else the label prints on the system printer of
//! that name. Printing errors reach the caller.
void PrintLineLabel(const model::TPosOrderDetail *line, int copies);

//! The label's design entry for a record (or a new one): the till has no designer, so the
//! report environment's prompt says so and no record is changed; answers 0.
int DesignLabelTemplate(const model::TReport *record);

} // namespace reports
