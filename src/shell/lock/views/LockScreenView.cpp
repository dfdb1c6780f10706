/*
 * Shows the lock screen as a modal dialog and hands presses, keys and hovering to the model, which
 * decides about unlocking. The first show event starts the model with the window's real size;
 * later changes come back through Changed to Refresh, which copies the texts and lays the labels
 * out again. closeEvent and reject both wait for CanClose. The model ends the dialog through
 * Close, and the caller's answer comes from the model, not from the dialog's result.
 */
#include "shell/lock/views/LockScreenView.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>

namespace shell::lock {
namespace {

constexpr int kSettingsOffset = 80;
constexpr int kSettingsSize = 48;

QLabel *MakeLockLine(QWidget *parent, const char *name, int pixels, Qt::Alignment align)
{
    // The parent owns the label, so nobody deletes it by hand.
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    label->setAlignment(align);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QFont ColumnFont(int pixels)
{
    // the reminder columns are counted in GBK bytes: a fixed-pitch face lines them up
    QFont font(QStringLiteral("WenQuanYi Micro Hei Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixels);
    return font;
}

QPixmap SettingsPixmap()
{
    QPixmap picture(kSettingsSize, kSettingsSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 5));
    painter.drawEllipse(QPointF(kSettingsSize / 2.0, kSettingsSize / 2.0), 14, 14);
    // Eight teeth, 45 degrees apart. The ring's outer edge lies at 14 + 2.5 = 16.5 pixels, so
    // teeth that start at 15 join it without a gap.
    for (int i = 0; i < 8; ++i) {
        // Save and restore keep the rotations from adding up; each tooth turns from the upright
        // position.
        painter.save();
        painter.translate(kSettingsSize / 2.0, kSettingsSize / 2.0);
        painter.rotate(45.0 * i);
        painter.drawLine(QPointF(0, 15), QPointF(0, 22));
        painter.restore();
    }
    return picture;
}

} // namespace

TFrmLockScreen::TFrmLockScreen(TLockScreenModel &model, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_model(model)
    , m_upper(new QWidget(this))
    , m_lower(new QWidget(this))
{
    setObjectName("FrmLockScreen");
    setWindowTitle(QString::fromStdString(m_model.Caption));
    m_upper->setObjectName("bgUpper");
    m_lower->setObjectName("bgLower");
    m_upper->setStyleSheet("#bgUpper { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                           "stop:0 #0b3d91, stop:1 #1565c0); }");
    m_lower->setStyleSheet("#bgLower { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                           "stop:0 #1565c0, stop:1 #42a5f5); }");
    // Presses pass through both backgrounds to the dialog, so mousePressEvent gets them in the
    // dialog's own coordinates, which the dead zone is measured in.
    for (QWidget *background : {m_upper, m_lower})
        background->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_header = MakeLockLine(this, "lblHeader", 20, Qt::AlignLeft | Qt::AlignTop);
    // The same face and size as the list below, or the header's columns would not stand over the
    // list's.
    m_header->setFont(ColumnFont(20));
    m_reminders = MakeLockLine(this, "lblReminders", 20, Qt::AlignLeft | Qt::AlignTop);
    m_reminders->setFont(ColumnFont(20));
    // Adds hover events to the plain enter and leave; the event filter takes either kind. Getting
    // both for one movement does no harm, as the ticker's start and stop tolerate repeats.
    m_reminders->setAttribute(Qt::WA_Hover);
    m_reminders->installEventFilter(this);
    m_title = MakeLockLine(this, "lblTitle", 36, Qt::AlignCenter);
    m_branch = MakeLockLine(this, "lblBranch", 30, Qt::AlignCenter);
    m_user = MakeLockLine(this, "lblUser", 24, Qt::AlignCenter);
    m_unlock = MakeLockLine(this, "lblUnlock", 28, Qt::AlignCenter);
    m_unlock->setCursor(Qt::PointingHandCursor);
    m_unlock->installEventFilter(this);
    m_settings = new QLabel(this);
    m_settings->setObjectName("imgSettings");
    m_settings->setPixmap(SettingsPixmap());
    m_settings->setFixedSize(kSettingsSize, kSettingsSize);
    m_settings->setCursor(Qt::PointingHandCursor);
    m_settings->installEventFilter(this);
    m_model.Changed = [this] { Refresh(); };
    // Reads Unlocked at the moment of the call, so the model has to set it before it calls Close.
    m_model.Close = [this] { done(m_model.Unlocked ? QDialog::Accepted : QDialog::Rejected); };
}

TFrmLockScreen::~TFrmLockScreen()
{
    // The model outlives the form, and both callbacks hold this; left in place they would point at
    // a destroyed window.
    m_model.Changed = nullptr;
    m_model.Close = nullptr;
}

void TFrmLockScreen::ShowOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
}

void TFrmLockScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show event starts the model. A repeat would set CanClose and Unlocked back to
    // false and rebuild the reminder list.
    if (m_shown)
        return;
    // the form's show: the texts, the dead zone at this size, the pause notice once more
    m_shown = true;
    m_model.Show(width(), height());
    Refresh();
}

void TFrmLockScreen::Refresh()
{
    m_header->setText(QString::fromStdString(m_model.Header));
    m_reminders->setText(QString::fromStdString(m_model.ReminderText()));
    m_header->setVisible(m_model.RemindersVisible);
    m_reminders->setVisible(m_model.RemindersVisible);
    m_title->setText(QString::fromStdString(m_model.TitleText));
    m_branch->setText(QString::fromStdString(m_model.BranchText));
    m_user->setText(QString::fromStdString(m_model.UserText));
    m_unlock->setText(QString::fromStdString(m_model.UnlockText));
    // New texts change the header's and the list's size, so their places are worked out again
    // after each refresh.
    LayOut();
}

void TFrmLockScreen::LayOut()
{
    const int w = width();
    const int h = height();
    m_upper->setGeometry(0, 0, w, h / 2);
    // Takes the rest rather than h / 2 again, so an odd height leaves no uncovered row: 1081
    // splits into 540 and 541.
    m_lower->setGeometry(0, h / 2, w, h - h / 2);
    m_header->adjustSize();
    m_header->move((w - m_header->width()) / 2, 10);
    m_reminders->adjustSize();
    // Shares the header's left edge to keep the columns in line, so the header must be sized and
    // moved first.
    m_reminders->move(m_header->x(), m_header->y() + m_header->height());
    const int lineHeight = 48;
    // At a height of 1080 the title starts at 360, the branch at 540, the user at 588 and the link
    // at 636.
    m_title->setGeometry(0, h / 3, w, lineHeight);
    m_branch->setGeometry(0, h / 2, w, lineHeight);
    m_user->setGeometry(0, m_branch->y() + m_branch->height(), w, lineHeight);
    m_unlock->setGeometry(0, m_user->y() + m_user->height(), w, lineHeight);
    // The 48-pixel picture starts 80 pixels from the right and bottom edges, which leaves a margin
    // of 32.
    m_settings->move(w - kSettingsOffset, h - kSettingsOffset);
    m_settings->raise();
}

void TFrmLockScreen::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // May run before the model's Show; the labels exist from the constructor on and are just empty
    // until then.
    LayOut();
}

void TFrmLockScreen::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    m_model.PressBackground(at.x(), at.y());
}

void TFrmLockScreen::keyPressEvent(QKeyEvent *event)
{
    // Enter too: a cashier at the keyboard opens the pad with the key that confirms everywhere
    const int key = event->key();
    // Escape is handled here and not passed to QDialog, which would answer it with reject.
    if (key == Qt::Key_F12 || key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
        m_model.CancelKey();
    event->accept();
}

void TFrmLockScreen::closeEvent(QCloseEvent *event)
{
    // A close request from the window system is turned down while the till is locked.
    if (m_model.CanClose)
        event->accept();
    else
        event->ignore();
}

void TFrmLockScreen::reject()
{
    // The same rule for reject: while locked, the call leaves the dialog open.
    if (m_model.CanClose)
        QDialog::reject();
}

bool TFrmLockScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_reminders) {
        // Hover events are only observed; they go on to the base filter at the end, so the label
        // still gets them.
        if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter)
            m_model.MouseOverReminders(true);
        else if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
            m_model.MouseOverReminders(false);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_unlock) {
            // The unlock starts on release, with whichever mouse button, and the event stops here.
            m_model.ClickUnlock();
            return true;
        }
        if (watched == m_settings) {
            m_model.ExitClick();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && (watched == m_unlock || watched == m_settings)) {
        // The press is swallowed too. Passed on, it would reach the dialog as a background press
        // and start an unlock before the release, even for the settings picture.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowLockScreenForm(TLockScreenEnv env)
{
    return ShowLockScreen(std::move(env), [](TLockScreenModel &model) {
        // Lives inside the callback, so it is destroyed before the model it refers to.
        TFrmLockScreen form(model);
        form.ShowOnScreen();
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        // Blocks until the model's Close ends the dialog. Its result is not used, because
        // ShowLockScreen answers from Unlocked.
        form.exec();
    });
}

} // namespace shell::lock
