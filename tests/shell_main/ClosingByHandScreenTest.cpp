// The manager's closing by hand on the till's own dialogs (offscreen): each operation he may close
// is put to him by a chooser whose caption names it, his finding goes to the operation's resolve in
// place of the read-back that cannot tell, what the road left him to settle is in the closing's
// message, and the last message names what is still open and why no hand can close it.
#include "MainFixture.h"
#include "checkout/refund/RefundJournal.h"
#include "checkout/settle/SettleRecovery.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyClosing.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "ui/QtPrompt.h"
#include "ui/TFrmConfirmDialog.h"
#include "ui/TFrmSelectCombox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <QTimer>

#include <stdexcept>
#include <string>
#include <vector>

namespace shell::maintest {
namespace {

QApplication &ClosingApp()
{
    static int argc = 1;
    static char name[] = "test_shell_main";
    static char *argv[] = {name, nullptr};
    static QApplication *app = QApplication::instance()
                                   ? static_cast<QApplication *>(QApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

constexpr const char *kKind = "closingScreenCash";

//! A manager who holds the right.
class TheManager final : public params::IAuthorizer
{
public:
    std::shared_ptr<const model::TAppUser> RequestTempAuthorization(const std::string &, const std::string &) override
    {
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "店长王";
        return user;
    }
};

//! The dialogs as the manager answers them: the question and every message with OK, the chooser
//! with the finding; what each showed is kept.
class TheManagersHands
{
public:
    TheManagersHands(core::FixedClock &clock, std::string finding)
        : m_clock(clock)
        , m_finding(std::move(finding))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }

    std::vector<std::string> Boxes;
    std::vector<std::string> ChooserCaptions;
    //! What the chooser shows above its cells (a window manager that draws no caption).
    std::vector<std::string> ChooserHeadings;
    std::vector<std::string> ChooserCells;
    //! The boxes whose text did not fit them.
    std::vector<std::string> Cut;
    int m_screenWidth = 1366;
    //! What the chooser shows under its cells, and whether it is shown whole inside the window.
    std::vector<std::string> ChooserNotes;
    bool NotesFit = true;

private:
    void Answer()
    {
        QWidget *shown = QApplication::activeModalWidget();
        // a box made where the last one was is a new one: each is marked once answered
        if (!shown || !shown->isVisible() || shown->property("answered").toBool())
            return;
        shown->setProperty("answered", true);
        if (auto *chooser = dynamic_cast<ui::TFrmSelectCombox *>(shown)) {
            ChooserCaptions.push_back(chooser->windowTitle().toStdString());
            if (chooser->width() > m_screenWidth)
                Cut.push_back(chooser->windowTitle().toStdString());
            const auto *heading = chooser->findChild<QLabel *>("lblHeading");
            ChooserHeadings.push_back(heading ? heading->text().toStdString() : std::string());
            for (int c = 0; c < 2; ++c)
                ChooserCells.push_back(chooser->Cell(0, c)->text().trimmed().toStdString());
            if (const auto *note = chooser->findChild<QLabel *>("lblNote")) {
                ChooserNotes.push_back(note->text().toStdString());
                const QRect inWindow(note->mapTo(chooser, QPoint(0, 0)), note->size());
                NotesFit = NotesFit && chooser->rect().contains(inWindow)
                           && note->heightForWidth(note->width()) <= note->height();
            }
            chooser->Cell(0, m_finding == "资金已发生" ? 0 : 1)->click();
            return;
        }
        if (auto *box = dynamic_cast<ui::TFrmConfirmDialog *>(shown)) {
            if (const auto *tips = box->findChild<QLabel *>("pnlTips")) {
                Boxes.push_back(tips->text().toStdString());
                // the whole text within the label as laid out, and the label within the screen
                const int needed = tips->hasHeightForWidth() ? tips->heightForWidth(tips->width())
                                                             : tips->sizeHint().height();
                // (a word too long for a line, a long number, runs out of a wrapped label)
                if (needed > tips->height() || box->width() > m_screenWidth
                    || tips->minimumSizeHint().width() > tips->width()
                    || (!tips->wordWrap() && tips->sizeHint().width() > tips->width()))
                    Cut.push_back(tips->text().toStdString());
            }
            // past the guard that drops a key meant for the window behind
            m_clock.Advance(600);
            box->TickNow();
            box->OkButton()->click();
        }
    }

    core::FixedClock &m_clock;
    std::string m_finding;
    QTimer m_timer;
};

class ClosingByHandScreenTest : public MainTest
{
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        ClosingApp();
        dialogs.clock = &dialogClock;
        dialogs.screenWidth = 1024;
        // a cash payment whose peer cannot be read back: its read-back cannot tell, so only the
        // finding settles it; found taken, it is booked; found not taken, the cash goes back
        params::RegisterMoneyResolver(kKind, [this](params::TMoneyEntry &entry, const params::TMoneyJournal &) {
            switch (services::ReadBack([]() -> std::optional<bool> {
                throw std::runtime_error("Connection Closed Gracefully.");
            })) {
            case services::EHeld::Held:
                booked.push_back(entry.DocumentNum);
                return params::TMoneyResolution::Completed;
            case services::EHeld::NotHeld:
                params::AddCompletedNote(entry, "请将现金50.00元退还顾客");
                return params::TMoneyResolution::Done;
            case services::EHeld::CannotTell:
                break;
            }
            return params::TMoneyResolution::Pending;
        });
        // and says what each finding will make it do
        params::RegisterHandFindingEffect(kKind, [](const params::TMoneyEntry &, params::EHandFinding finding) {
            return std::string(finding == params::EHandFinding::Moved
                                   ? "系统将按会员中心已保存补记本机记录，不再发送。"
                                   : "系统将按原单号重新发送到会员中心（中心已有此单号时拒绝，不会重复入账），现金退还顾客前请先核实会员中心的存款记录。");
        });
    }
    void TearDown() override
    {
        params::UnregisterHandFindingEffect(kKind);
        params::UnregisterMoneyResolver(kKind);
        MainTest::TearDown();
    }

    void WriteOpen(const params::TMoneyJournal &journal, const std::string &number)
    {
        params::TMoneyEntry entry;
        entry.Kind = kKind;
        entry.KindText = "卡存款";
        entry.DocumentNum = number;
        entry.Stage = params::TMoneyStage::Unknown;
        entry.Amount = 50;
        entry.Time = "2024-03-05 09:00:00";
        journal.Write(entry);
    }

    core::FixedClock dialogClock{"2024-03-05 09:30:00"};
    ui::DialogContext dialogs;
    std::vector<std::string> booked;
};

TEST_F(ClosingByHandScreenTest, TheChooserNamesTheOperationAndTheFindingDoesWhatTheRoadDoesForIt)
{
    const params::TScopedSession session(context->Session());
    struct Case
    {
        const char *finding;
        std::vector<std::string> booked;
        const char *closing; //!< what the closing's message says
    };
    for (const Case &c : {Case{"资金已发生", {"D7"}, "[卡存款]单号[D7]金额[50.00]已由[店长王]手工关闭（资金已发生）。"},
                          Case{"资金未发生", {}, "请将现金50.00元退还顾客"}}) {
        SCOPED_TRACE(c.finding);
        booked.clear();
        const params::TMoneyJournal journal(dir.Path() / c.finding);
        WriteOpen(journal, "D7");
        ui::QtPrompt prompt(dialogs);
        TheManager manager;
        TheManagersHands hands(dialogClock, c.finding);
        params::OfferClosingByHand(journal, prompt, &manager);

        ASSERT_EQ(hands.ChooserCaptions.size(), 1u);
        EXPECT_EQ(hands.ChooserCaptions.front(), "手工关闭[卡存款]单号[D7]金额[50.00]");
        EXPECT_EQ(hands.ChooserHeadings, hands.ChooserCaptions) << "named inside the window too";
        EXPECT_EQ(hands.ChooserCells, (std::vector<std::string>{"资金已发生", "资金未发生"}))
            << "the two findings, no number pad";
        ASSERT_EQ(hands.ChooserNotes.size(), 1u) << "what each finding does, told before he chooses";
        EXPECT_EQ(hands.ChooserNotes.front(),
                  "资金已发生：系统将按会员中心已保存补记本机记录，不再发送。\n资金未发生：系统将按原单号重新发送到会员中心（中心已有此"
                  "单号时拒绝，不会重复入账），现金退还顾客前请先核实会员中心的存款记录。");
        EXPECT_TRUE(hands.NotesFit) << "the note is cut";
        ASSERT_EQ(hands.Boxes.size(), 4u) << ::testing::PrintToString(hands.Boxes);
        EXPECT_NE(hands.Boxes[1].find(std::string("确认按[") + c.finding + "]手工关闭[卡存款]单号[D7]金额[50.00]"),
                  std::string::npos);
        EXPECT_NE(hands.Boxes[2].find(c.closing), std::string::npos) << hands.Boxes[2];
        EXPECT_EQ(hands.Boxes[3], "未完成的资金操作已全部处理。");
        EXPECT_EQ(booked, c.booked) << "the road's own answer to the finding";
        EXPECT_TRUE(hands.Cut.empty()) << ::testing::PrintToString(hands.Cut);
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_EQ(params::ClosedByHandEntries(journal).size(), 1u);
    }
}

// An operation under a pay number of 32 characters, a word no line of the question box holds: the
// question names it by its kind and amount (the chooser's caption just above names it whole), and
// every box holds its text at both screen sizes.
TEST_F(ClosingByHandScreenTest, AnOperationWithALongNumberIsConfirmedInABoxThatHoldsItsQuestion)
{
    const params::TScopedSession session(context->Session());
    constexpr const char *kPayNo = "BB3976A2342649CF9FE586A96EDD04A4";
    for (const int width : {1366, 1024}) {
        SCOPED_TRACE(width);
        dialogs.screenWidth = width;
        const params::TMoneyJournal journal(dir.Path() / ("long" + std::to_string(width)));
        WriteOpen(journal, kPayNo);
        ui::QtPrompt prompt(dialogs);
        TheManager manager;
        TheManagersHands hands(dialogClock, "资金已发生");
        hands.m_screenWidth = width;
        params::OfferClosingByHand(journal, prompt, &manager);

        ASSERT_EQ(hands.ChooserCaptions.size(), 1u);
        EXPECT_EQ(hands.ChooserCaptions.front(), std::string("手工关闭[卡存款]单号[") + kPayNo + "]金额[50.00]");
        ASSERT_GE(hands.Boxes.size(), 2u) << ::testing::PrintToString(hands.Boxes);
        EXPECT_EQ(hands.Boxes[1], "确认按[资金已发生]手工关闭[卡存款]金额[50.00]？");
        EXPECT_TRUE(hands.Cut.empty()) << ::testing::PrintToString(hands.Cut);
        EXPECT_TRUE(journal.Files().empty());
    }
}

// A refund of two channels closed on the till's own dialogs, at both screen sizes: the chooser is
// put to the manager for each step, his finding that the second went back says it waits for the
// return done again in 交易查询 (never for the centre), and every box holds its whole text.
TEST_F(ClosingByHandScreenTest, ARefundOfTwoStepsIsClosedStepByStepInBoxesThatHoldTheirTexts)
{
    const params::TScopedSession session(context->Session());
    for (const int width : {1366, 1024}) {
        SCOPED_TRACE(width);
        dialogs.screenWidth = width;
        const std::filesystem::path program = dir.Path() / std::to_string(width);
        const checkout::RefundJournal refunds(program);
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = "402005260610000017";
        entry.RefundOrderNo = "402005260610000017C";
        entry.Channels.push_back({"allpay", "微信支付", "PAY-17", "402005260610000017A", -10, params::TMoneyStage::Unknown});
        entry.Channels.push_back({"allpay", "支付宝", "PAY-17", "402005260610000017B", -8.80, params::TMoneyStage::Unknown});
        refunds.Write(entry);
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver({}, {}, [](const std::string &, const std::string &) {
                                          return services::TPeerOutcome::Unknown("回查失败");
                                      }));
        ui::QtPrompt prompt(dialogs);
        TheManager manager;
        TheManagersHands hands(dialogClock, "资金已发生");
        hands.m_screenWidth = width;
        params::OfferClosingByHand(refunds.Journal(), prompt, &manager);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);

        ASSERT_EQ(hands.ChooserCaptions.size(), 2u) << "one chooser for each step";
        EXPECT_NE(hands.ChooserCaptions[1].find("支付宝退款"), std::string::npos) << hands.ChooserCaptions[1];
        const std::string all = ::testing::PrintToString(hands.Boxes);
        ASSERT_GE(hands.Boxes.size(), 2u);
        const std::string &last = hands.Boxes.back();
        EXPECT_NE(last.find("【交易查询】"), std::string::npos) << last;
        EXPECT_EQ(last.find("待对方应答后由系统完成"), std::string::npos) << last;
        EXPECT_TRUE(hands.Cut.empty()) << ::testing::PrintToString(hands.Cut);
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read("402005260610000017");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Channels[0].Stage, params::TMoneyStage::Done);
        EXPECT_EQ(kept->Channels[1].Stage, params::TMoneyStage::Done);
    }
}

} // namespace
} // namespace shell::maintest
