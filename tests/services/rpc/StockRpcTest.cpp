// Stock, item records, storehouses and suppliers on the business server over real HTTP against
// the tenant server: each row's params in wire order, its result and the reading of a reply
// without a result.
#include "TenantFixture.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "services/retail/BizJsonRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace services {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using shell::THostServices;

class StockRpcTest : public rpc::testing::TenantFixture
{
protected:
    StockRpcTest() : biz(CoBizJsonRpcService::Create(*host))
    {
        PointMainCaller();
        server.Tenant(rpc::testing::kBook)
            .SetDataSet("inventories", json::parse(R"([
                {"branchNum":6,"storehouseNum":3,"itemNum":21,"inventoryAmount":4,"inventoryMoney":30,
                 "inventoryLnDetails":{"list":[{"inventoryLnDetailLotNumber":"L1","inventoryLnDetailAmount":1},
                                               {"inventoryLnDetailLotNumber":"L2","inventoryLnDetailAmount":3}]}},
                {"branchNum":6,"storehouseNum":3,"itemNum":34,"inventoryAmount":1,"inventoryMoney":2},
                {"branchNum":7,"storehouseNum":5,"itemNum":21,"inventoryAmount":9,"inventoryMoney":9}])"));
        server.Tenant(rpc::testing::kBook)
            .SetDataSet("suppliers", json::parse(R"([{"supplierNum":1,"supplierName":"甲"}])"));
    }

    json ParamsOf(const std::string &method) const { return server.JournalOf(method).back().Params; }

    std::unique_ptr<IBizJsonRpcService> biz;
};

TEST_F(StockRpcTest, TheStockRowsSendTheirParamsInOrderAndReadTheirResults)
{
    const std::string book = rpc::testing::kBook;
    auto one = biz->ReadInventory(book, 3, 21);
    ASSERT_TRUE(one);
    EXPECT_DOUBLE_EQ(one->InventoryMoney, 30);
    EXPECT_EQ(ParamsOf("BizJsonRPC.readInventory"), json::array({book, 3, 21}));
    EXPECT_EQ(biz->ReadInventory(book, 9, 21), nullptr);

    EXPECT_EQ(biz->FindInventoryByBranchAndItem(book, 6, 0, 0)->Count(), 2);
    EXPECT_EQ(ParamsOf("BizJsonRPC.findInventoryByBranchAndItem"), json::array({book, 6, 0, 0}));

    EXPECT_EQ(biz->FindInventoryByItemNums(book, 3, "21, 34")->Count(), 2);
    EXPECT_EQ(biz->FindInventoryByItemNums(book, 3, "")->Count(), 0);
    EXPECT_EQ(ParamsOf("BizJsonRPC.findInventoryByItemNums"), json::array({book, 3, ""}));

    auto lots = biz->FindInventoryLnDetails(book, 3, 21, true);
    EXPECT_EQ(lots->Count(), 2);
    EXPECT_EQ(ParamsOf("BizJsonRPC.findInventoryLnDetails"), json::array({book, "3", "21", true}));

    EXPECT_EQ(biz->FindSuppliers(book)->Count(), 1);
    EXPECT_EQ(ParamsOf("BizJsonRPC.findSuppliers").size(), 1u);
    EXPECT_EQ(biz->FindSuppliersFiltered(book, 2, "甲")->Count(), 1);
    EXPECT_EQ(ParamsOf("BizJsonRPC.findSuppliers"), json::array({book, 2, "甲"}));
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000);
}

TEST_F(StockRpcTest, RepliesWithoutResultGiveNullZeroOrAnEmptyList)
{
    const std::string book = rpc::testing::kBook;
    for (const char *method : {"BizJsonRPC.readInventory", "BizJsonRPC.findInventoryByBranchAndItem",
                               "BizJsonRPC.findCenterInventory", "BizJsonRPC.findBranchInventory",
                               "BizJsonRPC.findStorehouses", "BizJsonRPC.getBranchItemRecored",
                               "BizJsonRPC.findBranchItemRecored", "BizJsonRPC.findCenterWithDetails",
                               "BizJsonRPC.saveOrUpdateStoreMatrixCaseFlagV2"})
        server.PlanFault(method, TenantFault{TenantFault::Kind::ErrorCodeZero});
    EXPECT_EQ(biz->ReadInventory(book, 3, 21), nullptr);
    EXPECT_EQ(biz->FindInventoryByBranchAndItem(book, 6, 3, 21)->Count(), 0);
    EXPECT_EQ(biz->FindCenterInventory(book, 1, 2), 0);
    EXPECT_EQ(biz->FindBranchInventory(book, 1, 2), 0);
    EXPECT_EQ(biz->FindStorehouses(book, 1)->Count(), 0);
    EXPECT_EQ(biz->GetBranchItemRecored(book, 1, 2), nullptr);
    EXPECT_EQ(biz->FindBranchItemRecored(book, 1, 2, "a", "b")->Count(), 0);
    EXPECT_EQ(ParamsOf("BizJsonRPC.findBranchItemRecored"), json::array({book, 1, 2, "a", "b"}));
    EXPECT_EQ(biz->FindCenterWithDetails(book, 4)->Count(), 0);

    model::TStoreMatrix matrix;
    matrix.SystemBookCode = book;
    matrix.ItemNum = 21;
    EXPECT_EQ(biz->SaveOrUpdateStoreMatrixCaseFlagV2(matrix), 0);
    const json sent = ParamsOf("BizJsonRPC.saveOrUpdateStoreMatrixCaseFlagV2");
    EXPECT_EQ(sent[0], book);
    EXPECT_TRUE(sent[1].contains("javaClass"));
    // An error reply still raises.
    server.PlanFault("BizJsonRPC.saveOrUpdateStoreMatrixCaseFlagV2",
                     TenantFault{TenantFault::Kind::ErrorWithCode, 1002, "y"});
    EXPECT_THROW(biz->SaveOrUpdateStoreMatrixCaseFlagV2(matrix), core::Exception);
    EXPECT_THAT(LogText(), ::testing::HasSubstr("saveOrUpdateStoreMatrixCaseFlagV2 RPC ERROR：1002 : y"));
}

