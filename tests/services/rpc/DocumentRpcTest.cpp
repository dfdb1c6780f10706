// Logistics documents on the business server over real HTTP against the tenant server's
// document ledger: every document row with its wire method, caller, time-out, params and
// result; the failure texts and labels; and the three outcomes of a failed call.
#include "TenantFixture.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "services/retail/BizJsonRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace services {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using shell::THostServices;
using ::testing::HasSubstr;

// Calls IBizJsonRpcService over HTTP and compares what the caller gets or catches with the params
// the server journalled and with what its ledger or data sets then hold. One table of rows puts
// the document saves and audits through a shared check; the other tests take up calls whose params
// or results differ. A fault is planned by wire method name and used up by the next call of that
// method, so the order of plans and calls matters. Read time-outs stay on the shared Sync and
// Center callers after a call, and the log keeps growing through a test.
class DocumentRpcTest : public rpc::testing::TenantFixture
{
protected:
    DocumentRpcTest() : biz(CoBizJsonRpcService::Create(*host))
    {
        // Rows with Main set are sent by the Center caller and the others by the Sync one, so both
        // have to reach the server under test.
        PointMainCaller();
    }

    // Returns the server's own ledger by reference, so a count taken after a call already includes
    // what that call stored. It belongs to the tenant kBook, the same book code that Document()
    // writes into what it builds.
    fakecenter::PeerLedger &Documents() { return server.Tenant(rpc::testing::kBook).Ledger("documents"); }

    std::unique_ptr<IBizJsonRpcService> biz;
};

template <typename TDocument>
std::unique_ptr<TDocument> Document()
{
    // The calls made through Sends pass no book code besides the one in the document, and the row
    // test expects kBook as the first param, so a document without it would fail there.
    auto document = std::make_unique<TDocument>();
    document->SystemBookCode = rpc::testing::kBook;
    return document;
}

//! One document row: whether the call gave a stored document back.
struct DocumentRowCase
{
    // Used both to look up the journal and to plan the faults, so it has to be the exact name
    // sent, not the C++ method's name.
    const char *Wire;
    // False means the call returned without a document; a failure is not turned into false but
    // leaves as an exception, apart from the one type a row catches itself.
    std::function<bool(IBizJsonRpcService &)> Call;
    // True when the Center caller carries the call, false for Sync. The test also derives from it
    // which caller's time-out must stay untouched.
    bool Main;
    // Logged directly in front of the failure text. It is spelled out because it can't be derived
    // from Wire: saveAdjustmentOrderV2, for one, is logged as "SaveAdjustmentOrder RPC ERROR：".
    const char *Label;
};

// TDocument is named by the row and Method is deduced from the member pointer, so one template
// serves the calls that take just a document, saves and audits alike.
template <typename TDocument, typename Method>
std::function<bool(IBizJsonRpcService &)> Sends(Method method)
{
    // The member pointer is captured by value because the returned function outlives this call.
    return [method](IBizJsonRpcService &biz) {
        // Builds a new document for each run, so the three runs of a row don't influence each
        // other. The temporary lives until the end of the full expression, which covers the call.
        return (biz.*method)(*Document<TDocument>()) != nullptr;
    };
}

