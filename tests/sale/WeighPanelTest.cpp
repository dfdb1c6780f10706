// The weighing panel: its cells' texts, sizes and colours as a table, the default column widths,
// the panel offscreen with an overload in red, and the sale screen's enter and exit steps
// driving the scale.
#include "UiTestApp.h"
#include "SaleFixture.h"
#include "model/settings.h"
#include "sale/WeighPanelCells.h"
#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "sale/views/WeighPanelView.h"

#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QTableWidget>

#include <filesystem>
#include <tuple>

namespace sale::testing {
namespace {

TEST(WeighPanelCells, TextsSizesAndColours)
{
    struct Case
    {
        int col;
        double weight;
        const char *word;
        const char *text;
        std::uint32_t colour;
    } cases[] = {
        {0, 2.5, "", "2.500", kWeighBlue},     {0, -0.34, "", "-0.340", kWeighRed},
        {0, 0, "超重", "超重", kWeighRed},      {0, 0, "负载", "负载", kWeighRed},
        {0, 0, "超低", "超低", kWeighRed},      {1, 0, "", "12.80", 0x000000},
        {2, 0, "", "4.26", 0x000000},
    };
    platform::scale::TWeighPanel panel;
    panel.UnitPrice = 12.8;
    panel.Total = 4.2624;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        panel.Weight = c.weight;
        panel.WeightWord = c.word;
        const TWeighCell cell = WeighValueCell(c.col, panel);
        EXPECT_EQ(cell.Text, c.text);
        EXPECT_EQ(cell.Colour, c.colour);
        EXPECT_EQ(cell.FontSize, 16);
    }
    EXPECT_EQ(WeighNumberText(0, 1, 7.0), "7");
    EXPECT_EQ(WeighGridColumns(301), (std::array<int, 3>{100, 100, 101}));
    EXPECT_EQ(IndicatorColour(true), kWeighRed);
    EXPECT_EQ(IndicatorColour(false), kIndicatorDark);
}

TEST(WeighPanelViewTest, AnOverloadIsRedAndTheStableShapeLit)
{
    uitest::EnsureApp();
    WeighPanelView view;
    view.resize(420, 90);
    platform::scale::TWeighPanel panel;
    panel.WeightWord = "超重";
    panel.UnitPrice = 12.8;
    panel.Stable = true;
    panel.SmartVisible = true;
    view.show();
    view.Render(panel);
    const QTableWidgetItem *weight = view.Grid()->item(1, 0);
    EXPECT_EQ(weight->text().toStdString(), "超重");
    EXPECT_EQ(weight->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(weight->textAlignment(), static_cast<int>(Qt::AlignCenter));
    EXPECT_EQ(view.Grid()->item(1, 1)->text().toStdString(), "12.80");
    const QImage stable = view.Shape(0)->grab().toImage();
    const QImage zero = view.Shape(1)->grab().toImage();
    EXPECT_EQ(stable.pixelColor(7, 7), QColor(255, 0, 0));
    EXPECT_EQ(zero.pixelColor(7, 7), QColor(0, 0, 0));
    // Without saved columns the grid takes a third, a third and the rest.
    EXPECT_EQ(view.Grid()->columnWidth(0), view.Grid()->viewport()->width() / 3);
    uitest::ExpectPicture(view, QString::fromStdString(std::filesystem::temp_directory_path().string()),
                          "weigh_panel_overload");
}

// A lamp follows the scale from painting to painting, and a painting that leaves its colour
// alone does not style it again (which polishes it again, on every painting of the screen).
TEST(WeighPanelViewTest, ALampIsStyledAgainOnlyWhenItsColourChanges)
{
    uitest::EnsureApp();
    WeighPanelView view;
    view.resize(420, 90);
    platform::scale::TWeighPanel panel;
    panel.SmartVisible = true;
    view.show();
    view.Render(panel);
    struct TStyleCounter final : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::StyleChange)
                ++Changes;
            return false;
        }
        int Changes = 0;
    } stableStyles, zeroStyles;
    view.Shape(0)->installEventFilter(&stableStyles);
    view.Shape(1)->installEventFilter(&zeroStyles);
    struct Case
    {
        const char *what;
        bool stable;
        int stableChanges; // the stable lamp's restylings so far
        QColor stableColour;
    } cases[] = {
        {"the same panel again", false, 0, QColor(0, 0, 0)},
        {"the weight settles", true, 1, QColor(255, 0, 0)},
        {"still settled", true, 1, QColor(255, 0, 0)},
        {"the weight moves again", false, 2, QColor(0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        panel.Stable = c.stable;
        view.Render(panel);
        EXPECT_EQ(stableStyles.Changes, c.stableChanges);
        EXPECT_EQ(zeroStyles.Changes, 0) << "the zero lamp kept its colour";
        EXPECT_EQ(view.Shape(0)->grab().toImage().pixelColor(7, 7), c.stableColour);
    }
}

std::shared_ptr<const model::TGridCustomSetting> SavedWeighColumns(
    std::initializer_list<std::tuple<int, int, bool>> columns)
{
    auto setting = std::make_shared<model::TGridCustomSetting>();
    setting->GridName = "asgCalc";
    for (const auto &[index, width, visible] : columns) {
        model::TColumnCustomSetting &column = *setting->GetColSettings()->Add();
        column.ColIndex = index;
        column.ColWidth = width;
        column.ColVisable = visible;
    }
    return setting;
}

TEST(WeighPanelViewTest, TheTenantsSavedColumnsAreAppliedAndTheRestKeepTheirThird)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<const model::TGridCustomSetting> saved;
        std::array<int, 3> widths;
    };
    const std::array<int, 3> defaults{100, 100, 101};
    const Case cases[] = {
        {"nothing saved", nullptr, defaults},
        {"saved without columns", SavedWeighColumns({}), defaults},
        {"all three", SavedWeighColumns({{0, 80, true}, {1, 90, true}, {2, 70, true}}), {80, 90, 70}},
        {"the total hidden, the price without width",
         SavedWeighColumns({{0, 150, true}, {1, 0, true}, {2, 64, false}}),
         {150, 100, 0}},
        {"a column the grid has not", SavedWeighColumns({{5, 40, true}}), defaults},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WeighGridColumns(defaults, c.saved.get()), c.widths);
    }

    uitest::EnsureApp();
    WeighPanelView view;
    view.resize(420, 90);
    view.show();
    view.SetSavedColumns(SavedWeighColumns({{0, 150, true}, {1, 90, true}, {2, 64, false}}));
    view.Render({});
    EXPECT_EQ(view.Grid()->columnWidth(0), 150);
    EXPECT_EQ(view.Grid()->columnWidth(1), 90);
    EXPECT_TRUE(view.Grid()->isColumnHidden(2));
    view.SetSavedColumns(nullptr);
    EXPECT_FALSE(view.Grid()->isColumnHidden(2)) << "the layout's columns gone, the defaults are back";
    EXPECT_EQ(view.Grid()->columnWidth(0), view.Grid()->viewport()->width() / 3);
}

