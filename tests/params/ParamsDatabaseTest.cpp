// The getters over the till's real local services and an upgraded database: the documents a
// download stored are what the getters hand out, arranged and cached, and the cache answers
// after the rows are gone; the storehouses a branch may use and the branch that owns a
// storehouse, as the storehouse download stored them.
#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "config/TenantLists.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/basedata/BranchFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "model/sync.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/payment/PaymentTypes.h"
#include "params/rights/RightsChecks.h"
#include "localdb/DaoEngine.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/OrgServiceFactory.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <map>
#include <ostream>
#include <vector>

namespace params {
namespace {

class ParamsDatabaseTest : public localdbtest::LocalDbTest, public testing::HostFixture
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        MakeHost();
        // as the program registers them at start-up
        localdb::RegisterLocalDbServices();
        localdb::RegisterLocalItemServices();
        model::TSystemBook book;
        book.BookCode = "1001";
        book.BookName = "测试";
        localdb::TSystemBookFBDao(Session(), "Firebird").Save(book);
        state = std::make_unique<TSessionState>(*hostServices, *hostServices, sources, lists);
        state->Book = "1001";
        state->Branch = 7;
        scoped = std::make_unique<TScopedSession>(*state);
    }
    void TearDown() override
    {
        scoped.reset();
        state.reset();
        localdb::UnregisterLocalItemServices();
        localdb::UnregisterLocalDbServices();
        LocalDbTest::TearDown();
    }

    void TenantDocument(const std::string &name, const std::string &text)
    {
        model::TBookResource row;
        row.BookCode = "1001";
        row.BookResourceName = name;
        row.BookResourceParam = text;
        localdb::TBookResourceFBDao(Session(), "Firebird").Save(row);
    }

    TFactoryParamSources sources;
    config::TTenantLists lists;
    std::unique_ptr<TSessionState> state;
    std::unique_ptr<TScopedSession> scoped;
};

TEST_F(ParamsDatabaseTest, StoredSaleParametersAndTendersAreReadOnceAndArranged)
{
    TenantDocument("零售前台销售参数",
                   "<?xml version=\"1.0\" encoding=\"GBK\"?><零售前台销售参数>"
                   "<RoundType>四舍五入</RoundType><RoundTo>角</RoundTo>"
                   "</零售前台销售参数>");
    TenantDocument("零售支付方式参数",
                   "<零售支付方式参数>"
                   "<PosPaymentType><PaymentTypeCode>9</PaymentTypeCode>"
                   "<PaymentTypeName>微信支付</PaymentTypeName></PosPaymentType>"
                   "<PosPaymentType><PaymentTypeCode>20</PaymentTypeCode>"
                   "<PaymentTypeName>现金</PaymentTypeName></PosPaymentType>"
                   "<PosPaymentType><PaymentTypeCode>30</PaymentTypeCode>"
                   "<PaymentTypeName>礼品卡</PaymentTypeName></PosPaymentType>"
                   "</零售支付方式参数>");

    const auto sale = GetPosSaleParam();
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->RoundTo, "角");
    EXPECT_NEAR(RoundPaymentMoney(false, 12.36), 12.4, 1e-9);

    const auto tenders = GetPosPaymentTypeParams();
    std::vector<std::string> listed;
    for (int i = 0; i < tenders->Count(); ++i)
        listed.push_back(tenders->GetItems(i)->PaymentTypeName + "/"
                         + tenders->GetItems(i)->PaymentTypeCode + "/"
                         + std::to_string(tenders->GetItems(i)->PaymentTypeSequence));
    EXPECT_EQ(listed,
              (std::vector<std::string>{"现金/20/1",
                                        "银联卡/2/2",
                                        "储值卡/3/3",
                                        "签单/4/4",
                                        "零钱包/5/5",
                                        "积分消费/6/6",
                                        "支付宝/7/7",
                                        "微信支付/9/8"}));

    // The rows gone: the cache still answers, with the very same records.
    Session() << "delete from book_resource";
    EXPECT_EQ(GetPosSaleParam().get(), sale.get());
    EXPECT_EQ(GetPosPaymentTypeParams().get(), tenders.get());

    // Dropped from the cache: the database is asked again; without a document the local
    // service answers the rounding defaults, and the till offers the seven built-in tenders.
    hostServices->RemoveCache(cachekey::PosSaleParam);
    hostServices->RemoveCache(cachekey::PosPaymentTypeParams);
    EXPECT_EQ(GetPosSaleParam()->RoundTo, "分");
    EXPECT_EQ(GetPosPaymentTypeParams()->Count(), 7);

    // A document that numbers its tenders keeps its own order and adds none.
    TenantDocument("零售支付方式参数",
                   "<零售支付方式参数>"
                   "<PosPaymentType><PaymentTypeName>微信支付</PaymentTypeName>"
                   "<PaymentTypeSequence>2</PaymentTypeSequence></PosPaymentType>"
                   "<PosPaymentType><PaymentTypeName>银联卡</PaymentTypeName>"
                   "<PaymentTypeSequence>1</PaymentTypeSequence></PosPaymentType>"
                   "</零售支付方式参数>");
    hostServices->RemoveCache(cachekey::PosPaymentTypeParams);
    const auto numbered = GetPosPaymentTypeParams();
    ASSERT_EQ(numbered->Count(), 2);
    EXPECT_EQ(numbered->GetItems(0)->PaymentTypeName, "银联卡");
    EXPECT_EQ(numbered->GetItems(1)->PaymentTypeName, "微信支付");
}

