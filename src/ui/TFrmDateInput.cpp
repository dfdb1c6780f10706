/*
 * Takes a date through a masked box and an on-screen keypad and gives it out through Date(). The
 * constructor fills the box and wires the keypad; OnShown then starts the guard and selects the
 * text. PressOk has DateInputModel judge the text and closes the dialog only when that yields a
 * date.
 */
#include "ui/TFrmDateInput.h"

#include "core/prompt/DateInputModel.h"
#include "core/prompt/PromptTexts.h"
#include "ui/TouchKeyboard.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace ui {

namespace texts = core::prompt_texts;

TFrmDateInput::TFrmDateInput(core::TDateTime initial, const DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_keypadGuard(context.Clock(), 0)
    , m_box(new QLineEdit(this))
    , m_keypad(nullptr)
{
    setObjectName("FrmDateInput");
    setWindowTitle(Q(texts::kDateCaption));
    setFixedSize(284, 344);
    m_box->setObjectName("edtDate");
    // The mask goes in before the text, so that the start date is laid between its fixed dashes.
    // The space after the semicolon is the blank character, which text() leaves out, so a
    // half-filled box reaches Check as a shorter string.
    m_box->setInputMask("9999-99-99; ");
    m_box->setMinimumHeight(36);
    m_box->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_box->setText(
        Q(core::DateInputModel::InitialText(initial, core::DateOf(Context().Clock().Now()))));

    m_keypad = new TouchKeypad(m_box,
                               DigitKeys({{KeypadKey::Kind::Back, "Backspace", QChar()},
                                          {KeypadKey::Kind::Ok, Q(texts::kOk), QChar()},
                                          {KeypadKey::Kind::Cancel, Q(texts::kCancel), QChar()}}),
                               3,
                               m_keypadGuard,
                               this);
    // Digits go where the caret is: the mask has no room at its end.
    m_keypad->SetCaretToEnd(false);
    m_keypad->onCommand = [this](KeypadKey::Kind kind) {
        if (kind == KeypadKey::Kind::Ok)
            PressOk();
        else if (kind == KeypadKey::Kind::Cancel)
            reject();
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_box);
    layout->addWidget(m_keypad, 1);
    InstallKeyRouting();
}

void TFrmDateInput::PressOk()
{
    const core::DateCheck check = core::DateInputModel::Check(S(m_box->text()));
    if (!check.date) {
        ShowRefusal(check.message);
        return;
    }
    m_date = *check.date;
    accept();
}

bool TFrmDateInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // No keyboard keys end this dialog; Enter and Esc are swallowed so that Qt's dialog
    // handling does not close it either.
    return key != core::PromptKey::CtrlA;
}

void TFrmDateInput::OnShown()
{
    // Started before Refresh, so that the keypad is brought up to date with a running guard. The
    // delay is 0 and the class has no OnTick, so this is the only Refresh it asks for.
    m_keypadGuard.Start();
    m_keypad->Refresh();
    m_box->setFocus();
    m_box->selectAll();
}

} // namespace ui
