// The login hands the keyboard over to the main window: the keys typed after the login's last
// answer, while the main window is being built, reach it once it has shown, in order, so that
// the cashier's tile key opens the sale screen and the barcode typed after it goes into the
// sale screen's box, never to a tile by accident.
#include "ui/KeysAhead.h"

#include "UiTestApp.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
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

} // namespace
} // namespace ui
