// Shift records: the shift, its summaries and payment totals, operation logs,
// coupon sends, card changes and clients.
#include "SaleFixtures.h"
#include "services/json/BundleLists.h"
#include "services/json/shift/ShiftRecordsJson.h"
#include "services/json/shift/ShiftTableJson.h"

#include "core/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace services::json {
namespace {

using namespace testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Checks the two written forms of a shift and then reads the plain one back. The record is changed
// in the middle, when its end is removed, so the full expectations have to come first.
TEST(ShiftJson, ShiftForms)
{
    const auto shift = ClosedShift();
    // At UTC+8 the three times are midnight, 08:00 and 18:00 on 1 May; the business date is
    // midnight local time, which is still 30 April in UTC. The text lacks its opening brace
    // because each form puts its own class name in front.
    const std::string body = R"("systemBookCode":"4301","branchNum":5,"shiftTableNum":3,
        "shiftTableBizday":"20240501",
        "shiftTableBizDate":{"javaClass":"java.util.Date","time":1714492800000},
        "shiftTableStart":{"javaClass":"java.util.Date","time":1714521600000},
        "shiftTableEnd":{"javaClass":"java.util.Date","time":1714557600000},
        "shiftTableUserNum":1,"shiftTableUserCode":"1001","shiftTableUserName":"张三",
        "shiftTableClosed":true,"shiftTableSynchronized":false,"shiftTableNeedCarry":false,
        "shiftTableCarried":false,"shiftTableTerminalId":"T-02","shiftTableDpcSynchronized":false,
        "shiftTableActualMoney":"516.50","shiftTableActualBankMoney":"200.00",
        "shiftTableStatus":2,"shiftTableMemo":"","shiftTableErrorFlag":true})";
    EXPECT_EQ(TShiftTableJson::ToJson(*shift, true),
              J(R"({"javaClass":"com.tarvik.module.pos.export.dto.ShiftTableDTO",)" + body));
    EXPECT_EQ(TShiftTableJson::ToUploadJson(*shift, true),
              J(R"({"javaClass":"com.tarvik.module.basic.dto.ShiftTableUploadPosDTO",)" + body));

    // An open shift has no end; the error flag is never read.
    shift->ShiftTableEnd = core::TDateTime();
    // A default date stands for "not set", and the writer then leaves the key out instead of
    // sending a date near the start of the calendar.
    const TJsonValue open = TShiftTableJson::ToJson(*shift, false);
    EXPECT_FALSE(open.contains("shiftTableEnd"));
    EXPECT_EQ(open["shiftTableDpcSynchronized"], false);
    const auto back = TShiftTableJson::FromJson(&open);
    // Three fields fail to return, in two ways. The user name and the error flag are in the
    // written text but are not taken from it, and the center id is not written at all.
    EXPECT_THAT(DifferingFields(*shift, *back),
                ElementsAre("ShiftTableUserName", "ShiftTableCenterId", "ShiftTableErrorFlag"));
    EXPECT_FALSE(back->ShiftTableErrorFlag);
    const TJsonValue list = J(R"({"list":[{"shiftTableNum":1},{"shiftTableNum":2}]})");
    EXPECT_EQ(TShiftTableJson::FromJsonList(&list)->Count(), 2);
}

