/*
 * Checks how JSON objects become item records and how some of those records are written back. Most
 * tests build a short JSON text, turn it into a tree with Parse, hand the tree's pointer to a
 * converter's static reader and compare the record's properties. Writer tests fill a record
 * instead and look at the keys, their order and the form of the values. DownloadPageItems serves
 * the tests of downloaded pages, and a log-capturing fixture lets one of them count warnings. The
 * tests share no data, so their order does not matter.
 */
#include "services/json/item/ItemJson.h"
#include "services/json/item/ItemRecordsJson.h"
#include "services/json/item/PosItemReportJson.h"

#include "core/Exception.h"

#include "FieldCheck.h"
#include "LogCapture.h"

#include <gtest/gtest.h>


namespace services::json {
namespace {

using testing::DateText;
using testing::ExpectFields;
using testing::Parse;
using testing::WithDate;

// Gives the same spelling of a flag to three readers, because each group of properties has its own
// rule for it. A plain Boolean must fall back to true, while a tri-state must keep "not given"
// apart from both true and false.
TEST(ItemJson, TextFlagsOfItemsGradesAndMatrices)
{
    struct Case
    {
        const char *member; //!< the member as it stands in the object, "" for none
        bool saleNoStore;   //!< ItemSaleNoStore and StoreMatrixManage
        int gradeState;     //!< the grade tri-states
        int stockEnabled;   //!< the matrix's reversed tri-state
    };
    // The first three rows are the "no value" spellings: absent, empty text and null all leave the
    // Boolean true and the tri-states 0. After that a grade state is 1 for true and 2 for false,
    // and the matrix state is the other way round. So the text "0" gives false, 2 and 1. Case does
    // not matter, as "FALSE" shows.
    const Case cases[] = {
        {"", true, 0, 0},           {R"("")", true, 0, 0},        {"null", true, 0, 0},
        {R"("true")", true, 1, 2},  {R"("FALSE")", false, 2, 1},  {R"("0")", false, 2, 1},
        {R"("1")", true, 1, 2},     {"true", true, 1, 2},         {"false", false, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        // Yields a comma, the quoted key and the raw member text, or nothing when the case has no
        // member. The comma comes first, so the result can only follow another member; that is why
        // the objects below open with a number.
        auto member = [&](const char *key) {
            return *c.member ? std::string(",\"") + key + "\":" + c.member : std::string();
        };
        auto item = TPosItemJson::FromJson(
            Parse("{\"itemNum\":1" + member("itemSaleNoStore") + "}").get());
        EXPECT_EQ(item->ItemSaleNoStore, c.saleNoStore);

        // One spelling goes to three keys at once. The key itemGradeSaleCeaseFlag is expected to
        // land in ItemGradeSaleCaseFlag, not in the property that shares its name.
        auto grade = TPosItemGradeJson::FromJson(
            Parse("{\"itemGradeNum\":4294967301" + member("itemGradePointActived")
                  + member("itemGradeSaleCeaseFlag") + member("itemGradeWeightFlag") + "}")
                .get());
        // The number is 2^32 + 5, so a reader that went through 32 bits would give 5 here.
        EXPECT_EQ(grade->ItemGradeNum, 4294967301);
        EXPECT_EQ(grade->ItemGradePointActived, c.gradeState);
        EXPECT_EQ(grade->ItemGradeSaleCaseFlag, c.gradeState);
        EXPECT_EQ(grade->ItemGradeWeightFlag, c.gradeState);
        EXPECT_FALSE(grade->ItemGradeSaleCeaseFlag) << "the Boolean twin is never read";

        // Two rules meet in one record: storeMatrixManage follows the Boolean with its default of
        // true, storeMatrixStockEnabled the reversed tri-state.
        auto matrix = TStoreMatrixJson::FromJson(
            Parse("{\"itemNum\":1" + member("storeMatrixManage") + member("storeMatrixStockEnabled")
                  + "}")
                .get());
        EXPECT_EQ(matrix->StoreMatrixManage, c.saleNoStore);
        EXPECT_EQ(matrix->StoreMatrixStockEnabled, c.stockEnabled);
    }
}

// Separates "no list" from "empty list". The Peek methods are used since they report a missing
// child as null, which is what the first half has to see.
TEST(ItemJson, NestedListsAndMatrixOnlyWhenPresent)
{
    // An explicit null for the matrix counts the same as leaving the key out.
    auto bare = TPosItemJson::FromJson(Parse(R"({"itemNum":7,"posItemMatrix":null})").get());
    EXPECT_EQ(bare->PeekPosItemMatrix(), nullptr);
    EXPECT_EQ(bare->PeekItemBarList(), nullptr);
    EXPECT_EQ(bare->PeekPOSItemKitList(), nullptr);
    EXPECT_EQ(bare->PeekPosItemGradeList(), nullptr);

    // The null between the two bars must be skipped and not become an empty record. The second bar
    // has a single member, so a short element still counts.
    auto full = TPosItemJson::FromJson(Parse(WithDate(R"({"itemNum":7,
        "itemBars":{"javaClass":"java.util.ArrayList","list":[
            {"itemNum":7,"itemBarNum":2,"systemBookCode":"1001","itemBarCode":"6901234","itemBarCreateDate":@DATE@,
             "itemBarRate":12},null,{"itemBarCode":"6905678"}]},
        "posItemMatrix":{"itemNum":7,"systemBookCode":"1001","itemExtend1":"产地","itemExtend15":"第十五"},
        "posItemKits":{"list":[{"itemNum":7,"kitItemNum":8,"posItemKitAmount":2.5,"posItemKitItemMatrixNum":3,
            "systemBookCode":"1001","posItemAmountUnFixed":true}]},
        "posItemGrades":{"list":[]}})"))
                                           .get());
    // Three elements stand in the JSON and two are kept. ASSERT stops the test here, before
    // GetItems(0) could reach into a shorter list.
    ASSERT_EQ(full->PeekItemBarList()->Count(), 2);
    ExpectFields(*full->PeekItemBarList()->GetItems(0),
                 {{"ItemNum", "7"}, {"ItemBarNum", "2"}, {"SystemBookCode", "1001"},
                  {"ItemBarCode", "6901234"}, {"ItemBarCreateDate", DateText()}, {"ItemBarRate", "12"}});
    // The first and the fifteenth extension field are checked, as a numbered series is easily cut
    // short or shifted.
    ExpectFields(*full->PeekPosItemMatrix(),
                 {{"ItemNum", "7"}, {"SystemBookCode", "1001"}, {"ItemExtend1", "产地"},
                  {"ItemExtend15", "第十五"}});
    ExpectFields(*full->PeekPOSItemKitList()->GetItems(0),
                 {{"ItemNum", "7"}, {"KitItemNum", "8"}, {"PosItemKitAmount", "2.5"},
                  {"PosItemKitItemMatrixNum", "3"}, {"SystemBookCode", "1001"},
                  {"PosItemAmountUnFixed", "True"}});
    // An empty "list" still creates the child array, with a count of 0, unlike the missing key in
    // the bare item above.
    ASSERT_NE(full->PeekPosItemGradeList(), nullptr);
    EXPECT_EQ(full->PeekPosItemGradeList()->Count(), 0);
}

// The flag is taken from the list's element only when there is exactly one. Two elements give
// false even though both say true, and an empty list gives false as well.
TEST(ItemJson, TransferReturnFlag)
{
    // An object whose "list" is missing or is no array gives true, so {} and {"list":[]} differ.
    const std::pair<const char *, bool> cases[] = {
        {R"({"list":[{"itemBranchReturn":true}]})", true},
        {R"({"list":[{"itemBranchReturn":false}]})", false},
        {R"({"list":[]})", false},
        {R"({})", true},
        {R"({"list":"none"})", true},
        {R"({"list":[{"itemBranchReturn":true},{"itemBranchReturn":true}]})", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TStoreMatrixJson::FromJsonReturnFlag(Parse(text).get()), expected) << text;
    // A null pointer gives false, the opposite of an empty object.
    EXPECT_FALSE(TStoreMatrixJson::FromJsonReturnFlag(nullptr));
}

// Pins the written form of a store matrix: which keys appear, in which order and as what type. The
// record is then read back from the same JSON.
TEST(ItemJson, StoreMatrixWriterKeysAndForms)
{
    model::TStoreMatrix matrix;
    matrix.ItemNum = 5;
    // The spaces around the code and after the location show that the writer trims both.
    matrix.SystemBookCode = " 1001 ";
    matrix.BranchNum = 3;
    matrix.StoreMatrixRegularPrice = 12.5;
    matrix.StoreMatrixLocation = "A区 ";
    // The sleep flag and the two properties after the location's neighbours are given non-default
    // values, so their absence below comes from the writer's key set and not from empty values.
    matrix.StoreMatrixSleepFlag = 1;
    matrix.StoreMatrixManage = true;
    matrix.StoreMatrixStockEnabled = 2;
    matrix.StoreMatrixPosDiscount = 4;
    matrix.StoreMatrixPackageActived = 6;

    // The edit time is still unset at this point, which is why its key is expected to be missing.
    const TJsonValue plain = TStoreMatrixJson::ToJson(matrix, false);
    EXPECT_FALSE(plain.contains("javaClass"));
    EXPECT_FALSE(plain.contains("storeMatrixLastEditTime"));
    for (const char *never : {"storeMatrixSleepFlag", "storeMatrixManage", "storeMatrixStockEnabled",
                              "storeMatrixPriceAdj", "storeMatrixExtend1", "storeMatrixTransferReturn"})
        EXPECT_FALSE(plain.contains(never)) << never;
    EXPECT_EQ(plain["systemBookCode"], "1001");
    EXPECT_EQ(plain["storeMatrixLocation"], "A区");
    // Prices and amounts go out as text with two decimals: 12.5 becomes "12.50", and a stock never
    // set becomes "0.00".
    EXPECT_EQ(plain["storeMatrixRegularPrice"], "12.50");
    EXPECT_EQ(plain["storeMatrixBaseStock"], "0.00");
    // The exact size catches a key that is added or lost without being named in this test.
    EXPECT_EQ(plain.size(), 29u);
    // Walks backwards from the end, so the two checks depend on their order: the first decrement
    // reaches the last key, the second the one before it. This relies on the object keeping
    // insertion order.
    auto last = plain.end();
    EXPECT_EQ((--last).key(), "storeMatrixPackageActived");
    EXPECT_EQ((--last).key(), "storeMatrixPosDiscount");
    EXPECT_EQ(plain.begin().key(), "itemNum");

    // Set only after the plain object was checked; moving it up would break the check that the key
    // is missing.
    matrix.StoreMatrixLastEditTime = core::StrToDateTime("2024-05-01 09:00:00");
    const TJsonValue hinted = TStoreMatrixJson::ToJson(matrix, true);
    EXPECT_EQ(hinted.begin().key(), "javaClass");
    EXPECT_EQ(hinted["javaClass"], "com.tarvik.module.base.export.dto.StoreMatrixDTO");
    EXPECT_TRUE(hinted.contains("storeMatrixLastEditTime"));

    // The text "12.50" has to read back as the number 12.5, so reader and writer agree although
    // the JSON type is not numeric.
    auto back = TStoreMatrixJson::FromJson(&hinted);
    EXPECT_EQ(back->StoreMatrixRegularPrice, 12.5);
    EXPECT_EQ(back->StoreMatrixLastEditTime, matrix.StoreMatrixLastEditTime);
    EXPECT_EQ(back->StoreMatrixPosDiscount, 4);
}

// Covers a package item with its detail lines in both directions, including the places where a
// line is treated differently from its parent.
TEST(ItemRecordsJson, PackageItemReadAndWritten)
{
    auto bare = TPackageItemJson::FromJson(Parse(R"({"packageItemId":"P1","itemNum":3})").get());
    EXPECT_EQ(bare->PeekPackageItemDetails(), nullptr);
    // FromJsonResult looks for the record under "result"; without that member it gives null and
    // not a default record.
    EXPECT_EQ(TPackageItemJson::FromJsonResult(Parse(R"({"id":1})").get()), nullptr);
    EXPECT_EQ(TPackageItemJson::FromJsonResult(nullptr), nullptr);

    auto item = TPackageItemJson::FromJsonResult(Parse(R"({"result":{"systemBookCode":" 1001",
        "branchNum":2,"packageItemId":" P1 ","itemNum":3,"packageItemCode":"礼盒","defaultItemPrice":88.8,
        "details":{"list":[{"packageItemDetailNum":1,"packageItemId":" P1 ","itemNum":31,
            "packageItemDetailQty":2,"packageItemDetailAssistQty":0.5},{"itemNum":32}]}}})")
                                                    .get());
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->PeekPackageItemDetails()->Count(), 2);
    ExpectFields(*item->PeekPackageItemDetails()->GetItems(0),
                 {{"PackageItemDetailNum", "1"}, {"PackageItemId", " P1 "}, {"ItemNum", "31"},
                  {"PackageItemDetailQty", "2"}, {"PackageItemDetailAssistQty", "0.5"}});

