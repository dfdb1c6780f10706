/*
 * Lays a report template out as a flat list of output items: text lines and objects set in receipt
 * columns, or boxes in millimetres for positioned bands. Prepare rewinds the data sets and runs an
 * Engine, which walks the bands in print order and steps the set of a data band record by record.
 * Texts and visibility conditions are resolved against the rows the sets stand on at that moment,
 * so the walking order decides what is printed. Column texts share one width model for cutting,
 * wrapping, padding and moving figures. A hook may alter a named object after its text is resolved
 * and before it is laid out.
 */
#include "reports/engine/BandEngine.h"

#include "core/AtomicFile.h"
#include "platform/ProgramDir.h"
#include "reports/engine/DisplayFormat.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <map>

namespace reports {

namespace {

//! The width a character takes on a receipt: one column for a printable ASCII byte or a blank,
//! none for another control byte, two for a character GBK holds in two bytes.
int CharWidth(std::string_view text, std::size_t at)
{
    // The cast matters where char is signed: a UTF-8 lead byte would be negative there and pass
    // for a control byte.
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    return 2;
}

// A run of text with its width in columns. The width is kept apart because the byte count differs
// from it: a Chinese character is three bytes in UTF-8 but two columns.
struct Piece
{
    std::string text;
    int width = 0;
};

bool InFigure(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == ',';
}

//! The columns of the figure (digits with their decimal point and thousands commas) that starts
//! at `at`; 0 when none starts there.
int FigureWidthAt(const std::string &text, std::size_t at)
{
    // A figure starts at a digit that no figure character precedes, so a position inside one
    // answers 0: in "12.50" position 0 gives 5 and position 1 gives 0. A minus sign is not part of
    // the figure.
    if (text[at] < '0' || text[at] > '9' || (at > 0 && InFigure(text[at - 1])))
        return 0;
    std::size_t end = at;
    while (end < text.size() && InFigure(text[end]))
        ++end;
    return static_cast<int>(end - at);
}

//! Splits the text into lines of at most `width` columns; a character never splits, and a
//! wrapped line never splits a figure that a line of its own could hold ("1.00", not "1." and
//! "00").
std::vector<Piece> Split(const std::string &text, int width, bool wrap)
{
    // There is one piece from the start, so even an empty text gives a line and callers may take
    // front() unchecked.
    std::vector<Piece> lines(1);
    std::size_t at = 0;
    while (at < text.size()) {
        // Tested only on a line that already holds something. With width 8, "Price 12.50" has used
        // 6 columns when the 5-column figure comes, so the figure moves down whole. A figure wider
        // than the line itself is left to be split by character.
        if (wrap && lines.back().width > 0) {
            const int figure = FigureWidthAt(text, at);
            if (figure > 0 && figure <= width && lines.back().width + figure > width)
                lines.emplace_back();
        }
        // The lead byte may promise more bytes than the text has left; the limit keeps a cut-off
        // last character inside the string.
        const std::size_t length =
            std::min(Utf8CharLength(static_cast<unsigned char>(text[at])), text.size() - at);
        if (text[at] == '\r' || text[at] == '\n') {
            // A line break inside a text starts a new line when the cell wraps.
            if (!wrap)
                break;
            // A CR LF pair counts as one break; taken separately, it would add an empty line.
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
            lines.emplace_back();
            ++at;
            continue;
        }
        const int w = CharWidth(text, at);
        if (lines.back().width + w > width) {
            if (!wrap)
                break;
            // A fresh line would be just as narrow, so going on would add empty lines without end.
            // The rest of the text is dropped.
            if (w > width)
                break; // a column too narrow for the character at all
            lines.emplace_back();
        }
        lines.back().text.append(text, at, length);
        lines.back().width += w;
        at += length;
    }
    return lines;
}

// Fills the piece up to the cell's width with blanks. When centring leaves an odd number, the
// extra blank goes to the right: 4 columns in a cell of 7 get 1 before and 2 after.
std::string Pad(const Piece &piece, int width, Align align)
{
    const int spare = std::max(0, width - piece.width);
    int left = 0;
    if (align == Align::Right)
        left = spare;
    else if (align == Align::Center)
        left = spare / 2;
    std::string line(static_cast<std::size_t>(left), ' ');
    line += piece.text;
    line.append(static_cast<std::size_t>(spare - left), ' ');
    return line;
}

//! A display mask for numbers ("0.00", "#,##0.###"): what such a cell shows is a figure.
bool IsFigureFormat(const std::string &format)
{
    // The first character alone decides, so a mask that opens with anything else, such as a
    // currency sign, makes the cell an ordinary text that may be cut.
    return !format.empty() && (format.front() == '0' || format.front() == '#');
}

//! The whole text as one piece, however wide.
Piece WholePiece(const std::string &text)
{
    // With no width limit in practice, only a line break ends the piece; what follows the break is
    // left out.
    return Split(text, std::numeric_limits<int>::max(), false).front();
}

// Reads a field from the row its set stands on now, so the answer changes as the data bands
// advance. A set name that matches nothing gives an empty value, not an error.
ReportValue ValueOf(const TextPart &part, const DataSetList &sets, const ReportVariables &variables)
{
    switch (part.kind) {
    case TextPart::Kind::Literal:
        return part.text;
    case TextPart::Kind::Variable:
        return variables.Get(part.text);
    case TextPart::Kind::Field:
        if (IReportDataSet *set = sets.Find(part.dataSet))
            return set->Value(part.field);
        return {};
    }
    return {};
}

// A reference of the Literal kind means that no condition was set. When both are set, the visible
// one must be true and the hidden one must not, so hiding wins if both are true.
bool Shown(const TextPart &visibleRef,
           const TextPart &hiddenRef,
           const DataSetList &sets,
           const ReportVariables &variables)
{
    if (visibleRef.kind != TextPart::Kind::Literal
        && !IsTruthy(ValueOf(visibleRef, sets, variables)))
        return false;
    if (hiddenRef.kind != TextPart::Kind::Literal && IsTruthy(ValueOf(hiddenRef, sets, variables)))
        return false;
    return true;
}

std::string Repeat(const std::string &character, int width)
{
    const std::string unit = character.empty() ? std::string("-") : character;
    // At least 1, because a unit without width, such as a control character, would never advance
    // the loop below.
    const int unitWidth = std::max(1, Split(unit, 1 << 20, false).front().width);
    std::string line;
    // Only whole units are added: a two-column character across 31 columns is repeated 15 times,
    // and the last column is left for padding.
    for (int used = 0; used + unitWidth <= width; used += unitWidth)
        line += unit;
    return line;
}

// A ruled line is output as text, since LayOut has already filled it with its repeated character.
OutputItem::Kind OutputKindOf(CellKind kind)
{
    switch (kind) {
    case CellKind::Barcode:
        return OutputItem::Kind::Barcode;
    case CellKind::Qr:
        return OutputItem::Kind::Qr;
    case CellKind::Picture:
        return OutputItem::Kind::Picture;
    case CellKind::Text:
    case CellKind::Line:
        break;
    }
    return OutputItem::Kind::Text;
}

// Carries out one preparation. It refers to the caller's template, sets, variables, hooks and
// folder without copying them, so all of them must outlive it; items are only ever appended to the
// output, in print order.
class Engine
{
public:
    Engine(const ReportTemplate &report,
           const DataSetList &sets,
           const ReportVariables &variables,
           const ReportHooks &hooks,
           const std::filesystem::path &pictureFolder,
           PreparedReport &out)
        : m_report(report)
        , m_sets(sets)
        , m_variables(variables)
        , m_hooks(hooks)
        , m_pictureFolder(pictureFolder)
        , m_out(out)
    {}