// Summaries and payment totals are each tested alone and inside the request that wraps their list.
TEST(ShiftJson, SummariesAndPaymentTotals)
{
    const auto summaries = ShiftSummaries();
    // The argument order differs from the payment request further down: here the business day and
    // shift come before user and terminal, there after them. The strings would compile in either
    // order, so check both signatures before copying a call.
    EXPECT_EQ(TShiftTableSummaryJson::ToRequestJson(
                  "4301", 5, "20240501", 3, "1001", "T-02", *summaries, true),
              J(R"({"systemBookCode":"4301","branchNum":5,"posMachineTerminalId":"T-02",
                "appUserCode":"1001","shiftTableBizday":"20240501","shiftTableNum":3,
                "shiftTableSummaries":{"javaClass":"java.util.ArrayList","list":[
                {"javaClass":"com.tarvik.module.order.dto.ShiftTableSummaryUploadPosDTO",
                 "systemBookCode":"4301","branchNum":5,"shiftTableNum":3,
                 "shiftTableBizday":"20240501","shiftTableSummaryNum":1,"accountBankNum":0,
                 "shiftTableSummaryMoney":"516.50","shiftTableSummarySyncFlag":false,
                 "shiftTableSummaryCashier":"1001"},
                {"javaClass":"com.tarvik.module.order.dto.ShiftTableSummaryUploadPosDTO",
                 "systemBookCode":"4301","branchNum":5,"shiftTableNum":3,
                 "shiftTableBizday":"20240501","shiftTableSummaryNum":2,"accountBankNum":12,
                 "shiftTableSummaryMoney":"200.00","shiftTableSummarySyncFlag":false,
                 "shiftTableSummaryCashier":"1001"}]}})"));
    model::TShiftTableSummaryArray none;
    // No summaries still give a complete list wrapper with an empty "list", so a reader finds the
    // same structure as with entries.
    EXPECT_EQ(TShiftTableSummaryJson::ToRequestJson("4301", 5, "20240501", 3, "", "", none, true)
                  ["shiftTableSummaries"],
              J(R"({"javaClass":"java.util.ArrayList","list":[]})"));
    EXPECT_EQ(TShiftTableSummaryJson::ToJson(*summaries->GetItems(0), true)["javaClass"],
              "com.tarvik.module.pos.export.dto.ShiftTableSummaryDTO");

    const auto payments = ShiftPayments();
    EXPECT_EQ(TShiftTablePaymentJson::ToJson(*payments->GetItems(1), true),
              J(R"({"javaClass":"com.tarvik.module.pos.export.dto.ShiftTablePaymentDTO",
                "systemBookCode":"4301","branchNum":5,"shiftTableNum":3,
                "shiftTableBizday":"20240501","shiftTablePaymentNum":2,
                "shiftTablePaymentType":"储值卡","shiftTablePaymentMoney":"200.00",
                "shiftTablePaymentSyncFlag":false})"));
    // No flag is passed here, and the elements still have their class name, the upload one and not
    // that of the plain form above.
    const TJsonValue uploads = TShiftTablePaymentJson::ToUploadJsonList(*payments);
    ASSERT_EQ(uploads["list"].size(), 2u);
    for (const TJsonValue &element : uploads["list"])
        EXPECT_EQ(element["javaClass"], "com.tarvik.module.order.dto.ShiftTablePaymentUploadPosDTO");
    const TJsonValue request = TShiftTablePaymentJson::ToRequestJson(
        "4301", 5, "T-02", "1001", "20240501", 3, *payments, false);
    EXPECT_THAT(Keys(request),
                ElementsAre("systemBookCode", "branchNum", "posMachineTerminalId", "appUserCode",
                            "shiftTableBizday", "shiftTableNum", "shiftTablePayments"));
    // The last argument false drops the class names and leaves the rest alone, as the money on the
    // next line shows.
    EXPECT_FALSE(request["shiftTablePayments"]["list"][0].contains("javaClass"));
    EXPECT_EQ(request["shiftTablePayments"]["list"][0]["shiftTablePaymentMoney"], "516.50");
}

