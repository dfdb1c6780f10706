// The master-data, promotion and document getters over the real named cache, with services that
// count their calls and note the book and branch they were asked for.
#include "AllocatedBytes.h"
#include "SourceFakes.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace params {
namespace {

//! Notes "book/branch" (or "book") per call and answers one default element.
struct TCalls
{
    // One entry per call, in call order. Tests compare its size before and after a getter to tell
    // a load from a cache hit, and read the last entry for the book and branch asked.
    std::vector<std::string> Asked;
    // While this is not empty, Answer throws it as a std::runtime_error instead of returning a
    // list. Clearing it makes the service work again.
    std::string Error;

    // The element type comes from the caller, so one recorder serves services with different list
    // types. The returned list holds exactly one default element.
    template <class TArray>
    std::unique_ptr<TArray> Answer(const std::string &what)
    {
        // The call is noted before the error check, so a failing call counts too. The error test
        // relies on this when it expects two calls: the failed one and the retry.
        Asked.push_back(what);
        if (!Error.empty())
            throw std::runtime_error(Error);
        auto list = std::make_unique<TArray>();
        list->Add();
        return list;
    }
};

// Must match the expected texts in the tests: book "1234" and branch 5 give "1234/5". A service
// that takes no branch records the bare book instead.
inline std::string At(const std::string &book, int branch)
{
    return book + "/" + std::to_string(branch);
}

// The promotion and policy services share one FindValidPolicy signature and differ only in their
// base class and list type, so a single template stands in for them. Each instance has its own
// record, which keeps the counts of one promotion kind apart from another's.
template <class Base, class TArray>
class FakePolicies final : public Base
{
public:
    std::unique_ptr<TArray> FindValidPolicy(const std::string &book, std::int32_t branch) override
    {
        return Calls.Answer<TArray>(At(book, branch));
    }
    TCalls Calls;
};

class FakeItems final : public services::TLocalPOSItemServiceBase
{
public:
    std::unique_ptr<model::TPosItemMatrixArray> FindPosItemMatrix(const std::string &b) override
    {
        return Matrices.Answer<model::TPosItemMatrixArray>(b);
    }
    std::unique_ptr<model::TLimitPolicyBarcodeArray>
    FindLimitPolicyBarcode(const std::string &b) override
    {
        return Barcodes.Answer<model::TLimitPolicyBarcodeArray>(b);
    }
    // Two records, because the matrix and barcode lists are loaded separately and each load must
    // be counted on its own.
    TCalls Matrices, Barcodes;
};

class FakeCategories final : public services::TLocalPOSItemCategoryServiceBase
{
public:
    std::unique_ptr<model::TPosItemCategoryArray> Load(const std::string &b) override
    {
        return Calls.Answer<model::TPosItemCategoryArray>(b);
    }
    TCalls Calls;
};

class FakeMachines final : public services::TLocalPosMachineServiceBase
{
public:
    std::unique_ptr<model::TPosMachineArray> FindMachineByBranch(const std::string &b,
                                                                 std::int32_t n) override
    {
        return Calls.Answer<model::TPosMachineArray>(At(b, n));
    }
    TCalls Calls;
};

class FakeStorehouses final : public services::TLocalStoreHouseServiceBase
{
public:
    std::unique_ptr<model::TStorehouseArray> FindAllStorehouse(const std::string &b) override
    {
        // Answer runs even when prepared rows will replace its list, because it notes the call and
        // raises a set error.
        auto list = Houses.Answer<model::TStorehouseArray>(b);
        // The prepared rows are cloned, not moved out, so a second load gets the same rows again
        // and changes to a loaded list do not reach the fixture's data.
        return HouseRows ? model::CloneOf(*HouseRows) : std::move(list);
    }
    std::unique_ptr<model::TBranchStorehouseArray>
    FindAllBranchStorehouse(const std::string &b) override
    {
        auto list = Links.Answer<model::TBranchStorehouseArray>(b);
        return LinkRows ? model::CloneOf(*LinkRows) : std::move(list);
    }
    TCalls Houses, Links;
    //! The rows answered instead of one default element, when set.
    std::unique_ptr<model::TStorehouseArray> HouseRows;
    // Independent of HouseRows: with only one of the two set, the other call still answers its
    // single default element.
    std::unique_ptr<model::TBranchStorehouseArray> LinkRows;
};

class FakeSaleModes final : public services::TLocalSaleModeServiceBase
{
public:
    std::unique_ptr<model::TSaleModeArray> FindSaleModes(const std::string &b) override
    {
        return Calls.Answer<model::TSaleModeArray>(b);
    }
    TCalls Calls;
};

class FakeStoreMatrices final : public services::TLocalStoreMatrixServiceBase
{
public:
    std::unique_ptr<model::TBranchItemGradeArray> FindBranchItemGrades(const std::string &b,
                                                                       std::int32_t n) override
    {
        return Grades.Answer<model::TBranchItemGradeArray>(At(b, n));
    }
    std::unique_ptr<model::TStoreMatrixArray> FindBranchArray(const std::string &b,
                                                              std::int32_t n) override
    {
        // Notes the call directly instead of through Answer, because the result is a copy of
        // Stored. An error text set on Attributes would therefore have no effect here.
        Attributes.Asked.push_back(At(b, n));
        // Clone hands back an owner of a base type. Releasing it and casting down passes the
        // ownership on to the typed pointer, so the copy is freed once.
        return std::unique_ptr<model::TStoreMatrixArray>(
            static_cast<model::TStoreMatrixArray *>(Stored.Clone().release()));
    }
    TCalls Grades, Attributes;
    // The branch's rows as the service would serve them. Each load gets a clone, so a change made
    // here shows up only after the cached list is removed and loaded again.
    model::TStoreMatrixArray Stored;
};

class FakeRetailDocuments final : public services::TLocalRetailParamServiceBase
{
public:
    std::unique_ptr<model::TPosItemParam> LoadPosItemParam(const std::string &b) override
    {
        return Single<model::TPosItemParam>(b);
    }
    std::unique_ptr<model::TChainDeliveryParam>
    LoadChainDeliveryParam(const std::string &b) override
    {
        return Single<model::TChainDeliveryParam>(b);
    }
    std::unique_ptr<model::TPosClientParam> LoadPosClientParam(const std::string &b) override
    {
        return Single<model::TPosClientParam>(b);
    }
    std::unique_ptr<model::TFeeItemArray> LoadFeeItemList(const std::string &b) override
    {
        return Lists.Answer<model::TFeeItemArray>(b);
    }
    std::unique_ptr<model::TObjectMapArray> LoadUserGroupParam(const std::string &b) override
    {
        return Lists.Answer<model::TObjectMapArray>(b);
    }
    std::unique_ptr<model::TPointRuleArray> LoadPointRuleParam(const std::string &b) override
    {
        return Lists.Answer<model::TPointRuleArray>(b);
    }

