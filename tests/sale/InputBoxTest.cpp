// The barcode searches over the cached sellable list (shared barcodes, components, pack
// quantities, short codes, grades and matrices with sale stops, the "多品一码" choice, the index
// against the plain walk) and the input box on the model: Enter and the routing, the masked
// payment code, the weight action, client codes and item codes.
#include "SaleFixture.h"

#include "config/PosConfig.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/layout/TouchLayout.h"
#include "params/items/ItemRules.h"
#include "sale/InputDispatch.h"
#include "services/retail/RetailPosRpcService.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace sale::testing {
namespace {

//! The bar-item picker: answers with a fixed index (-1 cancels); every call recorded.
class ScriptedPicker final : public IBarItemPicker
{
public:
    int Answer = -1;
    int Calls = 0;
    std::string Caption;
    std::string Code;
    std::vector<int> Items;
    int SelectBarItem(const std::string &caption, const std::vector<TBarPosItem> &candidates,
                      const std::string &code) override
    {
        ++Calls;
        Caption = caption;
        Code = code;
        Items.clear();
        for (const TBarPosItem &c : candidates)
            Items.push_back(c.Item->ItemNum);
        return Answer;
    }
};

class InputBoxTest : public SaleTest
{
protected:
    InputBoxTest() { env.BarItemPicker = &picker; }

    model::TPosItem &Barcoded(int num, const std::string &barcode, double price = 10, int type = 1)
    {
        model::TPosItem &item = FreeItem(num, price);
        item.ItemBarcode = barcode;
        item.ItemType = type;
        if (!barcode.empty())
            Bar(item, barcode, 0);
        PutCatalogue();
        return item;
    }
    static void Bar(model::TPosItem &item, const std::string &code, double rate)
    {
        if (!item.PeekItemBarList())
            item.SetItemBarList(std::make_unique<model::TItemBarArray>());
        model::TItemBar *bar = item.PeekItemBarList()->Add();
        bar->ItemBarCode = code;
        bar->ItemBarRate = rate;
    }
    static model::TItemMatrix &Matrix(model::TPosItem &item, int num, const std::string &barcode)
    {
        if (!item.PeekItemMatrixArray())
            item.SetItemMatrixArray(std::make_unique<model::TItemMatrixArray>());
        model::TItemMatrix *m = item.PeekItemMatrixArray()->Add();
        m->ItemNum = item.ItemNum;
        m->ItemMatrixNum = num;
        m->ItemMatrixBarCode = barcode;
        m->ItemMatrixCode = "M" + std::to_string(num);
        m->ItemMatrix01 = "红";
        return *m;
    }
    //! The test's own copy of an item (PutCatalogue makes the cached list from it).
    model::TPosItem &Item(int num) { return const_cast<model::TPosItem &>(Cached(num)); }
    //! Types the text into the box and presses Enter.
    void Scan(const std::string &text)
    {
        Model().MutableView().InputText = text;
        EXPECT_TRUE(Model().InputKeyPress(13));
    }
    int LogLines(const std::string &text) const { return log.Count("INFO", text); }

