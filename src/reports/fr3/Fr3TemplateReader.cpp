/*
 * Turns a stored XML report document into the report model, or answers why it cannot. A read
 * checks size and structure on the raw text, converts it to UTF-8, parses it and hands the root to
 * a DocumentReader that lives for that one document. Unsupported constructs throw a Refusal,
 * caught at the end of the read, while mere decoration is counted and comes back as notes. Bands
 * become rows of character columns, except the positioned band, whose objects keep their places in
 * mm. Around this sits a reader object that remembers answers under a mutex and can be registered
 * or unregistered by a setting.
 */
#include "reports/fr3/Fr3TemplateReader.h"

#include "core/AsciiText.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Digest.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "platform/SettingsFile.h"
#include "reports/engine/BandEngine.h"
#include "reports/fr3/Fr3Names.h"
#include "reports/fr3/Fr3Scan.h"

#include <QByteArray>
#include <QImage>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace reports::fr3 {

namespace {

//! Positions and sizes of bands and objects are screen pixels at 96 a inch.
constexpr double kPixelsPerMm = 96.0 / 25.4;
//! How much two objects' vertical extents must overlap to share a row (mm).
constexpr double kOverlapMm = 0.01;
// Bound on the remembered answers. A full memo is emptied as a whole before the next insert; there
// is no eviction by age.
constexpr std::size_t kMemoEntries = 64;

//! Thrown inside one read for what refuses the document; the read answers it as "not taken".
struct Refusal
{
    std::string reason;
};

// Being noreturn lets functions with a result, such as DisplayMask and ToUtf8, end in a Refuse
// without a return statement.
[[noreturn]] void Refuse(std::string reason)
{
    throw Refusal{std::move(reason)};
}

bool Is(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), core::AsciiLower);
    return text;
}

