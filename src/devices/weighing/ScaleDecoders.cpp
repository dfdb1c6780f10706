/*
 * Turns the raw text or bytes of a scale into a weight in kilograms and status flags. Text
 * decoders pick the newest line of a fitting length or split the text into fields, then read by
 * position; frame decoders check the length, and some a start or end byte, before they index. A
 * decoder with an output parameter resets it on entry, so nothing of an earlier reading survives.
 * Number turns unreadable text into 0, while RequiredNumber raises, which the decoders with a try
 * block answer with false. No state is kept between calls.
 */
#include "devices/weighing/ScaleDecoders.h"

#include "devices/common/FieldText.h"

#include "core/FormatFloat.h"
#include "core/Logging.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace devices {

namespace {

// Takes in the bytes up to the blank, so STX, ETX, CR and LF are trimmed as well. The argument is
// unsigned because a plain char above 0x7F may be negative and would then pass as a control
// character.
bool IsBlankOrControl(unsigned char c)
{
    return c <= ' ' || c == 0x7F;
}

std::string Trim(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlankOrControl(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && IsBlankOrControl(static_cast<unsigned char>(text[e - 1])))
        --e;
    return std::string(text.substr(b, e - b));
}

bool IsBlankText(std::string_view text)
{
    return Trim(text).empty();
}

// `what` must not be empty, since an empty match erases nothing and is found again without end.
// The search goes on from the cut, so a match formed across it stays: "kkgg" without "kg" gives
// "kg".
std::string RemoveAll(std::string text, std::string_view what)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

// Drops only the space character; CR and LF stay, so the result can still be split into lines.
std::string RemoveBlanks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

std::string Upper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

//! A text that is not a number gives 0.
double Number(std::string_view text)
{
    double value = 0;
    return core::TryStrToFloat(Trim(text), value) ? value : 0.0;
}

//! A number that must be one (the frame decoders fail on anything else).
double RequiredNumber(std::string_view text)
{
    return core::StrToFloat(Trim(text));
}

bool NearZero(double weight)
{
    // The bound is exclusive: 0.0004 kg counts as zero, a reading of one gram, 0.001, does not.
    return std::fabs(weight) < 0.001;
}

std::optional<std::string> LastLineLongerThan(std::string_view text, std::size_t length)
{
    const std::vector<std::string> lines = SplitScaleLines(text);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->size() > length)
            return *it;
    return std::nullopt;
}

void LogFailure(const char *text, const std::exception &e)
{
    core::LogError(std::string(text) + e.what());
}

} // namespace

// --- Common text rules ------------------------------------------------------------------------

std::vector<std::string> SplitScaleLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    // An empty line in the middle is kept, but a line end that closes the text adds no empty line
    // after it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            // Steps over the LF so that CR LF ends one line, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    // An unfinished tail counts as a line too; decoders that ask for an exact length pass over it
    // while it is still short.
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

std::optional<std::string> LastLineOfLength(std::string_view text, std::size_t length)
{
    const std::vector<std::string> lines = SplitScaleLines(text);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->size() == length)
            return *it;
    return std::nullopt;
}

std::vector<std::string> SplitScaleFields(std::string_view line)
{
    return SplitFieldText(line);
}

std::string PadText(std::string_view text, std::size_t width, char fill, std::string_view side)
{
    std::string trimmed = Trim(text);
    // Keeps the end of a text that is too long: width 2 turns "1AB" into "AB". Returning here also
    // keeps the subtraction below from wrapping.
    if (trimmed.size() > width)
        return trimmed.substr(trimmed.size() - width);
    const std::string padding(width - trimmed.size(), fill);
    if (side == "前")
        return padding + trimmed;
    if (side == "后")
        return trimmed + padding;
    return trimmed;
}

std::string BuildAcsLFrame(int command, std::string_view data)
{
    static const char *digits = "0123456789ABCDEF";
    std::string hex;
    // The mask keeps v from being negative, which would end the loop at once. Command 0 gives no
    // digit and PadText makes it "00"; 5 becomes "05", and above 0xFF only the low two digits
    // remain.
    for (int v = command & 0xFFFF; v > 0; v /= 16)
        hex.insert(hex.begin(), digits[v % 16]);
    std::string frame = "\x02" + PadText(hex, 2, '0', "前");
    frame += data;
    frame += "\x03\r\n";
    return frame;
}