    ScriptedPicker picker;
};

TEST_F(InputBoxTest, BarcodesFindTheirItemsGradesMatricesAndPackQuantities)
{
    Barcoded(1, "6901");
    Barcoded(2, "6901", 10, 9); // a component sharing the ordinary item's barcode
    model::TPosItem &pack = Barcoded(3, "");
    Bar(pack, "6902", 12);
    Bar(pack, "6903", 0.01);
    Bar(pack, "AB12", 6);
    Barcoded(4, "2000123");
    model::TPosItem &graded = Barcoded(5, "6905", 10, 10);
    params::testing::AddGrade(graded, 51, "G51")->ItemGradeSaleCaseFlag = 1;
    params::testing::AddGrade(graded, 52, "G52")->ItemGradeSaleCaseFlag = 2;
    model::TPosItem &stopped = Barcoded(6, "6906", 10, 2);
    stopped.ItemSaleCeaseFlag = true;
    Matrix(stopped, 61, "M61");
    model::TPosItem &matrix = Barcoded(7, "6907", 10, 2);
    Matrix(matrix, 71, "m71");
    PutCatalogue();
    auto itemParams = std::make_unique<model::TPosItemParamArray>();
    itemParams->Add()->BarCodeLenth = 7;
    PutList(params::cachekey::PosItemParam, std::move(itemParams));
    Sale().PrefixOfBarCode = "2";
    Sale().PrefixOfWeightItem = "2";

    struct Case
    {
        const char *Code;
        bool BarQuery;
        int Result;
        int Item;
        std::int64_t Grade;
        int Matrix;
        double Quantity;
    };
    const Case cases[] = {
        {"6901", false, 1, 1, 0, 0, 1},   // the ordinary item, no picker
        {"6902", false, 1, 3, 0, 0, 12},  // a pack of twelve
        {"6903", false, 1, 3, 0, 0, 1},   // a rate of 0.01 is no pack
        {"ab12", false, 1, 3, 0, 0, 6},   // letters compared upper-cased
        {"123", true, 1, 4, 0, 0, 1},     // expanded to 2000123
        {"123", false, 0, 0, 0, 0, 1},
        {"6905", false, 1, 5, 52, 0, 1},  // the first grade still on sale
        {"g52", false, 1, 5, 52, 0, 1},
        {"G51", false, 0, 0, 0, 0, 1},    // its grade's sale is stopped
        {"6906", false, 0, 0, 0, 0, 1},   // a stopped matrix item: not by its own barcode
        {"M61", false, 0, 0, 0, 0, 1},    // nor by a matrix barcode
        {"M71", false, 1, 7, 0, 71, 1},
        {"6907", false, 1, 7, 0, 0, 1},
    };
    for (const Case &c : cases) {
        const TItemSearchResult r = FindPosItemByBarcode(c.Code, c.BarQuery, &picker);
        EXPECT_EQ(r.Result, c.Result) << c.Code;
        EXPECT_EQ(r.Item ? r.Item->ItemNum : 0, c.Item) << c.Code;
        EXPECT_EQ(r.Grade ? r.Grade->ItemGradeNum : 0, c.Grade) << c.Code;
        EXPECT_EQ(r.Matrix ? r.Matrix->ItemMatrixNum : 0, c.Matrix) << c.Code;
        EXPECT_DOUBLE_EQ(r.Quantity, c.Quantity) << c.Code;
    }
    EXPECT_EQ(picker.Calls, 0);
    EXPECT_EQ(ExpandShortBarcode("12345678", true), "12345678") << "longer than 7 - 1 stays";
}

TEST_F(InputBoxTest, ThePromotionDialogsScanKeepsAGradeOnlyForItsOwnBarcode)
{
    Barcoded(8, "6908");
    Barcoded(9, "6908");
    model::TPosItem &graded = Barcoded(5, "6905", 10, 10);
    params::testing::AddGrade(graded, 52, "G52")->ItemGradeSaleCaseFlag = 2;
    PutCatalogue();
    const calc::TScanSearch scan = BarcodeScanSearch(false, &picker);
    struct Case
    {
        const char *Code;
        int Answer;
        int Result;
        int Item;
        std::int64_t Grade;
    };
    const Case cases[] = {
        {"6908", -1, 2, 0, 0},  // several items, the choice cancelled
        {"6908", 1, 1, 9, 0},
        {"6905", -1, 1, 5, 0},  // the item's own barcode: all its rows
        {"g52", -1, 1, 5, 52},  // the grade's barcode
        {"6999", -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        picker.Answer = c.Answer;
        const calc::TScanAnswer a = scan(c.Code);
        EXPECT_EQ(a.Result, c.Result) << c.Code;
        EXPECT_EQ(a.Item ? a.Item->ItemNum : 0, c.Item) << c.Code;
        EXPECT_EQ(a.Grade ? a.Grade->ItemGradeNum : 0, c.Grade) << c.Code;
    }
    EXPECT_EQ(picker.Calls, 2);
}

// A catalogue large enough that its barcode look-up is spread over many buckets: every barcode
// finds its own item, first to last, and codes beside them find none.
TEST_F(InputBoxTest, EveryBarcodeOfALargeCatalogueFindsItsItem)
{
    constexpr int kItems = 5000;
    auto barcode = [](int n) { return "69" + std::to_string(10000000 + n); };
    for (int n = 1; n <= kItems; ++n) {
        model::TPosItem *item = params::testing::AddItem(items, n, "C" + std::to_string(n), 1, {barcode(n)});
        item->ItemBarcode = barcode(n);
        item->ItemSaleNoStore = true;
    }
    PutCatalogue();
    int found = 0;
    for (int n = 1; n <= kItems; ++n) {
        const TItemSearchResult r = FindPosItemByBarcode(barcode(n), false, &picker);
        found += r.Result == 1 && r.Item && r.Item->ItemNum == n ? 1 : 0;
    }
    EXPECT_EQ(found, kItems);
    for (const std::string &missing : {barcode(0), barcode(kItems + 1), std::string("6900"), std::string("X")})
        EXPECT_EQ(FindPosItemByBarcode(missing, false, &picker).Result, 0) << missing;
    EXPECT_EQ(picker.Calls, 0);
}

TEST_F(InputBoxTest, OneBarcodeOfSeveralItemsOpensTheChoice)
{
    Barcoded(8, "6908");
    Barcoded(9, "6908");
    Barcoded(10, "6908");
    TItemSearchResult r = FindPosItemByBarcode("6908", false, &picker);
    EXPECT_EQ(r.Result, 2);
    EXPECT_EQ(r.Item, nullptr);
    EXPECT_EQ(r.Grade, nullptr);
    EXPECT_EQ(r.Matrix, nullptr);
    EXPECT_EQ(picker.Caption, "多品一码");
    EXPECT_EQ(picker.Code, "6908");
    EXPECT_EQ(picker.Items, (std::vector<int>{8, 9, 10}));
    picker.Answer = 1;
    r = FindPosItemByBarcode("6908", false, &picker);
    ASSERT_EQ(r.Result, 1);
    EXPECT_EQ(r.Item->ItemNum, 9);

    // The code search sorts by pinyin length, then by number descending.
    for (int num : {8, 9, 10})
        Item(num).StoreItemPinyin = num == 9 ? "PGX" : "PG";
    PutCatalogue();
    picker.Answer = -1;
    EXPECT_EQ(FindPosItemByCodeOrPinyin("pg", true, &picker).Result, 2);
    EXPECT_EQ(picker.Items, (std::vector<int>{10, 8, 9}));
    EXPECT_EQ(picker.Caption, "");
}

TEST_F(InputBoxTest, TheIndexesFindWhatTheWalksFind)
{
    std::mt19937 random(20260302);
    const std::vector<std::string> pool = {"A1", "A2", "B3", "b3", "C4", "D5", "E6", "F7", "690001", ""};
    const std::vector<std::string> pinyins = {"PGX", "pg", "XPGK", "KL", "KLK", "MMX", "", "P", "可乐KL"};
    auto pick = [&] { return pool[random() % pool.size()]; };
    auto pickPinyin = [&] { return pinyins[random() % pinyins.size()]; };
    for (int num = 100; num < 1600; ++num) {
        const int types[] = {1, 1, 2, 9, 10, 12};
        model::TPosItem &item = *params::testing::AddItem(items, num, "I" + std::to_string(num), types[random() % 6]);
        if (random() % 7 == 0)
            item.ItemCode = pick();
        item.StoreItemPinyin = pickPinyin();
        item.ItemSaleCeaseFlag = random() % 5 == 0;
        item.ItemBarcode = pick();
        if (random() % 3 == 0)
            Bar(item, pick(), 2);
        if (item.ItemType == 2)
            for (int m = 0; m < 2; ++m)
                Matrix(item, num * 10 + m, pick());
        if (item.ItemType >= 10)
            for (int g = 0; g < 3; ++g) {
                model::TPosItemGrade *grade = params::testing::AddGrade(item, num * 10 + g, pick());
                grade->ItemGradeSaleCaseFlag = static_cast<int>(random() % 3);
                grade->ItemGradeCode = random() % 2 ? pick() : "G" + std::to_string(num * 10 + g);
                grade->ItemGradePinyin = pickPinyin();
            }
    }
    PutCatalogue();
    const auto list = params::GetCacheFilterPosItems();
    const int builds = BarcodeIndexBuilds();
    const int codeBuilds = CodeIndexBuilds();
    const auto expectSame = [](const std::vector<TBarPosItem> &indexed, const std::vector<TBarPosItem> &walked,
                               const std::string &what) {
        ASSERT_EQ(indexed.size(), walked.size()) << what;
        for (std::size_t i = 0; i < walked.size(); ++i) {
            EXPECT_EQ(indexed[i].Item, walked[i].Item) << what << " #" << i;
            EXPECT_EQ(indexed[i].Matrix, walked[i].Matrix) << what << " #" << i;
            EXPECT_EQ(indexed[i].Grade, walked[i].Grade) << what << " #" << i;
        }
    };
    std::size_t found = 0;
    for (const std::string &code : pool) {
        const std::string upper = params::UpperAscii(code);
        const std::vector<TBarPosItem> walked = WalkBarcodeCandidates(*list, upper);
        expectSame(BarcodeCandidates(list, upper), walked, "barcode " + code);
        found += walked.size();
    }
    EXPECT_GT(found, 100u) << "the seeded list gives candidates to compare";
    EXPECT_EQ(BarcodeIndexBuilds(), builds + 1) << "one index per cached list";

    // Codes as typed (item codes match as stored, the rest upper-cased) and pinyin runs of every
    // length, with and without the sale stops.
    std::vector<std::string> typed = pool;
    for (const std::string text : {"i100", "I100", "I1599", "p", "PG", "pgx", "GK", "XPGK", "KLK", "乐K", "LKX", "ZZZ"})
        typed.push_back(text);
    found = 0;
    for (const std::string &code : typed)
        for (bool stops : {true, false}) {
            const std::vector<TBarPosItem> walked = WalkCodeOrPinyinCandidates(*list, code, stops);
            expectSame(CodeOrPinyinCandidates(list, code, stops), walked, "code " + code);
            found += walked.size();
        }
    EXPECT_GT(found, 1000u) << "the seeded list gives candidates to compare";
    EXPECT_EQ(CodeIndexBuilds(), codeBuilds + 1) << "one index per cached list";
}

TEST_F(InputBoxTest, TheStoresSaleStopsHoldForEveryScanAndNewAttributesOrItemsSwapInWhole)
{
    Barcoded(1, "6901");
    Barcoded(2, "6902").ItemSaleCeaseFlag = true;
    model::TPosItem &matrixItem = Barcoded(3, "6903", 10, 2);
    Matrix(matrixItem, 31, "M31");
    Barcoded(4, "6904");
    // The store's attributes: 1 and 3 stopped, 2 sold despite its own flag; 4 has a row whose
    // sale setting is off, so its own flag decides.
    const auto putAttributes = [&](bool firstStopped) {
        auto rows = std::make_unique<model::TStoreMatrixArray>();
        for (const auto &[item, stopped] : std::vector<std::pair<int, bool>>{
                 {1, firstStopped}, {2, false}, {3, firstStopped}, {4, true}}) {
            model::TStoreMatrix *row = params::testing::AddMatrix(*rows, 5, item);
            row->StoreMatrixSaleEnabled = item != 4;
            row->StoreMatrixSaleCeaseFlag = stopped;
        }
        PutList(params::cachekey::StoreMatrix, std::move(rows));
        host.RemoveCache(params::cachekey::SaleEnabledStoreMatrices);
    };
    putAttributes(true);
    PutCatalogue();
    Model().UseItemCache();
    const int builds = BarcodeIndexBuilds();
    const auto found = [] {
        std::vector<int> nums;
        for (const char *code : {"6901", "6902", "6903", "M31", "6904"})
            if (const TItemSearchResult r = FindPosItemByBarcode(code, false, nullptr); r.Result == 1)
                nums.push_back(r.Item->ItemNum);
        return nums;
    };
    EXPECT_EQ(found(), (std::vector<int>{2, 4}));
    prompt.Expect(PromptKind::CloseOnly, "商品[6901]不存在， 请确认输入的条码是否正确！");
    Scan("6901");
    EXPECT_EQ(Lines().Count(), 0) << "a stopped item is refused at the scan";
    EXPECT_TRUE(prompt.AllAnswered());

    // New attributes over the same item list: the answers kept with the index are not used.
    putAttributes(false);
    EXPECT_EQ(found(), (std::vector<int>{1, 2, 3, 3, 4}));
    SellAt(7);
    EXPECT_EQ(found(), (std::vector<int>{1, 3, 3, 4})) << "another branch: the items' own flags";
    SellAt(5);
    putAttributes(true);
    EXPECT_EQ(found(), (std::vector<int>{2, 4}));
    EXPECT_EQ(BarcodeIndexBuilds(), builds) << "the item list stayed";

    // A new item list with new attributes: both taken together.
    Item(4).ItemSaleCeaseFlag = true;
    putAttributes(false);
    PutCatalogue();
    Model().UseItemCache();
    EXPECT_EQ(BarcodeIndexBuilds(), builds + 1);
    EXPECT_EQ(found(), (std::vector<int>{1, 2, 3, 3}));
    for (const char *code : {"6901", "6902", "6903", "M31", "6904"}) {
        const auto list = params::GetCacheFilterPosItems();
        EXPECT_EQ(BarcodeCandidates(list, code).size(), WalkBarcodeCandidates(*list, code).size()) << code;
    }
}

TEST_F(InputBoxTest, TheScreenOpensOnTheCachedListWithItsLookUpsBuiltBeforeTheFirstScan)
{
    Barcoded(1, "6901");
    Item(1).StoreItemPinyin = "KL";
    PutCatalogue();
    const auto cached = params::GetCacheFilterPosItems();
    const int builds = BarcodeIndexBuilds();
    const int codeBuilds = CodeIndexBuilds();
    Model().UseItemCache();
    EXPECT_EQ(Model().Items, cached) << "the list the cache holds, not read again";
    EXPECT_EQ(BarcodeIndexBuilds(), builds + 1);
    EXPECT_EQ(CodeIndexBuilds(), codeBuilds + 1);
    Scan("6901");
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_EQ(FindPosItemByCodeOrPinyin("kl", true, nullptr).Result, 1);
    Model().UseItemCache();
    EXPECT_EQ(BarcodeIndexBuilds(), builds + 1) << "the scan and a second opening build nothing";
    EXPECT_EQ(CodeIndexBuilds(), codeBuilds + 1);
}

TEST_F(InputBoxTest, EnterRoutesTheTextAndLogsPaymentCodesMasked)
{
    Barcoded(1, "6901234567892");
    Scan("  6901234567892 ");
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(Model().View().InputText, "");
    EXPECT_EQ(LogLines("SCAN: 6901234567892"), 1);

    std::vector<std::pair<int, std::string>> checkouts;
    Model().CheckoutPort = [&](int kind, const std::string &code) { checkouts.emplace_back(kind, code); };
    const std::string payment = "28123456789012345678";
    Model().OnlinePay = 1;
    Scan(payment);
    ASSERT_EQ(checkouts.size(), 1u);
    EXPECT_EQ(checkouts[0], std::make_pair(5, payment));
    EXPECT_EQ(LogLines("SCAN: ****************5678"), 1);
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find(payment), std::string::npos) << line;
    EXPECT_EQ(Model().View().InputText, "");

    // a times-card code is a bearer credential too (this till has no times-card screen)
    const std::string timesCard = "551234567890123";
    prompt.ExpectMessage("actExchangeCardConsume接口尚未实现！");
    Scan(timesCard);
    EXPECT_EQ(LogLines("SCAN: ***********0123"), 1);
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find(timesCard), std::string::npos) << line;

