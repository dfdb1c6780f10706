// The item picker's form offscreen: the grids drawn from the model's tiles, the keyboards and
// the input mode, and what "关闭" and "保存" hand back to the caller.
#include "TillFixture.h"
#include "UiTestApp.h"
#include "calc/CalcSession.h"
#include "sale/views/TouchItemPickerView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace params::testing {
namespace {

// Exercises the item picker in two ways: through SelectTerminalItems, which blocks on a modal
// form, and on a form built directly over a TItemPickerModel. The constructor puts one category
// and three items in the parameter caches and ties env to the fixture's own prompt and open flag.
// RunTerminalItems queues a callback before it blocks, so the buttons are pressed from inside the
// modal loop and the return value tells how the form was closed.
class ItemPickerViewTest : public TillTest
{
protected:
    ItemPickerViewTest()
    {
        uitest::EnsureApp();
        auto categories = std::make_unique<model::TPosItemCategoryArray>();
        model::TPosItemCategory *c = categories->Add();
        c->PosItemCategoryCode = "01";
        c->PosItemCategoryName = "水果";
        c->PosItemCategoryActived = true;
        PutList(cachekey::PosItemCategories, std::move(categories));
        model::TPosItemArray items;
        for (int num : {1, 2, 3}) {
            model::TPosItem *item = AddItem(items, num, "C" + std::to_string(num), 1, {"69" + std::to_string(num)});
            item->ItemCategoryCode = "01";
        }
        PutItems(items);
        env.Prompt = &prompt;
        env.BranchNum = 5;
        env.OpenFlag = &open;
    }

    //! Runs the list picker; `act` works the open form, then the named button closes it.
    bool RunTerminalItems(model::TPosItemArray &list, const char *closeWith)
    {
        // The timer has to be set before SelectTerminalItems, which does not return until the form
        // closes; the callback fires once the modal loop runs.
        QTimer::singleShot(0, [this, closeWith] {
            auto *form = dynamic_cast<sale::TFrmZorirUvaItem *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(open.load()) << "set while the picker is open";
            form->ClickItem(0, 0);
            form->Button(closeWith)->click();
        });
        return sale::SelectTerminalItems(env, sale::TItemPickerLook{}, list);
    }

    sale::TItemPickerEnv env;
    std::atomic<bool> open{false};
    calc::TCalcSession calcSession;
    // Declared after calcSession because members are destroyed in reverse order, so the scope ends
    // while its session still exists.
    calc::TScopedCalcSession scopedCalc{calcSession};
};

TEST_F(ItemPickerViewTest, CloseLeavesTheCallersListAndSaveHandsTheEditedOneBack)
{
    model::TPosItemArray list;
    AddItem(list, 9, "C9");
    // The click picks item 1 in this run too, yet list keeps just item 9: the form's edits reach
    // the caller through btnOk.
    EXPECT_FALSE(RunTerminalItems(list, "btnCancel"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->ItemNum, 9);
    EXPECT_FALSE(open.load());

    EXPECT_TRUE(RunTerminalItems(list, "btnOk"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1]->ItemNum, 1);
    EXPECT_FALSE(open.load());
}

TEST_F(ItemPickerViewTest, TheGridsShowTheTilesAndTheKeyboardsFollowTheInputMode)
{
    model::TPosItemArray chosen;
    env.Mode = sale::TPickerMode::TerminalItems;
    sale::TItemPickerModel model(env, &chosen, nullptr);
    sale::TFrmZorirUvaItem form(model, env, sale::TItemPickerLook{});
    form.show();
    EXPECT_EQ(form.windowTitle(), "商品选择");
    EXPECT_EQ(form.ItemTiles()->columnCount(), 3) << "one row shrinks to its tiles";
    EXPECT_EQ(form.ItemTiles()->rowCount(), 1);
    EXPECT_EQ(form.ItemTiles()->Tile(form.ItemTiles()->index(0, 2))->NameLines.front(), "商品C3");
    EXPECT_TRUE(form.Button("btnClear")->isVisibleTo(&form));
    EXPECT_FALSE(form.Button("btnSelectAll")->isVisibleTo(&form)) << "the price-tag mode's only";

    EXPECT_EQ(form.InputMode(), 0);
    form.ToggleKeyboard();
    // Keyboard() is asked again after the mode changes, as it then returns another widget:
    // tchKeyKeyboard in mode 0, tchKeyNum in mode 2.
    EXPECT_EQ(form.Keyboard()->objectName(), "tchKeyKeyboard");
    EXPECT_TRUE(form.Keyboard()->isVisibleTo(&form));
    form.SwitchInputMode();
    form.SwitchInputMode();
    EXPECT_EQ(form.InputMode(), 2);
    EXPECT_EQ(form.Keyboard()->objectName(), "tchKeyNum");
    // The index is zero-based and follows the order in which findChildren lists the pad's buttons,
    // so rearranging the pad means changing it here.
    form.Keyboard()->findChildren<QPushButton *>().at(8)->click(); // "3"
    EXPECT_EQ(form.SearchBox()->text(), "#3") << "the number pad puts its # in front";
    form.SwitchInputMode();
    EXPECT_EQ(form.InputMode(), 0);
}

} // namespace
} // namespace params::testing