    // Shared by the three single-document loads. A null result stands for a book with no stored
    // document, and the call is noted in either case.
    template <class T>
    std::unique_ptr<T> Single(const std::string &book)
    {
        Documents.Asked.push_back(book);
        if (!Stored)
            return nullptr;
        return std::make_unique<T>();
    }

    // One switch for all three documents, off at the start, so a test that loops over them must
    // set it again for each.
    bool Stored = false;
    // Each record is shared by three loads: Documents by the single documents, Lists by the fee
    // items, user groups and point rules. Tests must therefore count relative to an earlier size,
    // not from zero.
    TCalls Documents, Lists;
};

using testing::Lend;

// The fakes are plain members, and what the accessors lend refers to them. Tests can so read the
// calls and change the answers through this object, which has to outlive the session using it.
class FakeListSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override
    {
        return Lend(Retail);
    }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override
    {
        return Lend(Matrices);
    }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override
    {
        return Lend(Machines);
    }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override
    {
        return Lend(Houses);
    }
    std::shared_ptr<services::IPOSItemService> PosItemService() override { return Lend(Items); }
    std::shared_ptr<services::IPOSItemCategoryService> PosItemCategoryService() override
    {
        return Lend(Categories);
    }
    std::shared_ptr<services::ISaleModeService> SaleModeService() override
    {
        return Lend(SaleModes);
    }
    std::shared_ptr<services::IPolicyPromotionQuantityService>
    PolicyPromotionQuantityService() override
    {
        return Lend(Quantity);
    }
    std::shared_ptr<services::IPolicyPromotionMoneyService> PolicyPromotionMoneyService() override
    {
        return Lend(Money);
    }
    std::shared_ptr<services::IPolicyPresentService> PolicyPresentService() override
    {
        return Lend(Present);
    }
    std::shared_ptr<services::IPolicyPackageService> PolicyPackageService() override
    {
        return Lend(Package);
    }
    std::shared_ptr<services::IPointPolicyService> PointPolicyService() override
    {
        return Lend(PointPolicy);
    }
    std::shared_ptr<services::IDiscountCodeService> DiscountCodeService() override
    {
        return Lend(DiscountCode);
    }
    std::shared_ptr<services::IPolicyDiscountService> PolicyDiscountService() override
    {
        return Lend(Discount);
    }
    std::shared_ptr<services::IPolicyTimeslotService> PolicyTimeslotService() override
    {
        return Lend(Timeslot);
    }
    std::shared_ptr<services::IPointOrderService> PointOrderService() override
    {
        return Lend(PointOrder);
    }