    // The parent is written without the hint on purpose, to show below that its lines carry
    // "javaClass" all the same.
    const TJsonValue written = TPackageItemJson::ToJson(*item, false);
    EXPECT_FALSE(written.contains("javaClass"));
    // The book code is trimmed, but the package id next to it keeps its spaces, here and in the
    // lines.
    EXPECT_EQ(written["systemBookCode"], "1001");
    EXPECT_EQ(written["packageItemId"], " P1 ");
    // The price stays a JSON number, unlike the store matrix prices, which are text.
    EXPECT_EQ(written["defaultItemPrice"], 88.8);
    // Refers into written, so written must stay alive and unchanged while the lines are checked.
    const TJsonValue &lines = written["details"]["list"];
    ASSERT_EQ(lines.size(), 2u);
    for (const TJsonValue &line : lines)
        EXPECT_EQ(line.begin().value(), "com.tarvik.module.basic.dto.PackageItemDetailPosDTO");
    // Collects the keys in the order they were written, since a lookup by name would not notice a
    // changed order.
    std::vector<std::string> keys;
    for (auto it = lines[0].begin(); it != lines[0].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"javaClass", "packageItemId", "itemNum", "packageItemDetailNum",
                                              "packageItemDetailQty", "packageItemDetailAssistQty"}));
    EXPECT_EQ(lines[0]["packageItemId"], " P1 ");

    // An array that exists but is empty must leave "details" out, just as a missing one would have
    // nothing to write.
    bare->SetPackageItemDetails(std::make_unique<model::TPackageItemDetailArray>());
    const TJsonValue noLines = TPackageItemJson::ToJson(*bare, true);
    EXPECT_EQ(noLines["javaClass"], "com.tarvik.module.basic.dto.PackageItemPosDTO");
    EXPECT_FALSE(noLines.contains("details"));

    // Called on its own, the list writer obeys a hint of false. The class names on the lines above
    // therefore come from the way the package item writes them.
    const TJsonValue plainLines = TPackageItemDetailJson::ToJsonList(*item->PeekPackageItemDetails(), false);
    EXPECT_FALSE(plainLines["list"][0].contains("javaClass"));
}

