// The shortcut help of the sale screen over the cached layout: shown in the "提示" box while
// the screen is shown, never during checkout or before the screen is entered; and the
// look-up of a shortcut, main list first.
#include "SaleFixture.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

class ShortcutHelpTest : public SaleTest
{
protected:
    ShortcutHelpTest()
    {
        auto style = std::make_unique<model::TTouchFormStyle>();
        for (auto [name, key] : {std::pair{"删除", "F7"}, std::pair{"结算", "q"}}) {
            model::TActionSequence *a = style->GetDetailActionSequenceList()->Add();
            a->ActionName = name;
            a->ActionShortCut = key;
        }
        PutStyle(std::move(style));
    }
};

TEST_F(ShortcutHelpTest, HelpOnlyWhileShownAndOutsideCheckout)
{
    Model().ActShortcut();
    Model().MutableView().ForceTimerRunning = true;
    state.Memos().SaleFlags.CheckoutRunning = true;
    Model().ActShortcut();
    EXPECT_TRUE(prompt.Shown().empty());
    state.Memos().SaleFlags.CheckoutRunning = false;
    prompt.Expect(PromptKind::SystemBox, "[快捷键(大小写敏感)]\r\n--------------------\r\n"
                                         "删除" + std::string(16, ' ') + " -- F7        "
                                         "结算" + std::string(16, ' ') + " -- q         \r\n\r\n");
    Model().ActShortcut();
}

TEST_F(ShortcutHelpTest, LookUpFindsTheLayoutEntryAndNothingForABlankText)
{
    const auto entry = Model().FindActionSequence("F7");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->ActionName, "删除");
    EXPECT_FALSE(Model().FindActionSequence(" "));
    EXPECT_FALSE(Model().FindActionSequence("F8"));
}

} // namespace
} // namespace sale::testing