    FakeRetailDocuments Retail;
    FakeStoreMatrices Matrices;
    FakeMachines Machines;
    FakeStorehouses Houses;
    FakeItems Items;
    FakeCategories Categories;
    FakeSaleModes SaleModes;
    FakePolicies<services::TLocalPolicyQuantityServiceBase, model::TPolicyPromotionQuantityArray>
        Quantity;
    FakePolicies<services::TLocalPolicyMoneyServiceBase, model::TPolicyPromotionMoneyArray> Money;
    FakePolicies<services::TLocalPolicyPresentServiceBase, model::TPolicyPresentArray> Present;
    FakePolicies<services::TLocalPolicyPackageServiceBase, model::TPolicyPackageArray> Package;
    FakePolicies<services::TLocalPointPolicyServiceBase, model::TPointPolicyArray> PointPolicy;
    FakePolicies<services::TLocalDiscountCodeServiceBase, model::TDiscountCodeArray> DiscountCode;
    FakePolicies<services::TLocalPolicyDiscountServiceBase, model::TPolicyDiscountArray> Discount;
    FakePolicies<services::TLocalPolicyTimeslotServiceBase, model::TPolicyTimeslotArray> Timeslot;
    FakePolicies<services::TLocalPointOrderServiceBase, model::TPointOrderArray> PointOrder;
};

//! The information lines a getter writes.
class RecordingLog final : public services::ILogContext
{
public:
    void LogFatal(std::string_view) override {}
    // Errors go into the same list as information lines, so an unexpected error would break the
    // exact comparison of log lines in the sale-enabled test.
    void LogError(std::string_view t) override { Lines.emplace_back(t); }
    void LogWarn(std::string_view) override {}
    void LogInfo(std::string_view t) override { Lines.emplace_back(t); }
    void LogDebug(std::string_view) override {}
    void LogTrace(std::string_view) override {}
    void LogSecond(std::string_view) override {}
    std::vector<std::string> Lines;
};

class ParamListsTest : public ::testing::Test
{
protected:
    ParamListsTest()
    {
        // The member initialisers have already run, so the session is in scope before book and
        // branch are set. That works because the getters run later, in the test bodies.
        state.Book = "1234";
        state.Branch = 5;
    }

    // The declaration order matters. The session state is built from the four members above it and
    // the scope from the state, so destruction in reverse order ends the scope first and the
    // objects it depends on last.
    testsupport::TestHost host;
    RecordingLog log;
    FakeListSources sources;
    config::TTenantLists lists;
    TSessionState state{host, log, sources, lists};
    TScopedSession scoped{state};
};

// One row of the table: a cache key, the getter that fills it, the record of the service behind it
// and the text that record should receive.
struct TListCase
{
    const char *Key;
    // Returns only the address, so getters with different list types fit one table and identity
    // can be compared. The shared pointer is gone once the call returns; from then on the cache
    // keeps the list alive.
    std::function<const void *()> Get;
    // A reference, because the loop must see the record grow while the getters run. A copy would
    // stay at its initial size.
    const TCalls &Calls;
    std::string Asked;
};

