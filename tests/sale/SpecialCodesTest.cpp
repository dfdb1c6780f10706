// Codes that carry more than an item, through the input box: how each code is read (tables),
// the price-change, traceability, limited-time, package and BQ entries with their refusals, and
// the package and limited-time reads of the till's own remote against a tenant server on
// loopback.
#include "SaleFixture.h"

#include "LoopbackCaller.h"
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/cache/ParamCacheKeys.h"
#include "sale/codes/SpecialCodes.h"
#include "services/retail/RetailPosRpcService.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using testsupport::PromptKind;

// --- reading the codes ----------------------------------------------------------------------

struct ChangeCodeCase
{
    const char *name;
    const char *code;
    bool weightBarcode;
    const char *error;
    const char *barcode;
};

class ChangeDiscountCodeParse : public ::testing::TestWithParam<ChangeCodeCase>
{};

TEST_P(ChangeDiscountCodeParse, ReadsTheBarcodeBetweenTheSeventhAndTheLastCharacter)
{
    const ChangeCodeCase &c = GetParam();
    const TChangeDiscountCode read = ParseChangeDiscountCode(c.code, "22");
    EXPECT_EQ(read.WeightBarcode, c.weightBarcode);
    EXPECT_EQ(read.Error, c.error);
    EXPECT_EQ(read.Barcode, c.barcode);
}

const ChangeCodeCase kChangeCodes[] = {
    {"RateAndBarcode", "12008069015", false, "", "6901"},
    {"TwentyCharactersWithTheWeightPrefix", "1222123450123401234x", true, "", ""},
    {"TwentyCharactersWithoutIt", "12008069010000000001", false, "", "6901000000000"},
    {"LettersWhereTheRateStands", "12AB8069015", false, "商品条码输入有误！", ""},
    {"TooShortForTheRate", "12", false, "商品条码输入有误！", ""},
    {"NothingBetweenRateAndCheckCharacter", "1200807", false, "商品条码为空！", ""},
    {"OnlyTheRate", "120080", false, "商品条码为空！", ""},
};
INSTANTIATE_TEST_SUITE_P(Codes, ChangeDiscountCodeParse, ::testing::ValuesIn(kChangeCodes),
                         [](const auto &tested) { return std::string(tested.param.name); });

struct GtinCase
{
    const char *name;
    const char *text;
    bool hasGtin;
    const char *gtin;
};

class GtinParse : public ::testing::TestWithParam<GtinCase>
{};

TEST_P(GtinParse, TakesThePartAfterGtinWithOneLeadingZeroDropped)
{
    const GtinCase &c = GetParam();
    const TGtinCode read = ParseGtinCode(c.text);
    EXPECT_EQ(read.HasGtin, c.hasGtin);
    EXPECT_EQ(read.Gtin, c.gtin);
}

const GtinCase kGtins[] = {
    {"LeadingZeroDropped", "https://zsl.example.cn/gtin/0123/lot/9", true, "123"},
    {"OnlyOneZeroDropped", "https://zsl.example.cn/gtin/00123", true, "0123"},
    {"UpperCasePart", "https://zsl.example.cn/GTIN/6901/x", true, "6901"},
    {"EmptyPart", "https://zsl.example.cn/gtin//x", true, ""},
    {"GtinLast", "https://zsl.example.cn/gtin", true, ""},
    {"NoGtinPart", "https://zsl.example.cn/sku/6901", false, ""},
    {"GtinInsideAPart", "https://zsl.example.cn/gtins/6901", false, ""},
};
INSTANTIATE_TEST_SUITE_P(Links, GtinParse, ::testing::ValuesIn(kGtins),
                         [](const auto &tested) { return std::string(tested.param.name); });

TEST(BqCodeParse, OnlyEighteenCharactersGiveCharactersThreeToNine)
{
    EXPECT_EQ(ParseBqCode("216901234567890123"), "6901234");
    EXPECT_EQ(ParseBqCode("21690123456789012"), "") << "17 characters";
    EXPECT_EQ(ParseBqCode("2169012345678901234"), "") << "19 characters";
    EXPECT_EQ(SplitInputBoxCodes(" a, ,b ,"), (std::vector<std::string>{"a", "b"}));
}

// --- the entries ----------------------------------------------------------------------------

