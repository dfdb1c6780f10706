// The report object of a print form: its template (a stored one, or the form's built-in
// template), its data sets, variables and hooks, and the outputs of the prepared report.
#pragma once

#include "platform/printing/IPrintableReport.h"
#include "reports/engine/BandEngine.h"
#include "reports/engine/DataSet.h"
#include "reports/engine/PreparedReport.h"
#include "reports/engine/TemplateModel.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace reports {

class Report : public platform::printing::IPrintableReport
{
public:
    Report();

    //! The print form's own template; it prints whenever no stored template is loaded.
    void SetBuiltInTemplate(ReportTemplate report);
    //! The same with a template already compiled, shared with other reports (never changed).
    void SetBuiltInTemplate(std::shared_ptr<const ReportTemplate> compiled);
    //! Goes back to the built-in template.
    void UseBuiltIn();
    //! Loads a stored template text (the till's format, or one a registered reader takes).
    //! False when nobody takes it: the built-in template stays, and one WARN line is logged.
    bool LoadFromText(const std::string &text, const std::string &kind, const std::string &source);
    //! Loads a template file as LoadFromText; false when the file cannot be read either.
    bool LoadFromFile(const std::filesystem::path &path, const std::string &kind);
    bool UsesBuiltIn() const noexcept { return m_usesBuiltIn; }
    const ReportTemplate &Template() const noexcept
    {
        return m_usesBuiltIn ? *m_builtIn : m_loaded;
    }

    DataSetList &DataSets() noexcept { return m_sets; }
    ReportVariables &Variables() noexcept { return m_variables; }
    ReportHooks &Hooks() noexcept { return m_hooks; }

    //! The folder relative picture files are found in (the program folder by default).
    void SetPictureFolder(std::filesystem::path folder) { m_pictureFolder = std::move(folder); }
    const std::filesystem::path &PictureFolder() const noexcept { return m_pictureFolder; }
    //! The printer the report prints on when it goes to a system printer.
    void SetPrinterName(std::string name) { m_printerName = std::move(name); }
    //! The printer set on the report, else the template's own.
    std::string PrinterName() const;

    //! Runs the template over the data (an earlier preparation is dropped).
    PreparedReport Prepare();

    // What the print paths use.
    std::vector<std::string> ExportTextLines(const std::filesystem::path &path) override;
    bool ExportPicture(const std::filesystem::path &path) override;
    int Copies() const override { return Template().copies; }
    platform::printing::ReportPageSettings PageSettings() const override;

    //! Prints on the named system printer through the picture renderer: the template's copies,
    //! `times` over.
    bool PrintOn(const std::string &printerName, int times = 1);
    //! The pages of the preview (screen resolution, in colour).
    std::vector<QImage> PreviewPages();

private:
    void AfterPrint();

    std::shared_ptr<const ReportTemplate> m_builtIn;
    ReportTemplate m_loaded;
    bool m_usesBuiltIn = true;
    DataSetList m_sets;
    ReportVariables m_variables;
    ReportHooks m_hooks;
    std::filesystem::path m_pictureFolder;
    std::string m_printerName;
};

} // namespace reports
