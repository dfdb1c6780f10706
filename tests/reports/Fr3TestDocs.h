// Stored report documents written for the tests from the element and attribute names the reader
// relies on (docs/report-templates.md, "Stored report documents"): positions are given in text
// columns and lines of a roll, and written in the documents' own units (96 pixels an inch).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace fr3test {

//! Millimetres of one text column of a 32-column roll of `paperMm` without margins.
inline double ColumnMm(double paperMm = 58)
{
    return paperMm / 32;
}

inline std::string Num(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

//! Pixels of `columns` text columns.
inline std::string Cols(double columns, double paperMm = 58)
{
    return Num(columns * ColumnMm(paperMm) * 96 / 25.4);
}

inline constexpr double kLinePx = 18.8976;

inline std::string Lines(double lines)
{
    return Num(lines * kLinePx);
}

inline std::string Escape(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&#34;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        default: out += c;
        }
    }
    return out;
}

//! A text object from column `from` to column `to` on line `line` of its band.
inline std::string Memo(const std::string &name, double from, double to, double line,
                        const std::string &text, const std::string &extra = "")
{
    return "<TfrxMemoView Name=\"" + name + "\" Left=\"" + Cols(from) + "\" Top=\"" + Lines(line)
           + "\" Width=\"" + Cols(to - from) + "\" Height=\"" + Lines(1)
           + "\" Font.Height=\"-12\" Font.Name=\"宋体\" Font.Style=\"0\" Text=\"" + Escape(text)
           + "\" " + extra + "/>";
}

inline std::string HLine(const std::string &name, double from, double to, double line)
{
    return "<TfrxLineView Name=\"" + name + "\" Left=\"" + Cols(from) + "\" Top=\""
           + Lines(line + 0.5) + "\" Width=\"" + Cols(to - from) + "\" Height=\"0\"/>";
}

//! A band of `lines` lines holding the objects.
inline std::string Band(const std::string &type, const std::string &name, double top,
                        double lines, const std::vector<std::string> &objects,
                        const std::string &extra = "")
{
    std::string xml = "<" + type + " Name=\"" + name + "\" Left=\"0\" Top=\"" + Lines(top)
                      + "\" Width=\"" + Cols(32) + "\" Height=\"" + Lines(lines) + "\" " + extra
                      + ">";
    for (const std::string &object : objects)
        xml += object;
    return xml + "</" + type + ">";
}

inline std::string RollPage(double paperMm = 58)
{
    return "PaperWidth=\"" + Num(paperMm) + "\" PaperHeight=\"0\" LeftMargin=\"0\" "
           "RightMargin=\"0\" TopMargin=\"0\" BottomMargin=\"0\" EndlessHeight=\"True\"";
}

inline std::string Document(const std::vector<std::string> &bands,
                            const std::string &pageAttributes = RollPage(),
                            const std::string &reportAttributes = "",
                            const std::string &encoding = "utf-8")
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n"
                      "<TfrxReport Version=\"4.9\" DotMatrixReport=\"False\" "
                      "PrintOptions.Printer=\"Default\" ScriptLanguage=\"PascalScript\" "
                      "ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\" "
                      + reportAttributes + ">"
                      "<Datasets/><Variables/><Style/>"
                      "<TfrxDataPage Name=\"Data\" Height=\"1000\" Width=\"1000\"/>"
                      "<TfrxReportPage Name=\"Page1\" Orientation=\"poPortrait\" "
                      + pageAttributes + ">";
    for (const std::string &band : bands)
        xml += band;
    return xml + "</TfrxReportPage></TfrxReport>";
}

} // namespace fr3test
