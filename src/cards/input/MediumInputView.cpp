/*
 * Keypad taps and key presses both end in calls on the derived view, which answers for the model,
 * and a Refresh then redraws the dialog from the model's state. Key presses come in by two paths,
 * the event filter on the field and the dialog's own key hook, and meet in Forward. The field is
 * read-only, so typing does not edit it; ShowText writes what the model holds.
 */
#include "cards/input/MediumInputView.h"

#include "cards/dialogs/DialogKeys.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {

constexpr std::int64_t kMediumKeypadDelayMs = 100;

} // namespace

MediumInputView::MediumInputView(const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_tips(new QLabel(this))
    , m_edit(new QLineEdit(this))
    , m_keypadGuard(context.Clock(), kMediumKeypadDelayMs)
{
    m_tips->setObjectName("lblTips");
    m_edit->setObjectName("edtPrintedNum");
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_edit->setReadOnly(true);
    // The filter sees a key press before the line edit does, so the key can go to the model
    // instead of moving the cursor or copying text.
    m_edit->installEventFilter(this);
}

QPushButton *MediumInputView::Key(const QString &caption) const
{
    for (QPushButton *key : m_keys)
        if (key->text() == caption)
            return key;
    return nullptr;
}

QPushButton *MediumInputView::AddKey(const char *caption, QWidget *pad)
{
    auto *key = new QPushButton(QString::fromStdString(caption), pad);
    key->setAutoDefault(false);
    // A tap must not take the focus from the field, or the next typed key would miss the event
    // filter.
    key->setFocusPolicy(Qt::NoFocus);
    // the keypad is off until the dialog has shown for a moment
    key->setEnabled(false);
    connect(key, &QPushButton::clicked, this, [this, key] {
        const std::string text = key->text().toStdString();
        // The caption doubles as the key's name for the model; the arrow alone is renamed.
        TouchKey(text == "←" ? "Backspace" : text);
        m_edit->setFocus();
        Refresh();
    });
    m_keys.push_back(key);
    return key;
}

void MediumInputView::ShowText(const std::string &prompt, const std::string &edit, bool selected, bool menuAllowed)
{
    m_tips->setText(QString::fromStdString(prompt));
    m_edit->setText(QString::fromStdString(edit));
    // Setting the text drops a selection, so selecting has to come after it.
    if (selected)
        m_edit->selectAll();
    m_edit->setContextMenuPolicy(menuAllowed ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

void MediumInputView::Forward(const QKeyEvent &event)
{
    // A key is tried as Escape, then as a medium key, then as a character; a character code of 0
    // sends nothing.
    if (event.key() == Qt::Key_Escape)
        Cancel();
    else if (!SelectByKey(event.key()))
        if (const int code = DialogCharCode(event))
            KeyPress(code);
    Refresh();
}

bool MediumInputView::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::Enter || key == core::PromptKey::Escape) {
        Forward(event);
        return true;
    }
    return false;
}

void MediumInputView::OnTick()
{
    const bool enabled = m_keypadGuard.Passed();
    for (QPushButton *key : m_keys)
        key->setEnabled(enabled);
}

void MediumInputView::OnShown()
{
    m_keypadGuard.Start();
    m_edit->setFocus();
    Refresh();
}

bool MediumInputView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        Forward(*static_cast<QKeyEvent *>(event));
        return true;
    }
    return TouchDialog::eventFilter(watched, event);
}

} // namespace cards
