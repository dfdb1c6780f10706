// The texts the servers keep for price tags, asked of the tenant server on loopback through the
// real business and retail POS clients: the store matrix's extension texts from the branch's
// cached attributes, the items' extension texts and their inspection report numbers.
#include "params/pricetags/PriceTagExtras.h"

#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/items/ItemLookup.h"
#include "params/pricetags/PriceTagPrintProcess.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"

#include <gtest/gtest.h>

namespace params::testing {
namespace {

using nlohmann::json;

// Runs the real clients against a server in the same process. The till's cache supplies items and
// store matrices, the server supplies extension texts and report numbers, and the server's journal
// shows what was asked.
class PriceTagExtrasTest : public TillTest
{
protected:
    PriceTagExtrasTest()
        : server(center)
    {
        // Port 0 lets the system choose a free port. The caller needs the number that results, so
        // it is created after Start and held by pointer.
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
        model::TPosItemArray items;
        AddItem(items, 101, "A");
        AddItem(items, 102, "B");
        PutItems(items);
        auto matrices = std::make_unique<model::TStoreMatrixArray>();
        model::TStoreMatrix *m = AddMatrix(*matrices, 5, 101);
        // Text 2 is left empty between 1 and 3 to show that the texts keep their own numbers and
        // do not move up. Item 102 gets no matrix at all.
        m->StoreMatrixExtend1 = "店1";
        m->StoreMatrixExtend3 = "店3";
        PutList(cachekey::StoreMatrix, std::move(matrices));

        // Item 101 has texts in two places: nested in its item row here and in a separate row
        // below that carries text 1 alone. The pair shows what happens to text 15 when a later row
        // lacks it.
        server.Tenant("4020").SetDataSet(
            "posItems",
            json::array({{{"itemNum", 101},
                          {"posItemMatrix", {{"itemExtend1", "甲-1"}, {"itemExtend15", "甲-15"}}}},
                         {{"itemNum", 102}, {"posItemMatrix", {{"itemExtend2", "乙-2"}}}}}));
        server.Tenant("4020").SetDataSet(
            "posItemMatries", json::array({{{"itemNum", 101}, {"itemExtend1", "甲-1 后"}}}));
        // 101 has two reports with another item's between them, so the last one must win without
        // the rows being grouped. 103 belongs to no tag.
        server.Tenant("4020").SetDataSet(
            "posItemReports",
            json::array({{{"itemNum", 101}, {"itemReportDisplayNo", "Z101-a"}},
                         {{"itemNum", 102}, {"itemReportDisplayNo", "Z102"}},
                         {{"itemNum", 101}, {"itemReportDisplayNo", "Z101-b"}},
                         {{"itemNum", 103}, {"itemReportDisplayNo", "Z103"}}}));
    }

    //! Three tags, the first item twice.
    static TPosItemExList Tags()
    {
        // The first and third tags are separate objects for one item number, so the texts have to
        // be written to both.
        return {std::make_shared<TPosItemEx>(FindPosItemByNum(101)),
                std::make_shared<TPosItemEx>(FindPosItemByNum(102)),
                std::make_shared<TPosItemEx>(FindPosItemByNum(101))};
    }
    // Returns functions that create the clients when they are called. Passing a retail caller
    // redirects the report look-up alone, while the extension look-up stays on the working server.
    // The caller is captured by pointer and must outlive the result.
    TPriceTagServers Servers(LoopbackCaller *retail = nullptr)
    {
        LoopbackCaller *r = retail ? retail : callers.get();
        return {[this] { return services::CoBizJsonRpcService::Create(*callers); },
                [r] { return services::CoRetailPosRpcService::Create(*r); }};
    }
    std::size_t Calls(const char *method) const { return server.JournalOf(method).size(); }

