// The cached getters over the real named cache, with sources that count their calls.
#include "params/cache/ParamCacheKeys.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include "config/TenantLists.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace params {
namespace {

// Loads from fields the test sets and counts every call, including those that find nothing or
// throw. Records are cloned on the way out, so a cached one is never the test's own object.
class FakeRetailParams final : public services::TLocalRetailParamServiceBase
{
public:
    std::unique_ptr<model::TPosSaleParam> LoadPosSaleParam(const std::string &book) override
    {
        ++SaleLoads;
        LastBook = book;
        // No record is a normal answer and not an error; the getter is then expected to supply a
        // default.
        if (!Sale)
            return nullptr;
        return std::unique_ptr<model::TPosSaleParam>(
            static_cast<model::TPosSaleParam *>(Sale->Clone().release()));
    }
    std::unique_ptr<model::TPosPaymentTypeParamArray>
    LoadPosPaymentTypeParam(const std::string &) override
    {
        ++PaymentLoads;
        if (!PaymentError.empty())
            throw std::runtime_error(PaymentError);
        return std::unique_ptr<model::TPosPaymentTypeParamArray>(
            static_cast<model::TPosPaymentTypeParamArray *>(Payments.Clone().release()));
    }
    std::unique_ptr<model::TTicketParamArray> LoadTicketParam(const std::string &) override
    {
        ++TicketLoads;
        if (!TicketError.empty())
            throw std::runtime_error(TicketError);
        // A successful load gives an empty list: the tests only tell a list from null.
        return std::make_unique<model::TTicketParamArray>();
    }

    std::unique_ptr<model::TPosSaleParam> Sale;
    model::TPosPaymentTypeParamArray Payments;
    std::string PaymentError;
    std::string TicketError;
    std::string LastBook;
    // Atomic because eight threads may load at once in one test; the other counters are used from
    // a single thread.
    std::atomic<int> SaleLoads{0};
    int PaymentLoads = 0;
    int TicketLoads = 0;
};

class RecordingStoreMatrices final : public services::TLocalStoreMatrixServiceBase
{
public:
    // Returns one empty row for any branch and notes the request as book/branch, for example
    // 1234/5, so a test checks both the arguments and the number of requests.
    std::unique_ptr<model::TStoreMatrixArray> FindBranchArray(const std::string &book,
                                                              std::int32_t branch) override
    {
        Asked.push_back(book + "/" + std::to_string(branch));
        auto list = std::make_unique<model::TStoreMatrixArray>();
        list->Add();
        return list;
    }
    std::vector<std::string> Asked;
};

class FakeSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override
    {
        // This shared_ptr points at the member but owns nothing, so the last holder deletes
        // nothing. FakeSources must therefore outlive everyone who keeps the pointer.
        return {std::shared_ptr<void>(), &Retail};
    }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override
    {
        return {std::shared_ptr<void>(), &Matrices};
    }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }

    FakeRetailParams Retail;
    RecordingStoreMatrices Matrices;
};

// The list owns the returned record. Sequence 0 stands for a tender without a number of its own,
// as most of the tests need it.
model::TPosPaymentTypeParam *AddTender(model::TPosPaymentTypeParamArray &list,
                                       const std::string &name,
                                       const std::string &code,
                                       int sequence = 0)
{
    model::TPosPaymentTypeParam *t = list.Add();
    t->PaymentTypeName = name;
    t->PaymentTypeCode = code;
    t->PaymentTypeSequence = sequence;
    return t;
}

class ParamGettersTest : public ::testing::Test
{
protected:
    ParamGettersTest()
    {
        // Runs after scoped has made state the current session; the getters read the book and
        // branch at call time, so setting them here is early enough.
        state.Book = "1234";
        state.Branch = 5;
    }

    // The order of these members matters. state refers to host, sources and lists, and scoped
    // refers to state; destruction runs backwards, so the session ends before anything it uses is
    // gone.
    testsupport::TestHost host;
    FakeSources sources;
    config::TTenantLists lists;
    TSessionState state{host, host, sources, lists};
    TScopedSession scoped{state};
};

