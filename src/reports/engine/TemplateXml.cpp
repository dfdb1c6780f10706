/*
 * Converts a till template between its XML text and ReportTemplate, in both directions.
 * ReadTillTemplate parses the text, checks root and version, then hands each child element to the
 * band, row and cell readers, and compiles the result last. A nested reader that meets something
 * it cannot take throws BadTemplate, which ReadTillTemplate turns into the caller's reason, so no
 * half-filled model gets out. WriteTillTemplate walks the model in the same shape and leaves out
 * many values that equal the reader's defaults. Element names, attribute names and defaults live
 * in both halves, so a change to one needs the matching change in the other.
 */
#include "reports/engine/TemplateXml.h"

#include "core/FormatFloat.h"

#include <pugixml.hpp>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace reports {

namespace {

// Carries a refusal from any depth of the nested readers up to the one catch in ReadTillTemplate.
// Its text becomes the reason shown to the caller, so it has to name the element and the bad value
// by itself.
class BadTemplate : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The comparison is case-sensitive, so <text> is not <Text>. A null node has an empty name in
// pugixml, which makes the call valid on a document without a root.
bool Named(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

// A missing attribute gives the fallback, while one that is present but unreadable or negative
// refuses the whole template. Zero passes: width="0" returns 0 and width="-5" throws, so callers
// that need a positive size check for it themselves.
double NumberOf(const pugi::xml_node &node, const char *name, double fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    double value = 0;
    if (!core::TryStrToFloat(attribute.value(), value) || value < 0)
        throw BadTemplate(std::string("<") + node.name() + "> " + name + "=\"" + attribute.value()
                          + "\" 不是有效的数值");
    return value;
}

// Follows the same rule as NumberOf for integers: fallback when absent, BadTemplate when
// unreadable or negative, zero accepted.
int Whole(const pugi::xml_node &node, const char *name, int fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    std::int32_t value = 0;
    if (!core::TryStrToInt(attribute.value(), value) || value < 0)
        throw BadTemplate(std::string("<") + node.name() + "> " + name + "=\"" + attribute.value()
                          + "\" 不是有效的整数");
    return value;
}

// Unlike the numbers, an unknown spelling is not an error: "yes" or "TRUE" reads as false, just as
// a missing attribute does.
bool FlagOf(const pugi::xml_node &node, const char *name)
{
    const std::string value = node.attribute(name).value();
    return value == "1" || value == "true" || value == "True";
}

// A missing attribute reads as an empty string and means left. Both spellings of centre are
// accepted, but AlignText writes back "center".
Align AlignOf(const pugi::xml_node &node)
{
    const std::string value = node.attribute("align").value();
    if (value.empty() || value == "left")
        return Align::Left;
    if (value == "right")
        return Align::Right;
    if (value == "center" || value == "centre")
        return Align::Center;
    throw BadTemplate("<" + std::string(node.name()) + "> align=\"" + value + "\" 无法识别");
}

// Zero stands for a cell without a fixed width. A missing width, "*" and "0" all end as 0, and
// WriteCell turns 0 into "*", so a template with width="0" comes back with width="*".
int WidthOf(const pugi::xml_node &node)
{
    const std::string value = node.attribute("width").value();
    if (value.empty() || value == "*")
        return 0;
    return Whole(node, "width", 0);
}

//! A cell of a row (`positioned` false) or an object of a positioned band, whose box is in mm.
Cell ReadCell(const pugi::xml_node &node, bool positioned)
{
    Cell cell;
    cell.name = node.attribute("name").value();
    if (positioned) {
        // Left and top may be missing and then put the object at 0, 0. Width and height use the
        // same fallback of 0, but the check below turns that into a refusal, which makes the two
        // mandatory.
        cell.leftMm = NumberOf(node, "left", 0);
        cell.topMm = NumberOf(node, "top", 0);
        cell.widthMm = NumberOf(node, "width", 0);
        cell.heightMm = NumberOf(node, "height", 0);
        if (cell.widthMm <= 0 || cell.heightMm <= 0)
            throw BadTemplate("定位对象 <" + std::string(node.name()) + "> " + cell.name
                              + " 的 width 和 height 必须大于0");
        // Zero means that the object sets no font size of its own; WriteCell leaves the attribute
        // out in that case.
        cell.fontSize = NumberOf(node, "fontSize", 0);
    } else {
        cell.width = WidthOf(node);
    }
    cell.align = AlignOf(node);
    cell.visibleIf = node.attribute("visibleIf").value();
    cell.hiddenIf = node.attribute("hiddenIf").value();
    // The element name picks the kind, and the attributes read above are common to all kinds.
    // Attributes that a kind does not read are ignored without an error, for example wrap on a
    // <Barcode>.
    if (Named(node, "Text")) {
        cell.kind = CellKind::Text;
        cell.text = node.text().get();
        cell.format = node.attribute("format").value();
        cell.wrap = FlagOf(node, "wrap");
        cell.bold = FlagOf(node, "bold");
    } else if (Named(node, "Line")) {
        cell.kind = CellKind::Line;
        cell.text = node.attribute("char").value();
        // A line needs a character to draw with, so a missing or empty char becomes "-" and is
        // written back as char="-".
        if (cell.text.empty())
            cell.text = "-";
    } else if (Named(node, "Barcode")) {
        cell.kind = CellKind::Barcode;
        cell.text = node.text().get();
        const std::string type = node.attribute("type").value();
        if (type.empty() || type == "code128")
            cell.barcode = BarcodeKind::Code128;
        else if (type == "ean13")
            cell.barcode = BarcodeKind::Ean13;
        else
            throw BadTemplate("<Barcode> type=\"" + type + "\" 无法识别");
        // For a positioned barcode the height attribute has already gone into heightMm as part of
        // its box. Only a barcode in a row takes it as sizeMm; the same split applies to the QR
        // side and the picture height below.
        if (!positioned)
            cell.sizeMm = NumberOf(node, "height", 0);
    } else if (Named(node, "QR")) {
        cell.kind = CellKind::Qr;
        cell.text = node.text().get();
        if (!positioned)
            cell.sizeMm = NumberOf(node, "side", 0);
    } else if (Named(node, "Picture")) {
        cell.kind = CellKind::Picture;
        cell.file = node.attribute("file").value();
        if (!positioned)
            cell.sizeMm = NumberOf(node, "height", 0);
    } else {
        // An unknown element refuses the template instead of being skipped, so a misspelt cell
        // cannot silently vanish from a printout.
        throw BadTemplate("单元 <" + std::string(node.name()) + "> 无法识别");
    }
    return cell;
}

// Comments and stray text between the cells are passed over; whatever is an element must be a cell
// that ReadCell knows. A row without cells is kept as an empty row.
Row ReadRow(const pugi::xml_node &node)
{
    Row row;
    row.visibleIf = node.attribute("visibleIf").value();
    row.hiddenIf = node.attribute("hiddenIf").value();
    for (const pugi::xml_node &cell : node.children())
        if (cell.type() == pugi::node_element)
            row.cells.push_back(ReadCell(cell, false));
    return row;
}

// Returns the error instead of throwing it, so that the throw stays visible at the call and the
// control flow can be read there.
BadTemplate Unknown(const pugi::xml_node &parent, const pugi::xml_node &child)
{
    return BadTemplate("<" + std::string(parent.name()) + "> 中的 <" + child.name() + "> 无法识别");
}

// Accepts rows and nothing else, which keeps positioned objects out of titles, headers, footers
// and summaries. It serves the footer of a data band too.
Band ReadBand(const pugi::xml_node &node)
{
    Band band;
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (!Named(child, "Row"))
            throw Unknown(node, child);
        band.rows.push_back(ReadRow(child));
    }
    return band;
}

// Reads both <MasterData> and, by calling itself, the <DetailData> nested in it to any depth. The
// band is first settled as positioned or row-based, because that decides which children are
// allowed.
DataBand ReadDataBand(const pugi::xml_node &node)
{
    DataBand band;
    band.dataSet = node.attribute("dataSet").value();
    if (band.dataSet.empty())
        throw BadTemplate("<" + std::string(node.name()) + "> 缺少 dataSet");
    // A height makes the band positioned: objects placed in mm instead of rows.
    band.band.heightMm = NumberOf(node, "height", 0);
    const bool positioned = band.band.Positioned();
    // NumberOf lets height="0" through and also gives 0 when the attribute is missing. Testing for
    // the attribute itself tells the two apart: a height that was written but does not make the
    // band positioned is an error, not a row band.
    if (node.attribute("height") && !positioned)
        throw BadTemplate("<" + std::string(node.name()) + "> height 必须大于0");
    if (positioned && !Named(node, "MasterData"))
        throw BadTemplate("只有 <MasterData> 可以定位");
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // A <Footer> skips this branch even in a positioned band, because its content is rows in
        // either layout. Every other child is either refused here or read as an object with a box.
        if (positioned && !Named(child, "Footer")) {
            if (Named(child, "Row") || Named(child, "DetailData"))
                throw BadTemplate("定位的 <" + std::string(node.name()) + "> 中不能有 <"
                                  + child.name() + ">");
            // ReadCell would accept a positioned <Line>, so the refusal has to come before that
            // call.
            if (Named(child, "Line"))
                throw BadTemplate("定位的 <" + std::string(node.name()) + "> 中不能有 <Line>");
            band.band.objects.push_back(ReadCell(child, true));
        } else if (Named(child, "Row")) {
            band.band.rows.push_back(ReadRow(child));
        } else if (Named(child, "DetailData")) {
            band.details.push_back(ReadDataBand(child));
        } else if (Named(child, "Footer")) {
            // Several <Footer> elements are joined: two with one row each give one footer of two
            // rows in document order, and WriteDataBand writes them as a single element.
            Band footer = ReadBand(child);
            for (Row &row : footer.rows)
                band.footer.rows.push_back(std::move(row));
        } else {
            throw Unknown(node, child);
        }
    }
    return band;
}

