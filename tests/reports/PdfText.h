// The words of a PDF file with the box each is drawn in, as poppler's pdftotext reads them back
// (Debian package poppler-utils): what the tests check a printed PDF holds, and where.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace pdftext {

struct Word
{
    //! 1 for the first page.
    int page = 0;
    std::string text;
    //! The word's box from the page's top left corner, in mm.
    double leftMm = 0;
    double topMm = 0;
    double rightMm = 0;
    double bottomMm = 0;
};

//! Every word of every page in reading order; empty when the file cannot be read.
inline std::vector<Word> Words(const std::filesystem::path &pdf)
{
    QProcess reader;
    reader.start("pdftotext", {"-bbox", QString::fromStdString(pdf.string()), "-"});
    std::vector<Word> words;
    if (!reader.waitForFinished(60000))
        return words;
    const QString out = QString::fromUtf8(reader.readAllStandardOutput());
    // Boxes are in points at 72 an inch, y from the top of the page.
    constexpr double kMmPerPoint = 25.4 / 72.0;
    const QRegularExpression tag(
        R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    int page = 0;
    for (auto match = tag.globalMatch(out); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        if (m.captured(0) == "<page ") {
            ++page;
            continue;
        }
        Word word;
        word.page = page;
        word.text = m.captured(5).toStdString();
        word.leftMm = m.captured(1).toDouble() * kMmPerPoint;
        word.topMm = m.captured(2).toDouble() * kMmPerPoint;
        word.rightMm = m.captured(3).toDouble() * kMmPerPoint;
        word.bottomMm = m.captured(4).toDouble() * kMmPerPoint;
        words.push_back(std::move(word));
    }
    return words;
}

//! The first word that holds `text`; null when none does.
inline const Word *Find(const std::vector<Word> &words, const std::string &text)
{
    for (const Word &word : words)
        if (word.text.find(text) != std::string::npos)
            return &word;
    return nullptr;
}

//! The words of one page joined by blanks.
inline std::string PageText(const std::vector<Word> &words, int page)
{
    std::string text;
    for (const Word &word : words)
        if (word.page == page)
            text += (text.empty() ? "" : " ") + word.text;
    return text;
}

//! Every word with its page and place, for failure messages.
inline std::string Dump(const std::vector<Word> &words)
{
    std::string text;
    for (const Word &word : words)
        text += std::to_string(word.page) + ":" + word.text + "@" + std::to_string(word.leftMm)
                + "," + std::to_string(word.topMm) + " ";
    return text;
}

} // namespace pdftext