TEST_F(ParamGettersTest, SingleObjectGetterLoadsOnceAndDefaultsWithoutCaching)
{
    // Nothing stored: a new default on every call, the source asked every time, no key.
    const auto first = GetPosSaleParam();
    const auto second = GetPosSaleParam();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(sources.Retail.SaleLoads, 2);
    EXPECT_EQ(host.GetCache(cachekey::PosSaleParam), nullptr);

    // Stored: loaded once, the same object afterwards, kept valid across a Remove.
    sources.Retail.Sale = std::make_unique<model::TPosSaleParam>();
    // With these two values payment amounts are rounded half up to one decimal, which the last
    // checks rely on.
    sources.Retail.Sale->RoundType = "四舍五入";
    sources.Retail.Sale->RoundTo = "角";
    const auto stored = GetPosSaleParam();
    EXPECT_EQ(GetPosSaleParam().get(), stored.get());
    // Two loads found nothing, one found the record, and the repeated call came from the cache:
    // three in all.
    EXPECT_EQ(sources.Retail.SaleLoads, 3);
    EXPECT_EQ(sources.Retail.LastBook, "1234");

    host.RemoveCache(cachekey::PosSaleParam);
    EXPECT_EQ(stored->RoundTo, "角") << "a holder keeps its record after the entry is removed";
    // The removed entry is loaded anew. stored still holds the old record, so the two addresses
    // can't coincide.
    EXPECT_NE(GetPosSaleParam().get(), stored.get());
    EXPECT_EQ(sources.Retail.SaleLoads, 4);

    // The rounding of the payment screens reads these sale parameters.
    EXPECT_DOUBLE_EQ(RoundPaymentMoney(true, 12.345), 12.35);
    // With true, the amount goes to two decimals, half away from zero on both sides, although
    // RoundTo says 角.
    EXPECT_DOUBLE_EQ(RoundPaymentMoney(true, -12.345), -12.35);
    // With false, the stored rounding applies: 12.36 becomes 12.4.
    EXPECT_NEAR(RoundPaymentMoney(false, 12.36), 12.4, 1e-9);
    // The remainder is the amount less its rounded value, 12.36 - 12.4 = -0.04, so it is negative
    // when the customer pays more.
    EXPECT_NEAR(PaymentRoundingRemainder(false, 12.36), -0.04, 1e-9);
}

TEST_F(ParamGettersTest, TwoThreadsMissingOneKeyLoadItOnce)
{
    // A stored record is needed here: a missing one is not cached, and each thread would then load
    // for itself.
    sources.Retail.Sale = std::make_unique<model::TPosSaleParam>();
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // An exception leaving a thread function ends the whole program, so it is counted here
            // and checked after the joins.
            try {
                GetPosSaleParam();
            } catch (...) {
                ++failures;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures, 0) << "no Duplicated name";
    // One load for eight callers means that threads missing the key wait for the first loader and
    // then take its entry.
    EXPECT_EQ(sources.Retail.SaleLoads, 1);
}

