/*
 * Turns a prepared report into text in three steps that build on one another: Lines picks and
 * trims, GbkLines re-encodes, and ExportText joins and writes, so a positioned report is refused
 * before the file is touched.
 */
#include "reports/engine/TextExport.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Gbk.h"

namespace reports {

std::vector<std::string> ReceiptTextExport::Lines(const PreparedReport &report)
{
    if (report.positioned)
        throw core::Exception(kPositionedTextRefusal);
    std::vector<std::string> lines;
    lines.reserve(report.items.size());
    for (const OutputItem &item : report.items) {
        switch (item.kind) {
        case OutputItem::Kind::Text: {
            // Only the space counts as blank. "AB  " has its last other character at index 1, so
            // substr(0, 2) keeps "AB"; a line of spaces gives npos and is dropped.
            const std::size_t end = item.line.find_last_not_of(' ');
            if (end == std::string::npos)
                break; // no empty lines
            lines.push_back(item.line.substr(0, end + 1));
            break;
        }
        case OutputItem::Kind::Barcode:
            lines.emplace_back(kBarcodeMarker);
            lines.push_back(item.value);
            break;
        case OutputItem::Kind::Qr:
        case OutputItem::Kind::Picture:
        case OutputItem::Kind::Band:
            break;
        }
    }
    return lines;
}

std::vector<std::string> ReceiptTextExport::GbkLines(const PreparedReport &report)
{
    std::vector<std::string> lines = Lines(report);
    // ASCII bytes are the same in UTF-8 and GBK, so such lines need no conversion.
    for (std::string &line : lines)
        if (!core::IsAscii(line))
            line = core::Utf8ToGbk(line, core::GbkMode::Lenient);
    return lines;
}

std::vector<std::string> ReceiptTextExport::ExportText(const PreparedReport &report,
                                                       const std::filesystem::path &path)
{
    std::vector<std::string> lines = GbkLines(report);
    std::string bytes;
    for (const std::string &line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    core::WriteWorkFile(path, bytes);
    return lines;
}

} // namespace reports