// --- Text decoders ----------------------------------------------------------------------------

bool ParseRB1900Text(std::string_view text, TScaleReading &reading)
{
    reading = {};
    try {
        const auto line = LastLineOfLength(text, 43);
        if (!line)
            return false;
        // The exact length of 43 makes the fixed positions valid, counted from 0: flags at 16 and
        // 17, the sign at 18, the weight at 19 to 25 and the text that decides Net at 27 to 33.
        const std::string &l = *line;
        reading.Zero = l[16] == 'S';
        reading.Stable = l[17] == 'S';
        reading.Weight = Number(l.substr(19, 7));
        if (l[18] == '-')
            reading.Weight = -reading.Weight;
        // Compared as text, so any other spelling of zero, blanks included, also marks the weight
        // as net.
        reading.Net = l.substr(27, 7) != "000.000";
        return true;
    } catch (const std::exception &e) {
        LogFailure("RB1900解析数据错误", e);
        reading = {};
        return false;
    }
}

bool ParseAcsPcText(std::string_view text, TScaleReading &reading)
{
    reading = {};
    try {
        if (IsBlankText(text))
            return false;
        // The length is measured with the blanks, which go only afterwards: "ST,NT,   1.234kg" has
        // 16 characters and gives ST, NT and 1.234kg, a stable net weight of 1.234.
        const auto line = LastLineOfLength(text, 16);
        if (!line)
            return false;
        const std::vector<std::string> fields = SplitScaleFields(RemoveBlanks(*line));
        if (fields.size() < 3)
            return false;
        reading.Stable = fields[0] == "ST";
        reading.Net = fields[1] == "NT";
        // Upper case comes first so that one removal covers kg, Kg and KG.
        reading.Weight = Number(RemoveAll(Upper(fields[2]), "KG"));
        reading.Zero = NearZero(reading.Weight);
        return true;
    } catch (const std::exception &e) {
        LogFailure("ACLPC解析数据错误", e);
        reading = {};
        return false;
    }
}

bool ParseAcs15ABText(std::string_view text, TScaleReading &reading)
{
    reading = {};
    try {
        if (IsBlankText(text))
            return false;
        const auto line = LastLineLongerThan(text, 4);
        if (!line)
            return false;
        // The last five characters are whole grams: "01234" gives 1.234. The line is longer than
        // 4, so the start position cannot wrap. No flag is read here, so Stable stays false.
        reading.Weight = Number(RemoveBlanks(line->substr(line->size() - 5))) / 1000.0;
        reading.Zero = NearZero(reading.Weight);
        return true;
    } catch (const std::exception &e) {
        LogFailure("ACS15AB解析数据错误", e);
        reading = {};
        return false;
    }
}

bool ParseAcsG310Text(std::string_view text, TScaleReading &reading)
{
    reading = {};
    try {
        if (IsBlankText(text) || text.size() < 10)
            return false;
        // The record is the ETX and the nine characters before it; only an ETX among the last
        // nine characters closes one, so a text without it gives no reading.
        std::size_t etx = std::string_view::npos;
        // The size test above keeps the start from wrapping, and i >= 9 leaves room for the nine
        // characters before the ETX.
        for (std::size_t i = text.size() - 9; i < text.size(); ++i)
            if (text[i] == '\x03' && i >= 9) {
                etx = i;
                break;
            }
        if (etx == std::string_view::npos)
            return false;
        // Within the record, position 1 is the sign, 2 to 8 the weight and 9 the ETX.
        const std::string_view record = text.substr(etx - 9, 10);
        const char sign = record[1];
        const double weight = Number(record.substr(2, 7));
        // Tested before anything is stored, so an 'E' record leaves `reading` at its defaults.
        if (sign == 'E')
            return false;
        reading.Weight = weight;
        // Only '+' can set Stable and Zero; '-' negates the weight, and another sign keeps it
        // without flags.
        if (sign == '+') {
            reading.Stable = true;
            reading.Zero = NearZero(weight);
        } else if (sign == '-') {
            reading.Weight = -weight;
        }
        return true;
    } catch (const std::exception &e) {
        LogFailure("ACSG310解析数据错误", e);
        reading = {};
        return false;
    }
}