TEST_F(ParamGettersTest, CatchingGettersAndComposedKeys)
{
    sources.Retail.TicketError = "坏文档";
    // On a failed load this getter swallows the error and returns null, while the payment types
    // getter below returns an empty list, so callers need a null check only for this one.
    EXPECT_EQ(GetTicketParams(), nullptr);
    EXPECT_EQ(GetTicketParams(), nullptr);
    EXPECT_EQ(sources.Retail.TicketLoads, 2) << "a failed load caches nothing";
    sources.Retail.TicketError.clear();
    EXPECT_NE(GetTicketParams(), nullptr);

    sources.Retail.PaymentError = "断线";
    const auto none = GetPosPaymentTypeParams();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
    // The empty list is for this caller alone. With no entry cached, the next call asks the source
    // again.
    EXPECT_EQ(host.GetCache(cachekey::PosPaymentTypeParams), nullptr);

    // Asks the cache only and loads nothing: it is false before the first get, and Asked ends with
    // a single request.
    EXPECT_FALSE(HasBranchStoreMatrices("1234", 5));
    const auto matrices = GetBranchStoreMatrices("1234", 5);
    EXPECT_TRUE(HasBranchStoreMatrices("1234", 5));
    // The key is the prefix followed by book and branch without a separator: 1234 and 5 give
    // 12345.
    EXPECT_NE(host.GetCache("STORE_MATRIX_12345"), nullptr);
    EXPECT_EQ(GetBranchStoreMatrices("1234", 5).get(), matrices.get());
    EXPECT_EQ(sources.Matrices.Asked, std::vector<std::string>{"1234/5"});

    // Keys that differ in letter case name one entry.
    host.AddCache("POS_MACHINE", std::make_unique<model::TStoreMatrixArray>(), -1, -1);
    EXPECT_NE(host.GetCache("pos_machine"), nullptr);
}

// Writes each tender as name:code:sequence, so one comparison covers the order, the kept codes and
// the assigned numbers.
std::vector<std::string> Names(const model::TPosPaymentTypeParamArray &list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]->PaymentTypeName + ":" + list[i]->PaymentTypeCode + ":" +
                      std::to_string(list[i]->PaymentTypeSequence));
    return out;
}

TEST(PaymentTypeArrangement, BuiltinsFirstThenOthersInCodeOrder)
{
    // The seven built-in tenders are filled in with their default codes. 微信支付 follows with its own
    // code 9 but gets sequence 8, its place in the list.
    model::TPosPaymentTypeParamArray onlyWechat;
    AddTender(onlyWechat, "微信支付", "9");
    EXPECT_EQ(Names(*ArrangePaymentTypes(onlyWechat)),
              (std::vector<std::string>{"现金:1:1", "银联卡:2:2", "储值卡:3:3", "签单:4:4",
                                        "零钱包:5:5", "积分消费:6:6", "支付宝:7:7",
                                        "微信支付:9:8"}));

    model::TPosPaymentTypeParamArray mixed;
    // This stored 现金 takes the place of the built-in one: its code 20 stays, while its sequence 12
    // is replaced by 1.
    AddTender(mixed, "现金", "20", 12);
    AddTender(mixed, "礼品卡", "30");
    AddTender(mixed, "大众闪惠", "12");
    AddTender(mixed, "云闪付", "11");
    AddTender(mixed, "现金", "21");
    const auto arranged = ArrangePaymentTypes(mixed);
    const auto names = Names(*arranged);
    EXPECT_EQ(names.front(), "现金:20:1");
    // Skips the seven built-ins. 云闪付 comes before 大众闪惠 because code 11 is below 12, although it
    // was added later.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 7, names.end()),
              (std::vector<std::string>{"云闪付:11:8", "大众闪惠:12:9"}))
        << "礼品卡 and a second 现金 are not listed";
    // Arranging writes into the list it is given: this record went in with 12. A caller who needs
    // the old numbers must keep them.
    EXPECT_EQ(mixed[0]->PaymentTypeSequence, 1) << "the loaded record carries its number";

    model::TPosPaymentTypeParamArray sorted;
    AddTender(sorted, "微信支付", "9", 2);
    // One record with this flag switches the whole list to its own sequence numbers, and no
    // built-in tenders are added.
    AddTender(sorted, "银联卡", "2", 1)->EnableSortSequence = true;
    EXPECT_EQ(Names(*ArrangePaymentTypes(sorted)),
              (std::vector<std::string>{"银联卡:2:1", "微信支付:9:2"}));
}

