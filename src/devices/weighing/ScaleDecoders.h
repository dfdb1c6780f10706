// The frame and text rules of the serial scales: pure functions that turn what a scale sent into
// a reading. The weighing dialog and the sale screen's own readers both call them. A decoder
// answers false when it found no reading, logs its failure text where the scale's rule has one,
// and never raises.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devices {

struct TScaleReading
{
    double Weight = 0; //!< kilograms, negative allowed
    bool Stable = false;
    bool Zero = false;
    bool Net = false;
    bool Overload = false;

    bool operator==(const TScaleReading &) const = default;
};

//! No scale the till drives weighs more, in kilograms (the LONGFLY reader's own overload line):
//! a reading above it (such as "3e8" in a weight field) is a garbled frame, never a weight to
//! price or to accept.
inline constexpr double kMostScaleWeight = 9999.0;

// --- Common text rules ------------------------------------------------------------------------

//! Lines split at CR LF, CR or LF.
std::vector<std::string> SplitScaleLines(std::string_view text);
//! The last line of exactly `length` characters, searching from the last line backwards.
std::optional<std::string> LastLineOfLength(std::string_view text, std::size_t length);
//! Fields split at commas; a blank run separates too, blanks next to a comma belong to it, a
//! comma at the very end adds an empty field, a field opened by a double quote runs to the
//! closing quote.
std::vector<std::string> SplitScaleFields(std::string_view line);
//! The trimmed text; its last `width` characters when longer, else `fill` added in front
//! ("前") or behind ("后") up to the width; any other side leaves it as it is.
std::string PadText(std::string_view text, std::size_t width, char fill, std::string_view side);
//! STX, the command as two upper-case hexadecimal digits, the data, ETX, CR LF.
std::string BuildAcsLFrame(int command, std::string_view data);

// --- Text decoders of the scales read through the port control or a library -------------------

bool ParseRB1900Text(std::string_view text, TScaleReading &reading);
bool ParseAcsPcText(std::string_view text, TScaleReading &reading);
bool ParseAcs15ABText(std::string_view text, TScaleReading &reading);
bool ParseAcsG310Text(std::string_view text, TScaleReading &reading);
bool ParseTBMT2KText(std::string_view text, TScaleReading &reading);
bool ParseHprtCs1Text(std::string_view text, TScaleReading &reading);

//! A reading together with the weight text as the scale wrote it (shown as it stands).
struct TScaleTextReading
{
    TScaleReading Reading;
    std::string WeightText;
    bool Underload = false; //!< TCS "UF"
    int Lines = 0;          //!< lines found in the text (for the log)
};

//! TScale: the line of 18 characters; status digit at 5 (bit 0 stable, bit 2 net), weight text
//! at 6 to 11. Logs the lines at DEBUG.
bool ParseTScaleText(std::string_view text, TScaleTextReading &out);
//! TCS: the line of 17 characters, blanks removed; fields "ST", "NT", the weight or "UF".
bool ParseTcsText(std::string_view text, TScaleTextReading &out);
//! The OS scales' reading text ("OS2X_V2" reads a three-field weight in grams).
bool ParseOsText(std::string_view text, std::string_view calcType, TScaleTextReading &out);
//! The DIBAL reply to "#WD#".
bool ParseDibalText(std::string_view text, TScaleReading &reading);

// --- Frame decoders -----------------------------------------------------------------------------

//! STX, A, B, C, six weight characters, six tare characters, CR (17 bytes).
bool ParseInd231Frame(std::string_view frame, TScaleReading &reading);
//! 37 bytes ending with LF.
bool ParseDS781Frame(std::string_view frame, TScaleReading &reading);
//! The bytes of one receive event: "<weight>,<Z|O>,<N>,<S>".
bool ParseAcsA280Text(std::string_view text, TScaleReading &reading);

//! The value of a weight byte of the VIVA, DIGI_SM, ZQ_J7 and CL5000 frames: its two hexadecimal
//! digits read as a decimal number, minus 30; nothing when a digit is a letter.
std::optional<int> HexDigitByteValue(unsigned char byte);

//! What a byte frame of the self-sending scales carries.
struct TFrameReading
{
    double Weight = 0; //!< kilograms, the sign applied
    bool Negative = false;
    bool Overload = false;
    bool Underload = false;
    bool Stable = false;
    int Status = 0;           //!< CL5000: the status number
    std::string StatusText;   //!< ZQ_J7 / CL5000 (logged)
    std::string WeightText;   //!< the weight bytes used (logged)
};

//! VIVA: `frame` ends with the ETX; the status byte 21 before it, the weight bytes 19 to 15.
bool DecodeVivaFrame(std::string_view frame, TFrameReading &out);
//! DIGI_SM: the frame starting at its STX; the five bytes before its last byte.
bool DecodeDigiSmFrame(std::string_view frame, TFrameReading &out);
//! ZQ_J7: `frame` ends with the EOT.
bool DecodeZqJ7Frame(std::string_view frame, TFrameReading &out);
//! CL5000: `frame` ends with the EOT.
bool DecodeCl5000Frame(std::string_view frame, TFrameReading &out);
//! HAOSHUN: `frame` ends with the CR; nothing for an empty weight text.
std::optional<double> DecodeHaoshunFrame(std::string_view frame);

// --- The default scale family (its library's messages) -----------------------------------------

//! The weight text of the library's kilogram message: its characters without the last two (the
//! unit), a leading zero blanked; a minus sign in front of that zero moves into its place.
std::string LowScaleWeightText(std::string_view chars);

} // namespace devices
