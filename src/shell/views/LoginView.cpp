/*
 * Builds the login window and keeps it in step with a login model that makes the decisions. Each
 * cashier action takes one path: Pull copies the typed text and chosen day into the model, a model
 * method runs, Refresh copies the model back to the controls, and ApplyFocus moves the cursor. Run
 * then closes the dialog if the model's Result says so. The first show either shows the model at
 * once or, when SetBehind gave work, waits for the window to appear, does that work and only then
 * shows the model. ShowLoginDialog owns both objects and ends the link between them after the
 * modal loop.
 */
#include "shell/views/LoginView.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "core/Version.h"
#include "shell/wiring/MessageLoopWait.h"
#include "ui/KeysAhead.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace shell {
namespace {

// Both directions of text between model and widgets are UTF-8: fromStdString here, toStdString in
// Pull.
QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

// One short side is enough: 1024x600 is small for its height, 1024x768 is not.
bool Small(int width, int height)
{
    return width < 900 || height < 700;
}

// Both sides must reach the limit, so an upright 1080x1920 screen gets the middle layout.
bool Large(int width, int height)
{
    return width >= 1920 && height >= 1080;
}

// Starts from the widget's current font, so family and weight stay and only the size changes.
void SetPointSize(QWidget *widget, int size)
{
    QFont font = widget->font();
    font.setPointSize(size);
    widget->setFont(font);
}

QString PicturePath(const std::string &name)
{
    return Q(":/login/" + name);
}

//! A picture of the program's resources; a missing one leaves the widget as it is.
void SetPicture(QLabel *label, const std::string &name)
{
    // QPixmap reports a missing or unreadable resource as a null picture, not as an error.
    QPixmap picture(PicturePath(name));
    if (!picture.isNull())
        label->setPixmap(picture);
}

//! The title bar: its picture with the program's title written across it in white (the
//! picture itself is the bar alone); without the picture, the title as text.
void SetTitlePicture(QLabel *label, const std::string &name)
{
    const QString title = Q(core::kProductTitle);
    QPixmap picture(PicturePath(name));
    if (picture.isNull()) {
        label->setText(title);
        return;
    }
    QPainter painter(&picture);
    QFont font = label->font();
    font.setBold(true);
    // The text takes 55 percent of the bar's height, in whole pixels: a bar 80 high gives 80 * 11
    // / 20 = 44. The floor of 10 keeps a very low bar legible.
    font.setPixelSize(std::max(10, picture.height() * 11 / 20));
    // Shrinks a pixel at a time until the title fits in nine tenths of the bar. The floor of 10
    // also ends the loop for a title that never fits.
    while (font.pixelSize() > 10 && QFontMetrics(font).horizontalAdvance(title) > picture.width() * 9 / 10)
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, title);
    // The painter must let go of the picture before the label takes its copy.
    painter.end();
    label->setPixmap(picture);
}

//! A button drawn with its resting and its pressed picture, the caption on top. The names are
//! kept as the button's "picture" property; a missing picture leaves the button plain.
void SetButtonPictures(QAbstractButton *button, const std::string &up, const std::string &down)
{
    // Set before the picture is looked up, so the property names the resting picture even when it
    // is missing.
    button->setProperty("picture", Q(up));
    const QPixmap picture(PicturePath(up));
    if (picture.isNull())
        return;
    // A style sheet drops the button's own frame and margins: the picture gives its size.
    button->setMinimumSize(button->minimumSize().expandedTo(picture.size()));
    // The class name becomes the style sheet's selector: the small login button gets "QPushButton
    // { border-image: url(:/login/Small_Login_On); }".
    const QString kind = button->metaObject()->className();
    QString sheet = kind + " { border-image: url(" + PicturePath(up) + "); }";
    // The pressed rule is left out for an empty, equal or missing second name; the button then
    // keeps its resting picture while held down.
    if (!down.empty() && down != up && QFile::exists(PicturePath(down)))
        sheet += " " + kind + ":pressed { border-image: url(" + PicturePath(down) + "); }";
    button->setStyleSheet(sheet);
}

} // namespace

