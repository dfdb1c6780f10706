/*
 * Drives the retail RPC service against a fake tenant server and checks both ends of each call:
 * the JSON that arrived, read back from the server's journal, and what the caller gets, be it a
 * value, an exception text or a log line. The first test builds up stored orders step by step, so
 * its statements depend on their order. The other two run tables of cases through one service
 * object and one shared caller. Because that caller keeps its settings between calls, the read
 * time-out is spoiled before a call and must be 10000 ms again after it.
 */
#include "TenantFixture.h"
#include "core/Exception.h"
#include "services/rpc/KivRetailRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace services::rpc {
namespace {

using fakecenter::JsonRpcEndpoint;
using fakecenter::TenantFault;
using shell::THostServices;
using ::testing::HasSubstr;

// Book, branch, shift number and business day are the same as in Totals, so uploaded orders fall
// into the shift that CheckShiftTableData asks about. The single payment carries the full order
// amount, which keeps the order and its payments in agreement.
std::unique_ptr<model::TPosOrder> Order(const char *no, double paymentMoney, int stateCode)
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = no;
    order->SystemBookCode = "4020";
    order->BranchNum = 3;
    order->ShiftTableNum = 2;
    order->ShiftTableBizDay = "20240101";
    order->OrderPaymentMoney = paymentMoney;
    auto state = std::make_unique<model::TState>();
    state->Code = stateCode;
    // Ownership passes to the order here, so the local pointer must not be used afterwards;
    // payment and payments below are handed over in the same way.
    order->SetOrderState(std::move(state));
    auto payment = std::make_unique<model::TPayment>();
    payment->PaymentMoney = paymentMoney;
    auto payments = std::make_unique<model::TPaymentArray>();
    payments->Add(std::move(payment));
    order->SetPaymentArray(std::move(payments));
    return order;
}

// The figures a till claims for its shift. Count and money are free parameters, so a test can
// claim totals that do or do not agree with what the server has stored.
std::unique_ptr<model::TShiftTableSummary> Totals(int count, double money)
{
    auto totals = std::make_unique<model::TShiftTableSummary>();
    totals->SystemBookCode = "4020";
    totals->BranchNum = 3;
    totals->ShiftTableNum = 2;
    totals->ShiftTableBizday = "20240101";
    totals->TotalPaymentCount = count;
    totals->TotalPaymentMoney = money;
    return totals;
}

class KivRetailRpcServiceTest : public testing::TenantFixture
{
protected:
    KivRetailRpcServiceTest()
        : service(CoKivRetailRpcService::Create(*host))
    {}

    // Gives the first parameter of the latest call of the method. If no call has arrived the
    // result is a JSON null rather than a failure, so a test that expects a call sees its field
    // comparisons fail. A call sent without parameters makes at(0) throw.
    nlohmann::json LastRequest(const std::string &method) const
    {
        const auto calls = server.JournalOf(method);
        return calls.empty() ? nlohmann::json() : calls.back().Params.at(0);
    }

    // Created from the fixture's host in the initializer list, which works because the base class
    // is constructed first.
    std::unique_ptr<IKivRetailRpcService> service;
};

