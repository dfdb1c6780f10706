/*
 * Parses the bracketed references and visibility conditions of a template into parts, so that
 * printing need not read the strings again. Compile walks the bands, their rows, cells and placed
 * objects, and descends into detail bands at any depth. The results sit beside the source strings,
 * so a string changed later takes effect only after another Compile. Malformed references raise no
 * error; they stay in the text as literals.
 */
#include "reports/engine/TemplateModel.h"

namespace reports {

namespace {

std::string Unquote(std::string text)
{
    // The length check keeps a lone quote, which is both first and last character, from being cut.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

//! The inside of one reference: `DataSet."Field"`, `DataSet.Field` or `Variable`.
TextPart ReferenceOf(const std::string &inside)
{
    TextPart part;
    // A dot followed by a quote wins over an earlier plain dot, so `A.B."C"` gives data set `A.B`
    // and field `C`. Without quotes the first dot splits: `A.B.C` gives `A` and `B.C`. A leading
    // dot leaves no data set name, so the whole is taken as a variable.
    const std::size_t quote = inside.find(".\"");
    std::size_t dot = quote != std::string::npos ? quote : inside.find('.');
    if (dot != std::string::npos && dot > 0) {
        part.kind = TextPart::Kind::Field;
        part.dataSet = inside.substr(0, dot);
        part.field = Unquote(inside.substr(dot + 1));
    } else {
        part.kind = TextPart::Kind::Variable;
        part.text = Unquote(inside);
    }
    return part;
}

void AppendLiteral(std::vector<TextPart> &parts, const std::string &text)
{
    if (text.empty())
        return;
    // Joins neighbouring literals, so text broken up by a stray "[" still ends as one part.
    if (!parts.empty() && parts.back().kind == TextPart::Kind::Literal)
        parts.back().text += text;
    else
        parts.push_back(TextPart{TextPart::Kind::Literal, text, {}, {}});
}

void CompileCell(Cell &cell)
{
    // The lists are replaced, not added to, so compiling twice gives the same parts.
    cell.parts = ParseReferences(cell.text);
    cell.fileParts = ParseReferences(cell.file);
    cell.visibleRef = ParseCondition(cell.visibleIf);
    cell.hiddenRef = ParseCondition(cell.hiddenIf);
}

void CompileRows(Band &band)
{
    for (Row &row : band.rows) {
        row.visibleRef = ParseCondition(row.visibleIf);
        row.hiddenRef = ParseCondition(row.hiddenIf);
        for (Cell &cell : row.cells)
            CompileCell(cell);
    }
    for (Cell &object : band.objects)
        CompileCell(object);
}

void CompileBand(DataBand &band)
{
    CompileRows(band.band);
    CompileRows(band.footer);
    for (DataBand &detail : band.details)
        CompileBand(detail);
}

// Looks at data bands and their details at any depth; footers do not count.
bool AnyPositioned(const std::vector<DataBand> &bands)
{
    for (const DataBand &band : bands)
        if (band.band.Positioned() || AnyPositioned(band.details))
            return true;
    return false;
}

} // namespace

std::vector<TextPart> ParseReferences(const std::string &text)
{
    std::vector<TextPart> parts;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('[', at);
        if (open == std::string::npos) {
            AppendLiteral(parts, text.substr(at));
            break;
        }
        const std::size_t close = ReferenceEnd(text, open);
        // An unclosed or empty pair is literal: only the text up to and including "[" is taken,
        // and the scan goes on behind it. `a[]b` yields `a[`, then `]b`, joined to `a[]b`.
        if (close == std::string::npos || close == open + 1) {
            AppendLiteral(parts, text.substr(at, open + 1 - at));
            at = open + 1;
            continue;
        }
        // `No [Sale.Id]!` becomes the literal `No `, the field `Id` of `Sale`, and the literal
        // `!`.
        AppendLiteral(parts, text.substr(at, open - at));
        parts.push_back(ReferenceOf(text.substr(open + 1, close - open - 1)));
        at = close + 1;
    }
    return parts;
}

std::size_t ReferenceEnd(const std::string &text, std::size_t open)
{
    bool quoted = false;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        // In `[A."x]y"]` the first "]" lies between quotes and is skipped; the last one closes. An
        // unpaired quote hides every later "]", giving npos.
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ']' && !quoted)
            return i;
    }
    return std::string::npos;
}

TextPart ParseCondition(const std::string &text)
{
    std::string inside = text;
    if (inside.size() >= 2 && inside.front() == '[' && inside.back() == ']')
        inside = inside.substr(1, inside.size() - 2);
    // No condition, or just `[]`, gives the default part: a literal with empty text.
    if (inside.empty())
        return TextPart{};
    return ReferenceOf(inside);
}

void ReportTemplate::Compile()
{
    CompileRows(title);
    CompileRows(pageHeader);
    for (DataBand &master : masters)
        CompileBand(master);
    CompileRows(summary);
    CompileRows(pageFooter);
}

bool ReportTemplate::Positioned() const
{
    return AnyPositioned(masters);
}

} // namespace reports