TEST(ShiftJson, PosLogs)
{
    const auto logs = PosLogs();
    // Prices and money have two decimals, the amount has four: "0.5000". The "-1" is the text
    // LogAmountText gives for a value over its limit. The blanks in " T-02 " stay, so the terminal
    // id is not trimmed.
    EXPECT_EQ(TRetailPosLogJson::ToUploadJson(*logs->GetItems(0), true),
              J(R"({"javaClass":"com.tarvik.module.terminal.dto.RetailPosLogUploadPosDTO",
                "retailPosLogId":"L1","systemBookCode":"4301","branchNum":5,
                "retailPosLogBizday":"","retailPosLogOperator":"1001",
                "retailPosLogTime":{"javaClass":"java.util.Date","time":1714527000000},
                "retailPosLogType":"改价","retailPosLogItemNum":102,"retailPosLogItemName":"面包",
                "retailPosLogMemo":"","retailPosLogAuthorize":"","retailPosLogSynchFlag":false,
                "retailPosLogShiftNum":0,"retailPosLogMachine":"","retailPosLogOrderNo":"S0001",
                "retailPosLogStdPrice":"-1","retailPosLogPrice":"12.50","retailPosLogPrice2":"0.00",
                "retailPosLogMoney":"0.00","retailPosLogAmount":"0.5000","posItemPackageNum":0,
                "posMachineTerminalId":" T-02 "})"));
    EXPECT_EQ(TRetailPosLogJson::ToJson(*logs->GetItems(1), true)["javaClass"],
              "com.tarvik.module.infrastructure.export.dto.RetailPosLogDTO");

    // Rows of value, decimals and expected text. Exactly 1000000000 still passes, one cent more
    // gives "-1". As a double 2.675 lies just below that value, so simple rounding would give
    // "2.67" and not "2.68". A tiny negative value must lose its sign, "0.00" and not "-0.00".
    const std::tuple<double, int, const char *> amounts[] = {
        {1000000000.0, 2, "1000000000.00"}, {1000000000.01, 2, "-1"}, {1.5, 2, "1.50"},
        {2.345678, 4, "2.3457"},            {2.675, 2, "2.68"},       {-2.5, 2, "-2.50"},
        {-0.001, 2, "0.00"},                {0, 4, "0.0000"},
    };
    for (const auto &[value, decimals, text] : amounts)
        EXPECT_EQ(LogAmountText(value, decimals), text) << value;

    // The request takes the machine, business day and shift of the first log that has one,
    // unless the caller gave them.
    TJsonValue request = TRetailPosLogJson::ToRequestJson("4301", 5, "T-02", "1001", "", 0, "", *logs, true);
    EXPECT_THAT(Keys(request),
                ElementsAre("systemBookCode", "branchNum", "posMachineTerminalId", "appUserCode",
                            "retailPosLogBizday", "retailPosLogShiftNum", "retailPosLogMachine",
                            "retailPosLogs"));
    // The first log has an empty machine and business day and shift 0, as its upload above shows,
    // so these values come from a later log. An empty string or 0 passed by the caller means "not
    // given".
    EXPECT_EQ(request["retailPosLogMachine"], "002");
    EXPECT_EQ(request["retailPosLogBizday"], "20240501");
    EXPECT_EQ(request["retailPosLogShiftNum"], 3);
    EXPECT_EQ(request["retailPosLogs"]["list"].size(), 3u);
    request = TRetailPosLogJson::ToRequestJson("4301", 5, "T-02", "1001", "20240430", 2, "001", *logs, false);
    EXPECT_EQ(request["retailPosLogMachine"], "001");
    EXPECT_EQ(request["retailPosLogBizday"], "20240430");
    EXPECT_EQ(request["retailPosLogShiftNum"], 2);
    EXPECT_FALSE(request["retailPosLogs"]["list"][0].contains("javaClass"));
    model::TRetailPosLogArray none;
    // With no logs to search, the caller's values are the only source for the day, the shift and
    // the machine.
    EXPECT_EQ(TRetailPosLogJson::ToRequestJson("4301", 5, "T-02", "1001", "20240430", 2, "001", none, true),
              J(R"({"systemBookCode":"4301","branchNum":5,"posMachineTerminalId":"T-02",
                "appUserCode":"1001","retailPosLogBizday":"20240430","retailPosLogShiftNum":2,
                "retailPosLogMachine":"001",
                "retailPosLogs":{"javaClass":"java.util.ArrayList","list":[]}})"));
}

