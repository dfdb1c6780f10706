// The two card dialogs' views offscreen: keys reach the models (the line edit never types by
// itself), F2/F12/Esc bind as the models say, the choice grid's columns and alignment.
#include "CardParamFakes.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "cards/dialogs/TFrmCardNoInput.h"
#include "cards/dialogs/TFrmTouchSelectCardUser.h"
#include "model/StateOps.h"
#include "support/SimulatedCardReaders.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace cards {
namespace {

// Every test starts with two cards of a known type and balance, lent to the till through a fake
// parameter service. The views are driven with synthetic key and mouse events, and both the widget
// and its model are checked afterwards.
class CardDialogViewsTest : public params::testing::TillTest
{
protected:
    CardDialogViewsTest()
    {
        // Qt needs an application object before the first widget exists, and the test bodies build
        // their views after this constructor.
        uitest::EnsureApp();
        params::testing::Lend<services::ICardParameterService>(parameters);
        parameters.Crm = "{}";
        parameters.Types.Add()->CardTypeCode = 1;
        for (int num : {1, 2}) {
            model::TCardUser *card = cards.Add();
            card->CardUserNum = num;
            card->CardUserPrintedNum = "P" + std::to_string(num);
            card->CardUserCardType = 1;
            card->CardUserEnrollShop = 5;
            card->GetCardBalance()->CardBalanceMoney = 12.5;
        }
    }
    // The destructor body runs before the members are destroyed, so the service is withdrawn while
    // `parameters` still exists.
    ~CardDialogViewsTest() override { localdb::UnregisterLocalService<services::ICardParameterService>(); }

    // Declared first, so it is built before the other members here and destroyed after them.
    testsupport::TScopedHost scopedHost{host};
    params::testing::FakeCardParameters parameters;
    model::TCardUserArray cards;
    testsupport::SimulatedMagneticCardReader reader;
};

TEST_F(CardDialogViewsTest, TheChoiceGridShowsTheColumnsOfTheDialog)
{
    CardUserChoiceModel model(cards, "", false, prompt);
    TFrmTouchSelectCardUser view(model);
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("会员卡客户选择"));
    EXPECT_TRUE(view.windowFlags() & Qt::WindowStaysOnTopHint);
    QTableWidget *grid = view.Grid();
    // ASSERT rather than EXPECT: with fewer columns the lookups of column 6 below would return
    // null and be dereferenced.
    ASSERT_EQ(grid->columnCount(), 7);
    const int widths[] = {20, 158, 121, 68, 100, 132, 131};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(grid->columnWidth(c), widths[c]) << c;
    EXPECT_EQ(grid->horizontalHeaderItem(6)->text(), QString::fromUtf8("余额"));
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 6)->text(), "12.50");
    // Only the right-align bit is tested, since a vertical alignment may be combined with it.
    EXPECT_TRUE(grid->item(0, 6)->textAlignment() & Qt::AlignRight);
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 35);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(CardDialogViewsTest, TheChoiceKeysGoToTheModel)
{
    CardUserChoiceModel must(cards, "", true, prompt);
    TFrmTouchSelectCardUser mustView(must);
    // The message is queued before the key press, because the model asks the prompt while the key
    // is being handled.
    prompt.ExpectMessage(choicetexts::kMustChoose);
    QTest::keyClick(mustView.Grid(), Qt::Key_Escape);
    EXPECT_EQ(must.State(), CardUserChoiceModel::Outcome::Open);
    // Up on the first row stays there and Down moves to index 1, so F2 accepts the second card.
    QTest::keyClick(mustView.Grid(), Qt::Key_Up);
    QTest::keyClick(mustView.Grid(), Qt::Key_Down);
    QTest::keyClick(mustView.Grid(), Qt::Key_F2);
    EXPECT_EQ(must.Result(), cards.GetItems(1));
    EXPECT_EQ(mustView.result(), QDialog::Accepted);

    CardUserChoiceModel free(cards, "", false, prompt);
    TFrmTouchSelectCardUser freeView(free);
    // Without a forced choice and without an operation name, F12 cancels with no question asked.
    QTest::keyClick(freeView.Grid(), Qt::Key_F12);
    EXPECT_EQ(free.State(), CardUserChoiceModel::Outcome::Cancelled);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDialogViewsTest, TheNumberFieldTakesOnlyWhatTheModelTakes)
{
    CardNoInputModel model({}, prompt, reader, nullptr, [this] { return now; }, {});
    TFrmCardNoInput view(model);
    EXPECT_EQ(view.size(), QSize(282, 375));
    EXPECT_TRUE(view.windowFlags() & Qt::FramelessWindowHint);
    // The view is never shown here, so isVisible() would be false for any child; isVisibleTo()
    // tells whether the panel would appear with its parent.
    EXPECT_FALSE(view.IcPanel()->isVisibleTo(&view));
    EXPECT_TRUE(view.Field()->alignment() & Qt::AlignRight);
    // The dash is refused and the rest kept, giving "A12". A line edit that also typed by itself
    // would show the dash or double the characters.
    QTest::keyClicks(view.Field(), "A1-2");
    EXPECT_EQ(view.Field()->text(), "A12");
    // The touch keys edit the same text: "A12" becomes "A127", then "A12" again, then "A129".
    QTest::mouseClick(view.TouchKey("7"), Qt::LeftButton);
    QTest::mouseClick(view.TouchKey("Backspace"), Qt::LeftButton);
    QTest::mouseClick(view.TouchKey("9"), Qt::LeftButton);
    EXPECT_EQ(view.Field()->text(), "A129");
    QTest::keyClick(view.Field(), Qt::Key_Return);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(model.CardNumber(), "A129");
}

TEST_F(CardDialogViewsTest, TheNumberDialogCancelsOnF12AndEscAndShowsTheIcPanel)
{
    // Each key gets a fresh model and view, as a cancelled dialog cannot show that the second key
    // works too.
    for (Qt::Key key : {Qt::Key_F12, Qt::Key_Escape}) {
        CardNoInputOptions options;
        options.ShowIcPanel = true;
        CardNoInputModel model(options, prompt, reader, nullptr, [this] { return now; }, {});
        TFrmCardNoInput view(model);
        EXPECT_TRUE(view.IcPanel()->isVisibleTo(&view));
        EXPECT_EQ(view.IcPanel()->text(), QString::fromUtf8("读取IC卡"));
        QTest::keyClick(view.Field(), key);
        EXPECT_EQ(model.State(), CardNoInputModel::Outcome::Cancelled);
        // Rejected is also the result of a QDialog that was never closed, so the model's state
        // above is the proof that the key arrived.
        EXPECT_EQ(view.result(), QDialog::Rejected);
    }
}

TEST_F(CardDialogViewsTest, ASwipeClosesTheOpenDialogWithOk)
{
    // The model is declared outside the inner block so that it outlives its view and can still
    // receive the second swipe.
    CardNoInputModel model({}, prompt, reader, nullptr, [this] { return now; }, {});
    {
        TFrmCardNoInput view(model);
        view.show();
        // The second argument is the card number that the field shows. No event loop runs before
        // the checks, so the swipe must close the dialog synchronously.
        reader.Swipe("9001", "6200123456");
        EXPECT_EQ(view.result(), QDialog::Accepted);
        EXPECT_FALSE(view.isVisible());
        EXPECT_EQ(view.Field()->text(), "6200123456");
    }
    // The view is gone: a late swipe reaches only the model.
    reader.Swipe("9002", "6200999999");
    EXPECT_EQ(model.CardNumber(), "6200123456") << "the dialog had already closed";
}

} // namespace
} // namespace cards
