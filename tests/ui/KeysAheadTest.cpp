// The login hands the keyboard over to the main window: the keys typed after the login's last
// answer, while the main window is being built, reach it once it has shown, in order, so that
// the cashier's tile key opens the sale screen and the barcode typed after it goes into the
// sale screen's box, never to a tile by accident.
#include "ui/KeysAhead.h"

#include "QuickCashKeys.h"
#include "UiTestApp.h"
#include "ui/InputStamps.h"
#include "ui/TFrmConfirmDialog.h"
#include "ui/TouchDialog.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

//! The main window's two pages as the cashier meets them: the tiles, whose digit keys open
//! their tiles (tile 1 the sale screen), and the sale screen, its barcode box taking the keys.
class TTilesAndSale final : public QWidget
{
public:
    TTilesAndSale()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_pages);
        m_pages->addWidget(m_tiles);
        m_pages->addWidget(Barcode);
        m_tiles->setFocusPolicy(Qt::StrongFocus);
        m_tiles->installEventFilter(this);
        QObject::connect(Barcode, &QLineEdit::returnPressed, this, [this] {
            Sold.push_back(Barcode->text().toStdString());
            Barcode->clear();
        });
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_tiles || event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() != 1 || !text[0].isDigit())
            return false;
        Tiles.push_back(text.toStdString());
        if (text == "1") {
            m_pages->setCurrentWidget(Barcode);
            Barcode->setFocus();
        }
        return true;
    }
    void ShowTiles()
    {
        m_pages->setCurrentWidget(m_tiles);
        m_tiles->setFocus();
    }

    std::vector<std::string> Tiles;
    QLineEdit *Barcode = new QLineEdit;
    //! The codes the box's Enter sold.
    std::vector<std::string> Sold;

private:
    QStackedWidget *m_pages = new QStackedWidget;
    QWidget *m_tiles = new QWidget;
};

void Post(QObject *to, int key, const QString &text, std::uint64_t at)
{
    auto *event = new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text);
    event->setTimestamp(at);
    QCoreApplication::postEvent(to, event);
}

//! A window whose box has the keyboard, as the sale screen's input box has it.
struct TScreenWithABox : QWidget
{
    //! Shown and active, its box focused.
    bool Shown()
    {
        show();
        activateWindow();
        Box->setFocus();
        return QTest::qWaitForWindowActive(this);
    }
    QLineEdit *Box = new QLineEdit(this);
};

//! A key typed into `to` as the till's application takes it: its stamp noted, then delivered.
void Typed(QWidget *to, int key, const QString &text, std::uint64_t at)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    event.setTimestamp(at);
    NoteInput(event);
    QApplication::sendEvent(to, &event);
}

void Settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

TEST(KeysAheadTest, TheKeysTypedWhileTheMainWindowOpensAfterTheLoginReachItInOrder)
{
    uitest::EnsureApp();
    constexpr std::uint64_t kAnsweredAt = 5'000'000;
    // the login's last question, answered by Return
    QDialog question;
    auto *yes = new QPushButton("确定", &question);
    yes->setDefault(true);
    QObject::connect(yes, &QPushButton::clicked, &question, &QDialog::accept);
    question.show();
    question.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&question));
    Post(question.windowHandle(), Qt::Key_Return, "\r", kAnsweredAt);
    Settle();
    ASSERT_FALSE(question.isVisible()) << "Return answers the question";

    // while the login ends and the main window is built, the cashier presses tile 1, 20 ms
    // after the Return; the window system had aimed it at the login's window
    TKeysAhead *handOver = TKeysAhead::HandOver();
    Post(question.windowHandle(), Qt::Key_1, "1", kAnsweredAt + 20);
    Settle();
    TTilesAndSale main;
    main.show();
    main.ShowTiles();
    main.activateWindow();
    handOver->GoTo(&main);
    // then the barcode, 1 ms apart, into the main window that has shown
    std::uint64_t at = kAnsweredAt + 40;
    for (const QChar digit : QString("6901")) {
        Post(main.windowHandle(), Qt::Key_0 + digit.digitValue(), QString(digit), ++at);
    }
    Settle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    Settle();
    EXPECT_EQ(main.Tiles, std::vector<std::string>{"1"}) << "tile 1 only: no tile by accident";
    EXPECT_EQ(main.Barcode->text().toStdString(), "6901");
}