// A wire name may stand in the table only once: the test expects exactly one journalled call after
// a row's first run, and a second row with the same name would also count the calls of the first.
std::vector<DocumentRowCase> DocumentRows()
{
    using S = IBizJsonRpcService;
    using namespace model;
    // The last two rows are written as lambdas because their methods take the book code as a
    // separate argument, which Sends can't supply.
    return {
        {"BizJsonRPC.saveAdjustmentOrderV2", Sends<TAdjustmentOrder>(&S::SaveAdjustmentOrderV2), false,
         "SaveAdjustmentOrder RPC ERROR："},
        {"BizJsonRPC.auditAdjustmentOrderV2", Sends<TAdjustmentOrder>(&S::AuditAdjustmentOrderV2), true,
         "AuditAdjustmentOrder RPC ERROR："},
        {"BizJsonRPC.saveOrUpdateRequestOrderV2", Sends<TRequestOrder>(&S::SaveOrUpdateRequestOrderV2), false,
         "SaveOrUpdateRequestOrder RPC ERROR："},
        {"BizJsonRPC.auditRequestOrderV2", Sends<TRequestOrder>(&S::AuditRequestOrderV2), false,
         "AuditRequestOrder RPC ERROR??"},
        {"BizJsonRPC.auditTransferInOrderV2", Sends<TTransferInOrder>(&S::AuditTransferInOrderV2), false,
         "auditTransferInOrderV2 RPC ERROR："},
        {"BizJsonRPC.saveOrUpdateTransferInOrderV2", Sends<TTransferInOrder>(&S::SaveOrUpdateTransferInOrderV2),
         false, "saveOrUpdateTransferInOrderV2 RPC ERROR："},
        {"BizJsonRPC.saveAndAuditTransferInOrderV2", Sends<TTransferInOrder>(&S::SaveAndAuditTransferInOrderV2),
         false, "saveAndAuditTransferInOrderV2 RPC ERROR："},
        {"BizJsonRPC.saveOrUpdateWholesaleOrderV2", Sends<TWholesaleOrder>(&S::SaveOrUpdateWholesaleOrderV2),
         false, "saveOrUpdateWholesaleOrderV2 RPC ERROR："},
        {"BizJsonRPC.auditWholesaleOrderV2", Sends<TWholesaleOrder>(&S::AuditWholesaleOrderV2), false,
         "auditWholesaleOrderV2 RPC ERROR："},
        {"BizJsonRPC.saveOrUpdateOtherInoutV2", Sends<TOtherInout>(&S::SaveOrUpdateOtherInoutV2), false,
         "saveOrUpdateOtherInoutV2 RPC ERROR："},
        {"BizJsonRPC.auditOtherInoutV2", Sends<TOtherInout>(&S::AuditOtherInoutV2), true,
         "auditOtherInoutV2 RPC ERROR："},
        {"BizJsonRPC.saveOrUpdateAssembleSplitV2", Sends<TAssembleSplit>(&S::SaveOrUpdateAssembleSplitV2), false,
         "saveOrUpdateAssembleSplitV2 RPC ERROR："},
        {"BizJsonRPC.auditAssembleSplitV2", Sends<TAssembleSplit>(&S::AuditAssembleSplitV2), true,
         "auditAssembleSplitV2 RPC ERROR："},
        {"BizJsonRPC.saveOrUpdateOutOrderV2", Sends<TTransferOutOrder>(&S::SaveOrUpdateOutOrderV2), false,
         "saveOrUpdateOutOrderV2 RPC ERROR："},
        {"BizJsonRPC.auditOutOrderV2", Sends<TTransferOutOrder>(&S::AuditOutOrderV2), true,
         "auditOutOrderV2 RPC ERROR："},
        {"BizJsonRPC.saveOrUpdateReceiveOrderV2", Sends<TReceiveOrder>(&S::SaveOrUpdateReceiveOrderV2), false,
         "saveOrUpdateReceiveOrderV2 RPC ERROR："},
        {"BizJsonRPC.auditReceiveOrderV2", Sends<TReceiveOrder>(&S::AuditReceiveOrderV2), false,
         "auditReceiveOrderV2 RPC ERROR："},
        {"BizJsonRPC.saveReturnOrderV2", Sends<TReturnOrder>(&S::SaveReturnOrderV2), false,
         "saveReturnOrderV2 RPC ERROR："},
        {"BizJsonRPC.auditReturnOrderV2", Sends<TReturnOrder>(&S::AuditReturnOrderV2), false,
         "auditReturnOrderV2 RPC ERROR："},
        {"InnerOrderRpc.saveOrUpdateAll", Sends<TInnerOrder>(&S::SaveOrUpdateAllInnerOrder), false,
         "InnerOrderRpc.saveOrUpdateAll RPC ERROR："},
        {"InnerOrderRpc.audit", Sends<TInnerOrder>(&S::AuditInnerOrder), false, "auditOutOrderV2 RPC ERROR："},
        {"BizJsonRPC.saveAndAuditOtherInout",
         [](IBizJsonRpcService &biz) {
             // a save the server may have done but whose document did not come back is no
             // "nothing saved": the other income keeps it and reads it back by its number
             try {
                 return biz.SaveAndAuditOtherInout(rpc::testing::kBook, *Document<TOtherInout>()) != nullptr;
             } catch (const ERpcOutcomeUnknown &) {
                 // Only the unknown outcome is turned into false. The refusal with code 1002 is of
                 // another kind and still leaves the row, so its text can be checked like that of
                 // the other rows.
                 return false;
             }
         },
         false, "saveAndAuditOtherInout RPC ERROR："},
        {"BizJsonRPC.saveProcessingInOrder",
         [](IBizJsonRpcService &biz) {
             // The final true travels as the third param, which the row test checks at its end.
             return biz.SaveProcessingInOrder(rpc::testing::kBook, *Document<TProcessingInOrder>(), true)
                    != nullptr;
         },
         false, "saveProcessingInOrder RPC ERROR："},
    };
}

