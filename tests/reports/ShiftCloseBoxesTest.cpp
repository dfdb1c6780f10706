// What the shift close asks and tells of its cash paid online whose payment no read-back can
// tell, as the till's boxes show it (the question in the order's question box, why the shift stays
// open in the message box): the payment's number (a pay number of 32 characters) and amount
// whole, on both till screens.
#include "CutTexts.h"
#include "UiTestApp.h"
#include "core/Format.h"
#include "reports/shift/ShiftCloseSequence.h"
#include "ui/ScreenRender.h"
#include "ui/TFrmConfirmDialog.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(ShiftCloseBoxes, TheOpenPaymentsQuestionAndWhyTheShiftStaysOpenFitBothScreens)
{
    uitest::EnsureApp();
    ASSERT_TRUE(ui::UseCjkFont());
    core::FixedClock clock{"2026-12-15 09:30:00"};
    ui::DialogContext context;
    context.clock = &clock;
    const std::string payNo = "0F3A9C41D2B84E7A9B1C5D6E7F801234";
    struct Box
    {
        core::ConfirmVariant variant;
        std::string text;
    };
    const Box boxes[] = {
        {core::ConfirmVariant::OrderConfirm, core::Format(reports::kPayOpenQuestionFormat, payNo, 12345.67)},
        {core::ConfirmVariant::Message, core::Format(reports::kPayOpenKeptFormat, payNo, 12345.67)},
    };
    for (const QSize size : uitest::kTillScreenSizes) {
        context.screenWidth = size.width();
        for (const Box &b : boxes) {
            SCOPED_TRACE(::testing::Message() << size.width() << " " << b.text);
            ui::TFrmConfirmDialog box(b.variant, b.text, false, context);
            const std::vector<std::string> cuts = uitest::CutTextsOnScreen(box, size);
            EXPECT_TRUE(cuts.empty()) << uitest::JoinedCuts(cuts);
            const auto *tips = box.findChild<QLabel *>("pnlTips");
            ASSERT_NE(tips, nullptr);
            // the whole text within the label as laid out, a long number not running out of it
            EXPECT_LE(tips->heightForWidth(tips->width()), tips->height());
            EXPECT_LE(tips->minimumSizeHint().width(), tips->width());
        }
    }
}

} // namespace
