/*
 * Lets a user be picked from a grid of buttons and authorise by password or card, then hands that
 * user to the caller. The chosen index and the password live in the model; the box and the button
 * colours are copies that the handlers bring up to date after each call. Keys are caught by
 * eventFilter while the box has the focus, and keyPressEvent handles those that reach the dialog
 * itself. A repeating job on the scheduler brings the focus back to the box, and it has to be
 * cancelled before the dialog is gone.
 */
#include "sale/views/TempAuthorizeView.h"

#include "ui/QtScheduler.h"

#include <QGridLayout>
#include <functional>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sale {

namespace {

QString QAuthText(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

TFrmTempAuthorize::TFrmTempAuthorize(TTempAuthorizeModel &model,
                                     bool shortcutsShown,
                                     QWidget *parent,
                                     core::IScheduler *scheduler)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_model(model)
    , m_scheduler(scheduler)
{
    if (!m_scheduler) {
        m_ownScheduler = std::make_unique<ui::QtScheduler>(this);
        m_scheduler = m_ownScheduler.get();
    }
    setObjectName("FrmTempAuthorize");
    setWindowTitle(QAuthText(TTempAuthorizeModel::kCaption));
    setFixedSize(407, 504);
    auto *layout = new QVBoxLayout(this);

    auto *users = new QWidget(this);
    users->setObjectName("asgUser");
    auto *grid = new QGridLayout(users);
    grid->setSpacing(2);
    // The buttons are made once from this list, so a model opened after this point would show no
    // new users.
    const auto &buttons = m_model.Buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto *button = new QPushButton(QAuthText(buttons[i]->AppUserName), users);
        button->setFixedSize(120, 45);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        const int index = static_cast<int>(i);
        // A tap only picks the user; authorising still takes the password or the card.
        connect(button, &QPushButton::clicked, this, [this, index] {
            m_model.Current = index;
            Paint();
            m_box->setFocus();
        });
        // Filled row by row: with three columns, index 4 lands in row 1, column 1.
        grid->addWidget(button, index / TTempAuthorizeModel::kColumns, index % TTempAuthorizeModel::kColumns);
        m_users.push_back(button);
    }
    layout->addWidget(users, 1);

    m_box = new QLineEdit(this);
    m_box->setObjectName("edtPassword");
    m_box->setEchoMode(QLineEdit::Password);
    m_box->installEventFilter(this);
    // Only the user's edits arrive here. The setText calls in this dialog do not emit textEdited,
    // so they do not write the password a second time.
    connect(m_box, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.Password = text.toStdString(); });
    layout->addWidget(m_box);

