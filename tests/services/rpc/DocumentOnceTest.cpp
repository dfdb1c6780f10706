// A document saved once on the tenant server's document ledger: a save whose reply is lost is
// looked up before anything is sent again, a kind without a look-up is never resent by itself,
// and what the pending store keeps in between.
#include "TenantFixture.h"
#include "config/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/TDateTime.h"
#include "params/documents/DocumentIdentity.h"
#include "params/documents/SaveDocumentOnce.h"
#include "params/money/MoneyClosing.h"
#include "services/json/logistics/CheckOrderJson.h"
#include "services/json/logistics/InnerOrderJson.h"
#include "services/json/logistics/WholesaleOrderJson.h"
#include "services/retail/BizJsonRpcService.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace services {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using params::PendingDocumentStore;
using params::SaveDocumentOnce;
using shell::THostServices;
namespace forms = services::json;

constexpr const char *kUnknownText = "网络超时，请稍后查看是否生成";

class DocumentOnceTest : public rpc::testing::TenantFixture
{
protected:
    DocumentOnceTest()
        : biz(CoBizJsonRpcService::Create(*host))
        , paths(folder.Path())
        , clock(core::EncodeDateTime(2024, 5, 1, 9, 30, 0, 0))
        , store(paths, clock)
    {}

    fakecenter::PeerLedger &Documents() { return server.Tenant(rpc::testing::kBook).Ledger("documents"); }

    static std::unique_ptr<model::TOtherInout> InOut(const std::string &billNo)
    {
        auto doc = std::make_unique<model::TOtherInout>();
        doc->SystemBookCode = rpc::testing::kBook;
        doc->OtherInoutBillNo = billNo;
        doc->OtherInoutMoney = 20;
        return doc;
    }

    //! Saves and audits the in/out document once, looked up by its bill number.
    std::unique_ptr<model::TOtherInout> SaveInOut(const model::TOtherInout &doc)
    {
        return SaveDocumentOnce<model::TOtherInout>(
            store,
            "otherInout",
            doc.OtherInoutBillNo,
            forms::TOtherInoutJson::ToJson(doc, true),
            [&] { return biz->SaveAndAuditOtherInout(rpc::testing::kBook, doc); },
            [&] { return biz->ReadOtherInout(rpc::testing::kBook, doc.OtherInoutBillNo); });
    }

    std::size_t Saves(const char *method) const { return server.JournalOf(method).size(); }

    std::unique_ptr<IBizJsonRpcService> biz;
    testsupport::TempDir folder;
    config::AppPaths paths;
    core::FixedClock clock;
    PendingDocumentStore store;
};

