// The sale screen's promotion, package and card actions: the four frame modes refusing each of
// the seven actions with its own text (return mode first), the item-coupon redemption's own
// refusals, customised packages entered as lines of one instance, the order's promotions off
// and on with the lines repriced, the times-card code handed on, and the prize exchange whose
// failure is logged, not shown.
#include "SaleFixture.h"

#include "core/TDateTime.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/members/CardScreens.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace sale::testing {
namespace {

//! The card screens the actions open, each call recorded; the prize exchange may fail.
class RecordingCardScreens final : public params::ICardScreens
{
public:
    bool ShowExchangeConsumeForm(const params::TCardScreenArgs &args) override
    {
        // An empty printed number leaves the bare text "consume:", which is how a test sees that
        // the screen was opened without a code.
        Calls.push_back("consume:" + args.PrintedNum);
        return true;
    }
    bool ShowVipExchangeCardForm(const params::TCardScreenArgs &args) override
    {
        Calls.push_back("buy:" + args.CustomerId);
        return true;
    }
    bool ShowPosExchangeActivityForm(const params::TCardScreenArgs &) override
    {
        // Recorded before the throw, so a failed prize exchange still shows up in Calls.
        Calls.push_back("prize");
        if (FailPrize)
            throw std::runtime_error("兑奖活动读取失败");
        return true;
    }
    std::vector<std::string> Calls;
    bool FailPrize = false;
};

// Counts the openings of the coupon form. Its answer is false each time, so a test learns from
// Shown alone whether an action got as far as the form or was refused before it.
class CouponPayments final : public SilentPayments
{
public:
    bool ShowCouponItemInputForm() override
    {
        ++Shown;
        return false;
    }
    int Shown = 0;
};

//! The package dialogs: the first package offered, and the counts given by detail number.
class PackageDialogs final : public ISaleDialogs
{
public:
    std::unique_ptr<model::TItemMatrix> SelectItemMatrix(const model::TPosItem &) override { return nullptr; }
    std::optional<double> ReadScaleWeight(double) override { return std::nullopt; }
    std::optional<std::string> ChooseSerialNumber(const model::TPosItem &, int) override { return std::nullopt; }
    std::unique_ptr<model::TCustomizePackage> ShowSelectCustomizePackageForm() override
    {
        // Each call hands out a new copy that the caller owns. Without a Package the answer is
        // null, as for a dialog closed without a choice.
        return Package ? params::testing::Copy(*Package) : nullptr;
    }
    std::unique_ptr<model::TCustomizePackageGroupDetailArray>
    ShowSelectPackageGroupForm(const model::TCustomizePackage &package) override
    {
        // A cancel is a null result, which differs from an array whose lines all have count 0.
        if (Cancel)
            return nullptr;
        auto chosen = std::make_unique<model::TCustomizePackageGroupDetailArray>();
        const model::TCustomizePackageGroupArray *groups = package.PeekGroupList();
        for (int g = 0; groups && g < groups->Count(); ++g)
            if (const auto *details = groups->GetItems(g)->PeekGroupDetailList())
                for (int d = 0; d < details->Count(); ++d) {
                    auto copy = params::testing::Copy(*details->GetItems(d));
                    // The count goes into the copy, so the offered package stays unchanged. A
                    // detail number missing from Counts gets 0, and the lookup through count()
                    // keeps operator[] from adding an entry for it.
                    copy->PackageNum = Counts.count(copy->DetailNum) ? Counts[copy->DetailNum] : 0;
                    // Lines of count 0 are handed back too; leaving them out is up to the action
                    // under test.
                    chosen->Add(std::move(copy));
                }
        return chosen;
    }
    // Not owned. It points at the fixture's package member, which PutPackage replaces, so it has
    // to be set again after each PutPackage.
    const model::TCustomizePackage *Package = nullptr;
    std::map<int, int> Counts;
    bool Cancel = false;
};

// The recorders are members of the fixture, and the environment and the card-screen registration
// hold pointers to them. Payments and catalogue are set up before the constructor's own use of
// Model().
class PromotionActionsTest : public SaleTest
{
protected:
    PromotionActionsTest()
    {
        env.Payments = &payments;
        params::RegisterCardScreens(&screens);
        FreeItem(1, 10);
        FreeItem(2, 6);
        model::TPosItem &graded = FreeItem(3, 8);
        params::testing::AddGrade(graded, 31, "G31")->ItemGradeName = "大";
        PutCatalogue();
        Model().FocusInputPort = [this] { ++focuses; };
    }
    // Clears the global registration, which would otherwise point at a destroyed member once the
    // test ends.
    ~PromotionActionsTest() override { params::RegisterCardScreens(nullptr); }