std::string Trim(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Attribute(const pugi::xml_node &node, const char *name)
{
    return node.attribute(name).as_string();
}

// A missing attribute gives the fallback, but one that is present must be a finite number from end
// to end. Blank text, "12mm" and "1,5" all refuse the document, so a damaged size cannot slip
// through as a default.
double Number(const pugi::xml_node &node, const char *name, double fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const std::string text = Trim(attribute.as_string());
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts "inf" and "nan", hence the isfinite test; the comparison with end catches
    // trailing characters.
    if (error != std::errc() || at != end || !std::isfinite(value))
        Refuse(std::string(node.name()) + " 的 " + name + " 不是数字 \"" + text + "\"");
    return value;
}

// Looser than Number: text that is neither true/1 nor false/0 falls back instead of refusing.
bool Flag(const pugi::xml_node &node, const char *name, bool fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const std::string text = Lower(Trim(attribute.as_string()));
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return fallback;
}

std::string Described(const pugi::xml_node &node)
{
    const std::string name = Attribute(node, kName);
    return name.empty() ? std::string("<") + node.name() + ">" : name;
}

//! A script event handler anywhere refuses: it can change any text or hide anything.
void CheckEvents(const pugi::xml_node &node)
{
    const std::size_t prefix = std::strlen(kEventPrefix);
    // Looks at this node's own attributes only, so the root, the page, each band and each object
    // need their own call as they are reached.
    for (const pugi::xml_attribute &attribute : node.attributes()) {
        const char *name = attribute.name();
        // Reading name[prefix] is within bounds: the prefix has matched, so at worst it is the
        // terminating zero. An upper-case letter must follow the prefix, and a handler that is
        // blank does not refuse.
        if (std::strncmp(name, kEventPrefix, prefix) == 0 && name[prefix] >= 'A'
            && name[prefix] <= 'Z' && !Trim(attribute.as_string()).empty())
            Refuse("不支持的脚本事件 " + Described(node) + "." + name);
    }
}

// Bytes from 0x80 up count as letters, which lets names in multi-byte UTF-8, Chinese ones for
// example, pass as identifiers. The parameter is unsigned because plain char may be signed and
// would then fail that comparison.
bool IdentStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IdentChar(unsigned char c)
{
    return IdentStart(c) || (c >= '0' && c <= '9');
}

//! Reads an identifier at `at`; empty when none starts there.
std::string Ident(const std::string &text, std::size_t &at)
{
    // On success `at` ends just past the identifier; when none starts there it has not moved.
    const std::size_t start = at;
    if (at >= text.size() || !IdentStart(static_cast<unsigned char>(text[at])))
        return {};
    while (at < text.size() && IdentChar(static_cast<unsigned char>(text[at])))
        ++at;
    return text.substr(start, at - start);
}

//! The document's own values, not the print form's: they would print empty here.
const std::set<std::string> &SystemVariables()
{
    // Entries are lower case, so a name must be lowered before it is looked up.
    static const std::set<std::string> names{"date", "time", "page", "page#", "totalpages",
                                             "totalpages#", "line", "line#", "copyname#"};
    return names;
}

//! The two reference forms: `DataSet."Field"` (or `DataSet.Field`) and a bare variable name.
struct Reference
{
    std::string dataSet;
    std::string field;
    std::string variable;
};

// Takes what stands between the brackets and accepts nothing beyond the two forms; operators,
// calls and literals give nullopt, which CanonicalText turns into a refusal. One enclosing pair of
// angle brackets is dropped, so <Sale."Total"> gives the data set Sale and the field Total.
std::optional<Reference> ParseReference(std::string inside)
{
    inside = Trim(inside);
    if (inside.size() >= 2 && inside.front() == '<' && inside.back() == '>')
        inside = Trim(inside.substr(1, inside.size() - 2));
    std::size_t at = 0;
    Reference reference;
    const std::string first = Ident(inside, at);
    if (first.empty())
        return std::nullopt;
    if (at == inside.size()) {
        reference.variable = first;
        return reference;
    }
    if (inside[at] != '.')
        return std::nullopt;
    ++at;
    reference.dataSet = first;
    if (at < inside.size() && inside[at] == '"') {
        const std::size_t close = inside.find('"', at + 1);
        // The quoted name must be non-empty and its closing quote must be the last character, so
        // Sale."Total"+1 is no reference. Between the quotes other characters, such as spaces, are
        // allowed.
        if (close == std::string::npos || close == at + 1 || close + 1 != inside.size())
            return std::nullopt;
        reference.field = inside.substr(at + 1, close - at - 1);
        return reference;
    }
    // Without quotes the field has to be a plain identifier reaching to the end of the text.
    reference.field = Ident(inside, at);
    if (reference.field.empty() || at != inside.size())
        return std::nullopt;
    return reference;
}

// One object of a band, in mm. Top and bottom are measured from the band's upper edge, while left
// and right already include the band's own offset. Rows and PositionedBand turn these into the
// model's cells.
struct Item
{
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
    Cell cell;
    //! Text objects: one entry per line of the text.
    std::vector<std::string> lines;
};

// Holds what builds up over one document, so a second document needs a new instance. ReadPage must
// set the column measures before Rows uses them, and must collect the child bands before any band
// is read.
class DocumentReader
{
public:
    explicit DocumentReader(const DataSetList *sets)
        : m_sets(sets)
    {}

    ReportTemplate Read(const pugi::xml_node &root);
    std::vector<std::string> Notes() const;

private:
    void ReadPage(const pugi::xml_node &page, ReportTemplate &report);
    std::vector<Row> BandRows(const pugi::xml_node &band, std::set<std::string> &seen);
    Band PositionedBand(const pugi::xml_node &band, std::set<std::string> &seen);
    void ReadObject(const pugi::xml_node &object, double bandLeft, std::vector<Item> &items);
    void ReadMemo(const pugi::xml_node &object, Item &item);
    std::string DisplayMask(const pugi::xml_node &object) const;
    std::string ValueOfObject(const pugi::xml_node &object);
    std::string CanonicalText(const std::string &text);
    std::string FieldReference(const std::string &dataSet, const std::string &field);
    void CheckDataSet(const std::string &name) const;
    void Decoration(const pugi::xml_node &object);
    void Drop(const std::string &kind) { ++m_dropped[kind]; }
    std::vector<Row> Rows(std::vector<Item> items) const;
    std::string EmbeddedPicture(const pugi::xml_node &object);

    // Not owned. Null switches off the check that data sets are declared.
    const DataSetList *m_sets;
    std::map<std::string, int> m_dropped;
    std::vector<std::string> m_pictureNotes;
    // Child bands by name, gathered in advance so that a band can refer to one standing anywhere
    // on the page. The nodes are handles into the parsed document, which therefore has to outlive
    // this reader.
    std::map<std::string, pugi::xml_node> m_children;
    // How many text objects use each font size; Read picks the page's size from it.
    std::map<double, int> m_fontSizes;
    // The width of one character column, and below it the number of columns across the printable
    // width.
    double m_columnMm = 1;
    int m_columns = 32;
};

std::vector<std::string> DocumentReader::Notes() const
{
    // Picture notes come first, in reading order, followed by one line per dropped kind with its
    // count.
    std::vector<std::string> notes = m_pictureNotes;
    for (const auto &[kind, count] : m_dropped)
        notes.push_back("已忽略" + kind + " " + std::to_string(count) + " 处");
    return notes;
}

ReportTemplate DocumentReader::Read(const pugi::xml_node &root)
{
    CheckEvents(root);
    // Blanks are removed and case is lowered before comparing, so an empty program such as
    // "Begin", a line break and "End." becomes "beginend." and passes. Any other script text
    // refuses.
    const std::string script = Lower(Trim(Attribute(root, kScript)));
    std::string compact;
    for (const char c : script)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            compact += c;
    if (!compact.empty() && compact != "beginend.")
        Refuse("不支持的报表脚本");

    ReportTemplate report;
    // Whole numbers from 0 to 99 pass and a missing attribute means 1; 1.5, -1 and 100 are
    // refused.
    const double copies = Number(root, kCopies, 1);
    if (copies < 0 || copies != std::floor(copies) || copies > 99)
        Refuse("打印份数 \"" + Attribute(root, kCopies) + "\" 无效");
    report.copies = static_cast<int>(copies);
    const std::string printer = Trim(Attribute(root, kPrinter));
    if (printer != kDefaultPrinter)
        report.printerName = printer;

    bool pageRead = false;
    for (const pugi::xml_node &child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (Is(child, kDatasets) || Is(child, kVariables) || Is(child, kStyle)
            || Is(child, kStyles))
            continue;
        if (Is(child, kDataPage)) {
            if (child.first_child().type() == pugi::node_element)
                Refuse("不支持的数据对象 " + Described(child.first_child()));
            continue;
        }
        if (!Is(child, kReportPage))
            Refuse(std::string("不支持的页 <") + child.name() + ">");
        // One page is read. A further page is tolerated as long as it has no children; its
        // attributes are not looked at.
        if (pageRead) {
            if (child.first_child())
                Refuse("不支持多页报表");
            continue;
        }
        ReadPage(child, report);
        pageRead = true;
    }
    if (!pageRead)
        Refuse("没有报表页");

    // The most frequent text size becomes the page's. The map runs in ascending order and the
    // comparison is strict, so the smaller size wins a tie: three texts at 9 and three at 12 give
    // 9. With no sizes recorded the model's own default stays.
    int mostUsed = 0;
    for (const auto &[size, count] : m_fontSizes)
        if (count > mostUsed) {
            mostUsed = count;
            report.page.fontSize = size;
        }
    return report;
}

void DocumentReader::ReadPage(const pugi::xml_node &page, ReportTemplate &report)
{
    CheckEvents(page);
    const std::string orientation = Trim(Attribute(page, kOrientation));
    if (!orientation.empty() && orientation != kPortrait)
        Refuse("只支持纵向页面，不支持 " + orientation);
    if (Number(page, kPageColumns, 0) > 1)
        Refuse("不支持分栏页面");

    PageSettings &settings = report.page;
    settings.widthMm = Number(page, kPaperWidth, 210);
    // Height 0 stands for endless paper, which is why the check below rejects negative heights but
    // lets 0 through.
    settings.heightMm = Flag(page, kEndless, false) ? 0 : Number(page, kPaperHeight, 297);
    settings.marginLeftMm = Number(page, kLeftMargin, 10);
    settings.marginRightMm = Number(page, kRightMargin, 10);
    settings.marginTopMm = Number(page, kTopMargin, 10);
    settings.marginBottomMm = Number(page, kBottomMargin, 10);
    if (settings.widthMm <= 0 || settings.widthMm > 1000 || settings.heightMm < 0
        || settings.heightMm > 10000)
        Refuse("纸张大小无效");
    const double printable = settings.widthMm - settings.marginLeftMm - settings.marginRightMm;
    if (printable <= 0)
        Refuse("页边距超过纸张宽度");
    const double ownColumns = Number(page, kTextColumns, 0);
    if (ownColumns > 0)
        m_columns = std::min(200, static_cast<int>(std::lround(ownColumns)));
    else
        m_columns = settings.widthMm <= 58 ? 32 : settings.widthMm <= 76 ? 42 : 48;
    settings.columns = m_columns;
    // Rows divides by this to turn mm into columns. On 80 mm paper with margins of 4 mm each and
    // no column count given, 72 mm over 48 columns makes 1.5 mm a column.
    m_columnMm = printable / m_columns;

    // Bands print by their kind; data bands, their headers and footers by their place on the
    // page (a detail or footer belongs to the data band above it).
    struct Placed
    {
        pugi::xml_node node;
        double top;
    };
    std::vector<Placed> bands;
    for (const pugi::xml_node &band : page.children()) {
        if (band.type() != pugi::node_element)
            continue;
        const bool known = Is(band, kReportTitle) || Is(band, kPageHeader) || Is(band, kHeader)
                           || Is(band, kMasterData) || Is(band, kDetailData)
                           || Is(band, kFooter) || Is(band, kSummary) || Is(band, kPageFooter)
                           || Is(band, kChild);
        // Checked before visibility, so even a hidden band of an unknown kind refuses the
        // document.
        if (!known)
            Refuse(std::string("不支持的区域 <") + band.name() + "> " + Attribute(band, kName));
        if (Is(band, kChild))
            m_children[Attribute(band, kName)] = band;
        bands.push_back(Placed{band, Number(band, kTop, 0)});
    }
    // Stable, so bands with the same top keep the document's order. The walk below depends on this
    // order to decide which data band a detail or footer belongs to.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const Placed &a, const Placed &b) { return a.top < b.top; });

    // Indexes of the data band the next detail or footer belongs to; -1 for none.
    long master = -1;
    long detail = -1;
    // The rows of a header band still waiting for the data band below it.
    std::optional<std::vector<Row>> header;
    // Turns a waiting header into a data band of its own, without a data set and with the rows in
    // its footer, the same shape used below for a data band without data. It has to be pushed
    // before the data band it heads, or it would stand underneath.
    const auto flushHeader = [&] {
        if (header) {
            DataBand once;
            once.footer.rows = std::move(*header);
            report.masters.push_back(std::move(once));
            header.reset();
        }
    };
    const auto append = [](Band &band, std::vector<Row> rows) {
        for (Row &row : rows)
            band.rows.push_back(std::move(row));
    };
    for (const Placed &placed : bands) {
        const pugi::xml_node &band = placed.node;
        if (Is(band, kChild))
            continue;
        CheckEvents(band);
        if (!Trim(Attribute(band, kFilter)).empty())
            Refuse("不支持的数据过滤 " + Described(band));
        // A band without a height counts as not shown, since the fallback is 0. Hidden bands still
        // go through the checks below; they only contribute no rows.
        const bool shown = Flag(band, kVisible, true) && Flag(band, kPrintable, true)
                           && Number(band, kHeight, 0) > 0;
        std::string dataSet = Trim(Attribute(band, kDataSetName));
        if (dataSet.empty())
            dataSet = Trim(Attribute(band, kDataSet));
        // The tag print form's band keeps its objects where they are: a tag is laid out on
        // its paper, not in lines.
        const bool positioned = Is(band, kMasterData) && dataSet == kPositionedDataSet;
        // The child bands already followed from this band. It starts empty for each band, so two
        // bands may share a child, while a chain that loops back still ends.
        std::set<std::string> seen;
        std::vector<Row> rows;
        Band objects;
        if (shown && positioned)
            objects = PositionedBand(band, seen);
        else if (shown)
            rows = BandRows(band, seen);
        if (Is(band, kReportTitle)) {
            append(report.title, std::move(rows));
        } else if (Is(band, kPageHeader)) {
            append(report.pageHeader, std::move(rows));
        } else if (Is(band, kSummary)) {
            append(report.summary, std::move(rows));
        } else if (Is(band, kPageFooter)) {
            append(report.pageFooter, std::move(rows));
        } else if (Is(band, kHeader)) {
            flushHeader();
            header = std::move(rows);
        } else if (Is(band, kMasterData) || Is(band, kDetailData)) {
            if (Is(band, kDetailData)) {
                // A header still waiting here stands between the master band and its detail, and
                // the model built here has no place for it.
                if (header)
                    Refuse("不支持明细区域的表头 " + Described(band));
                if (master < 0)
                    Refuse("明细区域 " + Described(band) + " 上面没有主数据区域");
                if (dataSet.empty())
                    Refuse("明细区域 " + Described(band) + " 没有数据集");
                CheckDataSet(dataSet);
                DataBand data;
                data.dataSet = dataSet;
                data.band.rows = std::move(rows);
                // Used at once and not kept: the later pushes into masters or details may move the
                // elements, so the position is remembered as an index.
                std::vector<DataBand> &details = report.masters[static_cast<std::size_t>(master)].details;
                details.push_back(std::move(data));
                detail = static_cast<long>(details.size()) - 1;
                continue;
            }
            flushHeader();
            // From here on the band is a master band, with or without a data set.
            DataBand data;
            if (dataSet.empty()) {
                // A data band without data prints its rows as often as it is told: once here.
                if (Number(band, kRowCount, 0) != 1)
                    Refuse("数据区域 " + Described(band) + " 没有数据集");
                data.footer.rows = std::move(rows);
            } else {
                CheckDataSet(dataSet);
                // A data band left out walks nothing: its details print with it or not at all.
                if (shown)
                    data.dataSet = dataSet;
                if (positioned)
                    data.band = std::move(objects);
                else
                    data.band.rows = std::move(rows);
            }
            report.masters.push_back(std::move(data));
            master = static_cast<long>(report.masters.size()) - 1;
            // The new master has no details yet, so a footer coming next belongs to the master
            // itself.
            detail = -1;
        } else if (Is(band, kFooter)) {
            if (master < 0)
                Refuse("页脚区域 " + Described(band) + " 上面没有数据区域");
            DataBand &above = report.masters[static_cast<std::size_t>(master)];
            // A footer closes the latest detail if there is one, otherwise the master. Clearing
            // detail afterwards hands the next footer to the master: in the order master, detail,
            // footer, footer, the first goes to the detail and the second to the master.
            DataBand &owner =
                detail < 0 ? above : above.details[static_cast<std::size_t>(detail)];
            append(owner.footer, std::move(rows));
            detail = -1;
        }
    }
    // A header with no data band below it would otherwise be lost.
    flushHeader();
}

std::vector<Row> DocumentReader::BandRows(const pugi::xml_node &band, std::set<std::string> &seen)
{
    // Document positions are pixels: 96 of them are 25.4 mm.
    const double bandLeft = Number(band, kLeft, 0) / kPixelsPerMm;
    std::vector<Item> items;
    for (const pugi::xml_node &object : band.children())
        if (object.type() == pugi::node_element)
            ReadObject(object, bandLeft, items);
    std::vector<Row> rows = Rows(std::move(items));

    // A band's child band follows it.
    const std::string childName = Trim(Attribute(band, kChildBand));
    // Inserting fails for a child that was already followed, which ends a loop such as A naming B
    // and B naming A instead of recursing forever.
    if (!childName.empty() && seen.insert(childName).second) {
        const auto found = m_children.find(childName);
        if (found == m_children.end())
            Refuse("找不到子区域 " + childName);
        const pugi::xml_node &child = found->second;
        CheckEvents(child);
        // A hidden child also cuts off the children it names, because the recursion that would
        // follow them is not entered.
        if (Flag(child, kVisible, true) && Flag(child, kPrintable, true)
            && Number(child, kHeight, 0) > 0) {
            for (Row &row : BandRows(child, seen))
                rows.push_back(std::move(row));
        }
    }
    return rows;
}

//! Places to a hundredth of a mm: far below a printer's dot, and the editor shows them plainly.
double HundredthsOfMm(double mm)
{
    return std::round(mm * 100) / 100;
}

// The counterpart of BandRows for the positioned band. It walks the chain of child bands in a loop
// rather than by recursion, because each part's objects are shifted down by the heights of the
// parts before it.
Band DocumentReader::PositionedBand(const pugi::xml_node &band, std::set<std::string> &seen)
{
    Band placed;
    // A band and the child bands that follow it are one record: the child's objects sit below.
    double top = 0;
    for (pugi::xml_node part = band;;) {
        const double bandLeft = Number(part, kLeft, 0) / kPixelsPerMm;
        std::vector<Item> items;
        for (const pugi::xml_node &object : part.children())
            if (object.type() == pugi::node_element)
                ReadObject(object, bandLeft, items);
        for (Item &item : items) {
            // Horizontal lines are left out of a positioned band and show up only as a count in
            // the notes.
            if (item.cell.kind == CellKind::Line) {
                Drop("线条");
                continue;
            }
            Cell cell = std::move(item.cell);
            // An object reaching past the left or upper edge is moved to 0 but keeps its full
            // size.
            cell.leftMm = HundredthsOfMm(std::max(0.0, item.left));
            cell.topMm = HundredthsOfMm(std::max(0.0, top + item.top));
            cell.widthMm = HundredthsOfMm(item.right - item.left);
            cell.heightMm = HundredthsOfMm(item.bottom - item.top);
            // Tested after rounding, so anything thinner than 0.005 mm is dropped as well.
            if (cell.widthMm <= 0 || cell.heightMm <= 0)
                continue; // an object of no size shows nothing
            // ReadObject sets this size for codes and pictures; here the width and height in mm
            // carry it instead.
            cell.sizeMm = 0;
            if (cell.kind == CellKind::Text) {
                cell.text.clear();
                // ReadMemo has split the text into lines for Rows. A positioned text stays one
                // cell, so they are joined again with line breaks.
                for (std::size_t line = 0; line < item.lines.size(); ++line)
                    cell.text += (line > 0 ? "\n" : "") + item.lines[line];
            }
            placed.objects.push_back(std::move(cell));
        }
        // The next child starts where this part ends: after a part 96 pixels high, its objects
        // move down by 25.4 mm.
        top += Number(part, kHeight, 0) / kPixelsPerMm;
        const std::string childName = Trim(Attribute(part, kChildBand));
        // The same loop guard as in BandRows: a child seen before ends the chain.
        if (childName.empty() || !seen.insert(childName).second)
            break;
        const auto found = m_children.find(childName);
        if (found == m_children.end())
            Refuse("找不到子区域 " + childName);
        part = found->second;
        CheckEvents(part);
        if (!Flag(part, kVisible, true) || !Flag(part, kPrintable, true)
            || Number(part, kHeight, 0) <= 0)
            break;
    }
    // A very low band could round to 0, so the height is kept at 0.01 mm or more.
    placed.heightMm = std::max(0.01, HundredthsOfMm(top));
    return placed;
}

void DocumentReader::ReadObject(const pugi::xml_node &object, double bandLeft,
                                std::vector<Item> &items)
{
    CheckEvents(object);
    // Objects whose content cannot be reproduced refuse the whole document, whereas shapes are
    // only counted as dropped. Both decisions come before the visibility test.
    if (Is(object, kSubreport))
        Refuse("不支持子报表 " + Described(object));
    if (Is(object, kCross) || Is(object, kDbCross))
        Refuse("不支持交叉表 " + Described(object));
    if (Is(object, kChart))
        Refuse("不支持图表 " + Described(object));
    if (Is(object, kRich))
        Refuse("不支持富文本 " + Described(object));
    if (Is(object, kShape) || Is(object, kGradient)) {
        Drop("形状");
        return;
    }
    const bool known = Is(object, kMemo) || Is(object, kSysMemo) || Is(object, kLine)
                       || Is(object, kBarcode) || Is(object, kBarcode2D)
                       || Is(object, kPicture);
    if (!known)
        Refuse(std::string("不支持的对象 <") + object.name() + "> " + Attribute(object, kName));
    // Placed after the refusals, so a hidden chart still refuses the document. A hidden text
    // object is left out before its expressions are checked.
    if (!Flag(object, kVisible, true))
        return;

    Item item;
    item.left = bandLeft + Number(object, kLeft, 0) / kPixelsPerMm;
    item.top = Number(object, kTop, 0) / kPixelsPerMm;
    const double width = Number(object, kWidth, 0) / kPixelsPerMm;
    const double height = Number(object, kHeight, 0) / kPixelsPerMm;
    // A negative width or height becomes an empty extent, so right and bottom never lie before
    // left and top.
    item.right = item.left + std::max(0.0, width);
    item.bottom = item.top + std::max(0.0, height);
    item.cell.name = Attribute(object, kName);
    // An object that is not printable still goes to the text export.
    item.cell.printable = Flag(object, kPrintable, true);

    if (Is(object, kMemo) || Is(object, kSysMemo)) {
        ReadMemo(object, item);
    } else if (Is(object, kLine)) {
        // Only horizontal lines fit into rows. Heights here are in mm, so the tolerance of half a
        // pixel is converted too.
        if (std::abs(height) > 0.5 / kPixelsPerMm || width <= 0) {
            Drop("竖线和斜线");
            return;
        }
        item.cell.kind = CellKind::Line;
        item.cell.text = "-";
        // Half a pixel is about 0.13 mm, more than the row tolerance. With no extent at all, a
        // line would not share a row with an object that starts at the same height.
        item.bottom = item.top + 0.5 / kPixelsPerMm;
    } else if (Is(object, kBarcode)) {
        const std::string type = Trim(Attribute(object, kBarType));
        item.cell.kind = CellKind::Barcode;
        // The Code 128 variants share one kind in the model.
        if (type == "bcCode128" || type == "bcCode128A" || type == "bcCode128B"
            || type == "bcCode128C")
            item.cell.barcode = BarcodeKind::Code128;
        else if (type == "bcCodeEAN13")
            item.cell.barcode = BarcodeKind::Ean13;
        else
            Refuse("不支持的条码类型 " + type);
        item.cell.text = ValueOfObject(object);
        // A linear code is sized by its height.
        item.cell.sizeMm = std::max(0.0, height);
    } else if (Is(object, kBarcode2D)) {
        const std::string type = Trim(Attribute(object, kBarType));
        if (type != "bcCodeQR")
            Refuse("不支持的二维码类型 " + type);
        item.cell.kind = CellKind::Qr;
        item.cell.text = ValueOfObject(object);
        // A QR code is square, so the shorter side decides: 30 by 20 mm gives 20.
        item.cell.sizeMm = std::max(0.0, std::min(width, height));
    } else {
        // Only pictures embedded in the document are taken; one bound to a data field refuses.
        if (!Trim(Attribute(object, kDataField)).empty())
            Refuse("不支持数据字段图片 " + Described(object));
        item.cell.kind = CellKind::Picture;
        item.cell.sizeMm = std::max(0.0, height);
        // The name is empty when the picture was dropped. The item is still added, so the object
        // keeps its width in the row.
        item.cell.file = EmbeddedPicture(object);
    }
    Decoration(object);
    items.push_back(std::move(item));
}

void DocumentReader::ReadMemo(const pugi::xml_node &object, Item &item)
{
    // Formats are left to DisplayMask. An empty highlight element is harmless, but one with
    // content could change how the text looks and refuses.
    for (const pugi::xml_node &child : object.children()) {
        if (child.type() != pugi::node_element || Is(child, kFormats))
            continue;
        if (Is(child, kHighlights)) {
            if (child.first_child())
                Refuse("不支持条件高亮 " + Described(object));
            continue;
        }
        Refuse(std::string("不支持的文本属性 <") + child.name() + "> " + Described(object));
    }
    if (Flag(object, kHideZeros, false))
        Refuse("不支持隐藏零值 " + Described(object));
    if (Flag(object, kSuppressRepeated, false))
        Refuse("不支持隐藏重复值 " + Described(object));
    if (!Trim(Attribute(object, kHighlightCondition)).empty())
        Refuse("不支持条件高亮 " + Described(object));
    const std::string delimiters = Trim(Attribute(object, kDelimiters));
    if (!delimiters.empty() && delimiters != "[,]")
        Refuse("不支持的表达式括号 " + delimiters);

    std::string text;
    // The text may be stored under one of several attributes; the first that is not empty wins.
    for (const char *name : {kText, kMemoUtf8W, kMemoUtf8, kMemoText}) {
        text = Attribute(object, name);
        if (!text.empty())
            break;
    }
    const std::string field = Attribute(object, kDataField);
    // The bound field counts only when the object has no text of its own.
    if (text.empty() && !Trim(field).empty()) {
        std::string dataSet = Trim(Attribute(object, kDataSetName));
        if (dataSet.empty())
            dataSet = Trim(Attribute(object, kDataSet));
        text = FieldReference(dataSet, field);
    } else if (!Flag(object, kAllowExpressions, true)) {
        // With expressions switched off a "[" is meant literally, but the model would read it as
        // the start of a reference. Such text refuses; text without one is kept unchanged.
        if (text.find('[') != std::string::npos)
            Refuse("不支持不计算表达式的文本 " + Described(object));
    } else {
        text = CanonicalText(text);
    }

    item.cell.kind = CellKind::Text;
    item.cell.format = DisplayMask(object);
    const std::string align = Trim(Attribute(object, kHAlign));
    item.cell.align = align == kAlignRight    ? Align::Right
                      : align == kAlignCenter ? Align::Center
                                              : Align::Left;
    item.cell.wrap = Flag(object, kWordWrap, true);
    // The lowest bit of the style is bold; the other bits are ignored.
    item.cell.bold = (static_cast<int>(Number(object, kFontStyle, 0)) & 1) != 0;
    const double fontHeight = Number(object, kFontHeight, 0);
    if (fontHeight != 0) {
        // Pixels at 96 an inch become points, rounded to the nearest half, and the sign is
        // dropped: -13 gives 9.75 and is kept as 10. A height of 0 leaves the cell's default.
        item.cell.fontSize = std::round(std::abs(fontHeight) * 72.0 / 96.0 * 2) / 2;
        ++m_fontSizes[item.cell.fontSize];
    }

    // Each line of the text is a row of its own.
    std::size_t at = 0;
    // "<=" makes an empty text give one empty line. A carriage return followed by a line feed
    // counts as one break, so a pair does not add a blank row.
    while (at <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        item.lines.push_back(text.substr(at, end - at));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size()
            && text[end + 1] == '\n')
            ++end;
        at = end + 1;
    }
    // Trailing blank lines would print as empty rows. At least one line stays, and blank lines
    // between others are kept.
    while (item.lines.size() > 1 && item.lines.back().empty())
        item.lines.pop_back();
}

