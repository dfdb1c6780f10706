// A seeded generator of one item download page in the JSON form the centre
// sends for findPosItem: the reply {"id":..,"result":{"result":{"javaClass":
// "java.util.ArrayList","list":[...]}}} whose items carry the item keys, two barcodes, one grade and
// an extension matrix, with Chinese names; members without a value are left
// out, as the centre's serializer does. The same seed gives the same text.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace bench {

// Writes the page by appending to one string, item by item, with no whitespace and no escaping, so
// the texts and keys used here must not need any. Every random value comes from one generator
// seeded at the start, and the draws happen as the members are written; adding, removing or moving
// one changes all the text after it. The position of a key in the tables also matters, since only
// the leading texts and prices are written. With 0 items the result is a complete reply with an
// empty list.
inline std::string MakeItemPage(int items, std::uint32_t seed)
{
    static const char *const kTexts[] = {
        "systemBookCode", "itemCode", "itemBarcode", "itemName", "itemSpec", "storeItemPinyin",
        "itemUnit", "itemDepartment", "itemCategory", "itemNoteInfo", "itemSaleMessage",
        "itemInvoiceMessage", "itemBrand", "itemCostMode", "itemPurchaseScope", "itemCategoryCode",
        "itemAssistUnit", "itemPlace", "itemStorePlace", "itemPurchaseUnit", "itemInventoryUnit",
        "itemTransferUnit", "itemWholesaleUnit", "itemUnitGroup", "itemBarcodeTwo", "itemBarcodeThree",
        "itemMethod", "itemEnName", "barcodeScaleLabelNum"};
    static const char *const kIntegers[] = {"itemType", "itemValidPeriod", "itemRemindPeriod",
                                            "itemSequence", "itemStatus", "itemPriceAdj"};
    static const char *const kDoubles[] = {
        "itemRegularPrice", "itemLevel2Price", "itemLevel3Price", "itemLevel4Price", "itemMinPrice",
        "itemPointValue", "itemCostPrice", "itemTransferPrice", "itemAssistRate", "itemPurchaseRate",
        "itemInventoryRate", "itemTransferRate", "itemWholesaleRate", "itemWholesalePrice",
        "itemGrossRate", "itemLevel2Wholesale", "itemLevel3Wholesale", "itemLevel4Wholesale",
        "storeItemInTax", "storeItemOutTax", "itemTransferGross", "itemWholesaleGross",
        "itemWholesaleGross2", "itemWholesaleGross3", "itemWholesaleGross4", "itemMaxPrice",
        "itemInTax", "itemOutTax"};
    static const char *const kBooleans[] = {
        "storeItemFlag", "itemPosChangePriceFlag", "itemDelTag", "itemPointActived",
        "itemStockCeaseFlag", "itemSaleCeaseFlag", "itemEliminativeFlag", "itemWeightFlag",
        "itemPriceTagFlag", "itemWholesaleFlag", "itemTransferFixedGross", "itemWholesaleFixedGross",
        "itemDiscounted", "itemWholesaleFixedGross2", "itemWholesaleFixedGross3",
        "itemWholesaleFixedGross4", "itemPrintLabelFlag", "itemManufactureFlag", "itemPackageActived"};
    static const char *const kDates[] = {"itemCreateTime", "itemDelTime", "itemLastEditTime"};
    static const char *const kWords[] = {"红富士苹果", "有机蔬菜", "进口牛奶", "散装大米", "鲜切水果",
                                         "冷冻水饺", "精品茶叶", "手工面包"};

    std::mt19937 random(seed);
    // Gives 0 to below - 1, so below must be positive. The plain remainder is used with mt19937,
    // whose sequence the standard fixes, whereas the results of the standard distributions may
    // differ between libraries.
    auto number = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    // 8 is the number of entries in kWords and has to follow it.
    auto word = [&] { return std::string(kWords[number(8)]); };
    auto date = [&] {
        // Milliseconds, in whole seconds over a span of about eleven and a half days. The LL
        // suffixes matter, as the value does not fit in 32 bits.
        return std::string(R"({"javaClass":"java.util.Date","time":)")
               + std::to_string(1700000000000LL + number(1000000) * 1000LL) + "}";
    };

    std::string page = R"({"id":1,"result":{"result":{"javaClass":"java.util.ArrayList","list":[)";
    // An estimate of the bytes per item that saves repeated growth: 5,000 items reserve 11 MB. A
    // negative count would turn into a huge size here.
    page.reserve(static_cast<std::size_t>(items) * 2200);
    for (int i = 1; i <= items; ++i) {
        const std::string num = std::to_string(i);
        if (i > 1)
            page += ',';
        page += R"({"itemNum":)" + num;
        // Names and descriptions in Chinese, codes and units short, the rest mostly empty, as
        // the centre's items are.
        // Members the centre has no value for are left out, as its serializer does.
        int text = 0;
        for (const char *key : kTexts) {
            // systemBookCode to itemName get a Chinese word and the number, the next eight up to
            // itemInvoiceMessage get a code such as C12, and the 17 from itemBrand on are left
            // out.
            if (text < 4)
                page += std::string(",\"") + key + "\":\"" + word() + num + "\"";
            else if (text < 12)
                page += std::string(",\"") + key + "\":\"C" + num + "\"";
            ++text;
        }
        for (const char *key : kIntegers)
            page += std::string(",\"") + key + "\":" + std::to_string(number(100));
        // The prices as the centre writes them, the rates and taxes mostly 0.
        int money = 0;
        for (const char *key : kDoubles)
            if (money++ < 8)
                page += std::string(",\"") + key + "\":" + std::to_string(number(10000)) + "."
                        + std::to_string(10 + number(90));
        for (const char *key : kBooleans)
            page += std::string(",\"") + key + "\":" + (number(2) ? "true" : "false");
        for (const char *key : kDates)
            page += std::string(",\"") + key + "\":" + date();
        // Sent as a quoted string, unlike the bare true and false of the flags above, so a page
        // holds both forms.
        page += R"(,"itemSaleNoStore":")" + std::string(number(2) ? "true" : "false") + "\"";
        page += R"(,"itemBars":{"javaClass":"java.util.ArrayList","list":[)";
        for (int bar = 1; bar <= 2; ++bar) {
            if (bar > 1)
                page += ',';
            // Stepping by 3 with at most two bars keeps the codes apart: item 1 ends in 4 and 5,
            // item 2 in 7 and 8.
            page += R"({"itemNum":)" + num + R"(,"itemBarNum":)" + std::to_string(bar)
                    + R"(,"systemBookCode":"1001","itemBarCode":"69)" + std::to_string(10000000 + i * 3 + bar)
                    + R"(","itemBarCreateDate":)" + date() + R"(,"itemBarRate":"1.00"})";
        }
        page += "]}";
        // The grade number starts above 2 to the power of 32, so that it needs a 64-bit integer:
        // item 1 gets 4294967297.
        page += R"(,"posItemGrades":{"javaClass":"java.util.ArrayList","list":[{"itemGradeNum":)"
                + std::to_string(4294967296LL + i) + R"(,"itemNum":)" + num
                + R"(,"systemBookCode":"1001","itemGradeCode":"G)" + num + R"(","itemGradeName":")" + word()
                + R"(","itemGradeRegularPrice":"12.50","itemGradeUnit":"箱","itemGradePointActived":"true",)"
                + R"("itemGradeSaleCeaseFlag":"false","itemGradeWeightFlag":"","itemGradeEditTime":)" + date()
                + "}]}";
        // A plain object, without the javaClass and list wrapper that the bars and grades have.
        page += R"(,"posItemMatrix":{"itemNum":)" + num + R"(,"systemBookCode":"1001")";
        for (int extend = 1; extend <= 3; ++extend)
            page += ",\"itemExtend" + std::to_string(extend) + "\":\"" + word() + "\"";
        // Closes the matrix and then the item.
        page += "}}";
    }
    // Closes the list, the inner result, the outer result and the reply, matching the opening
    // text.
    page += "]}}}";
    return page;
}

} // namespace bench