    //! A package of March 2026, every day, with one group of the given lines (detail, item,
    //! grade, price).
    void PutPackage(const std::vector<std::tuple<int, int, int, double>> &lines)
    {
        // The cache gets the list and the fixture keeps a separate copy in package, so the dialog
        // can offer the same package that the cache knows.
        auto list = std::make_unique<model::TCustomizePackageArray>();
        model::TCustomizePackage *p = list->Add();
        p->CustomizePackageNo = "CP1";
        p->CustomizePackageName = "早餐套餐";
        p->DateFrom = core::EncodeDate(2026, 3, 1);
        p->DateTo = core::EncodeDate(2026, 3, 31);
        p->TimeFrom = p->DateFrom;
        // Both time bounds carry a date as well: TimeFrom is midnight of 1 March and TimeTo is
        // 23:59:59 of 31 March, so together they cover whole days.
        p->TimeTo = core::EncodeDate(2026, 3, 31) + core::EncodeTime(23, 59, 59, 0).Value();
        p->MonActived = p->TueActived = p->WedActived = p->ThuActived = p->FriActived = p->SatActived =
            p->SunActived = true;
        model::TCustomizePackageGroup *group = p->GetGroupList()->Add();
        group->CustomizePackageNo = "CP1";
        group->GroupNum = 1;
        for (const auto &[detail, item, grade, price] : lines) {
            model::TCustomizePackageGroupDetail *d = group->GetGroupDetailList()->Add();
            // The package number and group number are repeated on every level and must agree with
            // the group above, as they tie a line to its package.
            d->CustomizePackageNo = "CP1";
            d->GroupNum = 1;
            d->DetailNum = detail;
            d->ItemNum = item;
            d->ItemGradeNum = grade;
            d->PackagePrice = price;
        }
        package = params::testing::Copy(*p);
        // The copy for package is taken before this move, while list still owns the record that p
        // points to.
        PutList(params::cachekey::CustomizePackages, std::move(list));
    }

    CouponPayments payments;
    RecordingCardScreens screens;
    PackageDialogs packageDialogs;
    std::unique_ptr<model::TCustomizePackage> package;
    int focuses = 0;
};

TEST_F(PromotionActionsTest, EveryActionRefusesInEachModeReturnModeFirst)
{
    const std::vector<std::pair<const char *, std::function<void()>>> actions = {
        {"商品券核销", [this] { Model().ActItemCoupon(); }},
        {"自选套餐", [this] { Model().ActCustomizePackage(); }},
        {"取消促销", [this] { Model().ActCanclePolicy(); }},
        {"恢复促销", [this] { Model().ActUsedPolicy(); }},
        {"次卡兑换", [this] { Model().ActExchangeCardConsume(); }},
        {"次卡购买", [this] { Model().ActBuyExchangeCard(); }},
        {"兑奖", [this] { Model().ActPosExchange(); }},
    };
    // Same order as the switches below, since one index selects both the text and the mode. The
    // order is also the precedence under test.
    const char *const modes[] = {"退货模式", "练习模式", "盘点模式", "条码秤模式"};
    const std::vector<std::function<void(bool)>> switches = {
        [this](bool on) { Model().ReturnMode = on; },
        [this](bool on) { state.Practice = on; },
        [this](bool on) { Model().StockCheckMode = on; },
        [this](bool on) { Model().LabelPrintMode = on; },
    };
    // All four modes start on together. Each round expects the text of the first mode still on,
    // then switches that mode off: round 0 sees 退货模式 for the seven actions, round 1 sees 练习模式, and
    // so on. A wrong precedence between two modes would therefore bring up the wrong text.
    for (const auto &set : switches)
        set(true);
    for (std::size_t mode = 0; mode < switches.size(); ++mode) {
        for (const auto &[what, run] : actions) {
            SCOPED_TRACE(std::string(modes[mode]) + what);
            prompt.ExpectMessage(std::string(modes[mode]) + "，不允许" + what + "。");
            run();
            EXPECT_TRUE(prompt.AllAnswered());
        }
        switches[mode](false);
    }
    EXPECT_TRUE(screens.Calls.empty());
    EXPECT_EQ(payments.Shown, 0);
    // 4 modes times 7 actions, with one focus for each refusal. Another action in the list would
    // add 4.
    EXPECT_EQ(focuses, 28) << "the focus back to the box after every refusal";
}

TEST_F(PromotionActionsTest, TheItemCouponNeedsAnOrderWithoutSaleLinesAndNoNewItemMode)
{
    Enter(1);
    Model().ActItemCoupon();
    // This refusal is a tip on the screen, unlike the new-item refusal further down, which goes
    // through the prompt.
    EXPECT_NE(Model().View().TipHtml.find("当前交易有销售项目，请整单取消后，在进行商品券核销！"), std::string::npos);
    EXPECT_EQ(payments.Shown, 0);

    // Drops the order with its sale line, so that the next call gets past the first check and
    // reaches the new-item check.
    Model().ReplaceCurrentOrder(nullptr);
    Model().AiNewItemMode = true;
    Model().ActItemCoupon();
    EXPECT_EQ(payments.Shown, 1) << "the new-item mode counts only with recognition on";
    Model().Env().EnableAI = true;
    prompt.ExpectMessage("上新模式，不允许商品券核销。");
    Model().ActItemCoupon();
    // Still the one opening from before recognition was enabled; the refusal comes before the
    // form.
    EXPECT_EQ(payments.Shown, 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PromotionActionsTest, CancellingAndRestoringPromotionsRepricesTheLines)
{
    // Nothing has been entered yet, so both actions refuse with a text of their own.
    prompt.ExpectMessage("单据为空，无法取消促销。");
    Model().ActCanclePolicy();
    prompt.ExpectMessage("单据为空，无法恢复促销。");
    Model().ActUsedPolicy();

    model::TPolicyPromotion &sp = SpecialPrice("SP-9");
    Detail(sp, 1, 9);
    // The special price has to be in the cache before the item is entered, as the line takes its
    // price on entry: 9 instead of the regular 10.
    PutSpecials();
    Enter(1, 2);
    ASSERT_NEAR(LineAt(0).OrderDetailPrice, 9.0, 1e-9);
    // Restoring is refused while the promotions are in force; it works only after a cancel, as the
    // later call shows.
    prompt.ExpectMessage("单据有促销，无法再次恢复促销。");
    Model().ActUsedPolicy();

    Model().ActCanclePolicy();
    EXPECT_TRUE(Model().CurrentOrder().CancleNoPolcy);
    EXPECT_NE(Model().View().TipHtml.find("本单已取消促销"), std::string::npos);
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 10.0, 1e-9);
    // Two pieces at the regular price, 2 x 10 = 20; after the restore below it is 2 x 9 = 18. The
    // total has to follow the line price both ways.
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 20.0, 1e-9);
    prompt.ExpectMessage("单据已经取消促销，无法再次取消促销。");
    Model().ActCanclePolicy();