TEST_F(DocumentRpcTest, EveryDocumentRowSendsTheTenantAndTheDocumentAndReadsTheStoredOne)
{
    TJsonCaller &sync = Caller(THostServices::Caller::Sync);
    TJsonCaller &main = Caller(THostServices::Caller::Center);
    for (const DocumentRowCase &row : DocumentRows()) {
        SCOPED_TRACE(row.Wire);
        // Both callers start from values other than 30000, so a call that sets nothing is noticed.
        // For a row with Main set, the Center caller must go from 300000 to 30000 while Sync stays
        // at 7; for the others Sync goes from 7 to 30000 and Center keeps 300000.
        sync.SetReadTimeout(7);
        main.SetReadTimeout(300000);
        EXPECT_TRUE(row.Call(*biz));
        const auto calls = server.JournalOf(row.Wire);
        ASSERT_EQ(calls.size(), 1u);
        const json &params = calls.back().Params;
        // At least two, not exactly two, because saveProcessingInOrder sends a third param.
        ASSERT_GE(params.size(), 2u);
        EXPECT_EQ(params[0], rpc::testing::kBook);
        EXPECT_TRUE(params[1].contains("javaClass"));
        EXPECT_EQ((row.Main ? main : sync).ReadTimeout(), 30000);
        EXPECT_EQ((row.Main ? sync : main).ReadTimeout(), row.Main ? 7 : 300000);

        // A reply without a result gives no document.
        server.PlanFault(row.Wire, TenantFault{TenantFault::Kind::ErrorCodeZero});
        EXPECT_FALSE(row.Call(*biz));

        // A refusal with a code: 1002 and "y" must come out joined as "1002 : y", and the outcome
        // counts as known.
        server.PlanFault(row.Wire, TenantFault{TenantFault::Kind::ErrorWithCode, 1002, "y"});
        try {
            row.Call(*biz);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), "1002 : y");
            EXPECT_FALSE(IsRpcOutcomeUnknown(error));
        }
        EXPECT_THAT(LogText(), HasSubstr(std::string(row.Label) + "1002 : y"));
        // The time-out is not put back to the earlier value when the call fails, so the next user
        // of this caller starts from 30000.
        EXPECT_EQ((row.Main ? main : sync).ReadTimeout(), 30000);
    }
    // Besides the code and text, the log must hold the trace that belongs to the error.
    EXPECT_THAT(LogText(), HasSubstr("trace of y"));
    EXPECT_EQ(server.JournalOf("BizJsonRPC.saveProcessingInOrder").back().Params[2], true);
}