class SpecialCodesTest : public SaleTest
{
protected:
    SpecialCodesTest()
    {
        Model().FocusInputPort = [this] { ++focuses; };
        Sale().ChangePriceCodeIdentifier = "12";
        Sale().LimitTimePolicyBarcodeIdentifier = "33";
        Sale().PrefixOfPackageItem = "99";
        Sale().PrefixOfWeightItem = "22";
        Sale().ChooseBarType = 2;
        Sale().LengthOfWeight = 5;
        Sale().PrecisionOfWeight = 3;
        tenants.Set(config::tenantlist::StoreDataPreload, {"4020"});
        Coded(1, "6901", 10);
        model::TPosItem &graded = Coded(2, "6902", 20);
        graded.ItemType = 10;
        params::testing::AddGrade(graded, 21, "G21")->ItemGradeName = "大果";
        model::TPosItemGrade *stopped = params::testing::AddGrade(graded, 22, "G22");
        stopped->ItemGradeSaleCaseFlag = 1;
        stopped->ItemGradeName = "小果";
        Coded(3, "2212345", 24.68).ItemWeightFlag = true;
        Coded(4, "6904", 8).ItemSaleCeaseFlag = true;
        model::TPosItem &component = Coded(5, "6905", 3);
        component.ItemType = 9;
        PutCatalogue();
    }

    model::TPosItem &Coded(int num, const std::string &barcode, double price)
    {
        model::TPosItem &item = FreeItem(num, price);
        item.ItemBarcode = barcode;
        item.ItemName = "商品" + std::to_string(num);
        item.SetItemBarList(std::make_unique<model::TItemBarArray>());
        item.PeekItemBarList()->Add()->ItemBarCode = barcode;
        PutCatalogue();
        return item;
    }
    void Scan(const std::string &text)
    {
        Model().MutableView().InputText = text;
        Model().MutableView().InputSelected = false;
        EXPECT_TRUE(Model().InputKeyPress(13));
    }
    //! The refusal was shown, nothing was added and the text stays selected.
    void ExpectRefused(const std::string &text, int lines)
    {
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(Lines().Count(), lines);
        EXPECT_EQ(Model().View().InputText, text);
        EXPECT_TRUE(Model().View().InputSelected);
    }

    int focuses = 0;
};

TEST_F(SpecialCodesTest, PriceChangeCodesFindTheirItemOrSayWhyNot)
{
    Scan("12008069015");
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).ItemNum, 1);
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 8.0, 1e-9) << "the code's rate on the regular price";
    EXPECT_EQ(LineAt(0).OrderDetailItemSerialNumber, "12008069015");
    EXPECT_EQ(Model().View().InputText, "");
    EXPECT_EQ(log.Count("INFO", "开始特惠码录入商品[商品1][12008069015]本次录入"), 1);

    struct Case
    {
        const char *code;
        PromptKind kind;
        const char *refusal;
    };
    const Case refusals[] = {
        {"12AB8069015", PromptKind::Message, "商品条码输入有误！"},
        {"1200807", PromptKind::Message, "商品条码为空！"},
        {"1200806999x", PromptKind::CloseOnly, "商品[6999]不存在， 请确认输入的条码是否正确！"},
        {"120080G22x", PromptKind::Message, "分级商品[小果]已停售！"},
        {"1200806904x", PromptKind::Message, "商品[商品4]已停售！"},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.code);
        prompt.Expect(c.kind, c.refusal);
        Scan(c.code);
        ExpectRefused(c.code, 1);
    }
    Scan("120080G21x");
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_EQ(LineAt(1).ItemGradeNum, 21);
    EXPECT_GE(focuses, 7);
}

