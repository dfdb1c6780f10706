// Small text functions the screens share: phone-number tests, padding, the item-type and
// report-template names, and file-name parts. Lengths count GBK bytes, as the receipts and the
// servers' fixed fields do.
#pragma once

#include <string>
#include <string_view>

namespace core {

//! 7, 8, 11 or 12 characters that read as a 64-bit integer.
bool IsPhoneNumber(std::string_view text);
//! 11 characters beginning with "1" or "853".
bool IsMobileNumber(std::string_view text);
//! "0" in front until the length is reached; a longer text is unchanged.
std::string PadLeftZeros(std::string_view text, int length);
//! "0" appended until the length is reached; a longer text is cut to the length.
std::string PadRightZeros(std::string_view text, int length);
//! As PadRightZeros with blanks.
std::string PadRightSpaces(std::string_view text, int length);

//! The item type code of a type name; 1 for an unknown name.
int ItemTypeCode(std::string_view name);
//! The item type name of a code; "标准" for an unknown code.
std::string ItemTypeName(int code);
//! The document a report template prints; other texts unchanged.
std::string ReportDisplayName(std::string_view templateName);
//! The report template of a document name; other texts unchanged.
std::string ReportTemplateName(std::string_view displayName);

//! <font color="colour">text</font>
std::string ColoredHtmlText(std::string_view text, std::string_view colour);
//! The text without the symbols an item name may not carry to the payment service:
//! * ( ) （ ） / \ [ ] 【 ， 。 ？ & ！ @ % # ； “ 《 》 < >
std::string StripNameSymbols(std::string_view text);
//! The text without the ASCII capitals A to Z.
std::string DropCapitalLetters(std::string_view text);
//! The file name without folder ("/" or "\") and extension.
std::string FileNameWithoutExt(std::string_view path);
//! The last part when split at "." and blanks; empty for an empty text.
std::string LastDotPart(std::string_view text);
//! The characters before the first "."; empty when there is none.
std::string TextBeforeFirstDot(std::string_view text);

} // namespace core
