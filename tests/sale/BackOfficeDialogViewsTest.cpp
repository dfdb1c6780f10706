// The requisition's two dialogs and the assemble/split order on the real widgets, offscreen:
// what the boxes show and allow, OK and cancel through the keys, the photo slots and their
// delete buttons, and the item field and the masked price of the assemble/split order.
#include "TillFixture.h"
#include "UiTestApp.h"
#include "sale/views/AssembleSplitView.h"
#include "sale/views/InnerOrderViews.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace params::testing {
namespace {

using testsupport::PromptKind;

void Press(QWidget &widget, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

class BackOfficeDialogViewsTest : public TillTest
{
protected:
    BackOfficeDialogViewsTest() { uitest::EnsureApp(); }
    testsupport::TempDir dir;
};

TEST_F(BackOfficeDialogViewsTest, TheInfoDialogShowsTheLockedBoxesAndTakesTheChoiceOnF2)
{
    sale::TInnerBranchEnv env;
    env.BookCode = "4020";
    env.BranchNum = 5;
    env.StorehouseNum = 1;
    env.Prompt = &prompt;
    env.Reasons = [] {
        auto reasons = std::make_shared<model::TPosReasonArray>();
        model::TPosReason *reason = reasons->Add();
        reason->ReasonName = "破损";
        reason->ReasonCode = "R1";
        reason->Enable = true;
        return std::shared_ptr<const model::TPosReasonArray>(reasons);
    };
    env.Storehouses = [] {
        auto list = std::make_unique<model::TStorehouseArray>();
        model::TStorehouse *house = list->Add();
        house->StorehouseNum = 1;
        house->StorehouseName = "仓1";
        return list;
    };
    env.SupplyBranches = [] { return std::vector<sale::TSupplyBranch>{{8, "配送中心", true}}; };
    sale::TInnerBranchModel model(env, {});
    sale::TInnerBranchDialog dialog(model);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("调整信息"));
    EXPECT_FALSE(dialog.BranchBox()->isEnabled());
    EXPECT_EQ(dialog.BranchBox()->currentText(), QStringLiteral("配送中心"));
    EXPECT_FALSE(dialog.StorehouseBox()->isEnabled());
    EXPECT_EQ(dialog.StorehouseBox()->currentText(), QStringLiteral("仓1"));
    EXPECT_EQ(dialog.ReasonBox()->currentIndex(), -1);
    prompt.ExpectMessage("请选择退货原因！");
    Press(dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.ReasonBox()->setCurrentIndex(0);
    dialog.MemoEdit()->setText(QStringLiteral("  备注 "));
    Press(dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(model.Result().BranchNum, 8);
    EXPECT_EQ(model.Result().Memo, "备注");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BackOfficeDialogViewsTest, ThePhotoDialogShowsADeleteButtonOnUsedSlotsOnly)
{
    const std::filesystem::path folder = dir / "InnerOrder";
    std::filesystem::create_directories(folder);
    for (const char *name : {"1.jpg", "2.jpg", "3.jpg"})
        std::ofstream(folder / name) << "x";
    sale::TInnerImageEnv env;
    env.Folder = folder;
    env.Prompt = &prompt;
    sale::TInnerImageModel model(env);
    sale::TInnerImageDialog dialog(model);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改照片"));
    EXPECT_FALSE(dialog.DeleteButton(2)->isHidden());
    EXPECT_TRUE(dialog.DeleteButton(3)->isHidden());
    QTest::mouseClick(dialog.DeleteButton(1), Qt::LeftButton);
    EXPECT_FALSE(dialog.DeleteButton(1)->isHidden());
    EXPECT_TRUE(dialog.DeleteButton(2)->isHidden()) << "the third photo moved into the second slot";
    prompt.ExpectConfirm("退出修改照片信息吗?").Answer(false);
    Press(dialog, Qt::Key_F12);
    Press(dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(std::filesystem::exists(folder / "2.jpg")) << "the photo removed is deleted on confirm";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BackOfficeDialogViewsTest, TheAssembleSplitDialogMasksThePriceAndChoosesTheItemByAClick)
{
    model::TPosItemArray items;
    model::TPosItem *made = AddItem(items, 100, "M100", 6);
    made->StoreItemPinyin = "ZHZ";
    model::TPosItemKit *kit = made->GetPOSItemKitList()->Add();
    kit->ItemNum = 100;
    kit->KitItemNum = 101;
    kit->PosItemKitAmount = 2;
    AddItem(items, 101, "C101")->ItemCostPrice = 3;
    PutItems(items);
    auto houses = std::make_unique<model::TStorehouseArray>();
    houses->Add()->StorehouseNum = 1;
    PutList(cachekey::Storehouses, std::move(houses));
    sale::TAssembleSplitEnv env;
    env.BookCode = "4020";
    env.BranchNum = 5;
    env.Prompt = &prompt;
    env.HasPrivilege = [](const std::string &module, const std::string &) { return module == "组合拆分"; };
    env.Storehouses = [] {
        auto list = std::make_unique<model::TStorehouseArray>();
        model::TStorehouse *house = list->Add();
        house->StorehouseNum = 1;
        house->StorehouseName = "仓1";
        return list;
    };
    env.SelectItem = [](const std::vector<const model::TPosItem *> &candidates) {
        return candidates.empty() ? nullptr : candidates.front();
    };
    model::TAssembleSplit record;
    sale::TAssembleSplitModel model(env, record);
    sale::TAssembleSplitDialog dialog(model);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("组合拆分"));
    EXPECT_EQ(dialog.Grid()->columnCount(), 13);
    EXPECT_EQ(dialog.ModeBox()->currentText(), QStringLiteral("组合"));
    prompt.Expect(PromptKind::InputText).Answer("zhz");
    QTest::mouseClick(dialog.ItemEdit(), Qt::LeftButton);
    EXPECT_EQ(dialog.ItemEdit()->text(), QStringLiteral("商品M100"));
    ASSERT_EQ(dialog.Grid()->rowCount(), 1);
    EXPECT_EQ(dialog.Grid()->item(0, 1)->text(), QStringLiteral("C101"));
    EXPECT_EQ(dialog.Grid()->item(0, 8)->text(), QStringLiteral("****"));
    EXPECT_TRUE(dialog.PriceEdit()->text().startsWith(QStringLiteral("*")));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace params::testing