std::string DocumentReader::DisplayMask(const pugi::xml_node &object) const
{
    std::string kind = Trim(Attribute(object, kFormatKind));
    std::string format = Attribute(object, kFormatStr);
    const pugi::xml_node formats = object.child(kFormats);
    int items = 0;
    // The first format item replaces the object's own attributes, and each later one must equal
    // it, because a cell has a single mask.
    for (const pugi::xml_node &item : formats.children(kFormatItem)) {
        const std::string itemKind = Trim(Attribute(item, kFormatKindItem));
        const std::string itemFormat = Attribute(item, kFormatStrItem);
        if (items++ > 0 && (itemKind != kind || itemFormat != format))
            Refuse("不支持一个文本多种显示格式 " + Described(object));
        kind = itemKind;
        format = itemFormat;
    }
    if (kind.empty() || kind == kKindText)
        return {};
    const std::string mask = Trim(format);
    if (mask.empty())
        return {};
    if (kind == kKindNumeric) {
        // Masks taken over exactly as written; the list is closed, and a near match falls through
        // to the refusal.
        static const char *const numberMasks[] = {"0.00", "#,##0.00", "0.00#", "0.000", "0.###"};
        for (const char *known : numberMasks)
            if (mask == known)
                return mask;
        // The message format of one number: "%2.2f", "%.3f" ...; "%n" adds thousands.
        std::size_t at = 1;
        if (mask.size() >= 4 && mask.front() == '%') {
            while (at < mask.size() && mask[at] >= '0' && mask[at] <= '9')
                ++at;
            // Past the optional width digits, exactly a point, one digit and a type letter must
            // remain, which keeps the two reads below in range. "%2.2f" becomes "%.2f" and "%2.2n"
            // becomes "#,##0.00", while "%.3n" is refused.
            if (at + 2 < mask.size() + 1 && mask[at] == '.' && at + 3 == mask.size()) {
                const char digits = mask[at + 1];
                const char type = mask[at + 2];
                if ((digits == '2' || digits == '3') && type == 'f')
                    return std::string("%.") + digits + "f";
                if (digits == '2' && type == 'n')
                    return "#,##0.00";
            }
        }
    } else if (kind == kKindDate) {
        static const char *const dateMasks[] = {"yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss",
                                                "mm-dd HH:nn"};
        for (const char *known : dateMasks)
            if (Lower(mask) == Lower(known))
                return known;
    }
    // Also reached by a kind that is neither numeric nor date but carries a mask.
    Refuse("不支持的显示格式 \"" + mask + "\"");
}

