// The getters over the till's real local services and an upgraded database: the documents a
// download stored are what the getters hand out, arranged and cached, and the cache answers
// after the rows are gone.
#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "config/TenantLists.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/payment/PaymentTypes.h"
#include "params/rights/RightsChecks.h"
#include "localdb/DaoEngine.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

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

} // namespace
} // namespace params
