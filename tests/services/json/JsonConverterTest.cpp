/*
 * Exercises the table-driven JSON engine, in which a TJsonConverterDef lists the keys of a record
 * and generic code reads and writes by that list. Small tables are defined first: some sit in
 * structs that inherit typed static readers and writers, others are plain functions used with the
 * free ToJson, FromJson and ReadInto. The tests then check the tables against their record
 * classes, write the record made by SampleOrder, read it back and try missing, null and oddly
 * typed input. Each table is a function-local static, so tables can point to each other without
 * depending on the order of initialization.
 */
#include "services/json/JsonConverter.h"

#include "core/TDateTime.h"
#include "model/StateOps.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "model/reports.h"
#include "model/runtime/TROBinaryMemoryStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace services::json {
namespace {

using model::TPointOrder;
using model::TPointOrderArray;
using model::TPointOrderDetail;
using model::TPointOrderDetailArray;

// Two small key tables in the sale-record style (doubles as "0.00##" text,
// states as flat pairs) and one in the document style (numbers, state
// object, Base64), enough to exercise every form of the engine. Their names
// stay apart from the production converters of the same records.
struct TSamplePointOrderDetailJson
    : TTableJsonConverter<TSamplePointOrderDetailJson, TPointOrderDetail, TPointOrderDetailArray>
{
    // The base template is given this struct as its first argument and finds the key table through
    // this function, so the name and signature must stay as they are.
    static const TJsonConverterDef &Table()
    {
        // Built once, on the first call, and kept for the life of the program. The order table
        // stores this object's address in Nested, so it must not become a temporary or be returned
        // by value.
        static const TJsonConverterDef def = [] {
            TJsonConverterDef d;
            d.Name = "TPointOrderDetailJson";
            // The record and array class must belong together; CheckKeyTable reports an array
            // class that does not hold the record.
            d.RecordClass = &TPointOrderDetail::kClassInfo;
            d.ArrayClass = &TPointOrderDetailArray::kClassInfo;
            d.JavaClass = "com.tarvik.module.pos.export.dto.PointOrderDetailDTO";
            // Row order is the order of the written keys. DoubleText gives two to four decimals,
            // so 12.5 becomes "12.50" and 1.23456 becomes "1.2346". The When conditions leave a
            // key out: a grade number of 0, a coupon type of blanks alone and an unset start date
            // are not written.
            d.Rows = {
                {.Key = "pointOrderDetailNum",
                 .Property = "PointOrderDetailNum",
                 .Form = TJsonForm::Integer},
                {.Key = "pointOrderDetailItemName",
                 .Property = "PointOrderDetailItemName",
                 .Form = TJsonForm::Text},
                {.Key = "pointOrderDetailPoint",
                 .Property = "PointOrderDetailPoint",
                 .Form = TJsonForm::DoubleText},
                {.Key = "itemGradeNum",
                 .Property = "ItemGradeNum",
                 .Form = TJsonForm::Integer,
                 .When = TJsonWhen::AboveZero},
                {.Key = "couponTypeId",
                 .Property = "CouponTypeId",
                 .Form = TJsonForm::TrimmedText,
                 .When = TJsonWhen::TrimmedNotEmpty},
                {.Key = "couponStartDate",
                 .Property = "CouponStartDate",
                 .Form = TJsonForm::Date,
                 .When = TJsonWhen::NotZero},
            };
            return d;
        }();
        return def;
    }
};

struct TSamplePointOrderJson
    : TTableJsonConverter<TSamplePointOrderJson, TPointOrder, TPointOrderArray>
{
    static const TJsonConverterDef &Table()
    {
        static const TJsonConverterDef def = [] {
            TJsonConverterDef d;
            d.Name = "TPointOrderJson";
            d.RecordClass = &TPointOrder::kClassInfo;
            d.ArrayClass = &TPointOrderArray::kClassInfo;
            d.JavaClass = "com.tarvik.module.pos.export.dto.PointOrderDTO";
            // The state row's key is a prefix: "pointOrder" yields "pointOrderStateCode" and
            // "pointOrderStateName". The memo is read from "memo" when its own key gives nothing.
            // The detail list is written only when it has elements, through the nested table. The
            // count has no property, so it is written by a function and skipped on reading.
            d.Rows = {
                {.Key = "pointOrderFid",
                 .Property = "PointOrderFid",
                 .Form = TJsonForm::TrimmedText},
                {.Key = "branchNum", .Property = "BranchNum", .Form = TJsonForm::Integer},
                {.Key = "pointOrderMemo",
                 .Property = "PointOrderMemo",
                 .Form = TJsonForm::Text,
                 .Fallback = "memo"},
                {.Key = "pointOrderStart", .Property = "PointOrderStart", .Form = TJsonForm::Date},
                {.Key = "pointOrder", .Property = "PointOrderState", .Form = TJsonForm::StatePair},
                {.Key = "exceptBranch", .Property = "ExceptBranch", .Form = TJsonForm::Boolean},
                {.Key = "pointOrderDetails",
                 .Property = "PointOrderDetailArray",
                 .Form = TJsonForm::List,
                 .When = TJsonWhen::HasElements,
                 .Nested = &TSamplePointOrderDetailJson::Table()},
                {.Key = "detailCount",
                 .Form = TJsonForm::Computed,
                 .Read = false,
                 .WriteFn =
                     [](const TROComplexType &record, TJsonValue &object, bool) {
                         // The cast is valid because RecordClass ties this table to TPointOrder; a
                         // table for another record must not reuse the function.
                         const auto &order = static_cast<const TPointOrder &>(record);
                         // Peek leaves a missing array missing, so counting does not change the
                         // record, and null has to be handled as 0.
                         const auto *lines = order.PeekPointOrderDetailArray();
                         // Written in any case, so an order without lines shows a count of 0
                         // although its list key is left out.
                         object["detailCount"] = lines ? lines->Count() : 0;
                     }},
            };
            // Lets a table react to a member that no row describes. Here the mere presence of
            // "legacyName" counts, not its value: {"legacyName":1} sets the name to "legacy".
            d.AfterRead = [](const TJsonValue &object, TROComplexType &record) {
                if (object.contains("legacyName"))
                    static_cast<TPointOrder &>(record).PointOrderName = "legacy";
            };
            return d;
        }();
        return def;
    }
};

struct TReportJson : TTableJsonConverter<TReportJson, model::TReport, model::TReportArray>
{
    static const TJsonConverterDef &Table()
    {
        static const TJsonConverterDef def = [] {
            TJsonConverterDef d;
            d.Name = "TReportJson";
            d.RecordClass = &model::TReport::kClassInfo;
            d.ArrayClass = &model::TReportArray::kClassInfo;
            d.JavaClass = "com.tarvik.module.base.export.dto.ReportDTO";
            // Together with the list setting on the next line, this makes the elements of a
            // written list carry "javaClass" even if the caller passes false; ListWriters checks
            // that.
            d.JavaClassMode = TJavaClassMode::Always;
            d.ListPassesHint = false;
            // The stream property travels as Base64 text, under a key that differs from the
            // property name.
            d.Rows = {
                {.Key = "reportName", .Property = "ReportName", .Form = TJsonForm::Text},
                {.Key = "reportContextStr", .Property = "ReportContext", .Form = TJsonForm::Base64},
                {.Key = "reportDefault", .Property = "ReportDefault", .Form = TJsonForm::Boolean},
            };
            return d;
        }();
        return def;
    }
};

// The document-style state object and a reference object, on a record that has both kinds.
const TJsonConverterDef &CardUpgradeTable()
{
    // No struct wraps this table, so tests use the free functions with it. Those return the base
    // record type, and the caller casts to the class named in RecordClass.
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d;
        d.Name = "TCardUserUpgradeJson";
        d.RecordClass = &model::TCardUserUpgrade::kClassInfo;
        d.ArrayClass = &model::TCardUserUpgradeArray::kClassInfo;
        // A Reference row wraps a plain number in an object: 42 becomes an object with the class
        // name and "cardUserNum":42, where RefMember names the inner key. A number of 0 writes
        // nothing. Without a JavaClass in the table, the record itself gets no class name.
        d.Rows = {
            {.Key = "cardUpgradeNum", .Property = "CardUpgradeNum", .Form = TJsonForm::Int64},
            {.Key = "cardUser",
             .Property = "CardUserNum",
             .Form = TJsonForm::Reference,
             .ObjectClass = "com.tarvik.module.base.export.dto.CardUserDTO",
             .RefMember = "cardUserNum"},
            {.Key = "cardUpgradeTime",
             .Property = "CardUpgradeTime",
             .Form = TJsonForm::Date,
             .When = TJsonWhen::NotZero},
        };
        return d;
    }();
    return def;
}