TEST(ItemRecordsJson, SmallItemRecords)
{
    auto kits = TBranchItemKitJson::FromJsonList(Parse(R"({"list":[{"systemBookCode":"1001","itemNum":1,
        "kitItemNum":2,"branchNum":3,"itemKitAmount":1.5}]})")
                                                   .get());
    ExpectFields(*kits->GetItems(0), {{"SystemBookCode", "1001"}, {"ItemNum", "1"}, {"KitItemNum", "2"},
                                      {"BranchNum", "3"}, {"ItemKitAmount", "1.5"}});

    auto labels = TItemLabelItemJson::FromJsonList(
        Parse(R"({"list":[{"systemBookCode":"1001","itemLabelNum":"L1","itemNum":9}]})").get());
    ExpectFields(*labels->GetItems(0), {{"SystemBookCode", "1001"}, {"ItemLabelNum", "L1"}, {"ItemNum", "9"}});
    auto branchLabels = TItemLabelBranchItemJson::FromJsonList(
        Parse(R"({"list":[{"systemBookCode":"1001","itemLabelNum":"L1","itemNum":9,"branchNum":4}]})").get());
    ExpectFields(*branchLabels->GetItems(0),
                 {{"SystemBookCode", "1001"}, {"ItemLabelNum", "L1"}, {"ItemNum", "9"}, {"BranchNum", "4"}});

    // The list [1,2] is joined into the single text "1,2"; without the member the text is empty.
    auto label = TItemLabelJson::FromJson(
        Parse(R"({"itemLabelNum":"L1","posBranchNums":{"javaClass":"java.util.ArrayList","list":[1,2]}})").get());
    EXPECT_EQ(label->PosBranchNums, "1,2");
    EXPECT_EQ(TItemLabelJson::FromJson(Parse(R"({"itemLabelNum":"L1"})").get())->PosBranchNums, "");

    auto specs = TItemSpecJson::FromJsonListResult(Parse(WithDate(R"({"result":{"list":[{"itemNum":1,
        "itemGradeNum":2,"itemSpecNum":"500克","itemSpecEditTime":@DATE@,"itemSpecCreateTime":@DATE@}]}})"))
                                                       .get());
    ExpectFields(*specs->GetItems(0), {{"ItemNum", "1"}, {"ItemGradeNum", "2"}, {"ItemSpecNum", "500克"},
                                       {"ItemSpecEditTime", DateText()}, {"ItemSpecCreateTime", DateText()}});
    // A reply without "result" gives an empty array and not null, so callers can count without a
    // check.
    EXPECT_EQ(TItemSpecJson::FromJsonListResult(Parse("{}").get())->Count(), 0);

    auto packages = TPosItemPackageJson::FromJsonListResult(
        Parse(R"({"result":{"list":[{"posItemPackageNum":1,"posItemPackageName":"纸箱"}]}})").get());
    ASSERT_EQ(packages->Count(), 1);
    EXPECT_EQ(packages->GetItems(0)->PosItemPackageName, "纸箱");

    // Returns a vector of pointers. The null element is dropped, so item 6 moves up to index 1.
    auto wholesale = TWholesaleItem::FromJsonList(Parse(R"({"list":[{"itemNum":5,"itemLotNumber":"批1",
        "itemWholesalePrice":9.5},null,{"itemNum":6}]})")
                                                      .get());
    ASSERT_EQ(wholesale.size(), 2u);
    EXPECT_EQ(wholesale[0]->ItemNum, 5);
    EXPECT_EQ(wholesale[0]->ItemLotNumber, "批1");
    EXPECT_EQ(wholesale[0]->ItemWholesalePrice, 9.5);
    EXPECT_EQ(wholesale[1]->ItemNum, 6);
    EXPECT_TRUE(TWholesaleItem::FromJsonList(nullptr).empty());
    EXPECT_EQ(TWholesaleItem::FromJson(nullptr), nullptr);

    // A grade number of 0 means no "itemGradeNum" key, while 3 is written. Comparing the dumped
    // text also fixes the key order.
    EXPECT_EQ(TPosVariantNum::ToJson(12, 0).dump(),
              R"({"javaClass":"com.tarvik.module.commons.dto.PosVariantNum","itemNum":12})");
    EXPECT_EQ(TPosVariantNum::ToJson(12, 3).dump(),
              R"({"javaClass":"com.tarvik.module.commons.dto.PosVariantNum","itemNum":12,"itemGradeNum":3})");
}