TEST_F(DocumentRpcTest, ASaveWithoutNumberGetsOneAndARepeatedSaveIsStillOneDocument)
{
    auto owned = Document<model::TOtherInout>();
    model::TOtherInout &doc = *owned;
    doc.OtherInoutMoney = 12.5;
    // The document has no number yet, so the server gives it the first one, B0001, and the number
    // is found only in the returned document.
    auto first = biz->SaveOrUpdateOtherInoutV2(doc);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->OtherInoutBillNo, "B0001");
    EXPECT_EQ(doc.OtherInoutBillNo, "") << "the document passed in is not changed";
    // An empty number is left out of the sent document altogether rather than sent as an empty
    // string.
    EXPECT_FALSE(server.JournalOf("BizJsonRPC.saveOrUpdateOtherInoutV2").back().Params[1].contains(
        "otherInoutBillNo"));

    // Saves the returned document, which now carries B0001, so the server updates that entry and
    // the ledger count stays at 1. Passing doc again would send no number.
    auto again = biz->SaveOrUpdateOtherInoutV2(*first);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->OtherInoutBillNo, "B0001");
    EXPECT_EQ(Documents().Count("otherInout"), 1u);

    auto audited = biz->AuditOtherInoutV2(*again);
    ASSERT_TRUE(audited);
    // The audit shows on both sides: as state code 3 in the returned document and as "audited" in
    // the ledger.
    EXPECT_EQ(audited->GetOtherInoutState()->Code, 3);
    EXPECT_EQ(Documents().Find("otherInout", "B0001")->State, "audited");

    auto read = biz->ReadOtherInout(rpc::testing::kBook, "B0001");
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->OtherInoutMoney, 12.5);
    // Reading a number the server doesn't hold gives null and raises nothing.
    EXPECT_EQ(biz->ReadOtherInout(rpc::testing::kBook, "B0404"), nullptr);
    EXPECT_EQ(LastParams("BizJsonRPC.readOtherInout"), json::array({rpc::testing::kBook, "B0404"}).dump());
}

TEST_F(DocumentRpcTest, ATransferInOrderIsDeletedWithoutReadingTheResultAndTransferOutOrdersAreListed)
{
    auto in = biz->SaveOrUpdateTransferInOrderV2(*Document<model::TTransferInOrder>());
    ASSERT_TRUE(in);
    EXPECT_EQ(Documents().Count("transferIn"), 1u);
    biz->DeleteInOrderV2(*in);
    EXPECT_EQ(Documents().Count("transferIn"), 0u);
    // Whatever "result" the server sends is not read.
    server.PlanFault("BizJsonRPC.deleteInOrderV2", TenantFault{TenantFault::Kind::ErrorCodeZero});
    // The order was already deleted by the call above, and the reply has no result; neither may
    // raise.
    EXPECT_NO_THROW(biz->DeleteInOrderV2(*in));

    // No transfer-out order has been saved at this point, so the list is empty but never null; the
    // call mainly serves to journal its five params.
    EXPECT_EQ(biz->FindTransferOutOrders(rpc::testing::kBook, 7, core::EncodeDate(2024, 5, 1),
                                         core::EncodeDate(2024, 5, 2), true)
                  ->Count(),
              0);
    const json params = server.JournalOf("BizJsonRPC.findTransferOutOrders").back().Params;
    ASSERT_EQ(params.size(), 5u);
    EXPECT_EQ(params[1], 7);
    EXPECT_EQ(params[2]["javaClass"], "java.util.Date");
    EXPECT_EQ(params[4], true);
    biz->SaveOrUpdateOutOrderV2(*Document<model::TTransferOutOrder>());
    server.PlanFault("BizJsonRPC.findTransferOutOrders", TenantFault{TenantFault::Kind::ErrorCodeZero});
    // The first search uses up the planned fault and turns a reply without a result into an empty
    // list. The second reaches the ledger and finds the order saved above, so these two lines
    // can't change places.
    EXPECT_EQ(biz->FindTransferOutOrders(rpc::testing::kBook, 7, {}, {}, false)->Count(), 0);
    EXPECT_EQ(biz->FindTransferOutOrders(rpc::testing::kBook, 7, {}, {}, false)->Count(), 1);
}