    void Run()
    {
        Rows(m_report.title);
        Rows(m_report.pageHeader);
        for (const DataBand &master : m_report.masters)
            Data(master);
        Rows(m_report.summary);
        Rows(m_report.pageFooter);
    }

private:
    // Walks the set from its first row and runs the details in full after each record, rewinding
    // their sets every time. A detail needs a set of its own, because a set has a single cursor
    // and sharing it would move the master's. The footer is printed once after the records, also
    // when the set is empty or unknown.
    void Data(const DataBand &band)
    {
        if (IReportDataSet *set = m_sets.Find(band.dataSet)) {
            for (set->First(); !set->Eof(); set->Next()) {
                if (band.band.Positioned())
                    Place(band.band);
                else
                    Rows(band.band);
                for (const DataBand &detail : band.details)
                    Data(detail);
            }
        }
        Rows(band.footer);
    }

    // A hidden row is skipped before layout, so it leaves no blank line behind.
    void Rows(const Band &band)
    {
        for (const Row &row : band.rows)
            if (Shown(row.visibleRef, row.hiddenRef, m_sets, m_variables))
                LayOut(row);
    }

    //! One record of a positioned band: the band, then its objects in their boxes.
    void Place(const Band &band)
    {
        OutputItem record;
        record.kind = OutputItem::Kind::Band;
        record.placed = true;
        record.heightMm = band.heightMm;
        m_out.items.push_back(std::move(record));
        for (const Cell &cell : band.objects) {
            if (!Shown(cell.visibleRef, cell.hiddenRef, m_sets, m_variables))
                continue;
            PrintObject object;
            object.kind = cell.kind;
            object.name = cell.name;
            if (cell.kind == CellKind::Picture)
                object.file = ResolveText(cell.fileParts, std::string(), m_sets, m_variables);
            else
                object.text = ResolveText(cell.parts, cell.format, m_sets, m_variables);
            // The hook works on the resolved content and may change it, so visibility and
            // emptiness are checked only afterwards: it can fill an empty barcode as well as
            // suppress a full one. Kind and name in the output still come from the cell.
            if (!cell.name.empty() && m_hooks.beforeObjectPrint)
                m_hooks.beforeObjectPrint(cell.name, object);
            if (!object.visible)
                continue;
            if ((cell.kind == CellKind::Barcode || cell.kind == CellKind::Qr)
                && object.text.empty())
                continue;
            if (cell.kind == CellKind::Picture && object.file.empty())
                continue;
            OutputItem item;
            item.kind = OutputKindOf(cell.kind);
            item.placed = true;
            item.name = cell.name;
            item.leftMm = cell.leftMm;
            item.topMm = cell.topMm;
            item.widthMm = cell.widthMm;
            item.heightMm = cell.heightMm;
            item.fontSize = cell.fontSize;
            item.bold = cell.bold;
            item.wrap = cell.wrap;
            item.align = cell.align;
            item.barcode = cell.barcode;
            item.printable = cell.printable;
            if (cell.kind == CellKind::Text)
                item.line = std::move(object.text);
            else
                item.value = std::move(object.text);
            if (cell.kind == CellKind::Picture) {
                item.file = object.file;
                // The bytes are null when the file can't be read; the item still goes out with its
                // path.
                item.pictureData = PictureBytes(object.file);
            }
            m_out.items.push_back(std::move(item));
        }
    }

