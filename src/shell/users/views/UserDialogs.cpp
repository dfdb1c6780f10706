#include "shell/users/views/UserDialogs.h"

#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "shell/users/ChangeLoginModel.h"
#include "shell/users/ChangePasswordModel.h"
#include "shell/users/face/FaceTerminalModels.h"

#include <QAction>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace shell {
namespace {

QString UserText(const std::string &text)
{
    return QString::fromStdString(text);
}

bool NoScreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QAction *Shortcut(QDialog &dialog, const char *name, const QKeySequence &key)
{
    auto *action = new QAction(&dialog);
    action->setObjectName(name);
    action->setShortcut(key);
    dialog.addAction(action);
    return action;
}

class TChangeLoginDialog final : public QDialog
{
public:
    TChangeLoginDialog(TChangeLoginModel &model, core::IPrompt &prompt)
        : m_model(model)
        , m_prompt(prompt)
    {
        setObjectName("FrmTouchChangeLogin");
        setWindowTitle(UserText(model.Caption));
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        auto *grid = new QGridLayout(this);
        auto *userLabel = new QLabel("登录帐号：", this);
        userLabel->setObjectName("lblUser5");
        m_user = new QLineEdit(this);
        m_user->setObjectName("edtUser");
        auto *passwordLabel = new QLabel("密      码：", this);
        passwordLabel->setObjectName("lblPwd");
        m_password = new QLineEdit(this);
        m_password->setObjectName("edtPwd");
        m_password->setEchoMode(QLineEdit::Password);
        grid->addWidget(userLabel, 0, 0);
        grid->addWidget(m_user, 0, 1, 1, 3);
        grid->addWidget(passwordLabel, 1, 0);
        grid->addWidget(m_password, 1, 1, 1, 3);
        connect(m_user, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
        const char digits[] = "1234567890";
        for (int i = 0; i < 10; ++i) {
            auto *key = new QPushButton(QString(QChar(digits[i])), this);
            key->setObjectName(QString("img%1").arg(i + 1));
            key->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(key, 2 + i / 4, i % 4);
            const char digit = digits[i];
            connect(key, &QPushButton::clicked, this, [this, digit] { Digit(digit); });
        }
        auto *clear = new QPushButton("Clear", this);
        clear->setObjectName("imgClear");
        clear->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(clear, 4, 2);
        connect(clear, &QPushButton::clicked, this, [this] { Run([this] { m_model.Clear(); }); });
        // the keypad's own login key, beside its clear key
        auto *keypadLogin = new QPushButton("Login", this);
        keypadLogin->setObjectName("imgLogin");
        keypadLogin->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(keypadLogin, 4, 3);
        connect(keypadLogin, &QPushButton::clicked, this, [this] { Run([this] { m_model.Ok(); }); });
        auto *login = new QPushButton("登录(F2)", this);
        login->setObjectName("btnLogin");
        auto *close = new QPushButton("取消(F12)", this);
        close->setObjectName("btnClose");
        grid->addWidget(login, 5, 0, 1, 2);
        grid->addWidget(close, 5, 2, 1, 2);
        connect(login, &QPushButton::clicked, this, [this] { Run([this] { m_model.Ok(); }); });
        connect(close, &QPushButton::clicked, this, [this] { Run([this] { m_model.Cancel(); }); });
        connect(Shortcut(*this, "actOk", Qt::Key_F2), &QAction::triggered, this,
                [this] { Run([this] { m_model.Ok(); }); });
        connect(Shortcut(*this, "actCancel", Qt::Key_F12), &QAction::triggered, this,
                [this] { Run([this] { m_model.Cancel(); }); });
        setFixedSize(sizeHint());
        m_model.Show();
        Refresh();
    }

private:
    void Pull()
    {
        m_model.UserText = m_user->text().toStdString();
        m_model.PasswordText = m_password->text().toStdString();
    }

    void Refresh()
    {
        m_user->setText(UserText(m_model.UserText));
        m_password->setText(UserText(m_model.PasswordText));
        // the refused user code is selected after the batch's cursor moves, which would undo it
        bool selectUser = false;
        for (LoginFocus focus : m_model.TakeFocusRequests()) {
            QLineEdit *edit = focus == LoginFocus::Password ? m_password : m_user;
            if (focus == LoginFocus::SelectUser) {
                selectUser = true;
                continue;
            }
            edit->setFocus();
            edit->end(false);
        }
        if (selectUser)
            m_user->selectAll();
        if (m_model.Result == LoginResult::Ok)
            accept();
        else if (m_model.Result == LoginResult::Cancel)
            reject();
    }

    void Digit(char digit)
    {
        Pull();
        ChangeLoginField field = ChangeLoginField::None;
        QLineEdit *edit = nullptr;
        if (m_user->hasFocus())
            field = ChangeLoginField::User, edit = m_user;
        else if (m_password->hasFocus())
            field = ChangeLoginField::Password, edit = m_password;
        const std::string selected = edit ? edit->selectedText().toStdString() : std::string();
        m_model.Digit(digit, field, selected);
        Refresh();
    }

    template <class F>
    void Run(F action)
    {
        Pull();
        try {
            action();
        } catch (const std::exception &e) {
            // A service error no step catches: shown, and the dialog stays open.
            core::LogError(e.what());
            m_prompt.message(e.what());
        }
        Refresh();
    }

    TChangeLoginModel &m_model;
    core::IPrompt &m_prompt;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
};

class TChangePasswordDialog final : public QDialog
{
public:
    explicit TChangePasswordDialog(TChangePasswordModel &model)
        : m_model(model)
    {
        setObjectName("FrmTouchChangePassword");
        setWindowTitle(UserText(model.Caption));
        auto *grid = new QGridLayout(this);
        const auto row = [&](int at, const char *labelName, const char *caption,
                             const char *editName) {
            auto *label = new QLabel(caption, this);
            label->setObjectName(labelName);
            auto *edit = new QLineEdit(this);
            edit->setObjectName(editName);
            grid->addWidget(label, at, 0);
            grid->addWidget(edit, at, 1, 1, 3);
            return edit;
        };
        m_code = row(0, "rzlblUserCode", "登陆用户", "edtUserCode");
        m_code->setReadOnly(true);
        m_old = row(1, "rzlblUserPass", "原始密码", "edtUserPass");
        m_new = row(2, "rzlblNewPass", "新 密 码", "edtNewPass");
        m_again = row(3, "rzlblNewPassAgain", "确认密码", "edtNewPassAgain");
        for (QLineEdit *edit : {m_old, m_new, m_again})
            edit->setEchoMode(QLineEdit::Password);
        m_new->setMaxLength(static_cast<int>(TChangePasswordModel::kNewPasswordMax));
        m_again->setMaxLength(static_cast<int>(TChangePasswordModel::kNewPasswordMax));
        const char *keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "CE"};
        for (int i = 0; i < 11; ++i) {
            auto *key = new QPushButton(keys[i], this);
            key->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(key, 4 + i / 3, i % 3);
            const char digit = keys[i][0];
            const bool ce = i == 10;
            connect(key, &QPushButton::clicked, this, [this, digit, ce] {
                Pull();
                if (ce)
                    m_model.ClearKey(Focused());
                else
                    m_model.Key(digit, Focused());
                Refresh();
            });
        }
        auto *ok = new QPushButton("确定(F2)", this);
        ok->setObjectName("RzButton1");
        auto *cancel = new QPushButton("取消(F12)", this);
        cancel->setObjectName("RzButton2");
        grid->addWidget(ok, 8, 0, 1, 2);
        grid->addWidget(cancel, 8, 2, 1, 2);
        const auto onOk = [this] {
            Pull();
            m_model.Ok();
            Refresh();
        };
        const auto onCancel = [this] {
            m_model.Cancel();
            Refresh();
        };
        connect(ok, &QPushButton::clicked, this, onOk);
        connect(cancel, &QPushButton::clicked, this, onCancel);
        connect(Shortcut(*this, "actOk", Qt::Key_F2), &QAction::triggered, this, onOk);
        connect(Shortcut(*this, "actCancel", Qt::Key_F12), &QAction::triggered, this, onCancel);
        setFixedSize(sizeHint());
        m_model.Show();
        Refresh();
    }

private:
    PasswordField Focused() const
    {
        if (m_old->hasFocus())
            return PasswordField::UserPass;
        if (m_new->hasFocus())
            return PasswordField::NewPass;
        if (m_again->hasFocus())
            return PasswordField::NewPassAgain;
        return PasswordField::None;
    }