TEST_F(DocumentRpcTest, PhotosAreSavedAsAListAndAFailureIsFalseWithOneErrorLine)
{
    model::TOssObjectArray photos;
    photos.Add();
    photos.Add();
    EXPECT_TRUE(biz->BatchSaveByPos(rpc::testing::kBook, photos));
    EXPECT_EQ(server.Tenant(rpc::testing::kBook).DataSet("ossObjects").size(), 2u);
    server.PlanFault("BizJsonRPC.batchSaveByPos", TenantFault{TenantFault::Kind::ErrorCodeZero});
    // A reply without a result counts as a failed save, but it is reported as false and not
    // raised.
    EXPECT_FALSE(biz->BatchSaveByPos(rpc::testing::kBook, photos));
    const json params = server.JournalOf("BizJsonRPC.batchSaveByPos").back().Params;
    ASSERT_EQ(params.size(), 2u);
    // The photos travel as one param, an object whose "list" holds them, not as one param for each
    // photo.
    EXPECT_EQ(params[1]["list"].size(), 2u);

    Caller(THostServices::Caller::Sync).Update([](TJsonCallerSettings &s) { s.Port = 1; });
    // The log already holds lines from the calls above, so its length is noted and only the text
    // added afterwards is examined.
    const std::string before = LogText();
    EXPECT_FALSE(biz->BatchSaveByPos(rpc::testing::kBook, photos));
    const std::string added = LogText().substr(before.size());
    EXPECT_THAT(added, HasSubstr("BizJsonRPC.batchSaveByPos RPC ERROR："));
    std::size_t errors = 0;
    // Continues one character behind each hit; searching again from the hit itself would never
    // end.
    for (std::size_t at = added.find("[ERROR]"); at != std::string::npos; at = added.find("[ERROR]", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << added;
    // The time-out is left at 30000 even though no connection came about.
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000);
}

TEST_F(DocumentRpcTest, OrdersForReturnsAreFoundByPhoneOrExternalNumberAndAReturnedOneIsFlagged)
{
    fakecenter::TenantState &tenant = server.Tenant(rpc::testing::kBook);
    tenant.Store(fakecenter::stored::kOrders, "O1",
                 {{"orderNo", "O1"}, {"branchNum", 6}, {"orderCardPhone", "13800001111"}, {"orderExternalNo", "MT9"}});
    // O2 names O1 in orderRefBillno, and that reference is what makes O1 count as returned.
    tenant.Store(fakecenter::stored::kOrders, "O2", {{"orderNo", "O2"}, {"branchNum", 6}, {"orderRefBillno", "O1"}});
    const core::TDateTime from = core::EncodeDate(2024, 4, 1);
    const core::TDateTime to = core::EncodeDate(2024, 5, 1);

    EXPECT_EQ(biz->FindOrderByPhone(rpc::testing::kBook, 6, "13800001111", from, to)->Count(), 1);
    // The phone number follows the two dates, at index 4, whereas findOrderByExternalNoV2 puts its
    // number in front of them, at index 2. The closing 100 is not an argument of FindOrderByPhone;
    // the service adds it.
    const json phone = server.JournalOf("BizJsonRPC.findOrderByPhone").back().Params;
    ASSERT_EQ(phone.size(), 6u);
    EXPECT_EQ(phone[2]["javaClass"], "java.util.Date");
    EXPECT_EQ(phone[4], "13800001111");
    EXPECT_EQ(phone[5], 100);
    auto external = biz->FindOrderByExternalNoV2(rpc::testing::kBook, 6, "MT9", from, to);
    ASSERT_EQ(external->Count(), 1);
    EXPECT_EQ(external->GetItems(0)->OrderNo, "O1");
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findOrderByExternalNoV2").back().Params[2], "MT9");
    auto anyTime = biz->FindOrderByExternalNo(rpc::testing::kBook, 6, "MT9");
    ASSERT_EQ(anyTime->Count(), 1);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findOrderByExternalNo").back().Params,
              json::array({rpc::testing::kBook, 6, "MT9"}));
    EXPECT_EQ(biz->FindOrderByExternalNo(rpc::testing::kBook, 5, "MT9")->Count(), 0) << "another branch";
    EXPECT_TRUE(biz->CheckPosOrderByRefBillNo(rpc::testing::kBook, "O1"));
    // O2 refers to another order, but no order refers to O2, so the check gives false.
    EXPECT_FALSE(biz->CheckPosOrderByRefBillNo(rpc::testing::kBook, "O2"));
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000);

    for (const char *method : {"BizJsonRPC.findOrderByPhone", "BizJsonRPC.checkPosOrderByRefBillNo"})
        server.PlanFault(method, TenantFault{TenantFault::Kind::ErrorCodeZero});
    // Without a result the search gives an empty list and the check below gives false, although O1
    // and the reference to it are still stored.
    EXPECT_EQ(biz->FindOrderByPhone(rpc::testing::kBook, 6, "13800001111", from, to)->Count(), 0);
    EXPECT_FALSE(biz->CheckPosOrderByRefBillNo(rpc::testing::kBook, "O1"));

    // The tenant's own payment calls leave the caller at 10 s, also after a failure.
    EXPECT_THROW(biz->MvkdPay("a", "b", 12.5, "c"), core::Exception);
    EXPECT_EQ(server.JournalOf("CustomRPC.mvkdPay").back().Params, json::array({"a", "b", 12.5, "c"}));
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 10000);
    EXPECT_THAT(LogText(), HasSubstr("CustomerRPC.mvkdPay RPC ERROR："));
    // Moved away from 10000 first; otherwise the value left by the payment would satisfy the check
    // after the refund even if the refund set nothing.
    Caller(THostServices::Caller::Sync).SetReadTimeout(30000);
    server.PlanFault("CustomRPC.mvkdRefund", TenantFault{TenantFault::Kind::ErrorWithCode});
    EXPECT_THROW(biz->MvkdRefund("a", "b"), core::Exception);
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 10000);
}

