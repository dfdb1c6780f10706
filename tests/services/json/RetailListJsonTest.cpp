/*
 * Checks the converters that turn server replies into local retail records, and the one that
 * writes stored objects back out as JSON. Most tests parse a reply, pass the raw pointer to a list
 * converter and compare the resulting fields with expected text. The parsed reply has to outlive
 * the conversion, which is why it is held in a local or in a temporary of the same statement.
 * Missing or null results are expected to give empty arrays, while the single sync log gives null.
 */
#include "services/json/params/RetailListJson.h"

#include "FieldCheck.h"
#include "model/runtime/TROBinaryMemoryStream.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

using testing::DateText;
using testing::ExpectFields;
using testing::WithDate;

TEST(RetailListJson, PaymentTypesAndPointExchangesKeepTheWholeElement)
{
    // The null element after the payment type is skipped, so two list elements give one record.
    const auto reply = ParseJsonLenient(R"({"result":{"list":[
        {"systemBookCode":"1001","paymentTypeCode":"01","paymentTypeName":"现金",
         "paymentTypeSequence":3,"posPaymentPosScenes":{"list":["POS"]}},null]}})");
    auto types = TPosPaymentTypeJson::FromJsonListResult(reply.get());
    ASSERT_EQ(types->Count(), 1);
    ExpectFields(*types->GetItems(0),
                 {{"SystemBookCode", "1001"}, {"PosPaymentTypeCode", "01"},
                  {"PosPaymentTypeName", "现金"},
                  {"PosPaymentTypeValue",
                   R"({"systemBookCode":"1001","paymentTypeCode":"01","paymentTypeName":"\u73b0\u91d1",)"
                   R"("paymentTypeSequence":3,"posPaymentPosScenes":{"list":["POS"]}})"}});

    // The same scheme under other names: pointConvertNum fills the code, pointConvertName the
    // name, and the value field again holds the whole element, including pointConvertValue.
    const auto exchanges = ParseJsonLenient(R"({"result":{"list":[{"systemBookCode":"1001",
        "pointConvertNum":"P1","pointConvertName":"毛巾","pointConvertValue":100}]}})");
    auto rows = TPosPointExchangeJson::FromJsonListResult(exchanges.get());
    ASSERT_EQ(rows->Count(), 1);
    ExpectFields(*rows->GetItems(0),
                 {{"SystemBookCode", "1001"}, {"PosPointExchangeCode", "P1"},
                  {"PosPointExchangeName", "毛巾"},
                  {"PosPointExchangeValue",
                   R"({"systemBookCode":"1001","pointConvertNum":"P1","pointConvertName":"\u6bdb\u5dfe",)"
                   R"("pointConvertValue":100})"}});

    // A result without a list, a null result and a missing result all count as no rows.
    for (const char *text : {R"({"result":{}})", R"({"result":null})", "{}"}) {
        const auto value = ParseJsonLenient(text);
        EXPECT_EQ(TPosPaymentTypeJson::FromJsonListResult(value.get())->Count(), 0) << text;
        EXPECT_EQ(TPosPointExchangeJson::FromJsonListResult(value.get())->Count(), 0) << text;
        EXPECT_EQ(TCouponTypeTicketJson::FromJsonListResult(value.get())->Count(), 0) << text;
        EXPECT_EQ(TRetailReportJson::FromJsonListResult(value.get())->Count(), 0) << text;
    }
    EXPECT_EQ(TPosPaymentTypeJson::FromJsonListResult(nullptr)->Count(), 0);
}

