// The reason lists over the real named cache: each list under its key from its loader, and the
// enabled views sharing the cached records.
#include "params/retail/ReasonLists.h"

#include "SourceFakes.h"
#include "config/TenantLists.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/SessionState.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace params {
namespace {

//! Serves the lists a test stores per loader name and counts the loads.
class FakeReasons final : public services::TLocalRetailParamServiceBase
{
public:
    std::unique_ptr<model::TPosReasonArray> LoadReturnPosReason(const std::string &b) override
    {
        return Serve("退货", b);
    }
    std::unique_ptr<model::TPosReasonArray> LoadPresentPosReason(const std::string &b) override
    {
        return Serve("赠送", b);
    }
    std::unique_ptr<model::TPosReasonArray> LoadInnerReason(const std::string &b) override
    {
        return Serve("内部", b);
    }
    std::unique_ptr<model::TPosReasonArray> LoadCardRevokePosReason(const std::string &b) override
    {
        return Serve("退卡", b);
    }
    std::unique_ptr<model::TPosReasonArray> LoadPosMemoPosReason(const std::string &b) override
    {
        return Serve("备注", b);
    }

    std::unique_ptr<model::TPosReasonArray> Serve(const std::string &loader, const std::string &b)
    {
        // The count goes up before the look-up, so a request for a list nobody stored is counted
        // too. The second test needs this to see two loads of "赠送" although nothing is there.
        ++Loads[loader];
        LastBook = b;
        auto it = Stored.find(loader);
        if (it == Stored.end())
            return nullptr;
        // The caller gets a clone to own, so Stored stays as the test set it and can be served
        // again. Clone's result has to be released and cast back to the list type; the cast holds
        // because the source is itself a TPosReasonArray.
        return std::unique_ptr<model::TPosReasonArray>(
            static_cast<model::TPosReasonArray *>(it->second.Clone().release()));
    }

    // Adds to the list under that loader name and creates it on first use. A second call for the
    // same name appends to the earlier reasons instead of replacing them.
    void Store(const std::string &loader, std::vector<std::pair<std::string, bool>> reasons)
    {
        model::TPosReasonArray &list = Stored[loader];
        for (auto &[name, enabled] : reasons) {
            model::TPosReason *r = list.Add();
            r->ReasonName = name;
            r->Enable = enabled;
        }
    }

    std::map<std::string, model::TPosReasonArray> Stored;
    std::map<std::string, int> Loads;
    std::string LastBook;
};

class ReasonListsTest : public ::testing::Test
{
protected:
    ReasonListsTest() { state.Book = "1234"; }

    testsupport::TestHost host;
    testing::TRetailSources<FakeReasons> sources;
    config::TTenantLists lists;
    // The order of the members matters: state is built from host, sources and lists, and scoped
    // from state, so each is declared before what uses it and destroyed after it.
    TSessionState state{host, host, sources, lists};
    TScopedSession scoped{state};
};

TEST_F(ReasonListsTest, EachListIsLoadedOnceUnderItsKeyFromItsLoader)
{
    const std::vector<std::tuple<const char *,
                                 std::string,
                                 std::function<std::shared_ptr<const model::TPosReasonArray>()>>>
        cases = {{cachekey::ReturnReasons, "退货", GetReturnReasons},
                 {cachekey::PresentReasons, "赠送", GetPresentReasons},
                 {cachekey::InnerOrderReasons, "内部", GetInnerOrderReasons},
                 {cachekey::CardRevokeReasons, "退卡", GetCardRevokeReasons},
                 {cachekey::QuickMemos, "备注", GetQuickMemos}};
    for (const auto &[key, loader, get] : cases) {
        SCOPED_TRACE(loader);
        // The reason is named after its loader, such as "退货一". A getter wired to the wrong loader
        // would therefore return null or a list with another name.
        sources.Retail.Store(loader, {{loader + "一", true}});
        const auto first = get();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetItems(0)->ReasonName, loader + "一");
        // The same pointer and a load count of one together show that the second call was answered
        // from the cache.
        EXPECT_EQ(get().get(), first.get());
        EXPECT_EQ(sources.Retail.Loads[loader], 1);
        EXPECT_EQ(sources.Retail.LastBook, "1234");
        EXPECT_NE(host.GetCache(key), nullptr);
    }
}

TEST_F(ReasonListsTest, EnabledViewsShareTheCachedRecordsAndAMissingListIsEmpty)
{
    sources.Retail.Store("退货", {{"质量", true}, {"停用", false}, {"尺码", true}});
    const TReasonView view = GetEnabledReturnReasons();
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0]->ReasonName, "质量");
    EXPECT_EQ(view[1]->ReasonName, "尺码");
    const auto cached = GetReturnReasons();
    // The view skips the disabled record at index 1, so its second entry is the cached list's
    // third, at index 2. Equal pointers rule out a copy.
    EXPECT_EQ(view[1], cached->GetItems(2)) << "the view lists the cached records themselves";

    host.RemoveCache(cachekey::ReturnReasons);
    EXPECT_EQ(view[1]->ReasonName, "尺码") << "a held view keeps its records";

    // No list at all: none is cached, the enabled views are empty and ask again each time.
    EXPECT_EQ(GetPresentReasons(), nullptr);
    // This call loads "赠送" a second time after GetPresentReasons above, because a null result
    // leaves nothing in the cache. That gives the count of 2 below.
    EXPECT_TRUE(GetEnabledPresentReasons().empty());
    EXPECT_TRUE(GetEnabledCardRevokeReasons().empty());
    EXPECT_EQ(host.GetCache(cachekey::PresentReasons), nullptr);
    EXPECT_EQ(sources.Retail.Loads["赠送"], 2);

    // The list can still appear at this point because the earlier miss was not cached. It then
    // holds one record while its enabled view stays empty.
    sources.Retail.Store("退卡", {{"损坏", false}});
    EXPECT_TRUE(GetEnabledCardRevokeReasons().empty()) << "only disabled reasons";
    EXPECT_EQ(GetCardRevokeReasons()->Count(), 1);
}

TEST_F(ReasonListsTest, TheLabelChoosesTheListByItsWholeText)
{
    sources.Retail.Store("退货", {{"质量", true}});
    sources.Retail.Store("退卡", {{"停用", false}, {"损坏", true}, {"遗失", true}});
    sources.Retail.Store("赠送", {{"老客户", true}});
    // Two labels have a list of their own and every other text tried here ends at the "赠送" list,
    // the empty one included. Names keep their stored order without the disabled ones: the three
    // card reasons give "损坏" and "遗失".
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"前台退货原因", {"质量"}},
        {"前台退卡原因", {"损坏", "遗失"}},
        {"前台赠送原因", {"老客户"}},
        {"前台退货原因 ", {"老客户"}}, // one trailing blank is another label
        {"", {"老客户"}},
    };
    for (const auto &[label, names] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(ReasonNamesForLabel(label), names);
    }
}

} // namespace
} // namespace params