TEST_F(KivRetailRpcServiceTest, OrdersAndShiftChecksGoUpAndComeBack)
{
    TJsonCaller &retail = Caller(THostServices::Caller::Retail);
    const auto totals = Totals(2, 12.5);

    // Nothing has arrived: the figures do not match.
    EXPECT_FALSE(service->CheckShiftTableData("MAC1", *totals));
    const nlohmann::json check = LastRequest("PosOrderRPC.checkShiftTableData");
    EXPECT_EQ(check["shiftTableTerminalId"], "MAC1");
    // Money travels as text with two decimals, so 12.5 arrives as "12.50", while the count stays a
    // number.
    EXPECT_EQ(check["paymentMoney"], "12.50");
    EXPECT_EQ(check["paymentCount"], 2);
    EXPECT_EQ(server.JournalOf("PosOrderRPC.checkShiftTableData").back().Path,
              "/tundra-retail-pos/JSON-RPC");

    model::TPosOrderArray orders;
    // The three amounts are an ordinary sale, a clear negative with state 16, and a negative of a
    // hundredth of a cent. The last one must not be flagged as a return, so being below zero is
    // not enough by itself.
    orders.Add(Order("A001", 20.0, 0));
    orders.Add(Order("A002", -7.5, 16));
    orders.Add(Order("A003", -0.0001, 0));
    service->BatchUploadPosOrder("4020", 3, "一店", "20240101", 2, "u1", "MAC1", orders);
    const nlohmann::json sent = LastRequest("PosOrderRPC.batchUploadPosOrder");
    ASSERT_EQ(sent["posOrders"]["list"].size(), 3u);
    EXPECT_EQ(sent["posOrders"]["list"][0]["returnOrder"], false);
    EXPECT_EQ(sent["posOrders"]["list"][1]["returnOrder"], true);
    EXPECT_EQ(sent["posOrders"]["list"][1]["anti"], true);
    EXPECT_EQ(sent["posOrders"]["list"][2]["returnOrder"], false);
    EXPECT_EQ(sent["posOrders"]["list"][2]["anti"], false);
    EXPECT_EQ(sent["terminalId"], "MAC1");
    EXPECT_EQ(retail.ReadTimeout(), 10000);

    // The same orders again are stored once; the shift's figures now match.
    service->BatchUploadPosOrder("4020", 3, "一店", "20240101", 2, "u1", "MAC1", orders);
    // The second upload repeats the order numbers, so the count stays 3 instead of growing to 6. A
    // till may therefore send a batch again after an uncertain outcome.
    EXPECT_EQ(server.Tenant(testing::kBook).StoredCount(fakecenter::stored::kOrders), 3u);
    // 20.0 - 7.5 - 0.0001 = 12.4999 over three orders, which is why the claim that was refused
    // before the upload is confirmed now.
    EXPECT_TRUE(service->CheckShiftTableData("MAC1", *Totals(3, 12.4999)));
    EXPECT_EQ(retail.ReadTimeout(), 10000);

    auto read = service->ReadPosOrder("4020", "A002");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->OrderNo, "A002");
    // The blanks around the book code are trimmed, and the empty order number is left out of the
    // request instead of being sent as "". With no number to look up, the answer is a null
    // pointer.
    EXPECT_EQ(service->ReadPosOrder(" 4020 ", ""), nullptr);
    EXPECT_EQ(LastParams("PosOrderRPC.read"), R"([{"systemBookCode":"4020"}])");

    // Without a result, or without the inner result, the checks say false.
    server.Endpoint().Script(JsonRpcEndpoint::Result(nullptr));
    EXPECT_FALSE(service->CheckShiftTableData("MAC1", *Totals(3, 12.4999)));
    server.Endpoint().Script(JsonRpcEndpoint::Result({{"other", 1}}));
    EXPECT_FALSE(service->CheckShiftTableData("MAC1", *Totals(3, 12.4999)));
    server.Endpoint().Script(JsonRpcEndpoint::Result(nullptr));
    EXPECT_FALSE(service->CheckPosOrderByRefBillNo("4020", "R1"));
    EXPECT_EQ(service->FindPosOrders("4020", 0, "A001", {}, {}, "", "")->Count(), 1);
    // Branch 0, the empty dates and the empty texts count as not given, so only the book code and
    // order number are sent.
    EXPECT_EQ(LastParams("PosOrderRPC.find"), R"([{"systemBookCode":"4020","orderNo":"A001"}])");
}

// Method must be the exact name that Call sends: the test uses it both to plan the fault and to
// count arrivals in the journal.
struct UploadCase
{
    const char *Method;
    std::function<void(IKivRetailRpcService &)> Call;
};

// Raised is only a part of the expected exception text, so the service may add words around it.
struct FaultCase
{
    const char *Name;
    TenantFault Fault;
    //! Empty: the call returns.
    const char *Raised;
};

