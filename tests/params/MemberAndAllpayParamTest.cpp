// The member-centre and aggregated-payment getters over the real named cache, with the card
// parameter and book resource services registered as the till's own that count their calls;
// and the padding helpers of receipts and pole displays.
#include "params/cache/ParamCacheKeys.h"
#include "params/members/CrmMemberParam.h"
#include "params/payment/AllpayParam.h"
#include "params/retail/TextPadding.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include "config/TenantLists.h"
#include "core/Exception.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "services/cards.h"
#include "services/organisation.h"
#include "support/ScriptedPrompt.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace params {
namespace {

// Stands in for the card parameter service. The count and the book are noted before the error is
// raised, so failed loads count too, and a set Error wins over Stored.
class FakeCardParameters final : public services::TLocalCardParameterServiceBase
{
public:
    std::string LoadPosPersistenceParam(const std::string &book) override
    {
        ++Loads;
        LastBook = book;
        if (!Error.empty())
            throw std::runtime_error(Error);
        return Stored;
    }
    std::string Stored;
    std::string Error;
    std::string LastBook;
    int Loads = 0;
};

// Stored tells a missing row from a stored text: without a value the read answers null, as for a
// book that has no such resource. Each read builds a new row that belongs to the caller, so the
// getter cannot change what the next read returns.
class FakeBookResources final : public services::TLocalBookResourceServiceBase
{
public:
    std::unique_ptr<model::TBookResource> Read(const std::string &book, const std::string &type) override
    {
        ++Reads;
        Asked = book + "/" + type;
        if (!Stored)
            return nullptr;
        auto row = std::make_unique<model::TBookResource>();
        row->BookCode = book;
        row->BookResourceName = type;
        row->BookResourceParam = *Stored;
        return row;
    }
    std::optional<std::string> Stored;
    std::string Asked;
    int Reads = 0;
};

// Answers null for each of its services. The getters tested here get their data through the
// registered local services, so the session needs a sources object but no service from it.
class NoSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return nullptr; }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return nullptr; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
};

class MemberAndAllpayParamTest : public ::testing::Test
{
protected:
    MemberAndAllpayParamTest()
    {
        state.Book = "4020";
        // The shared pointer is built from an empty owner and the address of a member, so it
        // points at the fake without owning it. Nothing is deleted when the last copy goes, and
        // the fake lives exactly as long as the fixture.
        localdb::RegisterLocalService<services::ICardParameterService>([this] {
            return std::shared_ptr<services::ICardParameterService>(std::shared_ptr<void>(), &cards);
        });
        localdb::RegisterLocalService<services::IBookResourceService>([this] {
            return std::shared_ptr<services::IBookResourceService>(std::shared_ptr<void>(), &books);
        });
    }
    // The registered functions capture this fixture, so they are taken out in the destructor's
    // body, which runs before the members they point to are destroyed. One test has already
    // removed the card service itself by then.
    ~MemberAndAllpayParamTest() override
    {
        localdb::UnregisterLocalService<services::ICardParameterService>();
        localdb::UnregisterLocalService<services::IBookResourceService>();
    }

    // The order of these members matters: the session state is built from host, sources and lists,
    // so they must stand above it, and they are destroyed after it.
    testsupport::TestHost host;
    testsupport::TScopedHost scopedHost{host};
    NoSources sources;
    config::TTenantLists lists;
    TSessionState state{host, host, sources, lists};
    TScopedSession scoped{state};
    FakeCardParameters cards;
    FakeBookResources books;
    testsupport::ScriptedPrompt prompt;
};