bool ParseTBMT2KText(std::string_view text, TScaleReading &reading)
{
    reading = {};
    try {
        if (IsBlankText(text))
            return false;
        // Blanks go first, so the length test counts only what remains.
        const auto line = LastLineLongerThan(RemoveBlanks(text), 10);
        if (!line)
            return false;
        const std::vector<std::string> fields = SplitScaleFields(*line);
        if (fields.size() < 2)
            return false;
        reading.Stable = fields[0] == "ST";
        std::string weight = fields[1];
        // The order matters: with "k" taken out before "kg", "1.234kg" would keep its "g" and read
        // as 0.
        for (const char *unit : {"kg", "k", "NT", "GS"})
            weight = RemoveAll(weight, unit);
        reading.Weight = Number(weight);
        reading.Zero = NearZero(reading.Weight);
        return true;
    } catch (const std::exception &) {
        reading = {};
        return false;
    }
}

bool ParseHprtCs1Text(std::string_view text, TScaleReading &reading)
{
    reading = {};
    try {
        if (IsBlankText(text))
            return false;
        // Fields are counted from the start of the whole text, not from its last line.
        const std::vector<std::string> fields = SplitScaleFields(text);
        if (fields.size() < 7)
            return false;
        reading.Weight = Number(fields[4]);
        // An overload keeps the weight but returns before Stable and Zero are set.
        if (fields[1] == "F") {
            reading.Overload = true;
            return true;
        }
        reading.Stable = fields[1] == "S";
        reading.Zero = NearZero(reading.Weight);
        return true;
    } catch (const std::exception &e) {
        LogFailure("HPRTCS1解析数据错误", e);
        reading = {};
        return false;
    }
}

bool ParseTScaleText(std::string_view text, TScaleTextReading &out)
{
    out = {};
    try {
        const std::vector<std::string> lines = SplitScaleLines(text);
        // Set before the line search, so the caller has the count even when no line fits.
        out.Lines = static_cast<int>(lines.size());
        core::LogDebug("TSCale: " + std::to_string(out.Lines) + " Value:" + std::string(text));
        const auto line = LastLineOfLength(text, 18);
        if (!line)
            return false;
        const char status = (*line)[4];
        // The digit is a set of bits: '5' is 4 + 1, net and stable, while '1' is stable only.
        // Anything but a digit counts as no bits.
        const int bits = status >= '0' && status <= '9' ? status - '0' : 0;
        out.Reading.Stable = (bits & 1) != 0;
        out.Reading.Net = (bits & 4) != 0;
        out.WeightText = line->substr(5, 6);
        out.Reading.Weight = Number(out.WeightText);
        out.Reading.Zero = NearZero(out.Reading.Weight);
        return true;
    } catch (const std::exception &) {
        out = {};
        return false;
    }
}

bool ParseTcsText(std::string_view text, TScaleTextReading &out)
{
    out = {};
    try {
        out.Lines = static_cast<int>(SplitScaleLines(text).size());
        const auto line = LastLineOfLength(text, 17);
        if (!line)
            return false;
        core::LogDebug("TCS: " + std::to_string(out.Lines) + " Value:" + *line);
        const std::vector<std::string> fields = SplitScaleFields(RemoveBlanks(*line));
        if (fields.size() < 3)
            return false;
        out.Reading.Stable = fields[0] == "ST";
        out.Reading.Net = fields[1] == "NT";
        out.WeightText = fields[2];
        out.Underload = fields[2] == "UF";
        // "UF" carries no number, so the weight is 0. Zero is held false with it, so that an
        // underload does not look like an empty scale.
        out.Reading.Weight = out.Underload ? 0.0 : Number(fields[2]);
        out.Reading.Zero = !out.Underload && NearZero(out.Reading.Weight);
        return true;
    } catch (const std::exception &) {
        out = {};
        return false;
    }
}