TEST(RetailListJson, CouponTypesWithFlagsAndPlatformCodes)
{
    // WithDate fills the @DATE@ marker, and DateText supplies the text that a field read from that
    // date must show.
    const auto reply = ParseJsonLenient(WithDate(R"({"result":{"list":[
        {"ticketCode":"T1","updateAt":@DATE@,"ticketName":"十元券","noEntryByHand":true,
         "ticketPointValue":0.01,"platformInfos":{"map":{"DY":"d1","MT":"","KS":"k1"}},"systemBookCode":"x"},
        {"ticketCode":"T2","ticketPointValue":0.0001,"platformInfos":{"DY":"not in a map"}}]}})"));
    auto types = TCouponTypeTicketJson::FromJsonListResult(reply.get());
    ASSERT_EQ(types->Count(), 2);
    // The expected CouponTypeValue is produced by parsing and compacting the same element, because
    // its date part comes from WithDate and cannot be typed in as a constant.
    ExpectFields(*types->GetItems(0),
                 {{"CouponTypeId", "T1"}, {"UpdateAt", DateText()}, {"CouponTypeName", "十元券"},
                  {"CouponTypeValue", CompactJsonText(*ParseJsonLenient(WithDate(
                                          R"({"ticketCode":"T1","updateAt":@DATE@,"ticketName":"十元券",)"
                                          R"("noEntryByHand":true,"ticketPointValue":0.01,)"
                                          R"("platformInfos":{"map":{"DY":"d1","MT":"","KS":"k1"}},)"
                                          R"("systemBookCode":"x"})")))},
                  {"CouponTypeDy", "d1"}, {"CouponTypeKs", "k1"}, {"CouponTypeHand", "1"},
                  {"CouponTypePoint", "1"}});
    // The hand flag is 1 for a true noEntryByHand and 2 when the key is missing, as it is for T2.
    EXPECT_EQ(types->GetItems(1)->CouponTypeHand, 2);
    // A point value above zero is not enough for flag 1: 0.01 gives 1, but 0.0001 gives 2.
    EXPECT_EQ(types->GetItems(1)->CouponTypePoint, 2);
    // Platform codes are read from the inner map; a DY placed directly under platformInfos is
    // ignored.
    EXPECT_EQ(types->GetItems(1)->CouponTypeDy, "");

    // ReadPlatformInfos updates an existing ticket. An empty code such as MT leaves the earlier
    // value in place, and null infos change nothing.
    model::TCouponTypeTicket ticket;
    ticket.CouponTypeMt = "kept";
    const auto infos = ParseJsonLenient(R"({"map":{"MT":"","ZFB":"z","KB":"b"}})");
    TCouponTypeTicketJson::ReadPlatformInfos(ticket, infos.get());
    EXPECT_EQ(ticket.CouponTypeMt, "kept");
    EXPECT_EQ(ticket.CouponTypeZfb, "z");
    EXPECT_EQ(ticket.CouponTypeKb, "b");
    TCouponTypeTicketJson::ReadPlatformInfos(ticket, nullptr);
    EXPECT_EQ(ticket.CouponTypeZfb, "z");
}

TEST(RetailListJson, TicketStoresStripQuotesAndTakeTheClocksTime)
{
    // Rows carry no time of their own, so the converter asks the clock it is given. A fixed clock
    // makes CreateTime predictable.
    const core::FixedClock clock("2026-12-15 10:30:00");
    // Null and empty elements are dropped, the quote inside 88'05678 is removed, and the number 12
    // becomes text. Five elements leave three records.
    const auto reply = ParseJsonLenient(R"({"result":{"list":["8801234","88'05678",null,"",12]}})");
    auto stores = TTicketStoreJson::FromJsonListResult(reply.get(), clock);
    ASSERT_EQ(stores->Count(), 3);
    ExpectFields(*stores->GetItems(0),
                 {{"TicketPrintNum", "8801234"}, {"CreateTime", core::DateTimeToStr(clock.Now())}});
    EXPECT_EQ(stores->GetItems(1)->TicketPrintNum, "8805678");
    EXPECT_EQ(stores->GetItems(2)->TicketPrintNum, "12");
    EXPECT_EQ(stores->GetItems(1)->UsedFlag, 0);
    // The temporary parse result lives until the end of the full statement, so the raw pointer is
    // still valid while the list is read and counted.
    EXPECT_EQ(TTicketStoreJson::FromJsonListResult(ParseJsonLenient(R"({"result":{}})").get(), clock)->Count(), 0);
    EXPECT_EQ(TTicketStoreJson::FromJsonListResult(nullptr, clock)->Count(), 0);
}

TEST(RetailListJson, ReportTemplatesAndTheSyncLog)
{
    const auto reply = ParseJsonLenient(WithDate(R"({"result":{"list":[
        {"reportId":"R1","reportName":"小票","reportDefault":true,"reportMemo":"m","reportType":"POS",
         "reportVersion":"2","reportContent":"<r/>","reportOssUrl":"http://oss/r","reportPrintMode":"A4",
         "fileName":"r.fr3","fileType":"fr3","createTime":@DATE@,"createBy":"王","updateBy":"李",
         "branchNums":"1,2","branchRegionNums":"3","deletedFlag":true},
        {"reportId":"R2","createTime":@DATE@,"updateTime":{"javaClass":"java.util.Date","time":1797400000000}}]}})"));
    auto reports = TRetailReportJson::FromJsonListResult(reply.get());
    ASSERT_EQ(reports->Count(), 2);
    // R1 has no updateTime, so UpdateTime takes the creation date. Some keys land under another
    // name: reportPrintMode goes to ReportConfig and deletedFlag to ReportDeleteFlag.
    ExpectFields(*reports->GetItems(0),
                 {{"ReportId", "R1"}, {"ReportName", "小票"}, {"ReportDefault", "True"},
                  {"ReportMemo", "m"}, {"ReportType", "POS"}, {"ReportVersion", "2"},
                  {"ReportContent", "<r/>"}, {"ReportOssUrl", "http://oss/r"}, {"ReportConfig", "A4"},
                  {"FileName", "r.fr3"}, {"FileType", "fr3"}, {"CreateTime", DateText()},
                  {"UpdateTime", DateText()}, {"CreateBy", "王"}, {"UpdateBy", "李"},
                  {"BranchNums", "1,2"}, {"BranchRegionNums", "3"}, {"ReportDeleteFlag", "True"}});
    // R2 brings its own updateTime, wrapped in an object with a time member, and the fallback to
    // the creation date must not replace it.
    EXPECT_NE(reports->GetItems(1)->UpdateTime.Value(), reports->GetItems(1)->CreateTime.Value());

    auto log = TSynchLogJson::FromJson(ParseJsonLenient(WithDate(R"({"ossUrl":"http://oss/p.zip",
        "synchLogStartTime":@DATE@,"synchLogEndTime":@DATE@,"synchLogNum":5,"synchLogMemo":"x"})")).get());
    ExpectFields(*log, {{"OssUrl", "http://oss/p.zip"}, {"SynchLogStartTime", DateText()},
                        {"SynchLogEndTime", DateText()}});
    // No log object gives a null pointer, unlike the list converters, so callers must check this
    // result.
    EXPECT_EQ(TSynchLogJson::FromJson(nullptr), nullptr);
}