TEST_F(MemberAndAllpayParamTest, CrmMemberParamWithoutAStoredText)
{
    // empty text: a default record of the caller's, nothing cached, the service asked again
    const auto first = GetCrmMemberParam(prompt);
    ASSERT_NE(first, nullptr);
    // Comparing the dumped texts covers the whole record in one step, so a default that differs in
    // any dumped field is noticed.
    EXPECT_EQ(first->Clone()->DumpText(), model::TPosPersistenceParam().DumpText());
    const auto second = GetCrmMemberParam(prompt);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(cards.Loads, 2);
    EXPECT_EQ(cards.LastBook, "4020");
    EXPECT_EQ(host.GetCache(cachekey::CrmMemberParam), nullptr);

    // a text that is not JSON gives no record: the same default answer
    cards.Stored = "<CRM会员参数/>";
    EXPECT_EQ(GetCrmMemberParam(prompt)->Clone()->DumpText(), model::TPosPersistenceParam().DumpText());
    EXPECT_EQ(host.GetCache(cachekey::CrmMemberParam), nullptr);
    EXPECT_EQ(cards.Loads, 3);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(MemberAndAllpayParamTest, AStoredCrmMemberParamIsReadOnceAndHandedOutAgain)
{
    // Only three fields are in the text. One that is left out, such as CoinWalletEveryHint, keeps
    // its default of false.
    cards.Stored = R"({"enableCoinWallet":true,"coinWalletType":"积分钱包","cardBranchShare":true})";
    const auto first = GetCrmMemberParam(prompt);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->EnableCoinWallet);
    EXPECT_EQ(first->CoinWalletType, "积分钱包");
    EXPECT_TRUE(first->CardBranchShare);
    EXPECT_FALSE(first->CoinWalletEveryHint);
    // The same address each time, with the load count still at 1, shows that the cached record
    // itself is handed out and not a new reading of the same text.
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(GetCrmMemberParam(prompt).get(), first.get());
    EXPECT_EQ(cards.Loads, 1);
    ASSERT_NE(host.GetCache(cachekey::CrmMemberParam), nullptr);

    // after new data arrive the key is gone: read again, the old holder keeps its record
    host.RemoveCache(cachekey::CrmMemberParam);
    cards.Stored = R"({"enableCoinWallet":false})";
    const auto again = GetCrmMemberParam(prompt);
    EXPECT_NE(again.get(), first.get());
    EXPECT_FALSE(again->EnableCoinWallet);
    // The earlier answer shares ownership of its record, so dropping the cache key neither frees
    // nor changes it; only a new call sees the new text.
    EXPECT_TRUE(first->EnableCoinWallet);
    EXPECT_EQ(cards.Loads, 2);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(MemberAndAllpayParamTest, AFailingCardServiceShowsItsErrorOncePerCall)
{
    cards.Error = "连接中断";
    for (int call = 0; call < 2; ++call) {
        // The box is announced anew in each round, because a failure is not remembered: the second
        // call asks the service again and shows the error a second time.
        prompt.Expect(testsupport::PromptKind::SystemBox, "C_BOOK_RESOURCE_CRM_PARAM错误[连接中断]")
            .WithCaption("错误");
        EXPECT_EQ(GetCrmMemberParam(prompt), nullptr);
    }
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.Shown().size(), 2u);
    EXPECT_EQ(cards.Loads, 2);
    EXPECT_EQ(host.GetCache(cachekey::CrmMemberParam), nullptr);

    // nor is a card service that the program does not have
    localdb::UnregisterLocalService<services::ICardParameterService>();
    prompt.Expect(testsupport::PromptKind::SystemBox,
                  "C_BOOK_RESOURCE_CRM_PARAM错误[TLocalCardParameterService接口尚未实现！]")
        .WithCaption("错误");
    EXPECT_EQ(GetCrmMemberParam(prompt), nullptr);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Unlike the CRM member parameter, a missing document is cached here as a default record, so the
// second call gives the same object and the book resource is read only once.
TEST_F(MemberAndAllpayParamTest, AllpayParamIsCachedEvenWhenNothingIsStored)
{
    const auto empty = GetAllpayParam();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Clone()->DumpText(), model::TAllpayParam().DumpText());
    EXPECT_EQ(GetAllpayParam().get(), empty.get());
    EXPECT_EQ(books.Reads, 1);
    EXPECT_EQ(books.Asked, "4020/支付聚合");
    ASSERT_NE(host.GetCache(cachekey::AllpayParam), nullptr);

    host.RemoveCache(cachekey::AllpayParam);
    // The stored text carries blanks around its values and -1 as a boolean. The reader trims the
    // texts, takes -1 as true and leaves a flag that has no element at false.
    books.Stored = "<支付聚合><AppID> wx-app </AppID><Secret> k3y </Secret>"
                   "<PosDepositToCenterAccount>-1</PosDepositToCenterAccount></支付聚合>";
    const auto stored = GetAllpayParam();
    EXPECT_EQ(stored->AppID, "wx-app");
    EXPECT_EQ(stored->Secret, "k3y");
    EXPECT_TRUE(stored->PosDepositToCenterAccount);
    EXPECT_FALSE(stored->PosVipCardUserCenterAccount);
    EXPECT_EQ(GetAllpayParam().get(), stored.get());
    EXPECT_EQ(books.Reads, 2);
    // The dump has to show the secret as stars, so the test looks both for the stars and for the
    // absence of the stored value.
    const std::string dump = stored->Clone()->DumpText();
    EXPECT_NE(dump.find("***"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("k3y"), std::string::npos) << dump;
}

TEST_F(MemberAndAllpayParamTest, AnAllpayDocumentThatDoesNotReadIsNotCached)
{
    // An element that is present but empty is not the same as a missing one: the empty text fails
    // as a boolean. The exception leaves the getter before anything is cached, hence two reads for
    // two calls.
    books.Stored = "<支付聚合><PosVipCardUserCenterAccount></PosVipCardUserCenterAccount></支付聚合>";
    for (int call = 0; call < 2; ++call) {
        try {
            GetAllpayParam();
            // This records a failure without leaving the test, so the second round and the checks
            // after the loop still run.
            ADD_FAILURE() << "a broken document is no answer";
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.Text(), "'' is not a valid boolean value");
        }
    }
    EXPECT_EQ(books.Reads, 2);
    EXPECT_EQ(host.GetCache(cachekey::AllpayParam), nullptr);
    // both keys go when new data arrive
    const auto all = cachekey::AllParamCacheKeys();
    EXPECT_NE(std::find(all.begin(), all.end(), cachekey::AllpayParam), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), cachekey::CrmMemberParam), all.end());
}

