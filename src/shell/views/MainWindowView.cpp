/*
 * Builds a window with two stacked pages and keeps it in step with a model that it reads but does
 * not own. Clicks on a tile and typed digits meet in PressTile, which hands the key to the model
 * and then calls Refresh; the widgets change only when Refresh copies the model's state into them.
 * Frame widgets are made once per class name, kept in a map and shared by Refresh and the idle
 * preparation, so whichever comes first does the making. Build must run before Refresh, which uses
 * the widgets without checking them.
 */
#include "shell/views/MainWindowView.h"

#include "core/Logging.h"
#include "shell/BaseFrame.h"
#include "shell/MainTimers.h"
#include "shell/MainWindowModel.h"
#include "shell/PostLoginStart.h"
#include "shell/wiring/FrameWiring.h"
#include "ui/KeysAhead.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSizePolicy>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace shell {

// The model is held by reference and the timers by plain pointer, so both must outlive the window.
// Null timers are allowed: the application-wide filter is then not installed and input re-arms
// nothing.
TMainWindowView::TMainWindowView(TMainWindowModel &model, TMainTimers *timers, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_model(model)
    , m_timers(timers)
{
    setObjectName("FrmMain");
    setWindowTitle(QString::fromStdString(model.TradeText));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    Build();
    if (m_timers)
        qApp->installEventFilter(this);
    Refresh();
}

TMainWindowView::~TMainWindowView()
{
    // Same condition as in the constructor, so the filter is removed exactly when it was
    // installed. The detaching below has to happen here, because the QWidget destructor deletes
    // whatever is still a child.
    if (m_timers)
        qApp->removeEventFilter(this);
    // Frame widgets belong to their frames' owners, not to this window.
    for (auto &[name, widget] : m_frameWidgets)
        if (widget)
            widget->setParent(nullptr);
}

void TMainWindowView::Build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName("pgcMain");
    outer->addWidget(m_pages);

    m_tabMain = new QWidget(m_pages);
    m_tabMain->setObjectName("tabMain");
    m_tabMain->setAccessibleName("前台功能");
    auto *main = new QVBoxLayout(m_tabMain);
    auto *top = new QHBoxLayout;
    m_title = new QLabel("新零售管理工具", m_tabMain);
    m_title->setObjectName("lblTitle");
    m_title->setProperty("picture", "Title");
    // Installed whether or not there are timers, so that a click on the title reaches eventFilter
    // even when the application-wide filter is absent.
    m_title->installEventFilter(this);
    top->addWidget(m_title);
    top->addStretch();
    m_imgOn = new QLabel("联机", m_tabMain);
    m_imgOn->setObjectName("imgOn");
    m_imgOff = new QLabel("脱机", m_tabMain);
    m_imgOff->setObjectName("imgOff");
    top->addWidget(m_imgOn);
    top->addWidget(m_imgOff);
    main->addLayout(top);

    m_banner = new QLabel(m_tabMain);
    m_banner->setObjectName("pnlPOSShow");
    m_banner->setTextFormat(Qt::RichText);
    m_banner->hide();
    main->addWidget(m_banner);

    auto *grid = new QGridLayout;
    int index = 0;
    for (const TMainTile &tile : m_model.Tiles()) {
        auto *cell = new QWidget(m_tabMain);
        auto *cellLayout = new QVBoxLayout(cell);
        auto *button = new QToolButton(cell);
        button->setObjectName(QString::fromStdString("tile" + tile.Key));
        // A clicked tile must not take the keyboard focus, or later digits would go to the button
        // first instead of to the window.
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(120, 90);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The click handler runs long after this loop, so it keeps its own copy of the key rather
        // than a reference to the tile.
        const std::string key = tile.Key;
        connect(button, &QToolButton::clicked, this, [this, key] { PressTile(key); });
        // The tile fills its cell and its key's number stands right under it, in its middle.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto *keyLabel = new QLabel(QString::fromStdString(tile.Key), cell);
        keyLabel->setObjectName(QString::fromStdString("lblKey" + tile.Key));
        keyLabel->setAlignment(Qt::AlignCenter);
        keyLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        cellLayout->setSpacing(2);
        cellLayout->addWidget(button, 1);
        cellLayout->addWidget(keyLabel);
        // Five tiles to a row, filled from the left: the seventh tile has index 6 and lands in row
        // 1, column 1, both counted from 0.
        grid->addWidget(cell, index / 5, index % 5);
        m_tiles[tile.Key] = button;
        m_keyLabels[tile.Key] = keyLabel;
        ++index;
    }
    main->addLayout(grid, 1);
    m_bottom = new QLabel(m_tabMain);
    m_bottom->setObjectName("pnlBottom");
    main->addWidget(m_bottom);
    m_pages->addWidget(m_tabMain);

    m_tabPos = new QWidget(m_pages);
    m_tabPos->setObjectName("tabPos");
    m_tabPos->setAccessibleName("前台业务");
    auto *pos = new QVBoxLayout(m_tabPos);
    pos->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_tabPos);
}