// Finds what a code object encodes: a bound field first, then an expression, then its fixed text.
// Each way ends in the bracketed form that ReadMemo also produces.
std::string DocumentReader::ValueOfObject(const pugi::xml_node &object)
{
    const std::string field = Trim(Attribute(object, kDataField));
    if (!field.empty()) {
        std::string dataSet = Trim(Attribute(object, kDataSetName));
        if (dataSet.empty())
            dataSet = Trim(Attribute(object, kDataSet));
        return FieldReference(dataSet, field);
    }
    const std::string expression = Trim(Attribute(object, kExpression));
    if (!expression.empty()) {
        // A single quoted literal is plain text: 'ABC' gives ABC. The search from index 1 must hit
        // the final quote, so 'A'+'B' is not mistaken for one; it goes on as an expression and is
        // refused.
        if (expression.size() >= 2 && expression.front() == '\'' && expression.back() == '\''
            && expression.find('\'', 1) == expression.size() - 1)
            return CanonicalText(expression.substr(1, expression.size() - 2));
        return CanonicalText("[" + expression + "]");
    }
    return CanonicalText(Attribute(object, kText));
}

std::string DocumentReader::FieldReference(const std::string &dataSet, const std::string &field)
{
    // A quote inside the field name would end the quoted name early in the reference built below.
    if (dataSet.empty() || field.find('"') != std::string::npos)
        Refuse("数据字段 \"" + field + "\" 没有数据集");
    CheckDataSet(dataSet);
    return "[" + dataSet + ".\"" + field + "\"]";
}