    //! The picture file as it is now; a content seen before is shared, not copied per record.
    std::shared_ptr<const std::string> PictureBytes(const std::string &file)
    {
        std::filesystem::path path(file);
        if (path.is_relative())
            path = m_pictureFolder / path;
        std::optional<std::string> bytes = core::ReadWholeFile(path);
        if (!bytes)
            return nullptr;
        // The cache is keyed by path, but the file is read anew for each record and compared. If
        // it changed meanwhile, the entry is replaced, while items made earlier keep the old bytes
        // through their own shared pointer.
        std::shared_ptr<const std::string> &kept = m_pictures[path.string()];
        if (!kept || *kept != *bytes)
            kept = std::make_shared<const std::string>(std::move(*bytes));
        return kept;
    }

    // Works in three steps: share the page's columns among the cells, resolve each cell into text
    // lines or an object, then join the texts side by side into output lines. The row's objects
    // follow its text lines.
    void LayOut(const Row &row)
    {
        const int columns = std::max(1, m_report.page.columns);
        // Widths: fixed cells first, then an equal share of what is left for the "*" cells.
        std::vector<int> widths(row.cells.size(), 0);
        int fixed = 0;
        int stars = 0;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (row.cells[i].width > 0)
                fixed += row.cells[i].width;
            else
                ++stars;
        }
        const int left = std::max(0, columns - fixed);
        int starsSeen = 0;
        int used = 0;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            int w = row.cells[i].width;
            if (w <= 0) {
                ++starsSeen;
                // The last star cell takes what the division leaves over, so no column is lost: 32
                // columns with 10 fixed and three stars give 7, 7 and 8.
                w = starsSeen == stars ? left - (left / stars) * (stars - 1) : left / stars;
            }
            // Cells that exceed the page are cut from the right: two fixed cells of 20 on 32
            // columns become 20 and 12, and a third would get 0.
            w = std::max(0, std::min(w, columns - used));
            widths[i] = w;
            used += w;
        }