// Formats with core::FloatToStr because NumberOf parses with core::TryStrToFloat; the two must
// agree on the form of a number or a written template could not be read back.
void WriteNumber(pugi::xml_node &node, const char *name, double value)
{
    node.append_attribute(name) = core::FloatToStr(value).c_str();
}

// Left shares the final return, which also gives the function an answer for a value outside the
// enum.
const char *AlignText(Align align)
{
    switch (align) {
    case Align::Right:
        return "right";
    case Align::Center:
        return "center";
    case Align::Left:
        break;
    }
    return "left";
}

// The counterpart of ReadCell. `positioned` must match the band the cell comes from, since it
// decides whether the box in mm or the column width is written.
void WriteCell(pugi::xml_node &rowNode, const Cell &cell, bool positioned)
{
    const char *element = "Text";
    switch (cell.kind) {
    case CellKind::Text:
        element = "Text";
        break;
    case CellKind::Line:
        element = "Line";
        break;
    case CellKind::Barcode:
        element = "Barcode";
        break;
    case CellKind::Qr:
        element = "QR";
        break;
    case CellKind::Picture:
        element = "Picture";
        break;
    }
    pugi::xml_node node = rowNode.append_child(element);
    if (!cell.name.empty())
        node.append_attribute("name") = cell.name.c_str();
    if (positioned) {
        WriteNumber(node, "left", cell.leftMm);
        WriteNumber(node, "top", cell.topMm);
        WriteNumber(node, "width", cell.widthMm);
        WriteNumber(node, "height", cell.heightMm);
        if (cell.fontSize > 0)
            WriteNumber(node, "fontSize", cell.fontSize);
    } else {
        // The std::to_string temporary lives until the end of this statement and pugixml copies
        // the text during the assignment. Keeping the pointer in a variable first would leave it
        // dangling.
        node.append_attribute("width") =
            cell.width > 0 ? std::to_string(cell.width).c_str() : "*";
    }
    if (cell.align != Align::Left)
        node.append_attribute("align") = AlignText(cell.align);
    if (!cell.visibleIf.empty())
        node.append_attribute("visibleIf") = cell.visibleIf.c_str();
    if (!cell.hiddenIf.empty())
        node.append_attribute("hiddenIf") = cell.hiddenIf.c_str();
    // Handles what differs by kind, after the common attributes. The text content goes in as a
    // child node, so its place among the attribute calls does not affect the output.
    switch (cell.kind) {
    case CellKind::Text:
        if (!cell.format.empty())
            node.append_attribute("format") = cell.format.c_str();
        if (cell.wrap)
            node.append_attribute("wrap") = "1";
        if (cell.bold)
            node.append_attribute("bold") = "1";
        node.text() = cell.text.c_str();
        break;
    case CellKind::Line:
        node.append_attribute("char") = cell.text.c_str();
        break;
    case CellKind::Barcode:
        node.append_attribute("type") = cell.barcode == BarcodeKind::Ean13 ? "ean13" : "code128";
        // A positioned cell already got its height with the box above; writing sizeMm as well
        // would put a second height attribute on the same element.
        if (!positioned && cell.sizeMm > 0)
            WriteNumber(node, "height", cell.sizeMm);
        node.text() = cell.text.c_str();
        break;
    case CellKind::Qr:
        if (!positioned && cell.sizeMm > 0)
            WriteNumber(node, "side", cell.sizeMm);
        node.text() = cell.text.c_str();
        break;
    case CellKind::Picture:
        node.append_attribute("file") = cell.file.c_str();
        if (!positioned && cell.sizeMm > 0)
            WriteNumber(node, "height", cell.sizeMm);
        break;
    }
}