    // Without online payment the same code is an item code.
    Model().OnlinePay = 0;
    beeper.tones.clear();
    prompt.Expect(PromptKind::CloseOnly, "商品[" + payment + "]不存在， 请确认输入的条码是否正确！");
    Scan(payment);
    EXPECT_EQ(checkouts.size(), 1u);
    EXPECT_EQ(beeper.tones, (std::vector<int>{2800}));

    // The pick-up, and the same code doing nothing in loss-report mode.
    std::vector<std::string> pickups;
    Model().PickUpOnlineOrderPort = [&](const std::string &code) { pickups.push_back(code); };
    Scan("WD123");
    EXPECT_EQ(pickups, (std::vector<std::string>{"WD123"}));
    state.LossReport = true;
    Scan("WD124");
    EXPECT_EQ(pickups.size(), 1u);
    EXPECT_EQ(Model().View().InputText, "WD124") << "an ignored row leaves the text";
    state.LossReport = false;

    // Coupon entry is an action of its own; without the screen's runner its name is shown.
    Sale().PrefixOfBarCode = "73";
    prompt.ExpectMessage("actFindTicketByBar接口尚未实现！");
    Scan("07312345678");
    std::vector<std::string> ran;
    Model().RunAction = [&](const std::string &name) {
        ran.push_back(name);
        return true;
    };
    Scan("07312345678");
    EXPECT_EQ(ran, (std::vector<std::string>{"actFindTicketByBar"}));
}