TEST_F(DocumentOnceTest, ALostReplyIsFoundByTheBillNumberAndTheServerHoldsOneDocument)
{
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", TenantFault{TenantFault::Kind::DropBeforeReply});
    auto saved = SaveInOut(*InOut("B0002"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->OtherInoutBillNo, "B0002");
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(Saves("BizJsonRPC.saveAndAuditOtherInout"), 1u);
    EXPECT_EQ(Saves("BizJsonRPC.readOtherInout"), 1u);
    EXPECT_TRUE(store.All().empty());
}

TEST_F(DocumentOnceTest, ALostReplyWhoseLookUpFailsTooKeepsTheEntryUnknownUntilItIsSettled)
{
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", TenantFault{TenantFault::Kind::DropBeforeReply});
    server.PlanFault("BizJsonRPC.readOtherInout", TenantFault{TenantFault::Kind::ErrorWithCode});
    try {
        SaveInOut(*InOut("B0002"));
        FAIL() << "no failure";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), kUnknownText);
    }
    const auto entry = store.Find("otherInout", "B0002");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->State, "unknown");
    EXPECT_EQ(entry->Time, clock.Now());
    EXPECT_EQ(entry->Document.at("otherInoutBillNo"), "B0002");
    const auto file = store.Folder() / std::filesystem::directory_iterator(store.Folder())->path().filename();
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The next try looks first and finds what the lost reply had stored: nothing is resent.
    auto saved = SaveInOut(*InOut("B0002"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(Saves("BizJsonRPC.saveAndAuditOtherInout"), 1u);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_FALSE(store.Find("otherInout", "B0002"));
}

TEST_F(DocumentOnceTest, ADocumentConfirmedAbsentIsSentOnceMore)
{
    // The gateway gave up before the server behind it did anything.
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", TenantFault{TenantFault::Kind::Http502});
    auto saved = SaveInOut(*InOut("B0003"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(Saves("BizJsonRPC.saveAndAuditOtherInout"), 2u);
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_TRUE(store.All().empty());
}

TEST_F(DocumentOnceTest, AKindWithoutLookUpIsNotSentAgainUntilTheCashierDiscardsIt)
{
    model::TInnerOrder order;
    order.SystemBookCode = rpc::testing::kBook;
    const auto save = [&] {
        return SaveDocumentOnce<model::TInnerOrder>(store,
                                                    "innerOrder",
                                                    "T1-0001",
                                                    forms::TInnerOrderJson::ToJson(order, true),
                                                    [&] { return biz->SaveOrUpdateAllInnerOrder(order); });
    };
    server.PlanFault("InnerOrderRpc.saveOrUpdateAll", TenantFault{TenantFault::Kind::DropBeforeReply});
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            save();
            ADD_FAILURE() << "no failure";
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), kUnknownText);
        }
    }
    EXPECT_EQ(Saves("InnerOrderRpc.saveOrUpdateAll"), 1u);
    EXPECT_EQ(store.Find("innerOrder", "T1-0001")->State, "unknown");

    params::DiscardPending(store, "innerOrder", "T1-0001");
    EXPECT_TRUE(save());
    EXPECT_EQ(Saves("InnerOrderRpc.saveOrUpdateAll"), 2u);
}

//! A refused connection never left the till: the save fails plainly as the transport's own
//! refusal, without a look-up that could not connect either, no entry stays open, and the next
//! save sends the document once.
TEST_F(DocumentOnceTest, ARefusedConnectionFailsPlainlyAndTheNextSaveStoresOneDocument)
{
    const int port = center.Port();
    Caller(THostServices::Caller::Sync).Update([](TJsonCallerSettings &s) { s.Port = 1; });
    try {
        SaveInOut(*InOut("B0004"));
        FAIL() << "no failure";
    } catch (const std::exception &error) {
        EXPECT_FALSE(IsRpcOutcomeUnknown(error));
        EXPECT_TRUE(ProvenNotSent(error));
        EXPECT_STRNE(error.what(), kUnknownText);
    }
    EXPECT_FALSE(store.Find("otherInout", "B0004")) << "nothing left the till: nothing to read back";
    Caller(THostServices::Caller::Sync).Update([port](TJsonCallerSettings &s) { s.Port = port; });
    ASSERT_TRUE(SaveInOut(*InOut("B0004")));
    EXPECT_EQ(Documents().Count("otherInout"), 1u);
    EXPECT_EQ(Saves("BizJsonRPC.saveAndAuditOtherInout"), 1u);
    EXPECT_EQ(Saves("BizJsonRPC.readOtherInout"), 0u) << "nothing was open to look up";
    EXPECT_TRUE(store.All().empty());
}

