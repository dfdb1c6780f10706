// The report forms of the till's documents: the other cash income or expense ("其他收支报表"),
// the stock-check order ("POS盘点单报表"), the stock adjustment (loss) order ("POS报损单报表",
// designed only) and the paid-membership receipts of issue, renewal and refund. Each answers
// its document through data sets whose names are the fixed interface of the tenants'
// templates (docs/report-templates.md lists them); a form borrows the caller's document and
// never changes it.
#pragma once

#include "model/cards.h"
#include "model/logistics.h"
#include "model/reports.h"
#include "model/sales.h"
#include "reports/documents/DocumentFields.h"
#include "reports/templates/PrintForm.h"

#include <string>
#include <vector>

namespace reports {

class OtherInoutReportForm final : public PrintForm
{
public:
    explicit OtherInoutReportForm(const model::TOtherInout &document);

    IReportDataSet &DataSet() { return m_document; }
    //! "Var_Total_Money" and "Var_Print_Man".
    void Fill() override;

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TOtherInout &m_source;
    DocumentDataSet m_document;
};

class CheckOrderReportForm final : public PrintForm
{
public:
    explicit CheckOrderReportForm(const model::TCheckOrder &order);

    IReportDataSet &Header() { return m_header; }
    IReportDataSet &Lines() { return m_lines; }

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TCheckOrderDetail &Line(int row) const;

    const model::TCheckOrder &m_order;
    DocumentDataSet m_header;
    DocumentDataSet m_lines;
};

class AdjustmentOrderReportForm final : public PrintForm
{
public:
    explicit AdjustmentOrderReportForm(const model::TAdjustmentOrder &order);

    IReportDataSet &Header() { return m_header; }
    IReportDataSet &Lines() { return m_lines; }

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TAdjustmentOrderDetail &Line(int row) const;

    const model::TAdjustmentOrder &m_order;
    DocumentDataSet m_header;
    DocumentDataSet m_lines;
};

//! The paid-membership receipts: one log through "frxUserDataSet1", its Chinese names compared
//! exactly. One form per kind, each with its own built-in template.
class VipCardReportForm : public PrintForm
{
public:
    VipCardReportForm(std::string kind, const model::TVipCardUserLog &log);

    IReportDataSet &DataSet() { return m_user; }

private:
    const model::TVipCardUserLog &m_log;
    FieldDataSet m_user;
};

class VipCardIssueReportForm final : public VipCardReportForm
{
public:
    explicit VipCardIssueReportForm(const model::TVipCardUserLog &log);

protected:
    std::string BuiltInTemplateText() const override;
};

class VipCardRenewReportForm final : public VipCardReportForm
{
public:
    explicit VipCardRenewReportForm(const model::TVipCardUserLog &log);

protected:
    std::string BuiltInTemplateText() const override;
};

class VipCardRefundReportForm final : public VipCardReportForm
{
public:
    explicit VipCardRefundReportForm(const model::TVipCardUserLog &log);

protected:
    std::string BuiltInTemplateText() const override;
};

//! Prints a saved other income or expense on the receipt printer of PosConfig.xml; nothing
//! without a document or with the kind's switch off. True when it went to a printer.
bool PrintOtherInout(const model::TOtherInout *document);
//! Prints a stock-check order at once on the receipt printer of PosConfig.xml (no preview and
//! no print dialog: a stock check is never held up by one).
bool PrintCheckOrder(const model::TCheckOrder *order);
//! The renewal and refund receipts on the card printer of ICCardConfig.xml; the kind's switch
//! is asked on every print, and nothing prints without a log.
bool PrintVipCardRenew(const model::TVipCardUserLog *log);
bool PrintVipCardRefund(const model::TVipCardUserLog *log);

//! The design entries: the till has no report designer, so each says so, changes no record
//! and answers 0. The paid-membership entries answer 0 at once without a record.
int DesignOtherInoutReport(const model::TReport *record);
int DesignCheckOrderReport(const model::TReport *record);
int DesignAdjustmentOrderReport(const model::TReport *record);
int DesignVipCardIssueReport(const model::TReport *record);
int DesignVipCardRenewReport(const model::TReport *record);
int DesignVipCardRefundReport(const model::TReport *record);

} // namespace reports
