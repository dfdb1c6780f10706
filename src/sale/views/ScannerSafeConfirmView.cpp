/*
 * Runs a modal yes/no box whose decisions rest with a TScannerSafeConfirmModel. Key presses and
 * button clicks are handed to the model, and Sync then reads the model back: it enables or
 * disables OK and closes the dialog once there is an answer. The model can also trigger Sync
 * itself through OnOkEnabled. ShowConfirmDialogV2 keeps the model and the dialog on its stack and
 * turns the result of exec into a bool.
 */
#include "sale/views/ScannerSafeConfirmView.h"

#include "sale/views/ItemPickerViews.h"
#include "ui/QtScheduler.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sale {

namespace {

QString QConfirmText(const std::string &text)
{
    return QString::fromStdString(text);
}

// Any key without a case of its own counts as Character, so arrows and modifiers reach the model
// that way too.
TScannerSafeConfirmModel::TKey KeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TScannerSafeConfirmModel::TKey::Enter;
    case Qt::Key_Escape:
        return TScannerSafeConfirmModel::TKey::Escape;
    case Qt::Key_F12:
        return TScannerSafeConfirmModel::TKey::F12;
    case Qt::Key_Backspace:
        return TScannerSafeConfirmModel::TKey::Backspace;
    default:
        return TScannerSafeConfirmModel::TKey::Character;
    }
}

} // namespace

TFrmConfirmDialogV2::TFrmConfirmDialogV2(TScannerSafeConfirmModel &model,
                                         const ui::DialogContext &context,
                                         QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_model(model)
{
    setObjectName("FrmConfirmDialogV2");
    setWindowTitle(QStringLiteral("提示框"));
    setFocusPolicy(Qt::StrongFocus);
    m_tips = new QLabel(QConfirmText(model.Text()), this);
    m_tips->setObjectName("pnlTips");
    m_tips->setAlignment(Qt::AlignCenter);
    m_tips->setWordWrap(true);
    QFont font = m_tips->font();
    font.setPointSize(TScannerSafeConfirmModel::FontSize(context.ScreenWidth()));
    m_tips->setFont(font);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName("btnOK");
    auto *close = new QPushButton(QStringLiteral("取消"), this);
    close->setObjectName("btnClose");
    // Neither button can take the focus, so Space or Enter goes to the dialog's keyPressEvent and
    // from there to the model instead of pressing a button directly.
    for (QPushButton *button : {m_ok, close}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(120, 48);
    }
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_model.Ok();
        Sync();
    });
    connect(close, &QPushButton::clicked, this, [this] {
        m_model.Cancel();
        Sync();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tips, 1);
    layout->addLayout(buttons);
    resize(420, 220);
    m_model.OnOkEnabled = [this] { Sync(); };
    Sync();
}

void TFrmConfirmDialogV2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_model.Show();
    Sync();
}

void TFrmConfirmDialogV2::PressKey(int qtKey, const QString &text)
{
    // Only a text of exactly one Latin-1 byte is passed on: "a" gives Character with 'a', while
    // Shift alone has no text and gives Character with '\0'.
    const QByteArray typed = text.toLatin1();
    m_model.Key(KeyOf(qtKey), typed.size() == 1 ? typed[0] : '\0');
    Sync();
}

// QDialog's own handler is not called, so Escape does not reject by itself; the box closes only if
// the model answers.
void TFrmConfirmDialogV2::keyPressEvent(QKeyEvent *event)
{
    // Every key stays in the box; none reaches a control behind it.
    PressKey(event->key(), event->text());
    event->accept();
}

void TFrmConfirmDialogV2::Sync()
{
    m_ok->setEnabled(m_model.OkEnabled());
    // No answer yet leaves the box open; otherwise the value picks accept (yes) or reject (no).
    if (!m_model.Answer())
        return;
    if (*m_model.Answer())
        accept();
    else
        reject();
}

bool TTouchSaleDialogs::ShowConfirmDialogV2(const std::string &question)
{
    ui::DialogContext context;
    ui::QtScheduler scheduler(nullptr);
    // The declaration order matters: locals are destroyed in reverse, so the dialog goes before
    // the model it refers to, and the model before its scheduler.
    TScannerSafeConfirmModel model(question, context.Clock(), scheduler);
    TFrmConfirmDialogV2 dialog(model, context, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace sale
