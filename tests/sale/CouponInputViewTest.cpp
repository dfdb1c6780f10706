// The electronic coupon dialog and the coupon type choice on screen (offscreen Qt): the type
// choice's keys, and the sale screen's and the card deposit's entries end to end with codes
// typed into the dialog and verified at the tenant server on loopback.
#include "CouponEntryFixture.h"
#include "UiTestApp.h"
#include "params/cache/ParamCacheKeys.h"
#include "sale/views/CouponInputView.h"
#include "sale/views/ItemPickerViews.h"
#include "support/TestHost.h"
#include "ui/TFrmTouchThirdCoupon.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace sale::coupons {
namespace {

using testing::CouponEntryTest;

// Chosen must give a type's index in the list passed to the constructor, not its row on screen.
// The test sorts first so that the two differ, and shows that Esc neither closes the dialog nor
// chooses.
TEST(ThirdCouponPickViewTest, RowsSortByHeaderAndOnlyAChoiceLeavesTheDialog)
{
    uitest::EnsureApp();
    ui::TFrmTouchThirdCoupon dialog({{"午餐券", "9.50", "20.00"}, {"早餐券", "5.00", "10.00"}, {"晚餐券", "1.00", "30.00"}});
    dialog.show();
    QTableWidget *grid = dialog.Grid();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text().toStdString(), "消费券类型");
    EXPECT_EQ(dialog.OkButton()->text().toStdString(), "确定（F2）");
    // textAlignment may carry a vertical flag as well, so the mask keeps only the right-align bit
    // before comparing.
    EXPECT_EQ(grid->item(0, 2)->textAlignment() & Qt::AlignRight, Qt::AlignRight);

    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Esc is swallowed";
    EXPECT_FALSE(dialog.Chosen());

    grid->sortItems(3, Qt::AscendingOrder); // by face value: 早餐券, 午餐券, 晚餐券
    grid->selectRow(0);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    // Three Downs from row 0 stop at the last row, 2, and the Up goes back to row 1. Under this
    // sort row 1 is 午餐券, the first type passed in, so Chosen gives 0 where the screen row would
    // give 1.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(dialog.Chosen());
    EXPECT_EQ(*dialog.Chosen(), 0u) << "the row as given, whatever the sorting";
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Adds a Qt application, the loopback caller and the cached lists to CouponEntryTest, so that
// TTouchSaleDialogs can open its real dialog. scopedHost is a member, so it is built before the
// constructor's body runs and destroyed before the base fixture's state.
class CouponInputViewTest : public CouponEntryTest
{
protected:
    CouponInputViewTest()
    {
        uitest::EnsureApp();
        host.Ro.RpcCaller = &callers->caller;
        auto resources = std::make_unique<model::TBranchResourceArray>();
        model::TBranchResource *resource = resources->Add();
        resource->BranchResourceName = params::cachekey::ThirdPartyCoupons;
        resource->BranchResourceParam = "美团,抖音";
        PutList(params::cachekey::ThirdPartyCoupons, std::move(resources));
        // Each style key gets a list with one default row, not an empty list.
        for (const char *key : {params::cachekey::TouchFormStyle, params::cachekey::CenterTouchFormStyle}) {
            auto layout = std::make_unique<model::TTouchFormStyleArray>();
            layout->Add();
            PutList(key, std::move(layout));
        }
    }

    //! Chooses automatic detection (the till's default platform is Douyin), types the code into
    //! the open dialog, presses Enter, then ticks all when asked and OK.
    static void EnterInDialog(const std::string &code, bool tickAll)
    {
        // The dialog blocks its caller, so the typing is queued here before it opens and runs from
        // the dialog's own event loop. The code is captured by copy because the reference need not
        // outlive EnterInDialog.
        QTimer::singleShot(0, [code, tickAll] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            // Comes before the typing: Return verifies the code at once, for whichever platform is
            // chosen at that moment.
            dialog->findChild<QPushButton *>("pnlAll")->click();
            auto *edit = dialog->findChild<QLineEdit *>("edtPrintedNum");
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, QString::fromStdString(code));
            QTest::keyClick(edit, Qt::Key_Return);
            // A code with two coupons brings two unticked rows, which btnOK ticks; a single row
            // arrives ticked. F2 then confirms what is ticked.
            if (tickAll)
                dialog->findChild<QPushButton *>("btnOK")->click();
            QTest::keyClick(dialog, Qt::Key_F2);
        });
    }

    testsupport::TScopedHost scopedHost{host};
};