// Conditions are written only when set, since a missing attribute reads back as the same empty
// string. A row without cells still gets its <Row>, which keeps its place among the others.
void WriteRows(pugi::xml_node &parent, const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        pugi::xml_node node = parent.append_child("Row");
        if (!row.visibleIf.empty())
            node.append_attribute("visibleIf") = row.visibleIf.c_str();
        if (!row.hiddenIf.empty())
            node.append_attribute("hiddenIf") = row.hiddenIf.c_str();
        for (const Cell &cell : row.cells)
            WriteCell(node, cell, false);
    }
}

// An empty band gets no element at all; on reading, the missing element leaves the model's default
// band. Only rows are written, matching what ReadBand can produce.
void WriteBand(pugi::xml_node &root, const char *name, const Band &band)
{
    if (band.Empty())
        return;
    pugi::xml_node node = root.append_child(name);
    WriteRows(node, band.rows);
}

// Children go out grouped by type: objects, rows, details, footer. The model keeps these in
// separate lists, so a <DetailData> that stood before a <Row> in the source text comes out after
// it, while the order within each group stays.
void WriteDataBand(pugi::xml_node &parent, const char *name, const DataBand &band)
{
    pugi::xml_node node = parent.append_child(name);
    node.append_attribute("dataSet") = band.dataSet.c_str();
    // The height is what tells the reader to expect objects. Without it the band would be read as
    // rows, and an object such as <Text> directly inside would be refused as unknown.
    if (band.band.Positioned())
        WriteNumber(node, "height", band.band.heightMm);
    for (const Cell &object : band.band.objects)
        WriteCell(node, object, true);
    WriteRows(node, band.band.rows);
    for (const DataBand &detail : band.details)
        WriteDataBand(node, "DetailData", detail);
    if (!band.footer.Empty()) {
        pugi::xml_node footer = node.append_child("Footer");
        WriteRows(footer, band.footer.rows);
    }
}