using ItemPageLog = testing::LogCapture;

//! A findPosItem page read as the download reads it: the reply's result, then its inner
//! result's list.
std::unique_ptr<model::TPosItemArray> DownloadPageItems(std::string_view replyText)
{
    // Kept in a local so that the tree outlives the pointer that Member hands to the list reader.
    const auto reply = ParseJsonLenient(replyText);
    // Member takes the outer "result" and FromJsonListResult the inner one, so a reply with one
    // level only gives an empty array.
    return TPosItemJson::FromJsonListResult(Member(reply.get(), "result"));
}

// One unreadable flag among 5000 items must cost neither the item nor the page, and must be logged
// once.
TEST_F(ItemPageLog, OneBadFlagKeepsTheItemAndTheRestOfThePage)
{
    std::string page = R"({"id":1,"result":{"result":{"javaClass":"java.util.ArrayList","list":[)";
    for (int number = 1; number <= 5000; ++number) {
        if (number > 1)
            page += ',';
        // Item 17 gets a text that is no flag; other even numbers get "false" and odd ones "true".
        const char *flag = number == 17 ? "yes" : (number % 2 == 0 ? "false" : "true");
        page += R"({"itemNum":)" + std::to_string(number) + R"(,"itemName":"商品)" + std::to_string(number)
                + R"(","itemSaleNoStore":")" + flag + R"(","itemBars":{"list":[{"itemBarCode":"69)"
                + std::to_string(number) + R"("}]}})";
    }
    page += "]}}}";

    auto items = DownloadPageItems(page);
    ASSERT_EQ(items->Count(), 5000);
    // Index 16 is item 17. Its bad flag falls back to true, the same default as for a missing
    // flag.
    EXPECT_TRUE(items->GetItems(16)->ItemSaleNoStore);
    EXPECT_EQ(items->GetItems(16)->ItemNum, 17);
    EXPECT_FALSE(items->GetItems(1)->ItemSaleNoStore);
    EXPECT_TRUE(items->GetItems(4998)->ItemSaleNoStore);
    EXPECT_EQ(items->GetItems(4999)->ItemName, "商品5000");
    EXPECT_EQ(items->GetItems(4999)->PeekItemBarList()->GetItems(0)->ItemBarCode, "695000");

    const std::string log = LogText();
    EXPECT_EQ(CountWarnings(log), 1u) << log;
    EXPECT_NE(log.find("TPosItemJson"), std::string::npos) << log;
    // The warning names converter, item and key. It says 17, not the zero-based index 16, and the
    // last check keeps the refused value itself out of the log.
    EXPECT_NE(log.find("[17]"), std::string::npos) << log;
    EXPECT_NE(log.find("itemSaleNoStore"), std::string::npos) << log;
    EXPECT_EQ(log.find("yes"), std::string::npos) << log;
}