// Describes the same record as TSamplePointOrderJson in another JSON shape, which shows that the
// form belongs to the table and not to the record.
const TJsonConverterDef &PointOrderDocumentTable()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d;
        d.Name = "TPointOrderDocumentJson";
        d.RecordClass = &TPointOrder::kClassInfo;
        d.ArrayClass = &TPointOrderArray::kClassInfo;
        // The state becomes one nested object instead of two flat keys. HintAlways gives the
        // detail lines their class name even when the document is written without the hint.
        d.Rows = {
            {.Key = "state",
             .Property = "PointOrderState",
             .Form = TJsonForm::StateObject,
             .ObjectClass = "com.tarvik.module.origin.export.State"},
            {.Key = "pointOrderDetails",
             .Property = "PointOrderDetailArray",
             .Form = TJsonForm::List,
             .Nested = &TSamplePointOrderDetailJson::Table(),
             .HintAlways = true},
        };
        return d;
    }();
    return def;
}

// Returns the tree by value; tests keep it in a local and pass its address, because the readers
// take a pointer that may be null.
TJsonValue ParsedJson(const char *text)
{
    return TJsonValue::parse(text);
}

// Builds the order used by the writing and round-trip tests. Its values are chosen to hit the
// edges of the forms, so changing one means changing the expected text in
// WritesTheKeyTableInOrder.
std::unique_ptr<TPointOrder> SampleOrder()
{
    auto order = std::make_unique<TPointOrder>();
    // The spaces here and in the memo tell the two text forms apart: the id is written trimmed as
    // "PO-1", the memo unchanged.
    order->PointOrderFid = "  PO-1 ";
    order->BranchNum = 7;
    order->PointOrderMemo = " memo ";
    // Local time in UTC+8, so this is midnight UTC and appears as 1704153600000 milliseconds in
    // the expected JSON.
    order->PointOrderStart = core::StrToDateTime("2024-01-02 08:00:00");
    order->SetPointOrderState(model::MakeState(5, " 制单|完成 "));
    order->ExceptBranch = true;
    // Get creates the array when the order has none yet, so Add can follow directly.
    auto *line = order->GetPointOrderDetailArray()->Add();
    line->PointOrderDetailNum = 1;
    line->PointOrderDetailItemName = " 可乐 ";
    line->PointOrderDetailPoint = 12.5;
    // Blanks alone are empty after trimming, so the first line must have no "couponTypeId" key.
    line->CouponTypeId = "  ";
    auto *second = order->GetPointOrderDetailArray()->Add();
    second->PointOrderDetailNum = 2;
    // More decimals than the form keeps, to show rounding at the fourth: 1.2346.
    second->PointOrderDetailPoint = 1.23456;
    second->ItemGradeNum = 3;
    second->CouponStartDate = core::StrToDateTime("2024-01-02 08:00:00");
    return order;
}

