#include "devices/label_scales/files/ScaleFiles.h"

#include "config/GbkXml.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Gbk.h"

#include <pugixml.hpp>

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <sstream>
#include <utility>

namespace devices::label_scales {

namespace {

constexpr std::string_view kScaleListError = "配置文件(MTPluConfig.xml)出错，请重新配置!";
constexpr std::string_view kLastDownTimePattern = "yyyymmdd\"T\"hh:nn:ss";

void ScaleFilesAppendGbk(std::string &gbk, std::string_view text);

std::string ScaleFilesTrimmed(std::string_view text)
{
    return std::string(core::TrimControl(text));
}

std::string ScaleFilesIndented(const pugi::xml_document &doc)
{
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

//! The declaration and the "DocumentElement" both Naikesi MDS files start with.
pugi::xml_node ScaleFilesStartMdsDocument(pugi::xml_document &doc, const char *encoding)
{
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    if (encoding)
        decl.append_attribute("encoding") = encoding;
    decl.append_attribute("standalone") = "yes";
    return doc.append_child("DocumentElement");
}

void ScaleFilesAddText(pugi::xml_node parent, const char *name, std::string_view text)
{
    parent.append_child(name).text().set(ScaleFilesTrimmed(text).c_str());
}

//! The bytes an element's text escapes: "&", "<", ">" and the control characters other than
//! tab, CR and LF; none is above ">".
constexpr auto kScaleFilesEscaped = [] {
    std::array<bool, '>' + 1> escaped{};
    for (int c = 0; c < 32; ++c)
        escaped[static_cast<std::size_t>(c)] = c != '\t' && c != '\n' && c != '\r';
    escaped['&'] = escaped['<'] = escaped['>'] = true;
    return escaped;
}();

//! The opening and closing tag of one of a PLU's children, each on its own line as the
//! indented XML writer puts them, kept in room of a fixed size so that they are copied as a
//! block of that size.
struct ScaleFilesMdsTag
{
    static constexpr std::size_t kRoom = 32;
    char Open[kRoom]{};
    char Close[kRoom]{};
    std::size_t OpenSize = 0;
    std::size_t CloseSize = 0;
};

constexpr ScaleFilesMdsTag ScaleFilesMakeMdsTag(std::string_view name)
{
    ScaleFilesMdsTag tag;
    const auto put = [](char *out, std::size_t &size, std::string_view bytes) {
        for (const char c : bytes)
            out[size++] = c;
    };
    put(tag.Open, tag.OpenSize, "    <");
    put(tag.Open, tag.OpenSize, name);
    put(tag.Open, tag.OpenSize, ">");
    put(tag.Close, tag.CloseSize, "</");
    put(tag.Close, tag.CloseSize, name);
    put(tag.Close, tag.CloseSize, ">\n");
    return tag;
}

//! The children of a PLU in file order, as TMDSPlu holds them.
constexpr std::array<ScaleFilesMdsTag, 14> kScaleFilesMdsTags = {
    ScaleFilesMakeMdsTag("PLUID"),
    ScaleFilesMakeMdsTag("Name"),
    ScaleFilesMakeMdsTag("Remark"),
    ScaleFilesMakeMdsTag("UnitID"),
    ScaleFilesMakeMdsTag("Tare"),
    ScaleFilesMakeMdsTag("Price"),
    ScaleFilesMakeMdsTag("Cost"),
    ScaleFilesMakeMdsTag("PC_UD"),
    ScaleFilesMakeMdsTag("Packtype"),
    ScaleFilesMakeMdsTag("PackValue"),
    ScaleFilesMakeMdsTag("PackDeviation"),
    ScaleFilesMakeMdsTag("Text1"),
    ScaleFilesMakeMdsTag("PointConvert"),
    ScaleFilesMakeMdsTag("VIPprice"),
};

//! The text, "&", "<" and ">" escaped, and a control character other than tab, CR and LF as a
//! two-digit character reference, written at `out`; answers the end.
char *ScaleFilesPutEscaped(char *out, std::string_view text)
{
    // An empty view may have no data at all.
    const auto copy = [&out](const char *from, std::size_t size) {
        if (size > 0)
            std::memcpy(out, from, size);
        out += size;
    };
    // Most values need no escape: the runs between escapes are copied whole.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= kScaleFilesEscaped.size() || !kScaleFilesEscaped[c])
            continue;
        copy(text.data() + from, i - from);
        from = i + 1;
        switch (c) {
        case '&':
            out = std::copy_n("&amp;", 5, out);
            break;
        case '<':
            out = std::copy_n("&lt;", 4, out);
            break;
        case '>':
            out = std::copy_n("&gt;", 4, out);
            break;
        default:
            *out++ = '&';
            *out++ = '#';
            *out++ = static_cast<char>('0' + c / 10);
            *out++ = static_cast<char>('0' + c % 10);
            *out++ = ';';
        }
    }
    copy(text.data() + from, text.size() - from);
    return out;
}

//! A block is converted once it holds this much: small enough to stay in the cache while it
//! is converted, large enough that the converter is called seldom.
constexpr std::size_t kGbkBlockBytes = 64 * 1024;

} // namespace

// --- Scale list -----------------------------------------------------------------------------

std::filesystem::path TMTPluConfig::FileFor(const config::AppPaths &paths, int group)
{
    return paths.File(group == 1 ? "MTPluConfig1.xml" : "MTPluConfig.xml");
}

TMTPluConfig::TMTPluConfig(const config::AppPaths &paths, int group)
    : m_fileName(FileFor(paths, group))
{
    if (std::filesystem::exists(m_fileName))
        LoadFromFile(m_fileName);
    else
        Save();
}

void TMTPluConfig::Save() const
{
    SaveToFile(m_fileName);
}

void TMTPluConfig::LoadFromFile(const std::filesystem::path &file)
{
    const std::optional<std::string> bytes = core::ReadWholeFile(file);
    if (!bytes)
        throw core::EInOutError(std::string(kScaleListError) + "无法打开文件"
                                + file.filename().string());
    LoadFromStream(*bytes);
}

void TMTPluConfig::LoadFromStream(std::string_view bytes)
{
    pugi::xml_document doc;
    try {
        config::ParseGbkXml(bytes, doc);
    } catch (const std::exception &e) {
        throw core::Exception(std::string(kScaleListError) + e.what());
    }
    ReadScales(doc);
}

void TMTPluConfig::ReadScales(const pugi::xml_document &doc)
{
    Scales.clear();
    for (const pugi::xml_node node : doc.document_element().children("MTPlu")) {
        TMTPlu scale;
        scale.PluIp = ScaleFilesTrimmed(node.attribute("PluIp").value());
        scale.PluName = ScaleFilesTrimmed(node.attribute("PluName").value());
        if (const pugi::xml_attribute type = node.attribute("PluType"))
            scale.PluType = ScaleFilesTrimmed(type.value());
        if (const pugi::xml_attribute time = node.attribute("LastDownTime")) {
            const std::string_view text = time.value();
            // Anything but the exact 17-character form is the zero date, as is a form that
            // names no real date.
            if (text.size() == 17) {
                if (const auto value = core::TryStrToDateTimeFmt(kLastDownTimePattern, text))
                    scale.LastDownTime = *value;
            }
        }
        Scales.push_back(std::move(scale));
    }
}

void TMTPluConfig::SaveToFile(const std::filesystem::path &file) const
{
    core::WriteFileAtomically(file, SaveToStream());
}

std::string TMTPluConfig::SaveToStream() const
{
    pugi::xml_document doc;
    WriteScales(doc);
    return config::GbkXmlBytes(doc);
}

void TMTPluConfig::WriteScales(pugi::xml_document &doc) const
{
    config::StartGbkXml(doc);
    pugi::xml_node root = doc.append_child("MTPluConfig");
    for (const TMTPlu &scale : Scales) {
        pugi::xml_node node = root.append_child("MTPlu");
        node.append_attribute("PluIp") = ScaleFilesTrimmed(scale.PluIp).c_str();
        node.append_attribute("PluName") = ScaleFilesTrimmed(scale.PluName).c_str();
        node.append_attribute("PluType") = ScaleFilesTrimmed(scale.PluType).c_str();
        node.append_attribute("LastDownTime") =
            core::FormatDateTime(kLastDownTimePattern, scale.LastDownTime).c_str();
    }
}

// --- Naikesi MDS files ----------------------------------------------------------------------

TPluNks::TPluNks(const config::AppPaths &paths, std::string_view fileName)
    : m_paths(paths)
{
    pugi::xml_document doc;
    ScaleFilesStartMdsDocument(doc, nullptr);
    core::WriteFileAtomically(m_paths.File(fileName), ScaleFilesIndented(doc));
}

std::string TPluNks::Bytes() const
{
    pugi::xml_document doc;
    pugi::xml_node root = ScaleFilesStartMdsDocument(doc, nullptr);
    for (const TPluIp &ip : Scales) {
        pugi::xml_node machine = root.append_child("NetMachine");
        ScaleFilesAddText(machine, "IpAddress", ip.IpAddress);
        ScaleFilesAddText(machine, "IpPort", ip.IpPort);
        ScaleFilesAddText(machine, "PLU", "Plu.xml");
    }
    return ScaleFilesIndented(doc);
}

void TPluNks::Save() const
{
    core::WriteFileAtomically(m_paths.File("Ip.xml"), Bytes());
}

TMDSPluList::TMDSPluList(const config::AppPaths &paths, std::string_view fileName)
    : m_paths(paths)
{
    pugi::xml_document doc;
    ScaleFilesStartMdsDocument(doc, "GB2312");
    core::WriteFileAtomically(m_paths.File(fileName), ScaleFilesIndented(doc));
}

std::string TMDSPluList::Bytes() const
{
    MdsPluXmlWriter out(Scales.size());
    for (const TMDSPlu &plu : Scales)
        out.Plu({plu.PLUID,
                 plu.Name,
                 plu.Remark,
                 plu.UnitID,
                 plu.Tare,
                 plu.Price,
                 plu.Cost,
                 plu.PC_UD,
                 plu.Packtype,
                 plu.PackValue,
                 plu.PackDeviation,
                 plu.Text1,
                 plu.PointConvert,
                 plu.VIPprice});
    return out.Finish();
}

// The text goes through a block that is converted to GBK whenever it is full, so it is read
// while it is still in the cache. GB2312 is declared for the maker's tool; GBK holds every
// GB2312 character unchanged.
MdsPluXmlWriter::MdsPluXmlWriter(std::size_t expectedRecords)
    : m_block(kGbkBlockBytes + 4096, '\0')
{
    m_gbk.reserve(expectedRecords * 480);
    Put("<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?>\n");
}

char *MdsPluXmlWriter::Room(std::size_t bytes)
{
    if (m_block.size() - m_used < bytes)
        m_block.resize(std::max(m_block.size() * 2, m_used + bytes));
    return m_block.data() + m_used;
}

void MdsPluXmlWriter::Put(std::string_view bytes)
{
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    m_used += bytes.size();
}

void MdsPluXmlWriter::Plu(const Values &values)
{
    if (!m_records) {
        Put("<DocumentElement>\n");
        m_records = true;
    }
    std::array<std::string_view, 14> texts;
    std::size_t room = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        texts[i] = core::TrimControl(values[i]);
        // Each byte escaped at the most, and the tags' rooms.
        room += texts[i].size() * 5 + 2 * ScaleFilesMdsTag::kRoom;
    }
    char *out = Room(room + 32);
    out = std::copy_n("  <PLU>\n", 8, out);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const ScaleFilesMdsTag &tag = kScaleFilesMdsTags[i];
        std::memcpy(out, tag.Open, ScaleFilesMdsTag::kRoom);
        out = ScaleFilesPutEscaped(out + tag.OpenSize, texts[i]);
        std::memcpy(out, tag.Close, ScaleFilesMdsTag::kRoom);
        out += tag.CloseSize;
    }
    out = std::copy_n("  </PLU>\n", 9, out);
    m_used = static_cast<std::size_t>(out - m_block.data());
    // Blocks end between records, so no character is cut.
    if (m_used >= kGbkBlockBytes)
        Convert();
}