// Fills `reason` on failure and leaves it untouched on success. Nodes taken from `document` are
// handles into it, so the caller must keep the document alive while using them.
bool Parse(pugi::xml_document &document, const std::string &text, std::string &reason)
{
    // By default pugixml drops text made of white space alone. The extra flag keeps it when it is
    // the sole child, so <Text> </Text> still holds one blank, while the indentation between
    // elements is dropped. The encoding is fixed to UTF-8 instead of being detected.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(),
                             text.size(),
                             pugi::parse_default | pugi::parse_ws_pcdata_single,
                             pugi::encoding_utf8);
    if (!parsed) {
        reason = std::string("XML格式错误：") + parsed.description();
        return false;
    }
    return true;
}

} // namespace

// Looks at the root name and not at the version: a text with version="2" gives true here and is
// still refused by ReadTillTemplate. The whole text is parsed for this, and the parse reason is
// discarded.
bool HasTillRoot(const std::string &text)
{
    pugi::xml_document document;
    std::string reason;
    return Parse(document, text, reason) && Named(document.document_element(), kTemplateRoot);
}

std::optional<ReportTemplate> ReadTillTemplate(const std::string &text, std::string &reason)
{
    pugi::xml_document document;
    if (!Parse(document, text, reason))
        return std::nullopt;
    const pugi::xml_node root = document.document_element();
    if (!Named(root, kTemplateRoot)) {
        reason = "根元素 <" + std::string(root.name()) + "> 无法识别";
        return std::nullopt;
    }
    // Compared as text, so "1.0" is refused as well as a missing version, which shows up in the
    // reason as an empty pair of quotes.
    const std::string version = root.attribute("version").value();
    if (version != "1") {
        reason = "模板版本 \"" + version + "\" 无法识别";
        return std::nullopt;
    }
    try {
        // Starts from the model's defaults, and elements that are absent keep them. When a reader
        // throws, this object is dropped with whatever it had collected.
        ReportTemplate report;
        for (const pugi::xml_node &child : root.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (Named(child, "Page")) {
                // Each current value serves as its own fallback, so an attribute left out keeps
                // the default, and a second <Page> changes only the attributes it names.
                PageSettings &page = report.page;
                page.widthMm = NumberOf(child, "width", page.widthMm);
                page.heightMm = NumberOf(child, "height", page.heightMm);
                page.marginLeftMm = NumberOf(child, "marginLeft", page.marginLeftMm);
                page.marginTopMm = NumberOf(child, "marginTop", page.marginTopMm);
                page.marginRightMm = NumberOf(child, "marginRight", page.marginRightMm);
                page.marginBottomMm = NumberOf(child, "marginBottom", page.marginBottomMm);
                page.columns = Whole(child, "columns", page.columns);
                page.fontSize = NumberOf(child, "fontSize", page.fontSize);
                // NumberOf and Whole accept 0, so the positive width and column count are enforced
                // here. A height of 0 passes.
                if (page.columns <= 0 || page.widthMm <= 0)
                    throw BadTemplate("<Page> 的宽度或列数必须大于0");
            } else if (Named(child, "Options")) {
                report.copies = Whole(child, "copies", report.copies);
                report.printerName = child.attribute("printer").value();
            } else if (Named(child, "ReportTitle")) {
                // Assigned, not appended: a repeated <ReportTitle> replaces the earlier one.
                // <MasterData> below is collected instead, in document order.
                report.title = ReadBand(child);
            } else if (Named(child, "PageHeader")) {
                report.pageHeader = ReadBand(child);
            } else if (Named(child, "MasterData")) {
                report.masters.push_back(ReadDataBand(child));
            } else if (Named(child, "Summary")) {
                report.summary = ReadBand(child);
            } else if (Named(child, "PageFooter")) {
                report.pageFooter = ReadBand(child);
            } else {
                throw BadTemplate("元素 <" + std::string(child.name()) + "> 无法识别");
            }
        }
        // Has to wait until all elements are read, because they may come in any order, for example
        // a <Summary> before the <MasterData>.
        report.Compile();
        return report;
    } catch (const BadTemplate &error) {
        reason = error.what();
        return std::nullopt;
    }
}