TEST_F(ParamListsTest, EveryListLoadsOnceUnderItsKeyWithTheTillsBookAndBranch)
{
    auto &s = sources;
    // clang-format off
    const std::vector<TListCase> cases = {
        {cachekey::PosItemCategories, [] { return (const void *)GetPosItemCategories().get(); }, s.Categories.Calls, "1234"},
        {cachekey::PosItemMatrices, [] { return (const void *)GetPosItemMatrices().get(); }, s.Items.Matrices, "1234"},
        {cachekey::LimitPolicyBarcodes, [] { return (const void *)GetLimitPolicyBarcodes().get(); }, s.Items.Barcodes, "1234"},
        {cachekey::BranchPosMachines, [] { return (const void *)GetBranchPosMachines().get(); }, s.Machines.Calls, "1234/5"},
        {cachekey::Storehouses, [] { return (const void *)GetStorehouses().get(); }, s.Houses.Houses, "1234"},
        {cachekey::BranchStorehouseLinks, [] { return (const void *)GetBranchStorehouseLinks().get(); }, s.Houses.Links, "1234"},
        {cachekey::SaleModes, [] { return (const void *)GetSaleModes().get(); }, s.SaleModes.Calls, "1234"},
        {cachekey::QuantityPromotions, [] { return (const void *)GetQuantityPromotions().get(); }, s.Quantity.Calls, "1234/5"},
        {cachekey::MoneyPromotions, [] { return (const void *)GetMoneyPromotions().get(); }, s.Money.Calls, "1234/5"},
        {cachekey::PresentPromotions, [] { return (const void *)GetPresentPromotions().get(); }, s.Present.Calls, "1234/5"},
        {cachekey::PackagePromotions, [] { return (const void *)GetPackagePromotions().get(); }, s.Package.Calls, "1234/5"},
        {cachekey::PointPolicies, [] { return (const void *)GetPointPolicies().get(); }, s.PointPolicy.Calls, "1234/5"},
        {cachekey::DiscountCodes, [] { return (const void *)GetDiscountCodes().get(); }, s.DiscountCode.Calls, "1234/5"},
        {cachekey::PolicyDiscounts, [] { return (const void *)GetPolicyDiscounts().get(); }, s.Discount.Calls, "1234/5"},
        {cachekey::TimeslotPromotions, [] { return (const void *)GetTimeslotPromotions().get(); }, s.Timeslot.Calls, "1234/5"},
        {cachekey::PointExchangeActivities, [] { return (const void *)GetPointExchangeActivities().get(); }, s.PointOrder.Calls, "1234/5"},
        {cachekey::BranchItemGrades, [] { return (const void *)GetBranchItemGrades().get(); }, s.Matrices.Grades, "1234/5"},
        {cachekey::FeeItems, [] { return (const void *)GetFeeItems().get(); }, s.Retail.Lists, "1234"},
        {cachekey::CustomerGroupParams, [] { return (const void *)GetCustomerGroupParams().get(); }, s.Retail.Lists, "1234"},
        {cachekey::PointRules, [] { return (const void *)GetPointRules().get(); }, s.Retail.Lists, "1234"},
    };
    // clang-format on
    const auto all = cachekey::AllParamCacheKeys();
    for (const TListCase &c : cases) {
        SCOPED_TRACE(c.Key);
        // Three rows share the Lists record. Each row loads twice, so fee items leave two entries,
        // customer groups start at 2 and point rules at 4.
        const std::size_t before = c.Calls.Asked.size();
        // The key must still be empty here, which also shows that no earlier getter in the table
        // stored something under it.
        EXPECT_EQ(host.GetCache(c.Key), nullptr);
        const void *first = c.Get();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(c.Get(), first) << "the second call answers the cached list";
        // An assertion that ends the test, since the next line reads the last entry and needs at
        // least one. Two calls of the getter must have added exactly one.
        ASSERT_EQ(c.Calls.Asked.size(), before + 1);
        EXPECT_EQ(c.Calls.Asked.back(), c.Asked);
        EXPECT_NE(host.GetCache(c.Key), nullptr);
        EXPECT_NE(std::find(all.begin(), all.end(), c.Key), all.end())
            << "synchronisation removes the key after new data";

        host.RemoveCache(c.Key);
        // Checks only for a result, not for a new address: the removed list may already be freed,
        // and the allocator could give the new one the same place.
        EXPECT_NE(c.Get(), nullptr);
        EXPECT_EQ(c.Calls.Asked.size(), before + 2) << "a removed list is loaded again";
    }

    // After a reset of the whole cache every getter loads again.
    const std::size_t modes = s.SaleModes.Calls.Asked.size();
    // A cache hit, so the count taken above stays valid. Holding the old list keeps its memory in
    // use, which guarantees that the list loaded after the reset has a different address.
    const auto held = GetSaleModes();
    host.ResetCache();
    EXPECT_NE(GetSaleModes().get(), held.get());
    EXPECT_EQ(s.SaleModes.Calls.Asked.size(), modes + 1);
}