// The Enter typed 1 ms after the cash key can reach the program while the key's work runs, before
// its window shows; the keys ahead keep it for that window. The window takes no key pressed
// before its show, by the stamp of the last input the program took then: the Enter kept is none
// it took yet, or the window would refuse the sale's own Enter.
TEST(KeysAheadTest, AKeyKeptForAWindowToComeIsNoInputTheWindowCountsAsBeforeIt)
{
    uitest::EnsureApp();
    TScreenWithABox beneath;
    ASSERT_TRUE(beneath.Shown());
    constexpr std::uint64_t kCashKeyAt = 6'000'000;
    // the cash key, taken by the window beneath
    QKeyEvent cashKey(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
    cashKey.setTimestamp(kCashKeyAt);
    NoteInput(cashKey);
    {
        const TOpeningWindow opening;
        Typed(beneath.Box, Qt::Key_Return, "\r", kCashKeyAt + 1);
        EXPECT_EQ(LastInputStamp(), kCashKeyAt) << "the Enter kept ahead is no input taken before the window";
    }
    // once the keys kept have gone on, a key the window takes itself counts
    Settle();
    Typed(beneath.Box, Qt::Key_6, "6", kCashKeyAt + 2);
    EXPECT_EQ(LastInputStamp(), kCashKeyAt + 2);
}

// The input system stamps in milliseconds: a scanner, or a loaded X server, stamps the cash key
// and the Enter typed right after it alike. That Enter, kept for the cash window while the key's
// work opens it, is typed after the key that opened it and settles the sale; the key that opened
// a window, delivered to it after all, is still no key of that window.
TEST(KeysAheadTest, AKeyTypedInTheOpeningKeysMillisecondAfterItCountsInTheWindowItOpens)
{
    uitest::EnsureApp();
    TScreenWithABox beneath;
    ASSERT_TRUE(beneath.Shown());
    constexpr std::uint64_t kOpenedAt = 11'000'000;
    struct Case
    {
        const char *name;
        int opener; //!< the key whose work opens the window
        std::uint64_t enterAt;
        bool closes;
    };
    const Case cases[] = {
        {"an Enter typed 1 ms after the cash key", Qt::Key_Plus, kOpenedAt + 1, true},
        {"an Enter typed after the cash key in its millisecond", Qt::Key_Plus, kOpenedAt, true},
        {"an Enter typed before the cash key", Qt::Key_Plus, kOpenedAt - 1, false},
        {"the opening Enter, delivered to the window after all", Qt::Key_Return, kOpenedAt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // the opening key, taken by the window beneath, and its release in the same millisecond
        QKeyEvent opener(QEvent::KeyPress, c.opener, Qt::NoModifier);
        opener.setTimestamp(kOpenedAt);
        NoteInput(opener);
        QKeyEvent released(QEvent::KeyRelease, c.opener, Qt::NoModifier);
        released.setTimestamp(kOpenedAt);
        NoteInput(released);
        bool closed = false;
        {
            const TOpeningWindow opening;
            // the Enter reaches the program while the key's work builds the window
            Typed(beneath.Box, Qt::Key_Return, "\r", c.enterAt);
            uitest::TQuickCashKeys window(&beneath);
            window.show();
            Settle();
            closed = !window.isVisible() && window.result() == QDialog::Accepted;
            window.hide();
        }
        Settle();
        EXPECT_EQ(closed, c.closes);
    }
}

// The login asks whether to open a new business day while the cashier types on: the tile and the
// barcode typed before the question showed are no answer to it (nobody answers a question before
// it is asked). They are kept, and once the question is answered and the login is done they reach
// the main window: the tile opens the sale screen and the barcode goes into its box.
TEST(KeysAheadTest, TheKeysTypedBeforeAQuestionShowedReachTheWindowAfterIt)
{
    uitest::EnsureApp();
    core::FixedClock clock{"2027-01-01 09:00:00"};
    DialogContext context;
    context.clock = &clock;
    context.refusedKeyTone = [] {};
    TScreenWithABox login;
    ASSERT_TRUE(login.Shown());
    constexpr std::uint64_t kLoginAt = 12'000'000;
    bool answered = false;
    {
        // the password's Enter: the login's work
        TOpeningWindow opening;
        std::uint64_t at = kLoginAt;
        Typed(login.Box, Qt::Key_1, "1", ++at);
        for (const QChar digit : QString("69"))
            Typed(login.Box, Qt::Key_0 + digit.digitValue(), QString(digit), ++at);
        TFrmConfirmDialog question(core::ConfirmVariant::Confirm, "选择了新的营业日之后，原来的营业日的数据将不允许操作！",
                                   false, context, &login);
        // the rest of the barcode and its Enter reach the question as it shows, before the
        // cashier could read it; then the cashier reads it and answers it
        QTimer::singleShot(0, &question, [&question, &clock, &at] {
            for (const QChar digit : QString("01")) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
                key.setTimestamp(++at);
                QApplication::sendEvent(&question, &key);
            }
            QKeyEvent scanned(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            scanned.setTimestamp(++at);
            QApplication::sendEvent(&question, &scanned);
            EXPECT_TRUE(question.isVisible()) << "the scanner's Enter is no answer";
            clock.Advance(800);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            enter.setTimestamp(kLoginAt + 800);
            QApplication::sendEvent(&question, &enter);
        });
        answered = question.exec() == QDialog::Accepted;
        opening.HandOnToNextWindow();
    }
    TKeysAhead *handOver = TKeysAhead::HandOver();
    TTilesAndSale main;
    main.show();
    main.ShowTiles();
    main.activateWindow();
    handOver->GoTo(&main);
    Settle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    Settle();
    EXPECT_TRUE(answered);
    EXPECT_EQ(main.Tiles, std::vector<std::string>{"1"});
    EXPECT_EQ(main.Sold, std::vector<std::string>{"6901"}) << "the barcode and its Enter sell it";
}

// A key's work that opened no window (the tile's, done) lets the keys kept meanwhile go on where
// the keyboard is: a key typed after them that reaches the program before they have gone on
// (one the window system had already queued) goes behind them, never ahead.
TEST(KeysAheadTest, TheKeysKeptByAWorkThatOpenedNoWindowGoOnAheadOfTheKeysTypedAfterThem)
{
    uitest::EnsureApp();
    TScreenWithABox screen;
    ASSERT_TRUE(screen.Shown());
    constexpr std::uint64_t kTileAt = 9'000'000;
    {
        const TOpeningWindow opening;
        // typed while the work runs: kept
        Typed(screen.Box, Qt::Key_6, "6", kTileAt + 1);
        Typed(screen.Box, Qt::Key_9, "9", kTileAt + 2);
        EXPECT_TRUE(screen.Box->text().isEmpty());
        // the next one already on its way to the program as the work ends
        Post(screen.windowHandle(), Qt::Key_0, "0", kTileAt + 3);
    }
    Settle();
    EXPECT_EQ(screen.Box->text().toStdString(), "690");
}

} // namespace
} // namespace ui