    auto *pad = new QGridLayout;
    const char *digits[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0"};
    for (int i = 0; i < 10; ++i) {
        auto *key = new QPushButton(QString::fromLatin1(digits[i]), this);
        const char digit = digits[i][0];
        connect(key, &QPushButton::clicked, this, [this, digit] {
            m_box->setFocus();
            m_model.Keypad(digit);
            m_box->setText(QAuthText(m_model.Password));
        });
        pad->addWidget(key, i / 3, i % 3);
        m_keys.push_back(key);
    }
    struct Action
    {
        const char *caption;
        const char *key;
        std::function<void()> run;
    };
    const Action actions[] = {
        {"IC卡授权", "F1", [this] { PressCard(); }},
        {"CE", "", [this] {
             m_model.Keypad('C');
             m_box->setText(QAuthText(m_model.Password));
         }},
        {"授权", "Enter", [this] { PressOk(); }},
        {"取消授权", "ESC", [this] { reject(); }},
    };
    // The actions continue the grid after the ten digits: slot 10 is row 3, column 1, right beside
    // the 0, and slot 12 starts row 4.
    int slot = 10;
    for (const Action &action : actions) {
        // With shortcuts shown, the OK key reads 授权(Enter); CE has an empty key text and stays CE.
        const std::string caption =
            shortcutsShown && *action.key ? std::string(action.caption) + "(" + action.key + ")" : action.caption;
        auto *key = new QPushButton(QAuthText(caption), this);
        // Keeps the bare caption, so that Key() finds the button whether or not the shortcut is
        // shown.
        key->setProperty("caption", QAuthText(action.caption));
        // The actions array ends with the constructor, so the click handler needs its own copy of
        // the function.
        const auto run = action.run;
        connect(key, &QPushButton::clicked, this, [this, run] {
            run();
            // A touch still under way when the dialog opened types nothing.
            m_model.Keypad('\0');
            // An accepted dialog has result 1, but a rejected one has 0 just like an open one, so
            // the visibility check is needed as well.
            if (isVisible() && result() == 0)
                m_box->setText(QAuthText(m_model.Password));
        });
        pad->addWidget(key, slot / 3, slot % 3);
        ++slot;
        m_keys.push_back(key);
    }
    for (QPushButton *key : m_keys) {
        key->setFocusPolicy(Qt::NoFocus);
        key->setAutoDefault(false);
        key->setMinimumHeight(44);
    }
    layout->addLayout(pad);

    // Every second the box takes the focus back with its text selected.
    m_focusKeeper = m_scheduler->Every(std::chrono::milliseconds(1000), [this] {
        // A box that already has the focus is left alone; selecting its text each second would
        // make the next digit replace what was typed.
        if (focusWidget() != m_box || !m_box->hasFocus()) {
            m_box->selectAll();
            m_box->setFocus();
        }
    });
    // Stops the job as soon as the dialog closes. The destructor cancels the same id again, so
    // Cancel has to accept one already cancelled.
    connect(this, &QDialog::finished, this, [this] { m_scheduler->Cancel(m_focusKeeper); });
    m_box->setFocus();
    Paint();
}

TFrmTempAuthorize::~TFrmTempAuthorize()
{
    // Covers a dialog destroyed without being finished: the job captures this and must not outlive
    // it.
    m_scheduler->Cancel(m_focusKeeper);
}

QPushButton *TFrmTempAuthorize::UserButton(int index) const
{
    return index >= 0 && index < static_cast<int>(m_users.size()) ? m_users[static_cast<std::size_t>(index)] : nullptr;
}

QPushButton *TFrmTempAuthorize::Key(const QString &caption) const
{
    for (QPushButton *key : m_keys)
        if (key->text() == caption || key->property("caption").toString() == caption)
            return key;
    return nullptr;
}

void TFrmTempAuthorize::Paint()
{
    for (std::size_t i = 0; i < m_users.size(); ++i)
        m_users[i]->setStyleSheet(static_cast<int>(i) == m_model.Current ? "color: red;" : "color: black;");
}

void TFrmTempAuthorize::PressOk()
{
    // Text put into the box by setText has not passed through textEdited, so the box is read once
    // more before the check.
    m_model.Password = m_box->text().toStdString();
    if (m_model.Ok()) {
        accept();
        return;
    }
    // After a refusal the box takes whatever password the model has kept.
    m_box->setText(QAuthText(m_model.Password));
    m_box->setFocus();
}

void TFrmTempAuthorize::PressCard()
{
    // Unlike PressOk, the card path does not read the box first.
    if (m_model.AuthByCard()) {
        accept();
        return;
    }
    m_box->setText(QAuthText(m_model.Password));
    m_box->setFocus();
}

bool TFrmTempAuthorize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        // The arrows walk the user grid instead of moving the cursor in the box; the first
        // argument is the row step and the second the column step.
        case Qt::Key_Up:
            m_model.Move(-1, 0);
            Paint();
            return true;
        case Qt::Key_Down:
            m_model.Move(1, 0);
            Paint();
            return true;
        case Qt::Key_Left:
            m_model.Move(0, -1);
            Paint();
            return true;
        case Qt::Key_Right:
            m_model.Move(0, 1);
            Paint();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            PressOk();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_F1:
            PressCard();
            return true;
        default:
            break;
        }
        // Keys without text, such as Shift, pass through. Otherwise the first character decides,
        // and one outside Latin-1 is judged by its replacement from toLatin1.
        const QByteArray typed = key->text().toLatin1();
        if (!typed.isEmpty() && !TTempAuthorizeModel::Accepts(typed[0]))
            return true; // only backspace, digits and letters reach the box
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmTempAuthorize::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PressOk();
        return;
    case Qt::Key_F1:
        PressCard();
        return;
    default:
        // Escape ends up here and QDialog rejects on it, so it needs no case of its own.
        QDialog::keyPressEvent(event);
    }
}

std::shared_ptr<const model::TAppUser>
ShowTempAuthorize(TTempAuthorizeEnv env,
                  const std::string &module,
                  const std::string &operation,
                  bool shortcutsShown,
                  QWidget *parent)
{
    TTempAuthorizeModel model(std::move(env), module, operation);
    model.Open();
    // The dialog keeps a reference to the model, so it is declared after it and destroyed before
    // it.
    TFrmTempAuthorize dialog(model, shortcutsShown, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return model.Authoriser();
}

} // namespace sale