TEST_F(SpecialCodesTest, ATwentyCharacterPriceChangeCodeWithTheWeightPrefixIsAWeightBarcode)
{
    // "12", then item 2212345, money 012.34, weight 01.000 and a check character.
    Sale().LengthOfMoney = 5;
    Sale().PrecisionOfMoney = 2;
    Scan("12221234501234010009");
    EXPECT_EQ(log.Count("INFO", "INPUT: 12221234501234010009"), 1) << "the weight-barcode entry ran";
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).ItemNum, 3);
    EXPECT_NEAR(LineAt(0).OrderDetailAmount, 1.0, 1e-9);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SpecialCodesTest, TraceabilityLinksSearchTheirGtin)
{
    // A link without a "gtin" part does nothing.
    Model().MutableView().InputText = "https://zsl.example.cn/sku/6901";
    Model().ActFindGtin();
    EXPECT_EQ(Lines().Count(), 0);
    EXPECT_TRUE(prompt.AllAnswered());

    Coded(6, "123", 5);
    Scan("https://zsl.example.cn/gtin/0123/lot/9");
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).ItemNum, 6);
    EXPECT_EQ(LineAt(0).OrderDetailItemSerialNumber, "123") << "the GTIN is the scanned code";
    EXPECT_EQ(log.Count("INFO", "开始Gtinplu条码录入商品[123][商品6]本次录入数量[1.000]"), 1);
    EXPECT_EQ(Model().View().InputText, "");
    EXPECT_EQ(Model().View().DisabledActions.count("actFindGtin"), 0u) << "enabled again after the entry";

    beeper.tones.clear();
    prompt.Expect(PromptKind::CloseOnly, "浙食链/浙品码[https://zsl.example.cn/gtin//x]为空，请检查您的输入是否正确！");
    Scan("https://zsl.example.cn/gtin//x");
    ExpectRefused("https://zsl.example.cn/gtin//x", 1);
    EXPECT_EQ(beeper.tones, (std::vector<int>{2800}));

    beeper.tones.clear();
    prompt.Expect(PromptKind::CloseOnly, "商品[6904]不存在， 请确认输入的条码是否正确！");
    Scan("https://zsl.example.cn/gtin/06904");
    // a sale-stopped item is not found by the search
    ExpectRefused("https://zsl.example.cn/gtin/06904", 1);
    EXPECT_EQ(beeper.tones, (std::vector<int>{2800}));

    // Above 10000 the cashier is asked; no means nothing is sold.
    Coded(7, "7777", 1);
    model::TPosItem &pack = const_cast<model::TPosItem &>(Cached(7));
    pack.SetItemBarList(std::make_unique<model::TItemBarArray>());
    model::TItemBar *bar = pack.PeekItemBarList()->Add();
    bar->ItemBarCode = "8888";
    bar->ItemBarRate = 20000;
    PutCatalogue();
    prompt.ExpectConfirm("商品项目[商品7]销售数量20000.000 个，是否继续？").Answer(false);
    Scan("https://zsl.example.cn/gtin/8888");
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SpecialCodesTest, TraceabilityLinksInStockCheckModeAreCountedNotSold)
{
    Branch(5).PosScanKitItemNoIn = true;
    SellAt(5);
    Model().StockCheckMode = true;
    prompt.Expect(PromptKind::CloseOnly, "成分商品[商品5]，不允许销售！");
    Scan("https://zsl.example.cn/gtin/6905");
    ExpectRefused("https://zsl.example.cn/gtin/6905", 0);
}

TEST_F(SpecialCodesTest, BqCodesAddOneLineEachAndTheFirstRefusalStops)
{
    prompt.Expect(PromptKind::CloseOnly, "商品[6901000]不存在， 请确认输入的条码是否正确！");
    Model().MutableView().InputText = "216901000000000001,216902100000000001";
    Model().ActFindBqWeight();
    ExpectRefused("216901000000000001,216902100000000001", 0);
    prompt.ExpectMessage("商品条码为空！");
    Model().MutableView().InputText = "21690100000000001";
    Model().ActFindBqWeight();
    ExpectRefused("21690100000000001", 0);

    // Characters 3 to 9 of each 18-character code.
    Coded(8, "6908000", 6);
    Coded(9, "6909000", 7);
    Model().MutableView().InputText = "216908000000000001,216909000000000002";
    Model().ActFindBqWeight();
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_EQ(LineAt(0).ItemNum, 8);
    EXPECT_EQ(LineAt(1).ItemNum, 9);
    EXPECT_EQ(LineAt(1).OrderDetailLotNumber, "00000000") << "the traceability code's lot";
    EXPECT_EQ(log.Count("INFO", "开始BQ条码录入商品[商品8][216908000000000001]本次录入数量[1.000]金额[0.00]"), 1);
    EXPECT_EQ(Model().View().InputText, "");
}

// --- the server's packages and limited-time barcodes on loopback ----------------------------

class ServerCodesTest : public SpecialCodesTest
{
protected:
    ServerCodesTest()
        : server(center)
    {
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        tillRemote = std::make_unique<TSaleRemote>(prompt, TSaleRemote::TStockSync{},
                                                          TSaleRemote::TReturnFlag{}, [this] {
                                                              return services::CoRetailPosRpcService::Create(*callers);
                                                          });
        Model().Env().Remote = tillRemote.get();
        PutList(params::cachekey::LimitPolicyBarcodes, std::make_unique<model::TLimitPolicyBarcodeArray>());
        Tenant().SetDataSet("packageItems", nlohmann::json::array({Package("P1", 1), Package("P2", 3),
                                                                   Package("P9", 99)}));
    }
    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }
    static nlohmann::json Package(const std::string &code, int item)
    {
        return {{"packageItemCode", code}, {"itemNum", item}, {"packageItemId", "ID-" + code}};
    }
    static nlohmann::json LimitBarcode(const std::string &code, int branch, const std::string &state, core::TDateTime to)
    {
        return {{"barcode", code},           {"itemNum", 1},
                {"branchNum", branch},       {"barcodeState", state},
                {"policyType", "DISCOUNT"},  {"discountRate", 0.5},
                {"dateTo", {{"time", core::DateTimeToUnixMillis(to, true)}}}};
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<TSaleRemote> tillRemote;
};