//! A refusal by the server is looked up before it is believed: the server holding nothing under
//! the number lets it stand (the entry goes and its text passes on); the server holding the
//! document (saved, then an error object in place of it) is saved; a look-up that fails keeps
//! the entry unknown and sends nothing again.
TEST_F(DocumentOnceTest, ARefusalIsLookedUpBeforeItIsBelieved)
{
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", TenantFault{TenantFault::Kind::ErrorWithCode, 7, "拒绝"});
    try {
        SaveInOut(*InOut("B0005"));
        FAIL() << "no failure";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "7 : 拒绝");
    }
    EXPECT_TRUE(store.All().empty());
    EXPECT_EQ(Documents().Count("otherInout"), 0u);

    TenantFault booked{TenantFault::Kind::ErrorWithCode, 500, "Read Timeout"};
    booked.AfterEffect = true;
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", booked);
    auto saved = SaveInOut(*InOut("B0006"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->OtherInoutBillNo, "B0006");
    EXPECT_TRUE(store.All().empty());

    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", booked);
    server.PlanFault("BizJsonRPC.readOtherInout", TenantFault{TenantFault::Kind::Http502});
    try {
        SaveInOut(*InOut("B0007"));
        FAIL() << "no failure";
    } catch (const std::exception &error) {
        EXPECT_TRUE(IsRpcOutcomeUnknown(error));
    }
    EXPECT_EQ(store.Find("otherInout", "B0007")->State, "unknown");
    EXPECT_EQ(Documents().Count("otherInout"), 2u) << "B0006 and B0007, each once";
    EXPECT_EQ(Saves("BizJsonRPC.saveAndAuditOtherInout"), 3u) << "a refusal is never sent again";
}

TEST_F(DocumentOnceTest, AnEntryLeftSendingByACrashIsLookedUpBeforeAnySend)
{
    ASSERT_TRUE(biz->SaveAndAuditOtherInout(rpc::testing::kBook, *InOut("B0006")));
    store.Put("otherInout", "B0006", forms::TOtherInoutJson::ToJson(*InOut("B0006"), true), "sending");
    ASSERT_TRUE(SaveInOut(*InOut("B0006")));
    EXPECT_EQ(Saves("BizJsonRPC.saveAndAuditOtherInout"), 1u);
    EXPECT_EQ(Saves("BizJsonRPC.readOtherInout"), 1u);
    EXPECT_TRUE(store.All().empty());
}

TEST_F(DocumentOnceTest, ANewCheckOrderWhoseReplyIsLostIsAdoptedByItsStamp)
{
    model::TCheckOrder order;
    order.SystemBookCode = rpc::testing::kBook;
    order.BranchNum = 7;
    order.StorehouseNum = 3;
    order.CheckOrderScope = "全场盘点";
    order.CheckOrderCreator = "张三";
    order.CheckOrderDate = core::EncodeDateTime(2024, 5, 1, 9, 30, 12, 345);
    const long long stamp = core::DateTimeToUnixMillis(order.CheckOrderDate, true);
    // An order of the same day, storehouse, scope and creator, a millisecond earlier.
    server.Tenant(rpc::testing::kBook)
        .SetDataSet("checkOrders",
                    json::array({{{"checkOrderFid", "PD7"},
                                  {"branchNum", 7},
                                  {"storehouseNum", 3},
                                  {"checkOrderScope", "全场盘点"},
                                  {"checkOrderCreator", "张三"},
                                  {"checkOrderDate", {{"javaClass", "java.util.Date"}, {"time", stamp - 1}}}}}));
    server.PlanFault("BizJsonRPC.saveOrUpdateCheckOrderV2", TenantFault{TenantFault::Kind::DropBeforeReply});
    auto saved = SaveDocumentOnce<model::TCheckOrder>(
        store,
        "checkOrder",
        std::to_string(stamp),
        forms::TCheckOrderJson::ToJson(order, true),
        [&] { return biz->SaveOrUpdateCheckOrderV2(order); },
        [&] { return params::FindSavedCheckOrder(*biz, order); });
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->CheckOrderFid, "PD7");
    EXPECT_EQ(saved->CheckOrderFid.substr(0, 2), "PD");
    EXPECT_EQ(server.Tenant(rpc::testing::kBook).DataSet("checkOrders").size(), 2u);
    EXPECT_EQ(Saves("BizJsonRPC.saveOrUpdateCheckOrderV2"), 1u);
    EXPECT_TRUE(store.All().empty());
}