TEST(TextPadding, WidthsCountGbkBytesAndNoCharacterIsCut)
{
    struct Case
    {
        const char *name;
        std::string got;
        std::string expected;
    };
    // Widths are counted in GBK bytes, two for each Chinese character here. Cutting two such
    // characters to 3 keeps the first (2 bytes), drops the second, which would need a fourth byte,
    // and fills the last place with a blank or zero. Both text pads keep the start of a text that
    // is too long; of the zero pads only the right one cuts, while the left one returns a longer
    // text whole.
    const Case cases[] = {
        {"right pad", PadTextRight("ab", 5), "ab   "},
        {"left pad", PadTextLeft("ab", 5), "   ab"},
        {"right cut", PadTextRight("abcdef", 3), "abc"},
        {"left cut", PadTextLeft("abcdef", 3), "abc"},
        {"exact", PadTextRight("abc", 3), "abc"},
        {"zeros left", PadZerosLeft("42", 5), "00042"},
        {"zeros left longer", PadZerosLeft("123456", 5), "123456"},
        {"zeros right", PadZerosRight("42", 5), "42000"},
        {"zeros right cut", PadZerosRight("123456", 5), "12345"},
        {"chinese pad", PadTextRight("苹果", 6), "苹果  "},
        {"chinese left pad", PadTextLeft("苹果", 6), "  苹果"},
        {"chinese cut inside", PadTextRight("苹果", 3), "苹 "},
        {"chinese left cut inside", PadTextLeft("苹果", 3), " 苹"},
        {"chinese zeros cut", PadZerosRight("苹果", 3), "苹0"},
        {"mixed", PadTextRight("a苹果b", 4), "a苹 "},
        {"zero width", PadTextRight("苹果", 0), ""},
        {"chinese zeros left", PadZerosLeft("苹", 4), "00苹"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;

    // The split is at the first semicolon, so later ones stay in the tail. Without a semicolon the
    // whole text is the tail and the head is empty, which a caller that expects the head to be
    // filled must allow for.
    const std::pair<const char *, TSemicolonParts> splits[] = {
        {"COM1;9600", {"COM1", "9600"}},
        {"COM1", {"", "COM1"}},
        {"a;b;c", {"a", "b;c"}},
        {";x", {"", "x"}},
        {"", {"", ""}},
    };
    for (const auto &[text, parts] : splits) {
        const TSemicolonParts got = SplitAtSemicolon(text);
        EXPECT_EQ(got.Head, parts.Head) << text;
        EXPECT_EQ(got.Tail, parts.Tail) << text;
    }

    // The first closing bracket ends the text, and an opening bracket before it starts it. Without
    // an opening one the text starts at the beginning, so "ab]c" gives "ab"; without a closing
    // one, or with the opening one only after it, the result is empty.
    const std::pair<const char *, const char *> brackets[] = {
        {"x[12.50]y", "12.50"}, {"ab]c", "ab"}, {"[ab", ""}, {"a]b[c", ""},
        {"[]", ""},            {"价[苹果]格", "苹果"}, {"a[b]c]", "b"},
    };
    for (const auto &[text, inside] : brackets)
        EXPECT_EQ(ExtractBracketText(text), inside) << text;
}

} // namespace
} // namespace params