// Small is tested first, so 1920x600 gets the small title. After that one large side is enough for
// the big one, unlike Large, which asks for both: 1920x1000 has the big title over the middle
// layout.
std::string TLoginView::TitlePicture(int width, int height)
{
    if (Small(width, height))
        return "Title_Chain_Small";
    if (width > 1919 || height > 1079)
        return "Title_Chain_Big";
    return "Title_Chain";
}

// Four sizes borrow the 1366X768 picture. A size not listed here names its own, so 1024x768 asks
// for "1024X768"; if no such picture exists, SetPicture leaves the background empty.
std::string TLoginView::BackgroundPicture(int width, int height)
{
    const std::pair<int, int> size{width, height};
    for (const auto &alike : {std::pair{1280, 720}, {1440, 900}, {1600, 900}, {1360, 768}})
        if (size == alike)
            return "1366X768";
    // Same 16:9 shape as the picture it borrows, so scaling does not distort it.
    if (size == std::pair{1536, 864})
        return "1920X1080";
    return std::to_string(width) + "X" + std::to_string(height);
}

TLoginView::TLoginView(TLoginModel &model, int screenWidth, int screenHeight, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName("FrmLogin");
    setWindowTitle("=");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setGeometry(0, 0, screenWidth, screenHeight);

    // Created first and kept out of the layouts: later siblings stack above it, and it covers the
    // whole window whatever the layout does.
    m_background = new QLabel(this);
    m_background->setObjectName("bkgScreen");
    m_background->setGeometry(0, 0, screenWidth, screenHeight);
    // Needed because a borrowed picture differs from the screen's size, as 1366X768 does on
    // 1440x900.
    m_background->setScaledContents(true);
    SetPicture(m_background, BackgroundPicture(screenWidth, screenHeight));

    auto *root = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName("imgTitle");
    m_title->setAlignment(Qt::AlignCenter);
    SetTitlePicture(m_title, TitlePicture(screenWidth, screenHeight));
    root->addWidget(m_title);

    auto *middle = new QHBoxLayout;
    root->addLayout(middle, 1);

    // The entries and the business day.
    auto *form = new QGridLayout;
    middle->addLayout(form, 1);
    m_userLabel = new QLabel("登录帐号：", this);
    m_userLabel->setObjectName("lblUser5");
    m_user = new QLineEdit(this);
    m_user->setObjectName("edtUser");
    // With the input method off, keys arrive as plain characters and are not held back for
    // composing.
    m_user->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_passwordLabel = new QLabel("密      码：", this);
    m_passwordLabel->setObjectName("lblPwd");
    m_password = new QLineEdit(this);
    m_password->setObjectName("edtPwd");
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAttribute(Qt::WA_InputMethodEnabled, false);
    form->addWidget(m_userLabel, 0, 0);
    form->addWidget(m_user, 0, 1);
    form->addWidget(m_passwordLabel, 1, 0);
    form->addWidget(m_password, 1, 1);

    auto *group = new QGroupBox(this);
    group->setObjectName("grpBizday");
    auto *days = new QGridLayout(group);
    m_newDay = new QRadioButton(group);
    m_newDay->setObjectName("rdoNewDay");
    // Qt would otherwise keep one of the two buttons checked. Refresh sets each from the model on
    // its own, and the model may want both clear.
    m_newDay->setAutoExclusive(false);
    auto *newLabel = new QLabel(group);
    newLabel->setObjectName("lblNew");
    m_newDate = new QDateEdit(group);
    m_newDate->setObjectName("dedtNewDay");
    m_newDate->setReadOnly(true);
    m_newDate->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_newDate->setDisplayFormat("yyyy-MM-dd");
    // Stands in until the model has a date of its own, which Refresh then puts here.
    m_newDate->setDate(QDate::currentDate());
    m_activeDay = new QRadioButton(group);
    m_activeDay->setObjectName("rdoActiveDay");
    m_activeDay->setAutoExclusive(false);
    auto *activeLabel = new QLabel(group);
    activeLabel->setObjectName("lblActive");
    m_days = new QComboBox(group);
    m_days->setObjectName("cbbBusinessUnit");
    m_days->setEditable(false);
    days->addWidget(m_newDay, 0, 0);
    days->addWidget(newLabel, 0, 1);
    days->addWidget(m_newDate, 0, 2);
    days->addWidget(m_activeDay, 1, 0);
    days->addWidget(activeLabel, 1, 1);
    days->addWidget(m_days, 1, 2);
    form->addWidget(group, 2, 0, 1, 2);

    m_login = new QPushButton("登录", this);
    m_login->setObjectName("btnLogin");
    m_close = new QPushButton("退出", this);
    m_close->setObjectName("btnClose");
    form->addWidget(m_login, 3, 0);
    form->addWidget(m_close, 3, 1);

    // The keypad: 7 8 9 / 4 5 6 / 1 2 3 / 0 Clear Down. Keys never take the focus, so a digit
    // goes to the edit the cashier is in.
    auto *keypad = new QGridLayout;
    middle->addLayout(keypad);
    // The order is the order on screen, three to a row: index 0, the 7, lands at row 0 column 0,
    // and index 9, the 0, at row 3 column 0. That leaves columns 1 and 2 of the last row for Clear
    // and Down.
    const char digits[] = "7894561230";
    for (int i = 0; i < 10; ++i) {
        const char digit = digits[i];
        auto *key = new QToolButton(this);
        // Zero is named img10; the other digits use their own value, so 7 is img7.
        key->setObjectName(Q("img" + std::to_string(digit == '0' ? 10 : digit - '0')));
        key->setText(QString(QChar(digit)));
        // More than a hint: Layout builds the large picture's name from it, so changing or
        // translating it loses the picture.
        key->setToolTip(QString(QChar(digit)));
        key->setFocusPolicy(Qt::NoFocus);
        keypad->addWidget(key, i / 3, i % 3);
        // The digit is captured by value, since the loop variable is gone when the key is clicked.
        connect(key, &QToolButton::clicked, this, [this, digit] { DigitKey(digit); });
    }
    auto *clear = new QToolButton(this);
    clear->setObjectName("imgClear");
    clear->setText("Clear");
    // Layout reads this too, upper-cased, to arrive at BIGCLEAR.
    clear->setToolTip("Clear");
    clear->setFocusPolicy(Qt::NoFocus);
    keypad->addWidget(clear, 3, 1);
    auto *down = new QToolButton(this);
    down->setObjectName("imgDown");
    down->setText("Down");
    down->setToolTip("Down");
    down->setFocusPolicy(Qt::NoFocus);
    keypad->addWidget(down, 3, 2);
    m_settings = new QToolButton(this);
    m_settings->setObjectName("imgSet");
    m_settings->setText("设置");
    m_settings->setFocusPolicy(Qt::NoFocus);
    keypad->addWidget(m_settings, 4, 2);

    auto *footer = new QHBoxLayout;
    root->addLayout(footer);
    m_footer = new QLabel(this);
    m_footer->setObjectName("lblDescribe");
    auto *versionLabel = new QLabel("程序版本：", this);
    versionLabel->setObjectName("lbl3");
    m_version = new QLabel(this);
    m_version->setObjectName("lblVersion");
    footer->addWidget(m_footer, 1);
    footer->addWidget(versionLabel);
    footer->addWidget(m_version);

    connect(m_login, &QPushButton::clicked, this, [this] { Run(&TLoginModel::Login); });
    m_user->installEventFilter(this);
    m_password->installEventFilter(this);
    connect(m_close, &QPushButton::clicked, this, [this] { Run(&TLoginModel::Close); });
    connect(clear, &QToolButton::clicked, this, [this] { Run(&TLoginModel::Clear); });
    connect(down, &QToolButton::clicked, this, [this] { Run(&TLoginModel::DownKey); });
    connect(m_settings, &QToolButton::clicked, this, [this] { Run(&TLoginModel::OpenSettings); });
    // The clicked signal comes from the cashier alone. Refresh's setChecked emits toggled but not
    // clicked, so showing the model's state never calls back into the model.
    connect(m_newDay, &QRadioButton::clicked, this, [this] { Run(&TLoginModel::SelectNewDay); });
    connect(m_activeDay, &QRadioButton::clicked, this,
            [this] { Run(&TLoginModel::SelectActiveDay); });

    // The actions' shortcuts work wherever the focus is.
    const struct
    {
        const char *name;
        QKeySequence key;
        void (TLoginModel::*action)();
    } actions[] = {
        {"actF1", QKeySequence(Qt::Key_F1), &TLoginModel::SelectNewDay},
        {"actF2", QKeySequence(Qt::Key_F2), &TLoginModel::SelectActiveDay},
        {"actDownload", QKeySequence(Qt::Key_F5), &TLoginModel::Download},
        {"actResetPath", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P),
         &TLoginModel::ResetPosMachinePath},
        {"actClose", QKeySequence(Qt::Key_Escape), &TLoginModel::Close},
    };
    for (const auto &a : actions) {
        auto *action = new QAction(this);
        // Refresh finds the F2 action by this name to enable or disable it.
        action->setObjectName(a.name);
        action->setShortcut(a.key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        // Copied out of the table, which ends with the constructor while the connection lives on.
        auto method = a.action;
        connect(action, &QAction::triggered, this, [this, method] { Run(method); });
    }

    // Layout looks the keys up among the window's children, so it must run after all of them
    // exist.
    Layout(screenWidth, screenHeight);
    // The model can ask for a redraw in the middle of an action. The hook holds this view's
    // address, so it must be cleared before the view goes, as ShowLoginDialog does.
    m_model.Changed = [this] { Refresh(); };
}