// Every upload under every kind of answer: only a JSON-RPC envelope without an error object
// counts as taken; everything else raises, the caller is at 10 s again, and the journal shows
// what arrived.
TEST_F(KivRetailRpcServiceTest, UploadsCountAsTakenOnlyForAnEnvelopeWithoutError)
{
    // The models below are mostly default-constructed, since this test looks at arrival and
    // outcome and not at the content sent.
    model::TRetailPosLogArray logs;
    logs.Add(std::make_unique<model::TRetailPosLog>());
    model::TShiftTable shift;
    shift.ShiftTableNum = 2;
    shift.ShiftTableBizday = "20240101";
    model::TShiftTablePaymentArray payments;
    payments.Add(std::make_unique<model::TShiftTablePayment>());
    model::TShiftTableSummaryArray summaries;
    summaries.Add(std::make_unique<model::TShiftTableSummary>());
    model::TInvoiceChangeArray changes;
    changes.Add(std::make_unique<model::TInvoiceChange>());
    auto order = Order("B001", 5, 0);
    model::TPosOrderArray orders;
    orders.Add(Order("B002", 5, 0));

    // The lambdas capture by reference, so the models above have to be declared first and stay
    // alive until the loops are done.
    const std::vector<UploadCase> uploads = {
        {"RetailPosLogRPC.batchUpload",
         [&](IKivRetailRpcService &s) {
             s.BatchUploadRetailPosLog("4020", 3, "20240101", 2, "u1", "MAC1", "一号机", logs);
         }},
        {"ShiftTableRPC.upload", [&](IKivRetailRpcService &s) { s.UploadShiftTable(shift); }},
        {"ShiftTablePaymentRPC.batchUploadShiftTablePayment",
         [&](IKivRetailRpcService &s) {
             s.BatchUploadShiftTablePayment("4020", 3, "20240101", 2, "u1", "MAC1", payments);
         }},
        {"ShiftTableSummaryRPC.batchUploadShiftTableSummary",
         [&](IKivRetailRpcService &s) {
             s.BatchUploadShiftTableSummary("4020", 3, "20240101", 2, "u1", "MAC1", summaries);
         }},
        {"PosOrderRPC.batchUploadPosOrder",
         [&](IKivRetailRpcService &s) {
             s.BatchUploadPosOrder("4020", 3, "一店", "20240101", 2, "u1", "MAC1", orders);
         }},
        {"PosOrderRPC.uploadPosOrder",
         [&](IKivRetailRpcService &s) {
             s.UploadPosOrder("4020", 3, "一店", "20240101", 2, false, false, *order);
         }},
        {"PosOrderRPC.batchUploadInvoiceChanges",
         [&](IKivRetailRpcService &s) {
             s.BatchUploadInvoiceChanges("4020", 3, "20240101", 2, "u1", "MAC1", changes);
         }},
        {"PosOrderEvaluationRPC.batchUpload",
         [&](IKivRetailRpcService &s) { s.BatchUploadPosOrderEvaluation(*order); }},
    };
    using Kind = TenantFault::Kind;
    // A real error code is passed on, as in "3 : msg", whereas code 0 and a missing code both
    // become -1. The error object alone decides, so code 0 is still a refusal. HTML, an empty body
    // and a cut body share one message because none of them parses as JSON. The gzip row is the
    // one that succeeds.
    const std::vector<FaultCase> faults = {
        {"normal", {Kind::Gzip}, ""},
        {"code 3", {Kind::ErrorWithCode, 3, "msg"}, "3 : msg"},
        {"code 0", {Kind::ErrorCodeZero, 0, "msg"}, "-1 : msg"},
        {"no code", {Kind::ErrorWithoutCode, 0, "msg"}, "-1 : msg"},
        {"html", {Kind::Html}, "服务器返回的数据不是有效的JSON"},
        {"empty", {Kind::EmptyBody}, "服务器返回的数据不是有效的JSON"},
        {"cut", {Kind::CutBody}, "服务器返回的数据不是有效的JSON"},
        {"http 500", {Kind::Http500}, "HTTP/1.1 500"},
        {"dropped", {Kind::DropConnection}, "网络请求繁忙，请稍后再试！"},
    };

    TJsonCaller &retail = Caller(THostServices::Caller::Retail);
    for (const UploadCase &upload : uploads) {
        // Eight uploads under nine answers make 72 calls, so the trace names the pair that failed.
        for (const FaultCase &fault : faults) {
            SCOPED_TRACE(std::string(upload.Method) + " / " + fault.Name);
            // The journal keeps growing across the cases, so only the difference to this count
            // says what the present call added.
            const std::size_t before = server.JournalOf(upload.Method).size();
            server.PlanFault(upload.Method, fault.Fault);
            // A value no call would leave behind: finding 10000 afterwards proves that this very
            // call set it, not an earlier one.
            retail.SetReadTimeout(1);
            if (*fault.Raised == '\0') {
                EXPECT_NO_THROW(upload.Call(*service));
            } else {
                try {
                    upload.Call(*service);
                    // Reached only if the upload returned normally. It records a failure without
                    // leaving the test, so the remaining pairs still run.
                    ADD_FAILURE() << "taken although refused";
                } catch (const core::Exception &e) {
                    EXPECT_THAT(e.what(), HasSubstr(fault.Raised));
                }
            }
            EXPECT_EQ(retail.ReadTimeout(), 10000);
            // Exactly one more entry, for failures too: the request did arrive, and a dropped
            // connection is not answered by silently sending it again.
            EXPECT_EQ(server.JournalOf(upload.Method).size(), before + 1);
        }
    }
    // The log label is shorter than the wire name PosOrderRPC.batchUploadPosOrder, so a search of
    // the log by wire name would miss this entry.
    EXPECT_THAT(LogText(), HasSubstr("PosOrderRPC.batchUpload RPC ERROR：3 : msg"));

    // A server that cannot be reached.
    Caller(THostServices::Caller::Retail).Update([](TJsonCallerSettings &s) { s.Port = 1; });
    try {
        // This stands after the loops because the caller now aims at a port where the tenant
        // server does not listen. A failed connection has its own message, distinct from the one
        // for a connection dropped midway.
        service->UploadShiftTable(shift);
        FAIL() << "taken by nobody";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.what(), HasSubstr("远程服务器请求失败，请检查您的网络是否连接正常！"));
    }
    EXPECT_EQ(retail.ReadTimeout(), 10000);
}