    // The server is built on center, and the callers use its port, so center has to come first.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<LoopbackCaller> callers;
    TFRPriceTagPrintProcess process{"4020", 5};
};

TEST_F(PriceTagExtrasTest, TheLastRowOfEachNumberCompletesTheTags)
{
    const TPosItemExList tags = Tags();
    // Repeated numbers are kept in tag order, and this same text is what the extension look-up
    // sends below.
    EXPECT_EQ(JoinItemNums(tags), "101,102,101");
    FillPriceTagExtras(tags, Servers());

    const auto matries = server.JournalOf("BizJsonRPC.findPosItemMatries");
    ASSERT_EQ(matries.size(), 1u);
    EXPECT_EQ(matries[0].Params, json::array({"4020", "101,102,101"}));
    const auto reports = server.JournalOf("PosItemReportRPC.find");
    ASSERT_EQ(reports.size(), 1u);
    // The report look-up takes a list of JSON numbers instead of the joined text; one request
    // covers all three tags.
    EXPECT_EQ(reports[0].Params[0]["itemNums"]["list"], json::array({101, 102, 101}));

    for (const auto &tag : {tags[0], tags[2]}) {
        EXPECT_EQ(process.GetVariableValue("ItemExtend1", *tag), "甲-1 后");
        // The nested row had 甲-15, but the later row for 101 replaces it as a whole instead of
        // being merged into it.
        EXPECT_EQ(process.GetVariableValue("ItemExtend15", *tag), "") << "the last row only";
        EXPECT_EQ(process.GetVariableValue("ZItemCode", *tag), "Z101-b");
        EXPECT_EQ(process.GetVariableValue("MatrixExtend1", *tag), "店1");
        EXPECT_EQ(process.GetVariableValue("MatrixExtend2", *tag), "");
        EXPECT_EQ(process.GetVariableValue("MatrixExtend3", *tag), "店3");
    }
    EXPECT_EQ(process.GetVariableValue("ItemExtend2", *tags[1]), "乙-2");
    EXPECT_EQ(process.GetVariableValue("ZItemCode", *tags[1]), "Z102");
    EXPECT_EQ(process.GetVariableValue("MatrixExtend1", *tags[1]), "") << "no store matrix";
}

TEST_F(PriceTagExtrasTest, AFailedReportLookUpLeavesTheNumbersEmptyAndThePrintGoesOn)
{
    // The extension look-up is left working, so its texts must still reach the tags when the
    // report look-up fails.
    server.PlanFault("PosItemReportRPC.find",
                     {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "停机"});
    TPosItemExList tags = Tags();
    EXPECT_NO_THROW(FillPriceTagExtras(tags, Servers()));
    EXPECT_EQ(tags[0]->ZItemCode, "");
    EXPECT_EQ(tags[0]->ItemExtendN(1), "甲-1 后");
    EXPECT_EQ(log.Count("WARN", "价签检验报告编号读取失败[500 : 停机]"), 1)
        << ::testing::PrintToString(log.Lines);

    // a closed port answers no better
    fakecenter::FakeCenter closed;
    // Starting and stopping a server yields a port number on which nothing listens any more.
    const int port = closed.Start(0);
    closed.Stop();
    LoopbackCaller nowhere(port);
    tags = Tags();
    EXPECT_NO_THROW(FillPriceTagExtras(tags, Servers(&nowhere)));
    EXPECT_EQ(tags[1]->ZItemCode, "");
    EXPECT_EQ(tags[1]->ItemExtendN(2), "乙-2");
    // Two, because this shorter text also matches the warning logged for the first failure.
    EXPECT_EQ(log.Count("WARN", "价签检验报告编号读取失败"), 2);
}

TEST_F(PriceTagExtrasTest, AFailedExtensionLookUpEndsThePrintWithTheServersText)
{
    server.PlanFault("BizJsonRPC.findPosItemMatries",
                     {fakecenter::TenantFault::Kind::ErrorWithCode, 3, "商品扩展属性读取失败"});
    const TPosItemExList tags = Tags();
    // Caught by hand because the text matters: it must be the server's code and message joined by
    // " : ".
    try {
        FillPriceTagExtras(tags, Servers());
        ADD_FAILURE() << "no error raised";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "3 : 商品扩展属性读取失败");
    }
    // The extension look-up comes first and its error leaves the function, so the reports are not
    // requested.
    EXPECT_EQ(Calls("PosItemReportRPC.find"), 0u);
    EXPECT_EQ(tags[0]->ItemExtendN(1), "");
}

TEST_F(PriceTagExtrasTest, OfflineOrWithoutTagsNothingIsAsked)
{
    state.Online = false;
    const TPosItemExList tags = Tags();
    FillPriceTagExtras(tags, Servers());
    FillPriceTagExtras({}, Servers());
    state.Online = true;
    FillPriceTagExtras({}, Servers());
    EXPECT_TRUE(server.Journal().empty());
    for (const auto &tag : tags) {
        // The store matrix text is in the till's own cache, yet it stays empty offline too: the
        // online check comes before the local texts are filled.
        EXPECT_EQ(tag->MatrixExtendN(1), "");
        EXPECT_EQ(tag->ItemExtendN(1), "");
        EXPECT_EQ(tag->ZItemCode, "");
    }
}

} // namespace
} // namespace params::testing
