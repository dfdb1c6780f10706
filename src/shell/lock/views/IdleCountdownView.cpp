/*
 * Draws the countdown number over the primary screen and reports clicks and keys to the model.
 * Model and window live together in one function-local static, made on first use by showing or
 * polling. Each model change comes back through Changed to Refresh, which shows, raises or hides
 * the window to match the state.
 */
#include "shell/lock/views/IdleCountdownView.h"

#include "config/PosConfig.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>

#include <memory>

namespace shell::lock {
namespace {

//! The form's alpha of 120 out of 255.
constexpr double kOverlayOpacity = 120.0 / 255.0;
constexpr int kNumberPixels = 160;

bool ScreenSaverOption()
{
    // Missing settings or a failed read mean no top-most place; the countdown itself still shows.
    try {
        const auto settings = config::GetRetailPosConfig();
        return settings && settings->PosOption.EnableScreenSaver;
    } catch (const std::exception &) {
        return false;
    }
}

struct TCountdownOverlay
{
    // Declared before the view, so it is destroyed after it. The window keeps a reference to the
    // model and writes to it in its destructor.
    TIdleCountdownModel model{&ScreenSaverOption};
    std::unique_ptr<TFrmWaiting> view;
};

std::unique_ptr<TCountdownOverlay> &TheCountdownOverlay()
{
    static std::unique_ptr<TCountdownOverlay> overlay;
    return overlay;
}

} // namespace

TFrmWaiting::TFrmWaiting(TIdleCountdownModel &model, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_model(model)
    , m_number(new QLabel(this))
{
    setWindowTitle(QStringLiteral("处理时间进度"));
    setWindowOpacity(kOverlayOpacity);
    setFocusPolicy(Qt::StrongFocus);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(kNumberPixels);
    font.setBold(true);
    m_number->setFont(font);
    QPalette palette = m_number->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    m_number->setPalette(palette);
    // Lets a click on the digits reach the window, whose mousePressEvent marks the touch.
    m_number->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_model.Changed = [this] { Refresh(); };
}

TFrmWaiting::~TFrmWaiting()
{
    m_model.Changed = nullptr;
}

void TFrmWaiting::TakeScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    // The label is placed after the geometry is set, because width() and height() must be the new
    // ones: 1920 x 1080 puts its corner at 960, 540.
    m_number->adjustSize();
    m_number->move(width() / 2, height() / 2);
}

void TFrmWaiting::Refresh()
{
    // Set before the window shows, so it does not appear with the previous number.
    m_number->setText(QString::fromStdString(m_model.Text()));
    if (m_model.Showing() && !isVisible()) {
        TakeScreen();
        showMaximized();
    }
    m_number->adjustSize();
    // Runs on every change, so each Poll lifts the window again while it is top-most. Hide clears
    // TopMost and notifies before it clears Showing, so the window stops being raised first and is
    // hidden by the second call.
    if (m_model.Showing() && m_model.TopMost()) {
        // the screen saver's place: above every other window of the till
        raise();
        activateWindow();
    }
    if (!m_model.Showing() && isVisible())
        hide();
}

void TFrmWaiting::mousePressEvent(QMouseEvent *event)
{
    m_model.Touch();
    QWidget::mousePressEvent(event);
}

void TFrmWaiting::keyPressEvent(QKeyEvent *event)
{
    m_model.Touch();
    event->accept();
}

void TFrmWaiting::keyReleaseEvent(QKeyEvent *event)
{
    m_model.Touch();
    event->accept();
}

TFrmWaiting &IdleCountdownOverlay()
{
    std::unique_ptr<TCountdownOverlay> &overlay = TheCountdownOverlay();
    if (!overlay) {
        overlay = std::make_unique<TCountdownOverlay>();
        overlay->view = std::make_unique<TFrmWaiting>(overlay->model);
    }
    return *overlay->view;
}

void FreeIdleCountdownOverlay()
{
    // References from IdleCountdownOverlay are invalid after this; the next use makes a new
    // overlay.
    std::unique_ptr<TCountdownOverlay> &overlay = TheCountdownOverlay();
    if (overlay)
        overlay->view.reset();
    overlay.reset();
}

void ShowIdleCountdown(const std::string &text)
{
    IdleCountdownOverlay().Model().Show(text);
}

bool PollIdleCountdown(const std::string &text)
{
    return IdleCountdownOverlay().Model().Poll(text);
}

void HideIdleCountdown()
{
    // Looks at the static directly, since IdleCountdownOverlay would create a window just to hide
    // it.
    if (TheCountdownOverlay())
        TheCountdownOverlay()->model.Hide();
}

} // namespace shell::lock