TEST_F(StockRpcTest, ItemRowsBuildTheirRequestsFirstAndReadTheirParticularResults)
{
    const std::string book = rpc::testing::kBook;
    fakecenter::TenantState &tenant = server.Tenant(book);
    TJsonCaller &sync = Caller(THostServices::Caller::Sync);

    EXPECT_EQ(biz->FindStoreMatrixSleepFlagV2(book, 6, "21,34")->Count(), 0);
    EXPECT_EQ(ParamsOf("BizJsonRPC.findStoreMatrixSleepFlagV2")[1].dump(),
              R"({"branchNums":{"javaClass":"java.util.ArrayList","list":[6]},)"
              R"("itemNums":{"javaClass":"java.util.ArrayList","list":[21,34]}})");
    EXPECT_EQ(sync.ReadTimeout(), 10000);
    const std::size_t sent = server.JournalOf("BizJsonRPC.findStoreMatrixSleepFlagV2").size();
    EXPECT_THROW(biz->FindStoreMatrixSleepFlagV2(book, 6, "21,3x"), core::EConvertError);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findStoreMatrixSleepFlagV2").size(), sent);

    const struct
    {
        json Result;
        bool Flag;
    } flags[] = {
        {nullptr, false},
        {json::object(), true},
        {{{"list", json::array({{{"itemBranchReturn", true}}, {{"itemBranchReturn", true}}})}}, false},
        {{{"list", json::array({{{"itemBranchReturn", true}}})}}, true},
        {{{"list", json::array({{{"itemBranchReturn", false}}})}}, false},
    };
    for (const auto &f : flags) {
        tenant.SetDataSet("findPosTransferReturnFlag", f.Result);
        EXPECT_EQ(biz->FindPosTransferReturnFlag(book, 6, 21), f.Flag) << f.Result.dump();
    }
    EXPECT_EQ(ParamsOf("BizJsonRPC.findPosTransferReturnFlag")[1].dump(),
              R"({"branchNum":6,"itemNums":{"javaClass":"java.util.ArrayList","list":[21]}})");

    tenant.SetDataSet("findItemWholesalePrice", {{"list", json::array()}});
    EXPECT_EQ(biz->FindItemWholesalePrice("a", 2, 9, "b", 30), -1);
    EXPECT_EQ(ParamsOf("BizJsonRPC.findItemWholesalePrice"), json::array({"a", "b", 2, 9, "30"}));
    EXPECT_EQ(sync.ReadTimeout(), 30000);
    tenant.SetDataSet("findItemWholesalePrice",
                      {{"list", json::array({{{"itemNum", 21}, {"itemWholesalePrice", 3.5}},
                                             {{"itemNum", 21}, {"itemWholesalePrice", 4.5}}})}});
    EXPECT_DOUBLE_EQ(biz->FindItemWholesalePrice("a", 2, 9, "b", 30), 3.5);

    std::string answer = "old";
    biz->FilterItem(book, 1, "x", answer);
    EXPECT_EQ(answer, "");
    tenant.SetDataSet("filterItem", "ok");
    biz->FilterItem(book, 1, "x", answer);
    EXPECT_EQ(answer, "ok");

    EXPECT_EQ(biz->FindCentreMatrixs(book, 1, "x")->Count(), 0);
    server.PlanFault("BizJsonRPC.findCentreMatrixs", TenantFault{TenantFault::Kind::ErrorWithCode, 1002, "y"});
    EXPECT_THROW(biz->FindCentreMatrixs(book, 1, "x"), core::Exception);
    EXPECT_THAT(LogText(), ::testing::HasSubstr("findCentreMatrixs RPC ERROR1002 : y"));
    server.PlanFault("BizJsonRPC.findPosTransferReturnFlag", TenantFault{TenantFault::Kind::ErrorWithCode, 1002, "y"});
    EXPECT_THROW(biz->FindPosTransferReturnFlag(book, 6, 21), core::Exception);
    EXPECT_THAT(LogText(), ::testing::HasSubstr("findPosTransferReturnFlag RPC ERROR??1002 : y"));

    EXPECT_EQ(biz->FindInventories(book, 1, "x")->Count(), 0);
    EXPECT_EQ(biz->FindStoreItemSuppliers(book, 1, 2)->Count(), 0);
    EXPECT_EQ(biz->FindItemSaleSummaryDTO(book, 6, "x", core::EncodeDate(2024, 5, 1), core::EncodeDate(2024, 5, 2))->Count(), 0);
    EXPECT_EQ(ParamsOf("BizJsonRPC.findItemSaleSummaryDTO")[3]["javaClass"], "java.util.Date");
    biz->UpdateItemSaleCeaseFlag(book, 21, true, "x");
    EXPECT_EQ(ParamsOf("BizJsonRPC.updateItemSaleCeaseFlag"), json::array({book, 21, true, "x"}));
}

} // namespace
} // namespace services
