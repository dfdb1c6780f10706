// The tender rules over the till's cached tender list, the account banks over the cached lists,
// and the tenant's cash-rounding list.
#include "params/payment/PaymentRules.h"

#include "OrgFakes.h"
#include "SourceFakes.h"
#include "config/TenantLists.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "support/ScriptedPrompt.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace params {
namespace {

// Stands in for the retail service when the till loads its tenders. The string argument of the
// load is ignored, so the answer depends on Stored alone and a test controls it by editing that
// list.
class FakeTenders final : public services::TLocalRetailParamServiceBase
{
public:
    std::unique_ptr<model::TPosPaymentTypeParamArray>
    LoadPosPaymentTypeParam(const std::string &) override
    {
        // A clone goes out rather than Stored itself, so the caller owns its list and later edits
        // to Stored do not reach a list that was already loaded. The downcast is needed because
        // Clone hands back a less specific type; release passes ownership straight into the new
        // pointer.
        return std::unique_ptr<model::TPosPaymentTypeParamArray>(
            static_cast<model::TPosPaymentTypeParamArray *>(Stored.Clone().release()));
    }
    model::TPosPaymentTypeParamArray Stored;
};

// Binds a session to in-memory fakes so that the free functions under test, which take no session
// argument, find their tenders, branch and tenant lists. Each test describes tenders first and
// asks questions afterwards, because the first question loads and caches the list.
class PaymentRulesTest : public ::testing::Test
{
protected:
    PaymentRulesTest()
    {
        // Book and branch are fixed here because the tests depend on them: the rounding list later
        // names "1234", and the tender exclusion and the bank accounts use branch 5.
        state.Book = "1234";
        state.Branch = 5;
    }

    //! A tender of the stored list, which keeps its order (sorted by sequence as stored).
    model::TPosPaymentTypeParam &Tender(const std::string &name, const std::string &code = "")
    {
        model::TPosPaymentTypeParam *t = sources.Retail.Stored.Add();
        t->PaymentTypeName = name;
        t->PaymentTypeCode = code;
        // Count is read after Add, so sequences start at 1 and follow the order of the calls.
        t->PaymentTypeSequence = sources.Retail.Stored.Count();
        t->EnableSortSequence = true;
        t->POSPaymentType = true;
        return *t;
    }

    // Drops the cached list so that the next question loads Stored again. A test that has already
    // asked something must call this after changing tenders, or the answers still come from the
    // earlier clone.
    void Reload() { host.RemoveCache(cachekey::PosPaymentTypeParams); }