TEST(JsonConverter, EveryKeyTableFitsItsRecord)
{
    // A copy of the registered tables, so the samples can be appended without touching the
    // registry.
    std::vector<const TJsonConverterDef *> tables = AllJsonConverters();
    tables.insert(tables.end(),
                  {&TSamplePointOrderDetailJson::Table(),
                   &TSamplePointOrderJson::Table(),
                   &TReportJson::Table(),
                   &CardUpgradeTable(),
                   &PointOrderDocumentTable()});
    // EXPECT keeps the loop going after a failure, and the table's name is printed with it, so one
    // run shows each table that does not fit.
    for (const TJsonConverterDef *table : tables)
        EXPECT_THAT(CheckKeyTable(*table), ::testing::IsEmpty()) << table->Name;
}

// Proves that the check behind the previous test can fail. Without it, a CheckKeyTable that found
// nothing would look like success.
TEST(JsonConverter, ConsistencyCheckFindsBadRows)
{
    TJsonConverterDef bad;
    bad.Name = "TBadJson";
    bad.RecordClass = &TPointOrder::kClassInfo;
    // This array holds detail lines, not orders, which must give the first message.
    bad.ArrayClass = &TPointOrderDetailArray::kClassInfo;
    // Each row breaks one rule: a property name that differs in case alone, a text form for
    // doubles on an integer property, a list whose nested table describes another record, and a
    // computed row with no function to read or write it.
    bad.Rows = {
        {.Key = "pointOrderFid", .Property = "PointOrderFID", .Form = TJsonForm::Text},
        {.Key = "branchNum", .Property = "BranchNum", .Form = TJsonForm::DoubleText},
        {.Key = "pointOrderDetails",
         .Property = "PointOrderDetailArray",
         .Form = TJsonForm::List,
         .Nested = &TReportJson::Table()},
        {.Key = "x", .Form = TJsonForm::Computed},
    };
    // ElementsAre fixes number and order of the messages: the class mismatch first, then the rows
    // in table order.
    EXPECT_THAT(CheckKeyTable(bad),
                ::testing::ElementsAre(
                    "TBadJson: array class TPointOrderDetailArray does not hold TPointOrder",
                    "TBadJson \"pointOrderFid\": TPointOrder has no property PointOrderFID",
                    "TBadJson \"branchNum\": property BranchNum is Integer, form DoubleText does "
                    "not fit",
                    "TBadJson \"pointOrderDetails\": property PointOrderDetailArray is Array, "
                    "form List does not fit",
                    "TBadJson \"x\": computed row without functions"));
}