// A coupon-detail converter for the tests: the real one comes with the member-points work.
const TJsonConverterDef &CouponDetailTable()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for a
    // codec made from it.
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d;
        d.Name = "TestTicketSendDetailJson";
        d.RecordClass = &model::TTicketSendDetail::kClassInfo;
        d.ArrayClass = &model::TTicketSendDetailArray::kClassInfo;
        // A class name that the registered converter does not use, which tells the test below
        // which of the two wrote the coupon.
        d.JavaClass = "test.TicketSendDetail";
        d.Rows = {{.Key = "ticketSendDetailPrintNum",
                   .Property = "TicketSendDetailPrintNum",
                   .Form = TJsonForm::Text}};
        return d;
    }();
    return def;
}

TEST(ShiftJson, TicketSends)
{
    model::TTicketSend send;
    send.TicketSendFid = "TS1";
    send.SystemBookCode = "4301";
    send.BranchNum = 5;
    send.TicketSendMoney = 10;
    send.ActionId = "A1";
    // The result is not used. The list has been asked for but is empty, and the objects expected
    // below have no "ticketSendDetails", so an empty list writes no key.
    send.GetTicketSendDetailList();
    const std::string tail = R"("ticketSendMan":"","ticketSendMoney":"10.00",
        "ticketSendStartNum":"","ticketSendEndNum":"","ticketSendMemo":"",
        "ticketSendSyncFlag":false,"ticketSendUuid":"","actionId":"A1"})";
    EXPECT_EQ(TTicketSendJson::ToJson(send, true),
              J(R"({"javaClass":"com.tarvik.module.message.export.dto.TicketSendDTO",
                "ticketSendFid":"TS1","systemBookCode":"4301","branchNum":5,)" + tail));
    // The branch number is text here, "5", while the plain form above writes the number 5. The
    // remaining keys are the same.
    EXPECT_EQ(TTicketSendJson::ToRequestItemJson(send, false),
              J(R"({"ticketSendFid":"TS1","systemBookCode":"4301","branchNum":"5",)" + tail));
    model::TTicketSendArray sends;
    // The array takes ownership, which a local object cannot give away, so a clone is handed over.
    // Clone returns an owner of a base type; the cast back is right because the cloned object is a
    // TTicketSend.
    sends.Add(std::unique_ptr<model::TTicketSend>(
        static_cast<model::TTicketSend *>(send.Clone().release())));
    const TJsonValue request = TTicketSendJson::ToRequestJson("4301", 5, "T-02", "1001", sends, true);
    EXPECT_THAT(Keys(request),
                ElementsAre("systemBookCode", "branchNum", "terminalId", "userCode", "ticketSends"));
    EXPECT_EQ(request["ticketSends"]["list"][0]["branchNum"], "5");

    // A send carries its coupons through the converter registered for them; the request form
    // never carries them.
    send.GetTicketSendDetailList()->Add()->TicketSendDetailPrintNum = "C-1";
    const TJsonValue registered = TTicketSendJson::ToJson(send, false);
    EXPECT_EQ(registered["ticketSendDetails"]["list"][0]["ticketSendDetailPrintNum"], "C-1");
    // The send was written with false, yet its coupon has a class name: the flag does not reach
    // the nested list.
    EXPECT_EQ(registered["ticketSendDetails"]["list"][0]["javaClass"],
              "com.tarvik.module.message.export.dto.TicketSendDetailDTO");
    EXPECT_FALSE(TTicketSendJson::ToRequestItemJson(send, false).contains("ticketSendDetails"));
    // The registry is shared, so the registered codec is kept here and put back below. Without
    // that, later tests in the same process would get the test converter.
    const std::optional<TBundleListCodec> real = FindBundleListCodec("ticketSendDetails");
    ASSERT_TRUE(real.has_value());
    UnregisterBundleListCodec("ticketSendDetails");
    try {
        TTicketSendJson::ToJson(send, false);
        // Reached only when nothing was thrown. It marks the test as failed but does not leave it,
        // so the codec is still restored.
        ADD_FAILURE() << "no refusal";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.Text(), HasSubstr("ticketSendDetails"));
    }
    RegisterBundleListCodec("ticketSendDetails", KeyTableCodec(CouponDetailTable()));
    const TJsonValue withCoupons = TTicketSendJson::ToJson(send, false);
    // Restored as soon as the object is written, before its content is checked.
    RegisterBundleListCodec("ticketSendDetails", *real);
    EXPECT_EQ(withCoupons["ticketSendDetails"],
              J(R"({"javaClass":"java.util.ArrayList","list":[
                {"javaClass":"test.TicketSendDetail","ticketSendDetailPrintNum":"C-1"}]})"));
}

