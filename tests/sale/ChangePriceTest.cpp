// The line price dialog: its floor by the hand discount in every mode, the authorised deeper
// cut, the keypad that wakes on the first tick, the look by unit, layout and shortcut option,
// the view's keys offscreen, and the dialog behind the sale screen's price change and the entry
// price.
#include "SaleFixture.h"
#include "UiTestApp.h"

#include "params/rights/RightsChecks.h"
#include "sale/dialogs/ChangePriceModel.h"
#include "sale/views/ItemPickerViews.h"
#include "sale/views/TFrmChangePrice.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>

namespace sale::testing {
namespace {

using namespace std::chrono_literals;

//! The supervisors who answer an authorisation, in turn; none left (or a null) is a refusal.
class QueuedAuthorizer final : public params::IAuthorizer
{
public:
    std::deque<std::optional<double>> Grants;
    std::vector<std::string> Asked;

    std::shared_ptr<const model::TAppUser> RequestTempAuthorization(const std::string &resource,
                                                                    const std::string &action) override
    {
        // The request is noted before the answer is looked up, so refused requests stand in Asked
        // too and an empty Asked proves that nobody was consulted.
        Asked.push_back(resource + "/" + action);
        if (Grants.empty())
            return nullptr;
        const std::optional<double> grant = Grants.front();
        Grants.pop_front();
        if (!grant)
            return nullptr;
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "主管";
        // This number becomes the dialog's new limit and the name above becomes the authoriser
        // handed back, so both have to be set.
        user->AppUserMaxHandDiscount = *grant;
        return user;
    }
};

class ChangePriceTest : public SaleTest
{
protected:
    // Authorisation starts switched off and a test that needs it turns it on itself. The
    // authoriser is registered all the same, so that a test can show it is left alone while the
    // parameter is off.
    ChangePriceTest()
    {
        Sale().EnableUserAuthorization = false;
        authorizer = std::make_shared<QueuedAuthorizer>();
        params::RegisterAuthorizer(authorizer);
    }
    // The registration is global, so it is withdrawn here; otherwise this test's queue of answers
    // would stay in force for whatever runs next in the process.
    ~ChangePriceTest() override { params::RegisterAuthorizer(nullptr); }

    // Price and standard price start out equal. A limit is the share of the standard price that
    // must remain, 0.9 of 20 being 18.00, and a limit of 0 means no floor.
    static TChangePriceArgs Args(double limit, double stdPrice, double quantity = 1, const std::string &unit = "个")
    {
        TChangePriceArgs args;
        args.Unit = unit;
        args.Price = stdPrice;
        args.StdPrice = stdPrice;
        args.Quantity = quantity;
        args.Limit = limit;
        return args;
    }
    //! A shown model with the keypad awake.
    std::unique_ptr<ChangePriceModel> Open(TChangePriceArgs args)
    {
        auto m = std::make_unique<ChangePriceModel>(std::move(args), prompt);
        // Show starts the timer that wakes the keypad. Its first tick comes later than 80 ms and
        // by 100 ms, so this advance is just enough; without it TapKey would type nothing.
        m->Show(scheduler);
        scheduler.Advance(100ms);
        return m;
    }