bool ParseOsText(std::string_view text, std::string_view calcType, TScaleTextReading &out)
{
    out = {};
    try {
        const std::vector<std::string> fields = SplitScaleFields(text);
        if (fields.size() <= 1)
            return false;
        if (calcType == "OS2X_V2" && fields.size() > 5) {
            // The three fields joined are whole grams: "0", "1" and "234" make "01234", so 1.234.
            // The joined text has no decimal point, which is why WeightText is rebuilt from the
            // number.
            out.Reading.Weight = Number(Trim(fields[1]) + fields[2] + fields[3]) / 1000.0;
            out.WeightText = core::FormatFloat("0.000", out.Reading.Weight);
        } else {
            // The third field continues the second: "-" and "1.234" give "-1.234". With only two
            // fields the second stands alone.
            out.WeightText = Trim(fields[1]) + (fields.size() > 2 ? fields[2] : "");
            out.Reading.Weight = Number(out.WeightText);
        }
        out.Reading.Stable = fields[0] == "S";
        const std::string zero = fields.size() > 2 ? fields[2] : "";
        // Compared as text, so only these three spellings count as zero, and a reading of two
        // fields is never zero.
        out.Reading.Zero = zero == "00.000" || zero == "0.000" || zero == "0.00";
        return true;
    } catch (const std::exception &) {
        out = {};
        return false;
    }
}