// Keys are 60 pixels square on a small screen, 80 in the middle and 120 on a large one. Only the
// large layout leaves the settings key at its natural size.
void TLoginView::Layout(int width, int height)
{
    if (Small(width, height)) {
        for (QToolButton *key : findChildren<QToolButton *>())
            key->setFixedSize(60, 60);
        for (QWidget *w : {static_cast<QWidget *>(m_userLabel), static_cast<QWidget *>(m_user),
                           static_cast<QWidget *>(m_passwordLabel),
                           static_cast<QWidget *>(m_password)})
            SetPointSize(w, 18);
        SetButtonPictures(m_login, "Small_Login_On", "Small_Login_Down");
        SetButtonPictures(m_close, "Small_Close_On", "Small_Close_Down");
    } else if (Large(width, height)) {
        for (QToolButton *key : findChildren<QToolButton *>()) {
            // The settings key has no hint, so no picture name can be made for it.
            if (key == m_settings)
                continue;
            // The pictures are named by the key's hint: BIG0 to BIG9, BIGCLEAR, BIGDOWN.
            const std::string picture = "BIG" + key->toolTip().toUpper().toStdString();
            SetButtonPictures(key, picture, {});
            // Has to follow SetButtonPictures, which raises the minimum size to the picture's; the
            // fixed size overrules that.
            key->setFixedSize(120, 120);
        }
        SetPointSize(m_newDay, 15);
        SetPointSize(m_activeDay, 15);
        SetPointSize(m_version, 12);
        for (QWidget *w : {static_cast<QWidget *>(m_userLabel), static_cast<QWidget *>(m_user),
                           static_cast<QWidget *>(m_passwordLabel),
                           static_cast<QWidget *>(m_password)})
            SetPointSize(w, 34);
        SetButtonPictures(m_login, "Big_Login_On", "Big_Login_Down");
        SetButtonPictures(m_close, "Big_Close_On", "Big_Close_Down");
    } else {
        for (QToolButton *key : findChildren<QToolButton *>())
            key->setFixedSize(80, 80);
    }
}