TEST_F(DocumentRpcTest, PriceTagSourcesAreTheBranchsAuditedDocumentsOfThePeriod)
{
    const std::string book = rpc::testing::kBook;
    const core::TDateTime from = core::EncodeDate(2024, 5, 1);
    const core::TDateTime to = core::EncodeDate(2024, 5, 2);
    // TDateTime counts in days, so from + 0.5 is noon on 1 May, inside the period, and to + 1 is
    // the start of 3 May, past it even when the whole of 2 May is counted in.
    const long long inside = core::DateTimeToUnixMillis(from + 0.5, true);
    const long long after = core::DateTimeToUnixMillis(to + 1, true);
    fakecenter::TenantState &tenant = server.Tenant(book);

    auto out = Document<model::TTransferOutOrder>();
    out->BranchNum = 6;
    // The detail line with item 21 is the one read back below through the order's id.
    out->GetOutOrderDetailArray()->Add()->ItemNum = 21;
    auto saved = biz->SaveOrUpdateOutOrderV2(*out);
    ASSERT_TRUE(saved);
    // The same search runs before and after the audit and goes from 0 to 1, so the audit alone
    // makes the order appear.
    EXPECT_EQ(biz->FindAuditOutOrders(book, 6, from, to)->Count(), 0) << "not audited yet";
    ASSERT_TRUE(biz->AuditOutOrderV2(*saved));
    EXPECT_EQ(biz->FindAuditOutOrders(book, 6, from, to)->Count(), 1);
    EXPECT_EQ(biz->FindAuditOutOrders(book, 7, from, to)->Count(), 0);
    const json params = server.JournalOf("BizJsonRPC.findAuditOutOrders").back().Params;
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[2]["time"], core::DateTimeToUnixMillis(from, true));
    // Uses the id from the saved document, since out was never given one here.
    auto lines = biz->FindOutOrderDetails(book, saved->OutOrderFid);
    ASSERT_EQ(lines->Count(), 1);
    EXPECT_EQ(lines->GetItems(0)->ItemNum, 21);

    tenant.SetDataSet("priceAdjustments",
                      json::array({{{"priceAdjustmentFid", "TJ1"}, {"branchNum", 6},
                                    {"priceAdjustmentAuditTime", {{"time", inside}}}},
                                   {{"priceAdjustmentFid", "TJ2"}, {"branchNum", 6},
                                    {"priceAdjustmentAuditTime", {{"time", after}}}}}));
    auto adjustments = biz->FindPriceAdjustments(book, 6, from, to);
    ASSERT_EQ(adjustments->Count(), 1);
    EXPECT_EQ(adjustments->GetItems(0)->PriceAdjustmentFid, "TJ1");
    // Reading by id pays no regard to the period: TJ2, left out of the search above, is found, and
    // the unknown TJ9 gives null.
    ASSERT_TRUE(biz->ReadPriceAdjustment(book, "TJ2"));
    EXPECT_EQ(biz->ReadPriceAdjustment(book, "TJ9"), nullptr);
    tenant.SetDataSet("pricetagRequests", json::array({{{"pricetagRequestFid", "JQ1"}, {"branchNum", 6}}}));
    EXPECT_EQ(biz->FindAuditPricetagRequests(book, 6, from, to)->Count(), 1);
    // With nothing seeded the amount is 0; seeding 2.5 then shows that the fraction survives the
    // trip.
    EXPECT_EQ(biz->FindValidRequestAmount(book, 1, 2, 3), 0);
    tenant.SetDataSet("findValidRequestAmount", 2.5);
    EXPECT_EQ(biz->FindValidRequestAmount(book, 1, 2, 3), 2.5);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findValidRequestAmount").back().Params, json::array({book, 1, 2, 3}));

    model::TElementPriceAdjustment element;
    element.SystemBookCode = book;
    // The test looks at no return value here, so the journalled params and the ledger count have
    // to show that the adjustment arrived.
    biz->SaveAndAuditElementPriceAdjustment(element);
    const json sent = server.JournalOf("BizJsonRPC.saveAndAuditElementPriceAdjustment").back().Params;
    EXPECT_EQ(sent[0], book);
    EXPECT_TRUE(sent[1].contains("javaClass"));
    EXPECT_EQ(Documents().Count("elementPriceAdjustment"), 1u);
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000);
}

