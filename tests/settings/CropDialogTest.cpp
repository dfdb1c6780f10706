// The recognition region: the crop rectangle's geometry (handles, hit test, moves, turning
// around, the smallest size), one drag through the widget offscreen, and the crop dialog over the
// simulated vision library (the region mapped between the picture panel and the camera picture).
#include "SetupFixture.h"
#include "UiTestApp.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/recognition/engines/SimulatedWmAceKG.h"
#include "devices/vendor/VendorLibrary.h"
#include "platform/recognition/ErrorTexts.h"
#include "platform/recognition/LibraryGrade.h"
#include "settings/crop/CropDialogModel.h"
#include "settings/crop/CropDialogView.h"
#include "settings/crop/DragResizeWidget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <fstream>

namespace settings::crop {

// Found by the test printer beside the types it prints.
[[maybe_unused]] static std::ostream &operator<<(std::ostream &out, const TCropRect &r)
{
    return out << "(" << r.Left << "," << r.Top << " " << r.Width << "x" << r.Height << ")";
}
// Square brackets mark a region of the camera picture and round ones a rectangle on the panel, so
// a failed comparison shows which coordinates it is about.
[[maybe_unused]] static std::ostream &operator<<(std::ostream &out, const TCropRegion &r)
{
    return out << "[" << r.X << "," << r.Y << " " << r.Width << "x" << r.Height << "]";
}

} // namespace settings::crop