void MdsPluXmlWriter::Convert()
{
    ScaleFilesAppendGbk(m_gbk, std::string_view(m_block.data(), m_used));
    m_used = 0;
}

std::string MdsPluXmlWriter::Finish()
{
    Put(m_records ? "</DocumentElement>\n" : "<DocumentElement />\n");
    Convert();
    return std::move(m_gbk);
}

void TMDSPluList::Save() const
{
    core::WriteFileAtomically(m_paths.File("Plu.xml"), Bytes());
}

// --- Text files -----------------------------------------------------------------------------

namespace {

//! Where the first byte at or after `from` that is not ASCII is, or the size of the text.
std::size_t ScaleFilesNextWide(std::string_view text, std::size_t from)
{
    // Eight bytes at a time: PLU files are mostly digits and separators.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    while (from + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + from, sizeof word);
        if (word & kHighBits)
            break;
        from += 8;
    }
    while (from < text.size() && static_cast<unsigned char>(text[from]) < 0x80)
        ++from;
    return from;
}

//! The text as GBK after `gbk`. Only the runs of non-ASCII bytes (whole UTF-8 characters, as
//! no byte of a longer character is ASCII) go through the converter, in one call joined by
//! LF, which no GBK byte is; the ASCII between them is copied as it is.
void ScaleFilesAppendGbk(std::string &gbk, std::string_view text)
{
    std::string wide;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = ScaleFilesNextWide(text, 0); i < text.size();
         i = ScaleFilesNextWide(text, i)) {
        std::size_t end = i;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
            ++end;
        if (!runs.empty())
            wide += '\n';
        wide.append(text, i, end - i);
        runs.emplace_back(i, end);
        i = end;
    }
    if (runs.empty()) {
        gbk.append(text);
        return;
    }
    const std::string converted = core::Utf8ToGbk(wide, core::GbkMode::Lenient);
    const std::string_view pieces(converted);
    std::size_t copied = 0;
    for (std::size_t r = 0, from = 0; r < runs.size(); ++r) {
        const std::size_t lf = pieces.find('\n', from);
        const std::size_t stop = lf == std::string_view::npos ? pieces.size() : lf;
        gbk.append(text.data() + copied, runs[r].first - copied);
        gbk.append(pieces.data() + from, stop - from);
        copied = runs[r].second;
        from = std::min(stop + 1, pieces.size());
    }
    gbk.append(text.data() + copied, text.size() - copied);
}

} // namespace