        std::vector<std::vector<std::string>> texts(row.cells.size());
        // The texts of the row's single-line text cells (a figure whole), for a row whose figure
        // is wider than its cell or runs into its neighbour.
        std::vector<std::optional<Piece>> wholes(row.cells.size());
        bool wraps = false;
        std::vector<OutputItem> objects;
        std::size_t lineCount = 0;
        int column = 0;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const Cell &cell = row.cells[i];
            const int width = widths[i];
            const int at = column;
            // Advanced before any skip below, so a hidden cell keeps its columns and its
            // neighbours stay in place.
            column += width;
            if (!Shown(cell.visibleRef, cell.hiddenRef, m_sets, m_variables))
                continue;
            PrintObject object;
            object.kind = cell.kind;
            object.name = cell.name;
            object.file = ResolveText(cell.fileParts, std::string(), m_sets, m_variables);
            if (cell.kind == CellKind::Line)
                object.text = Repeat(cell.text, width);
            else if (cell.kind != CellKind::Picture)
                object.text = ResolveText(cell.parts, cell.format, m_sets, m_variables);
            if (!cell.name.empty() && m_hooks.beforeObjectPrint)
                m_hooks.beforeObjectPrint(cell.name, object);
            if (!object.visible)
                continue;
            switch (cell.kind) {
            case CellKind::Text:
            case CellKind::Line:
                texts[i] = LayOutText(object.text, width, cell.align, cell.wrap);
                // The tallest cell sets the number of lines. A row holding only objects stays at 0
                // and prints no text line.
                lineCount = std::max(lineCount, texts[i].size());
                // One wrapping cell anywhere in the row rules out moving figures, because that
                // works on single-line texts.
                wraps = wraps || cell.wrap;
                // A figure is kept whole; any other text as its cell cuts it.
                if (cell.kind == CellKind::Text && !cell.wrap)
                    wholes[i] = IsFigureFormat(cell.format) ? WholePiece(object.text)
                                                            : Split(object.text, width, false).front();
                break;
            case CellKind::Barcode:
            case CellKind::Qr:
            case CellKind::Picture: {
                if (cell.kind != CellKind::Picture && object.text.empty())
                    break;
                if (cell.kind == CellKind::Picture && object.file.empty())
                    break;
                OutputItem item;
                item.kind = OutputKindOf(cell.kind);
                item.value = object.text;
                item.barcode = cell.barcode;
                item.sizeMm = cell.sizeMm;
                item.name = cell.name;
                item.file = object.file;
                item.column = at;
                item.width = width;
                item.align = cell.align;
                item.printable = cell.printable;
                objects.push_back(std::move(item));
                break;
            }
            }
        }