std::string WriteTillTemplate(const ReportTemplate &report)
{
    pugi::xml_document document;
    // The XML declaration has to be the first thing in the document, so it is appended before the
    // root.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child(kTemplateRoot);
    root.append_attribute("version") = "1";
    // Page settings are written in full, defaults included, so the stored text keeps its layout
    // even if the model's defaults change later.
    pugi::xml_node page = root.append_child("Page");
    WriteNumber(page, "width", report.page.widthMm);
    WriteNumber(page, "height", report.page.heightMm);
    WriteNumber(page, "marginLeft", report.page.marginLeftMm);
    WriteNumber(page, "marginTop", report.page.marginTopMm);
    WriteNumber(page, "marginRight", report.page.marginRightMm);
    WriteNumber(page, "marginBottom", report.page.marginBottomMm);
    page.append_attribute("columns") = report.page.columns;
    WriteNumber(page, "fontSize", report.page.fontSize);
    pugi::xml_node options = root.append_child("Options");
    options.append_attribute("copies") = report.copies;
    if (!report.printerName.empty())
        options.append_attribute("printer") = report.printerName.c_str();
    WriteBand(root, "ReportTitle", report.title);
    WriteBand(root, "PageHeader", report.pageHeader);
    for (const DataBand &master : report.masters)
        WriteDataBand(root, "MasterData", master);
    WriteBand(root, "Summary", report.summary);
    WriteBand(root, "PageFooter", report.pageFooter);
    std::ostringstream out;
    // The indentation falls between elements, where Parse drops it again. pugixml puts no line
    // breaks around the text inside an element, so cell texts come back unchanged.
    document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

} // namespace reports