TEST_F(InputBoxTest, WeightCodesAddTheirLinesAndTheFirstFailureStops)
{
    Sale().PrefixOfWeightItem = "22";
    Sale().ChooseBarType = 2;
    Sale().LengthOfWeight = 5;
    Sale().PrecisionOfWeight = 3;
    Barcoded(1, "2212345", 24.68).ItemWeightFlag = true;
    PutCatalogue();
    prompt.ExpectMessage("商品[2299999]不存在， 请确认输入的条码是否正确！");
    Scan("2299999012347,2212345012347");
    EXPECT_EQ(Lines().Count(), 0) << "b is not tried once a failed";
    EXPECT_TRUE(Model().View().InputSelected);
    Model().InputChanged("2");
    EXPECT_FALSE(Model().View().InputSelected) << "the cashier's typing replaced the selection";
    EXPECT_EQ(LogLines("INPUT: 2299999012347,2212345012347"), 1);

    Scan("2212345012347,2212345002507");
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_NEAR(LineAt(0).OrderDetailAmount, 1.234, 1e-9);
    EXPECT_NEAR(LineAt(1).OrderDetailAmount, 0.25, 1e-9);

    // A price code: the amount is the money over the regular price, to four places.
    Model().ReplaceCurrentOrder(nullptr);
    Sale().ChooseBarType = 1;
    Sale().PrecisionOfMoney = 2;
    Scan("2212345012347");
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_NEAR(LineAt(0).OrderDetailAmount, 0.5, 1e-9);

    // A code shorter than its layout is refused before anything is read.
    prompt.ExpectMessage("商品条码输入有误！");
    Scan("22123");
    EXPECT_EQ(Lines().Count(), 1);

    // 18 characters: the unit price must be within the item's bounds.
    Sale().LengthOfMoney = 5;
    Sale().ChooseBarType = 2;
    Item(1).ItemMinPrice = 20;
    PutCatalogue();
    const std::string low = "商品项目[商品I1]设置单价[10.00]不能低于系统设置最低价[20.00]！";
    prompt.ExpectMessage(low);
    Scan("221234501234012349"); // 12.34 for 1.234 kg
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_NE(Model().View().TipHtml.find("不能低于系统设置最低价"), std::string::npos);
}