using SaleScaleStepsTest = SaleTest;

TEST_F(SaleScaleStepsTest, EnteringSetsTheScaleUpAndLeavingStopsIt)
{
    scale.IsEnabled = true;
    scale.IsDirectShow = true;
    scale.Continuous = 0.7;
    Model();
    EXPECT_EQ(scale.Host, &Model());
    Model().EnterFrame();
    EXPECT_EQ(scale.Enters, 1);
    EXPECT_DOUBLE_EQ(scale.Continuous, 0);
    EXPECT_TRUE(Model().View().WeighPanelVisible);
    EXPECT_TRUE(Model().ExitScreen());
    EXPECT_EQ(scale.Leaves, 1);
}

TEST_F(SaleScaleStepsTest, TheSaleScreenPaintsThePanelOfADirectShowScale)
{
    uitest::EnsureApp();
    scale.IsEnabled = true;
    scale.IsDirectShow = true;
    scale.Weight = 1.5;
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    view.resize(1024, 768);
    Model().EnterFrame();
    view.show();
    ASSERT_TRUE(view.WeighPanel()->isVisible());
    EXPECT_EQ(view.WeighPanel()->Grid()->item(1, 0)->text().toStdString(), "1.500");
    // A new reading repaints the panel without a repaint of the screen.
    scale.Weight = 2.25;
    scale.NotifyPanel();
    EXPECT_EQ(view.WeighPanel()->Grid()->item(1, 0)->text().toStdString(), "2.250");
    scale.IsDirectShow = false;
    Model().EnterFrame();
    EXPECT_FALSE(view.WeighPanel()->isVisible());
}

TEST_F(SaleScaleStepsTest, ARefundTotalStandsInThePanelsTotalUntilTheScaleReadsAgain)
{
    uitest::EnsureApp();
    scale.IsEnabled = true;
    scale.IsDirectShow = true;
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    view.resize(1024, 768);
    Model().EnterFrame();
    view.show();
    Model().MutableView().WeighTotalText = "-1,250.00";
    Model().RefreshOrderView(nullptr);
    EXPECT_EQ(view.WeighPanel()->Grid()->item(1, 2)->text().toStdString(), "-1,250.00");
    scale.NotifyPanel();
    EXPECT_EQ(view.WeighPanel()->Grid()->item(1, 2)->text().toStdString(), "0.00");
}

} // namespace
} // namespace sale::testing