TEST_F(ServerCodesTest, PackageCodesAreReadFromTheServerOneAfterTheOther)
{
    // The routing compares the first two characters with the package prefix.
    Sale().PrefixOfPackageItem = "P1";
    Scan("P1,P2");
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_EQ(LineAt(0).OrderDetailPackageBar, "P1");
    EXPECT_EQ(LineAt(1).ItemNum, 3);
    ASSERT_EQ(server.JournalOf("PackageItemRPC.readPackageItem").size(), 2u);
    EXPECT_EQ(server.JournalOf("PackageItemRPC.readPackageItem")[0].ParamsText, R"([{"packageItemCode":"P1"}])");

    beeper.tones.clear();
    prompt.ExpectMessage("包装条码输入有误！");
    Scan("P1X,P1");
    // a wrong first code stops before the second
    ExpectRefused("P1X,P1", 2);
    EXPECT_EQ(beeper.tones, (std::vector<int>{2500}));

    prompt.Expect(PromptKind::CloseOnly, "商品[P9]不存在， 请确认输入的条码是否正确！");
    Model().MutableView().InputText = "P9";
    Model().ActFindByPackageItem();
    ExpectRefused("P9", 2);

    // A server that fails counts as "not found": the package entry's own refusal, no error box.
    server.PlanFault("PackageItemRPC.readPackageItem", {fakecenter::TenantFault::Kind::Http500});
    prompt.ExpectMessage("包装条码输入有误！");
    Scan("P1");
    ExpectRefused("P1", 2);
}

// The checkout reads a package line's kit lines through the same server row as the entry.
TEST_F(ServerCodesTest, ThePackageLineOfTheCheckoutIsReadThroughTheSameRow)
{
    Coded(10, "6910", 12).ItemType = 8;
    PutCatalogue();
    nlohmann::json package = Package("P15", 10);
    package["details"] = {{"javaClass", "java.util.ArrayList"},
                          {"list", nlohmann::json::array({{{"itemNum", 1}, {"packageItemDetailQty", 2}},
                                                          {{"itemNum", 2}, {"packageItemDetailQty", 1}}})}};
    Tenant().SetDataSet("packageItems", nlohmann::json::array({package}));
    Model().Env().RemotePackage = [this](const std::string &barcode) {
        return ReadPackageItemRemote([this] { return services::CoRetailPosRpcService::Create(*callers); }, barcode);
    };
    Sale().PrefixOfPackageItem = "P1";
    Scan("P15");
    ASSERT_EQ(Lines().Count(), 1);
    ASSERT_TRUE(Model().PrepareKitAndLotLines(Model().CurrentOrder()));
    const model::TPosOrderKitDetailArray *kits = LineAt(0).PeekPosOrderKitDetailList();
    ASSERT_NE(kits, nullptr);
    EXPECT_EQ(kits->Count(), 2);
    EXPECT_EQ(server.JournalOf("PackageItemRPC.readPackageItem").size(), 2u) << "the entry's read and the checkout's";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ServerCodesTest, LimitedTimeBarcodesAreCheckedBeforeTheirItemIsAdded)
{
    const core::TDateTime future = core::EncodeDate(2026, 3, 31);
    const core::TDateTime past = core::EncodeDate(2026, 3, 1);
    Tenant().SetDataSet("limitPolicyBarcodes",
                        nlohmann::json::array({LimitBarcode("33001", 5, "IN_EFFECT", future),
                                               LimitBarcode("33002", 6, "IN_EFFECT", future),
                                               LimitBarcode("33003", 5, "CANCELLED", future),
                                               LimitBarcode("33004", 5, "IN_EFFECT", past)}));
    struct Case
    {
        const char *code;
        PromptKind kind;
        const char *refusal;
    };
    const Case refusals[] = {
        {"33002", PromptKind::CloseOnly, "限时促销条码[33002]应用门店跟当前门店不一致，请确认输入的条码是否正确！"},
        {"33003", PromptKind::CloseOnly, "限时促销条码[33003]已作废，请确认输入的条码是否正确！"},
        {"33004", PromptKind::CloseOnly, "限时促销条码[33004]已过期，请确认输入的条码是否正确！"},
        {"33999", PromptKind::Message, "限时促销商品条码输入有误！"},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.code);
        prompt.Expect(c.kind, c.refusal);
        Scan(c.code);
        ExpectRefused(c.code, 0);
    }
    // Not downloaded, read from the server, added with its record.
    Scan("33001");
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).OrderDetailDiscountFlag, 10);
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 5.0, 1e-9);
    EXPECT_EQ(LineAt(0).OrderDetailItemSerialNumber, "33001");
    EXPECT_EQ(Model().View().InputText, "");
}

} // namespace
} // namespace sale::testing