    testsupport::TestHost host;
    testing::TRetailSources<FakeTenders> sources;
    config::TTenantLists lists;
    TSessionState state{host, host, sources, lists};
    // Declared last because it refers to state, which in turn refers to the host, sources and
    // lists above; members are destroyed in reverse order, so the session is unbound before
    // anything it points to goes away.
    TScopedSession scoped{state};
};

TEST_F(PaymentRulesTest, TenderQuestionsByName)
{
    // Both names appear twice with opposite flags, which makes it visible whether a question is
    // answered by the first or the last row of a name.
    Tender("银联卡").AutomaticDeduct = false;
    model::TPosPaymentTypeParam &second = Tender("银联卡");
    second.AutomaticDeduct = true;
    second.EnableOpenCashDraw = true;
    second.POSPaymentEqualSource = true;
    Tender("现金").EnableEjectCashBox = true; // ejects, but does not control the drawer
    model::TPosPaymentTypeParam &cash = Tender("现金");
    cash.EnableOpenCashDraw = true;
    cash.EnableEjectCashBox = false;

    ASSERT_NE(FindPaymentTypeParam("银联卡"), nullptr);
    EXPECT_FALSE(FindPaymentTypeParam("银联卡")->AutomaticDeduct) << "the first of the name";
    EXPECT_TRUE(PaymentTypeAutoDeducts("银联卡")) << "the last of the name";
    EXPECT_FALSE(PaymentTypeAutoDeducts("支付宝"));

    // The first 现金 row ejects but has EnableOpenCashDraw off, so it is passed over; the second has
    // it on and EnableEjectCashBox off, which gives false.
    EXPECT_FALSE(ShouldOpenCashDrawerForPayment("现金"))
        << "the first tender that controls the drawer answers";
    EXPECT_FALSE(ShouldOpenCashDrawerForPayment("签单"));
    EXPECT_TRUE(AnyPaymentTypeControlsCashDrawer());
    EXPECT_TRUE(AnyPaymentTypeSortSequence(*GetPosPaymentTypeParams()));
    EXPECT_FALSE(AnyPaymentTypeSortSequence(model::TPosPaymentTypeParamArray()));

    // Starting from "x" proves that the output is overwritten with an empty text when no route is
    // found, not left as it was.
    std::string route = "x";
    GetSameRoutePaymentName("银联卡", route);
    EXPECT_EQ(route, "") << "the first 银联卡 does not refund the same way";
    GetSameRoutePaymentName("不存在", route);
    EXPECT_EQ(route, "");

    sources.Retail.Stored.Clear();
    Tender("银联卡").POSPaymentEqualSource = true;
    Tender("签单").EnableEjectCashBox = true;
    // GetItems counts from 0, so index 1 is the 签单 row just added. With both drawer flags on, the
    // same question that was false for this name above becomes true.
    sources.Retail.Stored.GetItems(1)->EnableOpenCashDraw = true;
    Reload();
    GetSameRoutePaymentName("银联卡", route);
    EXPECT_EQ(route, "银联卡");
    EXPECT_TRUE(ShouldOpenCashDrawerForPayment("签单"));

    sources.Retail.Stored.Clear();
    Reload();
    EXPECT_FALSE(AnyPaymentTypeControlsCashDrawer());
    EXPECT_FALSE(PaymentTypeAutoDeducts("银联卡"));
}

TEST_F(PaymentRulesTest, OnlineTendersByOrderBranchAndScene)
{
    // Nothing configured as an online tender: every scene is open, none is found.
    Tender("现金");
    // These questions also fill the cache with the 现金 row alone, which is why the two online
    // tenders added below need a Reload before they count.
    EXPECT_EQ(FindOnlinePaymentTypeParam(), nullptr);
    EXPECT_FALSE(IsOnlinePaymentTypeAvailable());
    EXPECT_TRUE(IsOnlinePaymentEnabledFor("POS"));
    EXPECT_TRUE(IsOnlinePaymentEnabledFor("DEPOSIT"));

    // 微信支付 for card business only, excluded at this branch; 云闪付 later in the list.
    model::TPosPaymentTypeParam &union_ = Tender("云闪付");
    union_.SupportPosTypes = "APP";
    model::TPosPaymentTypeParam &wechat = Tender("微信支付");
    wechat.POSCardPaymentType = true;
    wechat.POSOrderPaymentType = false;
    // The exclusion names branch 5, the session's own branch, so 微信支付 does not apply here although
    // it is still found by name.
    wechat.GetExcludeBranchs()->Add()->AppliedBranchNum = 5;
    Reload();
    ASSERT_NE(FindOnlinePaymentTypeParam(), nullptr);
    EXPECT_EQ(FindOnlinePaymentTypeParam()->PaymentTypeName, "微信支付")
        << "the fixed order of the online names, not the list's";
    EXPECT_TRUE(IsOnlinePaymentTypeAvailable()) << "云闪付 applies at branch 5";
    EXPECT_FALSE(IsOnlinePaymentEnabledFor("POS"));
    EXPECT_TRUE(IsOnlinePaymentEnabledFor("DEPOSIT"));
    EXPECT_TRUE(IsOnlinePaymentEnabledFor("OTHER")) << "微信支付 is usable at all";

    // Index 1 is 云闪付, between 现金 and 微信支付, so the one online tender left is excluded at this
    // branch. DEPOSIT nevertheless stays open below: the scene question does not take the branch
    // exclusion into account, while the availability question does.
    sources.Retail.Stored.Delete(1);
    Reload();
    EXPECT_FALSE(IsOnlinePaymentTypeAvailable()) << "only the excluded tender is left";
    EXPECT_TRUE(IsOnlinePaymentEnabledFor("DEPOSIT"));

    // An empty tender list is open for every scene.
    sources.Retail.Stored.Clear();
    Reload();
    EXPECT_TRUE(IsOnlinePaymentEnabledFor("POS"));
}

TEST_F(PaymentRulesTest, NamesOrdersComparatorsAndRoundingTenants)
{
    for (const char *name : {"现金", "礼品卡", "银联一码付", "零钱包"})
        EXPECT_TRUE(IsBuiltinPaymentTypeName(name)) << name;
    for (const char *name : {"银行卡", "触联支付宝", "微信刷脸支付"})
        EXPECT_FALSE(IsBuiltinPaymentTypeName(name)) << name;
    for (const char *name : {"触联预付卡支付", "触联京东支付", "触联支付宝"})
        EXPECT_TRUE(IsPartnerPaymentTypeName(name)) << name;
    EXPECT_FALSE(IsPartnerPaymentTypeName("支付宝"));

    model::TPosOrder order;
    EXPECT_FALSE(OrderHasOnlinePayment(order)) << "no payments at all";
    order.GetPaymentArray()->Add()->PaymentPayBy = "现金";
    EXPECT_FALSE(OrderHasOnlinePayment(order));
    EXPECT_FALSE(OrderHasPartnerStoredCardPayment(order));
    order.GetPaymentArray()->Add()->PaymentPayBy = "微信刷脸支付";
    EXPECT_TRUE(OrderHasOnlinePayment(order));
    EXPECT_TRUE(OrderHasOnlinePaymentWithoutTransaction(order));
    // The online payment is still in the order; a transaction number alone turns this answer to
    // false.
    order.TransactionNo = "T1";
    EXPECT_FALSE(OrderHasOnlinePaymentWithoutTransaction(order));
    order.GetPaymentArray()->GetItems(0)->PaymentCustNum = -2;
    EXPECT_TRUE(OrderHasPartnerStoredCardPayment(order));
    // The number is put back to 0 so that the next expectation rests on the payment's name alone.
    order.GetPaymentArray()->GetItems(0)->PaymentCustNum = 0;
    order.GetPaymentArray()->Add()->PaymentPayBy = "Zinnow储值卡";
    EXPECT_TRUE(OrderHasPartnerStoredCardPayment(order));

    model::TPosPaymentTypeParam a, b;
    a.PaymentTypeSequence = 2;
    b.PaymentTypeSequence = 10;
    // The codes run against the sequences on purpose: 2 sorts before 10 as a number, and "10"
    // sorts before "9" as text because '1' is less than '9'.
    a.PaymentTypeCode = "10";
    b.PaymentTypeCode = "9";
    EXPECT_EQ(ComparePaymentTypeSequence(a, b), -1);
    EXPECT_EQ(ComparePaymentTypeSequence(b, a), 1);
    EXPECT_EQ(ComparePaymentTypeSequence(a, a), 0);
    EXPECT_EQ(ComparePaymentTypeCode(a, b), -1) << "codes compare as text";
    // Bytes must compare as unsigned. 0xE7 is 231, above 'Z' at 90; read as a signed char it would
    // be -25 and the order would flip.
    b.PaymentTypeCode = "\xe7\x8e\xb0"; // a byte above every ASCII letter
    a.PaymentTypeCode = "Z";
    EXPECT_EQ(ComparePaymentTypeCode(a, b), -1);
    EXPECT_EQ(ComparePaymentTypeCode(b, a), 1);

    EXPECT_TRUE(IsNotSpecialRoundingTenant()) << "the list ships empty";
    EXPECT_FALSE(IsTenantOwnCashRounding());
    // "1234" is the session's book. Both answers flip at once with no cache entry to drop, and
    // they remain opposites of each other.
    lists.Set(config::tenantlist::SpecialRoundingTenants, {"1234"});
    EXPECT_FALSE(IsNotSpecialRoundingTenant());
    EXPECT_TRUE(IsTenantOwnCashRounding());
}

TEST_F(PaymentRulesTest, PaymentsAreBookedToTheBranchsAccounts)
{
    EXPECT_EQ(FindBranchCashAccount(), nullptr) << "no cached lists: no account";
    EXPECT_EQ(GetPaymentAccountBankNum("银联卡"), 0);

    testing::FakeOrgFactory factory;
    factory.Banks->Error.clear();
    testsupport::ScriptedPrompt prompt;
    TCachedLists cached(host, factory, prompt, "1234", 5);
    state.Lists = &cached;
    // Adds a row to the fake's stored list; the code under test sees it when the account list is
    // next loaded.
    auto bank = [&](int num, int branch, bool cash, bool enabled) {
        model::TAccountBank *b = factory.Banks->Stored.Add();
        b->AccountBankNum = num;
        b->AccountBankBranchNum = branch;
        b->AccountBankCashFlag = cash;
        b->AccountBankEnabled = enabled;
    };
    bank(1, 6, true, true);   // another branch's cash
    bank(2, 5, false, false); // disabled bank account
    // Accounts 3 and 4 both qualify, so the expected 3 shows that the first enabled non-cash
    // account of the branch wins.
    bank(3, 5, false, true);
    bank(4, 5, false, true);
    EXPECT_EQ(FindBranchCashAccount(), nullptr);
    EXPECT_EQ(GetPaymentAccountBankNum("现金"), 0) << "a branch without a cash account";
    EXPECT_EQ(GetPaymentAccountBankNum("银联卡"), 3);
    EXPECT_EQ(GetBranchBankAccountNum(), 3);

    // The account list was cached by the questions above, so without this the two new rows would
    // go unseen. Of these, 5 is disabled and 6 becomes the branch's cash account.
    host.RemoveCache(cachekey::AccountBank);
    bank(5, 5, true, false);
    bank(6, 5, true, true);
    const auto cash = FindBranchCashAccount();
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->AccountBankNum, 6);
    host.RemoveCache(cachekey::AccountBank);
    EXPECT_EQ(cash->AccountBankNum, 6) << "a held account outlives its entry";
    EXPECT_EQ(GetPaymentAccountBankNum("现金"), 6);
    // Both a cash and a bank account exist by now, so the 0 comes from the tender's name and not
    // from a lack of accounts.
    for (const char *noBank : {"储值卡", "签单", "积分消费", "零钱包"})
        EXPECT_EQ(GetPaymentAccountBankNum(noBank), 0) << noBank;
    EXPECT_EQ(GetPaymentAccountBankNum("微信支付"), 3);
}

} // namespace
} // namespace params