void SaveTextLinesGbk(const std::filesystem::path &file, const std::vector<std::string> &lines)
{
    std::size_t size = 0;
    for (const std::string &line : lines)
        size += line.size() + 2;
    GbkLineWriter out(size);
    for (const std::string &line : lines) {
        out.Line() += line;
        out.End();
    }
    out.Save(file);
}

GbkLineWriter::GbkLineWriter(std::size_t expectedBytes)
{
    m_block.reserve(kGbkBlockBytes + 1024);
    m_gbk.reserve(expectedBytes);
}

void GbkLineWriter::End()
{
    m_block += "\r\n";
    if (m_block.size() >= kGbkBlockBytes)
        Convert();
}

void GbkLineWriter::Convert()
{
    // Blocks end at a line end, so no character is cut.
    ScaleFilesAppendGbk(m_gbk, m_block);
    m_block.clear();
}

void GbkLineWriter::Save(const std::filesystem::path &file)
{
    Convert();
    core::WriteFileAtomically(file, m_gbk);
}

void SaveTextUtf8Bom(const std::filesystem::path &file, std::string utf8)
{
    utf8.insert(0, "\xEF\xBB\xBF");
    core::WriteFileAtomically(file, utf8);
}

void SaveTextUtf16Bom(const std::filesystem::path &file, std::string_view utf8)
{
    // The maker's tool keeps reading the file it has when there is nothing new.
    if (utf8.empty())
        return;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string bytes;
    bytes.reserve(2 + static_cast<std::size_t>(text.size()) * 2);
    bytes += "\xFF\xFE";
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        bytes += static_cast<char>(code & 0xFF);
        bytes += static_cast<char>(code >> 8);
    }
    core::WriteFileAtomically(file, bytes);
}

std::uint32_t IpStrToInt(std::string_view text)
{
    std::uint32_t result = 0;
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || part.size() > 3 || ++parts > 4)
            return 0;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (error != std::errc{} || end != part.data() + part.size() || value > 255)
            return 0;
        result = (result << 8) | value;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts == 4 ? result : 0;
}

} // namespace devices::label_scales