        // The spilled lines replace the normal ones, hence the return after the objects are handed
        // over.
        if (!wraps && FigureRunsOver(row, widths, wholes)) {
            SpillFigures(row, widths, wholes, columns);
            for (OutputItem &object : objects)
                m_out.items.push_back(std::move(object));
            return;
        }
        for (std::size_t line = 0; line < lineCount; ++line) {
            OutputItem item;
            item.kind = OutputItem::Kind::Text;
            int at = 0;
            for (std::size_t i = 0; i < row.cells.size(); ++i) {
                const bool has = line < texts[i].size();
                const std::string &piece = has ? texts[i][line] : std::string();
                // A blank piece gets no span but still counts in the joined line. The spans carry
                // what that line can't: each text's column, boldness and whether it is printable.
                if (has && piece.find_first_not_of(' ') != std::string::npos)
                    item.spans.push_back(
                        TextSpan{at, piece, row.cells[i].bold, row.cells[i].printable});
                if (has)
                    item.line += piece;
                else
                    item.line.append(static_cast<std::size_t>(widths[i]), ' ');
                at += widths[i];
            }
            m_out.items.push_back(std::move(item));
        }
        for (OutputItem &object : objects)
            m_out.items.push_back(std::move(object));
    }

    //! Whether a figure of the row is wider than its cell or touches the text before or after it
    //! (quantity 3 and money 135.00 would read "3135.00").
    static bool FigureRunsOver(const Row &row,
                               const std::vector<int> &widths,
                               const std::vector<std::optional<Piece>> &wholes)
    {
        // Starts at -1 so that a first text in column 0 isn't taken to touch something before it.
        int end = -1;
        bool lastFigure = false;
        int cellStart = 0;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const int start = cellStart;
            cellStart += widths[i];
            // Empty cells are passed over, so the texts on either side of one are compared with
            // each other.
            if (!wholes[i] || wholes[i]->width == 0)
                continue;
            const Cell &cell = row.cells[i];
            const bool figure = IsFigureFormat(cell.format);
            const int width = wholes[i]->width;
            if (figure && width > widths[i])
                return true;
            const int spare = widths[i] - width;
            const int at = cell.align == Align::Right    ? start + spare
                           : cell.align == Align::Center ? start + spare / 2
                                                         : start;
            // The end is the column just after the text, so equality means touching. With cells of
            // 4 and 6, a right-aligned "3" ends at 4 and "135.00" starts at 4. Two ordinary texts
            // may touch; it matters only when one of them is a figure.
            if (end >= 0 && at <= end && (figure || lastFigure))
                return true;
            end = at + width;
            lastFigure = figure;
        }
        return false;
    }

    //! A figure is never cut: the row's texts are printed whole, each as near its own cell as
    //! the texts around it allow and at least one blank apart. Texts that no longer fit the line
    //! close up to the left first; what still does not fit starts the next line, aligned in its
    //! cell (a right-aligned figure at the line's end).
    void SpillFigures(const Row &row,
                      const std::vector<int> &widths,
                      const std::vector<std::optional<Piece>> &wholes,
                      int columns)
    {
        struct Placed
        {
            std::size_t cell;
            int at;
        };
        std::vector<std::vector<Placed>> lines(1);
        const auto widthOf = [&](const Placed &p) { return wholes[p.cell]->width; };
        const auto endOf = [&](const std::vector<Placed> &line) {
            return line.empty() ? 0 : line.back().at + widthOf(line.back());
        };
        int cellStart = 0;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const int start = cellStart;
            cellStart += widths[i];
            if (!wholes[i] || wholes[i]->width == 0)
                continue;
            const int width = wholes[i]->width;
            // Negative for a figure wider than its cell. Right-aligned, it then grows to the left:
            // 8 columns in a cell of 6 starting at 20 begin at 18. Centred or left-aligned, it
            // grows to the right from the cell's start.
            const int spare = widths[i] - width;
            const Align align = row.cells[i].align;
            const int aligned = align == Align::Right    ? start + spare
                                : align == Align::Center ? start + std::max(0, spare) / 2
                                                         : start;
            std::vector<Placed> &line = lines.back();
            const int at = std::max(aligned, line.empty() ? 0 : endOf(line) + 1);
            // An empty line takes the text even if it is wider than the page, starting at column
            // 0; moving it to another line would gain nothing.
            if (at + width <= columns || line.empty()) {
                line.push_back({i, std::max(0, std::min(at, columns - width))});
                continue;
            }
            // Close the line's texts up to the left, one blank apart, to make room.
            std::vector<Placed> closed = line;
            // The new text is set against the right edge and the others move left only as far as
            // needed, from last to first. On 32 columns with a new text of 8, a text of 10 at 18
            // moves to 13, and one of 12 at 0 can stay. A negative result means they don't fit.
            int next = columns - width;
            for (auto p = closed.rbegin(); p != closed.rend(); ++p) {
                p->at = std::min(p->at, next - 1 - widthOf(*p));
                next = p->at;
            }
            if (next >= 0) {
                closed.push_back({i, columns - width});
                line = std::move(closed);
            } else {
                lines.push_back({{i, std::max(0, std::min(aligned, columns - width))}});
            }
        }
        // Padded to the row's width as a row of cut cells is (in columns: a blank is one column,
        // whatever the bytes of the texts before it).
        const int rowWidth = cellStart;
        for (const std::vector<Placed> &line : lines) {
            OutputItem item;
            item.kind = OutputItem::Kind::Text;
            int used = 0;
            for (const Placed &p : line) {
                const Cell &cell = row.cells[p.cell];
                // Never negative, because the texts of a line are placed from left to right with
                // at least one blank between them.
                item.line.append(static_cast<std::size_t>(p.at - used), ' ');
                item.line += wholes[p.cell]->text;
                item.spans.push_back(TextSpan{p.at, wholes[p.cell]->text, cell.bold, cell.printable});
                used = p.at + widthOf(p);
            }
            item.line.append(static_cast<std::size_t>(std::max(0, rowWidth - used)), ' ');
            m_out.items.push_back(std::move(item));
        }
    }

    const ReportTemplate &m_report;
    const DataSetList &m_sets;
    const ReportVariables &m_variables;
    const ReportHooks &m_hooks;
    const std::filesystem::path &m_pictureFolder;
    PreparedReport &m_out;
    // Lives for one preparation; the output items share ownership of the contents and so can
    // outlive it.
    std::map<std::string, std::shared_ptr<const std::string>> m_pictures;
};

} // namespace