// Watches the two edits ahead of their own key handling. Return is the main key and Enter the
// numeric pad's, and both count.
bool TLoginView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_user || watched == m_password)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Qt offers a key that is not accepted to the parent widget next, so returning true
            // alone would not end it here.
            event->accept();
            if (watched == m_user)
                m_password->setFocus();
            else
                Run(&TLoginModel::Login);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Qt sends this at every show; m_shown keeps the model from being started a second time.
void TLoginView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (m_behind) {
        // Put off to the event loop, so this show finishes first and the window system can bring
        // the window up.
        QTimer::singleShot(0, this, [this] { RunBehind(); });
        return;
    }
    ShowModel();
}

// A failure is logged and goes no further, as exceptions must not travel through Qt's event
// handling. The controls are refreshed either way.
void TLoginView::ShowModel()
{
    try {
        m_model.Show();
    } catch (const std::exception &e) {
        core::LogError(std::string("登录窗口显示错误：") + e.what());
    }
    Refresh();
    ApplyFocus();
}

void TLoginView::RunBehind()
{
    // Taken out of the member, so the work can run only once.
    const std::function<bool()> behind = std::exchange(m_behind, {});
    // the window as the model stands before it is shown: its captions, keys and version
    Refresh();
    // The keys the window system delivers while the work runs stay queued for the login; the
    // window is painted first, once the window system has it on the screen (or a second on).
    const shell::TInputHeld held;
    QWindow *window = windowHandle();
    if (window && !window->isExposed()) {
        // A local loop waits for whichever comes first, the window's expose event or one second.
        QEventLoop exposed;
        struct TExposeWatch final : QObject
        {
            QEventLoop &Loop;
            explicit TExposeWatch(QEventLoop &loop)
                : Loop(loop)
            {}
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // The filter sees the event before the window does. Quitting by a zero timer lets
                // the window handle its expose first, and returning false lets the event through.
                if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
                    QTimer::singleShot(0, &Loop, &QEventLoop::quit);
                return false;
            }
        } watch(exposed);
        window->installEventFilter(&watch);
        // Tied to the loop object, so the timer dies with it when the window appears sooner.
        QTimer::singleShot(1000, &exposed, &QEventLoop::quit);
        exposed.exec(QEventLoop::ExcludeUserInputEvents);
        window->removeEventFilter(&watch);
    }
    // Paints at once; a plain update() would wait for the event loop, which the work below may
    // block.
    repaint();
    bool ready = false;
    try {
        ready = behind();
    } catch (const std::exception &e) {
        core::LogError(std::string("登录窗口显示错误：") + e.what());
    }
    // A false result and an exception end alike: the dialog is rejected and the model is never
    // shown.
    if (!ready) {
        reject();
        return;
    }
    // The window may have been closed while the work ran; the model is then left alone.
    if (isVisible())
        ShowModel();
}