// Compares the complete text, so key order, number forms and left-out keys are all fixed at once.
TEST(JsonConverter, WritesTheKeyTableInOrder)
{
    const auto order = SampleOrder();
    const TJsonValue written = TSamplePointOrderJson::ToJson(*order, true);
    // The hint reaches the nested lines, which carry their class name too. The first line lacks
    // grade, coupon type and date, while the second has an empty name, since a plain Text row is
    // written even when empty.
    EXPECT_EQ(written.dump(),
              R"({"javaClass":"com.tarvik.module.pos.export.dto.PointOrderDTO",)"
              R"("pointOrderFid":"PO-1","branchNum":7,"pointOrderMemo":" memo ",)"
              R"("pointOrderStart":{"javaClass":"java.util.Date","time":1704153600000},)"
              R"("pointOrderStateCode":5,"pointOrderStateName":"制单|完成","exceptBranch":true,)"
              R"("pointOrderDetails":{"javaClass":"java.util.ArrayList","list":[)"
              R"({"javaClass":"com.tarvik.module.pos.export.dto.PointOrderDetailDTO",)"
              R"("pointOrderDetailNum":1,"pointOrderDetailItemName":" 可乐 ",)"
              R"("pointOrderDetailPoint":"12.50"},)"
              R"({"javaClass":"com.tarvik.module.pos.export.dto.PointOrderDetailDTO",)"
              R"("pointOrderDetailNum":2,"pointOrderDetailItemName":"",)"
              R"("pointOrderDetailPoint":"1.2346","itemGradeNum":3,)"
              R"("couponStartDate":{"javaClass":"java.util.Date","time":1704153600000}}]},)"
              R"("detailCount":2})");

    // Without the hint: no "javaClass" but the list object's own.
    const TJsonValue plain = TSamplePointOrderJson::ToJson(*order, false);
    EXPECT_FALSE(plain.contains("javaClass"));
    EXPECT_EQ(plain["pointOrderDetails"]["javaClass"], "java.util.ArrayList");
    // The hint of false is passed down to the lines, in contrast to the document table with
    // HintAlways.
    EXPECT_FALSE(plain["pointOrderDetails"]["list"][0].contains("javaClass"));
}