namespace settings::testing {
namespace {

using crop::TCropDialogModel;
using crop::TCropPoint;
using crop::TCropRect;
using crop::TCropRegion;
using crop::TDragResizeGeometry;

//! A selected rectangle at (100, 100), 100 × 100.
TDragResizeGeometry Selected()
{
    TDragResizeGeometry g;
    // The right and bottom edges lie at 200; the presses and results in the tables below are
    // worked out from these numbers.
    g.SetBounds({100, 100, 100, 100});
    g.SetSelected(true);
    return g;
}

// One drag from press to release. Handles are numbered clockwise from the top left: 0 is that
// corner, 1 the top, 3 the right, 4 the bottom right, 5 the bottom and 7 the left.
struct DragCase
{
    const char *name;
    TCropPoint press;
    int handle; //!< the handle the press takes (−1: the body)
    // Pointer positions, not distances; the rectangle changes by how far the pointer has gone from
    // the press.
    std::vector<TCropPoint> moves;
    TCropRect during; //!< after the moves
    // Differs from `handle` when an edge was dragged past the opposite one, because the drag then
    // goes on with the opposite handle.
    int activeAfter;
    TCropRect released;
};

// In the first row the right edge goes from 200 to 50, past the left edge at 100. The rectangle
// becomes 50 to 100 and handle 7 takes over, so the move to 40 gives left 40 and width 60. In the
// width-zero row the edges meet at 100 without crossing, so handle 3 stays active and the release
// raises the width to 1. The body row adds up to 30 right and 20 up.
const DragCase kDragCases[] = {
    {"TheRightHandlePastTheLeftEdgeTurnsAroundAndGoesOnWithTheLeft", {200, 150}, 3, {{50, 150}, {40, 150}},
     {40, 100, 60, 100}, 7, {40, 100, 60, 100}},
    {"TheBottomHandlePastTheTopTurnsAroundWithTheTopHandle", {150, 200}, 5, {{150, 60}}, {100, 60, 100, 40}, 1,
     {100, 60, 100, 40}},
    {"TheTopLeftCornerPastBothEdgesBecomesTheBottomRight", {100, 100}, 0, {{250, 260}}, {200, 200, 50, 60}, 4,
     {200, 200, 50, 60}},
    {"ReleasingAtWidthZeroGivesOne", {200, 150}, 3, {{100, 150}}, {100, 100, 0, 100}, 3, {100, 100, 1, 100}},
    // The top handle of a 100-wide rectangle starts at x 136; its leftmost 7 pixels lie in the
    // top-left corner's square (up to x 142), which is tried first.
    {"ThePressOnTheLeftOfTheTopHandleTakesTheCorner", {142, 90}, 0, {{152, 100}}, {110, 110, 90, 90}, 0,
     {110, 110, 90, 90}},
    {"ThePressJustRightOfThatTakesTheTopHandle", {143, 90}, 1, {{153, 100}}, {100, 110, 100, 90}, 1,
     {100, 110, 100, 90}},
    {"TheBodyMovesWholeKeepingItsSize", {150, 160}, -1, {{170, 150}, {180, 140}}, {130, 80, 100, 100}, -1,
     {130, 80, 100, 100}},
};

class CropDragTest : public ::testing::TestWithParam<DragCase>
{};

TEST_P(CropDragTest, APressMovesAndReleases)
{
    const DragCase &row = GetParam();
    TDragResizeGeometry g = Selected();
    // A press that takes nothing ends the row here, since the moves after it would prove nothing.
    ASSERT_TRUE(g.Press(row.press));
    EXPECT_EQ(g.ActiveHandle(), row.handle);
    // A press takes either a handle or the body, so the body moves exactly when no handle is
    // active.
    EXPECT_EQ(g.MovingBody(), row.handle < 0);
    for (const TCropPoint &p : row.moves)
        g.Move(p);
    EXPECT_EQ(g.Bounds(), row.during);
    EXPECT_EQ(g.ActiveHandle(), row.activeAfter);
    // The release both ends the drag and brings the size back to at least 1, so the bounds are
    // compared again after it.
    g.Release();
    EXPECT_EQ(g.Bounds(), row.released);
    EXPECT_EQ(g.ActiveHandle(), -1);
    EXPECT_FALSE(g.Dragging());
}

INSTANTIATE_TEST_SUITE_P(Drags, CropDragTest, ::testing::ValuesIn(kDragCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(CropGeometryTest, HandlesSitAroundTheRectangleAndAPressElsewhereUnselects)
{
    TDragResizeGeometry g = Selected();
    const auto h = g.HandlePositions();
    // Each position is the handle's top-left corner, 14 less than the point it marks: 86 for the
    // edge at 100, 136 for the middle at 150, 186 for the edge at 200.
    const std::vector<std::pair<int, int>> expected = {{86, 86},   {136, 86},  {186, 86},  {186, 136},
                                                       {186, 186}, {136, 186}, {86, 186},  {86, 136}};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(std::make_pair(h[i].X, h[i].Y), expected[i]) << "handle " << i;
    // A hit square reaches one pixel above and left of the handle and is 58 wide.
    EXPECT_EQ(g.HitHandle({85, 85}), 0);
    EXPECT_EQ(g.HitHandle({84, 85}), -1);
    // This point lies in the squares of handles 0, 1 and 7 at once, as each reaches 142 there; the
    // corner wins.
    EXPECT_EQ(g.HitHandle({142, 142}), 0);
    // Handle 4 sits at 186, so its square runs from 185 to 242, and 243 in the next check is one
    // past it.
    EXPECT_EQ(g.HitHandle({242, 242}), 4);
    EXPECT_EQ(g.HitHandle({243, 242}), -1);

    // Outside a drag the size is never below 1; during one it may be.
    g.SetBounds({10, 10, 0, -3});
    EXPECT_EQ(g.Bounds(), (TCropRect{10, 10, 1, 1}));

    // A press on neither a handle nor the body leaves the rectangle unselected: its handles are
    // hidden then, so a press on a handle's place moves nothing.
    g.SetBounds({100, 100, 100, 100});
    EXPECT_FALSE(g.Press({400, 400}));
    EXPECT_FALSE(g.Selected());
    g.Release();
    // With the rectangle selected the same point would hit handle 0.
    EXPECT_EQ(g.HitHandle({86, 86}), -1);
    // (150, 150) is clear of the handles' hit squares, so the press can only take the body.
    EXPECT_TRUE(g.Press({150, 150})) << "a press on the body selects it again";
    EXPECT_TRUE(g.MovingBody());
}

TEST(CropGeometryTest, TheWidgetDragsOffscreenAndKeepsThePointerOnThePicture)
{
    uitest::EnsureApp();
    QWidget panel;
    panel.resize(652, 494);
    crop::TDragResize rectangle(&panel);
    rectangle.SetSelected(true);
    rectangle.SetBounds({100, 100, 100, 100});
    panel.show();
    // The widget covers the whole panel and not just the rectangle, so mouse positions in the
    // widget are panel positions.
    EXPECT_EQ(rectangle.geometry(), panel.rect());
    // Delivers the event straight to the widget and returns once it is handled, without a real
    // pointer. `buttons` is the state after the event, so a press and a move carry the left button
    // and a release carries none.
    const auto send = [&rectangle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, rectangle.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&rectangle, &event);
    };
    // The right handle dragged to the left of the left edge, then on past the panel's edge.
    send(QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton);
    send(QEvent::MouseMove, {50, 150}, Qt::LeftButton);
    EXPECT_EQ(rectangle.Geometry().ActiveHandle(), 7);
    // The pointer is held at x 0 instead of −30. The left edge follows it to 0 while the other
    // edge stays at 100, which gives a width of 100.
    send(QEvent::MouseMove, {-30, 150}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {-30, 150}, Qt::NoButton);
    EXPECT_EQ(rectangle.Geometry().Bounds(), (TCropRect{0, 100, 100, 100})) << "the drag stops at the panel's edge";
    EXPECT_FALSE(rectangle.Geometry().Dragging());
    // A grab left behind after the release would keep sending mouse input to this widget.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Grabbing renders the widget into a pixmap, so its painting runs too.
    EXPECT_FALSE(rectangle.grab().isNull());
}

// Builds the recognition library over a simulated backend in a temporary directory and hands its
// engine to the dialog's environment. The dialog model is created by each test, which can change
// the environment first.
class CropDialogTest : public SetupTest
{
protected:
    CropDialogTest()
    {
        uitest::EnsureApp();
        backends.Use(platform::recognition::kWmAceKGLibrary, wmAce);
        // The file has to be there before the load below. The stream is a temporary, so it is
        // written and closed by the end of this statement.
        std::ofstream(dir / platform::recognition::kWmAceKGLibrary) << "MZ";
        registry = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        libraries = std::make_unique<devices::recognition::TRecognitionLibraries>(dir.Path(), *registry, backends);
        EXPECT_TRUE(libraries->LoadWmAceKG());
        // Scripts the region calls of the backend, so that a region stored through the engine can
        // be read back by `Stored`.
        devices::recognition::ScriptWmAceScaleRegion(*wmAce);
        env.Prompt = &prompt;
        env.Engine = &libraries->WmAce();
        env.ProgramDir = dir.Path();
    }
    // Asks the engine and not the dialog model, so a test sees what reached the library. The
    // values start at zero, which is also what a test expects when nothing was stored.
    TCropRegion Stored()
    {
        std::int32_t x = 0, y = 0, w = 0, h = 0;
        libraries->WmAce().GetScaleSetting(x, y, w, h);
        return {x, y, w, h};
    }

    // The order of these members matters: the libraries are built on the registry and the registry
    // on the backends, and destruction runs the other way round.
    devices::DeviceBackendRegistry backends;
    std::shared_ptr<devices::SimulatedBackend> wmAce = std::make_shared<devices::SimulatedBackend>();
    std::unique_ptr<devices::VendorLibraryRegistry> registry;
    std::unique_ptr<devices::recognition::TRecognitionLibraries> libraries;
    crop::TCropDialogEnv env;
};

TEST_F(CropDialogTest, TheRegionStartsOnThePanelAsTheCameraPictureHasIt)
{
    EXPECT_EQ(TCropDialogModel(env, "", {0, 0, 0, 0}).StartBounds(), (TCropRect{52, 52, 552, 394}))
        << "no region yet: the panel's left and top + 50, its size − 100";
    // The panel is 652 × 494 and the camera picture 640 × 480: 320 · 652 / 640 = 326 and 240 · 494
    // / 480 = 247.
    EXPECT_EQ(TCropDialogModel(env, "", {320, 240, 320, 240}).StartBounds(), (TCropRect{326, 247, 326, 247}));
    // Each value falls back by itself: x −4 and width 0 take the defaults 52 and 552, while y and
    // height are scaled as usual.
    EXPECT_EQ(TCropDialogModel(env, "", {-4, 240, 0, 240}).StartBounds(), (TCropRect{52, 247, 552, 247}));
    // The picture shown: the given one when it exists, else out.jpg beside the program.
    std::ofstream(dir / "shot.jpg") << "x";
    // The file holds a single letter, so being there is enough; whether it can be decoded plays no
    // part in the choice.
    EXPECT_EQ(TCropDialogModel(env, (dir / "shot.jpg").string(), {}).PictureToShow(), dir / "shot.jpg");
    EXPECT_EQ(TCropDialogModel(env, (dir / "gone.jpg").string(), {}).PictureToShow(), dir / "out.jpg");
}

struct CropCase
{
    const char *name;
    TCropRect onPanel;
    const char *refusal; //!< null: stored
    // What the fields show after the attempt. They take the converted region even when it is
    // refused.
    TCropRegion fields;
};

const CropCase kCropCases[] = {
    {"TheCentreQuarterIsStoredInPictureCoordinates", {326, 247, 326, 247}, nullptr, {320, 240, 320, 240}},
    {"ARectangleAtThePanelsLeftEdgeIsRefused", {0, 247, 326, 247}, "坐标X要大于0", {0, 240, 320, 240}},
    {"ARectangleAtThePanelsTopEdgeIsRefused", {10, 0, 326, 247}, "坐标Y要大于0", {10, 0, 320, 240}},
    {"ARectangleRunningPastTheRightIsRefused", {10, 10, 652, 100}, "坐标X+宽度 要小于等于640", {10, 10, 640, 97}},
    {"ARectangleRunningPastTheBottomIsRefused", {10, 10, 100, 494}, "坐标Y+高度 要小于等于480", {10, 10, 98, 480}},
};

class CropTableTest : public CropDialogTest, public ::testing::WithParamInterface<CropCase>
{};

TEST_P(CropTableTest, CropChecksTheRegionAndStoresIt)
{
    const CropCase &row = GetParam();
    // The starting region matches no row's result, so the fields can only pass if `Crop` has set
    // them.
    TCropDialogModel model(env, "", {5, 6, 7, 8});
    prompt.ExpectMessage(row.refusal ? row.refusal : "裁剪成功");
    EXPECT_EQ(model.Crop(row.onPanel), row.refusal == nullptr);
    EXPECT_EQ(model.Fields(), row.fields);
    // After a refusal the library still reports its empty region.
    EXPECT_EQ(Stored(), row.refusal ? TCropRegion{} : row.fields);
    EXPECT_TRUE(prompt.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(Rows, CropTableTest, ::testing::ValuesIn(kCropCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(CropDialogTest, ALibraryErrorIsShownAndTheGivenValuesStay)
{
    // Scripts the backend again so that it answers with the error −4; the message expected below
    // is looked up from the same code.
    devices::recognition::ScriptWmAceScaleRegion(*wmAce, -4);
    TCropDialogModel model(env, "", {5, 6, 7, 8});
    prompt.ExpectMessage(platform::recognition::WmAceKGErrorText(-4));
    EXPECT_FALSE(model.Crop({326, 247, 326, 247}));
    // Without the library nothing is stored either.
    env.Engine = nullptr;
    TCropDialogModel absent(env, "", {5, 6, 7, 8});
    prompt.ExpectMessage("WmAceKG-x86.dll未加载");
    EXPECT_FALSE(absent.Crop({326, 247, 326, 247}));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CropDialogTest, TheDialogCropsOnEscAndAsksBeforeLeaving)
{
    TCropDialogModel model(env, (dir / "missing.jpg").string(), {320, 240, 320, 240});
    crop::TFrmTouchCutImage dialog(model);
    EXPECT_EQ(dialog.size(), QSize(656, 545));
    // The panel's place and size are the source of the default start rectangle: 2 + 50 = 52 and
    // 652 − 100 = 552.
    EXPECT_EQ(dialog.Panel()->geometry(), QRect(2, 2, 652, 494));
    // The field shows the value in picture coordinates, 320, and not the 326 at which the
    // rectangle is drawn.
    EXPECT_EQ(dialog.Field(0)->text(), "320");
    EXPECT_TRUE(dialog.Field(0)->isReadOnly());
    EXPECT_TRUE(dialog.Picture()->pixmap().isNull()) << "no picture and no out.jpg: an empty area";
    EXPECT_EQ(dialog.Rectangle()->Geometry().Bounds(), (TCropRect{326, 247, 326, 247}));

    // With the answer no the dialog stays usable, and the Esc below works on the same one. A new
    // dialog's result is Rejected as well, so it is the answered question that shows the exit was
    // asked for.
    prompt.ExpectConfirm("退出当前图片裁剪,确定退出吗?").Answer(false);
    dialog.PressExit();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(prompt.AllAnswered());

    prompt.ExpectMessage("裁剪成功");
    // A plain QDialog rejects on Esc; this one crops and accepts.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The region went from 320 to 326 on the panel and came back as 320, so opening and cropping
    // without a drag does not shift it.
    EXPECT_EQ(model.Result(), (TCropRegion{320, 240, 320, 240}));
    EXPECT_EQ(Stored(), (TCropRegion{320, 240, 320, 240}));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace settings::testing