void DocumentReader::CheckDataSet(const std::string &name) const
{
    // Read passes no list, so names go unchecked there; ReadFor passes the one from its context.
    if (m_sets != nullptr && m_sets->Find(name) == nullptr)
        Refuse("数据集 " + name + " 未声明");
}

// Rewrites each reference into one spelling and copies the text between them as it is: "Sum
// [Sale.Total]" becomes "Sum [Sale."Total"]" and [<Total>] becomes [Total]. A reference that does
// not parse refuses the document, so no expression is printed as raw text.
std::string DocumentReader::CanonicalText(const std::string &text)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('[', at);
        if (open == std::string::npos) {
            out += text.substr(at);
            break;
        }
        // The model's own scan, so that the text reads back as it was checked.
        const std::size_t close = ReferenceEnd(text, open);
        if (close == std::string::npos)
            Refuse("表达式没有结束 " + text.substr(open, 40));
        const std::string inside = text.substr(open + 1, close - open - 1);
        const std::optional<Reference> reference = ParseReference(inside);
        if (!reference)
            Refuse("不支持的表达式 [" + inside + "]");
        out += text.substr(at, open - at);
        if (!reference->variable.empty()) {
            // Lowered first, so [Date] and [DATE] are both caught.
            if (SystemVariables().count(Lower(reference->variable)) != 0)
                Refuse("不支持的系统变量 [" + reference->variable + "]");
            out += "[" + reference->variable + "]";
        } else {
            CheckDataSet(reference->dataSet);
            out += "[" + reference->dataSet + ".\"" + reference->field + "\"]";
        }
        at = close + 1;
    }
    return out;
}