// A package barcode the server does not know (or whose item the till lacks) gets the package
// entry's own refusal and leaves the box text selected for correction; the codes before it stay
// sold.
TEST_F(InputBoxTest, PackageCodesAddTheirItemsAndAnUnknownOneIsRefusedWithItsTextSelected)
{
    Barcoded(1, "6901");
    Barcoded(2, "6902");
    Sale().PrefixOfPackageItem = "99";
    remote.PackageItemNums = {{"990001", 1}, {"990002", 2}, {"990077", 77}};
    struct Case
    {
        const char *why;
        const char *scanned;
        int linesAdded;
        PromptKind kind;
        const char *refusal;
        const char *left; // the box text after a refusal: the codes from the refused one on
    };
    const Case cases[] = {
        {"two packages", "990001,990002", 2, PromptKind::Message, nullptr, ""},
        {"a code that matches nothing", "9999999", 0, PromptKind::Message, "包装条码输入有误！", "9999999"},
        {"the first found, the second not", "990001,990003,990002", 1, PromptKind::Message, "包装条码输入有误！",
         "990003,990002"},
        {"a package whose item the till lacks", "990077", 0, PromptKind::CloseOnly,
         "商品[990077]不存在， 请确认输入的条码是否正确！", "990077"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Model().ReplaceCurrentOrder(nullptr);
        beeper.tones.clear();
        if (c.refusal)
            prompt.Expect(c.kind, c.refusal);
        Scan(c.scanned);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(Lines().Count(), c.linesAdded);
        EXPECT_EQ(Model().View().InputText, c.left);
        EXPECT_EQ(Model().View().InputSelected, c.refusal != nullptr);
        // Each added line gives its touch beep; a refusal one beep more, at 2500 Hz too.
        EXPECT_EQ(beeper.tones, std::vector<int>(static_cast<std::size_t>(c.linesAdded + (c.refusal ? 1 : 0)), 2500));
    }

    // The till's own read of a server that cannot be reached answers "nothing found".
    TSaleRemote partial(prompt, {}, {}, []() -> std::unique_ptr<services::IRetailPosRpcService> {
        throw std::runtime_error("PackageItemRPC.readPackageItem RPC ERROR：连接失败");
    });
    EXPECT_EQ(partial.ReadPackageItem("990001"), nullptr);
    EXPECT_FALSE(partial.IsLossReportItemAllowed(Cached(1)));
    EXPECT_TRUE(prompt.AllAnswered()) << "the cashier sees the entry's refusal, not the failure";
}

TEST_F(InputBoxTest, ClientCodesFindTheClientOrSayWhy)
{
    Sale().PrefixOfPosClient = "88";
    Barcoded(1, "6901", 10);
    std::vector<std::string> searched;
    Model().FindClientPort = [&](const std::string &code) -> std::unique_ptr<model::TPosClient> {
        searched.push_back(code);
        if (code != "88001")
            return nullptr;
        auto client = std::make_unique<model::TPosClient>();
        client->ClientFid = "C-1";
        client->ClientName = "批发客户";
        client->ClientCode = "K01";
        return client;
    };
    Scan("88002");
    EXPECT_NE(Model().View().TipHtml.find("会员卡条码为[88002]客户不存在"), std::string::npos);
    EXPECT_TRUE(Model().View().InputSelected);

    Scan("6901");
    Scan("88001");
    EXPECT_EQ(Model().CurrentOrder().ClientFid, "C-1");
    ASSERT_NE(Model().CurrentOrder().PeekPosClient(), nullptr);
    EXPECT_NE(Model().View().TipHtml.find("选择零售客户[批发客户][K01]"), std::string::npos);

    // A member card on an order with lines: the client stays.
    Model().CurrentOrder().OrderCardUserNum = 12;
    Scan("88001");
    EXPECT_NE(Model().View().TipHtml.find("当前已有业务发, 不能更换客户。"), std::string::npos);
    EXPECT_EQ(searched.size(), 2u);
    Model().ReplaceCurrentOrder(nullptr);
    Model().MutableView().InputText = "  ";
    Model().ActFindClientByBarcode();
    EXPECT_NE(Model().View().TipHtml.find("零售客户会员卡条码编号为空"), std::string::npos);
}

TEST_F(InputBoxTest, ItemCodesRefuseEmptyUnknownAndStoppedItemsAndAChoiceMayBeCancelled)
{
    Barcoded(8, "6908");
    Barcoded(9, "6908");
    Barcoded(10, "6908");
    Barcoded(11, "6911").ItemSaleCeaseFlag = true;
    PutCatalogue();
    Model().MutableView().InputText = "6908";
    Model().ActNewItemByPLU();
    EXPECT_EQ(picker.Calls, 1);
    EXPECT_EQ(Lines().Count(), 0);
    EXPECT_TRUE(Model().View().InputSelected);
    EXPECT_EQ(Model().View().InputText, "6908");

    picker.Answer = 2;
    Scan("６９０８"); // full-width digits are read half-width
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(LineAt(0).ItemNum, 10);
    EXPECT_EQ(LogLines("开始plu条码录入商品[6908]"), 1);
    EXPECT_EQ(LogLines("find_plu_barb:1"), 1);

    beeper.tones.clear();
    prompt.Expect(PromptKind::CloseOnly, "商品条码为空，请检查您的输入是否正确！");
    Model().MutableView().InputText = "";
    Model().ActNewItemByPLU();
    // A stopped item is no candidate of the barcode search: it is not found.
    prompt.Expect(PromptKind::CloseOnly, "商品[6911]不存在， 请确认输入的条码是否正确！");
    Scan("6911");
    EXPECT_EQ(beeper.tones, (std::vector<int>{2800, 2800}));
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_FALSE(Model().PluEntryRunning);
    EXPECT_FALSE(Model().CodeEntryRunning);
}

TEST_F(InputBoxTest, WithShortcutsAKeyIntoAnEmptyBoxRunsItsActionAndArrowsMoveTheSelection)
{
    auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    pos->PosOption.EnableShortcut = true;
    state.PosSettings = pos;
    auto style = std::make_unique<model::TTouchFormStyle>();
    model::TActionSequence *remove = style->GetActionSequenceList()->Add();
    remove->ActionName = "删除";
    remove->ActionShortCut = "d";
    model::TActionSequence *pay = style->GetActionSequenceList()->Add();
    pay->ActionName = "结算";
    pay->ActionShortCut = "q";
    PutStyle(std::move(style));
    std::vector<std::string> ran;
    Model().RunAction = [&](const std::string &name) {
        ran.push_back(name);
        return true;
    };
    EXPECT_TRUE(Model().InputKeyPress(U'd'));
    EXPECT_TRUE(Model().InputKeyPress(17)) << "Ctrl+Q reads as q";
    Model().MutableView().InputText = "69";
    EXPECT_FALSE(Model().InputKeyPress(U'd')) << "a key into a box with text is typed";
    EXPECT_EQ(ran, (std::vector<std::string>{"actRemoveOrderDetail", "actPayment"}));

    Barcoded(1, "6901");
    Barcoded(2, "6902");
    Scan("6901");
    Scan("6902");
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_EQ(LogLines("find_plu_code:1"), 2) << "with shortcuts the code search runs";
    Model().MutableView().SelectedRow = 1;
    EXPECT_TRUE(Model().InputKeyDown(kKeyDown));
    EXPECT_EQ(Model().View().SelectedRow, 1) << "not past the last line";
    EXPECT_TRUE(Model().InputKeyDown(kKeyUp));
    EXPECT_TRUE(Model().InputKeyDown(kKeyUp));
    EXPECT_EQ(Model().View().SelectedRow, 0) << "not above the first line";
}

// Once the fill's list is the sale's, the screen thread takes the look-ups the fill built for it
// and hands back those it held of the list before: nothing is built on it, and its next scan
// finds the fill's look-ups.
TEST_F(InputBoxTest, TheScreenThreadTakesTheFillsLookUpsAndHandsBackTheOnesBefore)
{
    Barcoded(8, "6908");
    PutCatalogue();
    PrepareItemLookups(params::GetCacheFilterPosItems());
    std::shared_ptr<const model::TPosItemArray> filled = model::CloneOf(*params::GetCacheFilterPosItems());
    std::thread fill([&] { PrepareItemLookups(filled); });
    fill.join();
    const int builds = BarcodeIndexBuilds();
    const int codeBuilds = CodeIndexBuilds();
    const auto before = TakeItemLookupsHere(filled);
    ASSERT_TRUE(before);
    EXPECT_EQ(BarcodeIndexBuilds(), builds) << "the screen thread built the fill's look-ups again";
    EXPECT_EQ(CodeIndexBuilds(), codeBuilds);
    PrepareItemLookups(filled);
    EXPECT_EQ(BarcodeIndexBuilds(), builds);
}

// The screen opened while the item cache fills has an empty list: it builds no look-ups over it,
// so the look-ups of the list before are not let go on the screen thread (the fill's hand-over
// lets them go off it), and the next list's are built once it is in.
TEST_F(InputBoxTest, AnEmptyListBuildsNoLookUpsOfItsOwn)
{
    Barcoded(8, "6908");
    PutCatalogue();
    PrepareItemLookups(params::GetCacheFilterPosItems());
    const int builds = BarcodeIndexBuilds();
    const int codeBuilds = CodeIndexBuilds();
    PrepareItemLookups(std::make_shared<const model::TPosItemArray>());
    EXPECT_EQ(BarcodeIndexBuilds(), builds);
    EXPECT_EQ(CodeIndexBuilds(), codeBuilds);
}

} // namespace
} // namespace sale::testing