//! The failure a call raises, with whether its outcome is unknown and its typed outcome.
struct Raised
{
    std::string Text;
    bool Unknown = false;
    // Done doubles as the value for a call that raised nothing.
    EPeerOutcome Outcome = EPeerOutcome::Done;
};

// Turns a failure into plain values, so a test can compare its text and both classifications side
// by side. Anything not derived from std::exception passes through.
Raised RaisedBy(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        // The text is copied into a string here because what() points into the exception, which is
        // gone once the handler ends.
        return {error.what(), IsRpcOutcomeUnknown(error), FailureOutcome(error)};
    }
    // A recognisable text instead of an empty one, so that a call which wrongly succeeds can be
    // told from a failure without a message.
    return {"<nothing raised>", false, EPeerOutcome::Done};
}

TEST_F(DocumentRpcTest, AFailedCallIsRefusedOnlyWhenThePeerSaidNoAndUnknownWheneverItMayHaveActed)
{
    // Builds a document without a number on each call, so each save the server carries out adds a
    // new entry and can be counted.
    const auto save = [&] { biz->SaveOrUpdateOtherInoutV2(*Document<model::TOtherInout>()); };
    using enum EPeerOutcome;
    struct Case
    {
        TenantFault::Kind Fault;
        EPeerOutcome Outcome;
        // Whether the server booked the document before the fault struck. It is kept apart from
        // Outcome because an unknown outcome occurs both ways: DropBeforeReply stores the
        // document, Http502 does not.
        bool Stored;
    };
    const Case cases[] = {
        {TenantFault::Kind::ErrorWithCode, Refused, false},
        {TenantFault::Kind::DropBeforeReply, Unknown, true},
        {TenantFault::Kind::DropConnection, Unknown, true},
        {TenantFault::Kind::CutBody, Unknown, true},
        {TenantFault::Kind::Html, Unknown, false},
        {TenantFault::Kind::EmptyBody, Unknown, false},
        {TenantFault::Kind::Http502, Unknown, false},
        // A server failing with a 500 may have booked before it failed.
        {TenantFault::Kind::Http500, Unknown, false},
    };
    std::size_t stored = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Fault));
        server.PlanFault("BizJsonRPC.saveOrUpdateOtherInoutV2", TenantFault{c.Fault});
        const Raised raised = RaisedBy(save);
        EXPECT_NE(raised.Text, "<nothing raised>");
        EXPECT_EQ(raised.Outcome, c.Outcome) << raised.Text;
        EXPECT_EQ(raised.Unknown, c.Outcome == Unknown) << raised.Text;
        // The ledger is not emptied between cases, so the expected count runs along: 0 after the
        // refusal, then 1, 2 and 3 for the two drops and the cut body, and 3 for the rest.
        stored += c.Stored ? 1 : 0;
        EXPECT_EQ(Documents().Count("otherInout"), stored);
    }
    // The texts are the ones the plain failures had.
    server.PlanFault("BizJsonRPC.saveOrUpdateOtherInoutV2", TenantFault{TenantFault::Kind::DropBeforeReply});
    // The expected text goes through the same translation as the failure, so this check follows a
    // changed wording, while the one for the cut body is fixed to its literal text.
    EXPECT_EQ(RaisedBy(save).Text, TranslateNetErrorText("Connection Closed Gracefully."));
    server.PlanFault("BizJsonRPC.saveOrUpdateOtherInoutV2", TenantFault{TenantFault::Kind::CutBody});
    EXPECT_EQ(RaisedBy(save).Text, "服务器返回的数据不是有效的JSON");
    server.PlanFault("BizJsonRPC.saveOrUpdateOtherInoutV2", TenantFault{TenantFault::Kind::Http502});
    EXPECT_THAT(RaisedBy(save).Text, HasSubstr("502"));

    // A refused connection never reached the server.
    Caller(THostServices::Caller::Sync).Update([](TJsonCallerSettings &s) { s.Port = 1; });
    const Raised refused = RaisedBy(save);
    EXPECT_FALSE(refused.Unknown);
    // Refused thus covers both a peer that said no and a call that never got through, because in
    // either case nothing was booked.
    EXPECT_EQ(refused.Outcome, EPeerOutcome::Refused);
    EXPECT_THAT(refused.Text, HasSubstr("Socket Error"));
}

