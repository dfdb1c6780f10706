/*
 * Asks for a number or, when the model is in text mode, for a text, in one box with a keypad.
 * Keypad and keyboard share PressOk, which branches on the mode and lets the model accept or
 * refuse. A number is handed over through m_value, which is written just before accept(); a text
 * is read straight from the box. The keypad depends on a guard that OnShown starts and OnTick
 * follows.
 */
#include "ui/TFrmNumberInput.h"

#include "core/prompt/PromptTexts.h"
#include "ui/TouchKeyboard.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ui {

namespace texts = core::prompt_texts;

TFrmNumberInput::TFrmNumberInput(const core::NumberInputModel &model,
                                 double initial,
                                 const std::string &initialText,
                                 const std::string &title,
                                 bool red,
                                 const DialogContext &context,
                                 QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_keypadGuard(context.Clock(), kKeypadDelayMs)
    , m_title(new QLabel(Q(title.empty() ? std::string(texts::kInputPrompt) : title), this))
    , m_box(new QLineEdit(this))
    , m_keypad(nullptr)
{
    setObjectName("FrmNumberInput");
    setWindowTitle(Q(texts::kNumberCaption));
    setFixedSize(283, 351);
    m_title->setObjectName("lblTitle");
    if (red)
        m_title->setStyleSheet("color: red;");
    m_box->setObjectName(m_model.TextMode() ? "edtStr" : "edtValue");
    m_box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_box->setMinimumHeight(36);
    m_box->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Each mode uses one start argument and ignores the other: text mode takes initialText, number
    // mode formats initial.
    m_box->setText(m_model.TextMode() ? Q(initialText) : Q(m_model.FormatValue(initial)));
    // The same filter serves both modes, so text mode too is held to the characters AcceptsChar
    // lets through.
    InstallCharFilter(m_box, &core::NumberInputModel::AcceptsChar);

    const bool keys = Context().shortcutsShown;
    m_keypad = new TouchKeypad(
        m_box,
        DigitKeys(
            {{KeypadKey::Kind::Char, ".", QChar('.')},
             {KeypadKey::Kind::Delete, Q("删除"), QChar()},
             {KeypadKey::Kind::Double, Q("双倍"), QChar()},
             {KeypadKey::Kind::Ok, Q(core::KeyCaption(texts::kOk, "Enter", keys)), QChar()},
             {KeypadKey::Kind::Cancel, Q(core::KeyCaption(texts::kCancel, "ESC", keys)), QChar()}}),
        3,
        m_keypadGuard,
        this);
    m_keypad->onCommand = [this](KeypadKey::Kind kind) {
        if (kind == KeypadKey::Kind::Ok) {
            PressOk();
        } else if (kind == KeypadKey::Kind::Cancel) {
            reject();
        } else if (kind == KeypadKey::Kind::Double && !m_model.TextMode()) {
            // Doubling works on the text in the box, not on m_value, and the model's check waits
            // until OK is pressed. A text that does not parse is left as it is.
            const auto value = core::NumberInputModel::ParseValue(S(m_box->text()));
            if (value)
                m_box->setText(Q(m_model.FormatValue(core::NumberInputModel::Doubled(*value))));
        }
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_title);
    layout->addWidget(m_box);
    layout->addWidget(m_keypad, 1);
    InstallKeyRouting();
}

// Reads the box at each call, so the text can still be fetched after OK for as long as the dialog
// object lives.
std::string TFrmNumberInput::Text() const
{
    return S(m_box->text());
}

void TFrmNumberInput::PressOk()
{
    // Text mode ends in this block and never sets m_value, so Value() stays 0 and the answer is
    // Text().
    if (m_model.TextMode()) {
        const core::NumberCheck check = m_model.CheckText(Text());
        if (!check.accepted()) {
            ShowRefusal(check.message);
            return;
        }
        accept();
        return;
    }
    const auto value = core::NumberInputModel::ParseValue(Text());
    if (!value) {
        // Not a number at all (two points, a lone minus): start the box again.
        m_box->clear();
        m_box->setFocus();
        return;
    }
    const core::NumberCheck check = m_model.CheckNumber(*value);
    if (!check.accepted()) {
        // A refusal may come without a message; the dialog then just stays open with the entry
        // still in the box.
        if (!check.message.empty())
            ShowRefusal(check.message);
        return;
    }
    m_value = *value;
    accept();
}

bool TFrmNumberInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { PressOk(); });
}

void TFrmNumberInput::OnTick()
{
    m_keypad->Refresh();
}

void TFrmNumberInput::OnShown()
{
    m_keypadGuard.Start();
    m_keypad->Refresh();
    m_box->setFocus();
    // With everything selected, the first digit typed replaces the start value instead of adding
    // to it.
    m_box->selectAll();
}

} // namespace ui