// Must come before any model action: Refresh writes the model's text back afterwards and would
// wipe out typing the model had not been given. With no day chosen the index is -1.
void TLoginView::Pull()
{
    m_model.UserText = m_user->text().toStdString();
    m_model.PasswordText = m_password->text().toStdString();
    m_model.SelectedDay = m_days->currentIndex();
}

void TLoginView::Refresh()
{
    // Set only when different, because setText moves the cursor to the end and drops the selection
    // even for equal text.
    if (m_user->text().toStdString() != m_model.UserText)
        m_user->setText(Q(m_model.UserText));
    if (m_password->text().toStdString() != m_model.PasswordText)
        m_password->setText(Q(m_model.PasswordText));
    m_newDay->setText(Q(m_model.NewDayCaption));
    m_newDay->setChecked(m_model.NewDay.Checked);
    m_newDay->setEnabled(m_model.NewDay.Enabled);
    m_activeDay->setText(Q(m_model.ActiveDayCaption));
    m_activeDay->setChecked(m_model.ActiveDay.Checked);
    m_activeDay->setEnabled(m_model.ActiveDay.Enabled);
    // Clearing and refilling changes the current index several times; blocked signals keep those
    // passing values from being announced.
    m_days->blockSignals(true);
    m_days->clear();
    for (const TBusinessDayItem &item : m_model.Days)
        m_days->addItem(Q(item.Text));
    m_days->setCurrentIndex(m_model.SelectedDay);
    m_days->blockSignals(false);
    m_days->setEnabled(m_model.DayListEnabled);
    // before the model is shown (the start's work behind the window) it has no date yet
    if (m_model.NewDayDate != core::TDateTime()) {
        const core::DateParts day = core::DecodeDate(m_model.NewDayDate);
        m_newDate->setDate(QDate(day.year, day.month, day.day));
    }
    m_settings->setVisible(m_model.SettingsVisible);
    m_version->setText(Q(m_model.VersionText));
    m_footer->setText(Q(m_model.Footer));
    // The shortcut is separate from the radio button, so disabling the button alone would leave F2
    // working.
    for (QAction *action : actions())
        if (action->objectName() == "actF2")
            action->setEnabled(m_model.F2Enabled);
}

