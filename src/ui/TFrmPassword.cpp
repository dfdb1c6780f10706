/*
 * Asks for a password in a masked box with a digit pad and separate OK and cancel buttons. The OK
 * button and the OK key share PressOk, which closes the dialog only if PasswordModel has no
 * refusal. The entry is kept nowhere but in the box, from which Password() reads it. Each showing
 * empties the box and restarts the guard the pad depends on.
 */
#include "ui/TFrmPassword.h"

#include "core/prompt/PasswordModel.h"
#include "core/prompt/PromptTexts.h"
#include "ui/TouchKeyboard.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace texts = core::prompt_texts;

TFrmPassword::TFrmPassword(const std::string &prompt, const DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_keypadGuard(context.Clock(), kKeypadDelayMs)
    , m_box(new QLineEdit(this))
    , m_keypad(nullptr)
{
    setObjectName("FrmPassword");
    setWindowTitle(Q(texts::kPasswordCaption));
    setFixedSize(288, 383);

    auto *picture = new QLabel(this);
    picture->setObjectName("imgPassword");
    picture->setFixedHeight(60);
    picture->setAlignment(Qt::AlignCenter);
    // With no image folder the path stays empty and the pixmap null, which leads to the plain
    // panel. Joining the name to an empty folder would look in the working directory instead.
    const QPixmap pixmap(Context().imagesDir.isEmpty()
                             ? QString()
                             : QDir(Context().imagesDir).filePath("password.png"));
    if (!pixmap.isNull())
        picture->setPixmap(pixmap.scaledToHeight(60));
    else
        picture->setStyleSheet("background: #eef4fb;");

    auto *label =
        new QLabel(Q(prompt.empty() ? std::string(texts::kPasswordDesign) : prompt), this);
    label->setObjectName("lblPassword");
    m_box->setObjectName("edtPassword");
    m_box->setEchoMode(QLineEdit::Password);
    m_box->setMinimumHeight(34);
    m_box->setAttribute(Qt::WA_InputMethodEnabled, false);

    m_keypad = new TouchKeypad(
        m_box, DigitKeys({{KeypadKey::Kind::Clear, "CE", QChar()}}), 3, m_keypadGuard, this);
    // The pad has no OK or cancel key, so clearing is the one command handled here.
    m_keypad->onCommand = [this](KeypadKey::Kind kind) {
        if (kind == KeypadKey::Kind::Clear)
            m_box->clear();
    };

    auto *ok = new QPushButton(Q(std::string(texts::kOk) + "(F2)"), this);
    ok->setObjectName("btnOk");
    auto *cancel = new QPushButton(Q(std::string(texts::kCancel) + "(F12)"), this);
    cancel->setObjectName("btnCancel");
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {ok, cancel}) {
        button->setAutoDefault(false);
        // Tapping a button leaves the focus and caret in the password box.
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(40);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(picture);
    layout->addWidget(label);
    layout->addWidget(m_box);
    layout->addWidget(m_keypad, 1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallKeyRouting();
}

// text() gives the characters as typed, although the box shows them masked. Read it before the
// dialog is shown again, since OnShown clears the box.
std::string TFrmPassword::Password() const
{
    return S(m_box->text());
}

void TFrmPassword::PressOk()
{
    // CheckOk returns a message when it refuses and nothing when the entry will do. After a
    // refusal the entry stays in the box, which gets the focus back.
    if (const auto refusal = core::PasswordModel::CheckOk(Password())) {
        ShowRefusal(*refusal);
        m_box->setFocus();
        return;
    }
    accept();
}

bool TFrmPassword::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { PressOk(); });
}

void TFrmPassword::OnTick()
{
    m_keypad->Refresh();
}

void TFrmPassword::OnShown()
{
    // A dialog object that is shown a second time must not still hold the earlier entry.
    m_box->clear();
    m_box->setFocus();
    // The delay counts from the showing, not from construction, and starts before Refresh reads
    // the guard's state.
    m_keypadGuard.Start();
    m_keypad->Refresh();
}

} // namespace ui
