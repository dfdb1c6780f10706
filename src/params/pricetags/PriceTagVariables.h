// The texts a price-tag template prints, asked for by name: store staff design tags with this
// vocabulary, and the report engine asks every field of every tag while it prepares a print.
//
// A name is resolved in this order:
//  1. the names of the tables (item, prices, units, trace record, branch), letter case ignored;
//  2. a name holding "ItemNoteInfo_" (letter case kept): one line of the item's note;
//  3. a name holding "Map" (letter case kept): the tag's own key/value list;
//  4. anything else: empty.
// The tables are built once per process as one hash map whose hash and comparison ignore
// letter case, so a field costs one probe, never a chain of comparisons.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "params/pricetags/PosItemEx.h"

#include <span>
#include <string>
#include <string_view>

namespace params {

//! The till's book code and branch the branch prices and branch names are read for.
struct TPriceTagBranch
{
    const std::string &BookCode;
    int BranchNum = 0;
};

//! The text of the template field `name` for the tag; empty for a name nothing resolves.
std::string
GetVariableValue(const std::string &name, const TPosItemEx &item, const TPriceTagBranch &branch);

//! A name holding "ItemNoteInfo_": n is the text after the name's first "_" as an integer (0
//! when it is none): 0 the whole note, n >= 1 its n-th line (lines end at a line feed, a
//! carriage return before it dropped; empty past the last line), a negative n empty.
std::string GetItemNotePart(const std::string &name, const TPosItemEx &item);
//! The value of the first entry of the tag's key/value list whose key equals the name letter
//! for letter; empty when none.
std::string GetItemMapValue(const std::string &name, const TPosItemEx &item);
//! The item's unit without surrounding blanks; the grade's (without blanks) when the tag has a
//! grade whose unit is not empty.
std::string GetPriceTagItemUnit(const model::TPosItem &item, const model::TPosItemGrade *grade);

//! The price truncated towards zero, in decimal, then "."; blanks in front up to 4 characters
//! ("  6.", " 18.", "2048."). A price outside the till's money range prints nothing (in both
//! parts): it is never converted.
std::string PriceIntegerPart(double price);
//! The fraction of the price as "0.00" without its first two characters (6.3 gives "30").
std::string PricePointPart(double price);
//! "%.2f" of the core formatting (locale-free, half away from zero on the 15-digit decimal
//! form), without its general formatter where the cents are plain.
std::string FormatPriceTagMoney(double value);
//! The price of 500 g when the unit is "公斤"; the price unchanged for any other unit.
double PerJinPrice(double price, const std::string &unit);

//! The fields the tag data set declares, in the order the designer lists them (143 names).
std::span<const char *const> DeclaredPriceTagFields();
//! Whether the name is one of the tables' names (letter case ignored).
bool IsPriceTagTableName(std::string_view name);

} // namespace params