TEST(ItemJson, TheDownloadPageIsTheInnerResultsList)
{
    // In order: text after the JSON is ignored, an empty list is fine, a single "result" level
    // yields nothing, and a byte that is not valid UTF-8 does not lose the item.
    const std::pair<std::string, std::vector<int>> cases[] = {
        {R"({"id":1,"result":{"result":{"list":[{"itemNum":1},{"itemNum":2}]}}} trailing)", {1, 2}},
        {R"({"result":{"result":{"list":[]}}})", {}},
        {R"({"result":{"list":[{"itemNum":1}]}})", {}},
        {"{\"result\":{\"result\":{\"list\":[{\"itemNum\":3,\"itemName\":\"\xFF梨\"}]}}}", {3}},
    };
    for (const auto &[text, numbers] : cases) {
        auto items = DownloadPageItems(text);
        std::vector<int> read;
        for (int i = 0; i < items->Count(); ++i)
            read.push_back(items->GetItems(i)->ItemNum);
        EXPECT_EQ(read, numbers) << text;
    }
    // a text nested past the limit is no JSON to every reader
    const std::string deep = R"({"itemNum":1,"itemBars":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The nesting limit makes the whole text unreadable: the single reader gives null, and a page
    // holding such an item comes out empty, not shortened.
    EXPECT_EQ(TPosItemJson::FromJsonText(deep), nullptr);
    EXPECT_EQ(DownloadPageItems(R"({"result":{"result":{"list":[)" + deep + "]}}}")->Count(), 0);
    // The stray byte FF is replaced by U+FFFD, whose UTF-8 form is EF BF BD, and the character
    // after it survives.
    auto mended = DownloadPageItems("{\"result\":{\"result\":{\"list\":[{\"itemName\":\"\xFF梨\"}]}}}");
    EXPECT_EQ(mended->GetItems(0)->ItemName, "\xEF\xBF\xBD梨");
}