TEST_F(ParamsDatabaseTest, ListsComeFromTheirLocalServicesOrRaiseTheRegistrysText)
{
    const auto machines = GetBranchPosMachines();
    ASSERT_NE(machines, nullptr);
    EXPECT_EQ(machines->Count(), 0);
    EXPECT_EQ(GetBranchPosMachines().get(), machines.get());
    EXPECT_EQ(FindPosMachineByTerminalId("T-UNKNOWN"), nullptr);

    // The sale modes: served by the local service once it is registered; until then the
    // registry's error reaches the caller and nothing is cached.
    try {
        const auto modes = GetSaleModes();
        EXPECT_EQ(GetSaleModes().get(), modes.get());
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("接口尚未实现！"), std::string::npos) << e.what();
        EXPECT_EQ(hostServices->GetCache(cachekey::SaleModes), nullptr);
    }
}

// An operation log written at the till lands in the real local payment service's table, and the
// shift's sums count only its type (all of the shift's rows for an empty type).
TEST_F(ParamsDatabaseTest, OperationLogsAreStoredAndSummedPerShift)
{
    auto shift = std::make_shared<model::TShiftTable>();
    shift->BookCode = "1001";
    shift->BranchNum = 7;
    shift->ShiftTableBizday = "20260302";
    shift->ShiftTableNum = 3;
    state->Shift = shift;
    state->MachineName = "收银机1";
    WriteRetailPosLog("删除", 101, "苹果", 12.5, "", "", "O1", 0, 0, 1);
    WriteRetailPosLog("删除", 102, "梨", 2.5, "", "", "O1", 0, 0, 1);
    WriteRetailPosLog("整单取消", 0, "", 30, "", "", "O2", 0, 0, 0);
    std::shared_ptr<model::TShiftTable> other(
        static_cast<model::TShiftTable *>(shift->Clone().release()));
    other->ShiftTableNum = 4;
    state->Shift = other;
    WriteRetailPosLog("删除", 103, "桃", 100, "", "", "O3", 0, 0, 1);

    auto payments = localdb::GetPaymentService(false);
    struct TCase
    {
        const char *Type;
        int Count;
        double Money;
    };
    for (const TCase &c : {TCase{"删除", 2, 15}, TCase{"整单取消", 1, 30}, TCase{"", 3, 45},
                           TCase{"打开钱箱", 0, 0}}) {
        auto sum = payments->SumShiftPosLogs(shift.get(), c.Type);
        EXPECT_EQ(sum->RetailPosLogItemNum, c.Count) << c.Type;
        EXPECT_DOUBLE_EQ(sum->RetailPosLogMoney, c.Money) << c.Type;
    }
    // each row got its own 32-hex-digit id
    int rows = 0;
    localdb::ForEachRow(Session(), "SELECT retail_pos_log_id FROM retail_pos_log", {},
                        [&](const soci::row &row) {
                            EXPECT_EQ(localdb::TrimBlanks(row.get<std::string>(0)).size(), 32u);
                            ++rows;
                        });
    EXPECT_EQ(rows, 4);
}

// The storehouses a branch may use and the branch that owns a storehouse, in three tenants.
constexpr int kTillBranch = 7;

struct THouse
{
    int Num;
    bool Active;
    bool Deleted;
    std::vector<int> Branches; //!< the branches linked to it
};

struct TLinksCase
{
    const char *Name;
    std::vector<THouse> Houses;
    //! Storehouse number -> the branch that owns it (0: none).
    std::map<int, int> Owner;
    //! Branch number -> the storehouses it is offered, in list order.
    std::map<int, std::vector<int>> Offered;
};

void PrintTo(const TLinksCase &c, std::ostream *out)
{
    *out << c.Name;
}