// The round trip is not exact: what the writer trims or rounds is gone, and the expected values
// say so.
TEST(JsonConverter, ReadsBackWhatItWrote)
{
    const auto order = SampleOrder();
    const TJsonValue written = TSamplePointOrderJson::ToJson(*order, true);
    const auto back = TSamplePointOrderJson::FromJson(&written);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PointOrderFid, "PO-1");
    // Text rows keep their spaces, while the id above came back trimmed.
    EXPECT_EQ(back->PointOrderMemo, " memo ");
    EXPECT_EQ(back->BranchNum, 7);
    EXPECT_EQ(back->PointOrderStart, order->PointOrderStart);
    EXPECT_EQ(back->GetPointOrderState()->Code, 5);
    EXPECT_EQ(back->GetPointOrderState()->Name, "制单|完成");
    EXPECT_TRUE(back->ExceptBranch);
    ASSERT_EQ(back->GetPointOrderDetailArray()->Count(), 2);
    const auto *second = back->GetPointOrderDetailArray()->GetItems(1);
    // The original was 1.23456; the text form kept four decimals, so 1.2346 is what can be read
    // back.
    EXPECT_DOUBLE_EQ(second->PointOrderDetailPoint, 1.2346);
    EXPECT_EQ(second->CouponStartDate, order->PointOrderStart);
    // An unset date is not written, and the missing key reads as the default date again.
    EXPECT_EQ(back->GetPointOrderDetailArray()->GetItems(0)->CouponStartDate, core::TDateTime());
}

TEST(JsonConverter, ReadingRules)
{
    // A null pointer, a JSON null, an empty text and a text that is no JSON all give a null
    // record, so callers must check before use.
    EXPECT_EQ(TSamplePointOrderJson::FromJson(nullptr), nullptr);
    const TJsonValue null = ParsedJson("null");
    EXPECT_EQ(TSamplePointOrderJson::FromJson(&null), nullptr);
    EXPECT_EQ(TSamplePointOrderJson::FromJsonText(""), nullptr);
    EXPECT_EQ(TSamplePointOrderJson::FromJsonText("not json"), nullptr);
    // Text after a complete object is ignored, which sets this case apart from "not json".
    EXPECT_EQ(TSamplePointOrderJson::FromJsonText(R"({"branchNum":3} trailing)")->BranchNum, 3);

    // Missing members give the defaults; the fallback key is read when the first is empty.
    const auto sparse = TSamplePointOrderJson::FromJsonText(R"({"memo":"m","legacyName":1})");
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->PointOrderMemo, "m");
    EXPECT_EQ(sparse->PointOrderName, "legacy");
    EXPECT_EQ(sparse->BranchNum, 0);
    // Peek is needed here and on the next line: Get could create the child and hide that reading
    // left it unset.
    EXPECT_EQ(sparse->PeekPointOrderState(), nullptr);
    EXPECT_EQ(sparse->PeekPointOrderDetailArray(), nullptr);

    // Members of other JSON types are read leniently.
    const auto lenient = TSamplePointOrderJson::FromJsonText(
        R"({"branchNum":"12","exceptBranch":"false","pointOrderStart":5,)"
        R"("pointOrderDetails":{"list":[{"pointOrderDetailPoint":"12.50"},null,)"
        R"({"pointOrderDetailPoint":12.5,"pointOrderDetailNum":3.6}]}})");
    ASSERT_TRUE(lenient);
    // A number given as text is converted.
    EXPECT_EQ(lenient->BranchNum, 12);
    // In the Boolean form the text "false" reads as true; only the JSON value's own type would
    // make it false.
    EXPECT_TRUE(lenient->ExceptBranch);
    // A bare number in place of the date object gives the epoch, which is 08:00 in UTC+8, and not
    // an unset date.
    EXPECT_EQ(lenient->PointOrderStart, core::StrToDateTime("1970-01-01 08:00:00"));
    // The null between the two lines is skipped, so the third element is found at index 1.
    ASSERT_EQ(lenient->GetPointOrderDetailArray()->Count(), 2);
    EXPECT_DOUBLE_EQ(lenient->GetPointOrderDetailArray()->GetItems(0)->PointOrderDetailPoint, 12.5);
    // A fraction for an integer property is rounded, not cut off: 3.6 becomes 4.
    EXPECT_EQ(lenient->GetPointOrderDetailArray()->GetItems(1)->PointOrderDetailNum, 4);
}

