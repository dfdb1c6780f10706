// The base of every print form: its kind, its data sets, its built-in template (a compiled-in
// resource) and its hooks. A receipt, label, card or shift printout is one small class that
// declares its data sets, fills them and, where the printout needs it, changes objects before
// they print.
#pragma once

#include "reports/engine/Report.h"

#include <string>

namespace reports {

class PrintForm
{
public:
    explicit PrintForm(std::string kind);
    virtual ~PrintForm() = default;
    PrintForm(const PrintForm &) = delete;
    PrintForm &operator=(const PrintForm &) = delete;

    const std::string &Kind() const noexcept { return m_kind; }
    //! The report, with the built-in template in place on first use.
    Report &GetReport();

    //! Fills the data sets and variables before the report is prepared.
    virtual void Fill() {}

protected:
    //! The form's built-in template in the till's format; core::Exception when it is not one.
    //! The same text for every object of the form's class: it is read and compiled once per
    //! class and process, and the compiled template is shared by the class's reports.
    virtual std::string BuiltInTemplateText() const = 0;
    //! Called for every named object before it prints.
    virtual void BeforeObjectPrint(const std::string &name, PrintObject &object);
    //! Called once the report is printed.
    virtual void AfterPrint() {}

    void AddDataSet(IReportDataSet &set) { m_report.DataSets().Add(set); }
    ReportVariables &Variables() { return m_report.Variables(); }

private:
    std::string m_kind;
    Report m_report;
    bool m_builtInLoaded = false;
};

//! The text of a compiled-in resource (":/reports/Receipt.xml"); core::Exception when absent.
std::string ResourceText(const std::string &path);

} // namespace reports