// Storehouse 3 is inactive and 4 deleted in every case; 9 is unknown to the till.
const TLinksCase kCases[] = {
    {"NoLinksAtAll",
     {{1, true, false, {}}, {2, true, false, {}}, {3, false, false, {}}, {4, true, true, {}}},
     // every usable storehouse is the till's own branch's, and every branch's
     {{1, kTillBranch}, {2, kTillBranch}, {3, 0}, {4, 0}, {9, 0}},
     {{kTillBranch, {1, 2}}, {8, {1, 2}}}},
    {"TheBranchHasNoLinksOfItsOwn",
     {{1, true, false, {8}}, {2, true, false, {8}}, {3, false, false, {8}}, {4, true, true, {}},
      {5, true, false, {}}},
     // the tenant has links: an unlinked storehouse has no branch, and a branch without links
     // is offered none
     {{1, 8}, {2, 8}, {3, 8}, {5, 0}, {9, 0}},
     {{kTillBranch, {}}, {8, {1, 2}}}},
    {"TheBranchHasLinks",
     {{1, true, false, {8}}, {2, true, false, {kTillBranch, 8}}, {3, false, false, {kTillBranch}},
      {4, true, true, {kTillBranch}}, {5, true, false, {kTillBranch}}},
     // the first link names the owner; only the usable linked storehouses are offered
     {{1, 8}, {2, kTillBranch}, {3, kTillBranch}, {4, kTillBranch}, {5, kTillBranch}},
     {{kTillBranch, {2, 5}}, {8, {1, 2}}}},
};

//! The getters of the branch's storehouses and of a storehouse's branch, over the storehouses
//! and links a storehouse download stored and the branches of the organisation cache.
class StorehouseLinksDatabaseTest : public ParamsDatabaseTest, public ::testing::WithParamInterface<TLinksCase>
{
protected:
    void SetUp() override
    {
        ParamsDatabaseTest::SetUp();
        localdb::RegisterLocalStoreHouseService();
        for (const auto &[num, name] : {std::pair{kTillBranch, "七号店"}, std::pair{8, "八号店"}}) {
            model::TBranch branch;
            branch.BookCode = "1001";
            branch.BranchNum = num;
            branch.BranchName = name;
            localdb::CoBranchFBDao::Create(Session(), "Firebird")->Save(branch);
        }
        cached = std::make_unique<TCachedLists>(hostServices->CacheContext(), org, prompt, "1001", kTillBranch);
        state->Lists = cached.get();
    }
    void TearDown() override
    {
        state->Lists = nullptr;
        localdb::UnregisterLocalStoreHouseService();
        ParamsDatabaseTest::TearDown();
    }

    //! The storehouses and their links as the storehouse download stores them.
    static void Download(const std::vector<THouse> &houses)
    {
        model::TSynchBasic data;
        data.SystemBookCode = "1001";
        data.BranchNum = kTillBranch;
        data.SynchBasicItemName = "仓库";
        data.SynchBasicDigest = "d1";
        for (const THouse &h : houses) {
            model::TStorehouse *house = data.GetStorehouseList()->Add();
            house->SystemBookCode = "1001";
            house->StorehouseNum = h.Num;
            house->StorehouseCode = "S" + std::to_string(h.Num);
            house->StorehouseName = "仓" + std::to_string(h.Num);
            house->StorehouseActived = h.Active;
            house->StorehouseDelTag = h.Deleted;
            for (int branch : h.Branches) {
                model::TBranchStorehouse *link = house->GetBranchStorehouseList()->Add();
                link->SystemBookCode = "1001";
                link->BranchNum = branch;
                link->StorehouseNum = h.Num;
            }
        }
        localdb::TLocalStoreHouseService().Synchronize(&data);
    }

    TLocalFirstOrgFactory org;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TCachedLists> cached;
};

TEST_P(StorehouseLinksDatabaseTest, TheBranchOfAStorehouseAndTheStorehousesOfABranch)
{
    const TLinksCase &c = GetParam();
    Download(c.Houses);

    for (const auto &[storehouse, branch] : c.Owner) {
        const model::TBranch *owner = FindStorehouseBranch(storehouse);
        EXPECT_EQ(owner ? owner->BranchNum : 0, branch) << "storehouse " << storehouse;
        if (owner)
            EXPECT_EQ(owner->BranchName, branch == kTillBranch ? "七号店" : "八号店");
    }
    for (const auto &[branch, expected] : c.Offered) {
        const auto offered = GetBranchStorehouses("1001", branch);
        std::vector<int> nums;
        for (int i = 0; i < offered->Count(); ++i)
            nums.push_back((*offered)[i]->StorehouseNum);
        EXPECT_EQ(nums, expected) << "branch " << branch;
    }
}

INSTANTIATE_TEST_SUITE_P(Tenants,
                         StorehouseLinksDatabaseTest,
                         ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TLinksCase> &info) { return info.param.Name; });

} // namespace
} // namespace params