    testsupport::ManualScheduler scheduler;
    std::shared_ptr<QueuedAuthorizer> authorizer;
};

// Each case goes through the same path: choose the mode, type, press OK. The typed value counts as
// a unit price, and that price is held against limit times standard price, whichever mode it came
// from.
TEST_F(ChangePriceTest, TheValueIsHeldAgainstTheFloorInEveryMode)
{
    // The bracketed figure is the limit in tenths, 0.9 giving 9.0, and the sum is the floor, 0.9 x
    // 20 = 18.00.
    const std::string below = "输入值低于当前用户最大手改折扣[9.0]￥[18.00]，请重新输入。";
    // Price and Message exclude each other in the table: a case either closes with a price and
    // says nothing, or has no price and names the one message that refuses it.
    struct Case
    {
        const char *Name;
        double Limit;
        double StdPrice;
        double Quantity;
        PriceEntryMode Mode;
        std::string Typed;
        std::optional<double> Price;
        std::string Message;
    };
    // Worked figures: a discount of 90 gives 20 x 90 / 100 = 18, on the floor; money 30 over 4
    // pieces gives 7.50; money 70 over 4 gives 17.50, below 18. At the edge, 17.99995 is short by
    // 0.00005 and passes, 17.99 is short by 0.01 and fails. A quantity of 0.00005 counts as none,
    // so the division is refused.
    const Case cases[] = {
        {"on the floor", 0.9, 20, 1, PriceEntryMode::Price, "18.00", 18, ""},
        {"within a ten-thousandth below it", 0.9, 20, 1, PriceEntryMode::Price, "17.99995", 17.99995, ""},
        {"a fen below it", 0.9, 20, 1, PriceEntryMode::Price, "17.99", std::nullopt, below},
        {"no floor takes 0", 0, 20, 1, PriceEntryMode::Price, "0", 0, ""},
        {"no floor takes the cap", 0, 20, 1, PriceEntryMode::Price, "10000000", 10000000, ""},
        {"a floor that rounds to nothing", 0.0002, 20, 1, PriceEntryMode::Price, "0.01", 0.01, ""},
        {"above the cap", 0, 20, 1, PriceEntryMode::Price, "10000000.01", std::nullopt, "请检查输入10000000.01是否有误。"},
        {"below zero", 0, 20, 1, PriceEntryMode::Price, "-1", std::nullopt, "请检查输入-1.00是否有误。"},
        {"an empty box is 0", 0, 20, 1, PriceEntryMode::Price, "", 0, ""},
        {"a whole discount", 0.9, 20, 1, PriceEntryMode::Discount, "100", 20, ""},
        {"discount 0 without a floor", 0, 20, 1, PriceEntryMode::Discount, "0", 0, ""},
        {"discount 0 meets the floor", 0.9, 20, 1, PriceEntryMode::Discount, "0", std::nullopt, below},
        {"discount 90 is the floor", 0.9, 20, 1, PriceEntryMode::Discount, "90", 18, ""},
        {"a discount above 100", 0, 20, 1, PriceEntryMode::Discount, "100.5", std::nullopt, "折扣范围只能在0 - 100之间。"},
        {"money over the quantity", 0, 20, 4, PriceEntryMode::Money, "30", 7.5, ""},
        {"money below the floor", 0.9, 20, 4, PriceEntryMode::Money, "70", std::nullopt, below},
        {"money over no quantity", 0, 20, 0, PriceEntryMode::Money, "30", std::nullopt, "商品数量为0，不能按总额改价！"},
        {"money over a negligible quantity", 0, 20, 0.00005, PriceEntryMode::Money, "30", std::nullopt,
         "商品数量为0，不能按总额改价！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto m = Open(Args(c.Limit, c.StdPrice, c.Quantity));
        // The mode comes before the text, because choosing a mode puts its own starting value in
        // the box and would wipe what was typed.
        m->ChooseMode(c.Mode);
        m->SetText(c.Typed);
        if (!c.Message.empty())
            prompt.ExpectMessage(c.Message);
        m->Ok();
        EXPECT_TRUE(prompt.AllAnswered());
        if (c.Price) {
            ASSERT_EQ(m->State(), ChangePriceModel::Outcome::Ok);
            EXPECT_DOUBLE_EQ(m->Result(), *c.Price);
            EXPECT_EQ(m->Mode(), c.Mode);
        } else {
            EXPECT_EQ(m->State(), ChangePriceModel::Outcome::Open) << "a message keeps the dialog open";
            EXPECT_EQ(m->Text(), c.Typed) << "with the value typed";
        }
    }
    EXPECT_TRUE(authorizer->Asked.empty()) << "no authorisation without the sale parameter";
    // A standard price far beyond any price still gives a floor, not a failure.
    EXPECT_DOUBLE_EQ(ChangePriceModel::Floor(0.8, 9e9), 0.8 * 9e9);
    EXPECT_DOUBLE_EQ(ChangePriceModel::Floor(0.9, 20), 18);
}

// The function runs the given script in place of the dialog and writes price and mode through its
// references when the outcome is Ok. The return value tells the caller whether they were written.
TEST_F(ChangePriceTest, ShowChangePriceFormHandsBackThePriceAndModeOnlyOnOk)
{
    double price = 12;
    // 9 differs from the 2 that the money mode yields, so a write to the variable, or its absence
    // after a cancel, can be seen.
    int mode = 9;
    // OK is pressed without waiting for the keypad tick: the wait holds back the keys on the pad,
    // not SetText() or Ok(). 30 over a quantity of 4 makes 7.50.
    const auto typeMoney = [this](ChangePriceModel &m) {
        m.Show(scheduler);
        m.ChooseMode(PriceEntryMode::Money);
        m.SetText("30");
        m.Ok();
    };
    EXPECT_TRUE(ShowChangePriceForm(Args(0, 20, 4), price, mode, prompt, typeMoney));
    EXPECT_DOUBLE_EQ(price, 7.5);
    EXPECT_EQ(mode, 2);

    price = 12;
    mode = 9;
    EXPECT_FALSE(ShowChangePriceForm(Args(0, 20, 4), price, mode, prompt, [](ChangePriceModel &m) { m.Cancel(); }));
    EXPECT_FALSE(ShowChangePriceForm(Args(0, 20, 4), price, mode, prompt, [](ChangePriceModel &) {}))
        << "a dialog closed without a decision is a cancel";
    EXPECT_DOUBLE_EQ(price, 12);
    EXPECT_EQ(mode, 9);

    // The caller's price is the first value, the caller's limit the first floor.
    ShowChangePriceForm(Args(0.9, 20), price, mode, prompt, [](ChangePriceModel &m) {
        // Args carries a price of 20, yet the box shows 12.00: the value in the caller's variable
        // takes the place of the one in the arguments.
        EXPECT_EQ(m.Text(), "12.00");
        EXPECT_DOUBLE_EQ(m.Limit(), 0.9);
    });
    // The first value carries the price's own decimals (the till keeps four), never fewer than two.
    const std::pair<double, std::string> firsts[] = {
        {12, "12.00"}, {12.5, "12.50"}, {12.345, "12.345"}, {0.0125, "0.0125"}, {3.14159, "3.1416"}};
    for (const auto &[first, text] : firsts) {
        price = first;
        // The script decides nothing, so each round ends as a cancel and leaves price alone.
        // 3.14159 is rounded at the fourth decimal to 3.1416, while 12 is padded to two. The
        // init-capture gives the structured binding a name that the lambda can capture.
        ShowChangePriceForm(Args(0, 20), price, mode, prompt, [&t = text](ChangePriceModel &m) { EXPECT_EQ(m.Text(), t); });
    }
}

TEST_F(ChangePriceTest, TheFormHandsBackWhoAuthorisedTheCut)
{
    Sale().EnableUserAuthorization = true;
    const auto typeCut = [this](ChangePriceModel &m) {
        m.Show(scheduler);
        m.SetText("15");
        m.Ok();
    };
    double price = 20;
    int mode = 0;
    // A leftover name shows that the call overwrites the variable in both cases, with the
    // supervisor's name or with an empty text.
    std::string authoriser = "stale";
    // A limit of 0.7 puts the floor at 0.7 x 20 = 14.00, so 15 passes at the second check without
    // another question.
    authorizer->Grants = {0.7};
    prompt.ExpectConfirm("输入值低于当前用户最大手改折扣[9.0]￥[18.00]，是否使用其他用户授权？").Answer(true);
    ASSERT_TRUE(ShowChangePriceForm(Args(0.9, 20), price, mode, prompt, typeCut, &authoriser));
    EXPECT_DOUBLE_EQ(price, 15);
    EXPECT_EQ(authoriser, "主管");

    // Within the caller's own limit: nobody authorised anything.
    authoriser = "stale";
    // With 0.5 the floor is 10.00 and 15 is above it. No question is scripted here and the queue
    // of supervisors is empty, so the price has to pass on the caller's own limit.
    ASSERT_TRUE(ShowChangePriceForm(Args(0.5, 20), price, mode, prompt, typeCut, &authoriser));
    EXPECT_EQ(authoriser, "");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ChangePriceTest, AnotherUserMayAuthoriseADeeperCut)
{
    Sale().EnableUserAuthorization = true;
    const std::string ask = "输入值低于当前用户最大手改折扣[9.0]￥[18.00]，是否使用其他用户授权？";

    // Declined: the dialog stays, nothing more is said.
    auto declined = Open(Args(0.9, 20));
    declined->SetText("15.00");
    prompt.ExpectConfirm(ask).Answer(false);
    declined->Ok();
    EXPECT_EQ(declined->State(), ChangePriceModel::Outcome::Open);
    EXPECT_TRUE(authorizer->Asked.empty());

    // A supervisor of 0.7 covers 15.00 at once, for the rest of the run.
    authorizer->Grants = {0.7};
    prompt.ExpectConfirm(ask).Answer(true);
    declined->Ok();
    ASSERT_EQ(declined->State(), ChangePriceModel::Outcome::Ok);
    EXPECT_DOUBLE_EQ(declined->Result(), 15);
    EXPECT_DOUBLE_EQ(declined->Limit(), 0.7);
    EXPECT_EQ(authorizer->Asked, std::vector<std::string>{"修改单价/查询"});

    // One of 0.95 is still too shallow: the question comes again with his figures.
    auto shallow = Open(Args(0.9, 20));
    shallow->SetText("15.00");
    // 0.95 is a tighter limit than the cashier's 0.9, and it still takes over: the floor rises
    // from 18.00 to 0.95 x 20 = 19.00, as the second question and Limit() show.
    authorizer->Grants = {0.95};
    prompt.ExpectConfirm(ask).Answer(true);
    prompt.ExpectConfirm("输入值低于当前用户最大手改折扣[9.5]￥[19.00]，是否使用其他用户授权？").Answer(false);
    shallow->Ok();
    EXPECT_EQ(shallow->State(), ChangePriceModel::Outcome::Open);
    EXPECT_DOUBLE_EQ(shallow->Limit(), 0.95);

    // Refused or cancelled: the re-enter text with the limit in force.
    authorizer->Grants = {std::nullopt};
    // The empty grant makes the authoriser return null. The limit of 0.95 from the earlier
    // supervisor is still in force, so the question and the message both speak of 19.00.
    prompt.ExpectConfirm("输入值低于当前用户最大手改折扣[9.5]￥[19.00]，是否使用其他用户授权？").Answer(true);
    prompt.ExpectMessage("输入值低于当前用户最大手改折扣[9.5]￥[19.00]，请重新输入。");
    shallow->Ok();
    EXPECT_EQ(shallow->State(), ChangePriceModel::Outcome::Open);
    EXPECT_EQ(shallow->Text(), "15.00");

    // No authoriser in the till counts as a refusal.
    params::RegisterAuthorizer(nullptr);
    auto alone = Open(Args(0.9, 20));
    alone->SetText("15");
    prompt.ExpectConfirm(ask).Answer(true);
    prompt.ExpectMessage("输入值低于当前用户最大手改折扣[9.0]￥[18.00]，请重新输入。");
    alone->Ok();
    EXPECT_EQ(alone->State(), ChangePriceModel::Outcome::Open);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ChangePriceTest, TheKeypadWakesOnTheFirstTickAndTypesIntoTheBox)
{
    ChangePriceModel m(Args(0, 20), prompt);
    m.Show(scheduler);
    EXPECT_EQ(m.Text(), "20.00");
    EXPECT_TRUE(m.Selected());
    scheduler.Advance(80ms);
    m.TapKey(0);
    EXPECT_FALSE(m.KeysEnabled());
    EXPECT_EQ(m.Text(), "20.00") << "the tap that opened the dialog types nothing";
    scheduler.Advance(40ms);
    EXPECT_TRUE(m.KeysEnabled());
    EXPECT_EQ(scheduler.Pending(), 0u) << "the timer stops after its first tick";
    // The keys go by position, not by digit: 0 types 7, 4 types 5, 9 types 0, 10 the point, 11
    // takes the last character off, and 14 doubles the value, 7.5 becoming 15.00. The first tap
    // replaces the selected 20.00.
    const std::pair<int, std::string> taps[] = {
        {0, "7"}, {10, "7."}, {4, "7.5"}, {11, "7."}, {4, "7.5"}, {14, "15.00"}, {9, "15.000"},
    };
    for (const auto &[key, text] : taps) {
        m.TapKey(key);
        EXPECT_EQ(m.Text(), text) << "key " << key;
    }
    m.ChooseMode(PriceEntryMode::Discount);
    EXPECT_EQ(m.Text(), "100");
    EXPECT_EQ(m.UnitLabel(), "%");
    // The mode change selects the new 100, so the delete key clears it whole where it took one
    // character off before.
    m.TapKey(11);
    EXPECT_EQ(m.Text(), "") << "a selected value goes with the first key";
    m.TapKey(14);
    EXPECT_EQ(m.Text(), "") << "no doubling key in the discount mode";
    // Keys 8 and 7 type 3 and 2; a discount of 32 on 20 gives 6.40.
    m.TapKey(8);
    m.TapKey(7);
    EXPECT_EQ(m.Text(), "32");
    m.TapKey(changeprice::kOkKey);
    ASSERT_EQ(m.State(), ChangePriceModel::Outcome::Ok);
    EXPECT_DOUBLE_EQ(m.Result(), 6.4);

    ChangePriceModel cancelled(Args(0, 20), prompt);
    cancelled.Show(scheduler);
    scheduler.Advance(100ms);
    cancelled.SetText("1.2.3");
    cancelled.Ok();
    EXPECT_EQ(cancelled.State(), ChangePriceModel::Outcome::Open);
    EXPECT_EQ(cancelled.Text(), "") << "a text that is no number starts the box again";
    cancelled.TapKey(changeprice::kCancelKey);
    EXPECT_EQ(cancelled.State(), ChangePriceModel::Outcome::Cancelled);
}

TEST_F(ChangePriceTest, TheLookFollowsTheUnitTheLayoutAndTheShortcutOption)
{
    // The unit itself is 斤 but the tip names the WeightUnit, so the price is asked for per 500g. A
    // unit of weight also turns the tip red in the price mode, and the money mode takes the red
    // away again.
    TChangePriceArgs jin = Args(0, 20, 1, "斤");
    jin.WeightUnit = "500g";
    ChangePriceModel m(jin, prompt);
    m.Show(scheduler);
    EXPECT_EQ(m.Tips(), "【请输入单价(500g)】");
    EXPECT_TRUE(m.TipsRed());
    m.ChooseMode(PriceEntryMode::Money);
    EXPECT_EQ(m.Tips(), "【请输入单品总额：】");
    EXPECT_FALSE(m.TipsRed());
    EXPECT_EQ(m.Text(), "0.00");
    EXPECT_EQ(m.UnitLabel(), "元");
    // Coming back to the price mode restores the tip and its colour but not the first value: the
    // box holds 0.00, not the 20.00 it opened with.
    m.ChooseMode(PriceEntryMode::Price);
    EXPECT_EQ(m.Tips(), "【请输入单价(500g)】");
    EXPECT_TRUE(m.TipsRed());
    EXPECT_EQ(m.Text(), "0.00");

    for (const char *unit : {"公斤", "500g"}) {
        ChangePriceModel weighed(Args(0, 20, 1, unit), prompt);
        weighed.Show(scheduler);
        EXPECT_TRUE(weighed.TipsRed()) << unit;
    }
    ChangePriceModel counted(Args(0, 20, 1, "个"), prompt);
    counted.Show(scheduler);
    EXPECT_EQ(counted.Tips(), "【请输入单价(个)】");
    EXPECT_FALSE(counted.TipsRed());
    const auto plain = counted.Panels();
    EXPECT_EQ(plain[0].Caption, "修改单价");
    EXPECT_TRUE(plain[0].Active);
    EXPECT_TRUE(plain[1].Visible && plain[2].Visible);
    auto keys = counted.Keys();
    EXPECT_EQ(keys[changeprice::kOkKey].Caption, "确定");
    EXPECT_EQ(keys[changeprice::kCancelKey].Y, 210);
    EXPECT_TRUE(keys[changeprice::kDoubleKey].Visible);
    counted.ChooseMode(PriceEntryMode::Discount);
    keys = counted.Keys();
    EXPECT_EQ(keys[changeprice::kCancelKey].Y, 140);
    EXPECT_EQ(keys[changeprice::kCancelKey].Height, 140);
    EXPECT_FALSE(keys[changeprice::kDoubleKey].Visible);
    EXPECT_TRUE(counted.Panels()[1].Active);

    TChangePriceArgs priceOnly = Args(0, 20);
    // Layout 1 hides the discount and total panels but leaves their modes in being; ShortcutsShown
    // adds the key names to the captions.
    priceOnly.Layout = 1;
    priceOnly.ShortcutsShown = true;
    ChangePriceModel entry(priceOnly, prompt);
    entry.Show(scheduler);
    const auto panels = entry.Panels();
    EXPECT_EQ(panels[0].Caption, "修改单价(F5)");
    EXPECT_EQ(panels[1].Caption, "单品折扣(F6)");
    EXPECT_EQ(panels[2].Caption, "单品总额(F7)");
    EXPECT_TRUE(panels[0].Visible);
    EXPECT_FALSE(panels[1].Visible || panels[2].Visible);
    EXPECT_EQ(entry.Keys()[changeprice::kOkKey].Caption, "确定(Enter)");
    EXPECT_EQ(entry.Keys()[changeprice::kCancelKey].Caption, "取消(ESC)");
    entry.ChooseMode(PriceEntryMode::Discount);
    EXPECT_EQ(entry.Mode(), PriceEntryMode::Discount) << "a hidden panel's mode is still chosen";
}

TEST_F(ChangePriceTest, TheViewTakesTheModeKeysEnterEscAndTheDoublingKey)
{
    uitest::EnsureApp();
    ui::DialogContext context;
    // The dialog runs on the test's scheduler, so the tick comes from Advance() below and not from
    // a real timer.
    context.scheduler = &scheduler;
    TChangePriceArgs args = Args(0, 20, 4);
    args.Layout = 1;
    ChangePriceModel m(args, prompt);
    {
        TFrmChangePrice view(m, context);
        view.show();
        EXPECT_EQ(view.Tips()->text().toStdString(), "【请输入单价(个)】");
        EXPECT_FALSE(view.Panel(PriceEntryMode::Discount)->isVisible());
        EXPECT_FALSE(view.Key(0)->isEnabled());
        QTest::keyClick(view.Value(), Qt::Key_F6);
        EXPECT_EQ(m.Mode(), PriceEntryMode::Discount);
        EXPECT_EQ(view.UnitLabel()->text().toStdString(), "%");
        EXPECT_EQ(view.Value()->text().toStdString(), "100");
        EXPECT_FALSE(view.Key(changeprice::kDoubleKey)->isVisible());
        QTest::keyClick(view.Value(), Qt::Key_F7);
        EXPECT_EQ(m.Mode(), PriceEntryMode::Money);
        QTest::keyClick(view.Value(), Qt::Key_F5);
        EXPECT_EQ(m.Mode(), PriceEntryMode::Price);
        EXPECT_TRUE(view.Key(changeprice::kDoubleKey)->isVisible());

        // The change back to the price mode left a selected value, so the 6 replaces it; doubled
        // it reads 12.00, and Return accepts that.
        QTest::keyClicks(view.Value(), "6");
        EXPECT_EQ(m.Text(), "6") << "typed text replaces the selected value";
        scheduler.Advance(100ms);
        EXPECT_TRUE(view.Key(0)->isEnabled()) << "the tick wakes the shown keypad";
        QTest::mouseClick(view.Key(changeprice::kDoubleKey), Qt::LeftButton);
        EXPECT_EQ(view.Value()->text().toStdString(), "12.00");
        QTest::keyClick(view.Value(), Qt::Key_Return);
        EXPECT_EQ(view.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(m.Result(), 12);
    }

    ChangePriceModel escaped(Args(0, 20), prompt);
    TFrmChangePrice view(escaped, context);
    view.show();
    QTest::keyClick(view.Value(), Qt::Key_Escape);
    EXPECT_EQ(escaped.State(), ChangePriceModel::Outcome::Cancelled);
    EXPECT_EQ(view.result(), QDialog::Rejected);
}

//! The sale screen with the till's own dialogs, the price dialog run by a script.
class SalePriceDialogTest : public ChangePriceTest
{
protected:
    SalePriceDialogTest() : touch(prompt)
    {
        env.Dialogs = &touch;
        // This runs wherever the sale screen would open the price dialog. It notes the tip and the
        // discount panel, then tries the typed texts one after another until OK closes the model;
        // when all are refused it cancels, so that the caller gets an outcome.
        touch.SetChangePriceRun([this](ChangePriceModel &m) {
            m.Show(scheduler);
            shown.push_back(m.Tips());
            panels.push_back(m.Panels()[1].Visible);
            scheduler.Advance(100ms);
            for (const std::string &text : typed) {
                m.SetText(text);
                m.Ok();
                if (m.State() != ChangePriceModel::Outcome::Open)
                    return;
            }
            m.Cancel();
        });
        LogIn({"修改单价"});
        // The logged-in user is held as const, so the limit is given to a copy that then takes its
        // place. LogIn has to run first, as the copy needs a user in state.
        std::unique_ptr<model::TAppUser> user = params::testing::Copy(*state.User.Get());
        // With the item's price of 12 the floor becomes 0.8 x 12 = 9.60.
        user->AppUserMaxHandDiscount = 0.8;
        state.User = std::shared_ptr<const model::TAppUser>(std::move(user));
        model::TPosItem &item = FreeItem(1, 12);
        item.ItemPosChangePriceFlag = true;
        PutCatalogue();
    }
    void Watch()
    {
        // Keeps the log type alone. Call it after the line is entered, so that the list holds what
        // the price change logs.
        Model().OperationLogPort = [this](const std::string &type, int, const std::string &, double,
                                          const std::string &, const std::string &, const std::string &, double,
                                          double) { logged.push_back(type); };
    }

    TTouchSaleDialogs touch;
    std::vector<std::string> typed;
    std::vector<std::string> shown;
    std::vector<bool> panels;
    std::vector<std::string> logged;
};

TEST_F(SalePriceDialogTest, TheLineActionChangesThePriceWithinTheHandDiscount)
{
    Enter(1);
    Watch();
    Model().MutableView().SelectedRow = 0;
    typed = {"9.50"};
    // 9.50 is under the floor and the script has no further text, so the dialog is cancelled and
    // the line is neither changed nor logged.
    prompt.ExpectMessage("输入值低于当前用户最大手改折扣[8.0]￥[9.60]，请重新输入。");
    Model().ActModifyPrice();
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 12) << "refused inside the dialog, the line keeps its price";
    EXPECT_TRUE(logged.empty());

    typed = {"9.60"};
    Model().ActModifyPrice();
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 9.6);
    EXPECT_EQ(logged, std::vector<std::string>{"修改价格"});
    EXPECT_EQ(shown.front(), "【请输入单价(个)】");
    EXPECT_TRUE(panels.front()) << "the line action offers all three modes";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SalePriceDialogTest, TheLogNamesTheSupervisorWhoAuthorisedTheDeeperCut)
{
    Sale().EnableUserAuthorization = true;
    Enter(1);
    std::vector<std::string> authorisers;
    Model().OperationLogPort = [&authorisers](const std::string &, int, const std::string &, double,
                                              const std::string &, const std::string &authoriser,
                                              const std::string &, double, double) {
        authorisers.push_back(authoriser);
    };
    Model().MutableView().SelectedRow = 0;
    typed = {"8.00"};
    authorizer->Grants = {0.6};
    prompt.ExpectConfirm("输入值低于当前用户最大手改折扣[8.0]￥[9.60]，是否使用其他用户授权？").Answer(true);
    Model().ActModifyPrice();
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 8);
    EXPECT_EQ(authorisers, std::vector<std::string>{"主管"}) << "the cut is the supervisor's, not the cashier's";