// List readers differ from record readers in that they never answer these inputs with null; they
// return an empty array.
TEST(JsonConverter, ListReaders)
{
    // None of these values has an array under "list", each for a different reason: no object, no
    // key, an object and a null.
    for (const char *input : {"null", "{}", R"({"list":{}})", R"({"list":null})"}) {
        const TJsonValue value = ParsedJson(input);
        const auto list = TSamplePointOrderDetailJson::FromJsonList(&value);
        ASSERT_TRUE(list) << input;
        EXPECT_EQ(list->Count(), 0) << input;
    }
    EXPECT_EQ(TSamplePointOrderDetailJson::FromJsonList(nullptr)->Count(), 0);

    const TJsonValue reply = ParsedJson(R"({"result":{"list":[{"pointOrderDetailNum":1},)"
                               R"({"pointOrderDetailNum":2}]}})");
    const auto list = TSamplePointOrderDetailJson::FromResultList(&reply);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItems(0)->PointOrderDetailNum, 1);
    EXPECT_EQ(list->GetItems(1)->PointOrderDetailNum, 2);
    // Read as a single record, "result" is an object without known keys. That gives a record with
    // defaults, not null.
    EXPECT_EQ(TSamplePointOrderDetailJson::FromResult(&reply)->PointOrderDetailNum, 0);
    const TJsonValue noResult = ParsedJson(R"({"result":null})");
    // With "result" set to null the record readers give null, while the list reader below gives an
    // empty array.
    EXPECT_EQ(TSamplePointOrderDetailJson::FromResult(&noResult), nullptr);
    EXPECT_EQ(TSamplePointOrderDetailJson::FromResultList(&noResult)->Count(), 0);
    EXPECT_EQ(TSamplePointOrderDetailJson::FromJsonResult(&noResult), nullptr);
    EXPECT_EQ(TSamplePointOrderDetailJson::FromJsonListResult(&reply)->Count(), 2);
}

TEST(JsonConverter, NestedListsAndStates)
{
    // An absent list key keeps the record's own array; an empty one is not written.
    TPointOrder order;
    // The line is there before any reading, so the next checks can tell "left alone" from
    // "replaced".
    order.GetPointOrderDetailArray()->Add()->PointOrderDetailNum = 9;
    // ReadInto fills an existing record, which is how a missing key can keep earlier content.
    ReadInto(TSamplePointOrderJson::Table(), ParsedJson(R"({"branchNum":1})"), order);
    EXPECT_EQ(order.GetPointOrderDetailArray()->Count(), 1);
    // A present but empty list does replace the content, so the line with number 9 is gone.
    ReadInto(TSamplePointOrderJson::Table(),
             ParsedJson(R"({"pointOrderDetails":{"list":[]}})"),
             order);
    EXPECT_EQ(order.GetPointOrderDetailArray()->Count(), 0);
    EXPECT_FALSE(TSamplePointOrderJson::ToJson(order, false).contains("pointOrderDetails"));

    // A state never set writes 0 and an empty name, in both forms.
    TPointOrder fresh;
    const TJsonValue pair = TSamplePointOrderJson::ToJson(fresh, false);
    EXPECT_EQ(pair["pointOrderStateCode"], 0);
    EXPECT_EQ(pair["pointOrderStateName"], "");
    // The order has no detail array, so its key is missing even though this table sets no
    // condition on the row.
    const TJsonValue document = ToJson(PointOrderDocumentTable(), fresh, false);
    EXPECT_EQ(document.dump(),
              R"({"state":{"javaClass":"com.tarvik.module.origin.export.State",)"
              R"("stateCode":0,"stateName":""}})");

    // The document form reads the state object and writes nested lists with the hint.
    const TJsonValue stateJson = ParsedJson(R"({"state":{"stateCode":4,"stateName":"完成"}})");
    auto read = FromJson(PointOrderDocumentTable(), &stateJson);
    // The table's RecordClass is TPointOrder, so the base reference may be cast. It refers into
    // read, which must stay alive.
    auto &readOrder = static_cast<TPointOrder &>(*read);
    EXPECT_EQ(readOrder.GetPointOrderState()->Code, 4);
    EXPECT_EQ(readOrder.GetPointOrderState()->Name, "完成");
    // The JSON had no details, so Get first creates the array; one empty line is enough to see the
    // class name.
    readOrder.GetPointOrderDetailArray()->Add();
    EXPECT_EQ(ToJson(PointOrderDocumentTable(),
                     readOrder,
                     false)["pointOrderDetails"]["list"][0]["javaClass"],
              "com.tarvik.module.pos.export.dto.PointOrderDetailDTO");
}