TEST_F(ParamGettersTest, TenderRulesByBranchPosTypeAndPurpose)
{
    model::TPosPaymentTypeParam tender;
    // An empty list of types means no restriction, like ALL. Otherwise POS has to be among the
    // names, so APP alone fails.
    for (const auto &[types, passes] : std::vector<std::pair<std::string, bool>>{
             {"APP", false}, {"POS,APP", true}, {"ALL", true}, {"", true}})
    {
        tender.SupportPosTypes = types;
        EXPECT_EQ(PaymentTypeSupportsPos(tender), passes) << types;
    }

    // Branch 2 is in both lists and exclusion wins; branch 5 fails because it is in neither and
    // the applied list isn't empty.
    auto applied = std::make_unique<model::TAppliedBranchArray>();
    applied->Add()->AppliedBranchNum = 1;
    applied->Add()->AppliedBranchNum = 2;
    tender.SetAppliedBranchs(std::move(applied));
    auto excluded = std::make_unique<model::TAppliedBranchArray>();
    excluded->Add()->AppliedBranchNum = 2;
    tender.SetExcludeBranchs(std::move(excluded));
    for (const auto &[branch, applies] :
         std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {5, false}}) {
        // The branch is not an argument: the check takes it from the session, so it follows this
        // assignment.
        state.Branch = branch;
        EXPECT_EQ(PaymentTypeAppliesToBranch(tender), applies) << branch;
    }

    // The configured list (arranged from the stored 现金 only) against a given list.
    state.Branch = 1;
    // Stored before the first lookup, so the configured list is arranged with this record in it.
    AddTender(sources.Retail.Payments, "现金", "1");
    model::TPosPaymentTypeParamArray given;
    AddTender(given, "银联卡", "2")->POSPaymentType = true;
    EXPECT_EQ(FindPaymentTypeParam("现金")->PaymentTypeSequence, 1);
    EXPECT_FALSE(IsPaymentTypeUsable(given, "未知", 0)) << "a name in neither list, given list full";
    // The same unknown name passes when the given list is empty: only a list with entries can rule
    // a name out.
    EXPECT_TRUE(IsPaymentTypeUsable(model::TPosPaymentTypeParamArray(), "未知", 0));
    // For purpose 1 this flag decides; POSPaymentType is still true and doesn't help.
    given[0]->POSOrderPaymentType = false;
    EXPECT_FALSE(IsPaymentTypeUsable(given, "银联卡", 1));
    given[0]->POSOrderPaymentType = true;
    EXPECT_TRUE(IsPaymentTypeUsable(given, "银联卡", 1));
}

TEST(PaymentRounding, ToFenAndToWholeAreSymmetricWhereTheyShouldBe)
{
    EXPECT_DOUBLE_EQ(RoundMoneyToFen(-2.345), -2.35);
    EXPECT_DOUBLE_EQ(RoundMoneyToFen(2.345), 2.35);
    EXPECT_DOUBLE_EQ(RoundToWhole(2.5), 3);
    // Halves go up here, not away from zero, so 2.5 gives 3 but -2.5 gives -2. The rounding to two
    // decimals above treats both signs alike.
    EXPECT_DOUBLE_EQ(RoundToWhole(-2.5), -2);
}

TEST(SessionStateTest, ScopedSessionGivesUserShiftPracticeAndMemos)
{
    testsupport::TestHost host;
    FakeSources sources;
    config::TTenantLists lists;
    TSessionState state(host, host, sources, lists);
    auto user = std::make_shared<model::TAppUser>();
    user->AppUserCode = "0001";
    state.User = user;
    auto shift = std::make_shared<model::TShiftTable>();
    shift->ShiftTableNum = 3;
    state.Shift = shift;
    state.Practice = true;
    // A fixed clock half a day past 46000, so the check on Today shows that the time of day is
    // dropped.
    state.Clock = [] { return core::TDateTime(46000.5); };

    // Building the state does not make it the current session; only TScopedSession does, and only
    // for its lifetime.
    EXPECT_FALSE(HasSession());
    {
        TScopedSession scoped(state);
        ISessionState &s = Session();
        EXPECT_EQ(s.ActiveUser()->AppUserCode, "0001");
        EXPECT_EQ(s.ActiveShift()->ShiftTableNum, 3);
        EXPECT_TRUE(s.PracticeMode());
        EXPECT_FALSE(s.HasPrivilege("前台销售", "查询")) << "no rights checker, no right";
        EXPECT_EQ(s.PosSystemType(), "零食");
        EXPECT_DOUBLE_EQ(s.Today().Value(), 46000);
        EXPECT_EQ(s.Memos().BranchCloseTimeText(), "0000");
        // Written through the session and read back through state, which shows that both give the
        // same memos object.
        s.Memos().SetBranchCloseTimeText("2130");
        EXPECT_EQ(state.Memos().BranchCloseTimeText(), "2130");
    }
    EXPECT_FALSE(HasSession());
    // Outside a scope Session() throws, so code that may run without a session has to ask
    // HasSession() first.
    EXPECT_THROW(Session(), std::exception);
}