TEST(PendingDocumentStoreTest, KeysThatLookLikePathsStayInsideTheFolder)
{
    testsupport::TempDir folder;
    const config::AppPaths paths(folder.Path());
    const core::FixedClock clock(core::EncodeDate(2024, 5, 1));
    PendingDocumentStore store(paths, clock);
    store.Put("otherInout", "../../etc/x", json{{"a", 1}}, "sending");
    store.Put("otherInout", "B/1", json{{"a", 2}}, "unknown");
    ASSERT_EQ(store.All().size(), 2u);
    for (const auto &item : std::filesystem::directory_iterator(store.Folder()))
        EXPECT_EQ(item.path().parent_path(), store.Folder());
    EXPECT_EQ(store.Find("otherInout", "B/1")->Document.at("a"), 2);
    store.Remove("otherInout", "../../etc/x");
    EXPECT_FALSE(store.Find("otherInout", "../../etc/x"));
    EXPECT_EQ(store.All().size(), 1u);
}

// A manager's finding kept on a pending document, and the mark that its road took it, stay with
// the document through its road's next writes: the road writes the document whole at each step,
// and a finding lost so would be offered to a person again (and answer a read-back again).
TEST(PendingDocumentStoreTest, AManagersFindingStaysWithTheDocumentThroughItsRoadsWrites)
{
    testsupport::TempDir folder;
    const config::AppPaths paths(folder.Path());
    const core::FixedClock clock(core::EncodeDate(2024, 5, 1));
    PendingDocumentStore store(paths, clock);
    const params::TMoneyJournal journal(folder.Path());
    store.Put("otherInout", "B2", json{{"otherInoutMoney", 12.5}}, "unknown");
    params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.FileOf("otherInout", "B2"));
    entry.Details = R"({"document":{"otherInoutMoney":12.5},"closedByHand":{"finding":"notMoved","answered":true}})";
    journal.Write(entry);
    store.Put("otherInout", "B2", json{{"otherInoutMoney", 12.5}}, "sending");
    const params::TMoneyEntry kept = params::TMoneyJournal::Read(journal.FileOf("otherInout", "B2"));
    EXPECT_EQ(params::HandFindingOf(kept), services::EHeld::NotHeld);
    EXPECT_TRUE(params::HandFindingAnswered(kept));
    EXPECT_EQ(store.Find("otherInout", "B2")->State, "sending");
}

// Each caller's word for where its document stands is a stage of the journal's one set, and comes
// back as the caller wrote it; the entry carries the document whole (UTF-8 kept), the money it
// carries only when it is a figure any till could have, and no entry is written without a key.
TEST(PendingDocumentStoreTest, TheCallersWordsAreStagesOfTheJournalAndComeBackAsWritten)
{
    testsupport::TempDir folder;
    const config::AppPaths paths(folder.Path());
    const core::FixedClock clock(core::EncodeDateTime(2024, 5, 1, 9, 30, 0, 0));
    PendingDocumentStore store(paths, clock);
    const params::TMoneyJournal journal(folder.Path());
    const struct
    {
        const char *kind;
        const char *word;
        params::TMoneyStage stage;
        json document;
        std::optional<double> amount;
    } cases[] = {
        {"otherInout", "sending", params::TMoneyStage::InFlight, {{"otherInoutMoney", 20.5}, {"memo", "水费·三月"}}, 20.5},
        {"otherInout", "unknown", params::TMoneyStage::Unknown, {{"otherInoutMoney", 1e300}}, std::nullopt},
        {"otherInoutPay", "paying", params::TMoneyStage::InFlight, {{"otherInoutMoney", 8.8}}, 8.8},
        {"otherInoutPay", "paid", params::TMoneyStage::Done, {{"otherInoutMoney", 8.8}}, 8.8},
        {"otherInoutLocal", "saved", params::TMoneyStage::Central, {{"otherInoutMoney", 8.8}}, 8.8},
        {"platformCoupon", "sending", params::TMoneyStage::InFlight, {{"couponMoney", 12.5}, {"deposit", false}}, 12.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.word);
        store.Put(c.kind, "B1", c.document, c.word);
        const params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.FileOf(c.kind, "B1"));
        EXPECT_EQ(entry.Stage, c.stage);
        EXPECT_EQ(entry.Amount, c.amount);
        EXPECT_EQ(nlohmann::json::parse(entry.Details).at("document"), c.document);
        const std::optional<params::TPendingDocument> found = store.Find(c.kind, "B1");
        ASSERT_TRUE(found);
        EXPECT_EQ(found->State, c.word);
        EXPECT_EQ(found->Document, c.document);
        EXPECT_EQ(found->Time, clock.Now());
    }
    const std::size_t files = journal.Files().size();
    EXPECT_ANY_THROW(store.Put("otherInout", "", json{{"a", 1}}, "sending"));
    EXPECT_EQ(journal.Files().size(), files) << "nothing written without a key";
}

