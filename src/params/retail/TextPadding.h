// Lining texts up in fixed columns (receipts, pole displays, fixed-width exports) and taking
// apart the packed texts of device settings. Widths count GBK bytes, as the printers and
// displays do: one per ASCII character, two per Chinese character. A text is never cut inside
// a character: when the width would end inside one, the cut moves back before it and the
// byte left over is filled, so a padded text always has exactly the asked width.
// Pure functions on UTF-8 texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace params {

//! The text followed by blanks up to the width; a longer text cut to the width.
std::string PadTextRight(std::string_view text, std::size_t width);
//! Blanks followed by the text up to the width; a longer text cut to the width (what is
//! left over by a cut before a two-byte character is a blank in front).
std::string PadTextLeft(std::string_view text, std::size_t width);
//! The text followed by "0" up to the width; a longer text cut to the width.
std::string PadZerosRight(std::string_view text, std::size_t width);
//! "0" followed by the text up to the width; a longer text unchanged.
std::string PadZerosLeft(std::string_view text, std::size_t width);

struct TSemicolonParts
{
    std::string Head;
    std::string Tail;
};
//! Without ";" an empty head and the whole text as tail; else the text before the first ";"
//! and the text after it ("COM1;9600" gives "COM1" and "9600").
TSemicolonParts SplitAtSemicolon(std::string_view text);

//! The text between the first "[" and the first "]": from the start when there is no "[",
//! empty when there is no "]" or it stands before the "[".
std::string ExtractBracketText(std::string_view text);

} // namespace params