TEST_F(DocumentRpcTest, AReplyLaterThanTheCallersTimeOutIsAnUnknownOutcome)
{
    // Builds the operation by hand instead of calling the service, whose calls set a time-out of
    // 30000 and would outwait the delay.
    TRpcOperation op;
    op.Method = "BizJsonRPC.saveOrUpdateOtherInoutV2";
    op.Caller = TJsonCallerKind::Sync;
    op.Timeout = 200;
    op.PutBack = 30000;
    TenantFault late{TenantFault::Kind::Delay};
    // Ten times the operation's time-out of 200, so the reply is late even on a slow machine.
    late.DelayMs = 2000;
    server.PlanFault(op.Method, late);
    const Raised raised = RaisedBy([&] {
        // Sends the book code and an empty object, the same two params as a document row. The
        // result reader is empty because the call is to fail before there is a result to read.
        RunRpcOperation(*host,
                        op,
                        TRpcParams().Text(rpc::testing::kBook).Value(json::object()),
                        [](const IJsonRpcResult &) {});
    });
    // The request had gone out before the wait ended, so the server may still act on it and the
    // failure can't count as a refusal.
    EXPECT_TRUE(raised.Unknown);
    EXPECT_EQ(raised.Text, "Read timed out.");
}

} // namespace
} // namespace services
