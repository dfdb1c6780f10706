// The band engine: walks a template's bands over the print form's data sets and lays each row
// out on the page's text columns, widths counted in GBK bytes (a Chinese character counts 2),
// never splitting a double-byte character when it cuts or wraps.
#pragma once

#include "reports/engine/DataSet.h"
#include "reports/engine/PreparedReport.h"
#include "reports/engine/TemplateModel.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace reports {

//! An object about to print, as the print form's hook sees it. The hook may hide it, change
//! its text or value, or name the picture file it shows.
struct PrintObject
{
    CellKind kind = CellKind::Text;
    std::string name;
    bool visible = true;
    //! Text: the text after references and masks; barcode and QR: the value.
    std::string text;
    //! Picture: the file.
    std::string file;
};

struct ReportHooks
{
    //! Called for every named object before it prints.
    std::function<void(const std::string &name, PrintObject &object)> beforeObjectPrint;
    //! Called once the report is printed.
    std::function<void()> afterPrint;
};

//! The data sets of a print form, found by the name a template uses.
class DataSetList
{
public:
    void Add(IReportDataSet &set) { m_sets.push_back(&set); }
    //! Null for an unknown name.
    IReportDataSet *Find(const std::string &name) const;
    const std::vector<IReportDataSet *> &All() const { return m_sets; }

private:
    std::vector<IReportDataSet *> m_sets;
};

//! Byte length of the UTF-8 character that starts with `lead` (1 for a stray byte).
std::size_t Utf8CharLength(unsigned char lead);

//! The text of a cell's references with its mask; an unknown data set or field gives empty.
std::string ResolveText(const std::vector<TextPart> &parts,
                        const std::string &mask,
                        const DataSetList &sets,
                        const ReportVariables &variables);

//! Lays a text out in `width` GBK columns: cut at the width, or wrapped over as many lines as
//! it needs; each line padded to the width by its alignment. Never splits a double-byte
//! character.
std::vector<std::string> LayOutText(const std::string &text, int width, Align align, bool wrap);

//! Runs the template over the data. The data sets' cursors are moved. The pictures of a
//! positioned band are read when their object prints, relative files from `pictureFolder`
//! (the program folder when empty).
PreparedReport Prepare(const ReportTemplate &report,
                       const DataSetList &sets,
                       const ReportVariables &variables,
                       const ReportHooks &hooks,
                       const std::filesystem::path &pictureFolder = {});

} // namespace reports