    void Pull()
    {
        m_model.UserPass = m_old->text().toStdString();
        m_model.NewPass = m_new->text().toStdString();
        m_model.NewPassAgain = m_again->text().toStdString();
    }

    void Refresh()
    {
        m_code->setText(UserText(m_model.UserCode));
        m_old->setText(UserText(m_model.UserPass));
        m_new->setText(UserText(m_model.NewPass));
        m_again->setText(UserText(m_model.NewPassAgain));
        for (PasswordField focus : m_model.TakeFocusRequests()) {
            QLineEdit *edit = focus == PasswordField::UserPass ? m_old
                              : focus == PasswordField::NewPass ? m_new
                                                                : m_again;
            edit->setFocus();
        }
        if (m_model.Result == LoginResult::Ok)
            accept();
        else if (m_model.Result == LoginResult::Cancel)
            reject();
    }

    TChangePasswordModel &m_model;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_again = nullptr;
};

class TFaceConfigDialog final : public QDialog
{
public:
    explicit TFaceConfigDialog(TFaceConfigModel &model)
        : m_model(model)
    {
        setObjectName("FrmConfig");
        setWindowTitle(UserText(model.Caption));
        auto *grid = new QGridLayout(this);
        auto *server = new QGroupBox("服务器地址", this);
        auto *serverGrid = new QGridLayout(server);
        serverGrid->addWidget(new QLabel("服务器地址：", server), 0, 0);
        m_url = new QLineEdit(server);
        m_url->setObjectName("edtDBServer");
        serverGrid->addWidget(m_url, 0, 1);
        grid->addWidget(server, 0, 0, 1, 3);
        grid->addWidget(new QLabel("用户名：", this), 1, 0);
        m_user = new QLineEdit(this);
        m_user->setObjectName("edtDBUser");
        grid->addWidget(m_user, 1, 1, 1, 2);
        grid->addWidget(new QLabel("密码：", this), 2, 0);
        m_pass = new QLineEdit(this);
        m_pass->setObjectName("edtDBPwd");
        m_pass->setEchoMode(QLineEdit::Password);
        grid->addWidget(m_pass, 2, 1, 1, 2);
        auto *jump = new QPushButton("下载dll", this);
        jump->setObjectName("btnJump");
        auto *save = new QPushButton("保存", this);
        auto *cancel = new QPushButton("取消", this);
        grid->addWidget(jump, 3, 0);
        grid->addWidget(save, 3, 1);
        grid->addWidget(cancel, 3, 2);
        connect(jump, &QPushButton::clicked, this, [this] {
            Pull();
            m_model.Download();
        });
        connect(save, &QPushButton::clicked, this, [this] {
            Pull();
            m_model.Save();
            if (m_model.Result == LoginResult::Ok)
                accept();
        });
        connect(cancel, &QPushButton::clicked, this, [this] {
            m_model.Cancel();
            reject();
        });
        setFixedSize(sizeHint());
        m_url->setText(UserText(m_model.Url));
        m_user->setText(UserText(m_model.User));
        m_pass->setText(UserText(m_model.Pass));
    }

private:
    void Pull()
    {
        m_model.Url = m_url->text().toStdString();
        m_model.User = m_user->text().toStdString();
        m_model.Pass = m_pass->text().toStdString();
    }

    TFaceConfigModel &m_model;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_pass = nullptr;
};

} // namespace

std::unique_ptr<QDialog> NewChangeLoginView(TChangeLoginModel &model, core::IPrompt &prompt)
{
    return std::make_unique<TChangeLoginDialog>(model, prompt);
}

bool RunChangeLoginView(TChangeLoginModel &model, core::IPrompt &prompt)
{
    if (NoScreen()) {
        core::LogWarn("无屏幕的会话不显示重新登录窗口");
        return false;
    }
    return NewChangeLoginView(model, prompt)->exec() == QDialog::Accepted;
}

bool RunChangePasswordView(TChangePasswordModel &model)
{
    if (NoScreen()) {
        core::LogWarn("无屏幕的会话不显示修改密码窗口");
        return false;
    }
    TChangePasswordDialog dialog(model);
    return dialog.exec() == QDialog::Accepted;
}

bool RunFaceConfigView(TFaceConfigModel &model)
{
    if (NoScreen())
        return false;
    TFaceConfigDialog dialog(model);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace shell