// Changes nothing in the cell; it only counts what the model will not show, for the notes. It runs
// once per object that is kept.
void DocumentReader::Decoration(const pugi::xml_node &object)
{
    const std::string frame = Trim(Attribute(object, kFrameType));
    if (!frame.empty() && frame != "0" && frame != "[]")
        Drop("边框");
    // Both fill attributes are looked at, so one object may count twice.
    for (const char *name : {kColor, kFillBack}) {
        const std::string fill = Trim(Attribute(object, name));
        if (!fill.empty() && fill != "clNone" && fill != "536870911" && fill != "clWhite"
            && fill != "16777215")
            Drop("填充");
    }
    const std::string color = Trim(Attribute(object, kFontColor));
    if (!color.empty() && color != "0" && color != "clBlack" && color != "-16777208")
        Drop("颜色");
    if (!Trim(Attribute(object, kFontName)).empty())
        Drop("字体");
}

std::vector<Row> DocumentReader::Rows(std::vector<Item> items) const
{
    // The grouping below compares an object only with the lowest edge so far, which is enough only
    // when the tops are in ascending order.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.top < b.top;
    });
    // Objects whose vertical extents overlap are one row.
    std::vector<std::vector<Item>> groups;
    double groupBottom = 0;
    for (Item &item : items) {
        // With a group ending at 5 mm, an object starting at 4.98 joins it and one starting at
        // 4.995 opens a new row, so edges that merely touch do not merge.
        if (groups.empty() || item.top >= groupBottom - kOverlapMm) {
            groups.emplace_back();
            groupBottom = item.bottom;
        } else {
            // The lowest edge counts, so one tall object can bring together others that do not
            // overlap each other.
            groupBottom = std::max(groupBottom, item.bottom);
        }
        groups.back().push_back(std::move(item));
    }

    // Rounds to the nearest column and clamps to the paper, so objects beyond an edge end up at
    // that edge.
    const auto columnOf = [this](double mm) {
        return std::clamp(static_cast<int>(std::lround(mm / m_columnMm)), 0, m_columns);
    };
    std::vector<Row> rows;
    for (std::vector<Item> &group : groups) {
        // Cells are laid out from left to right by a cursor, so the group has to be in that order.
        std::stable_sort(group.begin(), group.end(),
                         [](const Item &a, const Item &b) { return a.left < b.left; });
        // The longest text decides how many rows the group gives.
        std::size_t lineCount = 1;
        for (const Item &item : group)
            lineCount = std::max(lineCount, item.lines.size());
        for (std::size_t line = 0; line < lineCount; ++line) {
            Row row;
            int cursor = 0;
            for (const Item &item : group) {
                // An object overlapping the one before it starts where that one ended. With
                // columns of 1.5 mm, an object from 3 to 15 mm covers columns 2 to 10, giving a
                // gap of 2 and a cell of 8.
                int column = std::max(cursor, columnOf(item.left));
                int end = columnOf(item.right);
                if (end <= column) {
                    // No column is left at the right edge, so the object is left out of this row.
                    if (column >= m_columns)
                        continue;
                    end = column + 1; // a narrow object keeps one column
                }
                if (column > cursor) {
                    Cell gap;
                    gap.width = column - cursor;
                    row.cells.push_back(std::move(gap));
                }
                Cell cell = item.cell;
                cell.width = end - column;
                if (cell.kind == CellKind::Text) {
                    cell.text = line < item.lines.size() ? item.lines[line] : std::string();
                } else if (line > 0) {
                    // Lines, codes and pictures appear in the group's first row. Below it an empty
                    // cell of the same width keeps the columns to the right aligned.
                    cell = Cell{};
                    cell.width = end - column;
                }
                row.cells.push_back(std::move(cell));
                cursor = end;
            }
            if (!row.cells.empty())
                rows.push_back(std::move(row));
        }
    }
    return rows;
}