TEST_F(ParamListsTest, DocumentsDefaultUntilStoredAndErrorsPassThroughUncached)
{
    const std::vector<std::pair<const char *, std::function<const void *()>>> documents = {
        {cachekey::PosItemParam, [] { return (const void *)GetPosItemParam().get(); }},
        {cachekey::ChainDeliveryParam, [] { return (const void *)GetChainDeliveryParam().get(); }},
        {cachekey::PosClientParam, [] { return (const void *)GetPosClientParam().get(); }},
    };
    for (const auto &[key, get] : documents) {
        SCOPED_TRACE(key);
        // The previous round left the switch on, so it is turned off again before each document.
        sources.Retail.Stored = false;
        // The record is shared by the three documents and each round adds three calls, so the
        // rounds start at 0, 3 and 6.
        const std::size_t before = sources.Retail.Documents.Asked.size();
        const void *a = get();
        const void *b = get();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(sources.Retail.Documents.Asked.size(), before + 2) << "nothing stored: ask again";
        EXPECT_EQ(host.GetCache(key), nullptr);

        sources.Retail.Stored = true;
        // The third request finds a document and caches it. The call on the next line must be a
        // hit, which is why the count stops at three above the start.
        const void *stored = get();
        EXPECT_EQ(get(), stored);
        EXPECT_EQ(sources.Retail.Documents.Asked.size(), before + 3);
        EXPECT_EQ(sources.Retail.Documents.Asked.back(), "1234");
        (void)b;
    }

    // A failing service: its error reaches the caller, nothing is cached, the next call asks.
    sources.SaleModes.Calls.Error = "连接已断开";
    // The exception passes through the getter unchanged, and the empty cache entry checked next is
    // what lets the later call reach the service again.
    EXPECT_THROW(GetSaleModes(), std::runtime_error);
    EXPECT_EQ(host.GetCache(cachekey::SaleModes), nullptr);
    sources.SaleModes.Calls.Error.clear();
    EXPECT_NE(GetSaleModes(), nullptr);
    // An absolute count works here because each test has its own fixture: one failed call and one
    // successful retry.
    EXPECT_EQ(sources.SaleModes.Calls.Asked.size(), 2u);

    // Point rules of another book: that book is asked, under the same key.
    const auto rules = GetPointRules("8888");
    // Shows that the given book reached the service instead of the session's "1234". The list is
    // cached now, so the call without a book gets this same list until the key is removed.
    EXPECT_EQ(sources.Retail.Lists.Asked.back(), "8888");
    EXPECT_EQ(GetPointRules().get(), rules.get()) << "the key does not depend on the book";
}

