/*
 * Holds the choice between a loaded template and the built-in one, and sends the active one to the
 * outputs. Each output calls Prepare again, so data or variables changed between two calls show in
 * the second. A failed load drops the template loaded before it and goes back to the built-in one.
 * The after-print hook follows both exports whatever their result, follows a system print only
 * when that succeeded, and does not follow a preview.
 */
#include "reports/engine/Report.h"

#include "core/Logging.h"
#include "platform/ProgramDir.h"
#include "reports/engine/PictureExport.h"
#include "reports/engine/TemplateReaders.h"
#include "reports/engine/TextExport.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace reports {

namespace {

// Coarser than the receipt picture: 58 mm at 120 dpi is about 274 pixels, which fits the
// 520-pixel-wide preview dialog.
constexpr int kPreviewDpi = 120;

//! The template of a report whose form has set none yet.
std::shared_ptr<const ReportTemplate> EmptyTemplate()
{
    // Built and compiled once, at the first call, then shared by the reports that have no template
    // of their own.
    static const std::shared_ptr<const ReportTemplate> empty = [] {
        auto report = std::make_shared<ReportTemplate>();
        report->Compile();
        return std::shared_ptr<const ReportTemplate>(std::move(report));
    }();
    return empty;
}

} // namespace

Report::Report()
    : m_builtIn(EmptyTemplate())
    , m_pictureFolder(platform::ProgramDir())
{}

void Report::SetBuiltInTemplate(ReportTemplate report)
{
    // Must come before the move: behind the pointer to const the template can no longer be
    // compiled.
    report.Compile();
    m_builtIn = std::make_shared<const ReportTemplate>(std::move(report));
}

void Report::SetBuiltInTemplate(std::shared_ptr<const ReportTemplate> compiled)
{
    // Null becomes the empty template, because Template() dereferences this pointer without a
    // check.
    m_builtIn = compiled ? std::move(compiled) : EmptyTemplate();
}

void Report::UseBuiltIn()
{
    m_usesBuiltIn = true;
    m_loaded = ReportTemplate{};
}

bool Report::LoadFromText(const std::string &text,
                          const std::string &kind,
                          const std::string &source)
{
    // The data sets go along for the readers to consult, so what they see is the list as it stands
    // at load time.
    std::optional<ReportTemplate> read = ReadTemplate(text, kind, source, &m_sets);
    if (!read) {
        UseBuiltIn();
        return false;
    }
    m_loaded = std::move(*read);
    m_usesBuiltIn = false;
    return true;
}

bool Report::LoadFromFile(const std::filesystem::path &path, const std::string &kind)
{
    // Binary mode hands the bytes to the readers unchanged, line ends included.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        core::LogWarn("报表模板文件无法读取，使用内置模板：报表类型[" + kind + "] 来源["
                      + path.string() + "]");
        UseBuiltIn();
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return LoadFromText(text.str(), kind, path.string());
}

std::string Report::PrinterName() const
{
    return m_printerName.empty() ? Template().printerName : m_printerName;
}

PreparedReport Report::Prepare()
{
    // The namespace is spelled out because a plain Prepare would find this member function instead
    // of the engine's.
    PreparedReport prepared = reports::Prepare(Template(), m_sets, m_variables, m_hooks, m_pictureFolder);
    prepared.printerName = PrinterName();
    return prepared;
}

void Report::AfterPrint()
{
    if (m_hooks.afterPrint)
        m_hooks.afterPrint();
}

std::vector<std::string> Report::ExportTextLines(const std::filesystem::path &path)
{
    std::vector<std::string> lines = ReceiptTextExport::ExportText(Prepare(), path);
    AfterPrint();
    return lines;
}

bool Report::ExportPicture(const std::filesystem::path &path)
{
    const bool written = ReceiptPictureExport(m_pictureFolder).ExportBmp(Prepare(), path);
    AfterPrint();
    return written;
}

platform::printing::ReportPageSettings Report::PageSettings() const
{
    return Template().page;
}

bool Report::PrintOn(const std::string &printerName, int times)
{
    // A count below 1 prints once. A template with 2 copies and `times` 3 gives 6.
    const bool printed = ReceiptPictureExport(m_pictureFolder)
                             .PrintTo(Prepare(), printerName, Copies() * std::max(times, 1));
    if (printed)
        AfterPrint();
    return printed;
}

std::vector<QImage> Report::PreviewPages()
{
    return ReceiptPictureExport(m_pictureFolder).RenderPages(Prepare(), kPreviewDpi, false);
}

} // namespace reports
