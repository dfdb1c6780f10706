// A look at a stored report document before it is parsed: its declared encoding, and its size
// in pages, bands, objects and nesting depth, counted on the raw text so that a document over a
// limit is refused before anything is built from it.
#pragma once

#include <string>
#include <string_view>

namespace reports::fr3 {

struct ScanLimits
{
    int pages = 0;
    int bands = 0;
    int objects = 0;
    int depth = 0;
};

//! The encoding named by the XML declaration ("" when there is none), as written.
std::string DeclaredEncoding(std::string_view text);

//! Counts the elements of the document: the root's children whose name ends in "Page" are
//! pages, their children bands, everything deeper objects. Answers the limit a document is
//! over ("" when it is within all of them). Malformed markup is left to the parser.
std::string ScanStructure(std::string_view text, const ScanLimits &limits);

} // namespace reports::fr3