    Model().ActUsedPolicy();
    EXPECT_FALSE(Model().CurrentOrder().CancleNoPolcy);
    EXPECT_NE(Model().View().TipHtml.find("本单已恢复促销"), std::string::npos);
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 9.0, 1e-9);
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 18.0, 1e-9);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PromotionActionsTest, ACustomisedPackageEntersItsChosenLinesAsOneInstance)
{
    prompt.ExpectMessage("无有效套餐商品！");
    Model().ActCustomizePackage();

    env.Dialogs = &packageDialogs;
    // Dropping the model makes the next Model() call build one that sees the dialogs just set. The
    // focus counter was attached to the old model, so focuses is of no use from here on.
    model.reset();
    // The tuples are detail, item, grade and price. Item 99 is not in the catalogue, which makes
    // detail 4 a line that cannot be sold.
    PutPackage({{1, 1, 0, 7.5}, {2, 2, 0, 4}, {3, 3, 31, 6}, {4, 99, 0, 1}});
    packageDialogs.Package = package.get();
    packageDialogs.Cancel = true;
    Model().ActCustomizePackage();
    // Peeks first, because after a cancelled choice there may be no order at all to count lines
    // in.
    EXPECT_EQ(Model().PeekCurrentOrder() ? Lines().Count() : 0, 0) << "a cancelled choice adds nothing";

    packageDialogs.Cancel = false;
    // Detail 1 gives two pieces of item 1 at the package price 7.5 rather than 10, detail 2 falls
    // out with 0, detail 3 gives one piece of grade 31, and detail 4 falls out for its unknown
    // item. Two of the four lines remain.
    packageDialogs.Counts = {{1, 2}, {2, 0}, {3, 1}, {4, 1}};
    Model().ActCustomizePackage();
    ASSERT_EQ(Lines().Count(), 2) << "a line of count 0 and a line of an unknown item are left out";
    EXPECT_EQ(LineAt(0).ItemNum, 1);
    EXPECT_NEAR(LineAt(0).OrderDetailAmount, 2, 1e-9);
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 7.5, 1e-9);
    EXPECT_EQ(LineAt(0).CustomizePackageNo, "CP1");
    EXPECT_EQ(LineAt(1).ItemGradeNum, 31);
    EXPECT_EQ(LineAt(0).OrderDetailOnlineUnit.size(), 32u) << "the instance id";
    // The shared id is what marks the two lines as one entry of the package.
    EXPECT_EQ(LineAt(0).OrderDetailOnlineUnit, LineAt(1).OrderDetailOnlineUnit);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PromotionActionsTest, CardScreensGetTheCodeOrTheMemberAndAFailedPrizeExchangeIsLogged)
{
    LogIn({"次卡兑换"});
    // The first input is a card code and is handed on. The short one and the one with a letter in
    // it are not taken as codes, yet the screen still opens, with an empty number.
    for (const char *input : {"550000000000001", "5512", "55000000000000x1"}) {
        Model().MutableView().InputText = input;
        Model().ActExchangeCardConsume();
    }
    Model().CurrentOrder().CustomerId = "C-41";
    Model().ActBuyExchangeCard();
    screens.FailPrize = true;
    Model().ActPosExchange();
    // The list is compared as a whole, so it also proves the order and that nothing else was
    // opened. "prize" is in it although that screen threw.
    EXPECT_EQ(screens.Calls, (std::vector<std::string>{"consume:550000000000001", "consume:", "consume:",
                                                       "buy:C-41", "prize"}));
    EXPECT_EQ(log.Count("ERROR", "actPosExchange: 兑奖活动读取失败"), 1);
    EXPECT_TRUE(prompt.AllAnswered()) << "the failure is not shown";
}

} // namespace
} // namespace sale::testing
