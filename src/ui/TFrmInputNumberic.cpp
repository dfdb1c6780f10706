/*
 * Asks for an amount in a box fed by the keyboard and an on-screen keypad. The keypad's OK and the
 * OK key both end in PressOk, where PriceInputModel sorts the text into clear, refuse or accept.
 * Only accept stores m_value and closes; after a cancel Value() still gives its initial 0. The
 * keypad depends on a guard that OnShown starts and OnTick follows.
 */
#include "ui/TFrmInputNumberic.h"

#include "core/prompt/NumberInputModel.h"
#include "core/prompt/PriceInputModel.h"
#include "core/prompt/PromptTexts.h"
#include "ui/TouchKeyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace texts = core::prompt_texts;

TFrmInputNumberic::TFrmInputNumberic(const std::string &caption,
                                     const std::string &prompt,
                                     double initial,
                                     const DialogContext &context,
                                     QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_keypadGuard(context.Clock(), kKeypadDelayMs)
    , m_box(new QLineEdit(this))
    , m_keypad(nullptr)
{
    setObjectName("FrmInputNumberic");
    setWindowTitle(Q(caption.empty() ? std::string(texts::kPriceCaptionDesign) : caption));
    setFixedSize(307, 383);
    auto *title =
        new QLabel(Q(prompt.empty() ? std::string(texts::kPricePromptDesign) : prompt), this);
    title->setObjectName("lblTitle");
    m_box->setObjectName("bedtItemPrice");
    m_box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_box->setMinimumHeight(36);
    m_box->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_box->setText(Q(core::PriceInputModel::InitialText(initial)));
    // The filter judges characters, not the whole text, so two points can still end up in the box;
    // PressOk deals with a text that is no number.
    InstallCharFilter(m_box, &core::NumberInputModel::AcceptsChar);
    auto *clear = new QPushButton("X", this);
    clear->setObjectName("btnClearPrice");
    clear->setToolTip(Q(texts::kPriceClearHint));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter could then press
    // X and wipe the amount.
    clear->setAutoDefault(false);
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setFixedSize(36, 36);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_box->clear();
        m_box->setFocus();
    });

    const bool keys = Context().shortcutsShown;
    m_keypad = new TouchKeypad(
        m_box,
        DigitKeys(
            {{KeypadKey::Kind::Char, ".", QChar('.')},
             {KeypadKey::Kind::Back, "Backspace", QChar()},
             {KeypadKey::Kind::Ok, Q(core::KeyCaption(texts::kOk, "Enter", keys)), QChar()},
             {KeypadKey::Kind::Cancel, Q(core::KeyCaption(texts::kCancel, "ESC", keys)), QChar()}}),
        3,
        m_keypadGuard,
        this);
    m_keypad->onCommand = [this](KeypadKey::Kind kind) {
        if (kind == KeypadKey::Kind::Ok)
            PressOk();
        else if (kind == KeypadKey::Kind::Cancel)
            reject();
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(title);
    auto *boxRow = new QHBoxLayout;
    boxRow->addWidget(m_box, 1);
    boxRow->addWidget(clear);
    layout->addLayout(boxRow);
    layout->addWidget(m_keypad, 1);
    InstallKeyRouting();
}

void TFrmInputNumberic::PressOk()
{
    const core::PriceCheck check = core::PriceInputModel::Check(S(m_box->text()));
    switch (check.outcome) {
    // No message here: the box is emptied and takes the focus back for a fresh entry, and m_value
    // stays untouched.
    case core::PriceCheck::Outcome::ClearBox:
        m_box->clear();
        m_box->setFocus();
        return;
    case core::PriceCheck::Outcome::Refuse:
        ShowRefusal(check.message);
        return;
    case core::PriceCheck::Outcome::Accept:
        m_value = check.value;
        accept();
        return;
    }
}

bool TFrmInputNumberic::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { PressOk(); });
}

// The keypad's delay runs out by time alone, without a key or click, so its state is renewed at
// each tick.
void TFrmInputNumberic::OnTick()
{
    m_keypad->Refresh();
}

void TFrmInputNumberic::OnShown()
{
    m_keypadGuard.Start();
    m_keypad->Refresh();
    m_box->setFocus();
    // The caret goes behind the text with nothing selected, so typing adds to the amount: 12.5 and
    // a 0 make 12.50. TFrmNumberInput selects everything instead, and there the first digit
    // replaces the value.
    m_box->end(false);
}

} // namespace ui