//! The picture file's extension by its first bytes; empty for another format.
std::string PictureExtension(std::string_view bytes)
{
    // substr shortens itself to the bytes there are, so short or empty data simply matches
    // nothing.
    if (bytes.substr(0, 2) == "BM")
        return ".bmp";
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return ".png";
    if (bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3))
        return ".jpg";
    return {};
}

std::string DocumentReader::EmbeddedPicture(const pugi::xml_node &object)
{
    const std::string hex = Trim(Attribute(object, kPictureData));
    // An object without picture data is no loss, so no note is made.
    if (hex.empty())
        return {};
    // A picture that cannot be used costs a note, not the document: the empty name goes back to
    // ReadObject.
    const auto drop = [&](const std::string &why) {
        m_pictureNotes.push_back("图片 " + Described(object) + " 已忽略：" + why);
        return std::string();
    };
    // The stored picture: its class name as a short string, for some classes the length, then
    // the picture file itself.
    const std::string data = core::HexTextToStr(hex);
    // A view into data, moved forward past the headers without copying; data has to stay alive as
    // long as it is used.
    std::string_view bytes(data);
    std::string extension = PictureExtension(bytes);
    // Data that already begins with a known signature is taken as the file itself, with no header
    // to skip.
    if (extension.empty() && !bytes.empty()) {
        const auto nameLength = static_cast<unsigned char>(bytes[0]);
        // More bytes than the name length guarantees that the length byte and the name can both be
        // removed. A first byte of 7 removes 8 bytes; if no signature follows, 4 more are skipped
        // and tried once again.
        if (nameLength > 0 && nameLength < 64 && bytes.size() > nameLength) {
            bytes.remove_prefix(1 + nameLength);
            extension = PictureExtension(bytes);
            if (extension.empty() && bytes.size() > 4) {
                bytes.remove_prefix(4);
                extension = PictureExtension(bytes);
            }
        }
    }
    if (extension.empty())
        return drop("不支持的图片格式");
    // Decoded only to prove that the data is a readable picture; the original bytes are what gets
    // saved.
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar *>(bytes.data()),
                            static_cast<int>(bytes.size())))
        return drop("图片数据无法解码");
    // The picture renderer draws files: the picture is kept once per content.
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(error) / "till-report-pictures";
    // Named by the digest of its content, so the same picture in several documents shares one
    // file, and one already there is not written again.
    const std::filesystem::path file = folder / (core::Md5Hex(bytes) + extension);
    if (!std::filesystem::exists(file, error)) {
        try {
            std::filesystem::create_directories(folder);
            core::WriteFileAtomically(file, std::string(bytes));
        } catch (const std::exception &failure) {
            // A folder or file that cannot be written also ends in a note, and the rest of the
            // report is still read.
            return drop(std::string("图片无法保存：") + failure.what());
        }
    }
    return file.string();
}

