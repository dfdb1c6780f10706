/*
 * Puts the authorisation model on screen as a modal window of fixed size and turns touches, clicks
 * and keys into calls on it. Button presses and handled keys go through Run, which copies both
 * boxes into the model, performs the action and calls Refresh to write the model's state back to
 * the widgets. The model's Changed callback leads to Refresh as well, so a change made by its
 * timer also reaches the screen. Refresh closes the window once the model has a Result, and
 * RunTempAuthDialog turns that into true or false.
 */
#include "settings/auth/TempAuthDialog.h"

#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace settings {
namespace {

QString AuthText(const std::string &text)
{
    return QString::fromStdString(text);
}

// Holds no authorisation state of its own: the model decides, and the widgets only mirror it. The
// widgets are children of the dialog, so Qt deletes them with it.
class TTempAuthDialog final : public QDialog
{
public:
    explicit TTempAuthDialog(TTempAuthModel &model)
        : m_model(model)
    {
        setObjectName("FrmTempAuth");
        setWindowTitle(AuthText(model.Caption));
        setFixedSize(TTempAuthModel::kWidth, TTempAuthModel::kHeight);
        auto *column = new QVBoxLayout(this);
        auto *panels = new QHBoxLayout;
        m_userPanel = new QPushButton("用户信息", this);
        m_userPanel->setObjectName("pnlPre");
        m_codePanel = new QPushButton("授权码", this);
        m_codePanel->setObjectName("pnlAuditPre");
        panels->addWidget(m_userPanel);
        panels->addWidget(m_codePanel);
        column->addLayout(panels);
        m_accountLabel = new QLabel(this);
        m_account = new QLineEdit(this);
        m_account->setObjectName("edtPayCode");
        m_passwordLabel = new QLabel(this);
        m_password = new QLineEdit(this);
        m_password->setObjectName("edtPassword");
        m_password->setEchoMode(QLineEdit::Password);
        for (QLineEdit *edit : {m_account, m_password}) {
            QFont font = edit->font();
            font.setBold(true);
            font.setPointSize(16);
            edit->setFont(font);
            edit->setAlignment(Qt::AlignRight);
        }
        // The account box takes its characters through the model's filter.
        m_account->installEventFilter(this);
        column->addWidget(m_accountLabel);
        column->addWidget(m_account);
        column->addWidget(m_passwordLabel);
        column->addWidget(m_password);
        m_keypad = new QWidget(this);
        auto *grid = new QGridLayout(m_keypad);
        // The position in this array is the key number handed to the model: 0 to 9 are the digit
        // keys in the order of kAuthDigits, then card, Backspace, OK and Cancel as 10 to 13.
        // Reordering the captions alone would make a key do something other than what it says.
        const char *keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0",
                              "IC卡授权", "Backspace", "确定", "取消"};
        // Row, column, row span and column span for each key. The last two, OK and Cancel, fill
        // the fourth column with two rows each.
        const int places[][4] = {{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1},
                                 {1, 2, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}, {3, 0, 1, 1},
                                 {3, 1, 1, 1}, {3, 2, 1, 1}, {0, 3, 2, 1}, {2, 3, 2, 1}};
        for (int i = 0; i < 14; ++i) {
            auto *key = new QPushButton(keys[i], m_keypad);
            // A touch must not take the focus from the text box, because Focused() reads it to
            // decide which box receives the digit.
            key->setFocusPolicy(Qt::NoFocus);
            key->setMinimumHeight(56);
            grid->addWidget(key, places[i][0], places[i][1], places[i][2], places[i][3]);
            connect(key, &QPushButton::clicked, this, [this, i] { Run([&] { m_model.Key(i, Focused()); }); });
        }
        column->addWidget(m_keypad);
        connect(m_userPanel, &QPushButton::clicked, this, [this] { Run([&] { m_model.SelectUserPanel(); }); });
        connect(m_codePanel, &QPushButton::clicked, this, [this] { Run([&] { m_model.SelectCodePanel(); }); });
        // From here on a change in the model repaints the dialog; the first Refresh then fetches
        // what the model set before the dialog existed, including waiting focus requests.
        m_model.Changed = [this] { Refresh(); };
        Refresh();
    }

