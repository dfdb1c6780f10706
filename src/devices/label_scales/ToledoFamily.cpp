/*
 * Turns PLU records and the scale list into the text files of the Toledo tools. ToledoDuvmt holds
 * the layout of DUVMT.txt once and writes through Line() and End(), so the same body fills a list
 * of strings for ToledoDuvmtLines and a GbkLineWriter for WriteToledoPluFile. The address and job
 * lists depend on the scale list alone and refer to a scale by its position in it.
 */
#include "devices/label_scales/ToledoFamily.h"

#include "core/DecimalText.h"

#include <charconv>

namespace devices::label_scales {

namespace {

//! Every CR LF of the note becomes "<br>"; the extra text is a single line of the file.
void ToledoAppendNote(std::string &line, std::string_view note)
{
    // "a", CR LF, "b" gives "a<br>b". A note ending in CR LF ends in "<br>": the last pass finds
    // no further break and appends an empty rest.
    for (std::size_t from = 0;;) {
        const std::size_t crlf = note.find("\r\n", from);
        if (crlf == std::string_view::npos) {
            line.append(note.substr(from));
            return;
        }
        line.append(note.substr(from, crlf - from)).append("<br>");
        from = crlf + 2;
    }
}

void ToledoAppendInt(std::string &line, int value)
{
    // A 32-bit int needs 11 characters at most ("-2147483648"), so to_chars cannot run out of room
    // and its error code is not looked at.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end);
}

bool ToledoHasExtraText(const PluRecord &r)
{
    return !r.Place.empty() || !r.Note.empty();
}

//! The lines as a list.
struct ToledoLineList
{
    std::vector<std::string> Lines;
    std::string Current;

    std::string &Line() { return Current; }
    void End()
    {
        Lines.push_back(std::move(Current));
        // A moved-from string has no specified content; clearing it makes sure the next line
        // starts empty.
        Current.clear();
    }
};

//! The lines of DUVMT.txt into `out`. The price is written as Format's "%.2f".
template <class Out>
void ToledoDuvmt(const std::vector<PluRecord> &records, std::string_view labelDefault, Out &out)
{
    constexpr std::string_view kPluHeader = "[MT_STAND_FIRE,PLU,WRITE,0,0,0,0,MTResult.txt]";
    constexpr std::string_view kExtraHeader = "[MT_STAND_FIRE,Extra Text,WRITE,0,0,0,0]";
    out.Line().append(kPluHeader);
    out.End();
    for (const PluRecord &r : records) {
        // PLU number 12, code 00012, price 3.5, label 1, 3 days, weighed, fixed price and name X
        // give "12,00012,1,3.50,0,0,1,3,0,0,0,0,0,X,".
        std::string &line = out.Line();
        line.append(r.PluNumber).append(",").append(r.Code).append(",1,");
        line.append(core::FixedText(r.Price, 2, false)).append(",0,0,");
        line.append(r.Label.empty() ? labelDefault : r.Label.view()).append(",");
        ToledoAppendInt(line, r.ShelfLifeDays);
        line.append(r.Weighed ? ",0,0,0," : ",0,0,1,");
        line.append(r.PriceChangeable ? "1" : "0").append(",0,").append(r.Name).append(",");
        out.End();
    }
    out.Line().append(kExtraHeader);
    out.End();
    for (const PluRecord &r : records) {
        if (!ToledoHasExtraText(r))
            continue;
        std::string &line = out.Line();
        // The font marks are written even when the place or the note is empty, so the note stays
        // behind the second mark: number 12 with only the note N gives "12,<p font=1><p font=1>N<p
        // font=1><p font=1>".
        line.append(r.PluNumber).append(",<p font=1>").append(r.Place).append("<p font=1>");
        ToledoAppendNote(line, r.Note);
        line.append("<p font=1><p font=1>");
        out.End();
    }
}

} // namespace

std::string ToledoLabelDefault(const std::vector<TMTPlu> &scales)
{
    for (const TMTPlu &scale : scales)
        if (!scale.PluType.empty())
            return scale.PluType;
    return "1";
}

std::vector<std::string> ToledoDuvmtLines(const std::vector<PluRecord> &records,
                                          const std::string &labelDefault)
{
    ToledoLineList out;
    // The upper bound: two section headers, and for each record a PLU line and perhaps an
    // extra-text line.
    out.Lines.reserve(records.size() * 2 + 2);
    ToledoDuvmt(records, labelDefault, out);
    // A member of a local is not moved by a plain return; without the move every line would be
    // copied.
    return std::move(out.Lines);
}

std::vector<std::string> ToledoScaleAddressLines(const std::vector<TMTPlu> &scales)
{
    std::vector<std::string> lines{
        "[CONFIG]", "THREADNUM=30", "DAYSTRING=11", "MEDIA=1", "COMPORT=0", ""};
    // Sections count from 1 in list order. ToledoTransScaleLines names the scales by the same
    // numbers, so both files must come from the same list in the same order.
    int n = 0;
    for (const TMTPlu &scale : scales) {
        lines.push_back("[" + std::to_string(++n) + "]");
        lines.push_back("NAME=" + scale.PluName);
        lines.push_back("IP=" + scale.PluIp);
        lines.push_back("PORT=3001");
        lines.push_back("");
    }
    return lines;
}

std::vector<std::string> ToledoTransScaleLines(const std::vector<TMTPlu> &scales)
{
    std::vector<std::string> lines{"DUVMT.txt"};
    for (std::size_t n = 1; n <= scales.size(); ++n)
        lines.push_back(std::to_string(n));
    return lines;
}

void WriteToledoPluFile(const config::AppPaths &paths,
                        const std::vector<PluRecord> &records,
                        const std::vector<TMTPlu> &scales)
{
    // About the size of the text: the fixed parts of a line with room for the numbers.
    std::size_t bytes = 0;
    for (const PluRecord &r : records)
        bytes += r.PluNumber.size() + r.Code.size() + r.Name.size() + r.Place.size() + r.Note.size()
                 + 64;
    // The sum is only a size hint; the 64 covers separators, numbers and font marks.
    GbkLineWriter out(bytes);
    ToledoDuvmt(records, ToledoLabelDefault(scales), out);
    out.Save(paths.File("DUVMT.txt"));
}

void WriteToledoToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales)
{
    SaveTextLinesGbk(paths.File("ScaleAddress.ini"), ToledoScaleAddressLines(scales));
    SaveTextLinesGbk(paths.File("TransScale.ini"), ToledoTransScaleLines(scales));
}

} // namespace devices::label_scales