TEST_F(ParamListsTest, SaleEnabledAttributesAreTheBranchListsRowsWithoutStoppedItems)
{
    // The odd numbers are enabled for sale, so of 11, 12, 13 and 14 only 11 and 13 should remain,
    // in their original order.
    for (int num : {11, 12, 13, 14}) {
        model::TStoreMatrix *m = sources.Matrices.Stored.Add();
        m->ItemNum = num;
        m->StoreMatrixSaleEnabled = num % 2 == 1;
    }
    const auto enabled = GetSaleEnabledStoreMatrices();
    ASSERT_NE(enabled, nullptr);
    ASSERT_EQ(enabled->Count(), 2);
    EXPECT_EQ(enabled->GetItems(0)->ItemNum, 11);
    EXPECT_EQ(enabled->GetItems(1)->ItemNum, 13);
    // The filtered list is cached under a key of its own, so a second call answers the same object
    // without filtering again.
    EXPECT_EQ(GetSaleEnabledStoreMatrices().get(), enabled.get());

    auto all = GetCacheStoreMatrix();
    ASSERT_EQ(all->Count(), 4) << "the branch's own list keeps every item";
    EXPECT_EQ(all->GetItems(0), enabled->GetItems(0)) << "the sale list holds the branch list's own rows";
    // One service call for both lists: the sale list was built from the cached branch list, and
    // the direct request afterwards found that list in the cache.
    EXPECT_EQ(sources.Matrices.Attributes.Asked, std::vector<std::string>{"1234/5"});
    // The nesting of the lines shows the path: building the sale list starts, the branch list is
    // read completely inside it, then the sale list finishes. The later cached calls add no lines.
    EXPECT_EQ(log.Lines,
              (std::vector<std::string>{"开始读取商品停售属性缓存A",
                                        "开始读取商品分店属性缓存",
                                        "完成读取商品分店属性缓存",
                                        "完成读取商品停售属性缓存A"}));

    // The branch list leaving the cache (a download replaces it) leaves the sale list whole
    // for as long as it is held: the rows it shares are kept alive with it.
    const std::weak_ptr<const model::TStoreMatrixArray> branchList = all;
    host.RemoveCache(cachekey::StoreMatrix);
    // Drops the test's own reference. With the cache entry gone as well, only the sale list can
    // still keep the branch list alive.
    all.reset();
    EXPECT_FALSE(branchList.expired()) << "the sale list keeps the rows it shares";
    EXPECT_EQ(enabled->GetItems(0)->ItemNum, 11);
    EXPECT_EQ(enabled->GetItems(1)->ItemNum, 13);

    // Without the branch list the copy is built from a fresh load.
    host.RemoveCache(cachekey::SaleEnabledStoreMatrices);
    host.RemoveCache(cachekey::StoreMatrix);
    // Index 1 is item 12. Enabling it raises the expected count from two to three, which proves
    // the rows came from a new load.
    sources.Matrices.Stored.GetItems(1)->StoreMatrixSaleEnabled = true;
    EXPECT_EQ(GetSaleEnabledStoreMatrices()->Count(), 3);

    // The copy costs in proportion to the branch's list: four times the items (every other one
    // stopped) ask the allocator for about four times the bytes, not sixteen.
    const auto copyBytes = [&](int items) {
        // Starts from an empty source, so the second measurement does not include rows of the
        // first.
        sources.Matrices.Stored.Clear();
        for (int num = 1; num <= items; ++num) {
            model::TStoreMatrix *m = sources.Matrices.Stored.Add();
            m->ItemNum = num;
            m->StoreMatrixSaleEnabled = num % 2 == 1;
        }
        host.RemoveCache(cachekey::SaleEnabledStoreMatrices);
        host.RemoveCache(cachekey::StoreMatrix);
        // Loads the branch list before the measurement starts, so the bytes counted belong to the
        // filtering and not to the load.
        const auto branchList = GetCacheStoreMatrix();
        const std::size_t before = testing::AllocatedBytesOnThisThread();
        const auto saleList = GetSaleEnabledStoreMatrices();
        const std::size_t bytes = testing::AllocatedBytesOnThisThread() - before;
        // Non-fatal checks, because the fatal assertion macros cannot be used in a function that
        // returns a value. For 2,000 items the sale list holds 1,000, and its last row is item
        // 1,999.
        EXPECT_EQ(branchList->Count(), items);
        EXPECT_EQ(saleList->Count(), items / 2);
        EXPECT_EQ(saleList->GetItems(saleList->Count() - 1)->ItemNum, items - 1);
        // Converted to a floating-point number so that the ratio below keeps its fraction.
        return static_cast<double>(bytes);
    };
    const double small = copyBytes(2000);
    const double large = copyBytes(8000);
    // Four times the items would give a ratio near 4 if the cost is linear and near 16 if it is
    // quadratic. The limit of 6 leaves room for allocation overhead and still separates the two.
    EXPECT_LT(large / small, 6.0) << small << " bytes for 2,000 items, " << large << " for 8,000";
}