// The answer comes back through the second argument, and a refusal is raised as an exception. The
// request is examined in all three cases, since a refused one has reached the server as well.
TEST_F(KivRetailRpcServiceTest, APriceAdjustmentIsSavedInItsSavingFormAndAnswersTheServersText)
{
    model::TPriceAdjustment adjustment;
    adjustment.PriceAdjustmentFid = "PA-1";
    adjustment.PriceAdjustmentAppliedBranch = "4,11";
    // The branches are set both as the text "4,11" and as an array of numbers; the request is
    // expected to hold the numbers.
    for (int branch : {4, 11})
        adjustment.GetAppliedBranchArray()->Add()->AppliedBranchNum = branch;
    adjustment.GetPriceAdjustmentDetailArray()->Add()->ItemNum = 8;

    struct Case
    {
        const char *Name;
        nlohmann::json Answer; //!< the result object; null: a JSON-RPC error {"code":7,"msg":"x"}
        const char *Expected;
    };
    // The nullptr makes Answer a JSON null, which selects the refusal branch in the loop. The
    // empty object is a successful answer that merely lacks the inner result.
    const std::vector<Case> cases = {
        {"answered", {{"result", "ok"}}, "ok"},
        {"no inner result", nlohmann::json::object(), ""},
        {"refused", nullptr, "7 : x"},
    };
    const char *method = "PriceAdjustmentRPC.saveAndEffective";
    TJsonCaller &retail = Caller(THostServices::Caller::Retail);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        retail.SetReadTimeout(1000);
        // A marker that shows the argument is really overwritten: without an inner result it must
        // become empty, not stay "before".
        std::string result = "before";
        if (c.Answer.is_null()) {
            server.PlanFault(method, {TenantFault::Kind::ErrorWithCode, 7, "x"});
            try {
                service->SaveAndEffectivePriceAdjustment(adjustment, result);
                ADD_FAILURE() << "taken although refused";
            } catch (const core::Exception &e) {
                EXPECT_THAT(e.what(), HasSubstr(c.Expected));
            }
        } else {
            server.Tenant(testing::kBook).SetDataSet("priceAdjustmentSaveAndEffective", c.Answer);
            service->SaveAndEffectivePriceAdjustment(adjustment, result);
            EXPECT_EQ(result, c.Expected);
        }
        EXPECT_EQ(retail.ReadTimeout(), 10000);
        const auto calls = server.JournalOf(method);
        // Stops the test here if nothing arrived, because calling back() on an empty list is
        // undefined behaviour.
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(calls.back().Params.size(), 1U);
        const nlohmann::json sent = calls.back().Params.at(0);
        EXPECT_EQ(sent.at("javaClass"), "com.tarvik.module.basic.dto.PriceAdjustmentSaveAndEffectivePosDTO");
        // Comparing dumped text is stable because nlohmann::json keeps object keys sorted by
        // default, so javaClass comes before list.
        EXPECT_EQ(sent.at("priceAdjustmentAppliedBranch").dump(),
                  R"({"javaClass":"java.util.ArrayList","list":[4,11]})");
        EXPECT_EQ(sent.at("priceAdjustmentDetails").at("list").at(0).at("javaClass"),
                  "com.tarvik.module.basic.dto.PriceAdjustmentDetailSaveAndEffectivePosDTO");
    }
    EXPECT_THAT(LogText(), HasSubstr("PriceAdjustmentRPC.saveAndEffective RPC ERROR：7 : x"));
}

} // namespace
} // namespace services::rpc