// Null for a key that has no tile; find is used so that a lookup adds no entry to the map.
QToolButton *TMainWindowView::TileButton(const std::string &key) const
{
    const auto it = m_tiles.find(key);
    return it == m_tiles.end() ? nullptr : it->second;
}

QLabel *TMainWindowView::KeyLabel(const std::string &key) const
{
    const auto it = m_keyLabels.find(key);
    return it == m_keyLabels.end() ? nullptr : it->second;
}

// A class without a maker is remembered too, with a null widget, so the maker is looked up once
// per class and callers must expect null.
QWidget *TMainWindowView::FrameWidget(const std::string &frameClass)
{
    const auto it = m_frameWidgets.find(frameClass);
    if (it != m_frameWidgets.end())
        return it->second;
    QWidget *widget = nullptr;
    if (const auto make = FrameWidgetMaker(frameClass))
        widget = make();
    m_frameWidgets[frameClass] = widget;
    return widget;
}

void TMainWindowView::PrepareFrameWhenIdle(const std::string &frameClass, std::function<void()> read)
{
    std::vector<std::function<void()>> steps;
    if (read)
        steps.push_back(std::move(read));
    // The class name is copied into the step, since the caller's string may be gone by the time
    // the loop is idle. With an empty `read` this is the only step and runs at the first idle
    // moment.
    steps.push_back([this, frameClass] { PrepareFrame(frameClass); });
    RunWhenIdle(std::move(steps));
}

void TMainWindowView::PrepareFrame(const std::string &frameClass)
{
    // Besides saving work, this protects a frame that is already on screen: without it the hide
    // below would blank the page.
    if (m_frameWidgets.count(frameClass))
        return;
    if (QWidget *frame = FrameWidget(frameClass)) {
        // Hidden explicitly before it joins the page, so that showing the page later does not show
        // the frame with it. Polishing follows the new parent because inherited style sheets
        // depend on it. The frame is not put in the layout here; Refresh does that when the model
        // hosts it.
        frame->hide();
        frame->setParent(m_tabPos);
        frame->ensurePolished();
    }
}

void TMainWindowView::RunWhenIdle(std::vector<std::function<void()>> steps)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Without an event dispatcher on this thread the steps are dropped, so they may only be work
    // that can also be done later on demand.
    if (!dispatcher || steps.empty())
        return;
    auto left = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto idle = std::make_shared<QMetaObject::Connection>();
    // The loop is about to wait: the next step is posted, so that it runs as an event of its own
    // (a key that arrives meanwhile is served in its order).
    *idle = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this, left, idle] {
        // The signal comes each time the loop is about to wait, so the connection is cut at once;
        // a second firing would take another step from the same list. With two steps, the first
        // wait posts step one, and after it has run a new connection waits for the next idle
        // moment to post step two.
        disconnect(*idle);
        QMetaObject::invokeMethod(
            this,
            [this, left] {
                // Taken out of the list before it runs, so a step that throws is not repeated and
                // the remaining ones still get their turn.
                std::function<void()> step = std::move(left->front());
                left->erase(left->begin());
                try {
                    step();
                } catch (const std::exception &e) {
                    core::LogWarn(std::string("main window: ") + e.what());
                } catch (...) {
                    // a step only readies what the cashier's key would do anyway: it is left to it
                    core::LogWarn("main window: a step readied when idle failed");
                }
                if (!left->empty())
                    RunWhenIdle(std::move(*left));
            },
            Qt::QueuedConnection);
    });
}