// An empty list is still written as a full list object, with or without the hint, since
// "java.util.ArrayList" belongs to the list and not to its elements.
TEST(JsonConverter, ListWriters)
{
    TPointOrderDetailArray empty;
    for (bool hint : {true, false})
        EXPECT_EQ(TSamplePointOrderDetailJson::ToJsonList(empty, hint).dump(),
                  R"({"javaClass":"java.util.ArrayList","list":[]})");

    // A converter whose list writer passes true writes the hint whatever it was given.
    model::TReportArray reports;
    reports.Add()->ReportName = "r";
    const TJsonValue list = TReportJson::ToJsonList(reports, false);
    EXPECT_EQ(list["list"][0]["javaClass"], "com.tarvik.module.base.export.dto.ReportDTO");
}

// Follows a stream through Base64 and back, with the missing stream at both ends.
TEST(JsonConverter, Base64Streams)
{
    model::TReport report;
    EXPECT_EQ(TReportJson::ToJson(report, false)["reportContextStr"], "");
    // Sixty bytes make 80 Base64 characters, just enough to pass the line length of 76 and force
    // one break.
    report.GetReportContext()->SetBytes(std::string(60, '\x01'));
    const std::string text = TReportJson::ToJson(report, false)["reportContextStr"];
    // The break is a carriage return and line feed right after the 76th character, at positions 76
    // and 77.
    EXPECT_EQ(text.substr(76, 2), "\r\n");

    const TJsonValue written = TReportJson::ToJson(report, false);
    const auto back = TReportJson::FromJson(&written);
    // Equal bytes show that the reader copes with the line break inside the text.
    EXPECT_EQ(back->GetReportContext()->Bytes(), std::string(60, '\x01'));
    const TJsonValue emptyText = ParsedJson(R"({"reportContextStr":""})");
    // An empty text creates no stream, matching the writer, which turns a missing stream into an
    // empty text.
    EXPECT_EQ(TReportJson::FromJson(&emptyText)->PeekReportContext(), nullptr);
}

TEST(JsonConverter, ReferencesAndInt64)
{
    model::TCardUserUpgrade upgrade;
    // The value is 2^32 + 1; a path through 32 bits would leave 1.
    upgrade.CardUpgradeNum = 4294967297LL;
    // User number and time are unset, so neither a reference object nor a date is written.
    EXPECT_EQ(ToJson(CardUpgradeTable(), upgrade, false).dump(),
              R"({"cardUpgradeNum":4294967297})");
    upgrade.CardUserNum = 42;
    const TJsonValue written = ToJson(CardUpgradeTable(), upgrade, false);
    EXPECT_EQ(written["cardUser"].dump(),
              R"({"javaClass":"com.tarvik.module.base.export.dto.CardUserDTO","cardUserNum":42})");
    // The reader unwraps the reference object again and puts its inner number back into
    // CardUserNum.
    const auto back = FromJson(CardUpgradeTable(), &written);
    const auto &read = static_cast<const model::TCardUserUpgrade &>(*back);
    EXPECT_EQ(read.CardUserNum, 42);
    EXPECT_EQ(read.CardUpgradeNum, 4294967297LL);
}

} // namespace
} // namespace services::json