// The heartbeat's report and the login write on the user-interface thread while background jobs
// read on theirs: one writer swapping users, shifts and the online state, four readers that
// must always see a whole user and a whole shift (run it under ThreadSanitizer to see the
// online state's accesses too).
TEST(SessionStateTest, FourReadersNeverSeeATornUserShiftOrOnlineState)
{
    testsupport::TestHost host;
    FakeSources sources;
    config::TTenantLists lists;
    TSessionState state(host, host, sources, lists);
    // The records are finished before any thread starts and are never changed again; the writer
    // only swaps which one the state points to.
    std::vector<std::shared_ptr<const model::TAppUser>> users;
    std::vector<std::shared_ptr<const model::TShiftTable>> shifts;
    for (int i = 1; i <= 2; ++i) {
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserNum = i;
        // The code repeats the digit of the number 40 times, so number and text agree only within
        // one whole record. The length also exceeds the short-string buffer of the common standard
        // libraries.
        user->AppUserCode = std::string(40, char('0' + i));
        users.push_back(user);
        auto shift = std::make_shared<model::TShiftTable>();
        shift->ShiftTableNum = i;
        shift->ShiftTableBizday = std::string(40, char('a' + i));
        shifts.push_back(shift);
    }
    state.User = users[0];
    state.Shift = shifts[0];
    // The readers go through the const interface, as background jobs would; no scoped session is
    // needed.
    const ISessionState &session = state;

    constexpr int kSwaps = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            while (!done.load()) {
                // Each reader holds its own shared_ptr for the check, so the record stays alive
                // even if the writer swaps it out meanwhile.
                const auto user = session.ActiveUser();
                const auto shift = session.ActiveShift();
                if (!user || user->AppUserCode != std::string(40, char('0' + user->AppUserNum)))
                    torn.fetch_add(1);
                if (!shift || shift->ShiftTableBizday != std::string(40, char('a' + shift->ShiftTableNum)))
                    torn.fetch_add(1);
                session.IsOnline();
                reads.fetch_add(1);
            }
        });
    for (int i = 0; i < kSwaps; ++i) {
        // The index for the shift is one ahead of the user's, so user 1 goes with shift 2. The
        // readers check each record on its own and never the pair.
        state.User = users[i % 2];
        state.Shift = shifts[(i + 1) % 2];
        state.Online = i % 3 != 0;
    }
    // the readers run on until each has read at least once after the last swap
    const long after = reads.load();
    while (reads.load() < after + 4)
        std::this_thread::yield();
    // Must come before the joins, since the readers leave their loops only when they see it.
    done = true;
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    // The last pass has i = 19999: users[1] is user 2, shifts[0] is shift 1, and 19999 % 3 is 1,
    // so the state ends online.
    EXPECT_EQ(session.ActiveUser()->AppUserNum, users[(kSwaps - 1) % 2]->AppUserNum);
    EXPECT_EQ(session.ActiveShift()->ShiftTableNum, shifts[kSwaps % 2]->ShiftTableNum);
    EXPECT_EQ(session.IsOnline(), (kSwaps - 1) % 3 != 0);
}

} // namespace
} // namespace params