// Can be called as often as wanted. The model's tiles must have the same keys as when Build ran,
// because the buttons and labels are looked up by key and used directly.
void TMainWindowView::Refresh()
{
    for (const TMainTile &tile : m_model.Tiles()) {
        QToolButton *button = m_tiles[tile.Key];
        button->setText(QString::fromStdString(tile.Caption));
        button->setToolTip(QString::fromStdString(tile.Hint));
        button->setProperty("picture", QString::fromStdString(tile.Picture));
        // A size of 0 or less leaves the button's present icon size alone.
        if (tile.PictureSize > 0)
            button->setIconSize(QSize(tile.PictureSize, tile.PictureSize));
        button->setVisible(tile.Visible);
        m_keyLabels[tile.Key]->setVisible(tile.KeyLabelVisible && tile.Visible);
    }
    m_bottom->setText(QString::fromStdString(m_model.BottomText()));
    // Three states: while the indicator is not set both labels are hidden; once it is set exactly
    // one of them shows.
    m_imgOn->setVisible(m_model.OnlineIndicatorSet && m_model.OnlineIndicator);
    m_imgOff->setVisible(m_model.OnlineIndicatorSet && !m_model.OnlineIndicator);

    const int page = m_model.ActivePage();
    if (page == kPosPage) {
        QWidget *frame = nullptr;
        if (TBaseFrame *hosted = m_model.HostedFrame())
            frame = FrameWidget(hosted->FrameClassName());
        // Refresh runs after every tile press, so the layout is touched only when the hosted frame
        // has changed. The old frame leaves the layout and is hidden but stays in the map, ready
        // to be shown again. With no hosted frame the page is left empty.
        if (frame != m_shownFrame) {
            if (m_shownFrame) {
                m_tabPos->layout()->removeWidget(m_shownFrame);
                m_shownFrame->hide();
            }
            m_shownFrame = frame;
            if (frame) {
                frame->setParent(m_tabPos);
                m_tabPos->layout()->addWidget(frame);
                frame->show();
            }
        }
        m_pages->setCurrentWidget(m_tabPos);
    } else if (page == kTilePage) {
        m_pages->setCurrentWidget(m_tabMain);
    } else {
        m_pages->setCurrentIndex(-1);
    }
}

void TMainWindowView::ShowBanner(const std::string &html)
{
    m_banner->setText(QString::fromStdString(html));
    m_banner->setVisible(!html.empty());
    m_banner->move(std::max(0, BannerLeft(m_tabMain->width())), m_banner->y());
}

bool TMainWindowView::eventFilter(QObject *watched, QEvent *event)
{
    // With timers this filter sits on both the application and the title. The application's filter
    // is asked first, and returning true ends the delivery there, so one click promotes once. The
    // early return also skips the switch, hence the separate UserInput call.
    if (watched == m_title && event->type() == QEvent::MouseButtonRelease) {
        if (m_timers)
            m_timers->UserInput();
        m_model.PromotePanelClick();
        return true;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (m_timers)
            m_timers->UserInput();
        break;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the left and right buttons count as input; a press of the middle button re-arms
        // nothing.
        if (m_timers && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton))
            m_timers->UserInput();
        break;
    }
    default:
        break;
    }
    // These events are only observed: the base class returns false, so they go on to their
    // receiver.
    return QWidget::eventFilter(watched, event);
}

void TMainWindowView::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // The typed text is tested, not the key code, so the number pad works like the top row. Typing
    // 3 presses the tile with key "3"; other keys go to the base class.
    if (text.size() == 1 && text[0].isDigit()) {
        PressTile(text.toStdString());
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMainWindowView::PressTile(const std::string &key)
{
    // A tile's work may let the event loop turn (the sale screen's opening, with its progress
    // window when it is slow; a question it asks): the keys typed meanwhile, the barcode right
    // after the tile's key, wait for what it opens and reach it in order, never another tile of
    // this page.
    const ui::TOpeningWindow opening;
    m_model.PressKey(key);
    // The window is not told of model changes, so a page or frame switched by the key appears only
    // through this call.
    Refresh();
}

void TMainWindowView::closeEvent(QCloseEvent *event)
{
    // Whatever closes the window, the timers stop and the scale is released; errors of the
    // release are the device's own and never keep the window open.
    try {
        if (m_timers)
            m_timers->StopAll();
        if (StopScale)
            StopScale();
    } catch (...) {
    }
    event->accept();
}

} // namespace shell