TEST_F(CouponInputViewTest, TheSaleScreensEntryReturnsTheCouponsOfAMeituanCode)
{
    Coupons(json::array({Meituan("123456789012", 2)}));
    TTouchSaleDialogs dialogs(prompt);
    std::unique_ptr<model::TTicketParamArray> coupons;
    std::unique_ptr<model::TPosOrderDetailArray> lines;
    // Queued before ShowCouponInput, which returns only after the dialog has closed.
    EnterInDialog("123456789012", true);
    ASSERT_TRUE(dialogs.ShowCouponInput(coupons, lines, false, false));
    ASSERT_NE(coupons, nullptr);
    ASSERT_EQ(coupons->Count(), 2);
    EXPECT_EQ(coupons->GetItems(0)->TicketName, "美团50元券");
    EXPECT_EQ(coupons->GetItems(1)->TicketRefNo, "123456789012");
    EXPECT_EQ(coupons->GetItems(1)->TicketKind, "美团");
    // No item was picked for these coupons, so the list of lines comes back present but empty.
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->Count(), 0);
    EXPECT_EQ(LastTeamType(), "美团") << "detected from the code";
}

// The deposit entry hands back the platform beside the coupon. Automatic detection is chosen here
// too, so 美团 comes from the all-digit code and not from the till's default 抖音.
TEST_F(CouponInputViewTest, TheCardDepositEntryReturnsOneStoredValueCouponWithItsPlatform)
{
    json deposit = Meituan("88886666");
    deposit["ticketType"] = "储值券";
    Coupons(json::array({deposit}));
    TTouchSaleDialogs dialogs(prompt);
    std::unique_ptr<model::TTicketParamArray> coupons;
    std::string platform;
    EnterInDialog("88886666", false);
    ASSERT_TRUE(dialogs.ShowCardDepositCouponInput(coupons, platform));
    ASSERT_EQ(coupons->Count(), 1);
    EXPECT_EQ(coupons->GetItems(0)->TicketCategory, "会员卡储值券");
    EXPECT_EQ(platform, "美团");
}

TEST_F(CouponInputViewTest, ThePanelDrawnChosenIsThePlatformTheDialogTakesCodesFor)
{
    // Opened on the till's default platform (抖音, the PosConfig option) its panel alone is drawn
    // pressed in and yellow; a click on another moves both; the item tiles are a plain ground
    // until a coupon offers items.
    TTouchThirdCouponChooser chooser(nullptr);
    TCouponInputModel model(SessionCouponInputEnv(prompt, chooser, {}, false), false, false, false);
    model.Show();
    TFrmCouponInput dialog(model);
    dialog.show();
    QApplication::processEvents();
    // Gives the names of the visible panels drawn pressed in, and on each call also checks that
    // the yellow ground goes with the pressed state. Returning the whole list lets one comparison
    // show that the right panel is chosen and no other is.
    const auto drawnChosen = [&] {
        std::vector<std::string> chosen;
        for (const char *name : {"pnlAll", "pnlDP", "pnlMT", "pnlNM", "pnlWXDJQ", "pnlAlipay", "pnlFreeMud"}) {
            QPushButton *panel = dialog.Panel(name);
            if (!panel || !panel->isVisibleTo(&dialog))
                continue;
            const bool yellow = panel->palette().color(QPalette::Button) == QColor(Qt::yellow);
            EXPECT_EQ(panel->isChecked(), yellow) << name << ": pressed in exactly when yellow";
            if (panel->isChecked())
                chosen.push_back(name);
        }
        return chosen;
    };
    EXPECT_EQ(model.State().Platform, "抖音V2");
    EXPECT_EQ(drawnChosen(), std::vector<std::string>{"pnlNM"});
    QTableWidget *tiles = dialog.findChild<QTableWidget *>("asgPosItem");
    EXPECT_EQ(tiles->rowCount() * tiles->columnCount(), 0) << "no empty tile";
    EXPECT_FALSE(tiles->isVisible()) << "no empty panel beside the coupons";
    dialog.Panel("pnlMT")->click();
    EXPECT_EQ(model.State().Platform, "美团");
    EXPECT_EQ(drawnChosen(), std::vector<std::string>{"pnlMT"});
    // A checkable button would normally release on a second click, which would leave no platform
    // chosen.
    dialog.Panel("pnlMT")->click();
    EXPECT_EQ(drawnChosen(), std::vector<std::string>{"pnlMT"}) << "a second click keeps it chosen";
}

// Without a weigh function ReadScaleWeight shows the message and gives nullopt; with one it hands
// over the price and returns the result, here 5 / 10 = 0.5.
TEST_F(CouponInputViewTest, WeighingWithoutTheHostsDialogIsNotThere)
{
    TTouchSaleDialogs dialogs(prompt);
    prompt.ExpectMessage("ReadScaleWeight接口尚未实现！");
    EXPECT_EQ(dialogs.ReadScaleWeight(5), std::nullopt);
    dialogs.SetWeighRun([](double price) { return std::optional<double>(price / 10); });
    EXPECT_EQ(dialogs.ReadScaleWeight(5), 0.5);
}

} // namespace
} // namespace sale::coupons