// Requests are carried out in order, so with several focus moves the last one wins.
void TLoginView::ApplyFocus()
{
    // a refused user code waits selected, so the next code typed replaces it; the selection is
    // made after the focus requests of the same batch, whose cursor moves would undo it
    bool selectUser = false;
    for (LoginFocus focus : m_model.TakeFocusRequests()) {
        switch (focus) {
        case LoginFocus::User:
            m_user->setFocus();
            m_user->end(false);
            break;
        case LoginFocus::Password:
            m_password->setFocus();
            m_password->end(false);
            break;
        case LoginFocus::SelectUser:
            selectUser = true;
            break;
        case LoginFocus::NewDay:
            m_newDay->setFocus();
            break;
        }
    }
    if (selectUser)
        m_user->selectAll();
}

void TLoginView::Run(void (TLoginModel::*action)())
{
    // The keys typed while the login works (its calls to the centre) wait for the box it
    // shows, or come back here in order; once the login is done they wait for the main
    // window, which takes them when it shows: the tile typed right after the password's Enter.
    std::optional<ui::TOpeningWindow> opening;
    if (action == &TLoginModel::Login)
        opening.emplace();
    // Comes before the action, which may trigger Changed and so a Refresh while it is still
    // running.
    Pull();
    try {
        (m_model.*action)();
    } catch (const std::exception &e) {
        // The service errors no step catches: shown, and the dialog stays open.
        core::LogError(e.what());
        m_model.ShowError(e.what());
    }
    Refresh();
    ApplyFocus();
    // Looked at after every action, not only Login and Close. Any other result leaves the dialog
    // open for another try. Only Login has an opening object, so only then are waiting keys handed
    // on.
    if (m_model.Result == LoginResult::Ok) {
        if (opening)
            opening->HandOnToNextWindow();
        accept();
    } else if (m_model.Result == LoginResult::Cancel) {
        reject();
    }
}

// The keypad keys never take the focus, so the edits' focus still tells where the digit belongs.
// This path does not look at Result, so a digit cannot close the dialog.
void TLoginView::DigitKey(char digit)
{
    Pull();
    m_model.Digit(digit, m_user->hasFocus(), m_password->hasFocus());
    Refresh();
    ApplyFocus();
}

// With empty work, showEvent shows the model directly.
bool ShowLoginDialog(TLoginEnvironment environment, int screenWidth, int screenHeight)
{
    return ShowLoginDialog(std::move(environment), screenWidth, screenHeight, {});
}

bool ShowLoginDialog(TLoginEnvironment environment, int screenWidth, int screenHeight,
                     std::function<bool()> behind)
{
    // A session without a screen has nobody to log in: the login counts as cancelled.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        core::LogWarn("无屏幕的会话不显示登录窗口");
        return false;
    }
    // The model is declared first because the view keeps a reference to it; locals go in reverse
    // order, so the view is destroyed before the model.
    TLoginModel model(std::move(environment));
    TLoginView view(model, screenWidth, screenHeight);
    view.SetBehind(std::move(behind));
    const bool ok = view.exec() == QDialog::Accepted;
    // The hook points into the view, which is destroyed first; cleared, it cannot call a view that
    // is gone.
    model.Changed = nullptr;
    return ok;
}

} // namespace shell