TEST(ShiftJson, CardChangesAndClients)
{
    model::TCardChange change;
    change.CardChangeFid = "CC1";
    change.CardUserNum = 88;
    // A withdrawal: the sign is kept in the text, "-20.00".
    change.CardChangeMoney = -20;
    change.CardChangeBalance = 80;
    change.CardChangeSynchFlag = true;
    const TJsonValue written = TCardChangeJson::ToJson(change, true);
    EXPECT_EQ(written,
              J(R"({"javaClass":"com.tarvik.module.pos.export.dto.CardChangeDTO",
                "cardChangeFid":"CC1","cardUserNum":88,"systemBookCode":"","branchNum":0,
                "shiftTableNum":0,"shiftTableBizday":"","cardChangeType":"",
                "cardChangeMoney":"-20.00","cardChangeBalance":"80.00","cardChangeMemo":"",
                "cardChangeOperator":"","cardChangeMachine":""})"));
    const auto back = TCardChangeJson::FromJson(&written);
    // The flag was true but has no key in the written form, so the record read back has the
    // default.
    EXPECT_THAT(DifferingFields(change, *back), ElementsAre("CardChangeSynchFlag"));
    // The first expectation has no "cardChangeDate" because none was set; the key appears once
    // there is a date.
    change.CardChangeDate = At("2024-05-01 09:30:00");
    EXPECT_EQ(TCardChangeJson::ToJson(change, false)["cardChangeDate"]["time"], 1714527000000);

    // Branch number and credit limit arrive as text and must become numbers. The date has no class
    // name, only "time", which is enough for the reader.
    const TJsonValue client = J(R"({"clientFid":"C1","clientName":"批发客户","branchNum":"5",
        "clientBarcode":"690","clientCreditLimit":"5000","clientCreditEnable":true,
        "clientPassword":"s3cret!","clientBirth":{"time":1714527000000},
        "clientCreditRemindType":2})");
    const auto read = TPosClientJson::FromJson(&client);
    EXPECT_EQ(read->ClientName, "批发客户");
    EXPECT_EQ(read->BranchNum, 5);
    EXPECT_EQ(read->ClientBarCode, "690");
    EXPECT_DOUBLE_EQ(read->ClientCreditLimit, 5000);
    EXPECT_TRUE(read->ClientCreditEnable);
    EXPECT_EQ(read->ClientPassword, "s3cret!");
    EXPECT_EQ(read->ClientCreditRemindType, 2);
    EXPECT_TRUE(core::SameDateTime(read->ClientBirth, At("2024-05-01 09:30:00")));
    // The password is read into the record like other fields, but the dump must show it masked,
    // since such text can end up in a log.
    const std::string dump = read->DumpText();
    EXPECT_THAT(dump, HasSubstr("ClientPassword: String = ***"));
    // The masked line alone is not enough; this makes sure that the value appears nowhere else in
    // the dump.
    EXPECT_EQ(dump.find("s3cret!"), std::string::npos);
    const TJsonValue clients = J(R"({"list":[{"clientFid":"C1"},{"clientFid":"C2"}]})");
    EXPECT_EQ(TPosClientJson::FromJsonList(&clients)->Count(), 2);
}

} // namespace
} // namespace services::json