TEST(RetailListJson, StoredObjectsSendTheirContentWhole)
{
    // Both kinds of content are set on purpose of comparison: the text "hello" and a stream
    // holding "ignored". The flag passed to ToJson decides which of them is sent.
    model::TOssObject object;
    object.OssObjectFid = " F1 ";
    object.SystemBookCode = "1001";
    object.OssObjectFileName = "日志.txt";
    object.BranchNum = 7;
    object.OssObjectFileSize = 5;
    object.OssObjectContextStr = "hello";
    object.SetOssObjectContext(std::make_unique<model::TROBinaryMemoryStream>("ignored"));
    // Comparing the whole dump also fixes the key order. The id is trimmed from " F1 " to "F1",
    // empty descriptive fields are sent as "", and the unset ItemNum is left out.
    EXPECT_EQ(TOssObjectJson::ToJson(object, false).dump(),
              R"({"javaClass":"com.tarvik.module.base.export.dto.OssObjectDTO","ossObjectFid":"F1",)"
              R"("systemBookCode":"1001","ossObjectFileName":"日志.txt","ossObjectFileSuppfix":"",)"
              R"("ossObjectBizType":"","ossObjectBizEntity":"","ossObjectEtag":"","branchNum":7,)"
              R"("ossObjectFileSize":5,"ossObjectContextStr":"hello"})");

    object.OssObjectContextStr.clear();
    object.OssObjectFid.clear();
    object.ItemNum = "120301";
    object.GetOssObjectContext()->SetBytes("hello");
    // Moves the position behind the five bytes. The converter has to encode the complete content
    // from the start, not what remains after the current position.
    object.GetOssObjectContext()->Seek(5);
    const TJsonValue streamed = TOssObjectJson::ToJson(object, true);
    // An empty id is omitted altogether, and the text key is absent when the stream is the content
    // to send.
    EXPECT_FALSE(streamed.contains("ossObjectFid"));
    EXPECT_FALSE(streamed.contains("ossObjectContextStr"));
    EXPECT_EQ(streamed["itemNum"], "120301");
    EXPECT_EQ(streamed["ossObjectContext"], "aGVsbG8=");

    (void)object.SetOssObjectContext(nullptr);
    // Without a stream the content key is still written, with empty text.
    EXPECT_EQ(TOssObjectJson::ToJson(object, true)["ossObjectContext"], "");

    model::TOssObjectArray objects;
    objects.Add()->OssObjectFileName = "a";
    objects.Add()->OssObjectFileName = "b";
    const TJsonValue list = TOssObjectJson::ToJsonList(objects, false);
    // The size is asserted first because the next lines index the second element. Each element
    // carries its own javaClass besides the wrapping list.
    ASSERT_EQ(list["list"].size(), 2u);
    EXPECT_EQ(list["list"][1]["ossObjectFileName"], "b");
    EXPECT_EQ(list["list"][1]["javaClass"], "com.tarvik.module.base.export.dto.OssObjectDTO");
}

} // namespace
} // namespace services::json
