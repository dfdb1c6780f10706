// The choice among the recognised candidates: the three cards of the popup (pictures, prices,
// the text card, what a tap adds), its busy state and parked list, the frame form of the same
// choice, and the window itself offscreen.
#include "RecognitionFixture.h"

#include "UiTestApp.h"
#include "devices/recognition/popup/AiItemPopupModel.h"
#include "devices/recognition/popup/TFrmShowAiItem.h"
#include "model/runtime/CloneOf.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace devices::recognition::testing {
namespace {

// Tests how recognised candidates are offered and how a choice is reported, with a host that
// merely records the calls it receives. The popup model turns an item list into three card views
// and calls the host on a tap; the window draws that model, while the frame form talks to the host
// directly. Progress, the parked list and the last shown result live in the shared state returned
// by params::Recognition(), so the tests set and check that state around the calls to the model.
class RecordingPopupHost final : public platform::recognition::IAiPopupHost
{
public:
    std::vector<std::string> Calls;
    void AddRecognizedItem(const std::string &num) override { Calls.push_back("add:" + num); }
    void RunRecognitionAction() override { Calls.push_back("recognise"); }
    void QueryItemByText(const std::string &text) override { Calls.push_back("query:" + text); }
    void ShortcutKey(char key) override { Calls.push_back(std::string("key:") + key); }
};

class AiItemPopupTest : public RecognitionTest
{
protected:
    AiItemPopupTest()
    {
        popupEnv.Host = &host;
        popupEnv.ProgramDir = dir.Path();
        popupEnv.AIType = "PellowAI";
        // The callbacks read the fixture's fields when they are called, so a test can change
        // anyCard or style after the model has been built.
        popupEnv.AnyCardTenant = [this] { return anyCard; };
        popupEnv.Style = [this] { return std::shared_ptr<const model::TTouchFormStyle>(model::CloneOf(style)); };
        popupEnv.HalfKiloUnitText = [] { return std::string("斤"); };
        popup = std::make_unique<TAiItemPopupModel>(popupEnv);
    }
    std::shared_ptr<model::TPosItemArray> Items(int count)
    {
        auto items = std::make_shared<model::TPosItemArray>();
        for (int i = 1; i <= count; ++i) {
            model::TPosItem *item = items->Add();
            // Numbers, codes and names count from 1 while GetItems counts from 0: the first item
            // is 101, C101 and 苹果1.
            item->ItemNum = 100 + i;
            item->ItemCode = "C" + std::to_string(100 + i);
            item->ItemName = "苹果" + std::to_string(i);
            item->ItemRegularPrice = 14.5;
            item->ItemUnit = "公斤";
        }
        return items;
    }

    RecordingPopupHost host;
    bool anyCard = false;
    model::TTouchFormStyle style;
    TAiPopupEnv popupEnv;
    std::unique_ptr<TAiItemPopupModel> popup;
};

TEST_F(AiItemPopupTest, ThreeCardsOfTheFirstCandidatesAndWhatATapAdds)
{
    auto &shared = params::Recognition();
    EXPECT_TRUE(popup->CreateAiItemForm());
    EXPECT_TRUE(popup->IsAiItemFormShowing());
    popup->ShowAiItems(Items(5));
    EXPECT_EQ(shared.AiPopupState, 0);
    EXPECT_TRUE(shared.AiPopupVisible);
    EXPECT_EQ(popup->View().Cards[0].Hint, "101");
    EXPECT_EQ(popup->View().Cards[2].Hint, "103");
    EXPECT_EQ(popup->View().Cards[0].Price, "*C101") << "no standard price: the code";
    EXPECT_TRUE(logs.Contains("item3:苹果3"));
    // Five candidates came in but there are three cards, so the fourth is neither shown nor
    // logged.
    EXPECT_FALSE(logs.Contains("item4:"));
    EXPECT_TRUE(logs.Contains("time_result："));

    // a one-item list: cards 2 and 3 have no candidate, tapping them only hides
    popup->ShowAiItems(Items(1));
    EXPECT_EQ(popup->View().Cards[1].Hint, "");
    // Cards are chosen by position from 1, so this is the second card, which the one-item list
    // left empty.
    popup->ChooseCard(2);
    EXPECT_FALSE(popup->IsAiItemFormShowing());
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_TRUE(popup->ReshowAiItemForm());

    // a busy popup changes nothing; a parked list is shown after the list being shown
    shared.AiPopupState = 3;
    popup->ShowAiItems(Items(3));
    EXPECT_TRUE(logs.Contains("AI已有显示，稍后处理"));
    // The second card is still empty from the one-item list, which proves that the list of three
    // was dropped and not drawn.
    EXPECT_EQ(popup->View().Cards[1].Hint, "");
    shared.AiPopupState = 0;
    ASSERT_TRUE(shared.ParkAiItems(Items(2)));
    EXPECT_FALSE(shared.ParkAiItems(Items(3))) << "one list at a time";
    popup->ShowAiItems(Items(3));
    // Both lists are shown in this one call, first the three and then the parked two. The view
    // therefore ends with a second card and no third, and the parking place is free again.
    EXPECT_EQ(popup->View().Cards[1].Hint, "102");
    EXPECT_EQ(popup->View().Cards[2].Hint, "") << "the parked list of two";
    EXPECT_FALSE(shared.PendingAiItems());
    EXPECT_TRUE(logs.Contains("start_load_count:2"));
    EXPECT_TRUE(logs.Contains("end_load;"));

    // a fault while showing is logged and the state goes back to idle
    popup->FaultAt = [](int step) {
        if (step == 2)
            throw std::runtime_error("窗口已释放");
    };
    popup->ShowAiItems(Items(3));
    EXPECT_TRUE(logs.Contains("Error form: 窗口已释放"));
    EXPECT_EQ(shared.AiPopupState, 0);
    popup->FaultAt = nullptr;

    // hiding forgets the last result shown
    shared.SetAiLastShownResult("101");
    popup->HideAiItemForm();
    EXPECT_EQ(shared.AiLastShownResult(), "");
    EXPECT_FALSE(shared.AiPopupVisible);

    // the frame form adds the picture's item, finds with no text and recognises again
    TFmeShowAiItem frame(&host);
    // Hints is indexed from 0 and ImageClick counts from 1, so the second picture reports the item
    // in Hints[1].
    frame.Hints[1] = "102";
    frame.ImageClick(2);
    frame.FindClick();
    frame.OkClick();
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"add:102", "query:", "recognise"}));
}