// A stray continuation byte or an invalid lead byte counts as one byte, so a scan always moves
// forward, even through broken text.
std::size_t Utf8CharLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Each set compares names by its own rule, and the first match in the list wins. The pointer isn't
// an owning one and is null when no set matches.
IReportDataSet *DataSetList::Find(const std::string &name) const
{
    for (IReportDataSet *set : m_sets)
        if (NamesMatch(set->Rule(), set->Name(), name))
            return set;
    return nullptr;
}

// The mask is applied to each variable or field by itself, never to literal parts, so a label
// beside a masked amount stays as written.
std::string ResolveText(const std::vector<TextPart> &parts,
                        const std::string &mask,
                        const DataSetList &sets,
                        const ReportVariables &variables)
{
    std::string text;
    for (const TextPart &part : parts) {
        if (part.kind == TextPart::Kind::Literal)
            text += part.text;
        else
            text += FormatValue(ValueOf(part, sets, variables), mask);
    }
    return text;
}

std::vector<std::string> LayOutText(const std::string &text, int width, Align align, bool wrap)
{
    std::vector<std::string> lines;
    // A cell without width gives no lines at all, whereas an empty text in a real cell gives one
    // line of blanks, which is how a row of empty texts still prints a blank line.
    if (width <= 0)
        return lines;
    for (const Piece &piece : Split(text, width, wrap))
        lines.push_back(Pad(piece, width, align));
    return lines;
}

PreparedReport Prepare(const ReportTemplate &report,
                       const DataSetList &sets,
                       const ReportVariables &variables,
                       const ReportHooks &hooks,
                       const std::filesystem::path &pictureFolder)
{
    PreparedReport out;
    out.page = report.page;
    out.copies = report.copies;
    out.printerName = report.printerName;
    out.positioned = report.Positioned();
    // Every set starts at its first row, so a band outside a data band reads the first row
    // however often the report was prepared before.
    for (IReportDataSet *set : sets.All())
        set->First();
    // A named local, since the engine keeps only a reference to the folder and uses it throughout
    // the run.
    const std::filesystem::path folder =
        pictureFolder.empty() ? platform::ProgramDir() : pictureFolder;
    Engine(report, sets, variables, hooks, folder, out).Run();
    return out;
}

} // namespace reports
