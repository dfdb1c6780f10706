/*
 * Puts two dialogs on top of the password models: one that only shows how a PIN pad read is going,
 * and one in which the user types. The models hold the state and decide the outcome; the dialogs
 * copy their texts into widgets and close with done() once the model reports Done. The PIN pad
 * model calls back when it has news, while the keypad dialog refreshes itself after each step it
 * runs. The Run functions return no result, so callers ask the model afterwards.
 */
#include "cards/pinpad/PasswordPadViews.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {

QString QPad(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TFrmYLE900::TFrmYLE900(PinPadDialogModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_result(new QLabel(this))
{
    setObjectName("FrmYLE900");
    setWindowTitle(QPad(padtexts::kCaption));
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(360, 180);
    auto *tips = new QLabel(QPad(model.Tips()), this);
    tips->setObjectName("pnlTips");
    tips->setGeometry(10, 10, 340, 50);
    tips->setAlignment(Qt::AlignCenter);
    m_result->setObjectName("lblTips");
    m_result->setGeometry(10, 65, 340, 30);
    m_result->setAlignment(Qt::AlignCenter);
    auto *hint = new QLabel(QPad(padtexts::kEscHint), this);
    hint->setObjectName("lbl1");
    hint->setGeometry(10, 100, 340, 30);
    auto *length = new QLabel(QPad(padtexts::kLengthHint), this);
    length->setObjectName("lblPwLength");
    length->setGeometry(10, 135, 340, 30);
    length->setVisible(model.ShowsLengthHint());
    // The pad model moves on by timers, without a key or click here, so this callback is how its
    // texts and its end reach the dialog.
    m_model.SetChanged([this] { Refresh(); });
    InstallKeyRouting();
}

void TFrmYLE900::Refresh()
{
    m_result->setText(QString::fromStdString(m_model.ResultText()));
    if (m_model.Done())
        done(m_model.Accepted() ? Accepted : Rejected);
}

// Escape cancels the model, which ends at once instead of waiting for its close delay. Enter does
// nothing but is still answered with true.
bool TFrmYLE900::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Escape) {
        m_model.Cancel();
        Refresh();
        return true;
    }
    return key == core::PromptKey::Enter;
}

TFrmFIVERSTAR::TFrmFIVERSTAR(KeypadPasswordModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_length(new QLabel(this))
    , m_field(new QLineEdit(this))
    , m_active(new QPushButton(this))
    , m_clear(new QPushButton(QPad(padtexts::kClear), this))
{
    setObjectName("FrmFIVERSTAR");
    setWindowTitle(QPad(padtexts::kCaption));
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(360, 200);
    m_length->setObjectName("lblPwLength");
    m_length->setGeometry(10, 10, 340, 30);
    m_field->setObjectName("edtStr");
    m_field->setGeometry(10, 45, 340, 40);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_field->setMaxLength(250);
    // textEdited fires for the user's typing but not for setText, so the text Refresh writes does
    // not come back into the model.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetField(text.toStdString()); });
    auto *ok = new QPushButton(QPad("确定(F2)"), this);
    ok->setObjectName("btnOK");
    ok->setGeometry(10, 140, 80, 50);
    auto *cancel = new QPushButton(QPad("取消(F12)"), this);
    cancel->setObjectName("btnClose");
    cancel->setGeometry(270, 140, 80, 50);
    m_active->setObjectName("btnActiveKey");
    m_active->setGeometry(10, 90, 165, 44);
    m_clear->setObjectName("btnClearPassword");
    m_clear->setGeometry(185, 90, 165, 44);
    // Without focus or auto-default the buttons leave the caret in the password field, and Enter
    // does not click one of them but runs Ok through OnDialogKey.
    for (QPushButton *button : {ok, cancel, m_active, m_clear}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(ok, &QPushButton::clicked, this, [this] { Run(&KeypadPasswordModel::Ok); });
    connect(cancel, &QPushButton::clicked, this, [this] { Run(&KeypadPasswordModel::Cancel); });
    connect(m_active, &QPushButton::clicked, this, [this] { Run(&KeypadPasswordModel::ActiveKey); });
    connect(m_clear, &QPushButton::clicked, this, [this] { Run(&KeypadPasswordModel::ClearPassword); });
    InstallKeyRouting();
    Refresh();
}

void TFrmFIVERSTAR::Run(void (KeypadPasswordModel::*step)())
{
    (m_model.*step)();
    // The step may have opened a prompt or emptied the field, so the focus returns for the next
    // entry before the view is read anew.
    m_field->setFocus();
    Refresh();
}

void TFrmFIVERSTAR::Refresh()
{
    m_length->setText(QString::fromStdString(m_model.LengthHint()));
    m_active->setText(QString::fromStdString(m_model.ActiveKeyCaption()));
    m_clear->setVisible(m_model.ClearVisible());
    // Writes back only a differing text, which empties the field after a wrong password or the
    // first of two entries; an unchanged text keeps its caret position.
    if (m_field->text().toStdString() != m_model.Field())
        m_field->setText(QString::fromStdString(m_model.Field()));
    if (m_model.Done())
        done(m_model.Accepted() ? Accepted : Rejected);
}

bool TFrmFIVERSTAR::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Enter || key == core::PromptKey::F2) {
        Run(&KeypadPasswordModel::Ok);
        return true;
    }
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        Run(&KeypadPasswordModel::Cancel);
        return true;
    }
    return false;
}

void TFrmFIVERSTAR::OnShown()
{
    m_field->setFocus();
    Refresh();
}

void RunPinPadDialog(PinPadDialogModel &model, const ui::DialogContext &context)
{
    TFrmYLE900 dialog(model, context);
    if (!model.Done())
        dialog.exec();
}

void RunKeypadDialog(KeypadPasswordModel &model, const ui::DialogContext &context)
{
    TFrmFIVERSTAR dialog(model, context);
    // The constructor's Refresh may already have called done(). That does not stop a later exec(),
    // so a finished model must not enter the loop.
    if (!model.Done())
        dialog.exec();
}

} // namespace cards