TEST_F(AiItemPopupTest, PricesCodesAndPicturesOfACard)
{
    const struct
    {
        const char *Why;
        bool Standard, Jin, AnyCard;
        const char *Unit;
        const char *Barcode;
        const char *Price;
    } cases[] = {
        {"half a kilo", true, true, false, "公斤", "", "￥7.25/斤"},
        {"the unit's price", true, false, false, "公斤", "", "￥14.50/公斤"},
        {"a barcode beginning 69 shows the code", false, false, true, "公斤", "6901234", "*C101"},
        {"another barcode shows itself", false, false, true, "公斤", "2801234", "2801234"},
        {"no barcode: nothing", false, false, true, "公斤", "", ""},
    };
    // Each row sets the switches before showing, because the price text is fixed at that moment.
    // With the half-kilo price on, 14.50 per 公斤 becomes 14.50 / 2 = 7.25 per 斤.
    for (const auto &c : cases) {
        style.ShowStandardPrice = c.Standard;
        style.UserJinPrice = c.Jin;
        anyCard = c.AnyCard;
        auto items = Items(1);
        items->GetItems(0)->ItemUnit = c.Unit;
        // A barcode entry is added just when the row has a text, so the last row tests an item
        // with no barcode at all, not one with an empty barcode.
        if (*c.Barcode)
            items->GetItems(0)->GetItemBarList()->Add()->ItemBarCode = c.Barcode;
        popup->ShowAiItems(items);
        EXPECT_EQ(popup->View().Cards[0].Price, c.Price) << c.Why;
    }
    model::TPosItem bare;
    bare.ItemCode = "C1";
    EXPECT_EQ(TAiItemPopupModel::AiItemDisplayCode(bare), "");

    // the picture: by number in POSImages, else the downloaded one; a made-to-order item of the
    // listed tenants is a text card
    std::filesystem::create_directories(dir / "POSImages");
    std::filesystem::create_directories(dir / "POSAiImages");
    std::ofstream(dir / "POSAiImages" / "101.jpg") << "x";
    auto items = Items(2);
    // The item's own picture path leads to no file, so the model falls back to POSAiImages, where
    // the file is named after item number 101.
    items->GetItems(0)->AiImageUrl = (dir / "nowhere.jpg").string();
    items->GetItems(1)->ItemType = 6;
    anyCard = true;
    popup->ShowAiItems(items);
    EXPECT_EQ(popup->View().Cards[0].Picture, dir / "POSAiImages" / "101.jpg");
    EXPECT_EQ(popup->View().Cards[1].TextCardName, "苹果2");
    EXPECT_EQ(popup->View().Cards[1].TextPanelTop, 120);
    // Once a picture exists in POSImages it wins over the downloaded one, which is still there.
    // The one-letter files suffice because the model chooses a path and does not decode the image.
    std::ofstream(dir / "POSImages" / "101.png") << "x";
    popup->ShowAiItems(items);
    EXPECT_EQ(popup->View().Cards[0].Picture, dir / "POSImages" / "101.png");
}

TEST_F(AiItemPopupTest, TheWindowOffscreenAddsTheCardTapped)
{
    // Qt needs an application object before any widget is created, so this comes before the
    // window.
    uitest::EnsureApp();
    style.ShowStandardPrice = true;
    popup->CreateAiItemForm();
    TFrmShowAiItem window(*popup);
    popup->ShowAiItems(Items(3));
    EXPECT_EQ(window.windowTitle(), "AI商品展示");
    EXPECT_EQ(window.pos(), QPoint(810, 80));
    EXPECT_TRUE(window.isVisible());
    uitest::ExpectPicture(window, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "ai_item_popup");
    auto *price = window.findChild<QLabel *>("lblPrice3");
    ASSERT_TRUE(price);
    // The click lands on the price label and not on the card itself, so a tap on a part of card 3
    // must count as choosing item 103.
    QTest::mouseClick(price, Qt::LeftButton);
    EXPECT_EQ(host.Calls, std::vector<std::string>{"add:103"});
    EXPECT_EQ(params::Recognition().AiChosenPosition, 3);
    EXPECT_FALSE(window.isVisible());
    popup->ReshowAiItemForm();
    // A digit key is passed to the host as a shortcut and does not choose card 1, which would have
    // recorded add:101.
    QTest::keyClick(&window, Qt::Key_1);
    EXPECT_EQ(host.Calls.back(), "key:1");
}

} // namespace
} // namespace devices::recognition::testing