bool ParseDibalText(std::string_view text, TScaleReading &reading)
{
    reading = {};
    std::vector<std::string> pieces;
    std::string current;
    for (char c : text) {
        if (c == '#') {
            // Empty pieces are dropped, so a leading, closing or doubled '#' does not shift the
            // positions: "#1#1234#1#0#" gives 1, 1234, 1 and 0, read as 1.234 kg, stable and not
            // net.
            if (!current.empty())
                pieces.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        pieces.push_back(current);
    if (pieces.size() < 4 || Trim(pieces[0]) != "1")
        return false;
    std::int32_t grams = 0;
    std::int32_t tare = 0;
    if (!core::TryStrToInt(Trim(pieces[1]), grams))
        return false;
    // An unreadable tare does not fail the reply as an unreadable weight does; the tare only
    // decides Net.
    core::TryStrToInt(Trim(pieces[3]), tare);
    reading.Weight = grams / 1000.0;
    reading.Stable = Trim(pieces[2]) == "1";
    reading.Net = tare > 0;
    reading.Zero = grams == 0;
    return true;
}

// --- Frame decoders ---------------------------------------------------------------------------

bool ParseInd231Frame(std::string_view frame, TScaleReading &reading)
{
    reading = {};
    try {
        if (frame.size() < 17)
            return false;
        const auto a = static_cast<unsigned char>(frame[1]);
        const auto b = static_cast<unsigned char>(frame[2]);
        const auto c = static_cast<unsigned char>(frame[3]);
        static const double divisors[8] = {1, 1, 1, 10, 100, 1000, 10000, 100000};
        // The low three bits of the first status byte place the decimal point: "001234" with 5 is
        // divided by 1000 and gives 1.234. The mask keeps the index inside the eight entries.
        double weight = RequiredNumber(frame.substr(4, 6)) / divisors[a & 7];
        // A low value of 1 in the third status byte divides by a further 1000, which brings grams
        // to kilograms.
        if ((c & 7) == 1)
            weight /= 1000.0;
        if (b & 0x02)
            weight = -weight;
        reading.Weight = weight;
        reading.Overload = (b & 0x04) != 0;
        // Inverted against the other flags: the bit is set while the weight is not stable.
        reading.Stable = (b & 0x08) == 0;
        reading.Zero = NearZero(weight);
        return true;
    } catch (const std::exception &e) {
        LogFailure("IND231解析数据错误", e);
        reading = {};
        return false;
    }
}

bool ParseDS781Frame(std::string_view frame, TScaleReading &reading)
{
    reading = {};
    try {
        // The tare at 12 to 17 is the last part read, so 18 bytes cover each access below.
        if (frame.size() < 18)
            return false;
        const auto status = static_cast<unsigned char>(frame[1]);
        double weight = RequiredNumber(frame.substr(4, 6));
        // Read with RequiredNumber like the weight, so a garbled tare rejects the whole frame.
        const double tare = RequiredNumber(frame.substr(12, 6));
        reading.Zero = (status & 0x01) != 0;
        reading.Stable = (status & 0x02) != 0;
        reading.Overload = (status & 0x08) != 0;
        // The bits 0x10, 0x04 and 0x02 must all be set. Status 0x16 gives a negated weight with
        // Overload and Stable on, while 0x12 changes nothing here.
        if ((status & 0x16) == 0x16) {
            reading.Overload = true;
            weight = -weight;
        }
        reading.Weight = weight;
        reading.Net = tare > 0.0001;
        return true;
    } catch (const std::exception &) {
        reading = {};
        return false;
    }
}

bool ParseAcsA280Text(std::string_view text, TScaleReading &reading)
{
    reading = {};
    try {
        if (IsBlankText(text))
            return false;
        const std::vector<std::string> fields = SplitScaleFields(Trim(text));
        // Exactly four: a text with a second record joined on has more fields and is refused.
        if (fields.size() != 4)
            return false;
        // Taken before the loop below strips the sign from the text.
        const bool negative = !fields[0].empty() && fields[0][0] == '-';
        std::string weight = fields[0];
        // "kg" has to go before "g"; otherwise a "k" would be left, RequiredNumber would raise and
        // the text would be rejected.
        for (const char *part : {"+", "-", "kg", "g"})
            weight = RemoveAll(weight, part);
        reading.Weight = RequiredNumber(weight);
        if (negative)
            reading.Weight = -reading.Weight;
        reading.Zero = fields[1] == "Z";
        reading.Overload = fields[1] == "O";
        reading.Net = fields[2] == "N";
        reading.Stable = fields[3] == "S";
        return true;
    } catch (const std::exception &) {
        reading = {};
        return false;
    }
}

std::optional<int> HexDigitByteValue(unsigned char byte)
{
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    if (high > 9 || low > 9)
        return std::nullopt;
    // '5' is 0x35, read as 35, and gives 5. Bytes other than digits can pass too: a blank, 0x20,
    // gives -10 and 'u', 0x75, gives 45, so callers test their special letters first.
    return high * 10 + low - 30;
}

bool DecodeVivaFrame(std::string_view frame, TFrameReading &out)
{
    out = {};
    // Wraps for an empty frame, but the size test below comes first in its condition, so the
    // wrapped value never indexes.
    const std::size_t etx = frame.size() - 1;
    if (frame.size() < 22 || frame[etx] != '\x03')
        return false;
    out.Stable = frame[etx - 21] == '0';
    out.WeightText = std::string(frame.substr(etx - 19, 5));
    double weight = 0;
    for (int p = 0; p < 5; ++p) {
        const auto byte = static_cast<unsigned char>(frame[etx - 19 + p]);
        // The marks are tested before the byte is decoded: 'u' would pass as 45, '^' and '-' would
        // fail the frame. Overload and underload return true with Weight left at 0.
        if (byte == '^') {
            out.Overload = true;
            return true;
        }
        if (byte == 'u') {
            out.Underload = true;
            return true;
        }
        if (byte == '-') {
            // The minus takes up a digit's place and adds nothing: "-1234" gives -1.234.
            out.Negative = true;
            continue;
        }
        const auto digit = HexDigitByteValue(byte);
        if (!digit)
            return false;
        // The first byte counts tens: "12345" is 10 + 2 + 0.3 + 0.04 + 0.005, so 12.345.
        weight += *digit * 10.0 / std::pow(10.0, p);
    }
    out.Weight = out.Negative ? -weight : weight;
    return true;
}

bool DecodeDigiSmFrame(std::string_view frame, TFrameReading &out)
{
    out = {};
    if (frame.size() < 7 || frame[0] != '\x02')
        return false;
    // The last byte is left out. With at least seven bytes `first` is 1 or more, so the STX is
    // never taken as a digit.
    const std::size_t first = frame.size() - 6;
    out.WeightText = std::string(frame.substr(first, 5));
    double weight = 0;
    for (int p = 0; p < 5; ++p) {
        const auto byte = static_cast<unsigned char>(frame[first + p]);
        if (byte == 'O') {
            out.Overload = true;
            return true;
        }
        if (byte == 'U') {
            out.Underload = true;
            return true;
        }
        if (byte == '.')
            continue;
        const auto digit = HexDigitByteValue(byte);
        if (!digit)
            return false;
        // The skipped point still uses up its place in p: in "1.234" the 1 counts units at p = 0
        // and the 2 counts tenths at p = 2, which gives 1.234.
        weight += p == 0 ? *digit : *digit * 10.0 / std::pow(10.0, p);
    }
    out.Weight = weight;
    return true;
}

bool DecodeZqJ7Frame(std::string_view frame, TFrameReading &out)
{
    out = {};
    const std::size_t eot = frame.size() - 1;
    if (frame.size() < 13 || frame[eot] != '\x04')
        return false;
    out.StatusText = std::string(1, frame[eot - 12]);
    out.Negative = frame[eot - 11] == '-';
    std::string digits;
    // Six characters are read and the point dropped: "12.345" leaves "12345", whose first digit
    // counts tens.
    for (std::size_t i = eot - 10; i <= eot - 5; ++i)
        if (frame[i] != '.')
            digits += frame[i];
    out.WeightText = digits.substr(0, 5);
    double weight = 0;
    for (std::size_t p = 0; p < 5 && p < digits.size(); ++p) {
        const auto digit = HexDigitByteValue(static_cast<unsigned char>(digits[p]));
        if (!digit)
            return false;
        // A blank decodes to -10 and is raised to 0, so a padded " 1.234" still gives 1.234.
        weight += std::max(*digit, 0) * 10.0 / std::pow(10.0, static_cast<double>(p));
    }
    out.Stable = out.StatusText == "S";
    out.Weight = out.Negative ? -weight : weight;
    return true;
}

bool DecodeCl5000Frame(std::string_view frame, TFrameReading &out)
{
    out = {};
    const std::size_t eot = frame.size() - 1;
    if (frame.size() < 12 || frame[eot] != '\x04')
        return false;
    const auto status = static_cast<unsigned char>(frame[eot - 11]);
    const int high = status >> 4;
    const int low = status & 0x0F;
    // Read like a weight byte but without the minus 30: 0x31 gives 31, which is odd and so stable.
    // A byte with a letter digit gives 0, not stable, and does not fail the frame.
    out.Status = high <= 9 && low <= 9 ? high * 10 + low : 0;
    out.StatusText = std::to_string(out.Status);
    out.Negative = frame[eot - 8] == '-';
    out.WeightText = std::string(frame.substr(eot - 7, 7));
    double weight = 0;
    for (int p = 0; p < 7; ++p) {
        const auto digit = HexDigitByteValue(static_cast<unsigned char>(frame[eot - 7 + p]));
        if (!digit)
            return false;
        // Seven digits from the thousands down: "0012345" gives 12.345.
        weight += *digit * 1000.0 / std::pow(10.0, p);
    }
    out.Stable = out.Status % 2 == 1;
    out.Weight = out.Negative ? -weight : weight;
    return true;
}

std::optional<double> DecodeHaoshunFrame(std::string_view frame)
{
    if (frame.size() < 22 || frame.back() != '\r')
        return std::nullopt;
    const std::size_t cr = frame.size() - 1;
    // The size test makes cr at least 21, so the start cannot wrap.
    const std::string text = Trim(frame.substr(cr - 21, 6));
    if (text.empty())
        return std::nullopt;
    // Whole grams: "001234" gives 1.234.
    return RequiredNumber(text) / 1000.0;
}

std::string LowScaleWeightText(std::string_view chars)
{
    // Fewer than two characters give an empty text, which the size test below then passes by.
    std::string text(chars.size() >= 2 ? chars.substr(0, chars.size() - 2) : std::string_view());
    // Position 0 is taken as the sign column and the length stays the same: " 01.234kg" gives "
    // 1.234" and "-01.234kg" gives " -1.234".
    if (text.size() >= 2 && text[1] == '0') {
        text[1] = ' ';
        if (text[0] == '-') {
            text[0] = ' ';
            text[1] = '-';
        }
    }
    return text;
}

} // namespace devices
