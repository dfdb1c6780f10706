// Pinyin initials (the search code of item names: 可口可乐500ml gives KKKL500ML) and the three
// stripping functions of typed input, codes and names sent to the payment services.
//
// Texts go in and come out as UTF-8. Each character is judged by its GBK form: a character GBK
// cannot hold becomes "?". None of the functions raises.
#pragma once

#include <string>
#include <string_view>

namespace core {

//! The initial of each Chinese character, ASCII kept (small letters upper-cased), the
//! punctuation marks of StripPunctuation removed first; other characters stay as they are.
std::string GetPinyinInitials(std::string_view text);
//! Removes * ( ) （ ） / \ [ ] 【 ， 。 ？
std::string StripPunctuation(std::string_view text);
//! Removes the marks of StripPunctuation and & ！ @ % # ； “ 《 》 < >
std::string StripSymbols(std::string_view text);
//! Removes the ASCII capitals A to Z.
std::string StripCapitalLetters(std::string_view text);

} // namespace core