//! The file an older till's store wrote for a document: the hex digits of kind and key.
std::filesystem::path OlderFile(const std::filesystem::path &folder, const std::string &kind, const std::string &key)
{
    static const char digits[] = "0123456789abcdef";
    std::string name;
    for (const std::string *part : {&kind, &key}) {
        if (!name.empty())
            name += '-';
        for (const unsigned char c : *part)
            name += std::string{digits[c >> 4], digits[c & 15]};
    }
    return folder / (name + ".json");
}

// A till being upgraded keeps the documents its older store left in "PendingDocs": each becomes
// an entry of the money journal once (a file a crash left beside its entry is only deleted, an
// entry the journal already holds is the newer one), and the login names each once with its
// money, and a file that cannot be read as bad.
TEST(PendingDocumentStoreTest, AnOlderTillsPendingFilesAreTakenIntoTheJournalOnce)
{
    testsupport::TempDir folder;
    const config::AppPaths paths(folder.Path());
    const core::FixedClock clock(core::EncodeDateTime(2024, 5, 1, 9, 30, 0, 0));
    // the journal already holds the prize document: a save after the upgrade wrote it
    PendingDocumentStore store(paths, clock);
    store.Put("prizeIncome", "P3", {{"otherInoutMoney", 6.0}}, PendingDocumentStore::kUnknown);
    const std::filesystem::path older = folder / "PendingDocs";
    const auto leave = [&](const std::string &kind, const std::string &key, const json &document,
                           const char *state) {
        std::filesystem::create_directories(older);
        const json file = {{"kind", kind}, {"key", key}, {"document", document},
                           {"time", clock.Now().Value()}, {"state", state}};
        core::WriteFileAtomically(OlderFile(older, kind, key), file.dump(2));
    };
    leave("otherInout", "OI1", {{"otherInoutMoney", 8.8}, {"memo", "水费"}}, "sending");
    leave("omsVerify", "../../O2", {{"orderMoney", 12.5}}, "unknown");
    leave("prizeIncome", "P3", {{"otherInoutMoney", 5.0}}, "sending");
    core::WriteFileAtomically(older / "6f74686572-4f4934.json", "{\"kind\": \"otherInout\", \"ke");
    const params::TMoneyJournal journal(folder.Path());
    const json firstDocument = {{"otherInoutMoney", 8.8}, {"memo", "水费"}};

    EXPECT_EQ(params::AdoptOlderPendingDocuments(paths), 2);
    // killed after the entries were written, before the older files went: they are there again
    leave("otherInout", "OI1", firstDocument, "sending");
    EXPECT_EQ(params::AdoptOlderPendingDocuments(paths), 0) << "taken in once";
    EXPECT_FALSE(std::filesystem::exists(older));

    const std::vector<params::TPendingDocument> all = store.All();
    ASSERT_EQ(all.size(), 3u) << "none lost, none doubled";
    const struct
    {
        const char *kind;
        const char *key;
        const char *state;
        json document;
    } cases[] = {
        {"otherInout", "OI1", PendingDocumentStore::kSending, firstDocument},
        {"omsVerify", "../../O2", PendingDocumentStore::kUnknown, {{"orderMoney", 12.5}}},
        {"prizeIncome", "P3", PendingDocumentStore::kUnknown, {{"otherInoutMoney", 6.0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<params::TPendingDocument> found = store.Find(c.kind, c.key);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->State, c.state);
        EXPECT_EQ(found->Document, c.document);
    }
    for (const std::filesystem::path &file : journal.Files())
        EXPECT_EQ(file.parent_path(), journal.Folder());

    params::RegisterMoneyRoad(params::moneyroad::kPendingDocuments, params::PendingDocumentsRoad(paths));
    const std::string text = params::OpenMoneyOpsText(params::OpenMoneyOpsOfAllRoads(journal));
    params::UnregisterMoneyRoad(params::moneyroad::kPendingDocuments);
    EXPECT_THAT(text, ::testing::StartsWith("以下3笔资金操作结果尚未确认，请勿重复操作："));
    EXPECT_THAT(text, ::testing::HasSubstr("[其他收支]单号[OI1]金额[8.80]时间[2024-05-01 09:30:00]"
                                           "（系统无法自动核实，请核实后处理）"));
    EXPECT_THAT(text, ::testing::HasSubstr("[线上订单核销]单号[../../O2]金额[12.50]"));
    EXPECT_THAT(text, ::testing::HasSubstr("[兑奖费用单]单号[P3]金额[6.00]"));
    EXPECT_EQ(text.find("单号[OI1]"), text.rfind("单号[OI1]")) << "named once";
    // the unreadable file is the journal's now: its resolve sets it aside as bad and names it
    const std::filesystem::path bad = journal.Folder() / "PendingDocs-6f74686572-4f4934.cardop";
    ASSERT_TRUE(std::filesystem::exists(bad));
    EXPECT_THROW(params::TMoneyJournal::Read(bad), params::EMoneyJournalUnreadable);
}

// An older till's document the journal cannot take in (its folder cannot be written) stays where
// it is and is still named at the login; the next resolve takes it in once the journal can be
// written, and it is named once, from the journal.
TEST(PendingDocumentStoreTest, AnOlderFileTheJournalCannotTakeInIsKeptAndStillNamed)
{
    testsupport::TempDir folder;
    const config::AppPaths paths(folder.Path());
    const std::filesystem::path older = folder / "PendingDocs";
    std::filesystem::create_directories(older);
    const json file = {{"kind", "otherInout"}, {"key", "OI9"}, {"document", {{"otherInoutMoney", 30.0}}},
                       {"time", core::EncodeDateTime(2024, 5, 1, 9, 30, 0, 0).Value()}, {"state", "sending"}};
    core::WriteFileAtomically(OlderFile(older, "otherInout", "OI9"), file.dump());
    // a file where the journal's folder should be: nothing can be written into the journal
    core::WriteFileAtomically(folder / "MoneyJournal", "not a folder");
    const params::TMoneyRoad road = params::PendingDocumentsRoad(paths);
    const std::vector<params::TOpenMoneyOp> blocked = road.Open();
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_EQ(blocked[0].KindText, "其他收支");
    EXPECT_EQ(blocked[0].DocumentNum, "OI9");
    EXPECT_EQ(blocked[0].Money, 30.0);
    EXPECT_EQ(blocked[0].Stage, params::TMoneyStage::InFlight);
    EXPECT_FALSE(blocked[0].ReadBackByItself);
    EXPECT_TRUE(std::filesystem::exists(OlderFile(older, "otherInout", "OI9"))) << "kept";

    std::filesystem::remove(folder / "MoneyJournal");
    road.Resolve();
    EXPECT_FALSE(std::filesystem::exists(older));
    params::RegisterMoneyRoad(params::moneyroad::kPendingDocuments, road);
    const std::string text =
        params::OpenMoneyOpsText(params::OpenMoneyOpsOfAllRoads(params::TMoneyJournal(folder.Path())));
    params::UnregisterMoneyRoad(params::moneyroad::kPendingDocuments);
    EXPECT_THAT(text, ::testing::StartsWith("以下1笔资金操作结果尚未确认，请勿重复操作："));
    EXPECT_THAT(text, ::testing::HasSubstr("[其他收支]单号[OI9]金额[30.00]"));
}

} // namespace
} // namespace services