TEST(ItemJson, InspectionReportRowsAndTheirRequest)
{
    // Order and duplicates are kept: 101 is asked for twice.
    EXPECT_EQ(TPosItemReport::ItemNumsRequest("101,102,101").dump(),
              R"({"itemNums":{"javaClass":"java.util.ArrayList","list":[101,102,101]}})");
    EXPECT_EQ(TPosItemReport::ItemNumsRequest("").dump(),
              R"({"itemNums":{"javaClass":"java.util.ArrayList","list":[]}})");
    // An empty text is a valid empty request, but an empty part is not: "101,," and a trailing
    // comma throw just like letters or a fraction.
    for (const char *bad : {"101,x", "101,,102", "1.5", "101,"})
        EXPECT_THROW(TPosItemReport::ItemNumsRequest(bad), core::EConvertError) << bad;

    // Rows come back in reply order with null skipped. The number 102 is given as text and still
    // read, and item 101 keeps both of its rows.
    const auto reply = Parse(R"({"result":{"list":[{"itemNum":101,"itemReportDisplayNo":"Z-1"},
        null, {"itemNum":"102"}, {"itemNum":101,"itemReportDisplayNo":"Z-2"}]}})");
    const auto rows = TPosItemReport::FromResultList(reply.get());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ItemNum, 101);
    EXPECT_EQ(rows[0].ItemReportDisplayNo, "Z-1");
    EXPECT_EQ(rows[1].ItemNum, 102);
    EXPECT_EQ(rows[1].ItemReportDisplayNo, "");
    EXPECT_EQ(rows[2].ItemReportDisplayNo, "Z-2");
    EXPECT_TRUE(TPosItemReport::FromResultList(nullptr).empty());
    EXPECT_TRUE(TPosItemReport::FromResultList(Parse(R"({"result":null})").get()).empty());
    // A single row is returned as an optional, so null input shows as "no value" and not as a row
    // with item 0.
    EXPECT_FALSE(TPosItemReport::FromJson(nullptr).has_value());
}

} // namespace
} // namespace services::json
