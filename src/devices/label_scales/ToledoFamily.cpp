#include "devices/label_scales/ToledoFamily.h"

#include "core/DecimalText.h"

namespace devices::label_scales {

namespace {

//! Every CR LF of the note becomes "<br>"; the extra text is a single line of the file.
std::string ToledoNoteLine(std::string_view note)
{
    std::string out;
    out.reserve(note.size());
    for (std::size_t i = 0; i < note.size(); ++i) {
        if (note[i] == '\r' && i + 1 < note.size() && note[i + 1] == '\n') {
            out += "<br>";
            ++i;
        } else {
            out += note[i];
        }
    }
    return out;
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
    std::vector<std::string> lines;
    lines.reserve(records.size() * 2 + 2);
    lines.push_back("[MT_STAND_FIRE,PLU,WRITE,0,0,0,0,MTResult.txt]");
    // The lines are put together piece by piece: the download runs on the user-interface
    // thread for tens of thousands of records. The price is written as Format's "%.2f".
    for (const PluRecord &r : records) {
        std::string line;
        line.reserve(r.PluNumber.size() + r.Code.size() + r.Name.size() + 48);
        line.append(r.PluNumber).append(",").append(r.Code).append(",1,");
        line.append(core::FixedText(r.Price, 2, false)).append(",0,0,");
        line.append(r.Label.empty() ? labelDefault : r.Label).append(",");
        line.append(std::to_string(r.ShelfLifeDays));
        line.append(r.Weighed ? ",0,0,0," : ",0,0,1,");
        line.append(r.PriceChangeable ? "1" : "0").append(",0,").append(r.Name).append(",");
        lines.push_back(std::move(line));
    }
    lines.push_back("[MT_STAND_FIRE,Extra Text,WRITE,0,0,0,0]");
    for (const PluRecord &r : records) {
        if (r.Place.empty() && r.Note.empty())
            continue;
        std::string line;
        line.reserve(r.PluNumber.size() + r.Place.size() + r.Note.size() + 48);
        line.append(r.PluNumber).append(",<p font=1>").append(r.Place).append("<p font=1>");
        line.append(ToledoNoteLine(r.Note)).append("<p font=1><p font=1>");
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> ToledoScaleAddressLines(const std::vector<TMTPlu> &scales)
{
    std::vector<std::string> lines{
        "[CONFIG]", "THREADNUM=30", "DAYSTRING=11", "MEDIA=1", "COMPORT=0", ""};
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
    SaveTextLinesGbk(paths.File("DUVMT.txt"),
                     ToledoDuvmtLines(records, ToledoLabelDefault(scales)));
}

void WriteToledoToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales)
{
    SaveTextLinesGbk(paths.File("ScaleAddress.ini"), ToledoScaleAddressLines(scales));
    SaveTextLinesGbk(paths.File("TransScale.ini"), ToledoTransScaleLines(scales));
}

} // namespace devices::label_scales