std::string ToUtf8(const std::string &text)
{
    const std::string encoding = Lower(DeclaredEncoding(text));
    // No declared encoding means UTF-8, as XML has it.
    if (encoding.empty() || encoding == "utf-8" || encoding == "utf8")
        return text;
    if (encoding == "gbk" || encoding == "gb2312" || encoding == "cp936") {
        try {
            // Strict mode throws on invalid bytes, which becomes a refusal here instead of damaged
            // text in a printout.
            return core::GbkToUtf8(text, core::GbkMode::Strict);
        } catch (const std::exception &) {
            Refuse("GBK 编码的文档中有无效字节");
        }
    }
    Refuse("不支持的编码 " + DeclaredEncoding(text));
}

} // namespace

Fr3ReadResult ReadFr3Document(const std::string &text, const DataSetList *dataSets)
{
    Fr3ReadResult result;
    try {
        // The order of the steps goes from cheap to costly: size, then structure, and only then
        // conversion and parsing.
        if (text.size() > kMaxTextBytes)
            Refuse("文档超过 4 MB");
        std::string_view body(text);
        // The mark goes first because DeclaredEncoding expects "<?xml" at the very start.
        if (body.substr(0, 3) == "\xEF\xBB\xBF")
            body.remove_prefix(3);
        const ScanLimits limits{kMaxPages, kMaxBands, kMaxObjects, kMaxDepth};
        // Scanning before the conversion works for GBK as well: its second bytes start at 0x40,
        // above "<", ">", "/" and both quotes.
        const std::string over = ScanStructure(body, limits);
        if (!over.empty())
            Refuse(over);
        const std::string utf8 = ToUtf8(std::string(body));
        pugi::xml_document document;
        // The encoding is given outright because a converted document may still declare GBK.
        // Whitespace conversion in attributes is off, as it would turn the line breaks that
        // ReadMemo splits on into spaces.
        const pugi::xml_parse_result parsed =
            document.load_buffer(utf8.data(), utf8.size(),
                                 pugi::parse_default & ~pugi::parse_wconv_attribute,
                                 pugi::encoding_utf8);
        if (!parsed)
            Refuse(std::string("XML格式错误：") + parsed.description() + "（位置 "
                   + std::to_string(parsed.offset) + "）");
        const pugi::xml_node root = document.document_element();
        if (!Is(root, kRoot))
            Refuse(std::string("根元素 <") + root.name() + "> 不是报表文档");
        DocumentReader reader(dataSets);
        result.model = reader.Read(root);
        result.notes = reader.Notes();
    } catch (const Refusal &refusal) {
        // Refusal does not derive from std::exception, so it needs its own handler. Either way the
        // result holds a reason and no model.
        result.model.reset();
        result.reason = refusal.reason;
    } catch (const std::exception &error) {
        result.model.reset();
        result.reason = error.what();
    }
    return result;
}

// Notes are logged here, after an actual parse, so an answer served from the memo does not log
// them again.
ReaderAnswer Fr3TemplateReader::Answer(const Fr3ReadResult &result, const std::string &source)
{
    for (const std::string &note : result.notes)
        core::LogInfo("报表格式[" + source + "]：" + note);
    if (result.model)
        return ReaderAnswer::Taken(*result.model);
    return ReaderAnswer::NotTaken(result.reason);
}

ReaderAnswer Fr3TemplateReader::Read(const std::string &text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_parses;
    }
    // Not remembered: each call parses anew, without a data set list and with an empty source in
    // the log.
    return Answer(ReadFr3Document(text, nullptr), "");
}

ReaderAnswer Fr3TemplateReader::ReadFor(const std::string &text, const ReadContext &context)
{
    // The digest stands for the text, so an edited document gets a new key. The data set list is
    // not part of the key; Forget makes an unchanged text be read again.
    Key key{context.kind, context.source, core::Md5Hex(text)};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_memo.find(key);
        if (found != m_memo.end())
            return found->second;
        ++m_parses;
    }
    // Parsed without the lock, so a slow document does not hold up other callers. Two threads may
    // then parse the same text at once; emplace keeps the first answer, and each caller returns
    // its own.
    ReaderAnswer answer = Answer(ReadFr3Document(text, context.dataSets), context.source);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_memo.size() >= kMemoEntries)
        m_memo.clear();
    m_memo.emplace(std::move(key), answer);
    return answer;
}

int Fr3TemplateReader::Parses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts documents actually parsed; answers found in the memo do not add to it.
    return m_parses;
}

void Fr3TemplateReader::Forget()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drops the answers only; the parse count goes on.
    m_memo.clear();
}

std::shared_ptr<Fr3TemplateReader> StoredTemplateReader()
{
    // One shared instance, created on first use, so registering and unregistering refer to the
    // same object and the memo is common to all users.
    static const std::shared_ptr<Fr3TemplateReader> reader = std::make_shared<Fr3TemplateReader>();
    return reader;
}

bool RegisterStoredTemplateReader(const platform::SettingsFile &settings)
{
    const std::optional<std::string> value = settings.Read(kReadStoredTemplatesKey);
    // Only a stored "0", with or without blanks around it, switches the reader off; a missing
    // setting or another value leaves it on. The result tells whether it is registered.
    if (value && Trim(*value) == "0") {
        UnregisterTemplateReader(StoredTemplateReader());
        return false;
    }
    RegisterTemplateReader(StoredTemplateReader());
    return true;
}

} // namespace reports::fr3