    // Within the cashier's own discount nobody else is named.
    typed = {"10.00"};
    Model().ActModifyPrice();
    ASSERT_EQ(authorisers.size(), 2u);
    EXPECT_EQ(authorisers[1], "");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SalePriceDialogTest, ABareOkKeepsAPriceOfMoreThanTwoDecimals)
{
    Enter(1);
    // The third decimal matters: a box that opened with two would send a rounded price back on OK,
    // and the line would count as changed by hand.
    LineAt(0).OrderDetailPrice = 11.235;
    Model().MutableView().SelectedRow = 0;
    std::vector<std::string> firstValues;
    touch.SetChangePriceRun([&](ChangePriceModel &m) {
        m.Show(scheduler);
        scheduler.Advance(100ms);
        firstValues.push_back(m.Text());
        m.Ok();
    });
    Model().ActModifyPrice();
    ASSERT_EQ(firstValues.size(), 1u);
    EXPECT_EQ(firstValues[0], "11.235");
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 11.235) << "OK without typing changes nothing";
    EXPECT_FALSE(LineAt(0).OrderDetailManualChanged);
}

TEST_F(SalePriceDialogTest, AnItemThatAsksForItsPriceIsSoldAtTheTypedPrice)
{
    Sale().ChangePriceItemShowDialog = true;
    // 5.00 is below the 9.60 that the line action would enforce, so taking it shows that the hand
    // discount sets no floor here.
    typed = {"5.00"};
    Enter(1, 1, true);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 5) << "no floor at entry";
    EXPECT_EQ(panels, std::vector<bool>{false}) << "the price panel only";
    for (const testsupport::PromptRecord &shownPrompt : prompt.Shown())
        EXPECT_EQ(shownPrompt.text.find(kNotBuiltText), std::string::npos) << shownPrompt.text;
}

} // namespace
} // namespace sale::testing