TEST_F(ParamListsTest, ARowTheSourceDoesNotServeRaisesAndCachesNothing)
{
    testing::TRetailSources<services::TLocalRetailParamServiceBase> bare;
    // A second session over the same host and cache but with other sources. Its scope covers the
    // rest of the test, so the getter below asks the bare sources and not the fixture's fakes.
    TSessionState other{host, log, bare, lists};
    TScopedSession scope{other};
    // Caught by hand because the exact text matters: it has to name the source accessor that is
    // not served.
    try {
        GetMoneyPromotions();
        ADD_FAILURE() << "an unserved row is an error";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "PolicyPromotionMoneyService接口尚未实现！");
    }
    EXPECT_EQ(host.GetCache(cachekey::MoneyPromotions), nullptr);
}

TEST_F(ParamListsTest, StorehouseLookUpsKeepToActiveStorehousesAndTheBranchsLinks)
{
    auto houses = std::make_unique<model::TStorehouseArray>();
    auto house = [&](int num, bool active, bool deleted) {
        model::TStorehouse *h = houses->Add();
        h->SystemBookCode = "1234";
        h->StorehouseNum = num;
        h->StorehouseName = "仓" + std::to_string(num);
        h->StorehouseActived = active;
        h->StorehouseDelTag = deleted;
    };
    // Storehouses 1 and 2 are usable, 3 is inactive and 4 is active but deleted, so each reason
    // for leaving one out occurs once.
    house(1, true, false);
    house(2, true, false);
    house(3, false, false);
    house(4, true, true);
    auto links = std::make_unique<model::TBranchStorehouseArray>();
    // Branch 5 is linked to 2 and 3, but 3 is inactive, so it may be offered only 2. Branch 6 is
    // linked to 1, and branch 7 has no link although the tenant has some.
    for (auto [branch, num] : {std::pair{5, 2}, std::pair{5, 3}, std::pair{6, 1}}) {
        model::TBranchStorehouse *l = links->Add();
        l->SystemBookCode = "1234";
        l->BranchNum = branch;
        l->StorehouseNum = num;
    }
    sources.Houses.HouseRows = std::move(houses);
    sources.Houses.LinkRows = std::move(links);

    EXPECT_EQ(GetStorehouseName(2), "仓2");
    EXPECT_EQ(GetStorehouseName(9), "未知仓库");
    // The look-up by number also finds an inactive storehouse. Only the lists of usable
    // storehouses filter by state.
    ASSERT_NE(FindStorehouseByNum(3), nullptr);
    EXPECT_EQ(FindStorehouseByNum(9), nullptr);
    // A number that matches no storehouse gives null here and in the look-up above, while the name
    // look-up answers a fixed text, so only callers of the first two have to check for null.
    EXPECT_EQ(FindStorehouseBranch(9), nullptr);

    // Reduces a list to its numbers in list order, so the comparisons below check the order as
    // well as the content.
    auto numbers = [](const model::TStorehouseArray &list) {
        std::vector<int> nums;
        for (int i = 0; i < list.Count(); ++i)
            nums.push_back(list[i]->StorehouseNum);
        return nums;
    };
    // a branch with links: only its own active ones; without links of its own in a tenant
    // that has some: none
    EXPECT_EQ(numbers(*GetBranchStorehouses("1234", 5)), std::vector<int>{2});
    EXPECT_EQ(numbers(*GetBranchStorehouses("1234", 7)), std::vector<int>{});
    EXPECT_EQ(numbers(*GetActiveStorehouses()), (std::vector<int>{1, 2}));
    // copies: the cached list is not touched
    GetBranchStorehouses("1234", 5)->GetItems(0)->StorehouseName = "改";
    // The name look-up reads the cached list, so it would show the changed name if the branch list
    // shared its rows.
    EXPECT_EQ(GetStorehouseName(2), "仓2");
}

} // namespace
} // namespace params