    // The model can outlive the dialog, so the callback, which captures this, is removed before
    // the widgets go.
    ~TTempAuthDialog() override { m_model.Changed = nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_account && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter and Escape are not account text; returning false leaves them to normal
            // handling, which brings them to keyPressEvent.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                || key->key() == Qt::Key_Escape)
                return false;
            // Backspace is sent as the character that TypeAccount treats as deletion. A key
            // without text gives an empty string, which adds nothing.
            const std::string typed =
                key->key() == Qt::Key_Backspace ? std::string("\b") : key->text().toStdString();
            Run([&] { m_model.TypeAccount(typed); });
            // The event is consumed, otherwise the box would insert the character itself after
            // Refresh has already shown it.
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Handled here instead of by QDialog, whose Enter clicks a default button and whose Escape
        // rejects at once, so that both set their outcome through the model.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            Run([&] { m_model.Ok(); });
        else if (event->key() == Qt::Key_Escape)
            Run([&] { m_model.Cancel(); });
        else
            QDialog::keyPressEvent(event);
    }

private:
    TempAuthField Focused() const
    {
        if (m_account->hasFocus())
            return TempAuthField::Account;
        if (m_password->hasFocus())
            return TempAuthField::Password;
        // With neither box focused, digit keys and Backspace change no text.
        return TempAuthField::None;
    }

    template <class F>
    void Run(F action)
    {
        // The boxes are read first because the password is typed straight into its widget, and
        // Refresh would otherwise overwrite it with the model's older text. With "12" in the
        // account box, key 0 makes the model's Account "127", which Refresh then shows.
        m_model.Account = m_account->text().toStdString();
        m_model.Password = m_password->text().toStdString();
        action();
        Refresh();
    }

    void Refresh()
    {
        m_userPanel->setVisible(m_model.UserPanelVisible);
        const auto look = [](QPushButton *panel, bool selected) {
            panel->setFlat(selected);
            panel->setStyleSheet(selected ? "background-color: yellow;" : "");
        };
        look(m_userPanel, m_model.UserPanelSelected);
        look(m_codePanel, !m_model.UserPanelSelected);
        m_accountLabel->setText(AuthText(m_model.AccountLabel));
        m_passwordLabel->setText(AuthText(m_model.PasswordLabel));
        m_passwordLabel->setVisible(m_model.PasswordVisible);
        m_password->setVisible(m_model.PasswordVisible);
        m_account->setText(AuthText(m_model.Account));
        m_password->setText(AuthText(m_model.Password));
        m_keypad->setEnabled(m_model.KeypadEnabled);
        // This follows setText, which would drop a selection made earlier. Taking the request also
        // clears it, so a second Refresh does not select again.
        if (m_model.TakeSelectAccount())
            m_account->selectAll();
        // Requests are applied in the order they were made, so the last one decides where the
        // focus ends.
        for (TempAuthField focus : m_model.TakeFocusRequests())
            (focus == TempAuthField::Password ? m_password : m_account)->setFocus();
        if (m_model.Result == TempAuthResult::Ok)
            accept();
        else if (m_model.Result == TempAuthResult::Cancel)
            reject();
    }

    TTempAuthModel &m_model;
    QPushButton *m_userPanel = nullptr;
    QPushButton *m_codePanel = nullptr;
    QLabel *m_accountLabel = nullptr;
    QLineEdit *m_account = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QWidget *m_keypad = nullptr;
};

} // namespace

bool RunTempAuthDialog(TTempAuthModel &model)
{
    // On the offscreen platform no one could answer a modal dialog, so it is refused before exec()
    // can block.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    TTempAuthDialog dialog(model);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace settings
