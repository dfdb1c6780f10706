// Codes that carry more than an item: price-change codes, food-traceability links that hold a
// GTIN, package barcodes and the 18-character weighed traceability (BQ) codes. Reading a code is
// pure and comes first (positions are 1-based characters, as the codes are printed); the sale
// screen's entry actions (SpecialCodes.cpp) then look the item up and add it.
#pragma once

#include <string>
#include <vector>

namespace sale {

//! A price-change code read.
struct TChangeDiscountCode
{
    //! The code is a 20-character weight barcode: the weight-barcode entry takes it.
    bool WeightBarcode = false;
    //! Empty when the code was read; else the refusal.
    std::string Error;
    //! The item barcode: from the 7th character, without the last one.
    std::string Barcode;
};

//! Reads a trimmed price-change code against the sale parameters' weight-code prefix.
//! Characters 3 to 6 must read as a number ("商品条码输入有误！"); an empty barcode is
//! "商品条码为空！".
TChangeDiscountCode ParseChangeDiscountCode(const std::string &code, const std::string &weightPrefix);

//! The GTIN of a traceability link.
struct TGtinCode
{
    //! The link has a "gtin" part (a link without one is not a traceability code).
    bool HasGtin = false;
    //! The part after "gtin", one leading "0" dropped; empty when the part is empty or missing.
    std::string Gtin;
};

//! Reads the link's parts separated by "/".
TGtinCode ParseGtinCode(const std::string &text);

//! The item barcode of one BQ code: characters 3 to 9 of an 18-character code; empty for any
//! other length (the entry refuses it with "商品条码为空！").
std::string ParseBqCode(const std::string &code);

//! The codes of a box text holding several separated by ",", each trimmed; empty ones dropped.
std::vector<std::string> SplitInputBoxCodes(const std::string &text);

//! How one searched code enters its item: what tells the item-code entry and the traceability
//! entry apart (their tenant lists, texts and logs); the search, the weighing, the large-amount
//! question and the made-to-order parent are shared.
struct TCodeSearchEntry
{
    //! The code searched and recorded as scanned.
    std::string Code;
    //! The code as the cashier typed it, shown in the refusals.
    std::string Shown;
    //! Tenants that search by barcode although shortcuts are on.
    const char *PlainSearchTenants = "";
    //! Tenants whose weighed items are weighed at this entry.
    const char *WeighTenants = "";
    //! The entry's log names: "条码"/"plu条码" for item codes, "gtin条码"/"Gtinplu条码" for
    //! traceability links.
    const char *StockLogName = "";
    const char *SaleLogName = "";
    //! Item codes: a weighed item asks whether its weight counts, and short codes are refused
    //! for the card-payment-discount tenants.
    bool ItemCodeRules = false;
    //! Traceability links: every refusal is a close-only message.
    bool CloseOnlyRefusals = false;
};

} // namespace sale
